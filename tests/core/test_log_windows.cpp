/*
 * Exercises the debug log, the masking of secrets and the message windows against real files in
 * temporary folders and real widgets. The log fixture replaces process-wide state (marker root,
 * debug answer, clock) before each of its tests and resets it afterwards; the tests write lines
 * and then compare the bytes on disk. The concurrency test starts this same executable twice,
 * filtered to the Writer test, and passes each child its folder and tag through the environment.
 * The form tests build gGlobalVar anew for each test and answer its dialogs from callbacks handed
 * to a RecordingNotifier.
 */
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFormWaiting.h"
#include "core/mdlGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMarkerRoot(root.path());
        gDebugAsked = true;
        gDebugAnswer = true;
        // The lambda reads the member at each call, so a test moves time by assigning to now. It
        // holds this, which is why TearDown has to unset the clock before the fixture is
        // destroyed.
        SetLogClock([this] { return now; });
    }
    void TearDown() override {
        SetLogClock(nullptr);
        SetMarkerRoot({});
        gDebugAsked = false;
        gDebugAnswer = false;
        // A registered secret outlives the fixture object and would go on masking text in later
        // tests of the same process.
        ClearSecrets();
    }
    // The pieces are joined without a separator, so root.path() must already end in one.
    QString logFile(const char* day) const {
        return root.path() + "qq47316952841756/Base_Zelto_20191110_084601/Log/DebugLog/logfile" + day +
               ".log";
    }
    // A file that cannot be opened reads as empty, the same as an empty log. A test for absence
    // therefore has to ask QFile::exists.
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TempDir root;
    // 13 ms before midnight, so a small step forward lands in the next day's file.
    QDateTime now{QDate(2026, 12, 17), QTime(23, 59, 59, 987)};
};

} // namespace

TEST_F(DebugLogTest, LineFormatAndDayChange) {
    WriteDebugLog("first");
    WriteDebugLog("");
    // 18 ms later, on the next date. The file is chosen for each line from the clock, not once per
    // run.
    now = QDateTime(QDate(2026, 12, 18), QTime(0, 0, 0, 5));
    WriteDebugLog("next day");
    // An empty text still leaves a full line: the stamp, the colon and CR LF.
    EXPECT_EQ(read(logFile("20261217")), QByteArray("2026-12-17 23:59:59.987:first\r\n"
                                                    "2026-12-17 23:59:59.987:\r\n"));
    EXPECT_EQ(read(logFile("20261218")), QByteArray("2026-12-18 00:00:00.005:next day\r\n"));
}

TEST_F(DebugLogTest, LinesAreUtf8InEveryLanguage) {
    const QString oldLang = gLangId;
    const QString line = QString::fromUtf8("运行时间: Привет");
    for (const char* lang : {"1033", "2052", "1049"}) {
        gLangId = lang;
        WriteDebugLog(line);
    }
    // TearDown does not reset gLangId, so the test puts it back itself.
    gLangId = oldLang;
    // The clock stands still, so the three writes differ in gLangId alone and must leave three
    // identical lines.
    const QByteArray want = "2026-12-17 23:59:59.987:" + line.toUtf8() + "\r\n";
    EXPECT_EQ(read(logFile("20261217")), want + want + want);
}

TEST_F(DebugLogTest, NothingOutsideDebugMode) {
    gDebugAnswer = false;
    WriteDebugLog("hidden");
    EXPECT_FALSE(QFile::exists(logFile("20261217")));
    // Without debug mode the base folder is this fixed text and not an empty one; only the log
    // folder is empty, so the two cannot be tested alike.
    EXPECT_EQ(GetDebugBaseFolder(), "x/x\\x");
    EXPECT_EQ(GetDebugLogFolder(), "");
}

TEST_F(DebugLogTest, SecretsAreMasked) {
    // No secret word stands before this value in its line, so the registration is what masks it.
    // The other three values are found from the text around them.
    RegisterSecret("s3cr3t-value");
    WriteDebugLog("setval \"bt_pin\" \"4711\"");
    WriteDebugLog("Password=hunter2;next");
    WriteDebugLog("wifi_key: abcdefgh");
    WriteDebugLog("joined s3cr3t-value here");
    const QByteArray log = read(logFile("20261217"));
    for (const char* secret : {"4711", "hunter2", "abcdefgh", "s3cr3t-value"})
        EXPECT_FALSE(log.contains(secret)) << secret << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains("bt_pin")); // the line itself stays readable
    // An unquoted value ends at the semicolon. These two positive checks also catch an empty log,
    // which would pass the loop above.
    EXPECT_TRUE(log.contains(";next"));
}

