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

TfrmSetTool* frmSetTool = nullptr;

QString gCbtBmpPath;
QString gCbtPngPath;
bool gGlobalsReady = false;
std::atomic<int64_t>& gFreeCapacity = gPrinterFreeBytes;

namespace {

std::function<void()> gProgramShutdown;

bool debugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

TOemClass& profile() {
    static TOemClass plain;
    return (gGlobalVar && gGlobalVar->OemProfile) ? *gGlobalVar->OemProfile : plain;
}

// Runs one step of the window's clean-up; a failure is passed on with the step's tag.
void freeStep(const char* tag, const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        throw LablynError(
            TagMessage(QString::fromLatin1(tag), CurrentExceptionText(std::current_exception())));
    }
}

} // namespace

TfrmSetTool::TfrmSetTool(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmSetTool>()),
      uiConfig(std::make_unique<Ui::PageConfig>()), uiTest(std::make_unique<Ui::PageTest>()),
      uiCT(std::make_unique<Ui::PageCT>()), uiSystem(std::make_unique<Ui::PageSystem>()),
      uiFiles(std::make_unique<Ui::PageFiles>()), uiFont(std::make_unique<Ui::PageFont>()),
      uiPDF(std::make_unique<Ui::PagePDF>()), uiRFID(std::make_unique<Ui::PageRFID>()),
      uiInnerFont(std::make_unique<Ui::PageInnerFont>()), uiTemplate(std::make_unique<Ui::PageTemplate>()),
      uiDFU(std::make_unique<Ui::PageDFU>()) {
    frmSetTool = this;
    // The set-up gives every control the language's font later. Controls made under
    // it already take it, which spares a font change on each (a combo box builds its
    // popup list on one). The program's own font comes back once the window is made.
    struct BuildFont {
        QFont program = QApplication::font();
        explicit BuildFont(const QFont& f) { QApplication::setFont(f); }
        ~BuildFont() { QApplication::setFont(program); }
    } buildFont(ExpectedLanguageFont());
    setFont(QApplication::font());
    ui->setupUi(this);
    // Its pages are fitted after every layout of the window.
    FitsOwnCaptions(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildPages();
    buildMenu();
    buildTimers();
    connectButtons();
    m_hooks = NewShellHooks(*this);
    createPageControllers();
    createTools();
    SlotGuard("20200718_210901", [this] { FormCreate(); });
}

TfrmSetTool::~TfrmSetTool() {
    SetDplConsoleButtonsUpdater(nullptr);
    // The tools' reads end before the forms they fill go away.
    delete printerInfo;
    printerInfo = nullptr;
    // A repeated send ends (and closes its port) while its timer is still there.
    delete consolePage;
    consolePage = nullptr;
    destroyOnce();
    delete firmwarePage; // after the destruction steps, which stop its update
    firmwarePage = nullptr;
    releasePageSteps();
    FreePortDialogs();
    if (frmSetTool == this) frmSetTool = nullptr;
}

void TfrmSetTool::destroyOnce() noexcept {
    if (m_destroyed) return;
    m_destroyed = true;
    // No pass of the pages, and no printer read of the window, outlives the
    // window or the objects it frees.
    if (settingsPages) settingsPages->StopPasses();
    if (modelJob) modelJob->abandon();
    if (pageJob) pageJob->abandon();
    try {
        FormDestroy();
    } catch (...) {
        // Reported once; the window goes away all the same.
        try {
            ShowBox(MsgIcon::Error, gErrTitle, CurrentExceptionText(std::current_exception()));
        } catch (...) {
        }
    }
}

void TfrmSetTool::createPageControllers() {
    MainWindowContext& c = pageContext;
    c.window = this;
    c.messageTexts = &messageTexts;
    c.paperSensorAutoPick = &paperSensorAutoPick;
    c.codePageRead = &codePageRead;
    c.codePageWrite = &codePageWrite;
    c.uiLanguageNames = &uiLanguageNames;
    c.printerLanguageNames = &printerLanguageNames;
    c.dpiText = [] { return gDpiText; };
    c.secondListModel = [] { return gSecondListModel.load() != 0; };
    c.curModelNames = [this](QString& display, QString& base) { GetCurModelNames(display, base); };
    c.getDpi = [this] { GetDPI(); };
    c.showDpiText = [this](const QString& text) { ShowDpiText(text); };
    // These two run on a job's worker: they touch no control.
    c.detectProtocolGen = [] { return ::DetectProtocolGen(); };
    c.refreshProtocolGenAndDpi = [](QString& dpiText) { return QueryProtocolGenAndDpi(dpiText); };
    c.applySelectedModel = [this](PortJob* within, std::function<void()> done) {
        ApplySelectedModel(within, std::move(done));
    };
    c.refreshConnectionInfo = [this] { RefreshConnectionInfo(); };
    c.showDebugError = [this](const QString& text) { ShowDebugError(text); };
    c.readEmulation = [this] { settingsPages->ReadEmulation(); };
    c.writeEmulation = [this](QComboBox* combo) { settingsPages->WriteEmulation(combo); };
    c.emulationReader = [this] { return settingsPages->EmulationReader(); };
    c.applyEmulation = [this](const std::optional<QString>& language) {
        settingsPages->ApplyEmulation(language);
    };
    modelJob = new PortJob(this);
    pageJob = new PortJob(this);
    portGate = new PortGate(this);
    portGate->add(ui->Combobox5);
    portGate->add(uiSystem->cbbLanguageList);
    settingsPages = std::make_unique<SettingsPages>(c, rwFlags, devData);
    auto steps = std::make_unique<SettingsSteps>(*settingsPages, TakeModelApplySteps());
    m_settingsSteps = steps.get();
    SetModelApplySteps(std::move(steps));
    filesPage = new FilesPage(c, this);
    auto files = std::make_unique<FilesSteps>(*filesPage, TakeModelApplySteps());
    m_filesSteps = files.get();
    SetModelApplySteps(std::move(files));
    downloadPages = new DownloadPages(c, *filesPage, this);
    innerFontPanel = new InnerFontPanel(InnerFontPanel::Controls::Of(c), this);
}

// The pages' steps leave with the window, unless someone replaced them meanwhile.
void TfrmSetTool::releasePageSteps() noexcept {
    if (m_filesSteps && &ModelApplySteps() == m_filesSteps) {
        std::unique_ptr<TModelApplySteps> mine = TakeModelApplySteps();
        SetModelApplySteps(m_filesSteps->releasePrevious());
    }
    m_filesSteps = nullptr;
    if (!m_settingsSteps || &ModelApplySteps() != m_settingsSteps) return;
    std::unique_ptr<TModelApplySteps> mine = TakeModelApplySteps();
    SetModelApplySteps(m_settingsSteps->releasePrevious());
    m_settingsSteps = nullptr;
}

void TfrmSetTool::buildPages() {
    QWidget* central = ui->centralwidget;
    auto make = [&](auto& form, QFrame*& panel) {
        panel = new QFrame(central);
        form->setupUi(panel);
    };
    make(uiConfig, pnlConfig);
    make(uiTest, pnlTest);
    make(uiCT, pnlCT);
    make(uiSystem, pnlSystem);
    make(uiFiles, pnlFiles);
    make(uiFont, pnlFont);
    make(uiPDF, pnlPDF);
    make(uiRFID, pnlRFID);
    make(uiInnerFont, pnlInnerFont);
    make(uiTemplate, pnlTemplate);
    make(uiDFU, pnlDFU);

    m_pages = {
        {ui->btnT_Config, ui->btnT2_Config, pnlConfig},
        {ui->btnT_Fonts, ui->btnT2_Fonts, pnlFont},
        {ui->btnT_Files, ui->btnT2_Files, pnlFiles},
        {ui->btnT_Test, ui->btnT2_Test, pnlTest},
        {ui->btnT_CT, ui->btnT2_CT, pnlCT},
        {ui->btnT_DFU, ui->btnT2_DFU, pnlDFU},
        {ui->btnT_DownFontLib, ui->btnT2_DownFontLib, pnlInnerFont},
        {ui->btnT_DownPDF, ui->btnT2_DownPDF, pnlPDF},
        {ui->btnT_DownloadCSV, ui->btnT2_DownloadCSV, pnlTemplate},
        {ui->btnT_DownloadRFID, ui->btnT2_DownRFID, pnlRFID},
        {ui->btnT_System, ui->btnT2_System, pnlSystem},
    };
    for (const auto& p : m_pages)
        p.panel->hide();
}

void TfrmSetTool::buildMenu() {
    PMenuMore = new QMenu(this);
    PMenuMore->setObjectName("PMenuMore");
    auto item = [](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto sub = [](QMenu* menu, const char* name, const QString& text) {
        QMenu* m = menu->addMenu(text);
        m->setObjectName(QString(name) + "_Menu");
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto separator = [](QMenu* menu, const char* name = nullptr) {
        QAction* a = menu->addSeparator();
        if (name) a->setObjectName(QString::fromLatin1(name));
    };
    // Items the developers keep without an action stay visible but not live.
    auto idle = [&](QMenu* menu, const char* name, const QString& text) {
        item(menu, name, text)->setEnabled(false);
    };

    item(PMenuMore, "mitemResetPrinter", QString::fromUtf8("x重启打印机"));
    separator(PMenuMore);
    QMenu* bt = sub(PMenuMore, "mitembtParameters", "Bluetooth Parameters");
    item(bt, "mitemBt_enter_ota", "Enter OTA");
    item(bt, "mitemBt_get_version", "Get Version");
    item(bt, "mitemBt_para_reset", "Reset Parameters");
    item(bt, "mitembt_svcmask", "Service Mask");
    item(bt, "mitemSet_bt_svcmask", "Set Service Mask");
    QMenu* factory = sub(PMenuMore, "mitemFactory", "Factory");
    item(factory, "mitemDownPaperRollKey", "Download Paper-Roll Key");
    item(factory, "mitemDownCarbonBeltKey", "Download Ribbon Key");
    separator(PMenuMore, "mitemSpTest");
    QMenu* test = sub(PMenuMore, "mitemTest", "Test");
    item(test, "mitemFrmTestMain", "Test Window");
    separator(test);
    item(test, "mitemGetPrtBasName", "Get PrtBasName");
    item(test, "mitemChangeCurPrtName", "Change Current Model");
    item(test, "mitemSetDefPrt", "Set Default Model");
    separator(test);
    QMenu* my = sub(test, "mitemMyA", "MY");
    QMenu* cmds = sub(my, "mitemCmds", "Cmds");
    idle(cmds, "mitemCmd_StrKey", "StrKey");
    item(test, "mitemFrmByte2Str", "Byte2Str");
    item(test, "mitemFs_fatfs_format_disk", "fs_fatfs_format_disk");
    item(test, "mitemMFWidth", "Main Window Width");
    item(test, "mitemTestInputData", "Test Input Data");
    item(test, "mitemShowFrmSetTool2", "SetTool2");
    separator(test);
    item(test, "mitemPortClose", "PortClose");
    item(test, "mitemPortOpen", "PortOpen");
    item(test, "mitemClearReadBuffer_1", "Clear Read Buffer");
    idle(test, "mitem_MY_GetVal_PARA_use_capacity", "GetVal use_capacity");
    separator(test);
    item(test, "mitemPaperWidth", "Paper Width");
    QMenu* eth = sub(test, "mitemEthernet", "Ethernet");
    item(eth, "mitemNetSwitchGet", "Switch Get");
    item(eth, "mitemNetSwitchSetOn", "Switch Set On");
    item(eth, "mitemNetSwitchSetOff", "Switch Set Off");
    QMenu* wifi = sub(test, "mitemWifi", "Wifi");
    item(wifi, "mitemWSwitchGet", "Switch Get");
    idle(wifi, "mitemWSwitchSet", "Switch Set");
    item(wifi, "mitemWKeyRequireGet", "Key Require Get");
    idle(wifi, "mitemWKeyRequireSet", "Key Require Set");
    separator(test);
    item(test, "mitemDownFonts", "Download Fonts");
    separator(test);
    item(test, "mitemDownPaperRollKey_2", "Download Paper-Roll Key");
    item(test, "mitemDownCarbonBeltKey_2", "Download Ribbon Key");
    item(test, "mitemDownFonts_2", "Download Fonts");
    separator(test);
    item(test, "mitemRwFlagSelAllToY", QString::fromUtf8("测试-全选"));
    item(test, "mitemRwFlagSelAllToN", QString::fromUtf8("测试-全不选"));

    // The toolbar's popup menu: nothing pops it up, its item still works.
    PMenuToolBtns = new QMenu(this);
    PMenuToolBtns->setObjectName("PMenuToolBtns");
    QAction* system = item(PMenuToolBtns, "mitemTSystem", "System");
    connect(system, &QAction::triggered, this,
            [this] { SlotGuard("20201104_120201", [this] { mitemTSystemClick(); }); });
    connect(findChild<QAction*>("mitemChangeCurPrtName"), &QAction::triggered, this,
            [this] { SlotGuard("20201104_120202", [this] { mitemChangeCurPrtNameClick(); }); });
    connect(findChild<QAction*>("mitemShowFrmSetTool2"), &QAction::triggered, this,
            [this] { SlotGuard("20201104_120203", [this] { mitemShowFrmSetTool2Click(); }); });
}

void TfrmSetTool::buildTimers() {
    auto timer = [this](const char* name, int interval, bool enabled) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        if (enabled) t->start();
        return t;
    };
    timHintTip = timer("timHintTip", 3000, false);
    timSend = timer("timSend", 1000, false);
    timDFU = timer("timDFU", 1, false);
    Timer1 = timer("Timer1", 10, false);
    Timer2 = timer("Timer2", 1000, true);
    Timer3 = timer("Timer3", 10, false);
    Timer4 = timer("Timer4", 180000, false);
    Timer5 = timer("Timer5", 10, false);
    Timer6 = timer("Timer6", 1, false);
    connect(Timer2, &QTimer::timeout, this,
            [this] { SlotGuard("20200718_211501", [this] { Timer2Timer(); }); });
    connect(Timer6, &QTimer::timeout, this, [this] { Timer6Timer(); });
}

void TfrmSetTool::connectButtons() {
    ConnectPortControls();
    // The page follows the button's toggled state, however it was toggled
    // (mouse, keyboard or the accessibility interface).
    for (const auto& p : m_pages) {
        QToolButton* tb = p.toolbar;
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(p.toolbar), static_cast<QAbstractButton*>(p.side)}) {
            b->setCheckable(true);
            connect(b, &QAbstractButton::toggled, this, [this, tb](bool) {
                if (m_markingPage) return;
                SlotGuard("20200718_211601", [&] { TBClick(tb); });
                markCurrentPage();
            });
        }
    }
    auto guarded = [this](QAbstractButton* b, const char* tag, void (TfrmSetTool::*fn)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, tag, fn] { SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); }); });
    };
    guarded(uiSystem->btnAbout, "20200718_211701", &TfrmSetTool::btnAboutClick);
    guarded(uiConfig->btnAdvancedSettings, "20200718_211702", &TfrmSetTool::btnAdvancedSettingsClick);
    guarded(uiConfig->btnRTC, "20200718_211703", &TfrmSetTool::btnRTCClick);
    guarded(uiConfig->btnScreen, "20200718_211704", &TfrmSetTool::btnScreenClick);
    guarded(uiSystem->btnSysPara, "20200718_211705", &TfrmSetTool::btnSysParaClick);
    guarded(uiSystem->btnHelp, "20200718_211706", &TfrmSetTool::btnHelpClick);
    guarded(uiConfig->btnMore, "20200718_211707", &TfrmSetTool::btnMoreClick);
    // The menu is the button's own popup menu as well.
    uiConfig->btnMore->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(uiConfig->btnMore, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PMenuMore->popup(uiConfig->btnMore->mapToGlobal(at)); });
    guarded(uiDFU->btnUnlockIFace, "20200718_211708", &TfrmSetTool::btnUnlockIFaceClick);
}

