// Transfers on the worker thread against the simulated printer: files stored
// as sent, every fault ends with its message and a port that works again,
// cancel, and one transfer at a time.
#include "LangScope.h"
#include "RecordingNotifier.h"
#include "ShortTiming.h"
#include "TransferFixtures.h"
#include "WindowExchanges.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "transfer/TransferWorker.h"
#include "transfer/XferBlockSize.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using sim::XferFault;

namespace {

QByteArray pattern(int size, int seed = 3) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + seed) & 0xFF);
    return b;
}

XferTexts markers() {
    XferTexts t;
    t.errIO = "IO";
    t.checkSum = "SUM";
    t.openPort = "OPEN";
    t.fileFailed = "FILE {0}";
    t.blockAnswer = "Block {0}: {1}";
    t.startAnswer = "Start: {0}";
    t.noAnswer = "none";
    t.blockFailed = "Block {0}! {1}";
    t.startFailed = "Start! {0}";
    t.progressInfo = "{0}/{1}";
    t.success = "done";
    return t;
}

struct Result {
    TransferOutcome outcome = TransferOutcome::Failed;
    QString message;
    int progressSignals = 0;
    QStringList texts;
};

class XferWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer.portString();
    }
    void TearDown() override {
        PrtLibDestroy();
        gPortString = "USB";
        printer.stop();
    }
    // Numbered blocks after a "download" start.
    TransferJob blocksJob(const QByteArray& data, const QString& name, int blockSize = 1024) {
        TransferJob j;
        j.state.gXferData.SetBytes(data);
        j.state.gXferFileName = name;
        j.state.gXferBlockSize = blockSize;
        j.opening = TransferJob::Opening::DownloadStart;
        j.kindWord = "\"bitmaps\"";
        j.downloadName = name;
        j.timing = shortTiming();
        j.readTries = 5;
        j.readIntervalMs = 20;
        j.texts = markers();
        return j;
    }
    // "file" packets after an announcement.
    TransferJob packetsJob(const QByteArray& data, const QString& name, int blockSize) {
        TransferJob j = blocksJob(data, name, blockSize);
        j.format = TransferJob::Format::CrcPackets;
        j.packetHeader = PacketHeader("file");
        j.opening = TransferJob::Opening::Announcement;
        j.announcement = QStringLiteral("len:%1;type:labels;name:%2;").arg(data.size()).arg(name);
        return j;
    }
    Result run(TransferJob job, const std::function<void(TransferWorker&)>& onFirstProgress = {}) {
        Result r;
        TransferWorker w;
        QObject::connect(&w, &TransferWorker::progress, &w, [&](qint64, qint64, int, double, int) {
            if (r.progressSignals++ == 0 && onFirstProgress) onFirstProgress(w);
        });
        QObject::connect(&w, &TransferWorker::text, &w, [&](const QString& t) { r.texts << t; });
        QSignalSpy done(&w, &TransferWorker::finished);
        EXPECT_TRUE(w.Start(std::move(job)));
        EXPECT_TRUE(done.count() > 0 || done.wait(60000));
        if (done.isEmpty()) return r;
        r.outcome = done.front().at(0).value<TransferOutcome>();
        r.message = done.front().at(1).toString();
        return r;
    }
    sim::PrinterSim printer{"SIM-200", 2, sim::kBare};
    RecordingNotifier rec;
};

} // namespace

