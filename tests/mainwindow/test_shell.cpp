// The main window's start-up, page switching, layout, openers and shut-down,
// offscreen, against a program folder of the test's own.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/IniFile.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "startup/uAppCreateF.h"
#include "tools/TestPage.h"
#include "tools/TfraIntelligentVar.h"
#include "transfer/DownloadDialogs.h"
#include "transfer/TfraDownFontLib.h"
#include <QElapsedTimer>

#include "ui_PageConfig.h"
#include "ui_PageSystem.h"
#include "ui_PageTest.h"
#include "ui_frm_SetTool.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Hooks a test can steer: the printer-create result and a failing font-library frame.
struct TestHooks : TShellHooks {
    using TShellHooks::TShellHooks;
    // Zero passes the call on to the real hooks. Another value is returned as the result without
    // creating a printer, which is how a test gets a start without a handle.
    int createResult = 0;
    bool failFontLibStop = false;
    int CreatePrinter(const QString& name) override {
        if (createResult != 0) return createResult;
        return TShellHooks::CreatePrinter(name);
    }
    // Defined below because it creates a FailingFontLib, which has to be declared first.
    TfraDownFontLib* NewFontLibFrame() override;
};

// Its stop step throws. The window calls that step while it is being destroyed, so a test can see
// how a failure in the shut-down is reported.
struct FailingFontLib : TfraDownFontLib {
    void StopType2Download() override { throw LablynError("boom"); }
};

TfraDownFontLib* TestHooks::NewFontLibFrame() {
    if (failFontLibStop) return new FailingFontLib;
    return TShellHooks::NewFontLibFrame();
}

// SetUp prepares the folders, globals and hooks but does not open the window. A test first changes
// what the start-up reads, such as the index file, the command line or the hook settings, and then
// calls start().
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        // The command line is program-wide, so it is kept here and put back in TearDown.
        savedArgs = gCommandLineArgs;
        gCommandLineArgs = {"lablyn"};
        gNotFactory = 1;
        gTestedRun = 0;
        gDebugAsked = gDebugAnswer = false;
        const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
        // The tests rewrite UtilityLanguage.ini and add files, so they work on a copy in a
        // temporary folder and leave the source tree as it is. A failed copy ends the set-up, and
        // the test body is then not run.
        for (const QString& f : data.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(f), app.file(f)));
        // The shell on its own: no model to apply, so no model rules hide pages.
        ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", ""));
        SetAppFolderOverride(app.path());
        SetMarkerRoot(markers.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        // The lambda runs when a window asks for its hooks and copies the fixture's settings at
        // that moment, so createResult and failFontLibStop have to be set before start(). It holds
        // a pointer to the fixture and is therefore removed in TearDown.
        SetShellHooksFactory([this](TfrmSetTool& w) {
            auto h = std::make_unique<TestHooks>(w);
            h->createResult = createResult;
            h->failFontLibStop = failFontLibStop;
            return h;
        });
    }
    void TearDown() override {
        SetScreenAreaOverride({});
        // Deleting a null pointer does nothing. A test that has deleted the window itself must set
        // the pointer to null, or the window would be deleted twice here.
        delete window;                       // runs the program-wide shut-down
        if (gGlobalVar) FreeGlobalObjects(); // after a failed window clean-up
        SetShellHooksFactory(nullptr);
        ClearCmdWordReplacements();
        // The printer handle is not tied to the window's life. Tests that start more than once
        // release it between their rounds in the same way.
        if (gPrinterHandle.load()) PrtLibDestroy();
        gPortString = "USB";
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        gCommandLineArgs = savedArgs;
        gNotFactory = 1;
        gDebugAsked = gDebugAnswer = false;
        QApplication::setApplicationDisplayName({});
    }
    // The ASSERTs return from this helper alone. The cast gives null when the start-up hands back
    // something other than the main window, and that fails the test here.
    void start() {
        QWidget* w = RunStartup(CurrentLifecycle());
        window = qobject_cast<TfrmSetTool*>(w);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(frmSetTool, window);
    }
    template <class T> T* child(const char* name) {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Asks whether the control itself was hidden, not whether it is on the screen, so it also
    // works in tests that do not show the window.
    bool shown(const char* name) { return !child<QWidget>(name)->isHidden(); }
    // Has to come before start() to take effect, because the index file is read during the
    // start-up.
    void writeIndex(const char* key, const QString& value) {
        ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", key, value));
    }

    // As members, the folders are removed after TearDown has finished, so they still exist while
    // the window shuts down.
    TempDir app, markers, local;
    RecordingNotifier rec;
    TfrmSetTool* window = nullptr;
    QStringList savedArgs;
    int createResult = 0;
    bool failFontLibStop = false;
};

} // namespace

