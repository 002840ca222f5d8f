#pragma once
#include "app/TValueLists.h"
#include "core/IniFile.h"
// The application-state object of the printer side: settings-file names and
// the settings store, the command-line flags, the printer device object, the
// current model and its display names, value lists and a few layout helpers.
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <set>

class QWidget;
class TCedQueue;
class TDevPrt;
class TfrmByte2Str;

// One on/off word pair with the captions the Bluetooth dialog shows for them.
struct TSwitchWordGroup {
    QString OnWord, OffWord, OnCaption, OffCaption;
};

// The grid of equal buttons that tool dialogs lay out one by one.
struct TButtonGrid {
    int32_t Count = 0;
    int32_t Columns = 3;
    int32_t HGap = 6; // horizontal gap and left margin
    int32_t TopMargin = 6;
    int32_t FourthMargin = 6; // read by the advanced-settings dialog to size itself
    int32_t VGap = 6;
    int32_t NextColumn = 0;
    int32_t RowsUsed = 0;
};

inline constexpr int kValueListCount = TValueLists::Count;

class TQarnVar {
public:
    // What the object takes from its surroundings; tests pass their own.
    struct Environment {
        QString appFolder;      // program folder, with trailing separator
        QString userDataFolder; // edition user-data folder with trailing separator; empty: base profile
        // The user's own folder (trailing separator) for the diary and the user
        // configuration file; empty: the user-data folder serves.
        QString userFolder;
        QStringList args; // the command line, program name first
    };
    static Environment CurrentEnvironment();

    TQarnVar();
    explicit TQarnVar(Environment env);
    ~TQarnVar();
    TQarnVar(const TQarnVar&) = delete;
    TQarnVar& operator=(const TQarnVar&) = delete;

    // Fields, in their order.
    QString DefaultSettingsPath;        // the user's copy, in the per-user folder
    QString ShippedDefaultSettingsPath; // the one beside the program
    QString OemCo;
    QString DailyNoticeSection, DailyNoticeKey;
    QString PrtInfoPath;        // the connection diary, in the per-user folder
    QString ShippedPrtInfoPath; // one beside the program, read for keys the user's diary lacks
    QString DiarySection, DiaryKeyDefPrt, DiaryKeyDefLangId, DiaryKeyOtaDelay;
    QString DiaryOpenPortSection, DiaryOpenPortResKey, DiaryPrtNameSection, DiaryPrtNameResKey;
    QString UserCfgPath;
    QString HeadCloseListFile;
    QString SysPmPath;
    QString SysPmSection, SysPmKeyLastSelPrtName, SysPmKeyServiceUrl, SysPmKeyCheckWhenRun,
        SysPmKeyCheckWhenSel, SysPmPortSection;

private:
    QString m_prtModelName;
    QString m_prtDisplayName;
    QString m_prtDisplayNameCopy;

public:
    bool FactoryMode = false;
    bool AgentMode = false;
    TDevPrt* DevPrt = nullptr; // owned
    int32_t RangeAMax = 30, RangeAMin = 0;
    int32_t RangeBMax = 5000, RangeBMin = 0;
    std::array<TSwitchWordGroup, 3> SwitchWords;
    // The value lists of the settings controls with their fills and look-ups;
    // every fill sees this object's current model, generation and language.
    TValueLists Values{[this] { return ValueContext(); }};
    ValueListContext ValueContext() const;
    QString LangFile, LangId;
    TfrmByte2Str* DebugDialog = nullptr; // owned once created
    QColor EditableColor, ReadOnlyColor;
    TButtonGrid ButtonGrid;
    int32_t PageLayoutStyle = 1;
    int32_t FileNameLimit = 31;
    QString LastSelPrtName, ServiceUrl, CheckFwWhenRun, CheckFwWhenSel;
    TCedQueue* CedQueue = nullptr; // owned; the command library's progress records

    // Model and names.
    QString GetPrtModelName() const { return m_prtModelName; }
    void SetPrtModelName(const QString& name) { m_prtModelName = name; }
    QString GetPrtDisplayName() const { return m_prtDisplayName; }
    void SetPrtDisplayName(const QString& name) { m_prtDisplayName = name; }
    QString GetPrtDisplayNameCopy() const { return m_prtDisplayNameCopy; }
    void SetPrtDisplayNameCopy(const QString& name) { m_prtDisplayNameCopy = name; }

    // Feature test for the current feature model, or for a named model.
    bool HasFtn(const QString& key, QString& list) const;

    // Language texts through the language object.
    QString GetLangWord(const QString& key) const;
    void ReadLangValue(const QString& file, const QString& section, QString& value, const QString& key) const;

    // Switch words of the first group.
    void CaptionToSwitchWord(const QString& caption, QString& word) const;
    QString SwitchWordToCaption(const QString& word) const;

    static bool IsHexKey(QChar key);

    // Layout.
    void ResetButtonGrid();
    int PlaceGridButton(QWidget* button);
    static void SetDialogBorder(QWidget* window);

    static QString FormatProgressTemplate(QString tmpl, int64_t first, int64_t second);

    // Settings store (system settings, connection diary).
    void ReadSysPmValue(const QString& section, const QString& key, QString& value);
    bool WriteSysPmValue(const QString& section, const QString& key, const QString& value);
    void ReadPrtInfoStore(const QString& section, const QString& key, QString& value);
    bool WritePrtInfoStore(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one write of the file.
    bool WritePrtInfoStore(const QString& section, const QList<QPair<QString, QString>>& pairs);
    bool WritePrtInfoStore(const QList<IniFile::SectionPairs>& sections);
    static void KeyLastPrt(const QString& model, QString& key) { key = model + "_LastPrt"; }
    static void KeyLastPortTypeId(const QString& model, QString& key) { key = model + "_LastPortTypeId"; }
    static void KeyLastPrtPort(const QString& model, QString& key) { key = model + "_LastPrtPort"; }

    // Per-model user settings of the current model.
    void GetUserCfgFolder(QString& folder) const;
    int ReadUserCfg(const QString& keyName, const QString& settingName, QString& value);
    int WriteUserCfg(const QString& keyName, const QString& settingName, const QString& value);
    static QString UserCfgKey(const QString& model, const QString& keyName);
    // A model name as one folder name, or empty when it cannot be one.
    static QString SafeFolderName(const QString& model);

    // Model names of the alternative main window.
    void GetPrinterList(QStringList& list, QString& langList, QString& editionList) const;

    // Start-up duties towards the optional command library.
    void RegisterIoCallbacks();
    void QueryFirmwareVersion();

    // The built-in address of the firmware-release service.
    static QString BuiltInServiceUrl();

private:
    void LoadSysPm();
    // Creates the file empty when missing; a failure is reported once per file,
    // with a box when the file keeps the user's choices.
    bool EnsureFile(const QString& path, bool userChoices);
    bool WriteValue(const QString& path, const QString& section, const QString& key, const QString& value,
                    bool userChoices);

    Environment m_env;
};

extern TQarnVar* gQarnVar;
void CreateQarnVar();
void FreeQarnVar();
