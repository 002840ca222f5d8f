// The debug windows: the Test window's log and probes, and the key get/set
// window, against the simulator; no Wi-Fi key reaches a log or the screen.
#include "ToolFixture.h"
#include "tools/FormCommands.h"
#include "tools/FormTestMain.h"
#include "tools/ToolForms.h"

#include "ui_FormCommands.h"
#include "ui_FormTestMain.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QThread>

namespace {

// Drives the log window and the key window and checks three results: the frames the simulated
// printer received, the texts shown in message forms, and the lines of the log. A test queues its
// dialog answers first, presses a button or calls its click handler, waits with settled(), and
// only then compares. Both windows are process-wide globals, and so are the debug flags, the
// marker root and the secrets, so TearDown frees the windows before it resets that state and the
// fixture below it.
class DebugWindowTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        SetMarkerRoot(markers.path());
        // AddLog adds nothing outside debug mode, so the flag has to be on before the first log
        // line is written.
        debug(true);
    }
    void TearDown() override {
        FreeCommandsForm();
        FreeTestMainForm();
        // Keys registered by one test would otherwise still count as secrets in the next.
        ClearSecrets();
        debug(false);
        SetMarkerRoot({});
        ToolFixture::TearDown();
    }
    static void debug(bool on) { gDebugAsked = gDebugAnswer = on; }
    QStringList logLines() const {
        // Empty parts are skipped so that an empty log counts as 0 lines and a closing line break
        // adds none.
        return gTestMainForm->ui()->mmoLog->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    // The next message form: its text is recorded.
    void captureMessageForm() {
        rec.onDialog([this](QDialog& d) {
            // A dialog without this editor is recorded with a placeholder, so a wrong dialog fails
            // the comparison instead of dereferencing null.
            auto* info = d.findChild<QPlainTextEdit*>("mmoInfo");
            messages << (info ? info->toPlainText() : QStringLiteral("<no text>"));
            return int(QDialog::Accepted);
        });
    }
    // The next input box is answered with this text (or cancelled).
    void answerInput(const QString& text, bool ok = true) {
        // The text and the result are captured by value because the dialog opens after this
        // function has returned.
        rec.onDialog([text, ok](QDialog& d) {
            if (auto* in = qobject_cast<QInputDialog*>(&d)) in->setTextValue(text);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    QString frameText(const sim::Frame& f) const {
        // Verb, word and arguments are joined with single spaces, so an argument that holds a
        // space looks like two in the result.
        QString t = QString::fromLatin1(f.verb + " " + f.word);
        for (const QByteArray& a : f.args)
            t += " " + QString::fromLatin1(a);
        return t;
    }
    QStringList frameTexts() const {
        QStringList out;
        for (const sim::Frame& f : printer.frames())
            out << frameText(f);
        return out;
    }

    TempDir markers;
    QStringList messages;
};

} // namespace

TEST_F(DebugWindowTest, LogIsStampedEmptiedPastAThousandLinesAndOnlyInDebugMode) {
    TestMainLog("before the window"); // nothing to write to: nothing happens
    EnsureTestMainForm();
    TfrmTestMain* first = gTestMainForm;
    EnsureTestMainForm();
    EXPECT_EQ(gTestMainForm, first) << "one window";
    EXPECT_EQ(gTestMainForm->width(), 180);
    EXPECT_EQ(gTestMainForm->ui()->edtTmp->text(), "10080T.prn");
    EXPECT_EQ(gTestMainForm->ui()->pagecA->currentWidget(), gTestMainForm->ui()->tabsA);

    TestMainLog("hello");
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}:hello$)")
                    .match(logLines()[0])
                    .hasMatch())
        << logLines()[0].toStdString();

    // "hello" is already in the log, so the 999 lines added here make exactly 1000.
    for (int i = 1; i < 1000; ++i)
        gTestMainForm->AddLog(QString::number(i));
    EXPECT_EQ(logLines().size(), 1000);
    // At 1000 lines the log still grows, to 1001. The next line finds it past the limit, so the
    // log is emptied and holds that line alone.
    gTestMainForm->AddLog("1001");
    EXPECT_EQ(logLines().size(), 1001);
    gTestMainForm->AddLog("after");
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(":after"));

    debug(false);
    gTestMainForm->AddLog("outside debug mode");
    EXPECT_EQ(logLines().size(), 1);

    // Closing hides; freeing twice is harmless.
    gTestMainForm->show();
    gTestMainForm->close();
    EXPECT_EQ(gTestMainForm, first);
    FreeTestMainForm();
    FreeTestMainForm();
    EXPECT_EQ(gTestMainForm, nullptr);
    TestMainLog("after the window");
    FreeCommandsForm();
    FreeCommandsForm();
    EXPECT_EQ(gCommandsForm, nullptr);
}

