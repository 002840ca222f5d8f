// The main window's start and end: its fields, the program's folders and
// edition, and the clean-up when it goes.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool2.h"

#include "mainwindow/CaptionFit.h"

#include "app/DplControlCodes.h"
#include "app/PortGate.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "mainwindow/FilesSteps.h"
#include "mainwindow/PortDialogs.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/SettingsSteps.h"
#include "platform/TrimMemory.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlPrtPort.h"
#include "settings/FormSysPara.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"
#include "tools/ConsolePage.h"
#include "tools/DplConsoleButtons.h"
#include "tools/FactoryIdentity.h"
#include "tools/FirmwareCheckGroup.h"
#include "tools/FormCommandTest.h"
#include "tools/MoreMenu.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolForms.h"
#include "tools/WirelessDialogs.h"
#include "transfer/DownloadDialogs.h"
#include "transfer/DownloadPages.h"
#include "transfer/FirmwarePage.h"
#include "transfer/FormScreen.h"
#include "transfer/InnerFontPanel.h"
#include "transfer/ScreenFilePage.h"
#include "transfer/ScreenFileServices.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/TfraDownFontLib.h"
#include "transfer/TransferState.h"

#include "ui_PageCT.h"
#include "ui_PageConfig.h"
#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_PageFont.h"
#include "ui_PageInnerFont.h"
#include "ui_PagePDF.h"
#include "ui_PageRFID.h"
#include "ui_PageSystem.h"
#include "ui_PageTemplate.h"
#include "ui_PageTest.h"
#include "ui_frm_SetTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The global object's flag decides once that object exists; before that, or without it,
// IsDebugMode() is asked, so this can be called at any stage of the start.
bool debugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

// Without a loaded edition profile, callers share one static default object. The result is a
// reference, so a write such as AppTitle in SetUpFromEdition stays in whichever object was
// returned.
TOemClass& profile() {
    static TOemClass plain;
    return (gGlobalVar && gGlobalVar->OemProfile) ? *gGlobalVar->OemProfile : plain;
}

// Runs one step of the window's clean-up; a failure is passed on with the step's tag.
void freeStep(const char* tag, const std::function<void()>& fn) {
    // Whatever type of exception the step throws, it leaves here as a LablynError carrying the
    // tag. It is not swallowed, so the clean-up ends at the step that failed.
    try {
        fn();
    } catch (...) {
        throw LablynError(
            TagMessage(QString::fromLatin1(tag), CurrentExceptionText(std::current_exception())));
    }
}

} // namespace

