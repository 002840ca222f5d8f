// The raw-command consoles: page text to bytes and back, the numbers of their
// edits, and the engine's exchanges (single, repeated, on demand) and the
// stand-alone dialog against the simulator.
#include "WindowExchanges.h"
#include "EventWait.h"
#include "ToolFixture.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "tools/ConsoleEngine.h"
#include "tools/FormCommandTest.h"
#include "tools/ToolJob.h"
#include "transfer/TransferWorker.h"

#include "ui_FormCommandTest.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Turns hexadecimal digits into bytes, so "4142" becomes the two bytes of "AB". Expected pages and
// simulated replies are both written this way.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Whether the shared handle has an open port: a write of nothing tells (for
// whoever holds the port, so that a run's hold does not hide its port).
bool portOpen() {
    const PortActing acting(PortHolder::instance().owner());
    const UnnotedExchanges test;
    // Gives the call a valid address to point at, while the length of 0 means that this byte is
    // not written. A result of 0 is taken as an open port.
    const uint8_t none = 0;
    return PrtWriteData(&none, 0) == 0;
}

// Fixture for the engine: the hooks read their switches from its members and write their reports
// back to them. A test sets the switches, starts a send, runs events until the engine is idle and
// then compares the records.
class ConsoleTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        printer.setRawQuietGap(40);
        // The pause is set through a static function and so outlives this test's objects; TearDown
        // has to put the long value back for the tests that follow.
        ConsoleEngine::SetRecoveryPauseForTests(50);
    }
    void TearDown() override {
        ConsoleEngine::SetRecoveryPauseForTests(6000);
        ToolFixture::TearDown();
    }
    // The engine of the console page with its switches and what it reports.
    std::unique_ptr<ConsoleEngine> engine(ConsoleEngine::Flavor flavor = ConsoleEngine::Flavor::Page) {
        ConsoleEngine::Hooks h;
        // The hooks capture the fixture and look at the member when called, so a test can set
        // readBack, reconnect or stopAt after it has created the engine.
        h.readBack = [this] { return readBack; };
        h.reconnect = [this] { return reconnect; };
        h.stopCount = [this] { return stopAt; };
        h.appendRead = [this](const QString& t) { shown += t; };
        h.sendCounted = [this](int n) { counted << n; };
        h.reconnectFailed = [this](int n) { failures << n; };
        h.sent = [this] { ++sentTips; };
        h.idle = [this] { ++ended; };
        // The engine works with the fixture's timer and does not own it. This lets a test change
        // the interval from outside, and the timer outlives an engine held in the test body.
        return std::make_unique<ConsoleEngine>(flavor, &timer, std::move(h));
    }
    // Picks the raw frames out of what the simulator recorded and keeps their order of arrival, so
    // a list comparison checks content, number and sequence together.
    QList<QByteArray> rawFrames() const {
        QList<QByteArray> out;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Raw) out << f.bytes;
        return out;
    }

    bool readBack = false, reconnect = false;
    // Left empty, the run has no count to stop at and goes on until Stop or an error ends it.
    std::optional<int> stopAt;
    QString shown;
    // Runs events until the engine has nothing under way.
    static bool settle(ConsoleEngine& e) {
        // busy() also covers work that is still finishing after Stop, when running() is already
        // false. Checks that the port is closed therefore come after this wait.
        return SpinUntil([&] { return !e.busy(); });
    }

    QTimer timer;
    // These keep the number passed with each report, not just how often one came, so a skipped or
    // repeated count shows up in the list.
    QList<int> counted, failures;
    // ended counts the idle reports: one is expected for each send or run, whether it succeeds,
    // fails or is stopped.
    int ended = 0, sentTips = 0;
};

} // namespace