TEST_F(Shell, StartsOnTheSettingsPage) {
    start();
    // isVisible is true only for a widget whose parents are shown as well, so the page checks
    // below need the window on the screen.
    window->show();
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(window->CurrentPage(), window->pnlConfig);
    EXPECT_TRUE(window->pnlConfig->isVisible());
    EXPECT_TRUE(window->ui->btnT_Config->isChecked());
    EXPECT_EQ(window->uiConfig->stbSS->currentWidget(), window->uiConfig->tabComSet);
    EXPECT_FALSE(window->ui->pagecA->isVisible());
    EXPECT_FALSE(window->ui->pnlWaiting->isVisible());
    EXPECT_FALSE(window->ui->pnlReading->isVisible()); // only while a read-all pass runs
    EXPECT_TRUE(gGlobalsReady);
    EXPECT_EQ(gAppDir, app.path());
    EXPECT_EQ(gLangDir, app.path());
    EXPECT_EQ(gCbtPngPath, app.file("CBT.png"));
    EXPECT_EQ(gUnitText, "mm");
    EXPECT_NE(gPrinterHandle.load(), nullptr);
    EXPECT_EQ(gLastPortError.load(), 0);
    ASSERT_TRUE(gQarnVar && gQarnVar->DevPrt);
    // LibReady goes with the handle: 1 here, where a printer was created, and 0 in the test where
    // the creation fails.
    EXPECT_EQ(gQarnVar->DevPrt->LibReady.load(), 1);
    EXPECT_EQ(gQarnVar->DevPrt->Handle.load(), gPrinterHandle.load());
    EXPECT_TRUE(window->startupTimer->isActive());
    EXPECT_EQ(window->startupTimer->interval(), 500);
    // SetUp emptied the printer list, so no model has been chosen yet.
    EXPECT_EQ(window->prevModelIndex, -1);
    EXPECT_EQ(window->uiLanguageNames[0], "TSPL");
    EXPECT_EQ(window->printerLanguageNames[0], "TSC");
    EXPECT_EQ(window->testGrid.rowHeight, window->uiTest->btnConfigPage->height());
    EXPECT_EQ(window->uiTest->btnRfidTest->size(), window->uiTest->btnCalibrateSensor->size());
    EXPECT_TRUE(window->fontLibFrame->ProgressFormCreated());
    EXPECT_FALSE(window->uiSystem->btnHelp->isEnabled()) << "no Help.chm";
}

TEST_F(Shell, DesignTimersHaveTheirIntervalsAndOnlyTimer2Runs) {
    // Started before the window so that the time measured covers the whole start-up and cannot be
    // shorter than the time Timer2 has had.
    QElapsedTimer clock;
    clock.start();
    start();
    // Timer2 is a one-shot of 1 s: on a loaded machine the start-up can outlast it.
    const bool timer2MayHaveRun = clock.elapsed() >= 1000;
    const struct {
        const char* name;
        int interval;
        bool active;
    } timers[] = {{"timHintTip", 3000, false}, {"timSend", 1000, false}, {"timDFU", 1, false},
                  {"Timer1", 10, false},       {"Timer2", 1000, true},   {"Timer3", 10, false},
                  {"Timer4", 180000, false},   {"Timer5", 10, false},    {"Timer6", 1, false}};
    for (const auto& t : timers) {
        QTimer* timer = child<QTimer>(t.name);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), t.interval) << t.name;
        // Leaves out just the running check, and just when Timer2 has already stopped after a slow
        // start. Its interval has been checked by then.
        if (timer == window->Timer2 && timer2MayHaveRun && !timer->isActive()) continue;
        EXPECT_EQ(timer->isActive(), t.active) << t.name;
    }
    // Started again because it may have fired already. Calling the handler directly then shows
    // that the handler stops the timer, with no wait for the second to pass.
    window->Timer2->start();
    window->Timer2Timer();
    EXPECT_FALSE(window->Timer2->isActive()) << "the working set is trimmed once";
    window->Timer6->start();
    window->Timer6Timer();
    EXPECT_FALSE(window->Timer6->isActive());
}

