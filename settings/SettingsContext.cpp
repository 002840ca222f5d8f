/*
 * Takes a snapshot of the program state, the model catalogue, the language texts and the window's
 * captions, so that the settings rules can decide without asking the window.
 * CaptureSettingsContext fills it in one go on the user-interface thread, resolving each key of
 * SettingsTextKeys through SettingsText. ValueContextOf repackages part of the copy as values and
 * callbacks for the value lists, and FormatLangText puts arguments into the texts.
 */
#include "settings/SettingsContext.h"

#include "app/MainWindowContext.h"
#include "app/ValueLists.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "settings/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

// A role that the snapshot lacks gives ModelInList an empty list text.
bool SettingsContext::listHas(const QString& role, const QString& name) const {
    return ModelInList(name, lists.value(role));
}

const QStringList& SettingsTextKeys() {
    // The capture copies texts for these keys only, so a key used through SettingsContext::text
    // must be listed here or it reads as empty. A key listed twice does no harm, because the texts
    // end in a hash.
    static const QStringList keys = {
        "_Err_ReadData",
        "_Err_WriteData",
        "Lang_Get_NotRead",
        "Lang_Get_NotAValue",
        "Lang_Get_ListSeparator",
        "Lang_MaxiMumLen_IsNotNum",
        "Lang_Density_Range",
        "Lang_PaperGap_SensorSTransmissive",
        "Lang_PaperBlackOrContinuous_SensorSReflective",
        "Lang_Word_BtPwd_IsNotValid",
        "Lang_Word_NetOrWifiSwitchOn",
        "Lang_Word_WifiPwdLenMin",
        "Lang_Word_WifiPwdLenMax",
        "Lang_Word_ValueInvalid",
        "Lang_All_00010014_11",
        "Lang_All_00210128_15",
        "lblPositioningMode_Tip1",
        "lblPositioningMode_Tip2",
        "Lang_Word_Open2",
        "Lang_Word_Close2",
        "Lang_Word_Open3",
        "Lang_Word_Close3",
        "Lang_All_00010011_11",
        "Lang_All_00210127_11",
        "Lang_All_00210127_12",
        "Lang_All_00210127_13",
        "cbbParityItem1",
        "cbbParityItem2",
        "cbbParityItem3",
        "cmbAction3",
        "cmbAction4",
        "cmbWorkMode1",
        "cmbWorkMode2",
        "lbl_to",
        "Lang_Word_BreakDown",
        "msgSSC",
        "msgSRP",
        "FormDownloadFont_ErrIO",
        "Lang_Word_WaitReadPrtBasicInfo",
        "readDataErrorTip",
        "Lang_Read_Late",
        "Lang_Word_Open3",
        "Lang_Word_Close3",
        "Lang_Word_NeededY",
        "Lang_Word_NeededN",
        "Lang_Wifi_TextTooLong",
        "Lang_Wifi_TextBadChar",
        // What a refused value takes.
        "Lang_Word_ValueTakes",
        "Lang_Word_NotInCodePage",
        "Lang_Word_BtPwdChars",
        "Lang_Word_NeedsWorkMode",
        "Lang_Word_OneAsciiChar",
        "Lang_Word_HexByteValue",
        // Names of the DPL user codes, for the fields their writer refuses.
        "Lang_All_00210353_11",
        "Lang_All_00210353_12",
        "Lang_All_00210353_13",
        "Lang_All_00210353_14",
    };
    return keys;
}

// An empty text counts as missing at the first two sources, so a blank message slot does not hide
// the text of the next one.
QString SettingsText(const MainWindowContext& w, const QString& key) {
    if (w.messageTexts) {
        const QString t = w.messageTexts->value(key);
        if (!t.isEmpty()) return t;
    }
    if (gConstLangV) {
        const QString t = gConstLangV->Text(key);
        if (!t.isEmpty()) return t;
    }
    return GetLangText(gLangFileName, gLangId, key);
}

QHash<QString, bool> CheckedFlagsOf(const MainWindowContext& w, std::initializer_list<const char*> names) {
    QHash<QString, bool> flags;
    for (const char* n : names)
        if (auto* box = w.find<QCheckBox>(QString::fromLatin1(n)))
            flags[QString::fromLatin1(n)] = box->isChecked();
    return flags;
}