// Builds the fields, frames, timers and lists that the rest of the window relies on. The pages,
// firmwarePage and testPage must already exist, since they are used here without a test.
// SetUpFromEdition has to come later, because it uses fontLibFrame and starts startupTimer.
void TfrmSetTool::InitMainWindow() {
    TShellHooks& h = hooks();
    settingsHooks().InitKeyFilters();
    uiDFU->lU->clear(); // the console edits have no text limit of their own
    // -1 stands for no earlier model; selectModelAfterLanguage then falls back to the first entry
    // if neither a stored nor a last chosen name fits.
    prevModelIndex = -1;
    fileTypeIds = {0, 1, 2};
    modelApplyEnabled = true;
    firstApplyDone = false;
    portMemoryHeld = false;
    defaultsAsked = false;
    defaultsAccepted = true;
    portChangeArmed = true;
    paperSensorAutoPick = true;
    devData = std::make_unique<TDevData>();
    // The central widget becomes the frame's parent, but FreeMainWindow does not wait for Qt to
    // delete it: it stops the frame's transfers first and then deletes it itself. The callbacks
    // set below capture this window, so the frame must not outlive it.
    fontLibFrame = h.NewFontLibFrame();
    fontLibFrame->setParent(ui->centralwidget);
    fontLibFrame->hide();
    fontLibFrame->OnRegisterLockedControls = [this] { FontLibLockUi(); };
    fontLibFrame->OnSecondCallback = [this] { FontLibUnlockUi(); };
    firmwareFrame = h.NewFirmwareFrame();
    firmwareFrame->setParent(uiDFU->grpDownDFU);
    // The frame is fitted to the inside of the group box once, at the size the box has now;
    // nothing here follows a later resize.
    firmwareFrame->setGeometry(uiDFU->grpDownDFU->contentsRect());
    firmwareFrame->OnLockControls = [this] { firmwarePage->FirmwareFrameLockUi(); };
    firmwareFrame->OnUnlockControls = [this] { firmwarePage->FirmwareFrameUnlockUi(); };
    firmwarePage->AttachFirmwareFrame(firmwareFrame);
    startupTimer = new QTimer(this);
    startupTimer->setObjectName("startupTimer");
    startupTimer->setInterval(500);
    // The timer fires once per start. It is only prepared here; the last line of SetUpFromEdition
    // starts it, so the hook runs no sooner than 500 ms after the set-up.
    startupTimer->setSingleShot(true);
    connect(startupTimer, &QTimer::timeout, this,
            [this] { SlotGuard("20200718_211801", [this] { hooks().OnStartupTimer(); }); });
    dplRowsTimer = new QTimer(this);
    dplRowsTimer->setObjectName("dplRowsTimer");
    dplRowsTimer->setInterval(10);
    dplRowsTimer->setSingleShot(true);
    connect(dplRowsTimer, &QTimer::timeout, this,
            [this] { SlotGuard("20200718_211802", [this] { settingsHooks().OnDplRowsTimer(); }); });
    CreateIntelligentVarFrames();
    CreateRfidTestFrame();
    // This must exist before the ScreenFilePage below, which is handed a reference to it.
    // FreeMainWindow therefore deletes that page before it resets the list.
    lockedControls = std::make_unique<TLockedControls>();
    lockedControls->SetUnlockButton(uiDFU->btnUnlockIFace);
    new TScreenFileServices(uiDFU->Edit1, uiDFU->Edit2, this);
    screenFilePage = new ScreenFilePage(pageContext, *lockedControls, this);
    // The page pointer is tested at the time of the call, not now. A request made while a
    // screen-file download is running is dropped, not queued.
    firmwarePage->screenFileDownload = [this] {
        if (screenFilePage && !screenFilePage->Running()) screenFilePage->Button4Click();
    };
    // The empty list is in place before BuildRwFlagList runs. The clean-up mirrors this:
    // FreeRwFlagList first, then the reset.
    rwFlags = std::make_unique<std::vector<std::unique_ptr<TTyp_RwFlag>>>();
    settingsHooks().BuildRwFlagList();
    charSetList = std::make_unique<QStringList>();
    fileLoadMethodList = std::make_unique<QStringList>();
    codePageList = std::make_unique<QStringList>();
    // The page context only borrows these three lists; the window's unique_ptr fields own them.
    // Whoever replaces or frees a list must also update the pointer here.
    pageContext.codePageList = codePageList.get();
    pageContext.charSetList = charSetList.get();
    pageContext.fileLoadMethodList = fileLoadMethodList.get();
    // Unlike the lists above, these three row managers are made only when absent, so rows that are
    // already there survive a repeated call.
    if (!dynamicParaRows) dynamicParaRows = std::make_unique<TObj_Ult_DynamicParaManage>();
    if (!dplCodeRows) dplCodeRows = std::make_unique<TObj_Ult_PrtParaManage>();
    if (!spareRows) spareRows = std::make_unique<TObj_Ult_PrtParaManage>();
    const bool factory = h.FactoryMode();
    uiConfig->lblWPWDLen->hide();
    settingsHooks().HideRwFlags();
    uiConfig->chkRwFlag_EthMacAddr->setVisible(factory);
    // Runs after the hiding and the factory rule, so that in debug mode the flags are shown last.
    if (debugMode()) settingsHooks().ShowRwFlags();
    settingsHooks().CheckAllRwFlags();
    // Has to follow CheckAllRwFlags: the MAC address flag is left unticked although the others
    // have just been ticked.
    uiConfig->chkRwFlag_EthMacAddr->setChecked(false);
    SizeRfidTestButton();
    uiConfig->Button9->setVisible(factory);
    ui->Button11->setVisible(factory);
    // Two conditions must hold: factory mode, and a current model that is not in the NoTestProgram
    // list.
    uiDFU->btnSwtToTstPgm->setVisible(factory &&
                                      !ModelInList(h.CurrentModel(), ShellModelList("NoTestProgram")));
    ui->txtNO->setEnabled(factory);
    for (QLineEdit* e : {uiConfig->txtIP_MAC1, uiConfig->txtIP_MAC2, uiConfig->txtIP_MAC3,
                         uiConfig->txtIP_MAC4, uiConfig->txtIP_MAC5, uiConfig->txtIP_MAC6})
        e->setEnabled(factory);
    // The call both updates the button and returns whether it is to be seen.
    uiTest->BtnHavePaperAutoLearn->setVisible(testPage->UpdateAutoLearnWithPaperButton());
    uiTest->BtnNoPaperAutoLearn->setVisible(testPage->UpdateAutoLearnNoPaperButton());
    testPage->UpdateLabelLearnButton();
    testPage->UpdateBlackMarkLearnButton();
    settingsHooks().SetEthMacEditable(false);
    // A provisional language for the time until SetUpFromEdition replaces it with the result of
    // ChooseLanguage().
    if (gConstLangV) gLangId = gConstLangV->GetCommandLineLanguage();
    uiConfig->stbSS->setCurrentWidget(uiConfig->tabComSet);
    InitFormFields();
    // The panels are hidden explicitly because Qt shows a child together with its parent unless
    // the child itself was hidden.
    ui->pnlUtility->setParent(ui->centralwidget);
    ui->pnlUtility->move(0, 0);
    ui->pnlUtility->hide();
    ui->pnlWaiting->setParent(ui->centralwidget);
    ui->pnlWaiting->hide();
    ui->pagecA->hide();
    ui->pnlReading->hide(); // shown only while the read-all pass runs
    for (QFrame* f : {pnlTest, pnlConfig, pnlCT, pnlSystem, uiSystem->pnlAbout, pnlFiles, pnlFont, pnlPDF,
                      pnlRFID, pnlInnerFont, pnlTemplate, pnlDFU})
        f->setFrameShape(QFrame::NoFrame);
    uiTest->sboxTest->setFrameShape(QFrame::NoFrame);
    uiDFU->lblSpace->clear();
    // Both edits end up read-only either way; the plain Qt call is the fallback for when the
    // helper object does not exist.
    for (QLineEdit* e : {uiConfig->txtSupport_BtSimplePairing, uiCT->edtlbl_FileLoadMethod}) {
        if (gGlobalFunc)
            gGlobalFunc->MakeReadOnlyEdit(e);
        else
            e->setReadOnly(true);
    }
    uiConfig->mmoDPL1->hide();
    uiConfig->sboxDPL->setBackgroundRole(QPalette::Window);
    uiConfig->sboxDPL->widget()->setBackgroundRole(QPalette::Window);
    if (gDebugAsked && gDebugAnswer)
        uiFont->rtTestText->setPlainText(QString::fromUtf8("中文测试文本 Русский тестовый текст"));
    if (DebugMarkerExists())
        for (const char* w : {"soh_code", "stx_code", "cr_code", "cntby_code"})
            ReplaceCmdWord(w, "control_codes");
}

