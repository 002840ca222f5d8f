// The command console page on the real window against the simulator: what
// goes out for each view and load method, the edits' numbers, a repeated run
// to its stop count, read-back and read on demand, and a lost printer.
#include "EventWait.h"
#include "WindowExchanges.h"
#include "WindowFixture.h"
#include "app/mdlConstLangV.h"
#include "core/DialogFactory.h"
#include "printer/PortHolder.h"
#include "tools/ConsoleEngine.h"
#include "tools/ConsolePage.h"
#include "tools/FormCommandTest.h"
#include "tools/ToolServices.h"

#include "ui_PageCT.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

class ConsolePageTest : public WindowTest {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is checked before
    // the window pointer is used.
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        ct = window->uiCT.get();
        page = window->consolePage;
        gPortString = printer.portString();
        // Raw data has no end mark; the simulator closes a frame after this many milliseconds of
        // silence. A short gap keeps the tests quick.
        printer.setRawQuietGap(40);
        ConsoleEngine::SetRecoveryPauseForTests(50);
        rec.allowAll(false);
    }
    void TearDown() override {
        // The pause is a static setting shared by all tests, so the 50 ms set above must not leak
        // into later ones.
        ConsoleEngine::SetRecoveryPauseForTests(6000);
        WindowTest::TearDown();
    }
    // Frames of other kinds are left out, so the result holds only what the console itself sent.
    QList<QByteArray> rawFrames() const {
        QList<QByteArray> out;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Raw) out << f.bytes;
        return out;
    }
    QString text(const char* key) const { return gConstLangV->ReadCurrentText(QString::fromLatin1(key)); }
    QStringList boxTexts() const {
        QStringList t;
        for (const MsgRequest& r : rec.boxes)
            t << r.text;
        return t;
    }
    // The console's exchanges run on its worker: wait until nothing is under way.
    bool settled() const {
        // Returns false when the wait runs out, so callers assert on it before they read results.
        // Processing events while waiting lets the worker's results reach the page.
        return SpinUntil([&] { return !page->busy(); });
    }
    // Whether the shared handle has an open port: a write of nothing tells
    // (for whoever holds the port).
    static bool portOpen() {
        // Acts as whoever owns the port at the moment, so the check is not refused as a stranger's
        // access.
        const PortActing acting(PortHolder::instance().owner());
        const UnnotedExchanges test;
        const uint8_t none = 0;
        // A length of zero sends nothing to the printer; the result 0 means that the handle
        // accepted the write.
        return PrtWriteData(&none, 0) == 0;
    }

    Ui::PageCT* ct = nullptr;
    ConsolePage* page = nullptr;
};

} // namespace

TEST_F(ConsolePageTest, StartsIdleWithTheLanguagesTexts) {
    EXPECT_EQ(ct->btnSend->text(), text("FormCommandTest_btnSend1"));
    EXPECT_EQ(ct->txtSleepTime->text(), "2000");
    EXPECT_FALSE(ct->txtSleepTime->isEnabled());
    EXPECT_EQ(ct->txtReadLen->text(), "256");
    EXPECT_TRUE(ct->lblSendTip->isHidden());
    // The position in this list is the load method's number, which later tests pass as an index: 5
    // is the Shift-JIS entry checked below.
    ASSERT_EQ(ct->cmbFileLoadMethod->count(), 6);
    EXPECT_EQ(ct->cmbFileLoadMethod->currentIndex(), 0);
    EXPECT_TRUE(ct->cmbFileLoadMethod->itemText(5).endsWith(":Shift-JIS"));
    EXPECT_EQ(ct->edtlbl_FileLoadMethod->text(), text("Lang_All_00210275_11"));
    // In each page's pair the button ending in 1 is the text view, which is the one chosen at the
    // start.
    for (QRadioButton* rb : {ct->rb11, ct->rb21, ct->rb31, ct->rb41, ct->rb51})
        EXPECT_TRUE(rb->isChecked()) << rb->objectName().toStdString();

    // The side controls start 10 pixels right of the pages; units 5 after their edits.
    window->LayoutMainWindow();
    // Every side control is measured from the same right edge, so they must share one left
    // position.
    const int side = ct->tabCommandPages->x() + ct->tabCommandPages->width() + 10;
    for (QWidget* w : std::initializer_list<QWidget*>{ct->cmbFileLoadMethod, ct->chkRecycle, ct->Edit3,
                                                      ct->txtSleepTime, ct->chkSendAndRead, ct->txtReadLen})
        EXPECT_EQ(w->x(), side) << w->objectName().toStdString();
    EXPECT_EQ(ct->Label4->x(), ct->txtSleepTime->x() + ct->txtSleepTime->width() + 5);
    EXPECT_EQ(ct->lblCount->x(), ct->Edit3->x() + ct->Edit3->width() + 5);
}

