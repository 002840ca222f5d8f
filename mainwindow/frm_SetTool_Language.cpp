// The main window's language: captions, item lists, message texts, title,
// language and model combo boxes, and the change of language.
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlOemClass.h"
#include "core/ControlChange.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "mainwindow/CaptionTable.h"
#include "mainwindow/ModelApplySteps.h"
#include "mainwindow/ProgramTexts.h"
#include "mainwindow/frm_SetTool.h"
#include "settings/SettingsPages.h"
#include "tools/ConsolePage.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"
#include "transfer/DownloadPages.h"
#include "transfer/FirmwarePage.h"
#include "transfer/ScreenFilePage.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/TfraDownFontLib.h"

#include "ui_PageSystem.h"
#include "ui_frm_SetTool.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

TOemClass& editionProfile() {
    static TOemClass plain;
    return (gGlobalVar && gGlobalVar->OemProfile) ? *gGlobalVar->OemProfile : plain;
}

bool inDebugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

QString languageWord(const QString& key) {
    return gQarnVar ? gQarnVar->GetLangWord(key) : GetLangText(gLangFileName, gLangId, key);
}

const char kLangListMismatch[] = "配置信息不一致:语言列表(ERRNO:20191101_134401)";
const char kModelListMismatch[] = "配置信息不一致:打印机列表不一致(ERRNO:20191101_140401)";

void showMismatch(const char* text) {
    if (gGlobalVar) gGlobalVar->ShowMessageFormOk(QString::fromUtf8(text));
}

template <class T> T* named(QObject* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

// The length labels name the unit the system page has chosen.
void showUnitLabels(QObject* root, const Ui::PageSystem& system) {
    const bool mm = system.rdoMM->isChecked();
    const QString unit = mm ? system.rdoMM->text() : system.rdoInch->text();
    for (int i = 1; i <= 5; ++i)
        if (auto* l = root->findChild<QLabel*>(QStringLiteral("lblmm%1").arg(i))) l->setText(unit);
}

// The font-name label sits 12 pixels right of the storage label, whose width
// changes with the language.
void placeFontNameLabel(QObject* root) {
    auto* fontIdLabel = named<QWidget>(root, "lblFontID");
    auto* selectFont = named<QWidget>(root, "lblSelectFont");
    if (fontIdLabel && selectFont)
        selectFont->move(fontIdLabel->geometry().right() + 1 + 12, selectFont->y());
}

// The pages' fills whose items are texts of the language.
void runLanguageFills(TModelApplySteps& steps) {
    for (const char* fill :
         {"ApplyModelLayout", "FillMediaPowerUpCombo", "FillHeadCloseCombo", "FillPaperSensorCombo:1",
          "FillSensorSelectCombo:1", "FillControlCodesCombo", "FillFileTypeList"})
        steps.Run(QString::fromLatin1(fill));
}

// The on/off lists of the communication pages, refilled from their value lists.
void refillSwitchLists(QObject* root) {
    if (!gQarnVar) return;
    TValueLists& v = gQarnVar->Values;
    struct Fill {
        const char* combo;
        void (TValueLists::*fill)(QStringList*);
    } fills[] = {{"cmbNetSwitch", &TValueLists::FillNetSwitchList},
                 {"cmbWSwitch", &TValueLists::FillWifiSwitchList},
                 {"cmbWifiAP_PwdNeeded", &TValueLists::FillWifiApPwdNeededList},
                 {"cmbBtSwitch", &TValueLists::FillBtSwitchList}};
    for (const Fill& f : fills) {
        QStringList list;
        (v.*f.fill)(&list);
        if (auto* c = named<QComboBox>(root, f.combo)) TValueLists::FillComboFromList(c, &list);
    }
}

// The firmware versions are shown, not typed; the versions of the last
// printer are cleared until they are read again.
void makeFirmwareEditsReadOnly(QObject* root) {
    for (const char* name : {"edtLbl_PFwCurrVer", "edtPFwCurrVer", "edtPFwLastOutVer"})
        if (auto* e = named<QLineEdit>(root, name)) {
            if (gGlobalFunc)
                gGlobalFunc->MakeReadOnlyEdit(e);
            else
                e->setReadOnly(true);
            if (QLatin1String(name) != QLatin1String("edtLbl_PFwCurrVer")) e->clear();
        }
}

} // namespace

