/*
 * Builds the main window, connects its pages, timers and buttons, and takes it apart again. The
 * constructor makes the forms, then the hooks, the page controllers and the tools, and runs
 * FormCreate last. A page change arrives as a toggled signal, passes through TBClick and ends in
 * placePage, whose m_currentPage later tells markCurrentPage which button to mark. Controllers
 * reach the window through callbacks in pageContext that capture it, so none may be called after
 * the window is gone. The destructor therefore ends reads and sends before it runs the destruction
 * steps.
 */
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
// A reference, not a copy: reading or writing gFreeCapacity goes straight to the shared atomic.
std::atomic<int64_t>& gFreeCapacity = gPrinterFreeBytes;

namespace {

std::function<void()> gProgramShutdown;

bool debugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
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
    // Set before anything is built, so code called during construction that goes through the
    // global already finds the window.
    frmSetTool = this;
    // The set-up gives every control the language's font later. Controls made under
    // it already take it, which spares a font change on each (a combo box builds its
    // popup list on one). The program's own font comes back once the window is made.
    struct BuildFont {
        // Initialised before the constructor body changes the application font, so it holds the
        // font to put back. The destructor does that on an exception too.
        QFont program = QApplication::font();
        explicit BuildFont(const QFont& f) { QApplication::setFont(f); }
        ~BuildFont() { QApplication::setFont(program); }
    } buildFont(ExpectedLanguageFont());
    // A font set on the window itself is inherited by its children and stays when the application
    // font is put back at the end of the constructor.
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
    // FormCreate asks the hooks for the current model, so they have to exist before it runs.
    m_hooks = NewShellHooks(*this);
    createPageControllers();
    createTools();
    SlotGuard("20200718_210901", [this] { FormCreate(); });
}

TfrmSetTool::~TfrmSetTool() {
    // The updater captures this window and uses dplConsole, so it is withdrawn before anything is
    // taken down.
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
    // The installed steps refer to pages of this window. Left in place, the next model application
    // would run on freed objects.
    releasePageSteps();
    FreePortDialogs();
    // A window made later has put itself into the global, and its entry must stay.
    if (frmSetTool == this) frmSetTool = nullptr;
}

void TfrmSetTool::destroyOnce() noexcept {
    if (m_destroyed) return;
    // Set before the work starts, so a second call, even one made from inside FormDestroy, returns
    // at once.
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
            // Showing the message can throw as well. The inner catch keeps that inside this
            // noexcept function, where an escaping exception would end the program.
            ShowBox(MsgIcon::Error, gErrTitle, CurrentExceptionText(std::current_exception()));
        } catch (...) {
        }
    }
}

// Fills the shared context first and then builds the controllers in the order they need each
// other: DownloadPages takes the finished FilesPage, and each layer of steps takes over the one
// installed before it.
void TfrmSetTool::createPageControllers() {
    MainWindowContext& c = pageContext;
    c.window = this;
    c.messageTexts = &messageTexts;
    c.paperSensorAutoPick = &paperSensorAutoPick;
    c.codePageRead = &codePageRead;
    c.codePageWrite = &codePageWrite;
    c.uiLanguageNames = &uiLanguageNames;
    c.printerLanguageNames = &printerLanguageNames;
    // The text is fetched at each call, so a controller sees a later change of gDpiText without
    // being told.
    c.dpiText = [] { return gDpiText; };
    c.secondListModel = [] { return gSecondListModel.load() != 0; };
    c.curModelNames = [this](QString& display, QString& base) { GetCurModelNames(display, base); };
    c.showDpiText = [this](const QString& text) { ShowDpiText(text); };
    // These two run on a job's worker: they touch no control.
    c.detectProtocolGen = [] { return ::DetectProtocolGen(); };
    c.refreshProtocolGenAndDpi = [](QString& dpiText) { return QueryProtocolGenAndDpi(dpiText); };
    c.applySelectedModel = [this](PortJob* within, std::function<void()> done) {
        ApplySelectedModel(within, std::move(done));
    };
    c.refreshConnectionInfo = [this] { RefreshConnectionInfo(); };
    c.showDebugError = [this](const QString& text) { ShowDebugError(text); };
    // The emulation callbacks use settingsPages, which is assigned only further down. They must
    // not be called before that, so not from the SettingsPages constructor either.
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
    // Ownership goes to the installed steps two lines on; this plain pointer is kept so that
    // releasePageSteps can recognise its own layer.
    m_settingsSteps = steps.get();
    SetModelApplySteps(std::move(steps));
    filesPage = new FilesPage(c, this);
    // Takes the SettingsSteps just installed as its previous layer, which makes the files steps
    // the outermost of the two.
    auto files = std::make_unique<FilesSteps>(*filesPage, TakeModelApplySteps());
    m_filesSteps = files.get();
    SetModelApplySteps(std::move(files));
    downloadPages = new DownloadPages(c, *filesPage, this);
    innerFontPanel = new InnerFontPanel(InnerFontPanel::Controls::Of(c), this);
}