TEST_F(ConsolePageTest, EmptyPageBadHexAndBadLengthSendNothing) {
    // An empty page is ignored silently; no message is expected before this click.
    ct->btnSend->click();
    {
        // Blocking the signals changes the view without converting the page. Otherwise the handler
        // would run on the page's text. The blockers end with the braces, so later clicks behave
        // normally.
        const QSignalBlocker b1(ct->rb11), b2(ct->rb12);
        ct->rb12->setChecked(true);
    }
    rec.expect();
    ct->RE1->setPlainText("41 1G");
    ct->btnSend->click();
    {
        const QSignalBlocker b1(ct->rb11), b2(ct->rb12);
        ct->rb11->setChecked(true);
    }
    // Valid as text, so the length typed on the next line is the only thing left to refuse.
    ct->RE1->setPlainText("AB");
    ct->txtReadLen->setText("abc");
    rec.expect();
    ct->btnSend->click();
    EXPECT_EQ(boxTexts(), (QStringList{"Command Error!", "\"abc\" is not a whole number."}));
    // The order matters: input is checked before the port is taken, so a typing mistake never
    // disturbs the printer.
    EXPECT_EQ(printer.connectionsAccepted(), 0) << "no port was opened";
}

TEST_F(ConsolePageTest, ViewsConvertAndSendByLoadMethod) {
    ct->RE1->setPlainText("AB");
    // No blocker here: changing the view is meant to convert the page, from "AB" to "41 42" and
    // back.
    ct->rb12->setChecked(true);
    EXPECT_EQ(ct->RE1->toPlainText(), "41 42");
    ct->rb11->setChecked(true);
    EXPECT_EQ(ct->RE1->toPlainText(), "AB");

    const struct {
        const char* page;
        bool hexView;
        int method;
        QByteArray sent;
    } rows[] = {
        {"AB", false, 0, hex("4142")},
        {"0x41,0x42\n", true, 0, hex("4142")},
        {"1FF", true, 0, hex("ff")},
        {"^XA\n^XZ", false, 0, "^XA\r\n^XZ"}, // the printer cuts its lines at CR LF
        {"Привет", false, 2, hex("8fe0a8a2a5e2")},
        {"テスト", false, 5, hex("836583588367")},
    };
    // The hexadecimal rows accept "0x" prefixes and commas, and a value over one byte keeps its
    // low byte: "1FF" goes out as ff. The last two rows send the same kind of text in the code
    // page the method selects.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.page);
        printer.clearFrames();
        ct->cmbFileLoadMethod->setCurrentIndex(r.method);
        {
            const QSignalBlocker b1(ct->rb12), b2(ct->rb11);
            (r.hexView ? ct->rb12 : ct->rb11)->setChecked(true);
        }
        ct->RE1->setPlainText(QString::fromUtf8(r.page));
        ct->btnSend->click();
        ASSERT_TRUE(settled());
        // The simulator reports one frame for each line, without its line end. "^XA\r\n^XZ"
        // therefore splits into "^XA\r" and "^XZ", and the loop removes the CR.
        QList<QByteArray> lines = r.sent.split('\n');
        for (QByteArray& l : lines)
            if (l.endsWith('\r')) l.chop(1);
        ASSERT_TRUE(printer.waitForFrames(size_t(lines.size()), 20000));
        EXPECT_EQ(rawFrames(), lines);
        // The page keeps the bytes as one block with their line ends, so this is compared with the
        // unsplit value.
        EXPECT_EQ(page->ConsoleSendBytes, r.sent);
    }
    EXPECT_FALSE(ct->lblSendTip->isHidden());
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(rec.boxes.empty());
    // Shortened so that the test does not wait out the normal display time of the tip.
    window->timHintTip->setInterval(10);
    ASSERT_TRUE(SpinUntil([&] { return ct->lblSendTip->isHidden(); }));
    EXPECT_FALSE(window->timHintTip->isActive());
}