TEST_F(Shell, MissingPrinterHandleShowsOneBoxAndTheWindowStillOpens) {
    createResult = -3;
    // Announced before start() because the box comes up during the start-up.
    rec.expect();
    start();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(rec.boxes[0].title, gErrTitle);
    // Makes sure the comparison below includes a real message; with an empty text it would accept
    // a box that says no more than \":-3\".
    EXPECT_FALSE(gErrTexts.CreatePrinter.isEmpty());
    EXPECT_EQ(rec.boxes[0].text, gErrTexts.CreatePrinter + ":-3");
    EXPECT_EQ(gLastPortError.load(), -3);
    ASSERT_TRUE(gQarnVar && gQarnVar->DevPrt);
    EXPECT_EQ(gQarnVar->DevPrt->LibReady.load(), 0);
    window->show();
    EXPECT_EQ(window->CurrentPage(), window->pnlConfig);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Shell, FactoryModeShowsAndEnablesTheFactoryControls) {
    // The plain round comes first, so controls that show in the second round owe it to the command
    // line.
    for (bool factory : {false, true}) {
        SCOPED_TRACE(factory ? "factory" : "plain");
        gCommandLineArgs = factory ? QStringList{"lablyn", "-Factory"} : QStringList{"lablyn"};
        start();
        EXPECT_EQ(shown("Button9"), factory);
        EXPECT_EQ(shown("Button11"), factory);
        EXPECT_EQ(shown("chkRwFlag_EthMacAddr"), factory);
        EXPECT_EQ(shown("btnSwtToTstPgm"), factory);
        EXPECT_FALSE(child<QCheckBox>("chkRwFlag_EthMacAddr")->isChecked());
        EXPECT_EQ(child<QLineEdit>("txtNO")->isEnabled(), factory);
        // The last start-up step locks the MAC edits; in factory mode their
        // visible flag unlocks them.
        for (int i = 1; i <= 6; ++i)
            EXPECT_FALSE(child<QLineEdit>(QString("txtIP_MAC%1").arg(i).toLatin1())->isEnabled()) << i;
        // Ticked in both rounds. In the plain round the box is hidden, but setting it from code
        // still works and still has to unlock the six edits.
        child<QCheckBox>("chkRwFlag_EthMacAddr")->setChecked(true);
        for (int i = 1; i <= 6; ++i) {
            QLineEdit* mac = child<QLineEdit>(QString("txtIP_MAC%1").arg(i).toLatin1());
            EXPECT_TRUE(mac->isEnabled()) << i;
            EXPECT_FALSE(mac->isReadOnly()) << i;
        }
        delete window;
        window = nullptr;
        if (gPrinterHandle.load()) PrtLibDestroy();
        // The factory round may have changed this global, so it goes back to the value SetUp gives
        // it.
        gNotFactory = 1;
    }
}

TEST_F(Shell, NoAboutKeyDecidesTheAboutPanel) {
    // The value works the other way round from the key's name: \"1\" shows the panel. Zero, an
    // empty value and a word such as \"yes\" hide it, so the value is not read as a general yes or
    // no.
    const struct {
        const char* value;
        bool visible;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeIndex("_NoAbout", c.value);
        // A full restart per value, because the key is read when the window is built.
        start();
        EXPECT_EQ(shown("pnlAbout"), c.visible);
        delete window;
        window = nullptr;
        if (gPrinterHandle.load()) PrtLibDestroy();
    }
}

TEST_F(Shell, HelpButtonFollowsTheHelpFile) {
    // The file has to be there before the start, which is when the button's state is decided.
    app.write("Help.chm", "x");
    start();
    EXPECT_TRUE(window->uiSystem->btnHelp->isEnabled());
}