// Sets starting values that need the built form. The two name lists run in parallel by position:
// index 0 is "TSPL" in the first and "TSC" in the second, while the other two entries agree.
void TfrmSetTool::InitFormFields() {
    uiLanguageNames = {"TSPL", "EPL", "ZPL"};
    printerLanguageNames = {"TSC", "EPL", "ZPL"};
    testGrid.nextIndex = 0;
    testGrid.top = 17;
    testGrid.left = 23;
    // Measured from a real button, so the row height follows the form instead of being a fixed
    // number like its neighbours.
    testGrid.rowHeight = uiTest->btnConfigPage->height();
    testGrid.rowGap = 14;
    globalVar = gGlobalVar;
    // The actions are looked up by object name and findChild gives null when there is none, hence
    // the tests before use.
    auto* test = findChild<QAction*>("mitemTest");
    auto* spTest = findChild<QAction*>("mitemSpTest");
    const bool debug = debugMode();
    if (test) test->setVisible(debug);
    if (spTest) spTest->setVisible(debug);
    if (debug) uiDFU->cmbEnvVar->setEditText(QStringLiteral("ENV_SAMPLE=1"));
}

// Fills the program-wide folder, file and edition names that SetUpFromEdition reads next. The
// names are appended without a separator, so GetAppFolder() has to end in one: "C:/Tool/" gives
// "C:/Tool/CBT.bmp". Without gGlobalVar the tool type and edition keep their earlier values.
void SetProgramFoldersAndEdition() {
    gLangFileName = QStringLiteral("UtilityLanguage.ini");
    if (gConstLangV) gConstLangV->SetLanguageIniName();
    gAppDir = GetAppFolder();
    gLangDir = gAppDir;
    gCbtBmpPath = gAppDir + "CBT.bmp";
    gCbtPngPath = gAppDir + "CBT.png";
    if (gGlobalVar) {
        QString toolType, oemCo;
        bool known = false;
        gGlobalVar->GetToolTypeAndOemCo(&toolType, &oemCo, &known);
        gToolType = toolType;
        gOemCo = oemCo;
    }
}