// The current language's section, read once per application of the language.
class TfrmSetTool::LanguageFile {
public:
    LanguageFile() : LanguageFile(gLangDir, gLangFileName, gLangId) {}
    LanguageFile(const QString& dir, const QString& indexName, const QString& langId)
        : m_id(langId),
          m_file(dir + (IsKnownLanguageId(langId) ? "UtilityLanguage_" + langId + ".ini" : indexName)),
          m_index(dir + indexName) {}
    QString text(const QString& key) const { return m_file.readString(m_id, key); }
    QString text(const char* key) const { return text(QString::fromLatin1(key)); }
    QString global(const QString& key) const { return m_index.readString(QStringLiteral("Global"), key); }
    // The language object's table, where it carries the key; else the language file.
    QString table(const QString& key) const {
        if (gConstLangV &&
            (TConstLangV::FileTextKeys().contains(key) || TConstLangV::LibraryTextKeys().contains(key)))
            return gConstLangV->Text(key);
        return text(key);
    }

private:
    QString m_id;
    IniFile m_file;
    IniFile m_index;
};

QFont TfrmSetTool::ExpectedLanguageFont() const {
    if (!gConstLangV) return font();
    gConstLangV->SetLanguageIniName(); // fixed once, as the set-up does
    const LanguageFile lf(GetAppFolder(), gConstLangV->LangIniName, gConstLangV->PickLanguage());
    return LanguageFont(font(), lf.text(QStringLiteral("_FontName")), lf.text(QStringLiteral("_FontSize")));
}

void TfrmSetTool::ApplyLanguage() {
    const LanguageFile lf;
    const bool debug = inDebugMode();
    ControlApplier applier(this);
    QStringList missing;

    setWindowTitle(languageTitle(lf, debug));
    if (auto* b = named<QPushButton>(this, "btnSet")) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, Qt::blue);
        b->setPalette(pal);
    }
    missing += applyCaptionTable(applier, lf);
    fillLanguageCombo(lf, debug);
    showUnitLabels(this, *uiSystem);
    placeFontNameLabel(this);
    runLanguageFills(ModelApplySteps());
    UpdateDplConsoleButtons();
    applyMessageTexts(lf);
    gSecondModelList = TOemClass::On(editionProfile().UseOwnSecondModelList)
                           ? editionProfile().OwnSecondModelList
                           : lf.global(QStringLiteral("_2_PrinterList"));
    fillModelComboOnce(lf);

    TModelApplySteps& steps = ModelApplySteps();
    steps.Run(QStringLiteral("FillReprintAfterErrorCombo"));
    // The step may show the other-settings tab under a caption of its own;
    // the tab keeps the language's caption.
    steps.Run(QStringLiteral("ShowOtherSettingsTab"));
    missing += applier.apply({ControlChange::caption("tabOtherA", lf.text("tabOther"))});
    refillSwitchLists(this);
    applyFramesLanguage(lf);
    missing += applyFirmwareCheckLanguage(applier, lf, debug);
    if (auto* b = named<QWidget>(this, "btnUnlockIFace")) b->hide();

    if (debug && !missing.isEmpty())
        WriteDebugLog("ApplyLanguage: controls not on the forms: " + missing.join(','));

    selectModelAfterLanguage(debug);
    ModelChanged();
}

QString TfrmSetTool::languageTitle(const LanguageFile& lf, bool debug) {
    TOemClass::CaptionTexts ct;
    ct.caption = lf.text("Caption");
    ct.partComp = lf.text("Lang_CaptionPartComp");
    ct.word = lf.text("Lang_All_00210171_12");
    ct.indexVersion = lf.global(QStringLiteral("_Version"));
    ct.debugMode = debug;
    return editionProfile().MainCaption(ct);
}

// The captions and item lists of the window and its pages.
QStringList TfrmSetTool::applyCaptionTable(ControlApplier& applier, const LanguageFile& lf) {
    CaptionTexts texts;
    texts.file = [&lf](const QString& k) { return lf.text(k); };
    texts.table = [&lf](const QString& k) { return lf.table(k); };
    texts.word = languageWord;
    // The application-state object reads the same language from now on.
    if (gQarnVar) {
        gQarnVar->LangFile = gLangDir + gLangFileName;
        gQarnVar->LangId = gLangId;
    }
    return applier.apply(CaptionTableChanges(texts));
}