TEST_F(Shell, TitleComesFromTheIndexFileOrTheProfile) {
    writeIndex("_AppTitle", "Fixture Title");
    start();
    EXPECT_EQ(QApplication::applicationDisplayName(), "Fixture Title");
    TOemClass* profile = gGlobalVar->OemProfile;
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->AppTitle, "Fixture Title") << "kept as the profile's title";

    // The index file still says \"Fixture Title\". With the switch on, the profile's own title has
    // to win over it in the second set-up.
    profile->AppTitleSwitch = 1;
    profile->AppTitle = "Edition Title";
    rec.allowAll(); // a second set-up applies the model again: no printer, its box
    window->SetUpFromEdition();
    EXPECT_EQ(QApplication::applicationDisplayName(), "Edition Title");
}

TEST_F(Shell, DebugMarkerTurnsTheDplWordsIntoControlCodes) {
    const QStringList words = {"soh_code", "stx_code", "cr_code", "cntby_code"};
    start();
    // Without the marker a word stands for itself in quotes, so soh_code comes back as
    // \"soh_code\".
    for (const QString& w : words)
        EXPECT_EQ(CmdWord(w.toLatin1()), "\"" + w.toLatin1() + "\"");
    delete window;
    window = nullptr;
    PrtLibDestroy();

    QDir().mkpath(MarkerFolderPath());
    QFile marker(MarkerFolderPath() + "kvorn47316952841756.txt");
    // The file is created and closed without content; its presence is enough to change the words
    // at the next start.
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    rec.expect(MsgAnswer::Cancel); // the debug-mode question; no debug mode
    start();
    ASSERT_EQ(rec.boxes.size(), 1u);
    // With the marker the four words come out as the same quoted text. The replacements are
    // program-wide, which is why TearDown clears them.
    for (const QString& w : words)
        EXPECT_EQ(CmdWord(w.toLatin1()), "\"control_codes\"") << w.toStdString();
}

TEST_F(Shell, EveryToolbarAndSideButtonShowsItsPage) {
    sim::PrinterSim printer{sim::kBare};
    sim::loadDefaultState(printer);
    ASSERT_TRUE(printer.start(0));
    start();
    gPortString = printer.portString();
    window->show();
    Ui::TfrmSetTool& u = *window->ui;
    const struct {
        QToolButton* toolbar;
        QPushButton* side;
        QWidget* page;
    } table[] = {
        {u.btnT_Config, u.btnT2_Config, window->pnlConfig},
        {u.btnT_Fonts, u.btnT2_Fonts, window->pnlFont},
        {u.btnT_Files, u.btnT2_Files, window->pnlFiles},
        {u.btnT_Test, u.btnT2_Test, window->pnlTest},
        {u.btnT_CT, u.btnT2_CT, window->pnlCT},
        {u.btnT_DFU, u.btnT2_DFU, window->pnlDFU},
        {u.btnT_DownFontLib, u.btnT2_DownFontLib, window->pnlInnerFont}, // no model chosen
        {u.btnT_DownPDF, u.btnT2_DownPDF, window->pnlPDF},
        {u.btnT_DownloadCSV, u.btnT2_DownloadCSV, window->pnlTemplate},
        {u.btnT_DownloadRFID, u.btnT2_DownRFID, window->pnlRFID},
        {u.btnT_System, u.btnT2_System, window->pnlSystem},
    };
    // From each page to each other, by toolbar and by side bar.
    for (const auto& row : table) {
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(row.toolbar), static_cast<QAbstractButton*>(row.side)}) {
            SCOPED_TRACE(b->objectName().toStdString());
            // Moves to another page first, so that the click has to switch. Config cannot be its
            // own starting point and is therefore reached from System.
            window->TBClick(u.btnT_Config == row.toolbar ? u.btnT_System : u.btnT_Config);
            const int64_t freeBefore = gFreeCapacity.load();
            b->click();
            EXPECT_EQ(window->CurrentPage(), row.page);
            EXPECT_TRUE(row.page->isVisible());
            for (const auto& other : table) {
                if (other.page != row.page) {
                    EXPECT_FALSE(other.page->isVisible()) << other.page->objectName().toStdString();
                }
                // The toolbar button is checked for its page even when the click came from the
                // side bar, and the other toolbar buttons are released.
                EXPECT_EQ(other.toolbar->isChecked(), other.toolbar == row.toolbar);
            }
            // A page starts at the right edge of the printer panel and at the same height.
            EXPECT_EQ(row.page->pos(), QPoint(u.pnlPrinter->x() + u.pnlPrinter->width(), u.pnlPrinter->y()));
            // The page's reads of the printer run behind it.
            ASSERT_TRUE(SpinUntil([&] { return !window->PageReadsRunning(); }));
            EXPECT_FALSE(u.pnlWaiting->isVisible()) << "busy panel hidden again";
            EXPECT_EQ(window->ToolbarTwin(row.side), row.toolbar);
            // The firmware page sets no figure of its own: the printer's last one stays.
            if (row.page == window->pnlDFU) {
                EXPECT_EQ(gFreeCapacity.load(), freeBefore);
            }
        }
    }
    EXPECT_EQ(window->testPageButton, u.btnT_Test);
    // The figure was filled by the pages visited on the way and has to match what the simulator
    // reports about itself.
    EXPECT_EQ(gFreeCapacity.load(), int64_t(printer.freeBytes()));
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_FALSE(PortHolder::instance().held());
    // The simulator is a local and is gone before TearDown deletes the window, so no read may
    // still be using it here.
    printer.stop();
}