TEST_F(DebugLogTest, UnwritableLogDoesNotThrow) {
    RecordingNotifier rec;
    rec.expect();
    // A file where the folder should be: the append fails and is dropped.
    root.write("qq47316952841756/Base_Zelto_20191110_084601/Log", "not a folder");
    EXPECT_NO_THROW(WriteDebugLog("lost"));
    // AppendLogLine tells its caller of the failure through the return value, where WriteDebugLog
    // swallows it.
    EXPECT_FALSE(AppendLogLine(root.path() + "no/such/", "x"));
    // Told once, when the window thread is free.
    ASSERT_TRUE(SpinUntil([&] { return !rec.boxes.empty(); }));
    // One more round of events gives a second box the chance to appear before the boxes are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.boxes.size(), 1u);
}

// Run as a child process by the concurrency test: appends lines tagged with its name.
TEST(DebugLogChild, Writer) {
    const QString folder = qEnvironmentVariable("LABLYN_LOG_CHILD_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as a child of ConcurrentWritersKeepLinesWhole";
    const QString tag = qEnvironmentVariable("LABLYN_LOG_CHILD_TAG");
    // 2001 times the same letter, the tag included. A foreign letter inside a line then shows that
    // two writers were mixed.
    const QString payload = tag + QString(2000, tag[0]);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(AppendLogLine(folder, payload));
}

TEST(DebugLogConcurrency, ConcurrentWritersKeepLinesWhole) {
    TempDir dir;
    QProcess a, b;
    for (auto [p, tag] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LABLYN_LOG_CHILD_DIR", dir.path());
        env.insert("LABLYN_LOG_CHILD_TAG", tag);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DebugLogChild.Writer"});
    }
    // Both children are started before either is waited for; otherwise they would write one after
    // the other and nothing would overlap.
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    // A failed append ends the child's test, which makes its exit code nonzero.
    EXPECT_EQ(a.exitCode(), 0) << a.readAll().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAll().toStdString();

    int lines = 0;
    const QRegularExpression whole(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}:(A{2001}|B{2001})$)");
    // The children use the real clock, so a run across midnight leaves two files; the count goes
    // over all of them.
    for (const QFileInfo& fi : QDir(dir.path()).entryInfoList({"logfile*.log"})) {
        QFile f(fi.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& l : f.readAll().split('\n')) {
            // The text ends in a line feed, so the last piece of the split is empty.
            if (l.isEmpty()) continue;
            ASSERT_TRUE(l.endsWith('\r'));
            EXPECT_TRUE(whole.match(QString::fromLatin1(l.chopped(1))).hasMatch()) << "mixed line";
            ++lines;
        }
    }
    // Two children with 200 lines each. The pattern alone would not notice a line that was lost.
    EXPECT_EQ(lines, 400);
}

// ---- message windows ----

TEST(MessageWindow, ButtonsAndMinimumSize) {
    TfrmFormMsgBox f;
    EXPECT_EQ(f.Result, 0);
    EXPECT_EQ(f.MinHeight, 113);
    EXPECT_EQ(f.MinWidth, 396);
    f.Mode = 3;
    // Height comes first here, while resize below takes the width first.
    f.SetMinSize(200, 400);
    f.resize(400, 200);
    // The buttons are placed from the current width, so the window must have its size before this
    // call.
    f.ShowButtons();
    f.show();
    auto* ok = f.findChild<QPushButton*>("btnOk");
    auto* cancel = f.findChild<QPushButton*>("btnCancel");
    EXPECT_FALSE(cancel->isHidden());
    // (400 - 214) / 2 = 93 for OK, which puts Cancel at 93 + 139 = 232: the pair is centred with a
    // gap of 64.
    EXPECT_EQ(ok->x(), (400 - 75 - 75 - 64) / 2);
    EXPECT_EQ(cancel->x(), ok->x() + 75 + 64);
    f.resize(100, 50); // cannot go below its smallest size
    QCoreApplication::processEvents();
    EXPECT_GE(f.height(), 200);
    EXPECT_GE(f.width(), 400);

    TfrmFormMsgBox single;
    single.Mode = 1;
    single.resize(500, 150);
    single.ShowButtons();
    EXPECT_TRUE(single.findChild<QPushButton*>("btnCancel")->isHidden());
    EXPECT_EQ(single.findChild<QPushButton*>("btnOk")->x(), (500 - 75) / 2);
}

class MessageFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppFolderOverride(app.path());
        SetMarkerRoot(app.path());
        qputenv("LOCALAPPDATA", app.path().toUtf8());
        app.write("Option.ini", "[Option]\r\n");
        // Created last, when the folder overrides, LOCALAPPDATA and Option.ini are all in place.
        CreateGlobalVar(false, false);
    }
    void TearDown() override {
        // Freed first, while the overrides still point into the temporary folder.
        FreeGlobalVar();
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
    }
    TempDir app;
    RecordingNotifier rec;
};