// A page text the load method's code page cannot hold is refused by the
// page's name before the port is taken, and is not turned into "3F" by the
// hexadecimal view; UTF-8 holds every text.
TEST_F(ConsolePageTest, TextTheLoadMethodCannotHoldIsRefusedByThePagesName) {
    const struct {
        const char* page;
        int method;
        bool refused;
    } rows[] = {
        {"Привет", 0, true}, // the English texts' code page 1252
        {"テスト", 2, true}, // code page 866
        {"Привет", 4, false},
        {"Ωmega 打印", 1, false},
    };
    // The message names the page by its tab title, which follows the language, so the title is
    // read rather than written here.
    const QString field = ct->tabCommandPages->tabText(0);
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.page) + " method " + std::to_string(r.method));
        printer.clearFrames();
        // Accepted rows open connections as well, so a refused row is compared with the count just
        // before it.
        const int connections = printer.connectionsAccepted();
        ct->cmbFileLoadMethod->setCurrentIndex(r.method);
        {
            // Back to the text view without converting what the previous row left on the page.
            const QSignalBlocker b1(ct->rb12), b2(ct->rb11);
            ct->rb11->setChecked(true);
        }
        const QString typed = QString::fromUtf8(r.page);
        ct->RE1->setPlainText(typed);
        rec.boxes.clear();
        if (r.refused) {
            // The answer is queued before the view changes, because the message appears during the
            // next call.
            rec.expect();
            ct->rb12->setChecked(true); // to the hexadecimal view
            EXPECT_EQ(ct->RE1->toPlainText(), typed);
            EXPECT_TRUE(ct->rb11->isChecked()) << "the page stays in the view its text is in";
            rec.expect();
            ct->btnSend->click();
            ASSERT_TRUE(settled());
            const QString box = FillFirst(text("Lang_Word_NotInCodePage"), field);
            // The same message twice: once from the refused view change and once from the refused
            // send.
            EXPECT_EQ(boxTexts(), (QStringList{box, box}));
            EXPECT_EQ(printer.connectionsAccepted(), connections) << "no port was opened";
        } else {
            ct->btnSend->click();
            ASSERT_TRUE(settled());
            EXPECT_TRUE(rec.boxes.empty());
            ASSERT_TRUE(printer.waitForFrames(1, 20000));
            EXPECT_EQ(rawFrames(), QList<QByteArray>{ConsoleEngine::TextToBytes(typed, r.method)});
        }
    }
}

TEST_F(ConsolePageTest, BadHexBackToTextKeepsThePage) {
    ct->RE2->setPlainText("41 ZZ");
    ct->tabCommandPages->setCurrentIndex(1);
    {
        // The bad text is put into the hexadecimal view without conversion, so the click below is
        // the first attempt to read it.
        const QSignalBlocker b(ct->rb22);
        ct->rb22->setChecked(true);
    }
    rec.expect();
    ct->rb21->setChecked(true);
    EXPECT_EQ(boxTexts(), QStringList{"Command Error!"});
    EXPECT_EQ(ct->RE2->toPlainText(), "41 ZZ");
    EXPECT_TRUE(ct->rb22->isChecked()) << "the page stays in the view its text is in";
}