TEST(ConsoleText, BytesOfEveryLoadMethodAndBack) {
    const struct {
        const char* what;
        QString text;
        int method;
        QByteArray bytes;
    } rows[] = {
        {"ANSI", "AB", ConsoleEngine::Ansi, hex("4142")},
        {"UTF-8", QString::fromUtf8("é€"), ConsoleEngine::Utf8, hex("c3a9e282ac")},
        {"CP866", QString::fromUtf8("Привет"), ConsoleEngine::Cp866, hex("8fe0a8a2a5e2")},
        {"CP855", QString::fromUtf8("Ж"), ConsoleEngine::Cp855, hex("ea")},
        {"CP1251", QString::fromUtf8("Жж"), ConsoleEngine::Cp1251, hex("c6e6")},
        {"CP932", QString::fromUtf8("テスト"), ConsoleEngine::Cp932, hex("836583588367")},
        {"unknown method is ANSI", "AB", 9, hex("4142")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row is checked in both directions. For UTF-8 the two letters become five bytes, c3
        // a9 and e2 82 ac, and decoding these must give the same two letters.
        EXPECT_EQ(ConsoleEngine::TextToBytes(r.text, r.method), r.bytes);
        EXPECT_EQ(ConsoleEngine::BytesToText(r.bytes, r.method), r.text);
        // Hexadecimal view and back give the page its text again.
        const QString h = ConsoleEngine::TextToHex(r.text, r.method);
        // toHex puts the blank between bytes and not after the last one, so the default form has
        // no blank at its end.
        EXPECT_EQ(h, QString::fromLatin1(r.bytes.toHex(' ').toUpper()));
        EXPECT_EQ(ConsoleEngine::HexToText(h, r.method).value_or("<error>"), r.text);
    }
    // The third argument adds the closing blank, the form in which the dialog shows a page after a
    // change to the hexadecimal view.
    EXPECT_EQ(ConsoleEngine::TextToHex("AB", ConsoleEngine::Ansi, true), "41 42 ");
}

TEST(ConsoleText, HexadecimalPagesSendTheirPiecesOrNothing) {
    RecordingNotifier rec;
    // An empty array and no value are different results: a page of blanks is valid and holds
    // nothing, while a bad piece refuses the whole page. "1FF" is accepted and keeps its low byte:
    // 511 becomes 255, ff.
    const struct {
        QString text;
        std::optional<QByteArray> bytes;
    } rows[] = {
        {"41 42", hex("4142")},     {"0x41,0x42\r\n", hex("4142")}, {"1B 40 \r\n", hex("1b40")},
        {"1FF", hex("ff")},         {"   ", QByteArray()},          {"1G", std::nullopt},
        {"41 ZZ 42", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        rec.boxes.clear();
        if (!r.bytes) rec.expect();
        // Comparing the optionals checks both at once: whether the page was accepted and, if so,
        // its bytes. "41 ZZ 42" must not give the 41 that stands before the bad piece.
        EXPECT_EQ(ConsoleEngine::CreateSendByteArray(r.text, true, ConsoleEngine::Ansi), r.bytes);
        ASSERT_EQ(rec.boxes.size(), r.bytes ? 0u : 1u);
        if (!r.bytes) {
            EXPECT_EQ(rec.boxes[0].text, "Command Error!");
        }
    }
    // Text view: the page as the printer gets it, lines ending in CR LF.
    EXPECT_EQ(ConsoleEngine::CreateSendByteArray(ConsoleEngine::PageTextOf("^XA\n^XZ"), false, 0),
              QByteArray("^XA\r\n^XZ"));
}

TEST(ConsoleText, EditNumbersAndCaptions) {
    // Sleep times below 100 are raised to 100, and an empty one becomes 100 as well; 2000 stays.
    // Read lengths are held between 1 and 256, so 300 becomes 256 and -4 becomes 1. Text that is
    // no number is left as typed.
    const struct {
        const char *sleep, *sleepAfter, *length, *lengthAfter;
    } rows[] = {
        {"50", "100", "300", "256"}, {"", "100", "0", "1"},    {"2000", "2000", "256", "256"},
        {"100", "100", "-4", "1"},   {"abc", "abc", "x", "x"}, {"99", "100", "1", "1"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ConsoleEngine::NormalisedSleepTime(r.sleep), r.sleepAfter) << r.sleep;
        EXPECT_EQ(ConsoleEngine::NormalisedReadLength(r.length), r.lengthAfter) << r.length;
    }
    EXPECT_EQ(ConsoleEngine::CountCaption("Repeat", 3, "Times"), "Repeat  3Times");
    EXPECT_EQ(ConsoleEngine::ReadBackText(hex("01020304")), "01 02 03 04 ");
}

TEST_F(ConsoleTest, NumbersThatAreNoneAreNamedInTheCurrentLanguage) {
    rec.expect();
    EXPECT_EQ(ConsoleEngine::WholeNumber("12a"), std::nullopt);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "\"12a\" is not a whole number.");
    // Blanks around the digits are allowed, whereas the letter in "12a" makes the whole text
    // invalid instead of giving 12.
    EXPECT_EQ(ConsoleEngine::WholeNumber(" 42 "), 42);
}

TEST_F(ConsoleTest, SingleSendWritesExactlyThePageAndReadsTheAnswer) {
    auto e = engine();
    printer.setRawReply(hex("01020304"));
    // Set after the engine was created; the hook picks it up when the send asks for it.
    readBack = true;
    ASSERT_TRUE(e->SendOnce(hex("1b40"), 256));
    ASSERT_TRUE(settle(*e));
    EXPECT_EQ(shown, "01 02 03 04 ");
    EXPECT_EQ(sentTips, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rawFrames(), QList<QByteArray>{hex("1b40")});
    // Two separate things must be undone after a send: the connection is closed, and the hold that
    // keeps other jobs away is given back.
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(PortHolder::instance().held());
    EXPECT_TRUE(rec.boxes.empty());

    // Read on demand marks its end with one more blank; nothing pending adds nothing.
    shown.clear();
    ASSERT_TRUE(e->ReadOnDemand(256));
    ASSERT_TRUE(settle(*e));
    EXPECT_TRUE(shown.isEmpty());
    // A raw reply answers a write, and a read on demand writes nothing. The greeting makes the
    // printer speak without being asked.
    printer.setGreeting(hex("01020304"));
    ASSERT_TRUE(e->ReadOnDemand(256));
    ASSERT_TRUE(settle(*e));
    EXPECT_EQ(shown, "01 02 03 04  ");
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(ConsoleTest, SilenceAfterASendWithReadBackIsAReadError) {
    auto e = engine();
    // No reply is set up, so the write succeeds and the wait for an answer is what fails. The box
    // has to name the read, not the write.
    readBack = true;
    rec.expect();
    ASSERT_TRUE(e->SendOnce("AB", 16));
    ASSERT_TRUE(settle(*e));
    ASSERT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(portOpen());
}

TEST_F(ConsoleTest, ReadBackFromASilentPrinterLeavesTheWindowLiveAndStopEndsIt) {
    // The answer wait runs on the worker: a call queued to the window runs while it lasts.
    auto e = engine();
    readBack = true;
    ASSERT_TRUE(e->SendOnce("AB", 16));
    EXPECT_TRUE(e->busy());
    bool ran = false, busyMeanwhile = false;
    // Queued, so it cannot run inside this call; it runs when SpinUntil next handles events. Were
    // the wait for the answer to block this thread, the lambda would not run until the engine had
    // finished, and busyMeanwhile would stay false.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            busyMeanwhile = e->busy() && printer.frames().size() <= 1;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(SpinUntil([&] { return ran; }));
    EXPECT_TRUE(busyMeanwhile) << "the window waited for the printer";
    rec.expect();
    ASSERT_TRUE(settle(*e));
    EXPECT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});

    // Stop during the wait ends the send without a box; the port is closed.
    rec.boxes.clear();
    ASSERT_TRUE(e->SendOnce("AB", 16));
    // Stop comes right after the start, before this test has handled any events. A send that was
    // stopped must not report the missing answer as an error, so no box is expected.
    e->Stop();
    ASSERT_TRUE(settle(*e));
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(PortHolder::instance().held());
}

