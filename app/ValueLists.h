#pragma once
// Value lists of the settings controls: lines of the form value "=" caption.
// The caption is what a combo box shows, the value what goes to the printer.
// Every fill is a function of a small context (model, generation, language,
// edition, feature and model-list tests, text lookup), so the lists can be
// built and checked without a window or a printer.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QComboBox;

// Item positions of certain rows, recorded by the fills that add them so that
// change handlers and input checks can test the selection (-1: row absent).
extern int gPaperSensorGapIdx;
extern int gPaperSensorContinuousIdx;
extern int gSensorSelectTransmissiveIdx;
extern int gSensorSelectReflectiveIdx;
extern int gDhcpOffIdx;

// Compare mode of CaptionOfValue that ignores letter case.
inline constexpr int kCompareIgnoreCase = 1;

// Model lists of the value lists, by catalogue role.
namespace VlRole {
inline constexpr char NumericValue[] = "NumericValue";
inline constexpr char NumericValueSingle[] = "NumericValueSingle";
inline constexpr char DeskGroup[] = "DeskGroup";
inline constexpr char BluetoothOffer[] = "BluetoothOffer";
inline constexpr char DeskAndZplOnly[] = "DeskAndZplOnly";
inline constexpr char ZplOnlyModel[] = "ZplOnlyModel";
inline constexpr char TsplModel[] = "TsplModel";
inline constexpr char FixedLanguage[] = "FixedLanguage";
inline constexpr char GapOnlyGroup[] = "GapOnlyGroup";
inline constexpr char NoFlowControlGroup[] = "NoFlowControlGroup";
inline constexpr char NetworkSwitch[] = "NetworkSwitch";
inline constexpr char NoAutomaticGroup[] = "NoAutomaticGroup";
inline constexpr char FourModeModel[] = "FourModeModel";
inline constexpr char PeelOnlyModel[] = "PeelOnlyModel";
inline constexpr char NumericRotationGroup[] = "NumericRotationGroup";
inline constexpr char CpclGroup[] = "CpclGroup";
inline constexpr char PrintModeGroupA[] = "PrintModeGroupA";
inline constexpr char PrintModeGroupB[] = "PrintModeGroupB";
inline constexpr char PrintModeGroupC[] = "PrintModeGroupC";
inline constexpr char LargeGroup[] = "LargeGroup";
inline constexpr char Gen1AutomaticGroup[] = "Gen1AutomaticGroup";
inline constexpr char CountryCodePageExclusion[] = "CountryCodePageExclusion";
inline constexpr char DosCodePageGroup[] = "DosCodePageGroup";
inline constexpr char RecycleGroup[] = "RecycleGroup";
inline constexpr char AutomaticByDefaultDisplayNames[] = "AutomaticByDefaultDisplayNames";
} // namespace VlRole

// What a fill depends on. Defaults ask the catalogue, the feature table and
// nothing else; tests replace the tests and the text lookup.
struct ValueListContext {
    QString model;       // current model: the key of every list and feature test
    QString displayName; // the model as shown in the model list
    int generation = 0;  // protocol generation: 0 unknown, 1 key protocol, 2 text protocol
    int numericSwitch = 0;
    bool factory = false;
    QString editionKey;
    QString langId;
    // Whether the current feature model has the key.
    std::function<bool(const QString& key)> hasFtn;
    // Whether a name is in the model list of a role.
    std::function<bool(const QString& name, const QString& role)> inList;
    // Text of a key in the current language (missing key: empty).
    std::function<QString(const QString& key)> text;
    // Display name of a language by its name key ("Lang_Word_EN", ...).
    std::function<QString(const QString& nameKey)> langName;
    // The per-model automatic-detection setting of the current model.
    std::function<QString()> autoSupportSetting;
    // Fixed "ON" and "OFF" captions of the language object.
    QString onCaption = QStringLiteral("ON");
    QString offCaption = QStringLiteral("OFF");

    bool ftn(const QString& key) const { return hasFtn && hasFtn(key); }
    bool modelIn(const QString& role) const { return inList && inList(model, role); }
    bool displayIn(const QString& role) const { return inList && inList(displayName, role); }
    QString tr(const QString& key) const { return text ? text(key) : QString(); }
};

// The catalogue's model-list test: the name framed by commas in the role's list.
bool CatalogueListTest(const QString& name, const QString& role);