void TfrmSetTool::createTools() {
    printerInfo = new PrinterInfoPanel(pageContext, this);
    testPage = new TestPage(pageContext, testGrid, this);
    new ToolDialogs(this);
    new DownloadDialogs(this);
    new WirelessDialogs(this);
    new FactoryIdentity(pageContext, this);
    dplConsole = new DplConsoleButtons(DplConsoleControls::Of(pageContext), this);
    SetDplConsoleButtonsUpdater([this] { dplConsole->UpdateDplConsoleButtons(); });
    dplConsole->UpdateDplConsoleButtons();
    firmwarePage = new FirmwarePage(pageContext, this);
    consolePage = new ConsolePage(pageContext, this);
    firmwareCheck = new FirmwareCheckGroup(pageContext, this);
    moreMenu = new MoreMenu(pageContext, this);
    RegisterDialog(QStringLiteral("T_frmCommandTest"), [] { return new T_frmCommandTest; });
    RegisterDialog(QStringLiteral("TfrmSysPara"), [] { return new TfrmSysPara; });
    RegisterDialog(QStringLiteral("Tfrm_Screen"), [] { return new Tfrm_Screen; });
}

void TfrmSetTool::btnCCClick() {
    RunRegisteredDialog(QStringLiteral("T_frmCommandTest"));
}