TEST_F(ConsoleTest, ADeadPrinterIsReportedAndNothingRuns) {
    auto e = engine();
    printer.setRefuseConnections(true);
    rec.expect();
    // True means that the send was started, not that it worked: the port is opened later, and the
    // failure arrives as a box.
    EXPECT_TRUE(e->SendOnce("AB", 16));
    ASSERT_TRUE(settle(*e));
    rec.expect();
    EXPECT_TRUE(e->StartRepeat("AB", 100, 16));
    ASSERT_TRUE(settle(*e)) << "a run whose port does not open ends at once";
    EXPECT_FALSE(e->running());
    // The failed send and the failed run each report their end once, so a window that waits for
    // idle is not left waiting.
    EXPECT_EQ(ended, 2);
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort));
    EXPECT_TRUE(printer.frames().empty());
    EXPECT_TRUE(counted.isEmpty());
    EXPECT_FALSE(PortHolder::instance().held());
}

TEST_F(ConsoleTest, RepeatStopsAtTheCountWithThePortClosed) {
    auto e = engine();
    stopAt = 3;
    readBack = true;
    // With the echo each answer is the four bytes just sent, 50 49 4E 47, which matches the read
    // length of 4. Three sends put that group into the window three times.
    printer.setRawEcho(true);
    ASSERT_TRUE(e->StartRepeat("PING", 100, 4));
    // Checked before any events are handled: the hold is taken by StartRepeat itself, not by the
    // first tick.
    EXPECT_TRUE(PortHolder::instance().held()) << "no other job in between";
    ASSERT_TRUE(SpinUntil([&] { return !counted.isEmpty(); }));
    EXPECT_TRUE(portOpen());
    ASSERT_TRUE(settle(*e));
    EXPECT_EQ(counted, (QList<int>{1, 2, 3}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rawFrames(), (QList<QByteArray>{"PING", "PING", "PING"}));
    EXPECT_EQ(shown, "50 49 4E 47 50 49 4E 47 50 49 4E 47 ");
    EXPECT_EQ(printer.connectionsAccepted(), 1) << "one port for the whole run";
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(PortHolder::instance().held());
}

TEST_F(ConsoleTest, SecondSendStopsARunAndClosesThePort) {
    auto e = engine();
    ASSERT_TRUE(e->StartRepeat("X", 100, 4));
    // stopAt is empty here, so the run would not end by itself. Two sends prove that it was
    // repeating before Stop is called.
    ASSERT_TRUE(SpinUntil([&] { return counted.size() >= 2; }));
    e->Stop();
    EXPECT_FALSE(e->running());
    ASSERT_TRUE(settle(*e));
    // Read after the engine has settled, because a write under way at Stop may still finish and be
    // counted.
    const int sent = e->sendCount();
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(PortHolder::instance().held());
    EXPECT_EQ(ended, 1);
    // A shorter interval does not start a stopped timer, but it would make one still active fire
    // many times within the 300 allowed below.
    timer.setInterval(1);
    EXPECT_FALSE(SpinUntil([&] { return e->sendCount() != sent; }, 300)) << "no tick after the stop";
}

TEST_F(ConsoleTest, LostPortReconnectsAndCountsFailedReconnections) {
    auto e = engine();
    reconnect = true;
    // The faults are used up in order: the first send goes through, and the second is followed by
    // a reset. Both still count, and the write after them is the one that meets the lost
    // connection.
    printer.pushFault(sim::Fault::none());
    printer.pushFault(sim::Fault::reset());
    ASSERT_TRUE(e->StartRepeat("X", 100, 4));
    ASSERT_TRUE(SpinUntil([&] { return counted.size() >= 2; }));
    printer.setRefuseConnections(true);
    ASSERT_TRUE(SpinUntil([&] { return failures.size() >= 2; }));
    // Further attempts may fail before this line is reached, so the first two numbers are compared
    // and not the whole list.
    EXPECT_EQ(failures.mid(0, 2), (QList<int>{1, 2}));
    EXPECT_EQ(counted, (QList<int>{1, 2})) << "a failed write is no send";
    EXPECT_TRUE(e->running());
    EXPECT_TRUE(rec.boxes.empty()) << "reconnection runs without boxes";

    // The printer is back: the run goes on on a new connection.
    printer.setRefuseConnections(false);
    ASSERT_TRUE(SpinUntil([&] { return counted.size() >= 3; }));
    // A second connection shows that the port was opened anew; the exact number is left open.
    EXPECT_GE(printer.connectionsAccepted(), 2);
    e->Stop();
    ASSERT_TRUE(settle(*e));
    EXPECT_FALSE(PortHolder::instance().held());
}

TEST_F(ConsoleTest, LostPortWithoutReconnectionStopsWithAMessage) {
    auto e = engine();
    printer.pushFault(sim::Fault::reset());
    ASSERT_TRUE(e->StartRepeat("X", 100, 4));
    rec.expect();
    ASSERT_TRUE(SpinUntil([&] { return !e->busy(); }));
    EXPECT_EQ(boxTexts(), QStringList{gErrTexts.WriteData});
    // The first write counts although the printer resets the connection after it; the next one
    // fails and gives the message, so the count stays at 1.
    EXPECT_EQ(counted, QList<int>{1});
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(PortHolder::instance().held());
}

// ---- two jobs on one port ----

namespace {

// A firmware stream as the download sends it: raw pieces of 64 bytes, a pause after each.
TransferJob firmwareStream(int pieces, int pauseMs) {
    TransferJob j;
    j.format = TransferJob::Format::Raw;
    // One repeated byte value fills the data, which lets streamOf recognise a piece by its
    // content. 20 pieces make 1280 bytes, cut into blocks of 64.
    j.state.gXferData.SetBytes(QByteArray(pieces * 64, char(0xA5)));
    j.state.gXferBlockSize = 64;
    j.rawPauseMs = pauseMs;
    j.finishWait = false;
    j.texts = XferTexts::Load();
    return j;
}

// The frames in the order they came, each marked by what it holds.
QString streamOf(const QList<QByteArray>& frames) {
    // Gives one letter per frame: D for a frame made up of the fill byte alone, P for exactly
    // "PING", and ? for anything else. Two run writes and three pieces read "PPDDD"; a frame
    // holding parts of both would show as ?.
    QString out;
    for (const QByteArray& f : frames)
        out += f.count(char(0xA5)) == f.size() ? 'D' : f == "PING" ? 'P' : '?';
    return out;
}

} // namespace

TEST_F(ConsoleTest, ARunKeepsThePortADownloadIsRefusedAndNothingInterleaves) {
    auto e = engine();
    ASSERT_TRUE(e->StartRepeat("PING", 100, 4));
    ASSERT_TRUE(SpinUntil([&] { return counted.size() >= 2; }));

    // The run took the port first: the download is refused with the busy text and sends nothing.
    TransferWorker download;
    bool downloadEnded = false;
    QObject::connect(&download, &TransferWorker::finished, [&] { downloadEnded = true; });
    rec.expect();
    EXPECT_FALSE(download.Start(firmwareStream(8, 0)));
    EXPECT_EQ(boxTexts(), QStringList{PortBusyText()});
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Warning);
    // Counting on from here shows that the refused download did not disturb the run; sends made
    // before the refusal would prove nothing.
    const int before = int(counted.size());
    ASSERT_TRUE(SpinUntil([&] { return counted.size() >= before + 2; })) << "the run goes on";
    e->Stop();
    ASSERT_TRUE(settle(*e));

    // Now the download holds the port: a run is refused while it lasts.
    ASSERT_TRUE(download.Start(firmwareStream(20, 100)));
    rec.expect();
    EXPECT_FALSE(e->StartRepeat("PING", 100, 4));
    rec.expect();
    EXPECT_FALSE(e->SendOnce("PING", 4));
    // The boxes are not cleared in between: the first is the refused download's, and the other two
    // come from the refused run and the refused single send.
    EXPECT_EQ(boxTexts().size(), 3);
    EXPECT_EQ(boxTexts().mid(1), QStringList(2, PortBusyText()));
    // The wire already holds the run's writes, so two more frames mean two pieces of the download.
    // Its 20 pieces with pauses of 100 leave time to cancel it midway.
    ASSERT_TRUE(printer.waitForFrames(size_t(counted.size()) + 2, 8000)) << "the download's first pieces";
    download.Cancel();
    ASSERT_TRUE(SpinUntil([&] { return downloadEnded; }));

    // On the wire: the run's writes, then the download's pieces, nothing of one inside the other.
    const QString stream = streamOf(rawFrames());
    // One block of P followed by one block of D. A late run write, as in "PPDPD", or a mixed frame
    // marked ? fails the match.
    EXPECT_TRUE(QRegularExpression("^P+D+$").match(stream).hasMatch()) << stream.toStdString();
    EXPECT_EQ(stream.count('P'), counted.size());
}

