#pragma once
// Page values kept outside the printer: the parameter file ("*.prt", the one
// section "ParaConfig") and the default settings of each model
// ("DefaultSettings.ini", a section per display name). Both hold the state of
// the page controls, not printer values: a list field as the item index of its
// combo box, a text field as its edit shows it. The Bluetooth PIN and the
// Wi-Fi key are stored sealed.
//
// A file is read and checked whole before anything changes; only a file that
// passes applies, in one step, with none of the pages' change handlers
// running. A refused file changes nothing, and the message names the file
// and the key (with its line and what the field accepts).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

class IniFile;
struct MainWindowContext;
struct SettingsContext;

enum class ParamKind { Index, Text, Secret };
struct ParamField {
    const char* key;
    const char* control;
    ParamKind kind;
};

// The fields of both stores in the parameter file's order (its keys 3 to 72).
const std::vector<ParamField>& ParamFields();
const ParamField* FindParamField(const QString& key);

// Keys in the order each store holds them and each load applies them.
const QStringList& ParamFileKeys();           // the 72 keys of a parameter file
const QStringList& ParamFileLoadKeys();       // what its load applies, "_BTName" after "_StopBits"
const QStringList& DefaultSettingsKeys();     // the 70 keys of a model's section
const QStringList& DefaultSettingsLoadKeys(); // what its load applies ("_PPL" is not read back)

// The chosen name with the extension ".prt": another extension is replaced,
// a missing one added.
QString PrtFileName(const QString& chosen);

class ParamFiles {
public:
    explicit ParamFiles(MainWindowContext& w);

    // The buttons beside Set: a file dialog, then the save or the load.
    void btnSaveClick();
    void btnLoadClick();

    // Each shows its own message when it fails and returns false.
    bool SaveParamFile(const QString& path);
    bool LoadParamFile(const QString& path);
    bool SaveDefaultSettings(const QString& displayName);
    // Nothing happens when the model's section has no "_Ribbon" value.
    bool LoadDefaultSettings(const QString& displayName);

    // The file the default settings are read from: the user's copy once it
    // exists, else the one beside the program.
    static QString DefaultSettingsReadPath();

private:
    struct Value {
        const ParamField* field = nullptr;
        int index = -1;
        QString text;
    };
    struct Checked {
        bool ok = true;
        QString message;
        std::vector<Value> values;
    };
    // The stored pairs of the page values now; false (and why) when a secret cannot be sealed.
    bool collect(const QStringList& keys, QList<QPair<QString, QString>>& pairs, QString& why);
    // Every key must be there; an index must name an item of its list (or -1,
    // none), a text must fit its edit and lie in the edit's range, a sealed
    // secret must open. The first that does not refuses the whole file.
    Checked check(const IniFile& file, const QString& section, const QStringList& keys, bool skipEmptyPage2,
                  bool inch, const SettingsContext& now) const;
    bool textFits(const QString& control, const QString& text, bool inch, bool tearOffInUnits) const;
    // "{low} to {high}" in the current language.
    QString rangeText(const QString& low, const QString& high) const;
    // The refusal of a key's line whose value the field does not accept, with what it accepts.
    QString notAccepted(const IniFile& file, const QString& section, const QString& key,
                        const QString& accepted) const;
    void apply(const std::vector<Value>& values);
    void setUnit(bool inch);

    QString text(const QString& key) const;
    void showError(const QString& text) const;
    void showFileError(const char* key, const QString& path, const QString& reason = {}) const;

    MainWindowContext& m_w;
};