void TfrmSetTool::cmbPPLChange() {
    ::cmbPPLChange();
}

void TfrmSetTool::UpdateDplConsoleButtons() {
    dplConsole->UpdateDplConsoleButtons();
}

// ---- life cycle -------------------------------------------------------------

void TfrmSetTool::FormCreate() {
    InitMainWindow();
    SetUpFromEdition();
    if (ModelInList(hooks().CurrentModel(), LocalModelList("BlueToolbarModel"))) {
        imlTB = imlTB_Blue;
        ApplyBlueToolbarGlyphs();
    }
}

void TfrmSetTool::FormShow() {
    ui->btnGetState->setFocus();
}

void TfrmSetTool::FormActivate() {
    if (settingsHooks().ReadPassRunning()) lower();
}

void TfrmSetTool::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmSetTool::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TfrmSetTool::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmSetTool::FormDestroy() {
    try {
        FreeMainWindow();
    } catch (...) {
        throw LablynError(TagMessage("20200718_211401", CurrentExceptionText(std::current_exception())));
    }
}

void TfrmSetTool::InitMainWindow() {
    TShellHooks& h = hooks();
    settingsHooks().InitKeyFilters();
    uiDFU->lU->clear(); // the console edits have no text limit of their own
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
    fontLibFrame = h.NewFontLibFrame();
    fontLibFrame->setParent(ui->centralwidget);
    fontLibFrame->hide();
    fontLibFrame->OnRegisterLockedControls = [this] { FontLibLockUi(); };
    fontLibFrame->OnSecondCallback = [this] { FontLibUnlockUi(); };
    firmwareFrame = h.NewFirmwareFrame();
    firmwareFrame->setParent(uiDFU->grpDownDFU);
    firmwareFrame->setGeometry(uiDFU->grpDownDFU->contentsRect());
    firmwareFrame->OnLockControls = [this] { firmwarePage->FirmwareFrameLockUi(); };
    firmwareFrame->OnUnlockControls = [this] { firmwarePage->FirmwareFrameUnlockUi(); };
    firmwarePage->AttachFirmwareFrame(firmwareFrame);
    startupTimer = new QTimer(this);
    startupTimer->setObjectName("startupTimer");
    startupTimer->setInterval(500);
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
    lockedControls = std::make_unique<TLockedControls>();
    lockedControls->SetUnlockButton(uiDFU->btnUnlockIFace);
    new TScreenFileServices(uiDFU->Edit1, uiDFU->Edit2, this);
    screenFilePage = new ScreenFilePage(pageContext, *lockedControls, this);
    firmwarePage->screenFileDownload = [this] {
        if (screenFilePage && !screenFilePage->Running()) screenFilePage->Button4Click();
    };
    rwFlags = std::make_unique<std::vector<std::unique_ptr<TTyp_RwFlag>>>();
    settingsHooks().BuildRwFlagList();
    charSetList = std::make_unique<QStringList>();
    fileLoadMethodList = std::make_unique<QStringList>();
    codePageList = std::make_unique<QStringList>();
    pageContext.codePageList = codePageList.get();
    pageContext.charSetList = charSetList.get();
    pageContext.fileLoadMethodList = fileLoadMethodList.get();
    if (!dynamicParaRows) dynamicParaRows = std::make_unique<TObj_Ult_DynamicParaManage>();
    if (!dplCodeRows) dplCodeRows = std::make_unique<TObj_Ult_PrtParaManage>();
    if (!spareRows) spareRows = std::make_unique<TObj_Ult_PrtParaManage>();
    const bool factory = h.FactoryMode();
    uiConfig->lblWPWDLen->hide();
    settingsHooks().HideRwFlags();
    uiConfig->chkRwFlag_EthMacAddr->setVisible(factory);
    if (debugMode()) settingsHooks().ShowRwFlags();
    settingsHooks().CheckAllRwFlags();
    uiConfig->chkRwFlag_EthMacAddr->setChecked(false);
    SizeRfidTestButton();
    uiConfig->Button9->setVisible(factory);
    ui->Button11->setVisible(factory);
    uiDFU->btnSwtToTstPgm->setVisible(factory &&
                                      !ModelInList(h.CurrentModel(), ShellModelList("NoTestProgram")));
    ui->txtNO->setEnabled(factory);
    for (QLineEdit* e : {uiConfig->txtIP_MAC1, uiConfig->txtIP_MAC2, uiConfig->txtIP_MAC3,
                         uiConfig->txtIP_MAC4, uiConfig->txtIP_MAC5, uiConfig->txtIP_MAC6})
        e->setEnabled(factory);
    uiTest->BtnHavePaperAutoLearn->setVisible(testPage->UpdateAutoLearnWithPaperButton());
    uiTest->BtnNoPaperAutoLearn->setVisible(testPage->UpdateAutoLearnNoPaperButton());
    testPage->UpdateLabelLearnButton();
    testPage->UpdateBlackMarkLearnButton();
    settingsHooks().SetEthMacEditable(false);
    if (gConstLangV) gLangId = gConstLangV->GetCommandLineLanguage();
    uiConfig->stbSS->setCurrentWidget(uiConfig->tabComSet);
    InitFormFields();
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

void TfrmSetTool::InitFormFields() {
    uiLanguageNames = {"TSPL", "EPL", "ZPL"};
    printerLanguageNames = {"TSC", "EPL", "ZPL"};
    testGrid.nextIndex = 0;
    testGrid.top = 17;
    testGrid.left = 23;
    testGrid.rowHeight = uiTest->btnConfigPage->height();
    testGrid.rowGap = 14;
    globalVar = gGlobalVar;
    auto* test = findChild<QAction*>("mitemTest");
    auto* spTest = findChild<QAction*>("mitemSpTest");
    const bool debug = debugMode();
    if (test) test->setVisible(debug);
    if (spTest) spTest->setVisible(debug);
    if (debug) uiDFU->cmbEnvVar->setEditText(QStringLiteral("ENV_SAMPLE=1"));
}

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

void TfrmSetTool::SetUpFromEdition() {
    TShellHooks& h = hooks();
    SetProgramFoldersAndEdition();
    h.KeepEditionKey(gOemCo);
    if (gConstLangV) gLangId = gConstLangV->ChooseLanguage();
    LoadCommonMessages();
    // A second set-up must not leave the first handle behind.
    if (gPrinterHandle.load()) PrtLibDestroy();
    const int created = h.CreatePrinter(QString::fromLatin1(kPrinterTaskLockName));
    gLastPortError = created;
    if (created != 0) {
        h.SetDeviceLibReady(false);
        ShowBox(MsgIcon::Error, gErrTitle, gErrTexts.CreatePrinter + ":" + QString::number(created));
    } else {
        h.SetDeviceLibReady(true);
    }
    uiConfig->btnRTC->hide();
    if (gConstLangV) gConstLangV->LoadTexts();
    h.ApplyLanguage();
    if (!ui->btnPortSet->isEnabled()) ui->btnPortSet->setText(msgPortSetDisabled);
    fontLibFrame->CreateProgressForm();
    uiSystem->btnHelp->setEnabled(QFileInfo::exists(gAppDir + "Help.chm"));
    gPortOpen = 0;
    gGlobalsReady = true;
    uiFiles->cmbImageTimes->setCurrentIndex(uiFiles->cmbImageTimes->count() > 0 ? 0 : -1);
    uiFiles->cmbPPL->setCurrentIndex(uiFiles->cmbPPL->count() > 0 ? 0 : -1);
    gUsbPortString = QStringLiteral("USB");
    gUnitText = QStringLiteral("mm");
    consoleData.clear();
    Ui::PageDFU& d = *uiDFU;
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
                loaded = pix.load(logo, "PNG");
                if (loaded) {
                    uiSystem->Image1->setScaledContents(true); // stretched to the label, which keeps its size
                    uiSystem->Image1->setPixmap(pix);
                }
            } catch (...) {
                loaded = false;
            }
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
        p.AppTitle = title;
        QApplication::setApplicationDisplayName(title);
    }
    uiSystem->lblCI->setVisible(p.CompanyIntroVisible == 1);
    uiSystem->btnAbout->setVisible(p.AboutButtonVisible == 1);
    h.RegisterIoCallbacks();
    startupTimer->start();
}

