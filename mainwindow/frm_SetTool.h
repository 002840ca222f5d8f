#pragma once
// The main window: the shell of every page. It owns the page forms, the shared
// fields and timers, switches pages and lays itself out; the pages' own work
// is reached through TShellHooks.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/MainWindowContext.h"
#include "mainwindow/ShellHooks.h"
#include "settings/RwFlags.h"
#include "settings/SettingsPages.h"
#include "settings/mdlDevData.h"
#include "tools/TestPage.h"
#include "transfer/FilesPage.h"
#include "transfer/InterfaceLock.h"

namespace Ui {
class TfrmSetTool;
class PageConfig;
class PageTest;
class PageCT;
class PageSystem;
class PageFiles;
class PageFont;
class PagePDF;
class PageRFID;
class PageInnerFont;
class PageTemplate;
class PageDFU;
} // namespace Ui

class QAbstractButton;
class ControlApplier;
enum class ReadingPage : int;
struct PageReadPlan;
struct PageReadResult;
struct TDplControlCodes;
class QFrame;
class QMenu;
class QTimer;
class QToolButton;
class QPushButton;
class TGlobalVar;
class TObj_Ult_PrtParaManage;
class TObj_Ult_DynamicParaManage;
class PrinterInfoPanel;
class DplConsoleButtons;
class FirmwarePage;
class ScreenFilePage;
class InnerFontPanel;
class DownloadPages;
class ConsolePage;
class FirmwareCheckGroup;
class MoreMenu;