TEST_F(Shell, PageWithADeadPortShowsTheOpenBoxAndStillOpens) {
    start();
    gPortString = "NET,127.0.0.1,1"; // nothing listens there
    rec.allowAll();
    window->TBClick(window->ui->btnT_Fonts);
    // Checked once before the reads have ended and once after, so neither the wait nor the failed
    // open keeps the page away or switches it back.
    EXPECT_EQ(window->CurrentPage(), window->pnlFont);
    ASSERT_TRUE(SpinUntil([&] { return !window->PageReadsRunning(); }));
    // One box for the page, however many reads would have needed the port.
    EXPECT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(window->CurrentPage(), window->pnlFont);
    EXPECT_FALSE(window->ui->pnlWaiting->isVisible());
}

TEST_F(Shell, BusyPanelIsHiddenBeforeAnyBoxOpens) {
    start();
    gPortString = "NET,127.0.0.1,1"; // nothing listens there
    rec.allowAll();
    // Sees whether the panel is up at the moment a box opens.
    struct Spy : Notifier {
        Notifier* inner = nullptr;
        QWidget* panel = nullptr;
        std::vector<bool> panelUp;
        MsgAnswer show(const MsgRequest& r) override {
            panelUp.push_back(!panel->isHidden());
            return inner->show(r);
        }
        int execDialog(QDialog& d) override {
            panelUp.push_back(!panel->isHidden());
            return inner->execDialog(d);
        }
    } spy;
    spy.inner = &rec;
    spy.panel = window->ui->pnlWaiting;
    // The spy is a local, so the notifier it replaces is kept and put back before the test ends.
    Notifier* previous = setNotifier(&spy);
    Ui::TfrmSetTool& u = *window->ui;
    for (QToolButton* page :
         {u.btnT_Fonts, u.btnT_Files, u.btnT_DownPDF, u.btnT_DownloadCSV, u.btnT_DownloadRFID}) {
        window->TBClick(page);
        // The failing open happens behind the page, so its box has to come up before the next page
        // is opened.
        ASSERT_TRUE(SpinUntil([&] { return !window->PageReadsRunning(); }));
    }
    setNotifier(previous);
    // Five pages with a dead port give at least five boxes. Without this check the loop below
    // would also pass if no box had opened.
    EXPECT_GE(spy.panelUp.size(), 5u) << "each page's open box";
    for (size_t i = 0; i < spy.panelUp.size(); ++i)
        EXPECT_FALSE(spy.panelUp[i]) << "box " << i << " opened over the busy panel";
    EXPECT_TRUE(u.pnlWaiting->isHidden());
}

