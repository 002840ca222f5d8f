// The connection refresh of the main window: the printer firmware hint from the
// real command library and a release service on loopback, and the debug-mode
// notices, caption and window adjustments.
#include "EventWait.h"
#include "HttpStub.h"
#include "WindowFixture.h"
#include "app/CommandsDll.h"
#include "catalog/mdlOemClass.h"
#include "core/mdlFunction.h"
#include "mainwindow/ShellHooks.h"
#include "tools/FormTestMain.h"
#include "tools/ToolForms.h"
#include "ui_PageCT.h"
#include "ui_PageSystem.h"

#include <QDate>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrl>

namespace {

// A loopback address where nothing listens.
QByteArray closedLoopbackUrl() {
    // Binding to port 0 lets the system pick a free port, and getsockname reads back which one.
    // Once the socket is closed nothing listens there, so a connection is refused at once instead
    // of timing out.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Both input and output: it must hold the buffer's size before getsockname is called.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return "http://127.0.0.1:" + QByteArray::number(ntohs(a.sin_port)) + "/fw/latest";
}

// Records the language application the debug-mode adjustments ask for.
struct LanguageHooks : TShellHooks {
    // Points at the fixture's log, which must outlive the window that owns these hooks.
    QStringList* log;
    LanguageHooks(TfrmSetTool& w, QStringList* l) : TShellHooks(w), log(l) {}
    // Only recorded, not carried out, so tests with these hooks keep the texts they started with.
    // DebugSetUp installs hooks that do the real work.
    void ApplyLanguage() override { *log << "ApplyLanguage"; }
};

// The window with the build's command library in its program folder.
class Refresh : public WindowTest {
protected:
    // The folder is made first because QFile::copy creates none. Derived fixtures add their own
    // files and then call this one.
    void prepare() override {
        app.write("Option.ini", "[Option]\r\nToolType=Zelto\r\nOemCo=Zelto_QARN\r\n");
        ASSERT_TRUE(QDir().mkpath(app.path() + "PrtDll"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CDX_REAL_PLUGIN), app.path() + kCmdsDllFile));
        library("1");
        // The factory captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        SetShellHooksFactory([this](TfrmSetTool& w) { return std::make_unique<LanguageHooks>(w, &log); });
    }
    // The Test window is freed before the main window is torn down, and the hooks factory is reset
    // last, when no window of this test can still ask for it.
    void TearDown() override {
        FreeTestMainForm();
        WindowTest::TearDown();
        SetShellHooksFactory(nullptr);
    }
    // The lines of the debug Test window's log (none without the window).
    QStringList testLog() const {
        // Empty lines are skipped, so an empty log gives an empty list rather than one empty
        // string, and the line counts in the tests are exact.
        return gTestMainForm ? gTestMainForm->findChild<QPlainTextEdit*>("mmoLog")->toPlainText().split(
                                   '\n', Qt::SkipEmptyParts)
                             : QStringList();
    }
    // The library's switch for the firmware check ("" leaves it out).
    void library(const char* permission, int timeoutMs = 800) {
        // An empty permission writes no line at all, which differs from "0": the tests cover the
        // missing and the refused switch separately. The short timeout keeps a silent service from
        // slowing the run.
        QByteArray ini = "[Permission]\n";
        if (*permission) ini += "2477373862=" + QByteArray(permission) + "\n";
        ini += "[Firmware]\nTimeoutMs=" + QByteArray::number(timeoutMs) + "\n";
        app.write("PrtDll/Cendrix.ini", ini);
    }
    // Different texts for the three hint keys, each with "{0}" twice.
    void hintTexts() {
        // The second "{0}" shows that only the first is filled in: version V5 turns "known {0}
        // {0}" into "known V5 {0}". Distinct texts tell which key was used.
        const QString file = gLangDir + "UtilityLanguage_" + gLangId + ".ini";
        ASSERT_TRUE(IniFile::write(file, gLangId, "Lang_All_00210077_11", "known {0} {0}"));
        ASSERT_TRUE(IniFile::write(file, gLangId, "Lang_All_00210068_11", "newer {0} {0}"));
        ASSERT_TRUE(IniFile::write(file, gLangId, "Lang_All_00210072_11", "same"));
    }
    // Applies a model that talks to no printer; the log starts empty.
    QString applyModel() {
        const QString m = neitherListModel();
        models({m});
        pick(m);
        // Qualified, because the unqualified name would call this method again without end.
        WindowTest::applyModel();
        // Applying a model records steps of its own; clearing them leaves only what the refresh
        // adds afterwards.
        log.clear();
        return m;
    }
    QStringList hints() const { return log.filter(QRegularExpression("^hint")); }
};