class TfrmSetTool : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmSetTool(QWidget* parent = nullptr);
    ~TfrmSetTool() override;

    // The forms of the window and its pages.
    std::unique_ptr<Ui::TfrmSetTool> ui;
    std::unique_ptr<Ui::PageConfig> uiConfig;
    std::unique_ptr<Ui::PageTest> uiTest;
    std::unique_ptr<Ui::PageCT> uiCT;
    std::unique_ptr<Ui::PageSystem> uiSystem;
    std::unique_ptr<Ui::PageFiles> uiFiles;
    std::unique_ptr<Ui::PageFont> uiFont;
    std::unique_ptr<Ui::PagePDF> uiPDF;
    std::unique_ptr<Ui::PageRFID> uiRFID;
    std::unique_ptr<Ui::PageInnerFont> uiInnerFont;
    std::unique_ptr<Ui::PageTemplate> uiTemplate;
    std::unique_ptr<Ui::PageDFU> uiDFU;
    QFrame *pnlConfig = nullptr, *pnlTest = nullptr, *pnlCT = nullptr, *pnlSystem = nullptr,
           *pnlFiles = nullptr, *pnlFont = nullptr, *pnlPDF = nullptr, *pnlRFID = nullptr,
           *pnlInnerFont = nullptr, *pnlTemplate = nullptr, *pnlDFU = nullptr;
    QMenu* PMenuMore = nullptr;
    QMenu* PMenuToolBtns = nullptr; // the toolbar's popup menu; nothing pops it up
    QList<QIcon> imlTB, imlTB_Blue;

    // Design-time timers.
    QTimer *timHintTip, *timSend, *timDFU, *Timer1, *Timer2, *Timer3, *Timer4, *Timer5, *Timer6;

    // Shared fields of the pages.
    TfraDownFontLib* fontLibFrame = nullptr;
    TfraDownFirmware* firmwareFrame = nullptr;
    TfraRfidTest* rfidTestFrame = nullptr;
    std::unique_ptr<std::vector<TfraIntelligentVar*>> intelligentVarFrames;
    std::unique_ptr<TDevData> devData;
    std::unique_ptr<TLockedControls> lockedControls; // LockedControls
    RwFlagList rwFlags;
    std::unique_ptr<TObj_Ult_DynamicParaManage> dynamicParaRows;
    std::unique_ptr<TObj_Ult_PrtParaManage> dplCodeRows;
    std::unique_ptr<TObj_Ult_PrtParaManage> spareRows; // created and freed with the window, never filled
    std::unique_ptr<QStringList> charSetList, fileLoadMethodList, codePageList;
    std::unique_ptr<QStringList> modelNameList;
    bool codePageRead = true, codePageWrite = true;
    QTimer* startupTimer = nullptr;
    QTimer* dplRowsTimer = nullptr;
    QPointer<QTimer> oneShotTimer;
    int prevModelIndex = -1;
    bool modelApplyEnabled = true;
    bool firstApplyDone = false;
    bool portMemoryHeld = false;
    bool defaultsAsked = false, defaultsAccepted = true;
    bool portChangeArmed = true;
    bool paperSensorAutoPick = true;
    std::array<int, 3> fileTypeIds{0, 1, 2};
    std::array<QString, 3> uiLanguageNames, printerLanguageNames;
    TestGrid testGrid; // the function-test page's grid
    TGlobalVar* globalVar = nullptr;
    std::array<QString, 2> fontIdTexts;
    QToolButton* testPageButton = nullptr;
    QString msgPortSetDisabled; // caption of btnPortSet while it is disabled
    QByteArray consoleData;
    bool windowCentred = false;
    bool windowSizeable = false; // debug mode: the layout sets the size but does not fix it

    // Life cycle.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose() {}
    // Throws "ERRNO:20200718_211401," + the failing step's message.
    void FormDestroy();
    void InitMainWindow();
    void SetUpFromEdition();
    // The font the set-up will give the window (a guess that fixes nothing).
    QFont ExpectedLanguageFont() const;
    void InitFormFields();
    void ApplyBlueToolbarGlyphs();
    // Throws "ERRNO:<step tag>," + the caught message; the later steps do not run.
    void FreeMainWindow();
    void FreeIntelligentVarFrames();
    void FreeRfidTestFrame();
    void SizeRfidTestButton();
    void CreateRfidTestFrame();
    void CreateIntelligentVarFrames();

    // The locked-control list of the transfers.
    void AddLockedControl(QWidget* control, bool enabled);
    void ClearLockedControls();
    void LockInterface();
    void UnlockInterface();
    void btnUnlockIFaceClick();

    // Page switching and layout. The page is shown at once; what its opening
    // reads of the printer runs on a worker (pageJob) behind the busy panel
    // and is applied when the job ends. A switch while those reads run cancels
    // them and drops what they found; the new page's reads follow.
    void TBClick(QObject* sender);
    bool PageReadsRunning() const;
    class PortJob* pageJob = nullptr;
    void SetTBBS(QToolButton* button);
    void LayoutMainWindow();
    int LayoutPageBar(int widest, int buttonHeight);
    void PlaceWindowOnScreen(const QRect& area, const QSize& frame);
    void LayoutPages(int clientWidth);
    // The printer panel's width for its captions; returns how much it grew.
    int LayoutPrinterPanel();
    // The screen's available area the window keeps within.
    QRect ScreenArea() const;
    void ShowComponentSize();
    void ShowDebugError(const QString& text);
    void Timer2Timer();
    void Timer6Timer();
    // The page panel now in front, and the toolbar twin of a side button.
    QWidget* CurrentPage() const { return m_currentPage; }
    QToolButton* ToolbarTwin(QAbstractButton* sideButton) const;
    // The font-library frame as the page beside the printer panel, filling the
    // rest of the window, and its toolbar button marked.
    void mitemDownFontLibClick();
    // The font-library frame's owner callbacks: the window's controls it locks, and the unlock.
    void FontLibLockUi();
    void FontLibUnlockUi() {}

    // System page and sub-window openers.
    void btnAboutClick();
    void btnAdvancedSettingsClick();
    void btnRTCClick();
    void btnScreenClick();
    void btnSysParaClick();
    void btnHelpClick();
    void btnMoreClick();
    // More menu items that act on the window itself (the rest: moreMenu).
    void mitemChangeCurPrtNameClick();
    void mitemShowFrmSetTool2Click();
    void mitemTSystemClick();

    TShellHooks& hooks() { return *m_hooks; }
    // What the page controllers get of the window, and the settings pages.
    MainWindowContext pageContext;
    std::unique_ptr<SettingsPages> settingsPages;
    TSettingsHooks& settingsHooks() { return *settingsPages; }
    // The Files, Font and CSV pages' stored files and the storage figures (transfer/).
    FilesPage* filesPage = nullptr;
    DownloadPages* downloadPages = nullptr;

    // Tools of the printer panel and the console (tools/).
    PrinterInfoPanel* printerInfo = nullptr;
    DplConsoleButtons* dplConsole = nullptr;
    // The firmware and environment groups of the firmware page (transfer/).
    FirmwarePage* firmwarePage = nullptr;
    ScreenFilePage* screenFilePage = nullptr; // the firmware page's screen-file group
    ConsolePage* consolePage = nullptr;       // the command console page
    // The firmware version check of the system and firmware pages, and the More menu (tools/).
    FirmwareCheckGroup* firmwareCheck = nullptr;
    MoreMenu* moreMenu = nullptr;
    // The stand-alone raw command dialog; no control of the window opens it.
    void btnCCClick();
    TestPage* testPage = nullptr;
    // The inner-font panel (transfer/).
    InnerFontPanel* innerFontPanel = nullptr;
    // The DPL control-code set after a printer-language read, and the console's buttons.
    void cmbPPLChange();
    void UpdateDplConsoleButtons();

    // Port choice (frm_SetTool_Port.cpp).
    QString PortTypeText(int id) const;
    int PortTypeIndexOfText(const QString& text) const;
    void SelectPortTypeByText(const QString& text);
    void SavePortSettingForModel(const QString& model, int id);
    void PortTypeChanged();
    void cbbPortTypeChange();
    void btnPortSetClick();
    void mitemPortOpenClick();
    void mitemPortCloseClick();
    void ConnectPortControls();

    // Protocol generation and resolution (frm_SetTool_Port.cpp).
    int DetectProtocolGen();
    // Takes a resolution read on the open port over (globals and the files page).
    void ShowDpiText(const QString& text);
    int DpiValue = 203;

    // Start-up connection refresh (frm_SetTool_Startup.cpp).
    void OnStartupTimer();
    void RefreshConnectionInfo();
    void ApplyDebugModeUi();

    // Model selection (frm_SetTool_Model.cpp). Every application after the
    // first asks the printer on a worker (modelJob) with the busy panel; the
    // window applies the rest when the answer is in.
    void Combobox5Change();
    void ApplySelectedModel();
    // done: on the window's thread once the model is applied (at once when no
    // printer is asked). within: the job the printer query is a stage of.
    void ApplySelectedModel(PortJob* within, std::function<void()> done);
    // The serial tab's parity items of a model that keeps the form's list, in the language.
    void ShowParityItemsInTheLanguage();
    // f runs once the model change under way (with its printer reads) has
    // ended, at once when none is.
    void WhenModelChangeEnds(std::function<void()> f);
    bool ModelChangeRunning() const;
    class PortJob* modelJob = nullptr;  // the model's and the start-up's printer reads
    class PortGate* portGate = nullptr; // greys the model and language choices while a job holds the port
    void GetCurModelNames(QString& displayName, QString& baseName) const;
    void GetModelItemNames(int index, QString& displayName, QString& baseName) const;

    // Language application (frm_SetTool_Language.cpp).
    void ApplyLanguage();
    void ChangeLanguage();
    void cbbLanguageListChange();
    void Di0();
    QStringList langIdList;               // language ids behind the items of cbbLanguageList
    QHash<QString, QString> messageTexts; // the window's message-text slots, by key
    // Model-dependent control rules first..last on this window (frm_SetTool_Rules.cpp);
    // names of controls the forms do not have yet are returned.
    QStringList ApplyModelControls(int first, int last);
    // Ties each address group of the Ethernet and Wi-Fi pages to one IP-input
    // helper (the one-shot step after a model change); a group keeps its helper.
    void CreateIpInputHelpers();
    // The selected model is applied again (after a change of language).
    void ModelChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct PageEntry {
        QToolButton* toolbar;
        QPushButton* side;
        QWidget* panel;
    };
    void buildPages();
    void buildMenu();
    void buildTimers();
    void connectButtons();
    void createTools();
    void placePage(QWidget* page);
    // The page's opening reads, by its toolbar button (none for a page that reads nothing).
    std::optional<ReadingPage> readingPageOf(QToolButton* button) const;
    // The font-library button shows the font-library page (else the inner-font panel).
    bool fontLibraryPage() const;
    void startPageReads(QToolButton* button, bool quiet = false);
    void pageReadsEnded(const PageReadPlan& plan, const PageReadResult& result);
    QToolButton* m_readsButton = nullptr; // the page whose reads run
    QToolButton* m_nextReads = nullptr;   // the page whose reads follow the cancelled ones
    // The printer language and its DPL control codes read on a job's worker,
    // given to the Files page's language step in place of its own reads.
    void applyPrinterLanguageRead(const std::optional<QString>& language, const TDplControlCodes& codes);

    const PageEntry* entryOf(QObject* button) const;
    void destroyOnce() noexcept;
    void createPageControllers();
    void releasePageSteps() noexcept;

    // The model change's steps after the model is applied, and its end.
    void afterModelApplied();
    void modelChangeEnded();
    void applyModelRest(const QString& display, const QString& base);
    // The sections of the model application (frm_SetTool_Model.cpp).
    void applyModelNames(QString& display, QString& base);
    void applyModelPorts(const QString& display, const QString& base);
    void queryProtocolGen(PortJob* within, const QString& display, const QString& base,
                          std::function<void()> done);
    void applyModelPageRules(const QString& display, const QString& base);
    void loadFactoryDefaults(const QString& display);
    void applyModelLayoutRules(const QString& base);

    // The sections of the language application (frm_SetTool_Language.cpp).
    class LanguageFile;
    static QString languageTitle(const LanguageFile& lf, bool debug);
    QStringList applyCaptionTable(ControlApplier& applier, const LanguageFile& lf);
    void fillLanguageCombo(const LanguageFile& lf, bool debug);
    void applyMessageTexts(const LanguageFile& lf);
    void fillModelComboOnce(const LanguageFile& lf);
    void applyFramesLanguage(const LanguageFile& lf);
    QStringList applyFirmwareCheckLanguage(ControlApplier& applier, const LanguageFile& lf, bool debug);
    void selectModelAfterLanguage(bool debug);
    bool m_modelChanging = false;
    std::vector<std::function<void()>> m_afterModelChange;

    std::unique_ptr<TShellHooks> m_hooks;
    class SettingsSteps* m_settingsSteps = nullptr;
    class FilesSteps* m_filesSteps = nullptr;
    std::vector<PageEntry> m_pages;
    QWidget* m_currentPage = nullptr;
    bool m_destroyed = false;
    bool m_langComboConnected = false;
    bool m_markingPage = false; // the page marks are being set, no page is being chosen
    // Marks the button of the page in front (after a page opener that stopped early).
    void markCurrentPage();
    bool m_defLangIdApplied = false;
};