TEST_F(Shell, LayoutUsesToolbarOrSideBarByLanguage) {
    start();
    SetScreenAreaOverride(QRect(0, 0, 1600, 1200));
    Ui::TfrmSetTool& u = *window->ui;
    // In this test 1033 gives the toolbar and 1049 the side bar; the layout reads the language
    // when it is called.
    gLangId = "1033";
    window->LayoutMainWindow();
    EXPECT_FALSE(u.tlbUtility->isHidden());
    EXPECT_TRUE(u.pnlUtility->isHidden());
    EXPECT_GE(window->width(), 842);
    const int printerTop = u.pnlPrinter->y();
    EXPECT_EQ(printerTop, u.tlbUtility->height() + 2);
    // The window is moved off its first place by 37 and 21 pixels. A second layout that centred it
    // again would bring it back and fail the position check below.
    const QPoint placed = window->pos() + QPoint(37, 21);
    window->move(placed);

    gLangId = "1049";
    // The model's rules hide some page buttons; this checks the places of all of them.
    for (QPushButton* b : u.pnlUtility->findChildren<QPushButton*>())
        b->show();
    window->LayoutMainWindow();
    EXPECT_TRUE(u.tlbUtility->isHidden());
    EXPECT_FALSE(u.pnlUtility->isHidden());
    // One bar height in every language: the printer panel does not move down.
    EXPECT_EQ(u.pnlUtility->height(), u.tlbUtility->height());
    EXPECT_EQ(u.pnlPrinter->y(), printerTop);
    // The least widths from left to right, in the same order as the buttons in the next list.
    const int widths[] = {96, 96, 96, 120, 120, 92, 216, 120, 120, 120, 92};
    QPushButton* side[] = {u.btnT2_Config,      u.btnT2_Fonts,    u.btnT2_Files,       u.btnT2_Test,
                           u.btnT2_CT,          u.btnT2_DFU,      u.btnT2_DownFontLib, u.btnT2_DownPDF,
                           u.btnT2_DownloadCSV, u.btnT2_DownRFID, u.btnT2_System};
    int x = 0;
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(side[i]->x(), x) << i;
        EXPECT_GE(side[i]->width(), widths[i]) << i; // the language's width, wider where the caption needs it
        EXPECT_EQ(side[i]->height(), u.btnT_Config->height()) << i;
        // Buttons follow one another with a gap of one pixel. When the first is exactly 96 wide
        // the second starts at 97, and a wider caption moves the rest to the right.
        x += side[i]->width() + 1;
    }
    // After the last button x includes one gap too many, hence the minus one.
    EXPECT_GE(window->width(), x - 1);
    EXPECT_EQ(window->height(), u.pnlPrinter->y() + u.pnlPrinter->height() + 6);
    EXPECT_EQ(window->pos(), placed) << "centred only at the first layout";
    EXPECT_EQ(window->pnlConfig->x(), u.pnlPrinter->x() + u.pnlPrinter->width());
    EXPECT_EQ(window->pnlConfig->x() + window->pnlConfig->width(), window->width());

    // A screen without room for the language's widths: the bar keeps to the
    // screen with whole captions, and the window stays on it.
    SetScreenAreaOverride(QRect(0, 0, 1024, 768));
    window->LayoutMainWindow();
    // QRect::right() is the left edge plus the width minus one, so a screen of 1024 pixels ends at
    // 1023.
    EXPECT_LE(window->frameGeometry().right(), 1023);
    EXPECT_GE(window->frameGeometry().left(), 0);
    for (QPushButton* b : side) {
        const QFontMetrics fm = b->fontMetrics();
        // A caption may have several lines, and the longest one decides whether the text fits.
        for (const QString& line : b->text().split('\n'))
            EXPECT_LT(fm.horizontalAdvance(line), b->width()) << b->objectName().toStdString();
        EXPECT_LE(b->geometry().right(), window->width()) << b->objectName().toStdString();
    }
    SetScreenAreaOverride({});
}