namespace ValueLists {

// The numeric-value rule: numbers for the key protocol, for the numeric-value
// models and when the numeric switch is on; words otherwise.
bool NumericRule(const ValueListContext& c);

// Value getters of the numeric rule.
QString GetOnToken(const ValueListContext& c);
QString GetOffToken(const ValueListContext& c);
QString GetOnValue(const ValueListContext& c);
QString GetOffValue(const ValueListContext& c);
QString GetOnToken2(const ValueListContext& c);
QString GetOffToken2(const ValueListContext& c);
QString GetWifiModeApValue(const ValueListContext& c);
QString GetWifiModeStaValue(const ValueListContext& c);

// Media, print mode and head.
void FillPaperSensorList(const ValueListContext& c, QStringList* list, int mode);
void FillSensorSelectList(const ValueListContext& c, QStringList* list, int mode);
void FillZPrintModeList(const ValueListContext& c, QStringList* list);
QString RotaryCaption(const ValueListContext& c);
void BuildBlTypeLists(const ValueListContext& c, QStringList& words, QStringList& captions);
void FillRibbonList(const ValueListContext& c, QStringList* list);
void FillZMediaPowerUpList(const ValueListContext& c, QStringList* list);
void FillZHeadCloseList(const ValueListContext& c, QStringList* list);
void FillReprintAfterErrorList(const ValueListContext& c, QStringList* list, int variant);
void FillPrintModeList(const ValueListContext& c, QStringList* list);
void FillRibandList(const ValueListContext& c, QStringList* list);
void FillCutterRetreatList(const ValueListContext& c, QStringList* list);
void FillDetectionSwitchList(const ValueListContext& c, QStringList* list);
void FillLabelSwitchList(const ValueListContext& c, QStringList* list);
void FillRepeatLastLabelList(const ValueListContext& c, QStringList* list);
void FillPositioningModeList(const ValueListContext& c, QStringList* list);
void FillSensorGearList(const ValueListContext& c, QStringList* list);
void FillConnectTypeList(const ValueListContext& c, QStringList* list);
void FillMileageSwitchList(const ValueListContext& c, QStringList* list);
void FillScreenTypeList(const ValueListContext& c, QStringList* list);
void FillHeadTypeList(const ValueListContext& c, QStringList* list);
void FillRotationList(const ValueListContext& c, QStringList* list);

// Interface pages.
void FillParityList(const ValueListContext& c, QStringList* list);
void FillStopBitsList(const ValueListContext& c, QStringList* list);
void FillFlowControlList(const ValueListContext& c, QStringList* list);
void FillBtSwitchList(const ValueListContext& c, QStringList* list);
void FillBtSimplePairingList(const ValueListContext& c, QStringList* list);
void FillNetSwitchList(const ValueListContext& c, QStringList* list);
void FillDhcpList(const ValueListContext& c, QStringList* list);
void FillWifiSwitchList(const ValueListContext& c, QStringList* list);
void FillWifiDhcpList(const ValueListContext& c, QStringList* list);
void FillAcrossNetList(const ValueListContext& c, QStringList* list);
void FillWifiApPwdNeededList(const ValueListContext& c, QStringList* list);
void FillWifiModeList(const ValueListContext& c, QStringList* list);
void FillSecretTypeList(const ValueListContext& c, QStringList* list);
bool ShowBtSwitch(const ValueListContext& c);
bool ShowNetSwitch(const ValueListContext& c);
bool ShowWifiSwitch(const ValueListContext& c);

// Printer languages, code pages, system options.
void FillProtocolList(const ValueListContext& c, QStringList* list);
void FillProtocolAutoSupportList(const ValueListContext& c, QStringList* list);
void FillCodePageList(const ValueListContext& c, QStringList* list);
// False when the list cannot be offered yet (generation unknown for a model
// whose code pages depend on it); the list is then empty.
bool FillCountryCodePageList(const ValueListContext& c, QStringList* list);
QString GetDoubleByteCaption(const ValueListContext& c);
QString GetUtf8Caption(const ValueListContext& c);
void FillCharSetList(const ValueListContext& c, QStringList* list);
void FillFileLoadMethodList(const ValueListContext& c, QStringList* list);
void FillDisplayLangList(const ValueListContext& c, QStringList* list);
void FillDControlCodesList(const ValueListContext& c, QStringList* list);
void FillCheckFwVerWhenRunList(const ValueListContext& c, QStringList* list);
void FillCheckFwVerWhenSelPrtList(const ValueListContext& c, QStringList* list);
void FillDplModuleSwitchList(const ValueListContext& c, QStringList* list);
void FillDplModuleStyleList(const ValueListContext& c, QStringList* list);

// Look-ups. A nil list finds nothing.
void FillComboFromList(QComboBox* combo, const QStringList* list);
void FillComboFromArray(QComboBox* combo, const QStringList& texts);
bool SelectComboText(QComboBox* combo, const QString& text);
// An empty caption never converts: a missing language text must not send the
// value of some row whose caption is missing too.
void ValueOfCaption(const QString& caption, const QStringList* list, QString& value, int& found);
void CaptionOfValue(const QString& value, const QStringList* list, QString& caption, int mode, int& found);
void LookupParallel(const QString& text, const QStringList& a, const QStringList& b, QString& result);
void LookupParallelReverse(const QString& text, const QStringList& a, const QStringList& b, QString& result);

// Value and caption of one line (the value ends at the first "=").
QString LineValue(const QString& line);
QString LineCaption(const QString& line);

} // namespace ValueLists