// The pages' steps leave with the window, unless someone replaced them meanwhile.
void TfrmSetTool::releasePageSteps() noexcept {
    // The files steps lie on top and have to come off first; only then are the settings steps the
    // installed ones and the second comparison can match.
    if (m_filesSteps && &ModelApplySteps() == m_filesSteps) {
        // Keeps the layer alive to the end of the block, because releasePrevious is still called
        // on it after it has been taken out.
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
    // The form is generic because every page has its own Ui type, and the panel is a reference to
    // the member pointer, which is filled here.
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

    // One row per page: toolbar button, side button, panel. Switching, hiding and marking all work
    // from this table, so a new page needs a row here to be reachable by its buttons.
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
    // Visible child frames would all appear together with the window; a panel is shown later by
    // placePage.
    for (const auto& p : m_pages)
        p.panel->hide();
}

void TfrmSetTool::buildTimers() {
    // Intervals are in milliseconds, so Timer4's 180000 is three minutes. Only Timer2 is started
    // here; the others wait for a start call.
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
        // Both buttons of a row hand the toolbar button to TBClick, so the side button leads to
        // the same branches there.
        QToolButton* tb = p.toolbar;
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(p.toolbar), static_cast<QAbstractButton*>(p.side)}) {
            b->setCheckable(true);
            connect(b, &QAbstractButton::toggled, this, [this, tb](bool) {
                // Marking changes the checked state of buttons, which emits toggled again. Without
                // this test such a change would be taken for a page choice and call TBClick anew.
                if (m_markingPage) return;
                SlotGuard("20200718_211601", [&] { TBClick(tb); });
                // Clicking the button of the page already open unchecks it. Marking from
                // m_currentPage brings the buttons back in line with the page that is really
                // shown.
                markCurrentPage();
            });
        }
    }
    // The tag is captured as a bare pointer and read at each click, so it has to be a string
    // literal or something else that outlives the connection.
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
    // The signal gives a position inside the button while popup wants screen coordinates, hence
    // the mapping.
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
    // Registered only once dplConsole exists, since the function uses it at each call. The direct
    // call that follows gives the buttons their first state.
    SetDplConsoleButtonsUpdater([this] { dplConsole->UpdateDplConsoleButtons(); });
    dplConsole->UpdateDplConsoleButtons();
    firmwarePage = new FirmwarePage(pageContext, this);
    consolePage = new ConsolePage(pageContext, this);
    firmwareCheck = new FirmwareCheckGroup(pageContext, this);
    moreMenu = new MoreMenu(pageContext, this);
    // Only the functions that make these dialogs are handed over; no dialog is built until one of
    // them is called.
    RegisterDialog(QStringLiteral("T_frmCommandTest"), [] { return new T_frmCommandTest; });
    RegisterDialog(QStringLiteral("TfrmSysPara"), [] { return new TfrmSysPara; });
    RegisterDialog(QStringLiteral("Tfrm_Screen"), [] { return new Tfrm_Screen; });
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
    // Activation normally brings a window to the front; during a read pass it is put behind the
    // others again.
    if (settingsHooks().ReadPassRunning()) lower();
}

void TfrmSetTool::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They leave the focus where the user had it.
    if (!event->spontaneous()) FormShow();
}

void TfrmSetTool::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // This event is sent on gaining and on losing activation; the second test keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TfrmSetTool::closeEvent(QCloseEvent* event) {
    FormClose();
    // Accepted as soon as FormClose returns, so FormClose has no means of its own to keep the
    // window open by a result.
    event->accept();
}