TEST_F(Shell, IntelligentVariableRowsAreNumberedFromTheTop) {
    start();
    ASSERT_TRUE(window->intelligentVarFrames);
    const auto& frames = *window->intelligentVarFrames;
    // The count is asserted before the frames are used by index.
    ASSERT_EQ(frames.size(), 10u);
    const int h = frames[0]->height();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(frames[i]->VarNo(), i + 1);
        // Rows are 4 pixels apart and begin 8 pixels from the top. If a row were 30 high, the
        // first would stand at 8, the second at 42 and the third at 76.
        EXPECT_EQ(frames[i]->pos(), QPoint(4, i * (h + 4) + 8));
        // The rows sit on the scroll area's content widget, so their positions count from the top
        // of the content and do not change with scrolling.
        EXPECT_EQ(frames[i]->parentWidget(), window->uiConfig->sboxIntelligentVar->widget());
        EXPECT_EQ(frames[i]->ValueEdit()->maxLength(), 16);
    }
}

TEST_F(Shell, OpenersRunRegisteredDialogsAndFreeThem) {
    start();
    // A QPointer becomes null when its object is deleted, which lets the test see that the opener
    // has freed the dialog.
    QPointer<QDialog> made;
    int runs = 0;
    RegisterDialog("Tfrm_RTC", [&] {
        auto* d = new QDialog;
        made = d;
        return d;
    });
    rec.onDialog([&](QDialog& d) {
        ++runs;
        // Without a parent nothing else would delete the dialog, so the opener has to do it.
        EXPECT_EQ(d.parent(), nullptr);
        return 1;
    });
    window->uiConfig->btnRTC->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(made.isNull()) << "freed after it was shown";

    RegisterDialog("TfrmSysPara", [&] {
        auto* d = new QDialog;
        made = d;
        return d;
    });
    // The exception leaves the running dialog through the opener, which still has to free it
    // before the slot turns the exception into a box.
    rec.onDialog([](QDialog&) -> int { throw LablynError("dialog failed"); });
    rec.expect(); // the slot's error box
    window->uiSystem->btnSysPara->click();
    EXPECT_TRUE(made.isNull()) << "freed also when an exception passes";
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains("dialog failed"));

    RegisterDialog("TfrmAbout", nullptr);
    window->uiSystem->btnAbout->click(); // nothing registered: nothing happens
    // The two are the clock dialog and the one that threw. The unregistered About dialog adds
    // none.
    EXPECT_EQ(rec.dialogsRun, 2);
    // The registered functions refer to locals of this test, so they are taken out before those
    // locals are gone.
    RegisterDialog("Tfrm_RTC", nullptr);
    RegisterDialog("TfrmSysPara", nullptr);
}

TEST_F(Shell, TheClockButtonOpensThePrinterClockOfTheTools) {
    start();
    QString opened;
    rec.onDialog([&](QDialog& d) {
        // The class name shows which dialog really opened, where the registered name alone would
        // not.
        opened = QString::fromLatin1(d.metaObject()->className());
        return 0;
    });
    window->uiConfig->btnRTC->click();
    EXPECT_EQ(opened, "Tfrm_RTC");
    for (const char* name : {"TfrmDisplayLang", "TForm33", "TForm26"})
        EXPECT_TRUE(DialogRegistered(name)) << name;
}

TEST_F(Shell, TheProductionLineButtonOpensTheIdentityDialog) {
    start();
    QString opened;
    // Set before the click, because the dialog opens later from the event loop and needs its
    // answer then.
    rec.onDialog([&](QDialog& d) {
        opened = QString::fromLatin1(d.metaObject()->className());
        return 0;
    });
    window->uiConfig->Button9->click();
    // The generation is asked on a worker first; the dialog opens after.
    ASSERT_TRUE(SpinUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, "TForm5");
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Shell, FailureWhileStoppingTheFontLibraryIsReportedWithBothTags) {
    // Set before start(), since the window gets its font-library frame while it is being built.
    failFontLibStop = true;
    start();
    rec.expect();
    // The exception must not leave the destructor. It is caught during the shut-down and shown as
    // the box expected above.
    delete window;
    window = nullptr;
    ASSERT_EQ(rec.boxes.size(), 1u);
    // The outer level's tag comes first, then the inner one's, and the thrown text stands last.
    EXPECT_EQ(rec.boxes[0].text, "ERRNO:20200718_211401,ERRNO:20200718_211001,boom");
    EXPECT_EQ(frmSetTool, nullptr);
    // Because the globals are still there, TearDown frees them itself in this case.
    EXPECT_NE(gGlobalVar, nullptr) << "the later steps did not run";
}