TEST_F(DebugWindowTest, KeyWindowReadsAndWritesByCaption) {
    EnsureTestMainForm();
    gTestMainForm->mitemCmd_ShowGFrmCommandsClick();
    ASSERT_NE(gCommandsForm, nullptr);
    // This reference is good only while the form exists; the form is freed in TearDown, after the
    // test body.
    Ui::TfrmFormCommands& ui = *gCommandsForm->ui();
    ASSERT_EQ(ui.cmbStrKey->count(), 9);
    EXPECT_EQ(ui.cmbStrKey->itemText(8), QString::fromUtf8("WIFI - WIFI开关"));
    EXPECT_EQ(ui.btnGet->text(), "R");
    EXPECT_EQ(ui.btnSet->text(), "W");

    printer.setText("wlan_ssid", "Office");
    ui.cmbStrKey->setCurrentText(QString::fromUtf8("WIFI名称"));
    captureMessageForm();
    ui.btnGet->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(frameTexts(), QStringList{"getval wlan_ssid"});
    EXPECT_EQ(messages, QStringList{"Office"});

    printer.clearFrames();
    ui.cmbStrKey->setCurrentText(QString::fromUtf8("WIFI - WIFI开关"));
    ui.edtSKValue->setText("1");
    // The answer is queued before the click because the message form opens while the write is
    // still being handled.
    captureMessageForm();
    ui.btnSet->click();
    ASSERT_TRUE(settled());
    // settled() covers the window's side only; the simulator may take in the last frame a little
    // later, so the frames are waited for separately.
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    EXPECT_EQ(frameTexts(), (QStringList{"setval wlan_switch 1", "do reset_printer"}));
    // Index 0 still holds "Office" from the read above.
    EXPECT_EQ(messages.value(1), "Send Cmd Finished!");

    // A caption not in the list reads nothing; Set still restarts the printer.
    printer.clearFrames();
    ui.cmbStrKey->setCurrentText("no such key");
    ui.btnGet->click();
    ASSERT_TRUE(settled());
    captureMessageForm();
    ui.btnSet->click();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(frameTexts(), QStringList{"do reset_printer"});
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(DebugWindowTest, FrameBreakingTextsAreRefusedWithoutTraffic) {
    EnsureCommandsForm();
    Ui::TfrmFormCommands& ui = *gCommandsForm->ui();
    // A listed caption is selected so that the refusal can only come from the value.
    ui.cmbStrKey->setCurrentIndex(0);
    // The quote in the first text would close the quoted argument early and let the rest read as a
    // second command, do reset_printer. The NUL is appended as a QChar because a C string literal
    // would end at it.
    const QString bad[] = {"a\" do \"reset_printer", "line\r\nbreak", QString("nul") + QChar(0)};
    for (const QString& v : bad) {
        ui.edtSKValue->setText(v);
        rec.expect();
        ui.btnSet->click();
        ASSERT_TRUE(settled());
    }
    EnsureTestMainForm();
    gTestMainForm->ui()->edtTmp->setText("x\" \"y");
    rec.expect();
    gTestMainForm->btnTmp_DelCurClick();
    ASSERT_TRUE(settled());
    // StrKey: a word with an inner quote is refused after it was typed.
    answerInput("\"wlan\"_ssid\"");
    rec.expect();
    gTestMainForm->mitemCmd_StrKey_GetClick();
    ASSERT_TRUE(settled());

    // Three values from the key window, one template name and one typed word make five boxes.
    EXPECT_EQ(rec.boxes.size(), 5u);
    for (const MsgRequest& b : rec.boxes)
        EXPECT_EQ(b.text, ToolText("Lang_Tool_BadFrameText"));
    // This wait is meant to run out: no frame may arrive within 200 ms.
    EXPECT_FALSE(printer.waitForFrames(1, 200));
}

TEST_F(DebugWindowTest, WifiKeyIsMaskedOnScreenAndInEveryLog) {
    const QByteArray key = "TopSecret9";
    printer.setText("wlan_key", key);
    EnsureTestMainForm();
    EnsureCommandsForm();
    Ui::TfrmFormCommands& ui = *gCommandsForm->ui();
    ui.cmbStrKey->setCurrentText(QString::fromUtf8("WIFI密码"));
    captureMessageForm();
    ui.btnGet->click();
    ASSERT_TRUE(settled());
    // The mask has one asterisk for each character, so this ten-character key shows as ten
    // asterisks.
    EXPECT_EQ(messages.value(0), QString(key.size(), '*'));

    // StrKey Get of the same word, typed by hand.
    answerInput("\"wlan_key\"");
    captureMessageForm();
    gTestMainForm->mitemCmd_StrKey_GetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(messages.value(1), QString(key.size(), '*'));

    // A key written through the window is a secret from then on.
    ui.edtSKValue->setText("NewSecret7");
    captureMessageForm();
    ui.btnSet->click();
    ASSERT_TRUE(settled());
    // Two reads, the write and the restart after it make four frames.
    ASSERT_TRUE(printer.waitForFrames(4, 20000));
    EXPECT_EQ(printer.text("wlan_key"), "NewSecret7");

    // Both keys are logged on purpose, the one that was read and the one that was written, since
    // each becomes a secret by a different path.
    TestMainLog("wlan_key answer " + QString::fromLatin1(key) + " and NewSecret7");
    WriteDebugLog("trace: " + QString::fromLatin1(key) + " NewSecret7");
    const QString log = gTestMainForm->ui()->mmoLog->toPlainText();
    EXPECT_FALSE(log.contains(key)) << log.toStdString();
    EXPECT_FALSE(log.contains("NewSecret7"));
    // Files are counted because an empty folder would pass the content checks without proving
    // anything.
    int files = 0;
    QDirIterator it(markers.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        ++files;
        EXPECT_FALSE(content.contains(key)) << it.filePath().toStdString();
        EXPECT_FALSE(content.contains("NewSecret7")) << it.filePath().toStdString();
    }
    EXPECT_GT(files, 0) << "the debug log was written";
}

TEST_F(DebugWindowTest, StrKeySetAsksWordAndValueAndCancelSendsNothing) {
    EnsureTestMainForm();
    // Queued answers are used in order: first the word, whose quotes do not reach the frame, then
    // the value.
    answerInput("\"wlan_ssid\"");
    answerInput("Lab");
    captureMessageForm();
    gTestMainForm->mitemCmd_StrKey_SetClick();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    // Unlike Set in the key window, this write is not followed by a restart.
    EXPECT_EQ(frameTexts(), QStringList{"setval wlan_ssid Lab"});
    EXPECT_EQ(messages, QStringList{"Send Cmd Finished!"});

    printer.clearFrames();
    answerInput("\"wlan_ssid\"");
    answerInput("ignored", false);
    gTestMainForm->mitemCmd_StrKey_SetClick();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(printer.waitForFrames(1, 200));
    // The first round ran three dialogs (word, value, message) and the cancelled one two, so no
    // message form followed the cancel.
    EXPECT_EQ(rec.dialogsRun, 5);
}

TEST_F(DebugWindowTest, TemplateDeleteAndDropReadTheirAnswersAway) {
    // The stored name is the one the template box holds by default, so the delete needs no typing.
    printer.storeFile("labels", "10080T.prn", "^XA^XZ");
    EnsureTestMainForm();
    gTestMainForm->btnTmp_DelCurClick();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(frameTexts(), QStringList{"do delete labels 10080T.prn"});
    EXPECT_FALSE(printer.file("labels", "10080T.prn").has_value());
    EXPECT_EQ(pauses, std::vector<int>{1000});
    // The delete used one connection, so the button pressed next has to bring the count to 2.
    EXPECT_EQ(printer.connectionsAccepted(), 1);

    gTestMainForm->btnReadDataEOF_1Click();
    ASSERT_TRUE(settled());
    QElapsedTimer t; // the simulator may take the connection after the port call returned
    t.start();
    while (printer.connectionsAccepted() < 2 && t.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_EQ(printer.connectionsAccepted(), 2);
    EXPECT_TRUE(rec.boxes.empty());

    printer.setRefuseConnections(true);
    rec.expect();
    gTestMainForm->btnTmp_DelCurClick();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    // Only the start is compared because more text may follow the open error.
    EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort));
}