extern TfrmSetTool* frmSetTool;

// Creates the main window of the edition and the port dialogs, once the
// language and the model catalogue are loaded.
QWidget* CreateMainForm();
// The program-wide folders, language file name and edition values that either
// main window sets up when it starts first.
void SetProgramFoldersAndEdition();
void CreatePortForms();
// The screen area the window lays itself out for (tests; a null area: the screen's own).
void SetScreenAreaOverride(const QRect& area);
// The program-wide shut-down the main window runs as it goes (start-up registers
// it); without one, closing the window frees only the window's own objects.
void SetProgramShutdown(std::function<void()> shutdown);
void RunProgramShutdown();

// Program-wide values set by the window's set-up.
#include <atomic>
#include <cstdint>
extern QString gCbtBmpPath;
extern QString gCbtPngPath;
extern bool gGlobalsReady;
// The current model belongs to the second printer list (non-zero = true).
extern std::atomic<int32_t> gSecondListModel;
// Set by the first model change of the window.
extern bool gFirstModelChangeDone;
// The second printer list of the edition profile (language application).
extern QString gSecondModelList; // set once a main window's program-wide set-up has run
// The printer's free storage: the one figure the transfers check (gPrinterFreeBytes).
extern std::atomic<int64_t>& gFreeCapacity;
// Point size of the company introduction label for a language and model.
int CompanyIntroFontSize(const QString& langId, const QString& model);