TEST_F(XferWorkerTest, FilesArriveAsSent) {
    struct {
        const char* what;
        bool packets;
        int size, blockSize, progress;
    } cases[] = {
        {"blocks 2500 / 1024", false, 2500, 1024, 3},
        {"blocks 70000 / 64512", false, 70000, 64512, 2},
        {"empty file: one block all the same", false, 0, 1024, 1},
        {"packets 20000 / 8192", true, 20000, 8192, 3},
        {"packets, exact multiple", true, 16384, 8192, 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.setBlockSize(uint32_t(c.blockSize));
        const QByteArray data = pattern(c.size, n);
        const QString name = QStringLiteral("F%1.BIN").arg(n++);
        const Result r =
            run(c.packets ? packetsJob(data, name, c.blockSize) : blocksJob(data, name, c.blockSize));
        EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
        EXPECT_EQ(r.message, "done");
        // One report a block at most, coalesced: the last always comes.
        EXPECT_GE(r.progressSignals, 1);
        EXPECT_LE(r.progressSignals, c.progress);
        const auto f = printer.file(c.packets ? "labels" : "bitmaps", name.toLatin1());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->bytes, data);
    }
    // The progress text of the window: KB done of the total KB.
    printer.setBlockSize(1024);
    const Result r = run(blocksJob(pattern(2500), "P.BMP"));
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded);
    EXPECT_TRUE(CoalescedFrom(r.texts, QStringList{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(printer.connectionsAccepted(), 6); // every transfer opened and closed its own
}

TEST_F(XferWorkerTest, EveryFaultEndsWithItsMessageAndTheNextTransferWorks) {
    printer.setBlockSize(1024);
    const QByteArray data = pattern(3000);
    // What the link did is named, in the words of the port layer (the English
    // fallbacks here), with the time the answer had.
    const QString port =
        QRegularExpression::escape(printer.portString().section(',', 1, 2).replace(',', ':'));
    struct {
        const char* what;
        bool packets;
        std::vector<XferFault> faults;
        QString message; // a pattern where the time varies
    } cases[] = {
        {"refused block",
         false,
         {XferFault::refuse(1)},
         "IO\r\nBlock 1: DD CC BB AA 01 00 00 00 01 00 10 03"},
        {"answer checksum",
         false,
         {XferFault::badAckSum(2)},
         "SUM\r\nBlock 2: DD CC BB AA 02 00 00 00 00 00 4A 03"},
        {"answer echo",
         false,
         {XferFault::badAckEcho(0)},
         "IO\r\nBlock 0: DD CC BB AA 01 00 00 00 00 00 0F 03"},
        {"short answer",
         false,
         {XferFault::shortAck(1, 7)},
         "IO\r\nBlock 1! the printer answered only 7 of 12 bytes within \\d+ ms: DD CC BB AA 01 00 00"},
        {"silent",
         false,
         {XferFault::silentAck(2)},
         "IO\r\nBlock 2! the printer did not answer within \\d+ ms"},
        {"start refused", false, {XferFault::sayNo()}, "IO\r\nStart: 4E 4F"},
        {"printer gone",
         false,
         {XferFault::disconnectAfter(2000)},
         "IO\r\nBlock 1! " + port + ": the printer closed the connection"},
        {"announcement refused", true, {XferFault::sayNo()}, "IO\r\nStart: 4E 4F 00"},
        {"refused packet", true, {XferFault::refuse(1)}, "IO\r\nBlock 1: 1B 1C 26 00 04 00 00 01"},
        {"silent packet",
         true,
         {XferFault::silentAck(0)},
         "IO\r\nBlock 0! the printer did not answer within \\d+ ms"},
    };
    int accepted = printer.connectionsAccepted();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.clearFaults();
        for (const XferFault& f : c.faults)
            printer.pushTransferFault(f);
        const Result r = run(c.packets ? packetsJob(data, "X.PRN", 1024) : blocksJob(data, "X.BMP"));
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        const bool fixed = !c.message.contains("\\d") && !c.message.contains(port);
        if (fixed)
            EXPECT_EQ(r.message.toStdString(), c.message.toStdString());
        else
            EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.message))
                            .match(r.message)
                            .hasMatch())
                << r.message.toStdString();
        printer.clearFaults();
        const Result again = run(blocksJob(data, "Y.BMP"));
        EXPECT_EQ(again.outcome, TransferOutcome::Succeeded) << again.message.toStdString();
        accepted += 2;
        // The simulator counts an accept on its own thread, maybe after the run ended.
        QElapsedTimer t;
        t.start();
        while (printer.connectionsAccepted() < accepted && t.elapsed() < 20000)
            QThread::msleep(5);
        EXPECT_EQ(printer.connectionsAccepted(), accepted); // each closed its port
    }
    EXPECT_TRUE(rec.boxes.empty()); // the worker shows nothing itself
}