TEST_F(ConsoleTest, ATickThatFindsThePortTakenStopsTheRunAndSaysSo) {
    auto e = engine();
    ASSERT_TRUE(e->StartRepeat("PING", 100, 4));
    // Between two ticks, however the run lost its hold, another job has the port.
    ASSERT_TRUE(SpinUntil([&] { return !counted.isEmpty() && !e->job().running(); }));
    int other = 0;
    // A hold is identified by an address. Giving it back under the job's own key frees the port
    // behind the engine's back, and the address of other then stands for the new holder.
    PortHolder::instance().give(e->job().job().key());
    ASSERT_TRUE(PortHolder::instance().take(&other));
    // A failed ASSERT returns from the test at once. The destructor still gives the port back
    // then, so later tests do not find it taken.
    struct Release {
        int* owner;
        ~Release() { PortHolder::instance().give(owner); }
    } release{&other};
    rec.expect();
    ASSERT_TRUE(SpinUntil([&] { return !e->busy(); }));
    EXPECT_EQ(boxTexts(), QStringList{PortBusyText()});
    EXPECT_EQ(ended, 1);
    // The first wait lets the counted writes arrive, and the second then looks for one more.
    // Without the first, a counted write still on its way could be mistaken for a forbidden one.
    const size_t sent = size_t(counted.size());
    ASSERT_TRUE(printer.waitForFrames(sent, 3000));
    EXPECT_FALSE(printer.waitForFrames(sent + 1, 300)) << "no write after the port was taken";
    EXPECT_TRUE(PortHolder::instance().heldBy(&other)) << "the other job keeps it";
}