void TfrmSetTool::ApplyBlueToolbarGlyphs() {
    const std::array<QPushButton*, 9> buttons = {
        ui->btnT2_Config, ui->btnT2_Fonts,       ui->btnT2_Files,  ui->btnT2_Test,       ui->btnT2_CT,
        ui->btnT2_DFU,    ui->btnT2_DownFontLib, ui->btnT2_System, ui->btnT2_DownloadCSV};
    for (int i = 0; i < int(buttons.size()) && i < imlTB_Blue.size(); ++i)
        buttons[i]->setIcon(imlTB_Blue[i]);
}

void TfrmSetTool::FreeMainWindow() {
    freeStep("20200718_211001", [this] {
        if (fontLibFrame) fontLibFrame->StopType2Download();
    });
    freeStep("20200718_211101", [this] {
        if (!fontLibFrame) return;
        fontLibFrame->StopType1Thread();
        fontLibFrame->ReleaseProgressForm();
        TfraDownFontLib* f = fontLibFrame;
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
        data = std::move(devData);
    });
    data.reset();
    modelNameList.reset();
    FreeIntelligentVarFrames();
    if (firmwarePage) firmwarePage->screenFileDownload = nullptr;
    delete screenFilePage; // gives the locked controls back before their list goes
    screenFilePage = nullptr;
    ClearLockedControls();
    lockedControls.reset();
    settingsHooks().FreeRwFlagList();
    rwFlags.reset();
    FreeRfidTestFrame();
    RunProgramShutdown();
    charSetList.reset();
    fileLoadMethodList.reset();
    pageContext.codePageList = nullptr;
    pageContext.charSetList = nullptr;
    pageContext.fileLoadMethodList = nullptr;
    codePageList.reset();
    dynamicParaRows.reset();
    dplCodeRows.reset();
    spareRows.reset();
}