void TfrmSetTool::FormDestroy() {
    try {
        FreeMainWindow();
    } catch (...) {
        // The error leaves with the tag of this step added, and destroyOnce turns it into a single
        // message box.
        throw LablynError(TagMessage("20200718_211401", CurrentExceptionText(std::current_exception())));
    }
}

// ---- page switching and layout ----------------------------------------------

const TfrmSetTool::PageEntry* TfrmSetTool::entryOf(QObject* button) const {
    // Either button of a row finds it. The result points into m_pages, so it is good only while
    // that table stays unchanged.
    for (const auto& p : m_pages)
        if (p.toolbar == button || p.side == button) return &p;
    return nullptr;
}

void TfrmSetTool::markCurrentPage() {
    // The font-library frame is no panel of the table, so it is checked by itself. The second test
    // is needed because two null pointers would compare equal too.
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
    // The page touches the right edge of the printer panel and shares its top: with the panel at x
    // 10 and 200 wide, the page starts at x 210.
    page->move(printer->x() + printer->width(), printer->y());
    for (const auto& p : m_pages)
        if (p.panel != page) p.panel->hide();
    if (page != fontLibFrame) fontLibFrame->hide();
    page->show();
    page->raise();
    m_currentPage = page;
}

// Does the preparation that belongs to the chosen page first, then shows it, so it comes up with
// its defaults already set. A sender that is in no row of the table changes nothing.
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
        // The order decides for a model in both lists: it gets 1. A model in neither gets 2, and
        // one found only in the version-query list keeps the value ProtocolGen already has.
        if (InBinaryParamList(model))
            ProtocolGen = 1;
        else if (!InVersionQueryList(model))
            ProtocolGen = 2;
        for (QWidget* c :
             std::initializer_list<QWidget*>{uiDFU->lU, uiDFU->pU, uiDFU->Label6, uiDFU->ProgressBar1})
            c->hide();
        // An empty box takes -1, meaning no selection. The change handler is called by hand
        // afterwards because setting an index that is already current emits no signal.
        uiDFU->ComboBox1->setCurrentIndex(uiDFU->ComboBox1->count() > 0 ? 0 : -1);
        h.ComboBox1Change();
    }
    // When fontLibraryPage() is false, the button opens the panel of its own row like any other.
    if (tb == ui->btnT_DownFontLib && fontLibraryPage()) {
        h.mitemDownFontLibClick(); // places the font-library page and marks its button
    } else {
        placePage(e->panel);
        SetTBBS(tb);
    }
    // Runs for both branches and after the page is placed, so the page is already up when its
    // reads begin.
    startPageReads(tb);
}

void TfrmSetTool::ShowDebugError(const QString& text) {
    if (debugMode()) ShowBox(MsgIcon::Error, gErrTitle, text);
}

void TfrmSetTool::Timer2Timer() {
    // Stopped before the event loop is entered below, where a further timeout could otherwise call
    // this handler again. The work is thus done once per start, about a second after the timer was
    // built.
    Timer2->stop();
    TrimWorkingSet();
    QCoreApplication::processEvents();
}

void TfrmSetTool::Timer6Timer() {
    // Makes the timer a single shot: each start gives one timeout.
    Timer6->stop();
}

// ---- system page and sub-window openers --------------------------------------

// ---- More and toolbar menu items of the window itself ----------------------------

// ---- creation -----------------------------------------------------------------

void SetProgramShutdown(std::function<void()> shutdown) {
    gProgramShutdown = std::move(shutdown);
}

void RunProgramShutdown() {
    // An empty std::function would throw when called, so without a registered shutdown this does
    // nothing.
    if (gProgramShutdown) gProgramShutdown();
}

QWidget* CreateMainForm() {
    // All three conditions must hold for the second window; a missing global object or profile, or
    // a switch other than 1, gives the standard one.
    const bool alt = gGlobalVar && gGlobalVar->OemProfile && gGlobalVar->OemProfile->MainWindowSwitch == 1;
    if (alt) return new TfrmSetTool2;
    return new TfrmSetTool;
}

void CreatePortForms() {
    CreatePortDialogs();
}