// ---- the stand-alone dialog ----

namespace {
// Adds the dialog on top of the engine fixture. Its settled() watches the dialog's own busy state,
// because the dialog does not use the engine that engine() creates.
class DialogTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        dlg = std::make_unique<T_frmCommandTest>();
        dlg->FormShow();
        ui = dlg->ui();
    }
    void TearDown() override {
        // The dialog goes before the base fixture is torn down. From here on ui points to nothing
        // valid, as it belongs to the dialog.
        dlg.reset();
        ConsoleTest::TearDown();
    }
    bool settled() const {
        return SpinUntil([&] { return !dlg->busy(); });
    }
    std::unique_ptr<T_frmCommandTest> dlg;
    Ui::T_frmCommandTest* ui = nullptr;
};
} // namespace

TEST_F(DialogTest, FormTextsAndStartState) {
    EXPECT_EQ(dlg->windowTitle(), ToolText("FormCommandTest_Caption"));
    EXPECT_EQ(ui->btnSend->text(), ToolText("FormCommandTest_btnSend1"));
    EXPECT_EQ(ui->btnClose->text(), ToolText("FormRTC_btnClose"));
    EXPECT_EQ(ui->gpbDataType->title(), ToolText("FormCommandTest_gpbDataType"));
    EXPECT_EQ(ui->lblRecycleTimes->text(), "0" + ToolText("FormCommandTest_lblRecycleTimes"));
    EXPECT_TRUE(ui->rdoHex->isChecked());
    EXPECT_EQ(ui->txtSleepTime->text(), "1000");
    EXPECT_EQ(ui->txtReadLen->text(), "256");
    EXPECT_TRUE(ui->lblSendTip->isHidden());
}

