#include "mainwindow/ModelControlRules.h"

#include "core/DebugLog.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"

const QStringList& ModelControlRoles() {
    using namespace McRole;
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

bool ModelFacts::modelIn(const char* role) const {
    return list && ModelInList(model, list(QString::fromLatin1(role)));
}
bool ModelFacts::displayIn(const char* role) const {
    return list && ModelInList(displayName, list(QString::fromLatin1(role)));
}

ModelFacts CurrentModelFacts() {
    ModelFacts f;
    f.model = gFtnModel.get();
    f.generation = ProtocolGen.load();
    f.debug = gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
    f.oemCo = gOemCo;
    f.langId = gLangId;
    if (gQarnVar) {
        f.model = gQarnVar->GetPrtModelName();
        f.displayName = gQarnVar->GetPrtDisplayName();
        f.factory = gQarnVar->FactoryMode;
        f.agent = gQarnVar->AgentMode;
        f.showWifiSwitch = gQarnVar->Values.ShowWifiSwitch();
        f.showNetSwitch = gQarnVar->Values.ShowNetSwitch();
        f.showBtSwitch = gQarnVar->Values.ShowBtSwitch();
    }
    const QString model = f.model;
    f.has = [model](const QString& key) { return FtnIsSupportedByModel(key, model); };
    f.list = [](const QString& role) {
        if (role == QLatin1String(McRole::HideTabOtherA)) return HideTabOtherAModels();
        return LocalModelList(role);
    };
    f.text = [](const QString& key) { return GetLangText(gLangFileName, gLangId, key); };
    return f;
}

QString EditionFirmText(const QString& oemCo) {
    if (oemCo == QLatin1String("Zelto_MARVIK")) return QStringLiteral("Marvik Label Technology Co., Ltd.");
    if (oemCo == QLatin1String("Zelto_AMBREL")) return QStringLiteral("Ambrel Printing Systems Ltd.");
    return QString();
}

namespace {

// The factory sub-menu holds the two key downloads and nothing else; without
// them it would open nothing.
bool factoryMenuOffers(const ModelFacts& f) {
    return f.factory && f.hasFtn(FTNNo_mitemDownPaperRollKey);
}

class RuleWriter {
public:
    RuleWriter(ControlChanges& out, int rule) : m_out(out), m_rule(rule) {}
    void visible(std::initializer_list<const char*> names, bool v) {
        for (const char* n : names)
            m_out << ControlChange::visible(QString::fromLatin1(n), v, m_rule);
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
    void geometry(const char* n, int l, int t, int w, int h) {
        m_out << ControlChange::geometry(QString::fromLatin1(n), l, t, w, h, m_rule);
    }
    void fontSize(const char* n, int s) {
        m_out << ControlChange::fontSize(QString::fromLatin1(n), s, m_rule);
    }
    void flag(const char* n, bool v) {
        m_out << ControlChange::windowFlag(QString::fromLatin1(n), v, m_rule);
    }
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
    const QString dot = f.tr("lblDotUnit");
    if (f.generation == 1 && f.modelIn(WideOffset)) {
        *text = dot + "(-400~400) ";
    } else if (f.oemCo == QLatin1String("Zelto_XARVO")) {
        if (f.langId == QLatin1String("1049")) {
            QString to = f.tr("lbl_to");
            if (to.isEmpty()) to = QStringLiteral("to");
            *text = "-120 " + to + " 120 " + dot;
        } else if (f.langId == QLatin1String("1033")) {
            *text = dot + "-120 ~ +120 ";
        } else {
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

bool IsEdition(const ModelFacts& f, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (f.oemCo == QLatin1String(k)) return true;
    return false;
}

void Rule(int n, const ModelFacts& f, ControlChanges& out) {
    using namespace McRole;
    RuleWriter w(out, n);
    const bool blue = f.modelIn(BlueToolbarModel);
    const bool gen1 = f.generation == 1;
    switch (n) {
    case 1: {
        const bool hide = f.generation == 0 || gen1 || f.modelIn(NoWidth1) || f.modelIn(NoWidth2);
        w.visible(
            {"lblZPrintWidth", "txtZPrintWidth", "lblmm5", "lblDLabelWidth", "txtDLabelWidth", "lblmm2"},
            !hide);
        break;
    }
    case 2: {
        const bool hide = (gen1 && f.modelIn(NoOffset1)) || f.modelIn(NoOffset2) || f.modelIn(NoOffset3);
        w.visible({"lblDColumnOffse", "txtDColumnOffse", "lblDColumnOffsetRangeTip", "lblmm3",
                   "lblDRowOffset", "txtDRowOffset", "lblDRowOffsetRangeTip", "lblmm4"},
                  !hide);
        break;
    }
    case 3:
        w.visible({"Button24", "Button25"}, true);
        break;
    case 4: {
        const bool v = f.hasFtn(FTNNo_CutTimes) || f.modelIn(ExtraFeature);
        w.visible({"txtCutTimes1", "lblCutTimes"}, v);
        if (v) w.caption("lblCutTimes", f.tr(f.modelIn(SmallPrinter) ? "lblByCutTimes" : "lblCutTimes"));
        break;
    }
    case 5:
        if (blue) {
            w.caption("lblCutTimes", f.tr("lblPrtL"));
            w.caption("lblPrtL", f.tr("lblMilleage_Reset"));
        } else {
            w.caption("lblNO", f.tr("lblNo"));
            w.caption("lblPrtL", f.tr("lblPrtL"));
        }
        break;
    case 6:
        w.readOnly("REStatus", true);
        break;
    case 7:
        // Disabled only: the page's layout keeps its place.
        w.enabled("cmbBuzzerVolume", f.hasFtn(FTNNo_Wmqyl_Set) || f.modelIn(ExtraFeature));
        break;
    case 8:
        w.visible({"tabZPL"}, f.modelIn(NoZplTab) ? false : !f.secondListModel);
        break;
    case 9: {
        const bool hide = f.hasFtn(FTNNo_GetParaDpl_SupportStyle__02_IsN) || f.modelIn(NoDplTab);
        w.visible({"tabDPL"}, hide ? false : !f.secondListModel);
        break;
    }
    case 10:
        w.visible({"cmbDpi", "edtLbl_Dpi"}, !f.modelIn(FixedResolution));
        break;
    case 11: {
        const bool v = f.hasFtn(FTNNo_Bluetooth_0_tabBT) || f.modelIn(ExtraFeature);
        w.visible({"tabBT"}, v);
        if (v)
            for (const char* mac :
                 {"txtBT_MAC1", "txtBT_MAC2", "txtBT_MAC3", "txtBT_MAC4", "txtBT_MAC5", "txtBT_MAC6"})
                w.enabled(mac, false);
        break;
    }
    case 12: {
        QString text;
        if (DotOffsetRangeText(f, &text)) w.caption("Label1", text);
        break;
    }
    case 13:
        w.visible({"Label16", "cbbStopBits"}, f.secondListModel);
        break;
    case 14:
        w.visible({"cmbHeatAdj", "Label19"}, !f.hasFtn(FTNNo_HeatAdj_SupportStyle__02_IsN));
        break;
    case 15:
        if (f.agent && f.modelIn(AgentModel)) {
            w.visible({"lblMilleageSwitch", "cmbMilleageSwitch"}, true);
            w.geometry("lblMilleageSwitch", 19, 319, -1, -1);
            w.geometry("cmbMilleageSwitch", 206, 319, -1, -1);
        } else {
            w.visible({"lblMilleageSwitch", "cmbMilleageSwitch"}, false);
        }
        break;
    case 16:
        w.visible({"Label13"}, !f.modelIn(LogoLessModel));
        break;
    case 17: {
        const bool v = !f.modelIn(LogoLessModel) && !blue;
        w.visible({"Button22"}, v);
        for (int i = 23; i <= 41; ++i)
            w.visible(QStringLiteral("Button%1").arg(i), v);
        break;
    }
    case 18: {
        // Supported and writable both come from the same pair of keys.
        const bool style = f.hasFtn(FTNNo_ReprintAfterError_SupportStyle__01_IsY) &&
                           !f.hasFtn(FTNNo_ReprintAfterError_SupportStyle__02_IsN);
        w.visible({"lblReprintAfterError", "cmbReprintAfterError"}, style && !f.displayIn(NoReprintModel));
        break;
    }
    case 19:
        w.visible({"btnRTC"}, !(f.hasFtn(FTNNo_HLCD) || f.modelIn(NoRtc)));
        break;
    case 20:
        w.visible({"grpDownScreenFile"}, f.hasFtn(FTNNo_IsScreenFile));
        break;
    case 21:
        w.visible({"cmbRibbon", "lblRibbon"}, f.hasFtn(FTNNo_IsRibbon) || f.modelIn(RibbonModels));
        w.visible({"txtSupport_Ribbon"}, f.debug);
        break;
    case 22:
        w.visible({"cbbDataBits", "lblDataBits", "cbbParity", "lblParity", "cmbFlowControl", "lblFlowControl",
                   "cbbStopBits", "Label16"},
                  f.hasFtn(FTNNo_DataBits));
        break;
    case 23:
        w.visible({"btnT_Fonts"}, !f.modelIn(SmallPrinter));
        break;
    case 24:
        w.visible({"btnT_CT"}, !f.model.isEmpty());
        break;
    case 25:
        w.visible({"btnT_Test"}, !f.modelIn(NoTestButton));
        break;
    case 26: {
        bool v = f.hasFtn(FTNNo_DownloadFontLib_0);
        if (v && blue) v = f.factory;
        w.visible({"btnT_DownFontLib", "btnT2_DownFontLib", "fontLibFrame"}, v);
        break;
    }
    case 27:
        w.visible({"btnT_DownloadCSV", "btnT2_DownloadCSV"}, (f.modelIn(CsvDownload) && gen1) || blue);
        break;
    case 28:
        w.visible({"btnT_DownloadRFID", "btnT2_DownRFID"}, false);
        break;
    case 29:
        w.visible({"btnT_DownPDF", "btnT2_DownPDF"}, f.modelIn(PdfDownload));
        break;
    case 30:
        w.visible({"grpDownloadEnvVar"}, f.hasFtn(FTNNo_DownloadEnvVar_0) && f.factory);
        break;
    case 31: {
        bool v = f.factory ? !f.modelIn(NoMoreButton) : f.hasFtn(FTNNo_btnMore_0);
        if (blue) v = false;
        // A button whose menu would offer nothing is not shown: the restart
        // item and the Test menu are offered in debug mode only.
        w.visible({"btnMore"}, v && (f.debug || factoryMenuOffers(f)));
        break;
    }
    case 32:
        w.visible({"mitemResetPrinter"}, f.debug);
        break;
    case 33:
        w.visible({"mitembtParameters"}, false);
        break;
    case 34:
        w.visible({"mitemFactory"}, factoryMenuOffers(f));
        break;
    case 35:
        w.visible({"mitemDownPaperRollKey", "mitemDownCarbonBeltKey"}, f.hasFtn(FTNNo_mitemDownPaperRollKey));
        break;
    case 36: {
        const QString ram = f.fontIdTexts.value(0), flash = f.fontIdTexts.value(1);
        // A model that keeps downloaded fonts in flash only is offered no RAM entry.
        w.items("cmbFontID",
                f.hasFtn(FTNNo_DownloadFonts_0_RE1) ? QStringList{flash} : QStringList{ram, flash});
        w.call(McCall::SelectCurrentFontId);
        break;
    }
    case 37:
        w.visible({"btnAdvancedSettings"}, f.factory && f.hasFtn(FTNNo_AdvancedSettings_0));
        break;
    case 38: {
        const bool ota = f.hasFtn(FTNNo_DownloadDFU_Ota);
        w.visible({"firmwareFrame"}, ota);
        if (ota) w.call(McCall::RefreshFirmwareFileLabel);
        w.visible({"lblSelectFile"}, !ota);
        break;
    }
    case 39:
        w.visible({"tabRS232"}, !(f.hasFtn(FTNNo_Port_ComType1__N) || f.modelIn(SerialLess)));
        break;
    case 40:
        w.visible({"tabNet"}, !f.hasFtn(FTNNo_Port_ETHType1__N));
        break;
    case 41:
        w.visible({"tabV6"}, f.modelIn(IPv6) && f.displayIn(IPv6));
        break;
    case 42:
        w.visible({"tabWifi"}, !f.hasFtn(FTNNo_Port_WifiType1__N));
        break;
    case 43:
        w.flag(McCall::CodePageReadWrite, !f.displayIn(NoCodepage));
        break;
    case 44:
        w.visible({"tabComSet2"}, f.showsSecondPage());
        break;
    case 45:
        w.visible({"lblSecretType", "cmbSecretType", "btnDownloadSecret"},
                  (f.modelIn(ConnectType) && gen1) || f.modelIn(PdfDownload));
        w.call(McCall::SecretTypeClick);
        break;
    case 46: {
        const QString t = f.tr("stbSS_tabComSet");
        if (f.showsSecondPage()) {
            w.caption("tabComSet", t + " 1/2");
            w.caption("tabComSet2", t + " 2/2");
        } else {
            w.caption("tabComSet", t);
        }
        break;
    }
    case 47:
        w.visible({"tabComSet"}, !f.modelIn(SmallPrinter));
        break;
    case 48:
        w.visible({"lblWSwitch", "cmbWSwitch"}, f.showWifiSwitch || f.modelIn(WifiSwitchTab));
        break;
    case 49:
        w.visible({"lblNetSwitch", "cmbNetSwitch"}, f.showNetSwitch);
        break;
    case 50:
        w.visible({"lblPort", "txtport", "lblPortLimit"},
                  f.modelIn(TcpPort) || (gen1 && !f.modelIn(FixedPort)));
        break;
    case 51:
        w.visible({"lblDNS", "txtdns1", "txtdns2", "txtdns3", "txtdns4", "Label46"},
                  f.modelIn(ConnectType) && gen1);
        break;
    case 52:
        w.visible({"lblWifiAP_PwdNeeded", "cmbWifiAP_PwdNeeded"},
                  f.hasFtn(FTNNo_wlan_key_require_1) || f.modelIn(ExtraFeature));
        break;
    case 53:
        w.visible({"lblBtSwitch", "cmbBtSwitch"}, f.showBtSwitch);
        break;
    case 54: {
        const bool v = f.modelIn(MultiConnection) && gen1;
        w.visible({"lblBluetoothMultiCnnection", "cmbBluetoothMultiCnnection"}, v);
        if (v)
            w.call(McCall::BluetoothMultiConnectionList,
                   {"disable=" + f.tr("FormRTC_btnClose"), "enable=" + f.tr("Lang_Word_Open")});
        w.call(McCall::FillPairingAndMileageCombos);
        break;
    }
    case 55: {
        const bool v = f.hasFtn(FTNNo_BtSimplePairing_SupportStyle__01_IsY) || f.modelIn(ExtraFeature);
        w.visible({"lblBtSimplePairing", "cmbBtSimplePairing"}, v);
        w.visible({"txtSupport_BtSimplePairing"}, false);
        if (v) {
            w.caption("txtSupport_BtSimplePairing", f.tr("cmbAction4"));
            w.enabled("cmbBtSimplePairing", true);
        } else {
            w.caption("txtSupport_BtSimplePairing", f.tr("cmbAction3"));
            w.enabled("cmbBtSimplePairing", false);
            w.select("cmbBtSimplePairing", 0);
        }
        if (f.debug)
            w.visible({"lblBtSimplePairing", "cmbBtSimplePairing", "txtSupport_BtSimplePairing"}, true);
        break;
    }
    case 56:
        w.visible({"txtTearOff", "lblZTearOff", "Label1"}, !f.hasFtn(FTNNo_TearOff_NotVisible));
        if (f.displayIn(NoTearLabel)) w.visible({"Label1"}, false);
        break;
    case 57:
        w.visible({"tabIntelligentVar"},
                  f.hasFtn(FTNNo_IntelligentVar_Tab) || f.displayIn(IntelligentVarNames));
        break;
    case 58:
        w.visible({"tabRfidTest"}, f.hasFtn(FTNNo_RfidTest_SupportStyle__01_IsY) || f.modelIn(RfidTest));
        break;
    case 59:
        w.visible({"tabOtherA"},
                  !(f.modelIn(HideTabOtherA) || f.modelIn(NoOtherTab) || f.displayIn(NoOtherTabName)));
        break;
    case 60:
        w.visible({"TabSN"}, f.displayIn(BlueToolbarModel) && f.factory);
        break;
    case 61:
        w.visible({"edtlbl_Codepage", "cmbCodepage"}, !f.displayIn(NoCodepage));
        break;
    case 62:
        w.visible({"lblRibbonLength", "txtRibbonLength", "Label55"}, f.modelIn(RibbonLength) && f.factory);
        break;
    case 63:
        if (IsEdition(f, {"Zelto_MARVIK", "Zelto_AMBREL"})) {
            w.caption("lblCI", EditionFirmText(f.oemCo));
            w.fontSize("lblCI", 12);
        } else {
            w.caption("lblCI", QString(8, QLatin1Char(' ')) + f.tr("lblCI"));
        }
        w.visible({"btnAbout", "btnHelp"}, true);
        break;
    case 64:
        if (IsEdition(f, {"Zelto_SORVIK", "Zelto_DUNMAR", "Zelto_AMBREL", "Zelto_QUESSOR", "Zelto_BOSTIQ",
                          "Zelto_JORVEL", "Zelto_QUORIN", "Zelto_ORVANE", "Zelto_ORVANES", "Zelto_WENDAL",
                          "Zelto_WENDALS", "Zelto_ILVANE", "Zelto_YSELIN", "Zelto_FENWYN", "Zelto_ULVARA"}))
            w.visible({"btnAbout", "btnHelp"}, false);
        else if (IsEdition(f, {"Zelto_GORSEL"}))
            w.visible({"btnAbout", "btnHelp", "gpbCI"}, false);
        else if (IsEdition(f, {"Zelto_ISKARA"}))
            w.visible({"btnAbout", "btnHelp", "Image1", "gpbCI"}, false);
        break;
    case 65:
        if (f.modelIn(RaisedAbout)) w.geometry("gpbCI", -1, 40, -1, -1);
        break;
    case 66: {
        struct Logo {
            const char* edition;
            int left, top, width, height;
        };
        static const Logo logos[] = {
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
        w.geometry("Image1", -1, -1, 210, -1);
        break;
    }
    default:
        break;
    }
}

} // namespace

ControlChanges ModelControlRules(const ModelFacts& facts, int first, int last) {
    ControlChanges out;
    for (int n = qMax(1, first); n <= qMin(last, kModelControlRuleCount); ++n)
        Rule(n, facts, out);
    return out;
}