TEST_F(Shell, ClosingRunsTheProgramWideShutDownOnce) {
    start();
    EXPECT_NE(gGlobalVar, nullptr);
    // Closing and then deleting are two ways into the shut-down. The empty box list shows that
    // going through both raises no error.
    window->close();
    delete window;
    window = nullptr;
    EXPECT_EQ(gGlobalVar, nullptr);
    EXPECT_EQ(gConstLangV, nullptr);
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Shell, LogoIsShownStretchedAndClearedFirstForTheLogoLessModel) {
    const QString logoLess = ListModels(LocalModelList("LogoLessModel")).value(0);
    const QString other = ListModels(LocalModelList("BlueToolbarModel")).value(0);
    ASSERT_FALSE(logoLess.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(QDir().mkpath(app.file("icon")));
    ASSERT_TRUE(picture.save(app.file("icon/logo.png"), "PNG"));
    // The name says picture but the content is plain text, so loading it fails.
    app.write("icon/broken.png", "not a picture");
    // The three cases are the special model with an unreadable file, where the old picture goes;
    // another model with the same file, where it stays; and the special model with a good file,
    // which replaces it.
    const struct {
        const QString& model;
        const char* file;
        bool keepsEarlierPicture; // only when nothing new could be shown
    } cases[] = {{logoLess, "broken.png", false}, {other, "broken.png", true}, {logoLess, "logo.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model.toStdString() + " " + c.file);
        writeIndex("_PrinterList", c.model);
        start();
        // The list names a single model, and the start has to have applied it, or the case would
        // test the wrong one.
        ASSERT_EQ(window->hooks().CurrentModel(), c.model);
        TOemClass* profile = gGlobalVar->OemProfile;
        profile->LogoSwitch = 1;
        profile->LogoFile = c.file;
        // The profile's own clearing is off, so an old picture that disappears was removed because
        // of the model.
        profile->ClearLogoOnFailure = 0;
        QLabel* image = window->uiSystem->Image1;
        const QSize labelSize = image->size();
        // A red picture of 8 by 8 is put in first, so that kept, cleared and replaced can be told
        // apart afterwards.
        QPixmap earlier(8, 8);
        earlier.fill(Qt::red);
        image->setPixmap(earlier);
        rec.allowAll(); // a second set-up applies the model again: no printer, its box
        window->SetUpFromEdition();
        if (QString(c.file) == "logo.png") {
            // The picture keeps its own 40 by 20 pixels; the stretching is done by the label when
            // it draws.
            EXPECT_EQ(image->pixmap().size(), QSize(40, 20));
            EXPECT_TRUE(image->hasScaledContents());
            EXPECT_EQ(image->size(), labelSize) << "the label keeps its size";
        } else {
            EXPECT_EQ(!image->pixmap().isNull(), c.keepsEarlierPicture);
        }
        delete window;
        window = nullptr;
        // Boxes are unexpected again from here, so the next round's start-up is checked as
        // strictly as the first.
        rec.allowAll(false);
        if (gPrinterHandle.load()) PrtLibDestroy();
    }
}

TEST_F(Shell, TestButtonsOfWindowsThatAreNotThereLookDead) {
    start();
    QWidget* b = window->findChild<QWidget*>("btnDispConfiguration");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(window->testPage, nullptr);
    EXPECT_TRUE(b->isEnabled()) << "its window is registered with the main window";
    RegisterDialog("TForm26", nullptr);
    // The button follows the register when the layout runs, so a change in the register shows
    // after another layout pass.
    window->testPage->LayoutTestButtons();
    EXPECT_FALSE(b->isEnabled());
    // The function is not called in this test; that a dialog is registered is enough to enable the
    // button.
    RegisterDialog("TForm26", [] { return new QDialog; });
    window->testPage->LayoutTestButtons();
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(Shell, TheDownloadDialogsAreRegisteredForTheMenu) {
    start();
    // The names come from the download dialogs' own list, so a dialog added to that list is
    // checked here without changing the test.
    for (const QString& name : DownloadDialogs::ClassNames())
        EXPECT_TRUE(DialogRegistered(name)) << name.toStdString();
}
