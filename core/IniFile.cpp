#include "core/IniFile.h"

#include "core/Codepage.h"
#include "platform/FileLock.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Names compare ASCII case-insensitively: folded, equal names are equal strings.
QString folded(const QString& name) {
    QString f = name;
    for (QChar& c : f)
        if (c.unicode() < 128) c = c.toLower();
    return f;
}

QString pairKey(int sectionLine, const QString& key) {
    return QString::number(sectionLine) + u'/' + folded(key);
}

QString unquote(QString v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.mid(1, v.size() - 2);
    return v;
}

bool hasLineBreak(const QString& s) {
    return s.contains('\r') || s.contains('\n');
}

// Parsed files of the one-shot reads, by path. An entry is served without
// reading the file only while the file is the same (device, inode), of the same
// size and time stamps (nanoseconds), and was last changed well before it was
// read: two changes within one tick of the file system's clock leave the same
// stamps, so a file read that soon after a change is checked by its bytes.
struct CachedFile {
    FileStamp stamp;
    int64_t readAtNs = 0;
    QByteArray bytes;
    std::shared_ptr<const IniFile> file;
};
std::mutex gCacheMutex;
QHash<QString, CachedFile> gCache;
constexpr qsizetype kCacheLimit = 64;
// Far coarser than any file system's time stamps.
constexpr int64_t kStampSettleNs = 2'000'000'000;

void dropCached(const QString& path) {
    std::lock_guard g(gCacheMutex);
    gCache.remove(path);
}

// The UTF-16 decoder passes half a surrogate pair through; written as UTF-8 it
// would come back as another character, so a name read from the file would
// not be found again after a write. It is read as the replacement character.
QString withoutLoneSurrogates(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (text[i].isSurrogate()) text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    reload();
}

bool IniFile::exists() const {
    return QFile::exists(m_path);
}

// The decoders are stateless: a sequence cut off at the end is an error (read
// as the replacement character in UTF-16, no UTF-8 at all), not bytes kept
// back for a next call that never comes.
QString IniFile::decodeText(const QByteArray& bytes, EightBit eightBit) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE, QStringConverter::Flag::Stateless);
        return withoutLoneSurrogates(d.decode(bytes.mid(2)));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE, QStringConverter::Flag::Stateless);
        return withoutLoneSurrogates(d.decode(bytes.mid(2)));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) return s;
    // Files written by older tools in an 8-bit code page.
    if (eightBit == EightBit::LanguageCodePage) return Codepage::fromAnsi(bytes);
    return QString::fromLatin1(bytes); // keeps every byte visible
}

void IniFile::reload() {
    const QString path = m_path;
    const QString error = m_error;
    if (const std::shared_ptr<const IniFile> parsed = path.isEmpty() ? nullptr : snapshot(path)) {
        *this = *parsed; // shares the parsed lines and look-ups
        m_readFailed = false;
    } else {
        m_lines.clear();
        m_bom = false;
        reindex();
        m_readFailed = !path.isEmpty() && QFileInfo::exists(path);
    }
    m_path = path;
    m_error = error;
}

void IniFile::load(const QByteArray& bytes) {
    m_lines.clear();
    m_bom = bytes.startsWith("\xEF\xBB\xBF");
    parse(decodeText(bytes));
}

void IniFile::parse(const QString& text) {
    QString t = text;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    const QStringList raw = t.split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (i == raw.size() - 1 && raw[i].isEmpty()) break; // final line break
        Line l;
        l.text = raw[i];
        QString s = raw[i].trimmed();
        if (s.startsWith('[')) {
            int close = s.indexOf(']');
            if (close > 0) {
                l.kind = Line::Section;
                l.name = s.mid(1, close - 1).trimmed();
            }
        } else if (!s.isEmpty() && !s.startsWith(';')) {
            int eq = s.indexOf('=');
            if (eq > 0) {
                l.kind = Line::Pair;
                l.name = s.left(eq).trimmed();
                l.value = s.mid(eq + 1).trimmed();
            }
        }
        m_lines.push_back(std::move(l));
    }
    reindex();
}

void IniFile::reindex() {
    m_sectionAt.clear();
    m_pairAt.clear();
    m_sectionEnd.assign(m_lines.size(), int(m_lines.size()));
    int section = -1;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (l.kind == Line::Section) {
            if (section >= 0) m_sectionEnd[size_t(section)] = int(i);
            section = int(i);
            const QString name = folded(l.name);
            if (!m_sectionAt.contains(name)) m_sectionAt.insert(name, section); // the first of a name wins
        } else if (l.kind == Line::Pair && section >= 0) {
            const QString k = pairKey(section, l.name);
            if (!m_pairAt.contains(k)) m_pairAt.insert(k, int(i));
        }
    }
}

int IniFile::findSection(const QString& section) const {
    return m_sectionAt.value(folded(section.trimmed()), -1);
}

int IniFile::sectionEnd(int sectionLine) const {
    return m_sectionEnd[size_t(sectionLine)];
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    if (sectionLine < 0) return -1;
    return m_pairAt.value(pairKey(sectionLine, key.trimmed()), -1);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    int k = findKey(findSection(section), key);
    if (k < 0) return def;
    return unquote(m_lines[size_t(k)].value);
}

bool IniFile::keyExists(const QString& section, const QString& key) const {
    return findKey(findSection(section), key) >= 0;
}

QList<int> IniFile::unparsedLines() const {
    QList<int> out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        const QString s = l.text.trimmed();
        if (l.kind == Line::Other && !s.isEmpty() && !s.startsWith(';')) out << int(i) + 1;
    }
    return out;
}