// Second half of the start, after InitMainWindow. The order matters: folders and edition, then
// language, common messages, printer object, captions, and last the parts that depend on the
// profile.
void TfrmSetTool::SetUpFromEdition() {
    TShellHooks& h = hooks();
    SetProgramFoldersAndEdition();
    h.KeepEditionKey(gOemCo);
    if (gConstLangV) gLangId = gConstLangV->ChooseLanguage();
    LoadCommonMessages();
    // A second set-up must not leave the first handle behind.
    if (gPrinterHandle.load()) PrtLibDestroy();
    // Zero means success. With any other code the set-up still goes on, but the device library is
    // marked as not ready and the user sees the code after the text, for example ":5".
    const int created = h.CreatePrinter(QString::fromLatin1(kPrinterTaskLockName));
    gLastPortError = created;
    if (created != 0) {
        h.SetDeviceLibReady(false);
        ShowBox(MsgIcon::Error, gErrTitle, gErrTexts.CreatePrinter + ":" + QString::number(created));
    } else {
        h.SetDeviceLibReady(true);
    }
    uiConfig->btnRTC->hide();
    // The texts are loaded before the language is applied because LanguageFile::table takes part
    // of the captions from gConstLangV. ChangeLanguage keeps the same order.
    if (gConstLangV) gConstLangV->LoadTexts();
    h.ApplyLanguage();
    // msgPortSetDisabled is filled by applyMessageTexts while the language is applied, so this
    // line cannot move above it.
    if (!ui->btnPortSet->isEnabled()) ui->btnPortSet->setText(msgPortSetDisabled);
    fontLibFrame->CreateProgressForm();
    uiSystem->btnHelp->setEnabled(QFileInfo::exists(gAppDir + "Help.chm"));
    gPortOpen = 0;
    gGlobalsReady = true;
    // Selects the first entry, or none (-1) when the combo is empty; the next line does the same.
    uiFiles->cmbImageTimes->setCurrentIndex(uiFiles->cmbImageTimes->count() > 0 ? 0 : -1);
    uiFiles->cmbPPL->setCurrentIndex(uiFiles->cmbPPL->count() > 0 ? 0 : -1);
    gUsbPortString = QStringLiteral("USB");
    gUnitText = QStringLiteral("mm");
    consoleData.clear();
    Ui::PageDFU& d = *uiDFU;
    // Two sets of controls share one place, and the second set starts hidden. Each position builds
    // on the one before, so keep the order: with the type label at y 20 and 16 high, the combo
    // goes to 20 + 16 + 6 = 42, and only then does Edit2 copy its geometry.
    d.lLID->setGeometry(d.lblDFUType->geometry());
    d.lLID->hide();
    d.cmbDFUType->move(d.lblDFUType->x(), d.lblDFUType->y() + d.lblDFUType->height() + 6);
    d.Edit2->setGeometry(d.cmbDFUType->geometry());
    d.Edit2->hide();
    d.Label3->move(d.cmbDFUType->x() + d.cmbDFUType->width() + 5, d.lblDFUType->y());
    d.Edit1->move(d.cmbDFUType->x() + d.cmbDFUType->width() + 5, d.cmbDFUType->y());
    d.Button1->move(d.Edit1->x() + d.Edit1->width() + 2, d.Edit1->y() - 1);
    h.Di0();
    QString icon = gAppDir + "icon/c.ico";
    if (gOemCo == "Zelto_QUESSOR" && !ModelInList(h.CurrentModel(), LocalModelList("BlueToolbarModel")))
        icon = gAppDir + "icon/icon16.ico";
    // If the chosen icon file is missing, the window keeps the icon it has.
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
    TBClick(ui->btnT_Config);
    TOemClass& p = profile();
    if (p.LogoSwitch != 0) {
        const QString logo = gLangDir + "icon/" + p.LogoFile;
        if (!p.LogoFile.isEmpty() && QFileInfo::exists(logo)) {
            bool loaded = false;
            try {
                if (ModelInList(h.CurrentModel(), LocalModelList("LogoLessModel"))) uiSystem->Image1->clear();
                QPixmap pix;
                // The format is given explicitly, so a file that is not PNG data fails to load
                // whatever its extension.
                loaded = pix.load(logo, "PNG");
                if (loaded) {
                    uiSystem->Image1->setScaledContents(true); // stretched to the label, which keeps its size
                    uiSystem->Image1->setPixmap(pix);
                }
            } catch (...) {
                loaded = false;
            }
            // A failed load, an exception included, empties the picture only if the profile asks
            // for it; otherwise the label is left as it is.
            if (!loaded && p.ClearLogoOnFailure == 1) uiSystem->Image1->clear();
        }
    }
    const QString indexFile = gLangDir + gLangFileName;
    if (p.AboutPanelSwitch == 1)
        uiSystem->pnlAbout->setVisible(p.AboutPanelVisible == 1);
    else
        uiSystem->pnlAbout->setVisible(IniFile::read(indexFile, "Global", "_NoAbout") == "1");
    if (p.AppTitleSwitch == 1) {
        QApplication::setApplicationDisplayName(p.AppTitle);
    } else {
        const QString title = IniFile::read(indexFile, "Global", "_AppTitle");
        // The title from the index file is also stored in the profile, so that later readers of
        // AppTitle find the one in use.
        p.AppTitle = title;
        QApplication::setApplicationDisplayName(title);
    }
    uiSystem->lblCI->setVisible(p.CompanyIntroVisible == 1);
    uiSystem->btnAbout->setVisible(p.AboutButtonVisible == 1);
    h.RegisterIoCallbacks();
    // Started last, so the whole set-up is done and the callbacks are registered when the timer
    // fires.
    startupTimer->start();
}

