#pragma once
// Which controls of the main window a printer model shows, enables and
// captions: a pure function from the facts about the current model to an
// ordered list of control changes. The model application runs the rules in
// numbered ranges between its own steps; ControlApplier carries them out.
#include "core/ControlChange.h"

#include <functional>

// Catalogue roles of the model lists the rules test.
namespace McRole {
inline constexpr char NoWidth1[] = "NoWidth1";
inline constexpr char NoWidth2[] = "NoWidth2";
inline constexpr char NoOffset1[] = "NoOffset1";
inline constexpr char NoOffset2[] = "NoOffset2";
inline constexpr char NoOffset3[] = "NoOffset3";
inline constexpr char ExtraFeature[] = "ExtraFeature";
inline constexpr char SmallPrinter[] = "SmallPrinter";
inline constexpr char NoZplTab[] = "NoZplTab";
inline constexpr char NoDplTab[] = "NoDplTab";
inline constexpr char FixedResolution[] = "FixedResolution";
inline constexpr char WideOffset[] = "WideOffset";
inline constexpr char MillimetreOffset[] = "MillimetreOffset";
inline constexpr char LongOffset[] = "LongOffset";
inline constexpr char NoRtc[] = "NoRtc";
inline constexpr char RibbonModels[] = "RibbonModels";
inline constexpr char NoTestButton[] = "NoTestButton";
inline constexpr char CsvDownload[] = "CsvDownload";
inline constexpr char PdfDownload[] = "PdfDownload";
inline constexpr char NoMoreButton[] = "NoMoreButton";
inline constexpr char SerialLess[] = "SerialLess";
inline constexpr char IPv6[] = "IPv6";
inline constexpr char NoCodepage[] = "NoCodepage";
inline constexpr char SecondPage[] = "SecondPage";
inline constexpr char ConnectType[] = "ConnectType";
inline constexpr char WifiSwitchTab[] = "WifiSwitchTab";
inline constexpr char TcpPort[] = "TcpPort";
inline constexpr char FixedPort[] = "FixedPort";
inline constexpr char MultiConnection[] = "MultiConnection";
inline constexpr char NoTearLabel[] = "NoTearLabel";
inline constexpr char IntelligentVarNames[] = "IntelligentVarNames";
inline constexpr char RfidTest[] = "RfidTest";
inline constexpr char HideTabOtherA[] = "HideTabOtherAModels"; // the feature-table list
inline constexpr char NoOtherTab[] = "NoOtherTab";
inline constexpr char NoOtherTabName[] = "NoOtherTabName";
inline constexpr char RibbonLength[] = "RibbonLength";
inline constexpr char RaisedAbout[] = "RaisedAbout";
inline constexpr char BlueToolbarModel[] = "BlueToolbarModel";
inline constexpr char LogoLessModel[] = "LogoLessModel";
inline constexpr char AgentModel[] = "AgentModel";
inline constexpr char NoReprintModel[] = "NoReprintModel";
} // namespace McRole

// Every role above (tests check that the catalogue has each of them).
const QStringList& ModelControlRoles();

// What the rules look at. Defaults ask nothing: tests set what they need.
struct ModelFacts {
    QString model;       // catalogue name: key of the feature and list tests
    QString displayName; // text of Combobox5
    int generation = 0;  // ProtocolGen
    bool factory = false;
    bool agent = false;
    bool debug = false;
    bool secondListModel = false; // gSecondListModel
    QString oemCo;
    QString langId;
    bool showWifiSwitch = false, showNetSwitch = false, showBtSwitch = false;
    QStringList fontIdTexts; // the two font storage captions of the window: RAM, then flash
    int secondPageRows = -1; // rows the second page's layout holds; -1 while not laid out

    std::function<bool(const QString& key)> has;      // feature key of the model
    std::function<QString(const QString& role)> list; // catalogue list text by role
    std::function<QString(const QString& key)> text;  // current language text

    bool hasFtn(const char* key) const { return has && has(QString::fromLatin1(key)); }
    bool modelIn(const char* role) const;
    // The second settings page is shown for its models unless their layout left it without a row.
    bool showsSecondPage() const { return modelIn(McRole::SecondPage) && secondPageRows != 0; }
    bool displayIn(const char* role) const;
    QString tr(const char* key) const { return text ? text(QString::fromLatin1(key)) : QString(); }
};

// The facts of the running program: application-state object, feature table,
// catalogue, language object, program-wide flags.
ModelFacts CurrentModelFacts();

// The rules numbered first..last, in their order.
ControlChanges ModelControlRules(const ModelFacts& facts, int first, int last);
inline ControlChanges AllModelControlRules(const ModelFacts& facts) {
    return ModelControlRules(facts, 1, 66);
}
inline constexpr int kModelControlRuleCount = 66;

// Window steps the rules ask for (ControlChange::Call / Flag names).
namespace McCall {
inline constexpr char SelectCurrentFontId[] = "SelectCurrentFontId";
inline constexpr char RefreshFirmwareFileLabel[] = "RefreshFirmwareFileLabel";
inline constexpr char CodePageReadWrite[] = "CodePageReadWrite"; // Flag
inline constexpr char SecretTypeClick[] = "cmbSecretTypeClick";
inline constexpr char BluetoothMultiConnectionList[] = "BluetoothMultiConnectionList"; // items: value lines
inline constexpr char FillPairingAndMileageCombos[] = "FillPairingAndMileageCombos";
} // namespace McCall

// The firm line of the about panel for the two editions that have their own.
QString EditionFirmText(const QString& oemCo);