QString IniFile::lineText(int line) const {
    if (line < 1 || size_t(line) > m_lines.size()) return {};
    return m_lines[size_t(line - 1)].text;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Line& l : m_lines)
        if (l.kind == Line::Section) out << l.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    int s = findSection(section);
    if (s < 0) return out;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (m_lines[size_t(i)].kind == Line::Pair) out << m_lines[size_t(i)].name;
    return out;
}

bool IniFile::acceptable(const QString& section, const QString& key, const QString& value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    return !(key.trimmed().isEmpty() || key.contains('=') || key.trimmed().startsWith(';') ||
             key.trimmed().startsWith('[') || section.contains(']') || section.trimmed().isEmpty());
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    m_error.clear();
    if (!acceptable(section, key, value)) return false;
    FileReplaceLock lock(m_path);
    if (!lock.locked()) return lockFailed(lock.error());
    reload();
    put(section, key, value);
    if (save()) return true;
    lock.removeCreated(); // a new file that could not be written leaves nothing behind
    return false;
}

bool IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& pairs, bool fresh) {
    return writeSections({{section, pairs}}, fresh);
}

bool IniFile::writeSections(const QList<SectionPairs>& sections, bool fresh) {
    m_error.clear();
    for (const auto& [section, pairs] : sections)
        for (const auto& [key, value] : pairs)
            if (!acceptable(section, key, value)) return false;
    FileReplaceLock lock(m_path);
    if (!lock.locked()) return lockFailed(lock.error());
    if (fresh) {
        m_lines.clear();
        m_bom = false;
        reindex();
    } else {
        reload();
    }
    for (const auto& [section, pairs] : sections)
        for (const auto& [key, value] : pairs)
            put(section, key, value);
    if (save()) return true;
    lock.removeCreated(); // a new file that could not be written leaves nothing behind
    reload();
    return false;
}

int IniFile::lineOf(const QString& section, const QString& key) const {
    return findKey(findSection(section), key) + 1;
}

void IniFile::put(const QString& section, const QString& key, const QString& value) {
    Line pair;
    pair.kind = Line::Pair;
    pair.name = key.trimmed();
    pair.value = value.trimmed();
    pair.text = pair.name + "=" + value;
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty()) m_lines.push_back(Line{});
        Line head;
        head.kind = Line::Section;
        head.name = section.trimmed();
        head.text = "[" + head.name + "]";
        m_lines.push_back(head);
        m_lines.push_back(pair);
        reindex();
        return;
    }
    int k = findKey(s, key);
    if (k >= 0) {
        pair.name = m_lines[size_t(k)].name; // keep the spelling already in the file
        pair.text = pair.name + "=" + value;
        m_lines[size_t(k)] = pair;
    } else {
        // After the section's last non-blank line, so blank separators stay in place.
        int end = sectionEnd(s);
        int at = end;
        while (at - 1 > s && m_lines[size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        m_lines.insert(m_lines.begin() + at, pair);
    }
    reindex();
}

bool IniFile::eraseKey(const QString& section, const QString& key) {
    m_error.clear();
    if (!exists()) return true;
    FileReplaceLock lock(m_path);
    if (!lock.locked()) return lockFailed(lock.error());
    reload();
    int k = findKey(findSection(section), key);
    if (k < 0) return true;
    m_lines.erase(m_lines.begin() + k);
    reindex();
    return save();
}

bool IniFile::save() {
    QString text;
    for (const Line& l : m_lines)
        text += l.text + "\r\n";
    QByteArray bytes = text.toUtf8();
    if (m_bom) bytes.prepend("\xEF\xBB\xBF");
    m_error.clear();
    const FileReplaced r = ReplaceFileContents(m_path, bytes, &m_error);
    if (r == FileReplaced::Written) dropCached(m_path);
    return r != FileReplaced::Failed;
}

std::shared_ptr<const IniFile> IniFile::snapshot(const QString& path) {
    const int64_t now = FileClockNowNs(); // before the stamp: a change after it shows as a newer stamp
    const FileStamp stamp = StatFile(path);
    if (!stamp.exists) {
        dropCached(path);
        return nullptr;
    }
    std::shared_ptr<const IniFile> file;
    QByteArray known;
    {
        std::lock_guard g(gCacheMutex);
        auto it = gCache.constFind(path);
        if (it != gCache.constEnd()) {
            if (it->stamp == stamp && it->stamp.changedNs + kStampSettleNs < it->readAtNs) return it->file;
            file = it->file;
            known = it->bytes;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        dropCached(path);
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    if (!file || bytes != known) {
        auto fresh = std::make_shared<IniFile>(QString());
        fresh->m_path = path;
        fresh->load(bytes);
        file = std::move(fresh);
    }
    {
        std::lock_guard g(gCacheMutex);
        if (gCache.size() >= kCacheLimit && !gCache.contains(path)) gCache.clear();
        gCache.insert(path, CachedFile{stamp, now, bytes, file});
    }
    return file;
}

QString IniFile::read(const QString& path, const QString& section, const QString& key, const QString& def) {
    const std::shared_ptr<const IniFile> file = snapshot(path);
    return file ? file->readString(section, key, def) : def;
}

bool IniFile::write(const QString& path, const QString& section, const QString& key, const QString& value,
                    QString* error) {
    IniFile ini(path);
    const bool ok = ini.writeString(section, key, value);
    if (error) *error = ini.lastError();
    return ok;
}

bool IniFile::lockFailed(int code) {
    m_error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path),
                                           QString::fromLocal8Bit(std::strerror(code)));
    return false;
}