SettingsContext CaptureSettingsContext(const MainWindowContext& w) {
    SettingsContext c;
    if (gQarnVar) {
        c.model = gQarnVar->GetPrtModelName();
        c.displayName = gQarnVar->GetPrtDisplayName();
        c.displayCopy = gQarnVar->GetPrtDisplayNameCopy();
        c.factory = gQarnVar->FactoryMode;
        c.agent = gQarnVar->AgentMode;
        c.densityMin = gQarnVar->RangeAMin;
        c.densityMax = gQarnVar->RangeAMax;
        // Each list is copied by value under its id, so a list refilled later leaves the snapshot
        // as it was. Whoever refills a list must capture again to see the new entries.
        for (int i = 0; i < TValueLists::Count; ++i)
            c.values[size_t(i)] = *gQarnVar->Values.List(TValueLists::Id(i));
        c.printModeWords = gQarnVar->Values.PrintModeWords;
        c.printModeCaptions = gQarnVar->Values.PrintModeCaptions;
    } else {
        // Without the main variables only the model and the factory switch are known; the display
        // names stay empty and the density range stays at its default of 0 to 30.
        c.model = gFtnModel.get();
        c.factory = gNotFactory == 0;
    }
    if (auto* combo = w.find<QComboBox>(QStringLiteral("Combobox5"))) c.comboText = combo->currentText();
    c.generation = ProtocolGen.load();
    c.numericSwitch = gNumericModePermitted.load();
    c.debug = gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
    c.access = uint8_t(gNotFactory);
    // Without this callback the resolution stays at the default text of 203.
    if (w.dpiText) c.dpiText = w.dpiText();
    c.langId = gLangId;
    c.unitText = gUnitText;
    c.secondListModel = w.secondListModel && w.secondListModel();
    if (w.codePageRead) c.codePageRead = *w.codePageRead;
    if (w.codePageWrite) c.codePageWrite = *w.codePageWrite;
    if (w.uiLanguageNames) c.uiLanguageNames = *w.uiLanguageNames;
    if (w.printerLanguageNames) c.printerLanguageNames = *w.printerLanguageNames;

    // The list text is stored for each key, supported or not, while features holds the supported
    // keys only. Ask has() about support, not whether featureLists has an entry.
    for (const QString& key : FtnKeys()) {
        QString list;
        if (FtnIsSupported(key, &list)) c.features.insert(key);
        c.featureLists.insert(key, list);
    }
    const ModelCatalog& cat = ModelCatalog::instance();
    for (const ModelCatalog::List& l : cat.lists())
        c.lists.insert(l.id, l.text);
    // These go in after the catalogue's lists, and insert replaces an existing entry, so a local
    // role with the same name wins.
    for (const QString& role : cat.localRoles())
        c.lists.insert(role, cat.localList(role));

    for (const QString& key : SettingsTextKeys())
        c.texts.insert(key, SettingsText(w, key));
    if (w.window) {
        // Labels without an object name are skipped, because captions are looked up by name. Line
        // edits that serve as labels are told apart by their edtlbl_ prefix.
        for (const QLabel* l : w.window->findChildren<QLabel*>())
            if (!l->objectName().isEmpty()) c.captions.insert(l->objectName(), l->text());
        for (const QLineEdit* e : w.window->findChildren<QLineEdit*>())
            if (e->objectName().startsWith(QLatin1String("edtlbl_")))
                c.captions.insert(e->objectName(), e->text());
    }
    // Placed after the loop over the keys so that a non-empty error text replaces the one from the
    // language sources.
    if (!gErrTexts.ReadData.isEmpty()) c.texts.insert(QStringLiteral("_Err_ReadData"), gErrTexts.ReadData);
    if (!gErrTexts.WriteData.isEmpty()) c.texts.insert(QStringLiteral("_Err_WriteData"), gErrTexts.WriteData);
    return c;
}

// The callbacks hold their own copies of the sets and hashes, so the result stays usable after the
// snapshot it was made from is gone. Qt shares the container data, which keeps these copies cheap.
ValueListContext ValueContextOf(const SettingsContext& c) {
    ValueListContext v;
    v.model = c.model;
    v.displayName = c.displayName;
    v.generation = c.generation;
    v.numericSwitch = c.numericSwitch;
    v.factory = c.factory;
    v.langId = c.langId;
    const QSet<QString> features = c.features;
    const QHash<QString, QString> lists = c.lists, texts = c.texts;
    v.hasFtn = [features](const QString& k) { return features.contains(k); };
    v.inList = [lists](const QString& name, const QString& role) {
        return ModelInList(name, lists.value(role));
    };
    v.text = [texts](const QString& k) { return texts.value(k); };
    return v;
}

// Walks the markers from left to right: "%d to %s%%" with the arguments 5 and 10 becomes "5 to
// 10%". A width as in %-5d is recognised but not applied, and a marker without an argument becomes
// empty.
QString FormatLangText(const QString& text, const QStringList& args) {
    static const QRegularExpression marker(QStringLiteral("%(%|-?[0-9]*[dsux])"));
    QString out;
    int from = 0, next = 0;
    auto it = marker.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        if (m.captured(1) == QLatin1String("%"))
            out += QLatin1Char('%');
        else
            out += next < args.size() ? args[next++] : QString();
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}