void TfrmSetTool::FreeIntelligentVarFrames() {
    if (!intelligentVarFrames) return;
    auto& frames = *intelligentVarFrames;
    while (!frames.empty()) {
        delete frames.back();
        frames.pop_back();
    }
    intelligentVarFrames.reset();
}

void TfrmSetTool::FreeRfidTestFrame() {
    TfraRfidTest* f = rfidTestFrame;
    rfidTestFrame = nullptr;
    delete f;
}

void TfrmSetTool::SizeRfidTestButton() {
    uiTest->btnRfidTest->resize(uiTest->btnCalibrateSensor->width(), uiTest->btnCalibrateSensor->height());
}

void TfrmSetTool::CreateRfidTestFrame() {
    rfidTestFrame = hooks().NewRfidTestFrame();
    // The page's layout sizes the frame's place; the frame fills it.
    auto* fill = new QVBoxLayout(uiTest->tabRfidTest);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(rfidTestFrame);
    rfidTestFrame->show();
}

void TfrmSetTool::CreateIntelligentVarFrames() {
    intelligentVarFrames = std::make_unique<std::vector<TfraIntelligentVar*>>();
    QWidget* box = uiConfig->sboxIntelligentVar->widget();
    for (int k = 1; k <= 10; ++k) {
        TfraIntelligentVar* f = hooks().NewIntelligentVarFrame();
        f->SetVarNo(k);
        f->setParent(box);
        intelligentVarFrames->push_back(f);
    }
    const int step = intelligentVarFrames->front()->height() + 4;
    for (int i = 0; i < 10; ++i) {
        TfraIntelligentVar* f = (*intelligentVarFrames)[i];
        f->move(4, i * step + 8);
        f->show();
    }
    box->resize(box->width(), 10 * step + 8);
}

void TfrmSetTool::FontLibLockUi() {
    if (!fontLibFrame) return;
    for (QWidget* c : std::initializer_list<QWidget*>{ui->tlbUtility, ui->pnlUtility, ui->pnlPrinter})
        fontLibFrame->AddLockedControl(c, c->isEnabled());
}

void TfrmSetTool::AddLockedControl(QWidget* control, bool enabled) {
    if (lockedControls) lockedControls->AddLockedControl(control, enabled);
}
void TfrmSetTool::ClearLockedControls() {
    if (lockedControls) lockedControls->ClearLockedControls();
}
void TfrmSetTool::LockInterface() {
    if (lockedControls) lockedControls->LockInterface();
}
void TfrmSetTool::UnlockInterface() {
    if (lockedControls) lockedControls->UnlockInterface();
}
void TfrmSetTool::btnUnlockIFaceClick() {
    UnlockInterface();
}

// ---- page switching and layout ----------------------------------------------

const TfrmSetTool::PageEntry* TfrmSetTool::entryOf(QObject* button) const {
    for (const auto& p : m_pages)
        if (p.toolbar == button || p.side == button) return &p;
    return nullptr;
}

QToolButton* TfrmSetTool::ToolbarTwin(QAbstractButton* sideButton) const {
    const PageEntry* e = entryOf(sideButton);
    return e ? e->toolbar : nullptr;
}

void TfrmSetTool::SetTBBS(QToolButton* button) {
    // Setting the marks is no choice of a page.
    const bool marking = m_markingPage;
    m_markingPage = true;
    for (const auto& p : m_pages) {
        p.toolbar->setCheckable(true);
        p.toolbar->setChecked(p.toolbar == button);
        // The side bar marks the current page as well.
        p.side->setCheckable(true);
        p.side->setChecked(p.toolbar == button);
    }
    m_markingPage = marking;
}

void TfrmSetTool::markCurrentPage() {
    if (m_currentPage == fontLibFrame && fontLibFrame) {
        SetTBBS(ui->btnT_DownFontLib);
        return;
    }
    for (const auto& p : m_pages)
        if (p.panel == m_currentPage) {
            SetTBBS(p.toolbar);
            return;
        }
    SetTBBS(nullptr);
}

void TfrmSetTool::placePage(QWidget* page) {
    QWidget* printer = ui->pnlPrinter;
    page->move(printer->x() + printer->width(), printer->y());
    for (const auto& p : m_pages)
        if (p.panel != page) p.panel->hide();
    if (page != fontLibFrame) fontLibFrame->hide();
    page->show();
    page->raise();
    m_currentPage = page;
}

void TfrmSetTool::mitemDownFontLibClick() {
    if (!fontLibFrame) return;
    QWidget* printer = ui->pnlPrinter;
    const int left = printer->x() + printer->width();
    const int top = printer->y();
    const QWidget* client = ui->centralwidget;
    fontLibFrame->setGeometry(left, top, std::max(0, client->width() - left),
                              std::max(0, client->height() - top));
    placePage(fontLibFrame);
    SetTBBS(ui->btnT_DownFontLib);
}