void TfrmSetTool::fillLanguageCombo(const LanguageFile& lf, bool debug) {
    TOemClass& p = editionProfile();
    QString names = lf.text("cbbLanguageList");
    if (TOemClass::On(p.CheckLanguageList) && names != p.OwnLangNames) showMismatch(kLangListMismatch);
    if (TOemClass::On(p.UseOwnLangNames)) names = p.OwnLangNames;
    if (names.isEmpty() && gConstLangV) names = gConstLangV->DisplayName(QStringLiteral("2052"));
    langIdList = SplitToList(TOemClass::On(p.UseOwnLangIds) ? p.OwnLangIds : lf.text("LanguageIDList"), ",");
    QComboBox* combo = uiSystem->cbbLanguageList;
    if (!combo) return;
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(SplitToList(names, ","));
    const int index = langIdList.indexOf(gLangId);
    combo->setCurrentIndex(index < combo->count() ? index : -1);
    if (index >= 0) gLangComboIndex = index;
    // In debug mode the first application shows the language stored as the default.
    if (debug && !m_defLangIdApplied && gQarnVar) {
        m_defLangIdApplied = true;
        QString defLang;
        gQarnVar->ReadPrtInfoStore(gQarnVar->DiarySection, gQarnVar->DiaryKeyDefLangId, defLang);
        const int d = defLang.isEmpty() ? -1 : langIdList.indexOf(defLang);
        if (d >= 0 && d < combo->count()) {
            combo->setCurrentIndex(d);
            gLangComboIndex = d;
        }
    }
    if (!m_langComboConnected) {
        m_langComboConnected = true;
        // A choice of the user only; refills above do not count.
        connect(combo, &QComboBox::activated, this,
                [this](int) { SlotGuard("20191101_134402", [this] { cbbLanguageListChange(); }); });
    }
}

// The window's message texts, the program-wide texts and the language's font.
void TfrmSetTool::applyMessageTexts(const LanguageFile& lf) {
    for (const QString& key : MessageSlotKeys())
        messageTexts.insert(key, key == QLatin1String("Lang_Word_bt_version") ||
                                         key == QLatin1String("Lang_DownFontLib")
                                     ? languageWord(key)
                                     : lf.text(key));
    msgPortSetDisabled = messageTexts.value(QStringLiteral("Lang_AutoUSB"));
    fontIdTexts = {messageTexts.value(QStringLiteral("cmbLakeBoart1")),
                   messageTexts.value(QStringLiteral("cmbLakeBoart2"))};
    for (const QString& key : ProgramWideTextKeys())
        SetProgramText(key, lf.text(key));
    gReadDataErrorTip = lf.text(QStringLiteral("readDataErrorTip"));
    if (consolePage) consolePage->ApplyLanguage();
    gLangFontName = lf.text("_FontName");
    gLangFontSize = lf.text("_FontSize");
    gLangFontCharset = lf.text("_FontCharset");
    ApplyLanguageFont(this);
}

// The model names are filled once: a change of language keeps the list.
void TfrmSetTool::fillModelComboOnce(const LanguageFile& lf) {
    if (modelNameList) return;
    TOemClass& p = editionProfile();
    const QString indexList = lf.global(QStringLiteral("_PrinterList"));
    const QString own = TOemClass::On(p.OwnModelListOffered) ? p.OwnModelList : QString();
    if (TOemClass::On(p.CheckModelList) && own != indexList) showMismatch(kModelListMismatch);
    modelNameList = std::make_unique<QStringList>(p.OfferedModels(indexList));
    QStringList sorted = *modelNameList;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    const QSignalBlocker block(ui->Combobox5);
    ui->Combobox5->clear();
    ui->Combobox5->addItems(sorted);
    ui->Combobox5->setCurrentIndex(-1);
}

// The frames and pages with texts of their own, and the message boxes' captions.
void TfrmSetTool::applyFramesLanguage(const LanguageFile& lf) {
    if (fontLibFrame) fontLibFrame->ApplyLanguage();
    if (rfidTestFrame) rfidTestFrame->ApplyLanguage();
    if (intelligentVarFrames)
        for (TfraIntelligentVar* f : *intelligentVarFrames)
            f->ApplyLanguage();
    if (gGlobalVar) {
        gGlobalVar->ErrorCaption = lf.table(QStringLiteral("_MSG_Title_Error"));
        gGlobalVar->InfoCaption = lf.table(QStringLiteral("_MSG_Title_Message"));
        gGlobalVar->QuestionCaption = lf.table(QStringLiteral("_MSG_Title_Warn"));
    }
    if (firmwareFrame) firmwareFrame->ApplyLanguage();
    if (firmwarePage) firmwarePage->ApplyLanguage();
    if (screenFilePage) screenFilePage->ApplyLanguage();
    if (downloadPages) downloadPages->ApplyLanguage();
}

