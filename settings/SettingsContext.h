#pragma once
// Everything the settings pages' rules and codecs look at, copied on the
// user-interface thread before any printer work starts: the model's names,
// the program's switches, the catalogue's feature keys and model lists, the
// value lists of the page controls and the language texts. A reading thread
// works on its own copy and never asks the window or the program state.
#include "app/TValueLists.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <initializer_list>

struct MainWindowContext;

struct SettingsContext {
    // Model names: catalogue name, display name and its copy, model-combo text.
    QString model, displayName, displayCopy, comboText;

    int generation = 0;    // ProtocolGen
    int numericSwitch = 0; // gNumericModePermitted
    bool factory = false, debug = false, agent = false;
    uint8_t access = 1; // gNotFactory: the access byte of key commands
    QString dpiText = QStringLiteral("203");
    QString unitText = QStringLiteral("mm");
    QString langId;
    bool secondListModel = false;
    bool codePageRead = true, codePageWrite = true; // the model has a code page to read and write
    int densityMin = 0, densityMax = 30;

    // The feature keys the model has, the keys' model lists, and the model lists by role.
    QSet<QString> features;
    QHash<QString, QString> featureLists;
    QHash<QString, QString> lists;

    // The main window's printer-language name triples.
    std::array<QString, 3> uiLanguageNames{QStringLiteral("TSPL"), QStringLiteral("EPL"),
                                           QStringLiteral("ZPL")};
    std::array<QString, 3> printerLanguageNames{QStringLiteral("TSC"), QStringLiteral("EPL"),
                                                QStringLiteral("ZPL")};

    // Value lists of the page controls and the print-mode word and caption arrays.
    std::array<QStringList, TValueLists::Count> values;
    QStringList printModeWords, printModeCaptions;

    // Texts of the current language by key (missing key: empty), and the
    // captions of the pages' labels by control name (the failure lines' names).
    QHash<QString, QString> texts;
    QHash<QString, QString> captions;

    bool has(const QString& featureKey) const { return features.contains(featureKey); }
    // The model, or another name, in the model list of a role.
    bool in(const QString& role) const { return listHas(role, model); }
    bool listHas(const QString& role, const QString& name) const;
    QString list(const QString& role) const { return lists.value(role); }
    QString text(const QString& key) const { return texts.value(key); }
    QString caption(const QString& label) const { return captions.value(label); }
    const QStringList* valueList(TValueLists::Id id) const { return &values[size_t(id)]; }
    bool inch() const { return unitText != QLatin1String("mm"); }
};

// Model-list roles of the settings pages (catalogue roles, see ModelCatalog.dat).
namespace SpRole {
inline constexpr char KeyOnly[] = "KeyOnly";
inline constexpr char SecondKeyLayout[] = "SecondKeyLayout";
inline constexpr char ReducedSettings[] = "ReducedSettings";
inline constexpr char SerialNumber[] = "SerialNumber";
inline constexpr char ParameterUnlock[] = "ParameterUnlock";
inline constexpr char FirstCutterTypeKey[] = "FirstCutterTypeKey";
inline constexpr char SecondCutterTypeKey[] = "SecondCutterTypeKey";
inline constexpr char TextCutterType[] = "TextCutterType";
inline constexpr char CutterChoice[] = "CutterChoice";
inline constexpr char GapFollows[] = "GapFollows";
inline constexpr char TearOffInUnits[] = "TearOffInUnits";
inline constexpr char NoTearOffWrite[] = "NoTearOffWrite";
inline constexpr char MileageSwitch[] = "AgentModel";
inline constexpr char TearOffExempt[] = "TearOffExempt";
inline constexpr char WideTearOff[] = "WideTearOff";
inline constexpr char NarrowTearOff[] = "NarrowTearOff";
inline constexpr char LongTearOff[] = "LongTearOff";
inline constexpr char OffsetO1[] = "OffsetO1";
inline constexpr char OffsetO2[] = "OffsetO2";
inline constexpr char OffsetO2Vertical[] = "OffsetO2Vertical";
inline constexpr char OffsetO3[] = "OffsetO3";
inline constexpr char OffsetO4[] = "OffsetO4";
inline constexpr char OffsetO5[] = "OffsetO5";
inline constexpr char Gen1Offset[] = "Gen1Offset";
inline constexpr char SecondOffsetKey[] = "SecondOffsetKey";
inline constexpr char OffsetInUnits[] = "OffsetInUnits";
inline constexpr char PrintHeight[] = "PrintHeight";
inline constexpr char RfidMileage[] = "RfidMileage";
inline constexpr char QrCode[] = "QrCode";
inline constexpr char CutterRetreatKey[] = "CutterRetreatKey";
inline constexpr char CutterRetreatText[] = "CutterRetreatText";
inline constexpr char Labeller[] = "Labeller";
inline constexpr char PageWidthKey[] = "PageWidthKey";
inline constexpr char PageWidthText1[] = "PageWidthText1";
inline constexpr char PageWidthText2[] = "PageWidthText2";
inline constexpr char HeatTime[] = "HeatTime";
inline constexpr char SensorGear[] = "SensorGear";
inline constexpr char NoPrintWidth[] = "NoPrintWidth";
inline constexpr char NumberedControlCodes[] = "NumberedControlCodes";
inline constexpr char ValueListPrintMode[] = "ValueListPrintMode";
inline constexpr char ThirdFirmwareType[] = "ThirdFirmwareType";
} // namespace SpRole

// The range hints of the second page's offsets.
struct OffsetHints {
    QString horizontal, vertical;
};
OffsetHints OffsetRangeHints(const SettingsContext& c);
// cmbZPrintMode takes the print-mode caption array (else the print-mode value list).
bool PrintModeFromCaptionArray(const SettingsContext& c);
// The DPL control-code value stands for the custom set.
bool IsCustomControlCodes(const SettingsContext& c, const QString& value);
// The DPL column and row offset rows are laid out.
bool DplOffsetRowsShown(const SettingsContext& c);

// Language keys the settings pages show or compare with.
const QStringList& SettingsTextKeys();

// A text of the current language: the window's message slots first, then the
// language object's table, then the language file. User-interface thread.
QString SettingsText(const MainWindowContext& w, const QString& key);

// The read/write flags by name as the window shows them; a flag the window lacks is left out.
QHash<QString, bool> CheckedFlagsOf(const MainWindowContext& w, std::initializer_list<const char*> names);

// The value-list context of the copy: its model, generation, keys and lists.
struct ValueListContext;
ValueListContext ValueContextOf(const SettingsContext& c);

// Takes the copy on the user-interface thread.
SettingsContext CaptureSettingsContext(const MainWindowContext& w);

// Fills a "%d"/"%s" text of the language files with its arguments, in order;
// a text without markers stays as it is and extra arguments are dropped.
QString FormatLangText(const QString& text, const QStringList& args);