void TfrmSetTool::TBClick(QObject* sender) {
    const PageEntry* e = entryOf(sender);
    if (!e) return;
    TShellHooks& h = hooks();
    QToolButton* tb = e->toolbar;

    if (tb == ui->btnT_Test) {
        testPageButton = tb;
    } else if (tb == ui->btnT_System) {
        if (ModelInList(h.CurrentModel(), ShellModelList("ShortSystem")))
            uiSystem->btnSysPara->move(uiSystem->btnSysPara->x(), 80);
    } else if (tb == ui->btnT_Files) {
        h.InitFileTypeDefault(false);
    } else if (tb == ui->btnT_Fonts) {
        h.SelectCurrentFontId();
    } else if (tb == ui->btnT_DFU) {
        // The models that need not be asked take their generation from the
        // lists. No free figure of its own: the screen files are checked
        // against the printer's last one.
        const QString model = h.CurrentModel();
        if (InBinaryParamList(model))
            ProtocolGen = 1;
        else if (!InVersionQueryList(model))
            ProtocolGen = 2;
        for (QWidget* c :
             std::initializer_list<QWidget*>{uiDFU->lU, uiDFU->pU, uiDFU->Label6, uiDFU->ProgressBar1})
            c->hide();
        uiDFU->ComboBox1->setCurrentIndex(uiDFU->ComboBox1->count() > 0 ? 0 : -1);
        h.ComboBox1Change();
    }
    if (tb == ui->btnT_DownFontLib && fontLibraryPage()) {
        h.mitemDownFontLibClick(); // places the font-library page and marks its button
    } else {
        placePage(e->panel);
        SetTBBS(tb);
    }
    startPageReads(tb);
}

namespace {
QRect gScreenAreaOverride;
} // namespace

void SetScreenAreaOverride(const QRect& area) {
    gScreenAreaOverride = area;
}

QRect TfrmSetTool::ScreenArea() const {
    if (!gScreenAreaOverride.isNull()) return gScreenAreaOverride;
    if (QScreen* s = screen()) return s->availableGeometry();
    return {};
}

int TfrmSetTool::LayoutPrinterPanel() {
    // Each information row shows its whole caption on one line beside a field of
    // the form's width: a long caption widens the panel rather than wrap itself
    // or squeeze the field (a version needs its room).
    constexpr int kPanelWidth = 216, kLeft = 8, kCaption = 62, kField = 128, kGap = 2;
    const std::pair<QLabel*, QLineEdit*> rows[] = {{ui->lblVersion, ui->txtVersion},
                                                   {ui->lblNO, ui->txtNO},
                                                   {ui->lblCutTimes, ui->txtCutTimes1},
                                                   {ui->lblPrtL, ui->txtMileage1}};
    // A caption above its field (the serial-number models) has the panel's width.
    auto besideItsField = [](const QWidget* label, const QWidget* field) {
        return std::abs(label->geometry().center().y() - field->geometry().center().y()) <=
               label->height() / 2;
    };
    int caption = kCaption;
    for (const auto& [label, field] : rows)
        if (!label->isHidden() && besideItsField(label, field))
            caption = std::max(caption, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    for (const auto& [label, field] : rows) {
        if (besideItsField(label, field)) {
            label->setGeometry(kLeft, label->y(), caption, label->height());
            field->setGeometry(kLeft + caption + kGap, field->y(), kField, field->height());
        } else {
            label->setGeometry(kLeft, label->y(), field->geometry().right() + 1 - kLeft, label->height());
        }
    }
    int growth = caption - kCaption;
    // The information buttons side by side with their whole captions (the factory's Set beside Get).
    if (!ui->Button11->isHidden()) {
        const int row = std::max(ui->btnGetPrinterInfo->width(), CaptionNeed(ui->btnGetPrinterInfo)) + 4 +
                        std::max(ui->Button11->width(), CaptionNeed(ui->Button11));
        growth = std::max(growth, ui->btnGetPrinterInfo->x() + row - (kLeft + kCaption + kGap + kField));
    }
    ui->pnlPrinter->resize(kPanelWidth + growth, ui->pnlPrinter->height());
    for (QWidget* box : std::initializer_list<QWidget*>{ui->grpPort, ui->grbPrinterInfo, ui->grbPrinterState})
        box->resize(ui->pnlPrinter->width() - 2 * box->x(), box->height());
    return growth;
}

void TfrmSetTool::LayoutMainWindow() {
    struct SideWidths {
        const char* langs;
        std::array<int, 11>
            w; // Config, Fonts, Files, Test, CT, DFU, DownFontLib, DownPDF, DownloadCSV, DownRFID, System
    };
    static const SideWidths kWidths[] = {
        {",1041,1036,1046,1042,", {156, 144, 144, 120, 120, 120, 108, 108, 135, 108, 120}},
        {",1049,", {96, 96, 96, 120, 120, 92, 216, 120, 120, 120, 92}},
        {",1034,", {156, 96, 144, 120, 120, 72, 108, 108, 108, 108, 72}},
    };
    constexpr int kMinClientWidth = 842;
    constexpr int kToolbarButtonWidth = 72;
    const std::array<QPushButton*, 11> side = {
        ui->btnT2_Config,      ui->btnT2_Fonts,    ui->btnT2_Files,       ui->btnT2_Test,
        ui->btnT2_CT,          ui->btnT2_DFU,      ui->btnT2_DownFontLib, ui->btnT2_DownPDF,
        ui->btnT2_DownloadCSV, ui->btnT2_DownRFID, ui->btnT2_System};
    // The window may not grow past the screen; what does not fit there is
    // narrowed to its captions, then wrapped.
    const QRect area = ScreenArea();
    const QSize frame = frameGeometry().size() - size();
    const int widest =
        area.isEmpty() ? QWIDGETSIZE_MAX : std::max(kMinClientWidth, area.width() - frame.width());

    // Both page bars have the height of the toolbar, in every language.
    const int barHeight = ui->tlbUtility->height();
    const int buttonHeight = barHeight - 2;
    ui->pnlUtility->resize(ui->pnlUtility->width(), barHeight);
    ui->pnlPrinter->move(ui->pnlPrinter->x(), barHeight + 2);
    const int panelGrowth = LayoutPrinterPanel();

    // Toolbar or side bar by language.
    const SideWidths* widths = nullptr;
    for (const auto& w : kWidths)
        if (QString::fromLatin1(w.langs).contains("," + gLangId + ",")) widths = &w;
    ui->tlbUtility->setVisible(!widths);
    ui->pnlUtility->setVisible(widths);
    std::vector<QAbstractButton*> bar;
    std::vector<int> preferred;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        QAbstractButton* b = widths ? static_cast<QAbstractButton*>(side[i]) : m_pages[i].toolbar;
        UnwrapButtonCaption(b);
        if (b->isHidden()) continue;
        bar.push_back(b);
        preferred.push_back(widths ? widths->w[i] : kToolbarButtonWidth);
    }
    const int gap = widths ? 1 : 5;
    auto barWidth = [&](const std::vector<int>& w) {
        int sum = 0;
        for (int x : w)
            sum += x + gap;
        return sum;
    };
    auto needs = [&] {
        std::vector<int> w;
        for (QAbstractButton* b : bar)
            w.push_back(CaptionNeed(b));
        return w;
    };
    std::vector<int> w = needs();
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = std::max(w[i], preferred[i]);
    if (barWidth(w) > widest) w = needs();
    // Still too wide: the longest captions go onto two lines, one at a time.
    while (barWidth(w) > widest) {
        size_t longest = 0;
        for (size_t i = 1; i < w.size(); ++i)
            if (w[i] > w[longest]) longest = i;
        if (w.empty() || !WrapButtonCaption(bar[longest])) break;
        w = needs();
    }
    int x = 0;
    for (size_t i = 0; i < bar.size(); ++i) {
        bar[i]->setGeometry(x, 0, w[i], buttonHeight);
        x += w[i] + gap;
    }
    // The pages keep their width beside a printer panel that grew.
    int clientWidth = std::max(kMinClientWidth + panelGrowth, x);
    // The settings tabs show every caption when the screen has the room.
    // A tab bar keeps the text widths it measured before the language's font
    // came; it measures again on a font change.
    QEvent fontChange(QEvent::FontChange);
    QCoreApplication::sendEvent(uiConfig->stbSS->tabBar(), &fontChange);
    const int tabsNeed = ui->pnlPrinter->geometry().right() + 1 + uiConfig->stbSS->x() +
                         uiConfig->stbSS->tabBar()->sizeHint().width() + 8;
    clientWidth = std::max(clientWidth, std::min(tabsNeed, widest));
    ui->tlbUtility->resize(clientWidth, barHeight);
    ui->pnlUtility->resize(clientWidth, barHeight);

    const int clientHeight = ui->pnlPrinter->y() + ui->pnlPrinter->height() + 6;
    if (windowSizeable)
        resize(clientWidth, clientHeight);
    else
        setFixedSize(clientWidth, clientHeight);
    // Centred the first time; later it keeps its place, inside the screen.
    if (!area.isEmpty()) {
        QPoint at = pos();
        if (!windowCentred) {
            windowCentred = true;
            at = area.center() - rect().center();
        }
        const QSize outer = size() + frame;
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
        move(at);
    }
    const int left = ui->pnlPrinter->x() + ui->pnlPrinter->width();
    const int top = ui->pnlPrinter->y();
    for (QWidget* p : std::initializer_list<QWidget*>{pnlTest, pnlConfig, pnlCT, pnlSystem, pnlFiles, pnlFont,
                                                      pnlPDF, pnlRFID, pnlTemplate, pnlInnerFont, pnlDFU})
        p->setGeometry(left, top, clientWidth - left, p->height());
    QTabWidget* stb = uiConfig->stbSS;
    stb->resize(pnlConfig->width() - stb->x(), stb->height());
    for (QWidget* box : std::initializer_list<QWidget*>{uiConfig->sboxIntelligentVar, uiConfig->sboxDPL})
        box->resize(stb->width() - 2 * box->x() - 8, box->height());
    ui->pnlReading->move(left, top);
    if (fontLibFrame) fontLibFrame->setGeometry(left, top, clientWidth - left, fontLibFrame->height());
    ShowComponentSize();
    // No caption of the printer panel or a page is cut; tabs that find no room
    // scroll rather than shorten their captions.
    for (QTabWidget* tabs : std::initializer_list<QTabWidget*>{uiConfig->stbSS, uiCT->tabCommandPages}) {
        tabs->setElideMode(Qt::ElideNone);
        tabs->setUsesScrollButtons(true);
    }
    for (QWidget* p :
         std::initializer_list<QWidget*>{ui->pnlPrinter, pnlTest, pnlConfig, pnlCT, pnlSystem, pnlFiles,
                                         pnlFont, pnlPDF, pnlRFID, pnlTemplate, pnlInnerFont, pnlDFU})
        FitCaptions(p);
    if (fontLibFrame) FitCaptions(fontLibFrame);
}