TEST_F(ConsolePageTest, EditsAreNormalisedAndTheIntervalTakesDigitsOnly) {
    // The interval is raised to at least 100, and an empty one counts as too small. The length is
    // held between 1 and 256. The last row lies inside both ranges and stays as typed.
    const struct {
        const char *sleep, *sleepAfter, *length, *lengthAfter;
    } rows[] = {{"50", "100", "300", "256"}, {"", "100", "0", "1"}, {"2500", "2500", "12", "12"}};
    for (const auto& r : rows) {
        ct->txtSleepTime->setText(r.sleep);
        ct->txtReadLen->setText(r.length);
        // One handler corrects both edits, so a single call is enough for each row.
        page->txtSleepTimeExit();
        EXPECT_EQ(ct->txtSleepTime->text(), r.sleepAfter);
        EXPECT_EQ(ct->txtReadLen->text(), r.lengthAfter);
    }
    ct->chkRecycle->click();
    EXPECT_TRUE(ct->txtSleepTime->isEnabled());
    EXPECT_EQ(ct->chkRecycle->text(), text("FormCommandTest_chkRecycle"));
    ct->txtSleepTime->clear();
    // Typed keys are judged one by one: the letter, the dash and the dot are dropped and 123
    // remains.
    QTest::keyClicks(ct->txtSleepTime, "1a2-3.");
    EXPECT_EQ(ct->txtSleepTime->text(), "123");
    // A paste is held to the same rule, from the keyboard or the menu: one
    // refused character refuses it whole.
    for (bool keys : {true, false})
        for (const auto& [pasted, shown] : {std::pair{"4a", "123"}, std::pair{"4 5", "123"},
                                            std::pair{"-4", "123"}, std::pair{"45", "12345"}}) {
            SCOPED_TRACE(std::string(pasted) + (keys ? " by keys" : " by the menu"));
            ct->txtSleepTime->setText("123");
            ct->txtSleepTime->setFocus();
            // The cursor goes to the end so that an accepted paste is appended: "123" and "45"
            // give "12345".
            ct->txtSleepTime->end(false);
            QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
            if (keys)
                QTest::keySequence(ct->txtSleepTime, QKeySequence::Paste);
            else
                ct->txtSleepTime->paste();
            EXPECT_EQ(ct->txtSleepTime->text(), shown);
        }
    ct->chkRecycle->click();
    EXPECT_FALSE(ct->txtSleepTime->isEnabled());
}

TEST_F(ConsolePageTest, RepeatStopsAtItsCountAndShowsIt) {
    ct->RE1->setPlainText("PING");
    ct->chkRecycle->click();
    ct->txtSleepTime->setText("100");
    ct->Edit3->setText("3");
    ct->btnSend->click();
    // Checked straight after the click: the caption changes at once, not when the worker first
    // sends.
    EXPECT_EQ(ct->btnSend->text(), text("FormCommandTest_btnSend2"));
    EXPECT_TRUE(page->running());
    // The run ends first and the port is released a little later on the worker, hence the separate
    // wait that follows.
    ASSERT_TRUE(SpinUntil([&] { return !page->running(); }));
    ASSERT_TRUE(settled()) << "the run's port is closed on its worker";
    // The last frame is only closed after the simulator's quiet gap.
    ASSERT_TRUE(printer.waitForFrames(3, 20000));
    EXPECT_EQ(rawFrames(), (QList<QByteArray>{"PING", "PING", "PING"}));
    EXPECT_EQ(ct->chkRecycle->text(),
              text("FormCommandTest_chkRecycle") + "  3" + text("FormCommandTest_lblRecycleTimes"));
    EXPECT_EQ(ct->btnSend->text(), text("FormCommandTest_btnSend1"));
    EXPECT_EQ(page->ConsoleSendCount(), 3);
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(ct->txtSleepTime->isEnabled()) << "stays enabled while Repeat is ticked";

    // A language change during a run keeps the stop caption; the model is
    // not applied again meanwhile (the run holds the port): the busy box.
    ct->Edit3->clear();
    ct->btnSend->click();
    rec.expect();
    window->ApplyLanguage();
    EXPECT_EQ(boxTexts().value(0), PortBusyText());
    EXPECT_EQ(ct->btnSend->text(), text("FormCommandTest_btnSend2"));
    ct->btnSend->click();
    // Stopping takes effect at once for the run, while the worker may still be busy closing the
    // port.
    EXPECT_FALSE(page->running());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(portOpen());
}