// Takes the window apart in order of dependence: running transfers stop first, then the frames and
// pages go, then the controls and flags they used, then the program's shut-down, and last the
// plain lists. Moving a step up can leave a running transfer with freed data.
void TfrmSetTool::FreeMainWindow() {
    freeStep("20200718_211001", [this] {
        if (fontLibFrame) fontLibFrame->StopType2Download();
    });
    freeStep("20200718_211101", [this] {
        if (!fontLibFrame) return;
        fontLibFrame->StopType1Thread();
        fontLibFrame->ReleaseProgressForm();
        TfraDownFontLib* f = fontLibFrame;
        // The field is cleared before the delete, so code that tests fontLibFrame while the frame
        // is being destroyed sees null and not a half-destroyed object. firmwareFrame is handled
        // the same way.
        fontLibFrame = nullptr;
        delete f;
    });
    freeStep("20200718_211201", [this] {
        if (!firmwareFrame) return;
        firmwareFrame->StopThread();
        TfraDownFirmware* f = firmwareFrame;
        firmwareFrame = nullptr;
        delete f;
    });
    std::unique_ptr<TDevData> data;
    freeStep("20200718_211301", [&] {
        if (firmwarePage) {
            firmwarePage->StopDfuType1Thread();
            firmwarePage->StopAll(); // its other transfers too: the device object goes with the shut-down
        }
        // The inner-font download ends before the port library goes.
        if (innerFontPanel) innerFontPanel->Stop();
        if (downloadPages) downloadPages->Stop();
        // The device data is taken over only after the transfers have been stopped, and it is
        // destroyed below, when the field is already null.
        data = std::move(devData);
    });
    data.reset();
    // An absent list is also the sign for fillModelComboOnce to fill the model combo again.
    modelNameList.reset();
    FreeIntelligentVarFrames();
    // The callback refers to the screen-file page, so it is removed before that page is deleted.
    if (firmwarePage) firmwarePage->screenFileDownload = nullptr;
    delete screenFilePage; // gives the locked controls back before their list goes
    screenFilePage = nullptr;
    // Runs while the TLockedControls object still exists; the next line destroys it.
    ClearLockedControls();
    lockedControls.reset();
    settingsHooks().FreeRwFlagList();
    rwFlags.reset();
    FreeRfidTestFrame();
    // Comes after every stop above, since the shut-down takes the device object that the transfers
    // use.
    RunProgramShutdown();
    charSetList.reset();
    fileLoadMethodList.reset();
    // The context must not keep the addresses of lists that are being freed.
    pageContext.codePageList = nullptr;
    pageContext.charSetList = nullptr;
    pageContext.fileLoadMethodList = nullptr;
    codePageList.reset();
    dynamicParaRows.reset();
    dplCodeRows.reset();
    spareRows.reset();
}
