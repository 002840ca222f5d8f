#pragma once
// INI files with the profile semantics the program's files were made for:
// missing file/section/key reads as empty; section and key names compare
// ASCII case-insensitively; values trimmed and one pair of surrounding quotes
// removed; the first duplicate wins; ';' lines are comments. A write replaces
// the key in place (or appends to its section, or appends the section), keeps
// everything else and saves atomically under an advisory lock on the file, so
// two processes may write one file; a failed save leaves the old file as it
// was (see platform/FileReplace.h). UTF-8 (BOM optional) and UTF-16 with
// BOM are read; UTF-8 is written. QSettings is deliberately not used: it
// reorders, escapes and splits comma texts.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;
    // The file is there but could not be read (the snapshot reads as empty).
    bool readFailed() const { return m_readFailed; }
    // The lines (counted from 1) that are neither blank, a comment, a section
    // header nor a key with its value.
    QList<int> unparsedLines() const;
    // The text of a line (counted from 1) as read; empty when there is none.
    QString lineText(int line) const;

    // Reads come from the snapshot taken at construction or by the last reload/write.
    void reload();
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    bool keyExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writes lock the file and re-read it first, so edits by other writers are kept.
    // Returns false when refused (CR/LF, '=' in a key, empty key) or not saved;
    // a file that would not change is not written again.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section under one lock and one atomic save: all are
    // written or none. fresh: the file is replaced by this section alone.
    bool writeStrings(const QString& section, const QList<QPair<QString, QString>>& pairs,
                      bool fresh = false);
    // Keys of several sections the same way: one lock, one save.
    using SectionPairs = QPair<QString, QList<QPair<QString, QString>>>;
    bool writeSections(const QList<SectionPairs>& sections, bool fresh = false);
    // The line (counted from 1) of the key in the section; 0 when there is none.
    int lineOf(const QString& section, const QString& key) const;
    bool eraseKey(const QString& section, const QString& key);
    // Why the last write was not saved (empty after a refused key or value).
    const QString& lastError() const { return m_error; }

    // One-shot forms. Reads reuse a parsed file only while it is provably the
    // same file with the same content; another process's change is always seen.
    static QString read(const QString& path, const QString& section, const QString& key,
                        const QString& def = {});
    static bool write(const QString& path, const QString& section, const QString& key, const QString& value,
                      QString* error = nullptr);

    // Text decoding shared with other readers of the program's text files:
    // a BOM decides, then UTF-8; bytes that are not UTF-8 are 8-bit text.
    enum class EightBit { Latin1, LanguageCodePage };
    static QString decodeText(const QByteArray& bytes, EightBit eightBit = EightBit::Latin1);

private:
    struct Line {
        QString text;
        enum Kind { Other, Section, Pair } kind = Other;
        QString name;  // section name or key, as written (trimmed)
        QString value; // for pairs: raw value as written, trimmed
    };
    // The parsed file as it is on disk now (nullptr: none), shared with every
    // reader while it is provably unchanged (see read()).
    static std::shared_ptr<const IniFile> snapshot(const QString& path);
    void parse(const QString& text);
    void load(const QByteArray& bytes);
    static bool acceptable(const QString& section, const QString& key, const QString& value);
    void put(const QString& section, const QString& key, const QString& value);
    int findSection(const QString& section) const;          // index of header line, -1
    int findKey(int sectionLine, const QString& key) const; // index of the pair line, -1
    int sectionEnd(int sectionLine) const;                  // index after the last line of the section
    void reindex();                                         // after every change of m_lines
    bool save();
    bool lockFailed(int code);

    QString m_path;
    std::vector<Line> m_lines;
    bool m_bom = false;
    bool m_readFailed = false;
    QString m_error;
    // Look-ups by folded name: the first section of a name, and per section
    // line the first pair of a key. Built whole on every change, so a parsed
    // file shared between threads is only ever read.
    QHash<QString, int> m_sectionAt;
    QHash<QString, int> m_pairAt;  // "<section line>/<folded key>"
    std::vector<int> m_sectionEnd; // per line: index after the last line of its section
};