TEST_F(DialogTest, SleepTimeTakesDigitsOnlyTypedOrPasted) {
    ui->txtSleepTime->clear();
    // Typed characters are judged one at a time: the letter, the dash and the dot are dropped and
    // the digits around them stay, which gives 123.
    QTest::keyClicks(ui->txtSleepTime, "1a2-3.");
    EXPECT_EQ(ui->txtSleepTime->text(), "123");
    // A paste is taken whole or not at all. "4a" does not leave its 4 behind, while "45" is added
    // to 123 and gives 12345.
    for (const auto& [pasted, shown] : {std::pair{"4a", "123"}, std::pair{" 4", "123"}, std::pair{"45", "12345"}}) {
        SCOPED_TRACE(pasted);
        ui->txtSleepTime->setText("123");
        // Moves the cursor to the end without selecting, so that the paste is added to the text
        // and does not replace it.
        ui->txtSleepTime->end(false);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
        ui->txtSleepTime->paste();
        EXPECT_EQ(ui->txtSleepTime->text(), shown);
    }
}

TEST_F(DialogTest, HexPagesSendTheirBytesAndABadPieceSendsNothing) {
    const struct {
        const char* page;
        QByteArray sent;
    } rows[] = {{"1B 40", hex("1b40")}, {"0x1B,0x40", hex("1b40")}, {"1B 40 \r\n", hex("1b40")}};
    for (const auto& r : rows) {
        printer.clearFrames();
        ui->RE1->setPlainText(r.page);
        dlg->btnSendClick();
        ASSERT_TRUE(settled());
        ASSERT_TRUE(printer.waitForFrames(1, 20000)) << r.page;
        // Three ways of writing the page must give the same two bytes, in one frame.
        EXPECT_EQ(rawFrames(), QList<QByteArray>{r.sent}) << r.page;
    }
    EXPECT_FALSE(ui->lblSendTip->isHidden());

    printer.clearFrames();
    ui->RE1->setPlainText("1G");
    rec.expect();
    dlg->btnSendClick();
    EXPECT_EQ(boxTexts(), QStringList{"Command Error!"});
    EXPECT_FALSE(printer.waitForFrames(1, 200));
    EXPECT_FALSE(portOpen());
}