// Starts the program in debug mode. The marker files and the expected answer must be in place
// before the window starts, because the question comes during start-up.
class DebugRefresh : public Refresh {
protected:
    // Debug mode as the operator gets it: both marker files and OK to the question.
    void prepare() override {
        ASSERT_TRUE(QDir().mkpath(MarkerFolderPath()));
        markers.write("qq47316952841756/kvorn47316952841756.txt", "");
        app.write("q58203649175530.txt", "");
        rec.expect(MsgAnswer::Ok);
        Refresh::prepare();
    }
    QString today() const { return QDate::currentDate().toString("yyyy-MM-dd"); }
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }
};

// Debug mode with the window's real language application, and a language
// chosen for debug runs in the connection diary.
class DebugSetUp : public DebugRefresh {
protected:
    // Overrides nothing, so the base class's ApplyLanguage runs and really changes the texts.
    struct RealLanguage : TShellHooks {
        using TShellHooks::TShellHooks;
    };
    void prepare() override {
        DebugRefresh::prepare();
        app.write("PrtInfo.ini", "[T1]\r\nDefLangID=2052\r\n");
        // Set after the base prepare(), which installs the recording hooks; the later factory
        // replaces the earlier one.
        SetShellHooksFactory([](TfrmSetTool& w) { return std::make_unique<RealLanguage>(w); });
    }
};

// A fixed-size window has equal minimum and maximum sizes, so any difference between them means
// the user can resize it.
bool sizeable(const QWidget* w) {
    return w->minimumSize() != w->maximumSize();
}

} // namespace

TEST_F(Refresh, HintNamesTheLatestReleaseWhenPermitted) {
    hintTexts();
    const QString model = applyModel();
    HttpStub stub(200, "version=V3.2.1\nurl=https://127.0.0.1/fw/a.bin\ndate=2024-05-01\n");
    gQarnVar->ServiceUrl = stub.url();
    gQarnVar->CheckFwWhenSel = "1";
    window->RefreshConnectionInfo();
    // The latest release first, then (the printer's own version being unknown) the newer-version text.
    EXPECT_EQ(hints(), (QStringList{"hint known V3.2.1 {0}", "hint newer V3.2.1 {0}"}));
    // The model goes into the request percent-encoded, so a name with spaces or other special
    // characters is compared in the form it is sent.
    EXPECT_TRUE(stub.requestLine().contains("model=" + QUrl::toPercentEncoding(model)))
        << stub.requestLine().toStdString();
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(rec.dialogsRun, 0);
}

