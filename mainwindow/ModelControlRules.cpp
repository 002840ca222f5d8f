/*
 * Turns the facts about one printer model into an ordered list of control changes, without
 * touching a widget itself. CurrentModelFacts gathers most of the facts from program-wide state.
 * ModelControlRules then walks a table between two rule numbers; each row either holds a
 * visibility test or names a function, and both write through a RuleWriter that stamps the rule's
 * number on the change. Some controls are written by more than one rule, so the order of the table
 * decides which change comes last.
 */
#include "mainwindow/ModelControlRules.h"

#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <array>

// HideTabOtherA is left out of this list: CurrentModelFacts answers that role from
// HideTabOtherAModels() and not from the catalogue lookup.
const QStringList& ModelControlRoles() {
    using namespace McRole;
    // Built on the first call and kept, so the reference handed out stays valid after the function
    // returns.
    static const QStringList roles = {
        NoWidth1,      NoWidth2,   NoOffset1,      NoOffset2,       NoOffset3,   ExtraFeature,
        SmallPrinter,  NoZplTab,   NoDplTab,       FixedResolution, WideOffset,  MillimetreOffset,
        LongOffset,    NoRtc,      RibbonModels,   NoTestButton,    CsvDownload, PdfDownload,
        NoMoreButton,  SerialLess, IPv6,           NoCodepage,      SecondPage,  ConnectType,
        WifiSwitchTab, TcpPort,    FixedPort,      MultiConnection, NoTearLabel, IntelligentVarNames,
        RfidTest,      NoOtherTab, NoOtherTabName, RibbonLength,    RaisedAbout, BlueToolbarModel,
        LogoLessModel, AgentModel, NoReprintModel,
    };
    return roles;
}

// Without a list function the answer is false, so facts with only defaults belong to no list.
// Rules that negate the test then show their controls, while rules that need membership hide them.
bool ModelFacts::modelIn(const char* role) const {
    return list && ModelInList(model, list(QString::fromLatin1(role)));
}
// Same test on the display name. The two names can give different answers for one role, and tabV6
// is shown only when both are in its list.
bool ModelFacts::displayIn(const char* role) const {
    return list && ModelInList(displayName, list(QString::fromLatin1(role)));
}

// The font captions and the row count of the second page are not filled here and keep their
// defaults, an empty list and -1.
ModelFacts CurrentModelFacts() {
    ModelFacts f;
    f.model = gFtnModel.get();
    f.generation = ProtocolGen.load();
    f.debug = gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
    f.oemCo = gOemCo;
    f.langId = gLangId;
    // Without this object the model stays the one from gFtnModel, the display name stays empty and
    // the factory, agent and switch flags stay false.
    if (gQarnVar) {
        f.model = gQarnVar->GetPrtModelName();
        f.displayName = gQarnVar->GetPrtDisplayName();
        f.factory = gQarnVar->FactoryMode;
        f.agent = gQarnVar->AgentMode;
        f.showWifiSwitch = gQarnVar->Values.ShowWifiSwitch();
        f.showNetSwitch = gQarnVar->Values.ShowNetSwitch();
        f.showBtSwitch = gQarnVar->Values.ShowBtSwitch();
    }
    // The name is copied because the lambda outlives this function's local f. It also means that
    // has keeps answering for this model even if someone later changes the model field of the
    // result.
    const QString model = f.model;
    f.has = [model](const QString& key) { return FtnIsSupportedByModel(key, model); };
    // The one place where a role does not go to the catalogue; a rule can test HideTabOtherA like
    // any other role.
    f.list = [](const QString& role) {
        if (role == QLatin1String(McRole::HideTabOtherA)) return HideTabOtherAModels();
        return LocalModelList(role);
    };
    // Captures nothing and reads the language globals at each call, whereas langId holds the value
    // from when the facts were taken.
    f.text = [](const QString& key) { return GetLangText(gLangFileName, gLangId, key); };
    return f;
}

// Other editions get an empty string. FirmLineRule names the same two editions before it calls
// this, so a new edition has to be added in both places.
QString EditionFirmText(const QString& oemCo) {
    if (oemCo == QLatin1String("Zelto_MARVIK")) return QStringLiteral("Marvik Label Technology Co., Ltd.");
    if (oemCo == QLatin1String("Zelto_AMBREL")) return QStringLiteral("Ambrel Printing Systems Ltd.");
    return QString();
}