TEST_F(DialogTest, ViewsConvertTheCurrentPage) {
    // The dialog starts in the hexadecimal view. The change is made while the page is empty, so
    // that "AB" is then entered as text and not read as one byte.
    ui->rdoChar->setChecked(true);
    ui->RE1->setPlainText("AB");
    ui->rdoHex->setChecked(true);
    EXPECT_EQ(ui->RE1->toPlainText(), "41 42 ");
    ui->rdoChar->setChecked(true);
    EXPECT_EQ(ui->RE1->toPlainText(), "AB");
    ui->RE1->setPlainText("AB");
    dlg->btnSendClick();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(rawFrames(), QList<QByteArray>{"AB"});
}

TEST_F(DialogTest, ReadBackRepeatAndStopDriveTheSameEngine) {
    printer.setRawReply(hex("01020304"));
    ui->chkSendAndRead->setChecked(true);
    ui->RE2->setPlainText("50 49");
    // The second page is now the current one, so the send has to take its text from RE2.
    ui->tabCommandPages->setCurrentIndex(1);
    dlg->btnSendClick();
    // Checked before any events are handled: even a single send turns the button into Stop while
    // it waits.
    EXPECT_EQ(ui->btnSend->text(), ToolText("FormCommandTest_btnSend2"))
        << "Stop while the answer is awaited";
    ASSERT_TRUE(settled());
    EXPECT_EQ(ui->txtReadData->toPlainText(), "01 02 03 04 ");
    EXPECT_EQ(ui->btnSend->text(), ToolText("FormCommandTest_btnSend1"));
    EXPECT_FALSE(portOpen());

    ui->txtReadData->clear();
    ui->chkSendAndRead->setChecked(false);
    ui->chkRecycle->setChecked(true);
    ui->txtSleepTime->setText("100");
    dlg->btnSendClick();
    EXPECT_TRUE(dlg->running());
    EXPECT_EQ(ui->btnSend->text(), ToolText("FormCommandTest_btnSend2"));
    ASSERT_TRUE(SpinUntil([&] { return dlg->sendCount() >= 2; }));
    // The same handler starts and stops; what it does depends on whether something is under way.
    dlg->btnSendClick(); // the second click stops
    EXPECT_FALSE(dlg->running());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(ui->btnSend->text(), ToolText("FormCommandTest_btnSend1"));
    // Compared with the dialog's own count, since the number of sends made before the stop took
    // effect can vary.
    EXPECT_EQ(ui->lblRecycleTimes->text(),
              QString::number(dlg->sendCount()) + ToolText("FormCommandTest_lblRecycleTimes"));

    // Read on demand: what came, a blank after each byte.
    ui->txtReadData->clear();
    printer.setGreeting(hex("0a0b"));
    dlg->btnReadDataClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ui->txtReadData->toPlainText(), "0A 0B ");
    EXPECT_FALSE(portOpen());
}