// The first four rows must stop before the service is contacted. The last four contact it but get
// nothing usable. Both groups must end without a hint and without a message box, and still note
// success in the diary.
TEST_F(Refresh, NoHintWithoutPermissionSettingOrAnswer) {
    enum Service { Answers, Closed, Silent, NotFound, NoVersion };
    struct Case {
        const char* what;
        const char* permission;
        const char* check;
        Service service;
        bool asked; // the service is asked at all
    } cases[] = {
        {"permission refused", "0", "1", Answers, false},
        {"permission missing", "", "1", Answers, false},
        {"check switch off", "1", "0", Answers, false},
        {"check switch other text", "1", "2", Answers, false},
        {"closed loopback port", "1", "1", Closed, true},
        {"service never answers", "1", "1", Silent, true},
        {"service says not found", "1", "1", NotFound, true},
        {"answer without a version", "1", "1", NoVersion, true},
    };
    applyModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The library's settings are rewritten while the window is open, so a row only takes
        // effect because the refresh reads them afresh.
        library(c.permission, 500);
        // Status 0 stands for a stub that accepts a request but never answers.
        HttpStub stub(c.service == Silent     ? 0
                      : c.service == NotFound ? 404
                                              : 200,
                      c.service == NoVersion ? "url=https://127.0.0.1/x\n" : "version=V9.9\n");
        gQarnVar->ServiceUrl = c.service == Closed ? closedLoopbackUrl() : stub.url();
        gQarnVar->CheckFwWhenSel = c.check;
        log.clear();
        {
            Watchdog dog(c.what, 60000); // a silent service never holds the refresh
            window->RefreshConnectionInfo();
        }
        EXPECT_EQ(hints(), QStringList{});
        // In the closed-port row the request goes to another address, so the stub has nothing to
        // report and its request line is not checked.
        if (c.service != Closed) {
            EXPECT_EQ(!stub.requestLine().isEmpty(), c.asked);
        }
        EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");
    }
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Refresh, ModelApplicationShowsTheFirmwareCheckByPermission) {
    const QString plain = neitherListModel();
    const QString checkless = ListModels(LocalModelList("VersionCheckLess")).value(0);
    ASSERT_FALSE(checkless.isEmpty());
    struct Case {
        const char* permission;
        QString model;
        QStringList steps;
    } cases[] = {
        {"1", plain, {"FirmwareCheckPermitted"}},
        {"0", plain, {"FirmwareCheckRefused"}},
        {"1", checkless, {"FirmwareCheckPermitted", "HideFirmwareCheck"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString() + " " + c.permission);
        library(c.permission);
        models({c.model});
        pick(c.model);
        // Cleared after the model is picked, so the first marker found below belongs to this
        // application.
        log.clear();
        WindowTest::applyModel();
        const int at = log.indexOf("= FirmwareCheck");
        // Guards both cases: a missing marker gives -1, and a marker too near the start would give
        // mid() a negative position.
        ASSERT_GE(at, c.steps.size());
        // The steps are expected directly before the marker. With two steps and the marker at
        // index 7, entries 5 and 6 are compared.
        EXPECT_EQ(log.mid(at - c.steps.size(), c.steps.size()), c.steps);
    }
}

// The counterpart of the debug tests: the same two calls must leave the dialogs, title, diary,
// Test window, language, console page and fixed window size untouched.
TEST_F(Refresh, OutsideDebugModeNoNoticeCaptionOrAdjustments) {
    applyModel();
    const QString title = window->windowTitle();
    window->RefreshConnectionInfo();
    window->ApplyDebugModeUi();
    EXPECT_EQ(rec.dialogsRun, 0);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(diary("__Is1", "__Is1Date"), "");
    EXPECT_TRUE(testLog().isEmpty());
    EXPECT_EQ(gTestMainForm, nullptr);
    EXPECT_FALSE(log.contains("ApplyLanguage"));
    EXPECT_TRUE(window->uiCT->RE1->toPlainText().isEmpty());
    EXPECT_FALSE(sizeable(window));
}

TEST_F(DebugRefresh, DailyNoticeOncePerDay) {
    ASSERT_TRUE(gGlobalVar->DebugMode);
    applyModel();
    // Opened before the first refresh, because the log lines counted at the end are read from this
    // window.
    EnsureTestMainForm();
    QStringList shown;
    QList<QSize> sizes;
    auto capture = [&](QDialog& d) {
        shown << d.findChild<QPlainTextEdit*>("mmoInfo")->toPlainText();
        sizes << d.size();
        return int(QDialog::Accepted);
    };
    // Counted from here, so dialogs that ran during start-up do not matter.
    const int before = rec.dialogsRun;
    rec.onDialog(capture);
    window->RefreshConnectionInfo();
    EXPECT_EQ(shown, QStringList{QStringLiteral("__:从设备读取到的机型:")});
    EXPECT_EQ(sizes.value(0), QSize(396, 113));
    EXPECT_EQ(diary("__Is1", "__Is1Date"), today());

    window->RefreshConnectionInfo(); // the same day: no notice
    EXPECT_EQ(rec.dialogsRun, before + 1);

    // A past date in the diary makes the next refresh count as the first of a new day.
    ASSERT_TRUE(IniFile::write(gQarnVar->PrtInfoPath, "__Is1", "__Is1Date", "2001-02-03"));
    rec.onDialog(capture);
    window->RefreshConnectionInfo();
    EXPECT_EQ(rec.dialogsRun, before + 2);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(diary("__Is1", "__Is1Date"), today());
    const QStringList lines = testLog();
    // Three refreshes ran, so each one logs a line, including the second, which showed no notice.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(":test - 从设备读取到的机型:"))) << lines[0].toStdString();
}

TEST_F(DebugRefresh, CaptionNamesVersionToolTypeAndEdition) {
    applyModel();
    // With today's date already noted, the refreshes below show no daily notice that would need an
    // answer.
    ASSERT_TRUE(IniFile::write(gQarnVar->PrtInfoPath, "__Is1", "__Is1Date", today()));
    ASSERT_TRUE(IniFile::write(gLangDir + "UtilityLanguage.ini", "Global", "_Version", "4.5.6"));
    TOemClass* profile = gGlobalVar->OemProfile;
    ASSERT_NE(profile, nullptr);
    profile->VersionText = "7.8.9";
    const QString caption = lang("Caption");
    ASSERT_FALSE(caption.isEmpty());
    struct Case {
        int useOwn;
        const char* version;
    } cases[] = {{0, "4.5.6"}, {1, "7.8.9"}, {2, "4.5.6"}};
    for (const Case& c : cases) {
        // Only the value 1 selects the profile's own version. Both 0 and 2 take the one from the
        // index file.
        profile->UseOwnVersion = c.useOwn;
        window->RefreshConnectionInfo();
        EXPECT_EQ(window->windowTitle(), caption + " " + c.version + " (Zelto Zelto_QARN)") << c.useOwn;
    }
}

TEST_F(DebugRefresh, AdjustmentsLeaveTheWindowSizeableAcrossModelChanges) {
    applyModel();
    EXPECT_FALSE(sizeable(window)) << "laid out to a fixed size before the first half second";
    window->ApplyDebugModeUi();
    EXPECT_TRUE(sizeable(window));
    const QSize laidOut = window->size();
    // A new layout would fix the size again, so this checks that the adjustment lasts beyond a
    // single layout and keeps the same size.
    WindowTest::applyModel(); // lays the window out again
    EXPECT_TRUE(sizeable(window));
    EXPECT_EQ(window->size(), laidOut);
}

TEST_F(DebugRefresh, StartupTimerRunsEveryStepOnce) {
    hintTexts();
    applyModel();
    HttpStub service(200, "version=V5\n");
    gQarnVar->ServiceUrl = service.url();
    gQarnVar->CheckFwWhenSel = "1";
    gPortString = printer.portString();
    gQarnVar->DevPrt->PortString = printer.portString();
    // Started and then handled directly, so the test need not wait for the timeout, while the
    // check below still shows that the handler stops the timer.
    window->startupTimer->start();
    window->OnStartupTimer();
    EXPECT_TRUE(settled());
    EXPECT_FALSE(window->startupTimer->isActive());
    const QStringList expected = {"hint known V5 {0}", "hint newer V5 {0}"};
    // The whole log is compared, so a step that ran twice would show up as well as a missing one.
    EXPECT_EQ(log, expected);
    ASSERT_NE(gTestMainForm, nullptr) << "the debug Test window opens at start-up";
    EXPECT_TRUE(gTestMainForm->isVisible());
    EXPECT_EQ(testLog().size(), 1);
    EXPECT_TRUE(window->uiCT->RE1->toPlainText().contains("^RFW")) << "the debug-mode set-up ran";
    EXPECT_EQ(diary("PrtInfo_OpenPort", "OpenPortPrtPort"), printer.portString());
    EXPECT_TRUE(window->ui->pnlWaiting->isHidden());
    // The library's version probe goes to the current port and closes it again.
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(printer.frames().front().word, "version");
    EXPECT_EQ(gPortOpen, 0);
}

TEST_F(Refresh, FailureInsideTheRefreshShowsOneTaggedInformationBox) {
    struct FailingHint : RecordingSteps {
        using RecordingSteps::RecordingSteps;
        void SetFirmwareHint(const QString&) override { throw std::runtime_error("field gone"); }
    };
    applyModel();
    // Swapped in after the model was applied, so the exception can only arise inside the refresh.
    SetModelApplySteps(std::make_unique<FailingHint>(&log));
    HttpStub stub(200, "version=V1\n");
    gQarnVar->ServiceUrl = stub.url();
    gQarnVar->CheckFwWhenSel = "1";
    rec.boxes.clear();
    window->startupTimer->start();
    window->OnStartupTimer();
    EXPECT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
    // The box joins the translated breakdown text, the exception's own words and a fixed tag that
    // identifies the place.
    EXPECT_EQ(rec.boxes[0].text, GetLangText(gLangFileName, gLangId, "Lang_Word_BreakDown") +
                                     " field gone (ERRNO:20191009_144701)");
    // The waiting panel must go away after a failure too, or it would keep covering the window.
    EXPECT_TRUE(window->ui->pnlWaiting->isHidden());
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");
}

TEST_F(DebugSetUp, ChangesTheWholeLanguageAndPreparesTheConsole) {
    // Start-up selected the diary's language in the combo; the texts are still those of another.
    ASSERT_NE(gLangId, "2052");
    ASSERT_EQ(window->uiSystem->cbbLanguageList->currentIndex(), window->langIdList.indexOf("2052"));
    QRadioButton* rb11 = window->uiCT->rb11;
    // The hexadecimal view is chosen and the page emptied beforehand, so the text view and the
    // sample found later must come from the set-up.
    window->uiCT->rb12->setChecked(true);
    window->uiCT->RE1->clear();
    window->findChild<QWidget*>("btnSet")->setEnabled(true);
    // Emptied so that the later match can only come from a reload of the messages.
    gErrTitle.clear();

    window->ApplyDebugModeUi();

    EXPECT_EQ(gLangId, "2052");
    EXPECT_EQ(
        IniFile::read(gGlobalVar->UserFolder + "UtilityLanguage.ini", "LanguageCollect", "SettingLanagueId"),
        "2052");
    EXPECT_TRUE(window->windowTitle().startsWith(GetLangText(gLangFileName, "2052", "Caption")));
    EXPECT_EQ(gErrTitle, GetLangText(gLangFileName, "2052", "_MSG_Title_Error")) << "messages reloaded";
    // The settings pages keep their values across the change: a Set that was possible stays possible.
    EXPECT_TRUE(window->findChild<QWidget*>("btnSet")->isEnabled());
    EXPECT_EQ(window->uiSystem->lblCI->font().pointSize(), 9); // Di0 for the new language
    EXPECT_TRUE(rb11->isChecked());
    const QString sample = window->uiCT->RE1->toPlainText();
    EXPECT_TRUE(sample.startsWith("^XA") && sample.contains("^RFW") && sample.contains("^RFR"))
        << sample.toStdString();
    EXPECT_TRUE(sizeable(window));
}