// The printer firmware check: shown in debug mode, with one edition's own
// captions in Japanese.
QStringList TfrmSetTool::applyFirmwareCheckLanguage(ControlApplier& applier, const LanguageFile& lf,
                                                    bool debug) {
    QStringList missing;
    if (auto* b = named<QWidget>(this, "btnCheckPrtFwVer")) b->setVisible(debug);
    if (gOemCo == QLatin1String("Zelto_YSELIN") && gLangId == QLatin1String("1041")) {
        missing = applier.apply({ControlChange::caption("edtLbl_PFwCurrVer", lf.text("currentVersion")),
                                 ControlChange::caption("btnChkPrtFwVer", lf.text("checkFw")),
                                 ControlChange::caption("grpCheckPrtFwVer", lf.text("checkFw")),
                                 ControlChange::caption("chkReconnectAfterDct", lf.text("repeatConnect"))});
    }
    makeFirmwareEditsReadOnly(this);
    return missing;
}

// The model shown after the language is applied: the debug default, the last
// one chosen, else the one shown before. The caller applies it again.
void TfrmSetTool::selectModelAfterLanguage(bool debug) {
    QComboBox* models = ui->Combobox5;
    auto selectByName = [models](const QString& name) {
        const int i = models->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) models->setCurrentIndex(i);
    };
    const QSignalBlocker block(models);
    if (debug && models->currentIndex() < 0 && gQarnVar) {
        QString defPrt;
        gQarnVar->ReadPrtInfoStore(gQarnVar->DiarySection, gQarnVar->DiaryKeyDefPrt, defPrt);
        if (!defPrt.isEmpty()) selectByName(defPrt);
    }
    if (gQarnVar && !gQarnVar->LastSelPrtName.isEmpty()) selectByName(gQarnVar->LastSelPrtName);
    if (models->currentIndex() < 0 && models->count() > 0)
        models->setCurrentIndex(prevModelIndex >= 0 && prevModelIndex < models->count() ? prevModelIndex : 0);
}

void TfrmSetTool::cbbLanguageListChange() {
    if (uiSystem->cbbLanguageList->currentIndex() != gLangComboIndex) ChangeLanguage();
}

void TfrmSetTool::ChangeLanguage() {
    QComboBox* combo = uiSystem->cbbLanguageList;
    const int index = combo->currentIndex();
    // A name without an id at its position names no language: stay where we are.
    if (index < 0 || index >= langIdList.size() || langIdList.at(index).isEmpty()) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(gLangComboIndex < combo->count() ? gLangComboIndex : -1);
        return;
    }
    const QString id = langIdList.at(index);
    gLangId = id;
    if (gConstLangV) {
        gConstLangV->SaveLanguageChoice(id, combo->currentText());
        gConstLangV->SetLanguageId(id);
        gConstLangV->ApplyDllLanguage();
        gConstLangV->LoadTexts();
    }
    // The frames and the waiting form speak the new language.
    if (gGlobalVar) gGlobalVar->ApplyWaitingFormLanguage();
    if (firmwareFrame) firmwareFrame->ApplyLanguage();
    if (rfidTestFrame) rfidTestFrame->ApplyLanguage();
    // The settings pages keep what they show: their combos are refilled in the
    // new language and show the same values again once the model is applied.
    SettingsPages::KeptPage kept;
    if (settingsPages) kept = settingsPages->KeepPageValues();
    // The common messages first: applying the model again talks to the
    // printer, and its boxes are to speak the new language.
    LoadCommonMessages();
    ApplyLanguage();
    Di0();
    if (auto* b = findChild<QWidget*>(QStringLiteral("btnSet"))) b->setEnabled(false);
    WhenModelChangeEnds([this, kept] {
        // Set comes back once every combo shows its value again.
        if (settingsPages) settingsPages->RestorePageValues(kept);
    });
}

int CompanyIntroFontSize(const QString& langId, const QString& model) {
    if (langId == QLatin1String("1049")) return 8;
    if (ModelInList(model, "," + ModelCatalog::instance().editionModels("TZeltoMarvik", "own") + ","))
        return 12;
    return 9;
}

void TfrmSetTool::Di0() {
    QFont f = uiSystem->lblCI->font();
    f.setPointSize(CompanyIntroFontSize(gLangId, hooks().CurrentModel()));
    uiSystem->lblCI->setFont(f);
}