TEST_F(ConsolePageTest, ReadBackAfterSendOnDemandAndSilence) {
    printer.setRawReply(hex("01020304"));
    ct->chkSendAndRead->setChecked(true);
    ct->RE1->setPlainText("S");
    ct->btnSend->click();
    EXPECT_EQ(ct->btnSend->text(), text("FormCommandTest_btnSend2")) << "Stop while the answer is awaited";
    ASSERT_TRUE(settled());
    EXPECT_EQ(ct->txtReadData->toPlainText(), "01 02 03 04 ");
    EXPECT_EQ(ct->btnSend->text(), text("FormCommandTest_btnSend1"));

    // The printer now sends these bytes without being asked, so a read on its own has something to
    // fetch.
    printer.setGreeting(hex("01020304"));
    ASSERT_TRUE(SpinUntil([&] { return ct->btnReadData->isEnabled(); })) << "back once the port is free";
    ct->btnReadData->click();
    ASSERT_TRUE(settled());
    // A read on demand adds to what is already shown instead of replacing it, and ends with one
    // more space.
    EXPECT_EQ(ct->txtReadData->toPlainText(), "01 02 03 04 01 02 03 04  ");
    printer.setGreeting({});

    ct->btnClearCurTab->click();
    EXPECT_TRUE(ct->txtReadData->toPlainText().isEmpty());
    EXPECT_TRUE(ct->RE1->toPlainText().isEmpty());

    printer.setRawReply({});
    // The second page is used to show that a send takes its text from the page in front.
    ct->RE2->setPlainText("S");
    ct->tabCommandPages->setCurrentIndex(1);
    rec.expect();
    ct->btnSend->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(boxTexts(), QStringList{text("_Err_ReadData")});
    EXPECT_TRUE(ct->txtReadData->toPlainText().isEmpty());
    EXPECT_FALSE(portOpen());

    ct->btnClearAllTab->click();
    EXPECT_TRUE(ct->RE2->toPlainText().isEmpty());
}

TEST_F(ConsolePageTest, LostPrinterMidRunIsReconnectedOrStopsTheRun) {
    ct->RE1->setPlainText("X");
    ct->chkRecycle->click();
    ct->txtSleepTime->setText("100");
    ct->chkReconnectAfterDct->setChecked(true);
    // Faults are used up in order: the first entry lets the traffic through and the second breaks
    // the connection during the run.
    printer.pushFault(sim::Fault::none());
    printer.pushFault(sim::Fault::reset());
    ct->btnSend->click();
    ASSERT_TRUE(SpinUntil([&] { return page->ConsoleSendCount() >= 2; }));
    // Refused only after a second send was counted, so one successful reconnection comes before
    // the failing ones.
    printer.setRefuseConnections(true);
    ASSERT_TRUE(SpinUntil([&] { return page->ConsoleReconnectFailures() >= 1; }));
    EXPECT_EQ(ct->lblRecycleTimes->text(), "1" + text("FormCommandTest_lblRecycleTimes"));
    // Failed attempts do not end the run while reconnection is ticked; only the Stop click does,
    // and then without a message.
    EXPECT_TRUE(page->running());
    ct->btnSend->click();
    EXPECT_FALSE(page->running());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(rec.boxes.empty());

    // Without reconnection the run ends with a message.
    printer.setRefuseConnections(false);
    ct->chkReconnectAfterDct->setChecked(false);
    printer.pushFault(sim::Fault::reset());
    ct->btnSend->click();
    // Still in time after the click, because the message arrives while the waits below process
    // events.
    rec.expect();
    ASSERT_TRUE(SpinUntil([&] { return !page->running(); }));
    ASSERT_TRUE(settled()) << "the message comes once the port is closed and free";
    EXPECT_EQ(boxTexts(), QStringList{text("_Err_WriteData")});
    EXPECT_EQ(ct->btnSend->text(), text("FormCommandTest_btnSend1"));
}

TEST_F(ConsolePageTest, LoadedFileShowsItsBytes) {
    const QString file = app.file("two.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The zero byte checks that the file is treated as binary data and not cut off like a text.
    f.write(hex("00ff"));
    f.close();
    // Takes the place of the file dialog, so no window has to be answered.
    page->chooseFile = [&] { return file; };
    {
        const QSignalBlocker b(ct->rb12);
        ct->rb12->setChecked(true);
    }
    ct->btnLoadFile->click();
    EXPECT_EQ(ct->RE1->toPlainText(), "00 FF");
    EXPECT_EQ(ct->txtLoadFileName->text(), file);

    page->chooseFile = [] { return QString(); }; // cancelled: nothing changes
    ct->btnLoadFile->click();
    EXPECT_EQ(ct->RE1->toPlainText(), "00 FF");
}

TEST_F(ConsolePageTest, RawCommandDialogOpensOnlyThroughItsHandler) {
    ASSERT_TRUE(DialogRegistered("T_frmCommandTest"));
    bool shown = false;
    // The handler stands in for running the dialog. It notes whether the right type was opened and
    // closes it as cancelled.
    rec.onDialog([&](QDialog& d) {
        shown = qobject_cast<T_frmCommandTest*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    window->btnCCClick();
    EXPECT_TRUE(shown);
}