// A block whose answer does not come whole says what the link did, in the
// user's language: the printer closed the connection, kept silent, answered
// after the wait, or sent something else; never a conversion text, an error
// tag, or "the printer answered no answer".
TEST_F(XferWorkerTest, BlockFailuresNameWhatTheLinkDidInTheUsersLanguage) {
    LangScope lang;
    gLangId = QStringLiteral("1036");
    printer.setBlockSize(1024);
    const QByteArray data = pattern(3000);
    // A language text as a pattern: {n} filled, "MS" standing for any time.
    auto text = [](const char* key, const QStringList& args = {}) {
        QString t = QRegularExpression::escape(CurrentLangText(key));
        for (int i = 0; i < args.size(); ++i)
            t.replace(QStringLiteral("\\{%1\\}").arg(i), args[i]);
        return t.replace("MS", "\\d+");
    };
    auto block = [&](int index, const QString& why) {
        return text("Lang_Xfer_BlockFailed", {QString::number(index), why});
    };
    using sim::Fault;
    struct {
        const char* what;
        std::vector<Fault> faults; // the start's answer first, then the blocks'
        QString line;              // a pattern
    } cases[] = {
        {"closed",
         {Fault::none(), Fault::none(), Fault::disconnect()},
         block(1, ".*: " + text("Lang_Port_Closed"))},
        {"silent", {Fault::none(), Fault::silence()}, block(0, text("Lang_Port_Silent", {"MS"}))},
        // The answer comes well after its wait, within the look that names it.
        {"late", {Fault::none(), Fault::delay(500)}, block(0, text("Lang_Port_Late", {"MS"}))},
        {"a part",
         {Fault::none(), Fault::shortAnswer(5)},
         block(0, text("Lang_Port_Part", {"5", "12", "MS"}) + ": DD CC BB AA 00")},
        {"garbage",
         {Fault::none(), Fault::wrong("0123456789AB")},
         text("Lang_Xfer_BlockAnswer", {"0", "30 31 32 33 34 35 36 37 38 39 41 42"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.clearFaults();
        for (const Fault& f : c.faults)
            printer.pushFault(f);
        TransferJob job = blocksJob(data, "L.BMP");
        job.texts = XferTexts::Load();
        job.timing.pauseNetMs = job.timing.pauseDlMs = 100;
        job.readTries = 2;
        job.readIntervalMs = 20;
        job.timing.lateLookMs = 1500;
        const Result r = run(std::move(job));
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        const QString whole = text("FormDownloadFont_ErrIO") + "\r\n" + c.line;
        EXPECT_TRUE(
            QRegularExpression(QRegularExpression::anchoredPattern(whole)).match(r.message).hasMatch())
            << r.message.toStdString() << "\n"
            << whole.toStdString();
        for (const char* never : {"ERRNO", "not a valid"})
            EXPECT_FALSE(r.message.contains(never)) << never;
        EXPECT_FALSE(r.message.contains(CurrentLangText("Lang_Xfer_NoAnswer")));
    }
    printer.clearFaults();
}

TEST_F(XferWorkerTest, CancelInsideAWaitLeavesThePortClosedAndUsable) {
    printer.setBlockSize(1024);
    TransferJob job = blocksJob(pattern(50 * 1024), "C.BMP");
    // A silent printer would hold each read ten minutes: only the cancel ends the run in time.
    job.timing.blockReadIntervalMs = 600000;
    job.readIntervalMs = 600000;
    for (uint32_t i = 1; i < 50; ++i)
        printer.pushTransferFault(XferFault::silentAck(i));
    const Result r = run(std::move(job), [&](TransferWorker& w) { w.Cancel(); });
    EXPECT_EQ(r.outcome, TransferOutcome::Cancelled);
    EXPECT_LT(printer.dataRecords().size(), 5u); // stopped at the first silent answer
    printer.clearFaults();
    EXPECT_EQ(run(blocksJob(pattern(100), "D.BMP")).outcome, TransferOutcome::Succeeded);
}

TEST_F(XferWorkerTest, OneTransferAtATimeAndNoUnusableBlockSize) {
    printer.setBlockSize(1024);
    TransferWorker first, second;
    TransferJob slow = blocksJob(pattern(20 * 1024), "S.BMP");
    printer.pushFault(sim::Fault::delay(0)); // the start
    for (int i = 0; i < 20; ++i)
        printer.pushFault(sim::Fault::delay(30));
    QSignalSpy done(&first, &TransferWorker::finished);
    ASSERT_TRUE(first.Start(std::move(slow)));
    rec.expect();
    EXPECT_FALSE(second.Start(blocksJob(pattern(10), "T.BMP")));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Warning);
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(done.front().at(0).value<TransferOutcome>(), TransferOutcome::Succeeded);
    QElapsedTimer t; // an exact multiple of B is committed when the port closes
    t.start();
    while (!printer.file("bitmaps", "S.BMP") && t.elapsed() < 20000)
        QThread::msleep(2);
    EXPECT_TRUE(printer.file("bitmaps", "S.BMP"));

    rec.expect();
    EXPECT_FALSE(second.Start(blocksJob(pattern(10), "Z.BMP", 0))); // a pack_length answer of 0
    EXPECT_EQ(rec.boxes.size(), 2u);
    EXPECT_TRUE(second.Start(blocksJob(pattern(10), "T.BMP")));
    QSignalSpy done2(&second, &TransferWorker::finished);
    ASSERT_TRUE(done2.wait(15000));
}

TEST_F(XferWorkerTest, PackLengthTakenUnchangedOrDefault) {
    AllowWindowThreadExchanges("the test thread asks the packet size as a transfer's worker does");
    struct {
        std::optional<uint32_t> answer;
        int32_t size;
    } cases[] = {{8192, 8192}, {1000, 1000}, {0, 0}, {std::nullopt, 1024}};
    for (const auto& c : cases) {
        printer.setPackLength(c.answer);
        EXPECT_EQ(ReadPackLength(), c.size);
        ClosePort();
    }
    printer.setText("pack_length", "abc"); // three bytes: not a size
    EXPECT_EQ(ReadPackLength(), 1024);
    ClosePort();
}

// Every door to the port goes through the holder's gate: the window's thread,
// which does not act for the job holding the port, is refused at each of them
// (the open included), leaves the job's pending answer where it lies, puts
// nothing on the wire, and each attempt is noted as a window-thread exchange.
TEST_F(XferWorkerTest, EveryDoorToThePortRefusesAThreadThatDoesNotActForTheHolder) {
    AllowWindowThreadExchanges(
        "the test knocks at each door on the window's thread while another job holds the port");
    int holder = 0;
    ASSERT_TRUE(PortHolder::instance().take(&holder));
    struct Release {
        int* owner;
        ~Release() { PortHolder::instance().give(owner); }
    } release{&holder};
    printer.setText("version", "ABCD");
    // The holder asks; its 4-byte answer is pending.
    std::thread([&] {
        const PortActing acting(&holder);
        QString error;
        ASSERT_TRUE(OpenCurrentPortEx(error, false)) << error.toStdString();
        const QByteArray ask = sim::kTextPrefix + "getval \"version\"\r\n";
        ASSERT_EQ(PrtWriteData(reinterpret_cast<const uint8_t*>(ask.constData()), int(ask.size())), 0);
        PrtWaitAnswer(20000, AnswerEnd::exactly(4));
    }).join();
    const std::atomic<bool> stop{false};
    XferExchange x(shortTiming(), stop, printer.portString());
    struct Door {
        const char* name;
        std::function<bool()> refused;
    } const doors[] = {
        {"open",
         [] {
             QString e;
             return !OpenCurrentPortEx(e, false);
         }},
        {"wait", [] { return PrtWaitAnswer(200, AnswerEnd::exactly(4)) == kPortHeldResult; }},
        {"transfer wait", [&] { return x.Wait(200, AnswerEnd::exactly(4)); }},
        {"discard",
         [] {
             PrtDiscardStaleInput();
             return true;
         }},
        {"link check", [&] { return !x.LinkHeld() && gLastPortError == kPortHeldResult; }},
        {"end of output", [] { return PrtEndOutputOn(nullptr) == kPortHeldResult; }},
        {"stream", [&] { return !x.Stream("STRAY"); }},
        {"write", [&] { return !x.Write("STRAY"); }},
        {"read", [&] { return x.Read(4, 1, 0).isEmpty() && gLastPortError == kPortHeldResult; }},
        {"plain read",
         [] {
             uint8_t b[4];
             int got = 0;
             return PrtReadData(b, 4, got) == kPortHeldResult && got == 0;
         }},
        {"plain write",
         [] { return PrtWriteData(reinterpret_cast<const uint8_t*>("STRAY"), 5) == kPortHeldResult; }},
        {"close", [] { return PrtPortClose() == kPortHeldResult; }},
    };
    for (const Door& d : doors) {
        SCOPED_TRACE(d.name);
        const int before = WindowThreadExchanges();
        EXPECT_TRUE(d.refused());
        EXPECT_GT(WindowThreadExchanges(), before) << "the attempt was not noted";
    }
    // The holder still finds its answer whole, and nothing of the doors went out.
    QByteArray answer;
    std::thread([&] {
        const PortActing acting(&holder);
        uint8_t buf[8] = {};
        int got = 0;
        PrtReadDataTimeout(buf, 4, got, 5, 20);
        answer = QByteArray(reinterpret_cast<const char*>(buf), got);
        ClosePort();
    }).join();
    EXPECT_EQ(answer, "ABCD");
    ASSERT_TRUE(printer.waitConnectionsEnded(20000));
    for (const sim::Frame& f : printer.frames())
        EXPECT_FALSE(f.bytes.contains("STRAY")) << f.bytes.toStdString();
}