TEST_F(DialogTest, OpenFailureNamesItsCode) {
    // Replaces the simulator's address, so the refusal comes from the system and carries a known
    // code that must follow the text after a colon.
    gPortString = "NET,127.0.0.1,1"; // nothing listens on port 1
    ui->RE1->setPlainText("41");
    rec.expect();
    dlg->btnSendClick();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, gErrTexts.OpenPort + ":" + QString::number(LT_ERR_CONNECT_REFUSED));
}

TEST_F(DialogTest, ADownloadHoldingThePortKeepsTheDialogOff) {
    int download = 0; // another job's hold, as a download takes it
    ASSERT_TRUE(PortHolder::instance().take(&download));
    struct Release {
        int* owner;
        ~Release() { PortHolder::instance().give(owner); }
    } release{&download};
    ui->RE1->setPlainText("41");
    // Its starters are greyed while the download lasts, and a press is refused.
    ASSERT_TRUE(SpinUntil([&] { return !ui->btnSend->isEnabled(); }));
    EXPECT_FALSE(ui->btnReadData->isEnabled());
    rec.expect();
    // The handler is called directly, because a click on the greyed button would be ignored and
    // the refusal would not be reached.
    dlg->btnSendClick();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Warning);
    EXPECT_EQ(rec.boxes[0].text, PortBusyText());
    EXPECT_FALSE(printer.waitForFrames(1, 200));
    // A refused press must leave nothing under way, or the dialog would still be busy once the
    // port is free again.
    EXPECT_FALSE(dlg->busy());
    PortHolder::instance().give(&download);
    EXPECT_TRUE(SpinUntil([&] { return ui->btnSend->isEnabled() && ui->btnReadData->isEnabled(); }))
        << "they come back when it ends";
}

TEST_F(DialogTest, ClosingEndsARun) {
    ui->RE1->setPlainText("41");
    ui->chkRecycle->setChecked(true);
    dlg->btnSendClick();
    ASSERT_TRUE(dlg->running());
    dlg->btnCloseClick();
    EXPECT_FALSE(dlg->running());
    // The run is over as soon as the dialog is closed, but its worker may still need events to
    // close the port and give back the hold.
    ASSERT_TRUE(settled());
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(PortHolder::instance().held());
}

TEST_F(DialogTest, LoadedFileShowsItsBytesInTheView) {
    const QString file = app.file("two.bin");
    QFile f(file);
    // The bytes 00 and ff are not readable text, so the test shows that the load goes by bytes.
    // The file is closed before the dialog reads it, so that they have been written out.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(hex("00ff"));
    f.close();
    // Takes the place of the file chooser: the handler gets this path without a window waiting for
    // a user.
    dlg->chooseFile = [&] { return file; };
    dlg->btnLoadFileClick();
    EXPECT_EQ(ui->RE1->toPlainText(), "00 FF ");
    EXPECT_EQ(ui->txtLoadFileName->text(), file);

    // This path names a file that was not created, so the choice succeeds and the reading fails.
    // One box reports it, and the bytes loaded before stay on the page.
    dlg->chooseFile = [&] { return app.file("missing.bin"); };
    rec.expect();
    dlg->btnLoadFileClick();
    EXPECT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(ui->RE1->toPlainText(), "00 FF ") << "a failed load leaves the page";
}