namespace {

// The factory sub-menu holds the two key downloads and nothing else; without
// them it would open nothing.
bool factoryMenuOffers(const ModelFacts& f) {
    // Tested by both the btnMore and the mitemFactory rows, which keeps the button and its
    // sub-menu in agreement outside debug mode.
    return f.factory && f.hasFtn(FTNNo_mitemDownPaperRollKey);
}

// The controls a rule shows or hides together; unused places stay empty.
using ControlNames = std::array<const char*, 8>;

// Appends to the caller's list in call order and keeps only a reference to it, so a writer must
// not outlive that list. One is made per rule, which fixes the number on its changes.
class RuleWriter {
public:
    RuleWriter(ControlChanges& out, int rule) : m_out(out), m_rule(rule) {}
    void visible(std::initializer_list<const char*> names, bool v) {
        for (const char* n : names)
            m_out << ControlChange::visible(QString::fromLatin1(n), v, m_rule);
    }
    // For names from the table: places left unused are null and are skipped here. The overload
    // above has no such check and must be given real names.
    void visible(const ControlNames& names, bool v) {
        for (const char* n : names)
            if (n) m_out << ControlChange::visible(QString::fromLatin1(n), v, m_rule);
    }
    void visible(const QString& name, bool v) { m_out << ControlChange::visible(name, v, m_rule); }
    void enabled(const char* n, bool v) {
        m_out << ControlChange::enabled(QString::fromLatin1(n), v, m_rule);
    }
    void caption(const char* n, const QString& t) {
        m_out << ControlChange::caption(QString::fromLatin1(n), t, m_rule);
    }
    void readOnly(const char* n, bool v) {
        m_out << ControlChange::readOnly(QString::fromLatin1(n), v, m_rule);
    }
    void items(const char* n, const QStringList& i) {
        m_out << ControlChange::itemList(QString::fromLatin1(n), i, m_rule);
    }
    void select(const char* n, int i) { m_out << ControlChange::select(QString::fromLatin1(n), i, m_rule); }
    // Rules pass -1 for a value they do not set, as RaisedAboutRule does for all but the top.
    void geometry(const char* n, int l, int t, int w, int h) {
        m_out << ControlChange::geometry(QString::fromLatin1(n), l, t, w, h, m_rule);
    }
    void fontSize(const char* n, int s) {
        m_out << ControlChange::fontSize(QString::fromLatin1(n), s, m_rule);
    }
    void flag(const char* n, bool v) {
        m_out << ControlChange::windowFlag(QString::fromLatin1(n), v, m_rule);
    }
    // The items are set on the finished change because ControlChange::call takes only the name and
    // the rule number. Most calls carry none.
    void call(const char* n, const QStringList& items = {}) {
        auto c = ControlChange::call(QString::fromLatin1(n), m_rule);
        c.items = items;
        m_out << c;
    }

private:
    ControlChanges& m_out;
    int m_rule;
};

// The dot-offset range label; an empty result leaves the caption as it is.
bool DotOffsetRangeText(const ModelFacts& f, QString* text) {
    using namespace McRole;
    // The first match wins, so order counts: a generation 1 model in both WideOffset and
    // MillimetreOffset gets "(-400~400)", and the edition test comes before the two remaining
    // lists. The text is written only when the function returns true.
    const QString dot = f.tr("lblDotUnit");
    if (f.generation == 1 && f.modelIn(WideOffset)) {
        *text = dot + "(-400~400) ";
    } else if (f.oemCo == QLatin1String("Zelto_XARVO")) {
        // This language puts the unit last and a word between the limits. If lbl_to has no text
        // and the unit reads "dot", the result is "-120 to 120 dot".
        if (f.langId == QLatin1String("1049")) {
            QString to = f.tr("lbl_to");
            if (to.isEmpty()) to = QStringLiteral("to");
            *text = "-120 " + to + " 120 " + dot;
        } else if (f.langId == QLatin1String("1033")) {
            *text = dot + "-120 ~ +120 ";
        } else {
            // For the edition's other languages nothing is written and the later lists are not
            // tried, so DotOffsetRangeRule adds no caption change.
            return false;
        }
    } else if (f.modelIn(MillimetreOffset)) {
        *text = f.tr("rdoMM") + "(-60~60) ";
    } else if (f.modelIn(LongOffset)) {
        *text = dot + "(-80~500) ";
    } else {
        *text = dot + "(-120~120) ";
    }
    return true;
}

// Compares the whole key with case, so "Zelto_ORVANE" would not match "Zelto_ORVANES".
bool IsEdition(const ModelFacts& f, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (f.oemCo == QLatin1String(k)) return true;
    return false;
}

// Asks about the catalogue name. The TabSN row asks the same role about the display name, so the
// two can differ.
bool Blue(const ModelFacts& f) {
    return f.modelIn(McRole::BlueToolbarModel);
}
bool Gen1(const ModelFacts& f) {
    return f.generation == 1;
}

// Rules that do more than show or hide one group of controls.

void CutTimesRule(const ModelFacts& f, RuleWriter& w) {
    // ExtraFeature stands in for a missing feature key, here as in the buzzer, Bluetooth tab,
    // Wi-Fi password and simple pairing rules.
    const bool v = f.hasFtn(FTNNo_CutTimes) || f.modelIn(McRole::ExtraFeature);
    w.visible({"txtCutTimes1", "lblCutTimes"}, v);
    // The caption is written only when the label is shown. On Blue models CounterCaptionsRule
    // comes next and replaces it.
    if (v) w.caption("lblCutTimes", f.tr(f.modelIn(McRole::SmallPrinter) ? "lblByCutTimes" : "lblCutTimes"));
}

// On Blue models the captions move along by one: lblCutTimes takes the text of lblPrtL, and
// lblPrtL takes the mileage text. This must stay after CutTimesRule, which would otherwise have
// the last word on lblCutTimes.
void CounterCaptionsRule(const ModelFacts& f, RuleWriter& w) {
    if (Blue(f)) {
        w.caption("lblCutTimes", f.tr("lblPrtL"));
        w.caption("lblPrtL", f.tr("lblMilleage_Reset"));
    } else {
        w.caption("lblNO", f.tr("lblNo"));
        w.caption("lblPrtL", f.tr("lblPrtL"));
    }
}

void StatusReadOnlyRule(const ModelFacts&, RuleWriter& w) {
    w.readOnly("REStatus", true);
}

void BuzzerVolumeRule(const ModelFacts& f, RuleWriter& w) {
    // Disabled only: the page's layout keeps its place.
    w.enabled("cmbBuzzerVolume", f.hasFtn(FTNNo_Wmqyl_Set) || f.modelIn(McRole::ExtraFeature));
}

void BluetoothTabRule(const ModelFacts& f, RuleWriter& w) {
    const bool v = f.hasFtn(FTNNo_Bluetooth_0_tabBT) || f.modelIn(McRole::ExtraFeature);
    w.visible({"tabBT"}, v);
    // The address fields are disabled whenever the tab is shown. With the tab hidden, no change is
    // written for them.
    if (v)
        for (const char* mac :
             {"txtBT_MAC1", "txtBT_MAC2", "txtBT_MAC3", "txtBT_MAC4", "txtBT_MAC5", "txtBT_MAC6"})
            w.enabled(mac, false);
}

void DotOffsetRangeRule(const ModelFacts& f, RuleWriter& w) {
    QString text;
    // A false result leaves Label1 without a caption change. Whether the label is visible is
    // decided separately in TearOffRule.
    if (DotOffsetRangeText(f, &text)) w.caption("Label1", text);
}

void AgentMileageSwitchRule(const ModelFacts& f, RuleWriter& w) {
    // Both the agent flag and the model list are needed; the position is set only when the pair is
    // shown.
    const bool v = f.agent && f.modelIn(McRole::AgentModel);
    w.visible({"lblMilleageSwitch", "cmbMilleageSwitch"}, v);
    if (v) {
        w.geometry("lblMilleageSwitch", 19, 319, -1, -1);
        w.geometry("cmbMilleageSwitch", 206, 319, -1, -1);
    }
}

void LogoButtonsRule(const ModelFacts& f, RuleWriter& w) {
    const bool v = !f.modelIn(McRole::LogoLessModel) && !Blue(f);
    w.visible({"Button22"}, v);
    // These are too many for the eight places of ControlNames, so the names are built: 23 gives
    // "Button23" and the last is "Button41", twenty buttons with Button22. Rule 3 shows Button24
    // and Button25 first, and this later rule can hide them again.
    for (int i = 23; i <= 41; ++i)
        w.visible(QStringLiteral("Button%1").arg(i), v);
}

void RibbonRule(const ModelFacts& f, RuleWriter& w) {
    w.visible({"cmbRibbon", "lblRibbon"}, f.hasFtn(FTNNo_IsRibbon) || f.modelIn(McRole::RibbonModels));
    // Depends on debug mode alone, whether or not the model has a ribbon.
    w.visible({"txtSupport_Ribbon"}, f.debug);
}

void FontIdRule(const ModelFacts& f, RuleWriter& w) {
    // value() yields an empty string for a missing index, so unset captions give blank entries and
    // not an out-of-range access.
    const QString ram = f.fontIdTexts.value(0), flash = f.fontIdTexts.value(1);
    // A model that keeps downloaded fonts in flash only is offered no RAM entry.
    w.items("cmbFontID", f.hasFtn(FTNNo_DownloadFonts_0_RE1) ? QStringList{flash} : QStringList{ram, flash});
    // Has to follow the new list, because an index changes its meaning: flash is entry 1 when RAM
    // is offered and entry 0 when it is not.
    w.call(McCall::SelectCurrentFontId);
}

void FirmwareFrameRule(const ModelFacts& f, RuleWriter& w) {
    // The frame and lblSelectFile are alternatives: exactly one of them is set visible. The file
    // label is refreshed only together with the frame.
    const bool ota = f.hasFtn(FTNNo_DownloadDFU_Ota);
    w.visible({"firmwareFrame"}, ota);
    if (ota) w.call(McCall::RefreshFirmwareFileLabel);
    w.visible({"lblSelectFile"}, !ota);
}

void CodePageFlagRule(const ModelFacts& f, RuleWriter& w) {
    // The edtlbl_Codepage row uses the same test for the visible controls; change both together.
    w.flag(McCall::CodePageReadWrite, !f.displayIn(McRole::NoCodepage));
}

void SecretTypeRule(const ModelFacts& f, RuleWriter& w) {
    using namespace McRole;
    // PdfDownload is enough in any generation, while ConnectType counts only in generation 1.
    w.visible({"lblSecretType", "cmbSecretType", "btnDownloadSecret"},
              (f.modelIn(ConnectType) && Gen1(f)) || f.modelIn(PdfDownload));
    // Requested even when the controls have just been hidden.
    w.call(McCall::SecretTypeClick);
}

void SettingsTabCaptionsRule(const ModelFacts& f, RuleWriter& w) {
    const QString t = f.tr("stbSS_tabComSet");
    // The tabComSet2 row uses the same test, so the numbering appears only when the second tab is
    // shown. With the text "Settings" the captions become "Settings 1/2" and "Settings 2/2". A row
    // count of -1 still counts as shown; only 0 drops the page.
    if (f.showsSecondPage()) {
        w.caption("tabComSet", t + " 1/2");
        w.caption("tabComSet2", t + " 2/2");
    } else {
        w.caption("tabComSet", t);
    }
}

void BluetoothMultiConnectionRule(const ModelFacts& f, RuleWriter& w) {
    const bool v = f.modelIn(McRole::MultiConnection) && Gen1(f);
    w.visible({"lblBluetoothMultiCnnection", "cmbBluetoothMultiCnnection"}, v);
    // In each item the word before the equals sign is fixed and the text after it follows the
    // language.
    if (v)
        w.call(McCall::BluetoothMultiConnectionList,
               {"disable=" + f.tr("FormRTC_btnClose"), "enable=" + f.tr("Lang_Word_Open")});
    // Outside the condition, so it is requested for models without multi-connection too.
    w.call(McCall::FillPairingAndMileageCombos);
}

void SimplePairingRule(const ModelFacts& f, RuleWriter& w) {
    const bool v = f.hasFtn(FTNNo_BtSimplePairing_SupportStyle__01_IsY) || f.modelIn(McRole::ExtraFeature);
    w.visible({"lblBtSimplePairing", "cmbBtSimplePairing"}, v);
    // Hidden first for all models; the debug line at the end of this rule is what shows it again.
    w.visible({"txtSupport_BtSimplePairing"}, false);
    if (v) {
        w.caption("txtSupport_BtSimplePairing", f.tr("cmbAction4"));
        w.enabled("cmbBtSimplePairing", true);
    } else {
        w.caption("txtSupport_BtSimplePairing", f.tr("cmbAction3"));
        w.enabled("cmbBtSimplePairing", false);
        // An unsupported model is put on the first entry as well as disabled, so no earlier choice
        // stays selected.
        w.select("cmbBtSimplePairing", 0);
    }
    // Must stay last to override the hiding above. An unsupported model in debug mode shows the
    // combo box, but still disabled and on entry 0.
    if (f.debug) w.visible({"lblBtSimplePairing", "cmbBtSimplePairing", "txtSupport_BtSimplePairing"}, true);
}

void TearOffRule(const ModelFacts& f, RuleWriter& w) {
    w.visible({"txtTearOff", "lblZTearOff", "Label1"}, !f.hasFtn(FTNNo_TearOff_NotVisible));
    // Label1 may get two changes from this rule. For a display name in NoTearLabel the later one
    // hides it, while the other two controls keep the first answer.
    if (f.displayIn(McRole::NoTearLabel)) w.visible({"Label1"}, false);
}

void FirmLineRule(const ModelFacts& f, RuleWriter& w) {
    if (IsEdition(f, {"Zelto_MARVIK", "Zelto_AMBREL"})) {
        w.caption("lblCI", EditionFirmText(f.oemCo));
        w.fontSize("lblCI", 12);
    } else {
        // The eight spaces are part of the caption. No font size is written here, unlike for the
        // two editions above.
        w.caption("lblCI", QString(8, QLatin1Char(' ')) + f.tr("lblCI"));
    }
    // Shown for all editions, then taken back by AboutPanelHiddenRule for those it lists, so that
    // rule has to come later. Zelto_AMBREL, for example, gets its own firm line here and loses
    // both buttons in the next rule.
    w.visible({"btnAbout", "btnHelp"}, true);
}

// Editions whose about panel leaves out its buttons, firm box or logo.
void AboutPanelHiddenRule(const ModelFacts& f, RuleWriter& w) {
    struct Hidden {
        const char* edition;
        ControlNames names;
    };
    static constexpr Hidden hidden[] = {
        {"Zelto_SORVIK", {"btnAbout", "btnHelp"}},
        {"Zelto_DUNMAR", {"btnAbout", "btnHelp"}},
        {"Zelto_AMBREL", {"btnAbout", "btnHelp"}},
        {"Zelto_QUESSOR", {"btnAbout", "btnHelp"}},
        {"Zelto_BOSTIQ", {"btnAbout", "btnHelp"}},
        {"Zelto_JORVEL", {"btnAbout", "btnHelp"}},
        {"Zelto_QUORIN", {"btnAbout", "btnHelp"}},
        {"Zelto_ORVANE", {"btnAbout", "btnHelp"}},
        {"Zelto_ORVANES", {"btnAbout", "btnHelp"}},
        {"Zelto_WENDAL", {"btnAbout", "btnHelp"}},
        {"Zelto_WENDALS", {"btnAbout", "btnHelp"}},
        {"Zelto_ILVANE", {"btnAbout", "btnHelp"}},
        {"Zelto_YSELIN", {"btnAbout", "btnHelp"}},
        {"Zelto_FENWYN", {"btnAbout", "btnHelp"}},
        {"Zelto_ULVARA", {"btnAbout", "btnHelp"}},
        {"Zelto_GORSEL", {"btnAbout", "btnHelp", "gpbCI"}},
        {"Zelto_ISKARA", {"btnAbout", "btnHelp", "Image1", "gpbCI"}},
    };
    // The whole key is compared, hence separate rows for pairs such as Zelto_WENDAL and
    // Zelto_WENDALS. An edition without a row gets no change.
    for (const Hidden& h : hidden)
        if (f.oemCo == QLatin1String(h.edition)) {
            w.visible(h.names, false);
            return;
        }
}

void RaisedAboutRule(const ModelFacts& f, RuleWriter& w) {
    // Sets only the top, and writes nothing for other models.
    if (f.modelIn(McRole::RaisedAbout)) w.geometry("gpbCI", -1, 40, -1, -1);
}

// Where each edition's logo sits; other editions keep the default place.
void LogoGeometryRule(const ModelFacts& f, RuleWriter& w) {
    struct Logo {
        const char* edition;
        int left, top, width, height;
    };
    static constexpr Logo logos[] = {
        {"Zelto_QUORIN", -1, -1, 361, -1},   {"Zelto_ULVARA", -1, -1, 361, -1},
        {"Zelto_SORVIK", -1, -1, 361, 260},  {"Zelto_QUESSOR", 0, 0, 403, 376},
        {"Zelto_BOSTIQ", -1, -1, 361, 172},  {"Zelto_WENDAL", -1, -1, 361, 172},
        {"Zelto_WENDALS", -1, -1, 361, 172}, {"Zelto_ORVANE", 30, 10, 340, 130},
        {"Zelto_ORVANES", 30, 10, 340, 130}, {"Zelto_DUNMAR", 40, 10, 340, 230},
        {"Zelto_AMBREL", 20, 40, 360, 70},   {"Zelto_FENWYN", 50, 100, 300, 120},
        {"Zelto_JORVEL", -1, -1, 360, 360},  {"Zelto_YSELIN", -1, -1, 360, 100},
        {"Zelto_ILVANE", 30, 20, 340, 120},
    };
    for (const Logo& l : logos)
        if (f.oemCo == QLatin1String(l.edition)) {
            w.geometry("Image1", l.left, l.top, l.width, l.height);
            return;
        }
    // Reached by editions without a row, including Zelto_ISKARA, whose Image1 the earlier rule
    // hides. They get a width of 210 and no other value.
    w.geometry("Image1", -1, -1, 210, -1);
}

// One rule: a group of controls shown or hidden together, or a function for a
// rule that does more. A rule's place in the table is its number, less one.
struct Rule {
    // A row needs either shown or apply. ModelControlRules prefers apply and otherwise calls shown
    // without a check, so a row with neither would call a null pointer.
    ControlNames names{};
    bool (*shown)(const ModelFacts&) = nullptr;
    void (*apply)(const ModelFacts&, RuleWriter&) = nullptr;
};

// Makes a row with no names and no test, so its function alone decides what is written.
constexpr Rule Does(void (*apply)(const ModelFacts&, RuleWriter&)) {
    return {{}, nullptr, apply};
}

using namespace McRole;
using F = const ModelFacts&; // what a visibility test reads

// Position is meaning here: inserting, removing or moving a row renumbers those after it, and
// callers run ranges by number. Label16 and cbbStopBits stand in two rows, and the later one, on
// FTNNo_DataBits, has the last word when both run.
constexpr Rule kRules[] = {
    // The settings pages' fields.
    {{"lblZPrintWidth", "txtZPrintWidth", "lblmm5", "lblDLabelWidth", "txtDLabelWidth", "lblmm2"},
     [](F f) { return !(f.generation == 0 || Gen1(f) || f.modelIn(NoWidth1) || f.modelIn(NoWidth2)); }},
    {{"lblDColumnOffse", "txtDColumnOffse", "lblDColumnOffsetRangeTip", "lblmm3", "lblDRowOffset",
      "txtDRowOffset", "lblDRowOffsetRangeTip", "lblmm4"},
     [](F f) {
         // NoOffset1 hides the group only in generation 1; the other two lists hide it in any
         // generation. A generation 2 model found only in NoOffset1 keeps the controls.
         return !((Gen1(f) && f.modelIn(NoOffset1)) || f.modelIn(NoOffset2) || f.modelIn(NoOffset3));
     }},
    {{"Button24", "Button25"}, [](F) { return true; }},
    Does(CutTimesRule),
    Does(CounterCaptionsRule),
    Does(StatusReadOnlyRule),
    Does(BuzzerVolumeRule),
    {{"tabZPL"}, [](F f) { return !f.modelIn(NoZplTab) && !f.secondListModel; }},
    {{"tabDPL"},
     [](F f) {
         // Any one of the three is enough to hide the tab: the key that denies support, the list,
         // or the second-list flag.
         return !(f.hasFtn(FTNNo_GetParaDpl_SupportStyle__02_IsN) || f.modelIn(NoDplTab)) &&
                !f.secondListModel;
     }},
    {{"cmbDpi", "edtLbl_Dpi"}, [](F f) { return !f.modelIn(FixedResolution); }},
    Does(BluetoothTabRule),
    Does(DotOffsetRangeRule),
    {{"Label16", "cbbStopBits"}, [](F f) { return f.secondListModel; }},
    {{"cmbHeatAdj", "Label19"}, [](F f) { return !f.hasFtn(FTNNo_HeatAdj_SupportStyle__02_IsN); }},
    Does(AgentMileageSwitchRule),
    {{"Label13"}, [](F f) { return !f.modelIn(LogoLessModel); }},
    Does(LogoButtonsRule),
    // Supported and writable both come from the same pair of keys.
    {{"lblReprintAfterError", "cmbReprintAfterError"},
     [](F f) {
         // Needs the supporting key and the absence of the denying one, so a model with neither
         // key does not get the controls.
         return f.hasFtn(FTNNo_ReprintAfterError_SupportStyle__01_IsY) &&
                !f.hasFtn(FTNNo_ReprintAfterError_SupportStyle__02_IsN) && !f.displayIn(NoReprintModel);
     }},
    {{"btnRTC"}, [](F f) { return !(f.hasFtn(FTNNo_HLCD) || f.modelIn(NoRtc)); }},
    {{"grpDownScreenFile"}, [](F f) { return f.hasFtn(FTNNo_IsScreenFile); }},
    Does(RibbonRule),
    {{"cbbDataBits", "lblDataBits", "cbbParity", "lblParity", "cmbFlowControl", "lblFlowControl",
      "cbbStopBits", "Label16"},
     [](F f) { return f.hasFtn(FTNNo_DataBits); }},

    // The tools page, its downloads and the menus.
    {{"btnT_Fonts"}, [](F f) { return !f.modelIn(SmallPrinter); }},
    {{"btnT_CT"}, [](F f) { return !f.model.isEmpty(); }},
    {{"btnT_Test"}, [](F f) { return !f.modelIn(NoTestButton); }},
    {{"btnT_DownFontLib", "btnT2_DownFontLib", "fontLibFrame"},
     [](F f) { return f.hasFtn(FTNNo_DownloadFontLib_0) && (!Blue(f) || f.factory); }},
    {{"btnT_DownloadCSV", "btnT2_DownloadCSV"},
     [](F f) { return (f.modelIn(CsvDownload) && Gen1(f)) || Blue(f); }},
    {{"btnT_DownloadRFID", "btnT2_DownRFID"}, [](F) { return false; }},
    {{"btnT_DownPDF", "btnT2_DownPDF"}, [](F f) { return f.modelIn(PdfDownload); }},
    {{"grpDownloadEnvVar"}, [](F f) { return f.hasFtn(FTNNo_DownloadEnvVar_0) && f.factory; }},
    // A button whose menu would offer nothing is not shown: the restart item
    // and the Test menu are offered in debug mode only.
    {{"btnMore"},
     [](F f) {
         // Factory mode is judged by the NoMoreButton list, normal mode by the feature key. With
         // factory and debug both off the last part is false, so the key alone does not show the
         // button.
         return !Blue(f) && (f.factory ? !f.modelIn(NoMoreButton) : f.hasFtn(FTNNo_btnMore_0)) &&
                (f.debug || factoryMenuOffers(f));
     }},
    {{"mitemResetPrinter"}, [](F f) { return f.debug; }},
    {{"mitembtParameters"}, [](F) { return false; }},
    {{"mitemFactory"}, [](F f) { return factoryMenuOffers(f); }},
    {{"mitemDownPaperRollKey", "mitemDownCarbonBeltKey"},
     [](F f) { return f.hasFtn(FTNNo_mitemDownPaperRollKey); }},
    Does(FontIdRule),
    {{"btnAdvancedSettings"}, [](F f) { return f.factory && f.hasFtn(FTNNo_AdvancedSettings_0); }},
    Does(FirmwareFrameRule),

    // The communication tabs and the further settings tabs.
    {{"tabRS232"}, [](F f) { return !(f.hasFtn(FTNNo_Port_ComType1__N) || f.modelIn(SerialLess)); }},
    {{"tabNet"}, [](F f) { return !f.hasFtn(FTNNo_Port_ETHType1__N); }},
    {{"tabV6"}, [](F f) { return f.modelIn(IPv6) && f.displayIn(IPv6); }},
    {{"tabWifi"}, [](F f) { return !f.hasFtn(FTNNo_Port_WifiType1__N); }},
    Does(CodePageFlagRule),
    {{"tabComSet2"}, [](F f) { return f.showsSecondPage(); }},
    Does(SecretTypeRule),
    Does(SettingsTabCaptionsRule),
    {{"tabComSet"}, [](F f) { return !f.modelIn(SmallPrinter); }},
    {{"lblWSwitch", "cmbWSwitch"}, [](F f) { return f.showWifiSwitch || f.modelIn(WifiSwitchTab); }},
    {{"lblNetSwitch", "cmbNetSwitch"}, [](F f) { return f.showNetSwitch; }},
    {{"lblPort", "txtport", "lblPortLimit"},
     [](F f) { return f.modelIn(TcpPort) || (Gen1(f) && !f.modelIn(FixedPort)); }},
    {{"lblDNS", "txtdns1", "txtdns2", "txtdns3", "txtdns4", "Label46"},
     [](F f) { return f.modelIn(ConnectType) && Gen1(f); }},
    {{"lblWifiAP_PwdNeeded", "cmbWifiAP_PwdNeeded"},
     [](F f) { return f.hasFtn(FTNNo_wlan_key_require_1) || f.modelIn(ExtraFeature); }},
    {{"lblBtSwitch", "cmbBtSwitch"}, [](F f) { return f.showBtSwitch; }},
    Does(BluetoothMultiConnectionRule),
    Does(SimplePairingRule),
    Does(TearOffRule),
    {{"tabIntelligentVar"},
     [](F f) { return f.hasFtn(FTNNo_IntelligentVar_Tab) || f.displayIn(IntelligentVarNames); }},
    {{"tabRfidTest"},
     [](F f) { return f.hasFtn(FTNNo_RfidTest_SupportStyle__01_IsY) || f.modelIn(RfidTest); }},
    {{"tabOtherA"},
     [](F f) { return !(f.modelIn(HideTabOtherA) || f.modelIn(NoOtherTab) || f.displayIn(NoOtherTabName)); }},
    {{"TabSN"}, [](F f) { return f.displayIn(BlueToolbarModel) && f.factory; }},
    {{"edtlbl_Codepage", "cmbCodepage"}, [](F f) { return !f.displayIn(NoCodepage); }},
    {{"lblRibbonLength", "txtRibbonLength", "Label55"},
     [](F f) { return f.modelIn(RibbonLength) && f.factory; }},

    // The about panel.
    Does(FirmLineRule),
    Does(AboutPanelHiddenRule),
    Does(RaisedAboutRule),
    Does(LogoGeometryRule),
};
// Stops the build when a row is added or removed without changing the count. AllModelControlRules
// passes the same number as a literal, so it has to be changed too.
static_assert(std::size(kRules) == kModelControlRuleCount);

} // namespace

ControlChanges ModelControlRules(const ModelFacts& facts, int first, int last) {
    ControlChanges out;
    // Clamps the range to the table: 0 to 100 runs rules 1 to 66, and a first above last gives an
    // empty list.
    for (int n = qMax(1, first); n <= qMin(last, kModelControlRuleCount); ++n) {
        const Rule& rule = kRules[n - 1];
        RuleWriter w(out, n);
        if (rule.apply)
            rule.apply(facts, w);
        else
            w.visible(rule.names, rule.shown(facts));
    }
    return out;
}