TEST_F(DebugWindowTest, ProbesOfTheMoreMenu) {
    EnsureTestMainForm();
    auto* menu = gTestMainForm->PMenuMore;
    for (const char* name :
         {"mitemCmds", "mitemCmd_StrKey_Get", "mitemCmd_StrKey_Set", "mitemCmd_ShowGFrmCommands",
          "mitemFrmByte2Str", "mitemMsgBox", "mitemOpenPortTest"})
        EXPECT_NE(menu->findChild<QAction*>(name), nullptr) << name;
    EXPECT_FALSE(menu->findChild<QAction*>("mitemFrmByte2Str")->isEnabled()) << "it has no action";

    captureMessageForm();
    gTestMainForm->mitemMsgBoxClick();
    EXPECT_EQ(messages, QStringList{"hello..."});

    // The fixed USB port of the open test does not exist here: its code goes to the log.
    gTestMainForm->mitemOpenPortTestClick();
    ASSERT_TRUE(settled());
    // value(0) gives an empty string when nothing was logged, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(logLines().value(0).contains("USB,Port_#0002.Hub_#0001: "))
        << logLines().value(0).toStdString();
    EXPECT_FALSE(printer.waitForFrames(1, 200));
    EXPECT_TRUE(rec.boxes.empty());
}