void TfrmSetTool::ShowComponentSize() {
    // Download rows: download button 20 from the edge, chooser 10 left of it, path up to the chooser.
    auto alignRow = [](QWidget* page, QWidget* edit, QWidget* chooser, QWidget* download, int edge) {
        download->resize(std::max(download->width(), CaptionNeed(download)), download->height());
        download->move(page->width() - edge - download->width(), download->y());
        chooser->move(download->x() - 10 - chooser->width(), chooser->y());
        edit->resize(chooser->x() - 10 - edit->x(), edit->height());
    };
    alignRow(pnlFiles, uiFiles->txtFilePath, uiFiles->Button7, uiFiles->btnDLFile, 20);
    alignRow(pnlFont, uiFont->txtFilePath_F, uiFont->Button2, uiFont->btnDLFont, 20);
    alignRow(pnlPDF, uiPDF->txtFilePath_PDF, uiPDF->Button46, uiPDF->btnDLPDF, 20);
    alignRow(pnlTemplate, uiTemplate->txtFilePath_CSV, uiTemplate->Button48, uiTemplate->btnDowmloadCSV, 20);
    alignRow(pnlRFID, uiRFID->txtFilePath_RFID, uiRFID->Button51, uiRFID->btnDLRFID, 20);
    uiFiles->lblSpace_File->resize(pnlFiles->width() - 2 * uiFiles->lblSpace_File->x(),
                                   uiFiles->lblSpace_File->height());
    // The font list takes seven tenths of the page, its buttons one column as
    // wide as the widest caption, centred in the rest; the list gives way
    // where the column needs more.
    {
        Ui::PageFont& f = *uiFont;
        const std::initializer_list<QPushButton*> column = {f.btnGetAllFont, f.btnDeleteCurFont,
                                                            f.btnDeleteAllFont, f.btnTestFont};
        int width = 0;
        for (QPushButton* b : column) {
            if (!b->property("formWidth").isValid()) b->setProperty("formWidth", b->width());
            width = std::max({width, b->property("formWidth").toInt(), CaptionNeed(b)});
        }
        constexpr int kMargin = 10;
        int listWidth = pnlFont->width() * 7 / 10;
        listWidth -= std::max(0, width + 2 * kMargin - (pnlFont->width() - f.lvFonts->x() - listWidth));
        f.lvFonts->resize(listWidth, f.lvFonts->height());
        const int restLeft = f.lvFonts->x() + listWidth;
        const int x = restLeft + (pnlFont->width() - restLeft - width) / 2;
        for (QPushButton* b : column)
            b->setGeometry(x, b->y(), width, b->height());
    }
    // Console: command pages from left 6 with five eighths of the width; side controls 10 to their right.
    Ui::PageCT& c = *uiCT;
    const int pagesWidth = pnlCT->width() * 5 / 8;
    c.tabCommandPages->setGeometry(6, c.tabCommandPages->y(), pagesWidth, c.tabCommandPages->height());
    c.txtLoadFileName->setGeometry(6, c.txtLoadFileName->y(), pagesWidth, c.txtLoadFileName->height());
    c.btnReadData->move(6 + pagesWidth - c.btnReadData->width(), c.btnReadData->y());
    c.txtReadData->setGeometry(6, c.txtReadData->y(), c.btnReadData->x() - 6 - 6, c.txtReadData->height());
    const int sideLeft = 6 + pagesWidth + 10;
    for (QWidget* side : std::initializer_list<QWidget*>{
             c.edtlbl_FileLoadMethod, c.cmbFileLoadMethod, c.btnLoadFile, c.chkRecycle, c.Edit3,
             c.chkReconnectAfterDct, c.lblRecycleTimes, c.lblRecycleTerTime, c.txtSleepTime, c.chkSendAndRead,
             c.lblReadDataLen, c.txtReadLen, c.lblSendTip})
        side->setGeometry(sideLeft, side->y(), std::min(side->width(), pnlCT->width() - 6 - sideLeft),
                          side->height());
    // Unit labels 5 pixels after their edits.
    const std::pair<QWidget*, QWidget*> units[] = {
        {c.Edit3, c.lblCount}, {c.txtSleepTime, c.Label4}, {c.chkSendAndRead, c.lblSendAndRead}};
    for (const auto& [edit, unit] : units)
        unit->move(edit->x() + edit->width() + 5, unit->y());
    const int rest = pnlCT->width() - sideLeft;
    // The three buttons as wide as their captions; clear and send share a row when they fit.
    constexpr int kButtonWidth = 100, kApart = 6;
    for (QPushButton* b : {c.btnClearCurTab, c.btnSend, c.btnClearAllTab})
        b->resize(std::min(std::max(kButtonWidth, CaptionNeed(b)), rest - kApart), b->height());
    const int pair = c.btnClearCurTab->width() + kApart + c.btnSend->width();
    if (pair <= rest - kApart) {
        const int x0 = sideLeft + (rest - pair) / 2;
        c.btnClearCurTab->move(x0, c.btnClearCurTab->y());
        c.btnSend->move(x0 + c.btnClearCurTab->width() + kApart, c.btnClearCurTab->y());
        c.btnClearAllTab->move(sideLeft + (rest - c.btnClearAllTab->width()) / 2,
                               c.btnClearCurTab->y() + c.btnClearCurTab->height() + kApart);
    } else {
        const int step = c.btnClearCurTab->height() + kApart;
        int y = c.btnClearCurTab->y();
        for (QPushButton* b : {c.btnClearCurTab, c.btnSend, c.btnClearAllTab}) {
            b->move(sideLeft + (rest - b->width()) / 2, y);
            y += step;
        }
    }
}