TEST_F(MessageFormsTest, AskResults) {
    // The callback plays the user: it presses a button and hands back the result the dialog then
    // holds.
    rec.onDialog([](QDialog& d) {
        d.findChild<QPushButton*>("btnOk")->click();
        return d.result();
    });
    EXPECT_EQ(gGlobalVar->AskMessageFormOkCancel("long text", 200, 420), 1);
    rec.onDialog([](QDialog& d) {
        d.findChild<QPushButton*>("btnCancel")->click();
        return d.result();
    });
    EXPECT_EQ(gGlobalVar->AskMessageFormOkCancel("long text", 200, 420), 0);
    rec.onDialog([](QDialog& d) {
        d.close(); // the window's own close button
        return d.result();
    });
    EXPECT_EQ(gGlobalVar->AskMessageFormOkCancel("long text", 200, 420), 0);

    rec.onDialog([](QDialog& d) {
        EXPECT_GE(d.minimumHeight(), 200);
        EXPECT_TRUE(d.findChild<QPushButton*>("btnCancel")->isHidden());
        EXPECT_EQ(d.findChild<QPlainTextEdit*>("mmoInfo")->toPlainText(), "shown");
        return 0;
    });
    gGlobalVar->ShowMessageForm("shown", 200, 420);
    // Three questions and one message. Checks inside a callback that never ran would be skipped
    // silently, and this count reveals that.
    EXPECT_EQ(rec.dialogsRun, 4);
}

TEST_F(MessageFormsTest, BoxesAndBusyPanel) {
    rec.expect();
    gGlobalVar->ShowError("e1");
    rec.expect();
    gGlobalVar->ShowTestError("e2");
    rec.expect();
    gGlobalVar->ShowError("e3");
    ASSERT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(rec.boxes[0].title, "");
    EXPECT_EQ(rec.boxes[1].title, QString::fromUtf8("测试对话框"));
    EXPECT_EQ(rec.boxes[2].title, QString::fromUtf8("测试对话框")); // the caption stays

    gGlobalVar->HideBusyPanel(); // nothing shown yet: nothing happens
    QWidget w;
    w.resize(600, 400);
    auto* panel = new QLabel(&w);
    panel->resize(10, 30);
    gGlobalVar->ShowBusyPanel(&w, panel, 200, "busy");
    EXPECT_EQ(panel->text(), "busy");
    EXPECT_EQ(panel->width(), 200);
    // With no window frame this gives x = (600 - 200) / 2 = 200 and y = (400 - 30) / 2 - 50 = 135,
    // so the panel sits 50 above the middle.
    EXPECT_EQ(panel->x(), (w.frameGeometry().width() - 200) / 2);
    EXPECT_EQ(panel->y(), (w.frameGeometry().height() - 30) / 2 - 50);
    // w itself is never shown, so isVisible would be false in either case; isHidden tells the
    // panel's own state.
    EXPECT_FALSE(panel->isHidden());
    gGlobalVar->HideBusyPanel();
    EXPECT_TRUE(panel->isHidden());

    gGlobalVar->CreateWaitingForm();
    ASSERT_NE(gGlobalVar->WaitingForm, nullptr);
    EXPECT_EQ(gGlobalVar->WaitingForm->y(), -6000);
    EXPECT_FALSE(gGlobalVar->WaitingForm->isVisible());
}

TEST(MaskSecrets, ValuesOfSecretWordsAreReplaced) {
    // A quoted value is replaced up to its closing quote, blanks and semicolons included, and to
    // the end of the line if the quote never closes. An unquoted one stops at the semicolon. So
    // "12 4;x" becomes "***" and the tail after it stays.
    struct Case {
        const char* line;
        const char* masked;
    } cases[] = {
        {"setval \"bt_pwd\" \"12 4;x\" tail", "setval \"bt_pwd\" \"***\" tail"},
        {"setval \"wlan_key\" \"my key; 2\"", "setval \"wlan_key\" \"***\""},
        {"wifi_client_key=abc;next", "wifi_client_key=***;next"},
        {"WifiApKey: secret", "WifiApKey: ***"},
        {"WifiStaKey \"a b\"", "WifiStaKey \"***\""},
        {"bt_pwd \"never closed; at all", "bt_pwd \"***"},
        {"getval \"bt_name\" \"Printer 1\"", "getval \"bt_name\" \"Printer 1\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskSecrets(QString::fromUtf8(c.line)), QString::fromUtf8(c.masked)) << c.line;
}

TEST(MaskSecrets, SecretWordsAndIds) {
    // Surrounding quotes and letter case make no difference.
    for (const char* w : {"bt_pwd", "\"wlan_key\"", "WIFI_CLIENT_KEY", "WifiApKey", "wifistakey"})
        EXPECT_TRUE(IsSecretWord(QString::fromLatin1(w))) << w;
    // A part of a secret word is not enough: "key" alone does not count.
    for (const char* w : {"bt_name", "wlan_ssid", "key"})
        EXPECT_FALSE(IsSecretWord(QString::fromLatin1(w))) << w;
    for (unsigned id : {0x69u, 0x7Bu, 0x7Du})
        EXPECT_TRUE(IsSecretKeyId(id));
    // 0x7C lies between two secret ids and is still none, so the ids are matched singly and not as
    // a range.
    for (unsigned id : {0x68u, 0x7Cu, 0x6Bu})
        EXPECT_FALSE(IsSecretKeyId(id));
}