void TfrmSetTool::ShowDebugError(const QString& text) {
    if (debugMode()) ShowBox(MsgIcon::Error, gErrTitle, text);
}

void TfrmSetTool::Timer2Timer() {
    Timer2->stop();
    TrimWorkingSet();
    QCoreApplication::processEvents();
}

void TfrmSetTool::Timer6Timer() {
    Timer6->stop();
}

// ---- system page and sub-window openers --------------------------------------

void TfrmSetTool::btnAboutClick() {
    RunRegisteredDialog("TfrmAbout");
}
void TfrmSetTool::btnAdvancedSettingsClick() {
    RunRegisteredDialog("TfrmAdvancedSettings");
}
void TfrmSetTool::btnRTCClick() {
    RunRegisteredDialog("Tfrm_RTC");
}
void TfrmSetTool::btnScreenClick() {
    RunRegisteredDialog("Tfrm_Screen");
}
void TfrmSetTool::btnSysParaClick() {
    RunRegisteredDialog("TfrmSysPara");
}

void TfrmSetTool::btnHelpClick() {
    const QString help = gAppDir + "Help.chm";
    if (!QFileInfo::exists(help)) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TfrmSetTool::btnMoreClick() {
    PMenuMore->popup(QCursor::pos() + QPoint(0, 10));
}

// ---- More and toolbar menu items of the window itself ----------------------------

void TfrmSetTool::mitemChangeCurPrtNameClick() {
    QString typed;
    if (!DebugWindows::AskText(QStringLiteral("Please Input ModelName"), QStringLiteral("ModelName:"),
                               ListModels(LocalModelList(QStringLiteral("TestMenuDefaultModel"))).value(0),
                               typed))
        return;
    QComboBox* models = ui->Combobox5;
    for (int i = 0; i < models->count(); ++i) {
        QString display, base;
        GetModelItemNames(i, display, base);
        if (display != typed) continue;
        models->setCurrentIndex(i);
        Combobox5Change();
        return;
    }
    if (gGlobalVar)
        gGlobalVar->ShowInfo(QString::fromUtf8("无此机型"));
    else
        ShowBox(MsgIcon::Information, gMsgTitle, QString::fromUtf8("无此机型"));
}

void TfrmSetTool::mitemShowFrmSetTool2Click() {
    // The alternative window picks its own model; this window's model is the
    // current one again once it closes.
    const QString model = gQarnVar ? gQarnVar->GetPrtModelName() : QString();
    const QString ftnModel = gFtnModel.get();
    struct Restore {
        QString model, ftnModel;
        ~Restore() {
            if (gQarnVar) gQarnVar->SetPrtModelName(model);
            gFtnModel.set(ftnModel);
        }
    } restore{model, ftnModel};
    // The alternative window, hosted by a dialog so that it runs modally.
    QDialog host(this);
    host.setWindowTitle(QStringLiteral("SetTool2"));
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* alt = new TfrmSetTool2(&host, false);
    layout->addWidget(alt);
    host.resize(alt->size());
    notifier().execDialog(host);
}

void TfrmSetTool::mitemTSystemClick() {
    placePage(pnlSystem);
    SetTBBS(ui->btnT_System);
}

// ---- creation -----------------------------------------------------------------

void SetProgramShutdown(std::function<void()> shutdown) {
    gProgramShutdown = std::move(shutdown);
}

void RunProgramShutdown() {
    if (gProgramShutdown) gProgramShutdown();
}

QWidget* CreateMainForm() {
    const bool alt = gGlobalVar && gGlobalVar->OemProfile && gGlobalVar->OemProfile->MainWindowSwitch == 1;
    if (alt) return new TfrmSetTool2;
    return new TfrmSetTool;
}

void CreatePortForms() {
    CreatePortDialogs();
}
