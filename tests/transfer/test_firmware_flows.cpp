// The firmware transfers on their workers against the simulated printer, with
// short waits: the main window's raw stream and "ota" packets, the OTA frame's
// two modes, the type-1 device update and the environment image.
#include "EventWait.h"
#include "LangScope.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "TransferFixtures.h"
#include "core/XferPackets.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PauseScale.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "transfer/DfuThreads.h"
#include "transfer/FirmwareFormats.h"
#include "transfer/FirmwareOtaThread.h"
#include "transfer/FirmwarePage.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using sim::FirmwareUpdate;
using sim::Frame;
using sim::XferFault;

namespace {

QByteArray pattern(int size, int seed = 3) {
    return TestPattern(size, seed);
}

TransferTiming fast() {
    TransferTiming t = FastFirmwareTiming();
    // The waits for the device update's one-byte answers end as soon as they
    // are in: long enough for a busy machine, as short as ever in a good run.
    t.dfuPauseMs = 200;
    t.verdictIntervalMs = 500;
    return t;
}

// A language text with {0}, {1}, ... filled, as a pattern in which "MS" stands for any time.
QString textPattern(const char* key, const QStringList& args = {}) {
    QString t = QRegularExpression::escape(CurrentLangText(key));
    for (int i = 0; i < args.size(); ++i)
        t.replace(QStringLiteral("\\{%1\\}").arg(i), args[i]);
    return t.replace("MS", "\\d+");
}
// "Block n: the printer did not answer within ... ms."
QString silentBlock(int block) {
    return textPattern("Lang_Xfer_BlockFailed",
                       {QString::number(block), textPattern("Lang_Port_Silent", {"MS"})});
}
bool endsLike(const QString& text, const QString& pattern) {
    return QRegularExpression("(" + pattern + ")$").match(text).hasMatch();
}

QList<QByteArray> words(const std::vector<Frame>& frames) {
    QList<QByteArray> w;
    for (const Frame& f : frames)
        w << f.word;
    return w;
}

struct MainResult {
    TransferOutcome outcome = TransferOutcome::Failed;
    QString message;
    QList<qint64> bytes; // progress after each block
};

// What a firmware worker reported.
struct Reports {
    QStringList texts;
    QList<int> progress, maxima;
    int terminated = 0;
};

class FirmwareFlows : public ::testing::Test {
protected:
    LangScope lang; // first: outlives every other member
    void SetUp() override {
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer.portString();
        dev.Handle = gPrinterHandle.load();
        dev.LibReady = 1;
        dev.PortString = printer.portString();
        rec.allowAll();
    }
    void TearDown() override {
        dev.ClosePort(false);
        PrtLibDestroy();
        gPortString = "USB";
        printer.stop();
    }
    QString file(const QString& name, const QByteArray& bytes) {
        dir.write(name, bytes);
        return dir.file(name);
    }
    MainResult runMain(const FirmwarePlan& plan,
                       const std::function<void(TransferWorker&)>& whileRunning = {}) {
        MainResult r;
        TransferJob job;
        if (!BuildFirmwareJob(plan, fast(), job)) return r;
        TransferWorker w;
        QObject::connect(&w, &TransferWorker::progress, &w,
                         [&](qint64 bytes, qint64, int, double, int) { r.bytes << bytes; });
        QSignalSpy done(&w, &TransferWorker::finished);
        EXPECT_TRUE(w.Start(std::move(job)));
        if (whileRunning) whileRunning(w);
        EXPECT_TRUE(done.count() > 0 || done.wait(60000));
        if (done.isEmpty()) return r;
        r.outcome = done.front().at(0).value<TransferOutcome>();
        r.message = done.front().at(1).toString();
        return r;
    }
    // Runs the thread to its end; `whileRunning` may stop it early.
    Reports run(FirmwareThread& t, const std::function<void(FirmwareThread&, Reports&)>& whileRunning = {}) {
        Reports r;
        QObject::connect(&t, &FirmwareThread::text, &t, [&](const QString& s) { r.texts << s; });
        QObject::connect(&t, &FirmwareThread::progress, &t, [&](int p) { r.progress << p; });
        QObject::connect(&t, &FirmwareThread::progressMax, &t, [&](int m) { r.maxima << m; });
        QObject::connect(&t, &FirmwareThread::terminated, &t, [&] { ++r.terminated; });
        t.Device = &dev;
        t.Timing = fast();
        EXPECT_TRUE(t.Start());
        if (whileRunning) whileRunning(t, r);
        QElapsedTimer clock;
        clock.start();
        while (r.terminated == 0 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(r.terminated, 1);
        QCoreApplication::processEvents(); // nothing of the run may follow its end
        EXPECT_EQ(r.terminated, 1);
        return r;
    }
    // The updates the simulator took, once it has taken `count` (it sees the
    // end of an update after the program has let go of it).
    std::vector<FirmwareUpdate> updates(size_t count) {
        QElapsedTimer clock;
        clock.start();
        while (printer.firmwareUpdates().size() < count && clock.elapsed() < 20000)
            QThread::msleep(2);
        return printer.firmwareUpdates();
    }
    // The last update, once the simulator has seen it end (by its marker or the connection).
    FirmwareUpdate lastUpdate(size_t count) {
        const auto u = updates(count);
        EXPECT_EQ(u.size(), count);
        return u.empty() ? FirmwareUpdate{} : u.back();
    }
    QByteArray dfuFile(const QByteArray& body) {
        return BuildDfuHead(StandardCrc32(body), uint32_t(body.size()), 1) + body;
    }

    sim::PrinterSim printer{"SIM-200", 2, sim::kBare};
    TDevPrt dev;
    RecordingNotifier rec;
    TempDir dir;
};

} // namespace

// ---- the main window: raw stream and "ota" packets ----

TEST_F(FirmwareFlows, RawStreamGoesIn8192ByteBlocksAndEndsWithTheMarker) {
    const QByteArray data = pattern(8193);
    FirmwarePlan plan;
    plan.path = file("fw_V1.2.bin", data);
    const MainResult r = runMain(plan);
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    EXPECT_EQ(r.message, CurrentLangText("msgUS") + "\r\n" + CurrentLangText("msgARP"));
    EXPECT_TRUE(CoalescedFrom(r.bytes, QList<qint64>{8192, 8193}));
    ASSERT_TRUE(printer.waitForFrames(4, 20000)); // the request, the name and size, the data, the marker
    FirmwareUpdate u = lastUpdate(1);
    EXPECT_EQ(u.name, "fw_V1.2.bin");
    EXPECT_EQ(u.bytes, data);
    EXPECT_TRUE(u.ended);
}

// Nothing of an empty file would reach the printer: no path may start, say
// success, or tell the printer to restart for it.
TEST_F(FirmwareFlows, EmptyFilesAreRefusedBeforeAnythingIsSent) {
    const QString path = file("empty.bin", {});
    const QString refused = EmptyFileText(path);
    for (const bool ota : {false, true}) {
        SCOPED_TRACE(ota ? "main window, ota packets" : "main window, raw stream");
        rec.boxes.clear();
        rec.expect();
        FirmwarePlan plan;
        plan.path = path;
        plan.ota = ota;
        TransferJob job;
        EXPECT_FALSE(BuildFirmwareJob(plan, fast(), job));
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, refused);
    }
    struct {
        const char* what;
        std::function<FirmwareThread*()> make;
    } threads[] = {
        {"OTA frame, download",
         [] {
             auto* t = new TDownFirmwareOtaThread;
             t->Mode = 1;
             return t;
         }},
        {"OTA frame, upgrade", [] { return new TDownFirmwareOtaThread; }},
        {"device update", [] { return new TDFUType1Thread; }},
    };
    for (const auto& row : threads) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<FirmwareThread> t(row.make());
        t->FileName = path;
        const Reports r = run(*t);
        ASSERT_FALSE(r.texts.isEmpty());
        EXPECT_EQ(r.texts.back(), refused);
        EXPECT_TRUE(r.progress.isEmpty());
    }
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    EXPECT_TRUE(printer.frames().empty());
}

// A printer that drops the link mid-stream: every write reached the socket,
// yet the update did not arrive. A printer that takes only a little at a time
// keeps the rest unacknowledged when it goes, whatever the machine's pace.
TEST_F(FirmwareFlows, RawStreamToAPrinterThatDropsTheLinkFails) {
    sim::PrinterSim slow{"SIM-200", 2, sim::kBare};
    slow.setReadRate(1024, 1);
    ASSERT_TRUE(slow.start(0));
    gPortString = slow.portString();
    const QByteArray data = pattern(24000);
    FirmwarePlan plan;
    plan.path = file("fw.bin", data);
    slow.pushTransferFault(XferFault::disconnectAfter(20000));
    const MainResult r = runMain(plan);
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    EXPECT_TRUE(r.message.startsWith(CurrentLangText("msgUF") + "\r\n" + CurrentLangText("msgRP")))
        << r.message.toStdString();
    QElapsedTimer clock;
    clock.start();
    while (slow.firmwareUpdates().empty() && clock.elapsed() < 20000)
        QThread::msleep(2);
    const auto u = slow.firmwareUpdates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_FALSE(u[0].ended);
    EXPECT_LT(u[0].bytes.size(), data.size());

    // The same printer keeping its link takes the whole stream, and that is a success.
    const MainResult whole = runMain(plan);
    EXPECT_EQ(whole.outcome, TransferOutcome::Succeeded) << whole.message.toStdString();
    clock.restart();
    while ((slow.firmwareUpdates().size() < 2 || !slow.firmwareUpdates().back().ended) &&
           clock.elapsed() < 20000)
        QThread::msleep(2);
    ASSERT_EQ(slow.firmwareUpdates().size(), 2u);
    EXPECT_EQ(slow.firmwareUpdates().back().bytes, data);
    gPortString = printer.portString();
    slow.stop();
}

// A printer at full pace acknowledges the whole stream into its buffer before
// it has read much of it, so whether it closed shows only after the last byte.
// One that drops the link after some bytes fails on every run, however its
// close falls against the end of the stream; one that reads it all succeeds.
TEST_F(FirmwareFlows, RawStreamToAFastPrinterThatDropsTheLinkFailsOnEveryRun) {
    const QByteArray data = pattern(24000);
    FirmwarePlan plan;
    plan.path = file("fw.bin", data);
    const int request = int(BuildFirmwareStartRequest("fw.bin", data.size()).size());
    const int wire = request + int(data.size()) + 4; // the request, the data and the marker
    struct {
        const char* what;
        int after; // bytes the printer reads before it closes
    } cuts[] = {
        {"in the data", 20000},
        {"before the marker", wire - 4},
        {"inside the marker", wire - 1},
    };
    const QString closed = CurrentLangText("Lang_Port_Closed");
    constexpr int kRuns = 10;
    size_t updatesSeen = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (const auto& c : cuts) {
            SCOPED_TRACE(testing::Message() << c.what << ", run " << run);
            printer.pushTransferFault(XferFault::disconnectAfter(c.after));
            const MainResult r = runMain(plan);
            EXPECT_EQ(r.outcome, TransferOutcome::Failed) << r.message.toStdString();
            EXPECT_TRUE(r.message.startsWith(CurrentLangText("msgUF") + "\r\n" + CurrentLangText("msgRP")))
                << r.message.toStdString();
            EXPECT_TRUE(r.message.contains(closed)) << r.message.toStdString();
            const FirmwareUpdate u = lastUpdate(++updatesSeen);
            EXPECT_FALSE(u.ended);
        }
        // The printer that reads every byte: a success on every run too.
        const MainResult whole = runMain(plan);
        EXPECT_EQ(whole.outcome, TransferOutcome::Succeeded) << whole.message.toStdString();
        const FirmwareUpdate u = lastUpdate(++updatesSeen);
        EXPECT_EQ(u.bytes, data);
        EXPECT_TRUE(u.ended);
    }
}

TEST_F(FirmwareFlows, StartAnswerDecidesAndNothingFollowsARefusal) {
    struct {
        const char* what;
        std::optional<QByteArray> answer;
        QString tag; // empty: accepted
    } cases[] = {
        {"OK without an end", QByteArray("OK"), ""}, {"OK and a NUL", QByteArray("OK\0", 3), ""},
        {"OKX", QByteArray("OKX"), "(ERRNO:02)(3)"}, {"one byte", QByteArray("E"), "(ERRNO:03)"},
        {"silence", std::nullopt, "(ERRNO:01)"},
    };
    FirmwarePlan plan;
    plan.path = file("fw.bin", pattern(3000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.clearFrames();
        printer.setFirmwareStartAnswer(c.answer);
        const MainResult r = runMain(plan);
        if (c.tag.isEmpty()) {
            EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
            // The printer has taken all of it before the next case looks at the frames.
            EXPECT_TRUE(printer.waitForFrames(4, 20000));
            continue;
        }
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        EXPECT_EQ(r.message, CurrentLangText("msgPNR") + c.tag);
        EXPECT_FALSE(words(printer.frames()).contains("data"));
        EXPECT_TRUE(r.bytes.isEmpty());
    }
}

TEST_F(FirmwareFlows, OtaPacketsOfThePrintersPacketSize) {
    const QByteArray data = pattern(10000);
    FirmwarePlan plan;
    plan.path = file("fw.bin", data);
    plan.ota = true;
    plan.generation1 = true;
    printer.setPackLength(4096);
    MainResult r = runMain(plan);
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    EXPECT_EQ(r.message, CurrentLangText("msgUS") + "\r\n" + CurrentLangText("msgSRP"));
    EXPECT_TRUE(CoalescedFrom(r.bytes, QList<qint64>{4096, 8192, 10000}));
    const FirmwareUpdate u = lastUpdate(1);
    EXPECT_EQ(u.kind, "ota");
    EXPECT_EQ(u.bytes, data);
    EXPECT_TRUE(u.ended);

    // No answer to "pack_length": 8192. The printers told to enter OTA first get do "enter_ota".
    printer.setPackLength(std::nullopt);
    printer.clearFrames();
    plan.enterOta = true;
    r = runMain(plan);
    EXPECT_TRUE(CoalescedFrom(r.bytes, QList<qint64>{8192, 10000}));
    const QList<QByteArray> w = words(printer.frames());
    ASSERT_GE(w.size(), 3);
    EXPECT_EQ(w.mid(0, 3), (QList<QByteArray>{"enter_ota", "pack_length", "ota"}));

    // The edition whose printer does not answer: 64 KiB packets, nothing read.
    plan.enterOta = false;
    plan.unanswered = true;
    printer.pushTransferFault(XferFault::silentAck(0));
    r = runMain(plan);
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    EXPECT_EQ(r.bytes, (QList<qint64>{10000}));
    EXPECT_EQ(lastUpdate(3).bytes, data);
}

TEST_F(FirmwareFlows, OtaFailuresNameThePacketAndSendNoMarker) {
    FirmwarePlan plan;
    plan.path = file("fw.bin", pattern(10000));
    plan.ota = true;
    printer.setPackLength(4096);
    struct {
        const char* what;
        std::function<void()> arrange;
        QString detail; // a pattern
    } cases[] = {
        {"refused", [&] { printer.pushTransferFault(XferFault::refuse(1)); },
         textPattern("Lang_Xfer_BlockAnswer", {"1", "1B 1C 26 00 10 00 00 01"})},
        {"no answer", [&] { printer.pushTransferFault(XferFault::silentAck(1)); }, silentBlock(1)},
        {"packet size 0", [&] { printer.setPackLength(0); }, textPattern("Lang_Xfer_BadBlockSize", {"0"})},
        {"packet size over 16 MiB", [&] { printer.setPackLength((16u << 20) + 1); },
         textPattern("Lang_Xfer_BadBlockSize", {QString::number((16 << 20) + 1)})},
        {"garbage packet size", [&] { printer.setPackLength(0xC0000400u); },
         textPattern("Lang_Xfer_BadBlockSize", {QString::number(0xC0000400u)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.clearFrames();
        c.arrange();
        const MainResult r = runMain(plan);
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        EXPECT_TRUE(endsLike(r.message, c.detail)) << r.message.toStdString();
        EXPECT_FALSE(words(printer.frames()).contains("end"));
        printer.setPackLength(4096);
    }
    // The port works again: the next update goes through, and only it is ended.
    EXPECT_EQ(runMain(plan).outcome, TransferOutcome::Succeeded);
    const auto u = updates(3);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(std::count_if(u.begin(), u.end(), [](const FirmwareUpdate& f) { return f.ended; }), 1);
    EXPECT_TRUE(u.back().ended);
}

TEST_F(FirmwareFlows, CancelWhileTheStartIsAnsweredEndsAtOnce) {
    printer.setFirmwareStartAnswer(std::nullopt);
    FirmwarePlan plan;
    plan.path = file("fw.bin", pattern(3000));
    MainResult r;
    {
        // The wait for the start's answer a thousand times its length: only
        // the cancel ends the run within the runner's ceiling.
        ScopedPauseScale longer(1000 * 1000);
        r = runMain(plan, [&](TransferWorker& w) {
            ASSERT_TRUE(printer.waitForFrames(1, 20000)); // the start is out
            w.Cancel();
        });
    }
    EXPECT_EQ(r.outcome, TransferOutcome::Cancelled);
    printer.setFirmwareStartAnswer(QByteArray("OK\r\n"));
    EXPECT_EQ(runMain(plan).outcome, TransferOutcome::Succeeded);
}

// ---- the OTA frame's worker ----

TEST_F(FirmwareFlows, FrameDownloadTakesThePacketSizeRoundedDown) {
    const QByteArray data = pattern(10000);
    struct {
        const char* what;
        std::optional<uint32_t> packLength;
        QList<int> progress;
    } cases[] = {
        {"34 12 00 00 gives 4096", 0x1234, {1, 2, 3}},
        {"FF 03 00 00 gives 0, so 1024", 0x3FF, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"no answer: 1024", std::nullopt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    size_t taken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.setPackLength(c.packLength);
        printer.clearFrames();
        TDownFirmwareOtaThread t;
        t.FileName = file("ota.bin", data);
        t.Mode = 1;
        const Reports r = run(t);
        EXPECT_TRUE(CoalescedFrom(r.progress, QList<int>{0} + c.progress + QList<int>{0}));
        EXPECT_EQ(r.maxima, QList<int>{int(c.progress.size())});
        ASSERT_FALSE(r.texts.isEmpty());
        EXPECT_EQ(r.texts.back(), CurrentLangText("Lang_Word_Download") +
                                      CurrentLangText("Lang_Word_Success") +
                                      CurrentLangText("Lang_Word_Exclamation"));
        EXPECT_EQ(lastUpdate(++taken).bytes, data);
        // Mode 1: no notice, and the packets follow the size query at once.
        const std::vector<Frame> frames = printer.frames();
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0].word, "pack_length");
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].kind, Frame::Kind::CrcPacket);
    }
}

// The frame takes the same bound as the main window: a garbage size is no
// packet size, refused before the notice goes and before any packet.
TEST_F(FirmwareFlows, FrameRefusesAPacketSizeTheMainWindowRefuses) {
    const QString path = file("ota.bin", pattern(5000, 4));
    struct {
        const char* what;
        uint32_t packLength;
        int mode;
        qint64 shown; // the size as rounded down to whole KB
    } rows[] = {
        {"about 3 GB, download", 0xC00003FFu, 1, 0xC0000000ll},
        {"about 3 GB, upgrade", 0xC00003FFu, 2, 0xC0000000ll},
        {"16 MiB and 1 KB, download", (16u << 20) + 1024, 1, (16 << 20) + 1024},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        printer.clearFrames();
        printer.setPackLength(row.packLength);
        TDownFirmwareOtaThread t;
        t.FileName = path;
        t.Mode = row.mode;
        const Reports r = run(t);
        ASSERT_FALSE(r.texts.isEmpty());
        EXPECT_TRUE(r.texts.back().endsWith(
            CurrentLangText("Lang_Xfer_BadBlockSize").replace("{0}", QString::number(row.shown))))
            << r.texts.back().toStdString();
        EXPECT_EQ(words(printer.frames()), QList<QByteArray>{"pack_length"}); // no notice, no packet
    }
    // A size the bound allows is taken, rounded down.
    printer.setPackLength(16u << 20);
    TDownFirmwareOtaThread t;
    t.FileName = path;
    t.Mode = 1;
    EXPECT_EQ(run(t).maxima, QList<int>{1});
}

TEST_F(FirmwareFlows, FrameUpgradeWaitsForTheRestartAndReconnects) {
    const QByteArray data = pattern(5000, 7);
    printer.setOtaRestart(250);
    printer.setPackLength(2048);
    TDownFirmwareOtaThread t;
    t.FileName = file("ota.bin", data);
    t.Mode = 2;
    const Reports r = run(t);
    ASSERT_FALSE(r.texts.isEmpty());
    EXPECT_EQ(r.texts.back(), CurrentLangText("Lang_Word_Download") + CurrentLangText("Lang_Word_Success") +
                                  CurrentLangText("Lang_Word_Exclamation"));
    EXPECT_TRUE(r.texts.contains(CurrentLangText("Lang_All_00210215_14")));
    EXPECT_TRUE(r.texts.contains(FillPercentS(CurrentLangText("Lang_Word_WaitPrtReady"), {"0"})));
    EXPECT_GE(printer.connectionsAccepted(), 2);
    QList<QByteArray> second;
    for (const Frame& f : printer.frames())
        if (f.connection > 1 && f.kind != Frame::Kind::CrcPacket) second << f.word;
    EXPECT_EQ(second.mid(0, 2), (QList<QByteArray>{"pack_length", "ota"}));
    EXPECT_EQ(lastUpdate(1).bytes, data);
}

TEST_F(FirmwareFlows, FrameFailuresAndCancel) {
    const QString path = file("ota.bin", pattern(5000, 2));
    printer.setPackLength(2048);
    auto failure = [&](const QString& detail) {
        return CurrentLangText("Lang_Word_Download") + CurrentLangText("Lang_Word_fail") +
               CurrentLangText("Lang_Word_Exclamation") + CurrentLangText("Lang_Word_Space") +
               CurrentLangText("msgRP") + CurrentLangText("Lang_Word_Space") + detail;
    };
    {
        SCOPED_TRACE("refused four times");
        printer.pushTransferFault(XferFault::refuse(1, 4));
        TDownFirmwareOtaThread t;
        t.FileName = path;
        t.Mode = 1;
        const Reports r = run(t);
        EXPECT_EQ(printer.attempts(sim::DataRecord::Kind::Crc, 1), 4);
        EXPECT_EQ(r.texts.back(), failure(CurrentLangText("Lang_Xfer_BlockAnswer")
                                              .replace("{0}", "1")
                                              .replace("{1}", "1B 1C 26 00 08 00 00 01")));
    }
    {
        SCOPED_TRACE("refused three times, then taken");
        printer.pushTransferFault(XferFault::refuse(1, 3));
        TDownFirmwareOtaThread t;
        t.FileName = path;
        t.Mode = 1;
        const Reports r = run(t);
        EXPECT_EQ(r.texts.back(), CurrentLangText("Lang_Word_Download") +
                                      CurrentLangText("Lang_Word_Success") +
                                      CurrentLangText("Lang_Word_Exclamation"));
    }
    {
        SCOPED_TRACE("a middle packet unanswered");
        printer.pushTransferFault(XferFault::silentAck(1));
        TDownFirmwareOtaThread t;
        t.FileName = path;
        t.Mode = 1;
        const Reports r = run(t);
        EXPECT_TRUE(CoalescedFrom(r.progress, QList<int>{0, 1})); // stays at the last packet taken
        EXPECT_TRUE(r.texts.back().startsWith(failure({})));
        EXPECT_TRUE(endsLike(r.texts.back(), silentBlock(1))) << r.texts.back().toStdString();
    }
    {
        SCOPED_TRACE("the printer never comes back");
        printer.setOtaRestart(60000);
        TDownFirmwareOtaThread t;
        t.FileName = path;
        t.Mode = 2;
        Reports r;
        QObject::connect(&t, &FirmwareThread::text, &t, [&](const QString& s) { r.texts << s; });
        t.Device = &dev;
        TransferTiming timing = fast();
        timing.reopenTries = 3;
        t.Timing = timing;
        QSignalSpy ended(&t, &FirmwareThread::terminated);
        ASSERT_TRUE(t.Start());
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_FALSE(r.texts.isEmpty());
        EXPECT_TRUE(r.texts.back().startsWith(failure(CurrentLangText("_Err_OpenPort"))))
            << r.texts.back().toStdString();
        printer.setOtaRestart(-1); // and back at once
    }
    {
        SCOPED_TRACE("cancel in the second wait");
        const size_t records = printer.dataRecords().size();
        TDownFirmwareOtaThread t;
        t.FileName = path;
        t.Mode = 2;
        t.Device = &dev;
        TransferTiming timing = fast();
        timing.otaDelayMs = 3000;
        t.Timing = timing;
        int terminated = 0;
        QStringList texts;
        QObject::connect(&t, &FirmwareThread::terminated, &t, [&] { ++terminated; });
        QObject::connect(&t, &FirmwareThread::text, &t, [&](const QString& s) { texts << s; });
        ASSERT_TRUE(t.Start());
        QElapsedTimer clock;
        clock.start();
        const QString waiting = FillPercentS(CurrentLangText("Lang_Word_WaitPrtReady"), {"0"});
        while (!texts.contains(waiting) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(texts.contains(waiting));
        {
            // What is left of the second wait made a thousand times longer: only the stop ends it.
            ScopedPauseScale longer(1000 * 1000);
            Watchdog dog("stopping the wait for the printer", 60000);
            t.StopThread(); // returns at once; the run ends at its next look at the stop
            EXPECT_EQ(terminated, 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return terminated > 0; }, 60000));
        }
        EXPECT_EQ(terminated, 1);
        const int shown = int(texts.size());
        QCoreApplication::processEvents();
        EXPECT_EQ(texts.size(), shown); // nothing of the stopped run follows
        EXPECT_EQ(printer.dataRecords().size(), records);
    }
}

// ---- the type-1 device update ----

TEST_F(FirmwareFlows, DfuType1SendsTheHeadThenKilobyteChunks) {
    struct {
        const char* what;
        int body;
        int maximum;
        QList<int> progress;
    } cases[] = {
        {"76 + 1500: one chunk and a short one", 1500, 2, {0, 1, 0}},
        {"76 + 2048: two chunks", 2048, 2, {0, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.clearFrames();
        const QByteArray body = pattern(c.body, 4);
        TDFUType1Thread t;
        t.FileName = file("dfu.bin", dfuFile(body));
        const Reports r = run(t);
        EXPECT_EQ(r.maxima, QList<int>{c.maximum});
        EXPECT_TRUE(CoalescedFrom(r.progress, c.progress));
        ASSERT_FALSE(r.texts.isEmpty());
        EXPECT_TRUE(r.texts.back().startsWith(CurrentLangText("Lang_Word_Download") +
                                              CurrentLangText("Lang_Word_Success")));
        const FirmwareUpdate u = printer.firmwareUpdates().back(); // the verdict came after it
        EXPECT_EQ(u.bytes, body);
        EXPECT_EQ(u.verdict, 0);
        EXPECT_TRUE(printer.waitForFrames(4, 20000)); // the restart command may come in after the run ended
        EXPECT_EQ(words(printer.frames()), (QList<QByteArray>{"dfu", "dfu_head", "image", "reset_printer"}));
    }
}

TEST_F(FirmwareFlows, DfuType1VerdictsAndRefusedFiles) {
    const QByteArray body = pattern(1500, 8);
    const QString good = file("dfu.bin", dfuFile(body));
    QByteArray badCrc = dfuFile(body);
    badCrc[0] = char(badCrc[0] ^ 1);
    QByteArray badLength = dfuFile(body);
    badLength[4] = char(badLength[4] + 1);
    struct {
        const char* what;
        QString path;
        std::function<void()> arrange;
        QString last; // the text it ends with
        QList<QByteArray> frames;
    } cases[] = {
        {"verdict 1",
         good,
         [&] { printer.setDfuVerdict(1); },
         textPattern("Lang_Fw_Verdict", {"01"}),
         {"dfu", "dfu_head", "image"}},
        {"no verdict",
         good,
         [&] { printer.setDfuVerdict(-2); },
         textPattern("Lang_Port_Silent", {"MS"}),
         {"dfu", "dfu_head", "image"}},
        {"no head answer",
         good,
         [&] { printer.setDfuHeadAnswer(std::nullopt); },
         textPattern("Lang_Port_Silent", {"MS"}),
         {"dfu", "dfu_head"}},
        {"head CRC is not the body's", file("crc.bin", badCrc), [] {}, textPattern("Lang_Fw_BadDfuFile"), {}},
        {"head length is not the body's",
         file("len.bin", badLength),
         [] {},
         textPattern("Lang_Fw_BadDfuFile"),
         {}},
        {"shorter than a head",
         file("short.bin", QByteArray(75, '\0')),
         [] {},
         textPattern("Lang_Fw_BadDfuFile"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.clearFrames();
        printer.setDfuVerdict(-1);
        printer.setDfuHeadAnswer(uint8_t(0));
        c.arrange();
        TDFUType1Thread t;
        t.FileName = c.path;
        const Reports r = run(t);
        ASSERT_FALSE(r.texts.isEmpty());
        EXPECT_TRUE(endsLike(r.texts.back(), c.last)) << r.texts.back().toStdString();
        EXPECT_EQ(words(printer.frames()), c.frames);
        EXPECT_EQ(dev.PortOpenFlag.load(), 0); // the port is closed on every way out
    }
}

TEST_F(FirmwareFlows, DfuType1CancelInTheVerdictWait) {
    printer.setDfuVerdict(-2);
    TDFUType1Thread t;
    t.FileName = file("dfu.bin", dfuFile(pattern(3000)));
    t.Device = &dev;
    TransferTiming timing = fast();
    timing.verdictIntervalMs = 600000; // only the stop ends the wait for the verdict
    t.Timing = timing;
    QStringList texts;
    QObject::connect(&t, &FirmwareThread::text, &t, [&](const QString& s) { texts << s; });
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(printer.waitForFrames(3, 20000)); // the image is in
    {
        Watchdog dog("stopping the wait for the verdict", 60000);
        t.StopThread(); // returns at once; the run ends at its next look at the stop
        ASSERT_TRUE(QTest::qWaitFor([&] { return !t.Running(); }, 60000));
    }
    QCoreApplication::processEvents();
    for (const QString& s : texts)
        EXPECT_FALSE(s.contains(CurrentLangText("Lang_Word_Success")));
    EXPECT_EQ(dev.PortOpenFlag.load(), 0);
}

// ---- the environment image ----

TEST_F(FirmwareFlows, EnvironmentImageIsStoredOrItsVerdictSaid) {
    const QByteArray image = BuildEnvImageBytes({"a=1", "b=2"}, "c=3", 1252);
    struct {
        const char* what;
        int verdict;
        bool success;
        QString detail;
    } cases[] = {
        {"taken", -1, true, ""},
        {"refused", 3, false, textPattern("Lang_Fw_Verdict", {"03"})},
        {"silent", -2, false, textPattern("Lang_Port_Silent", {"MS"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.setDfuVerdict(c.verdict);
        TEnvImageThread t;
        t.Image = image;
        run(t);
        const TEnvImageThread::Outcome o = t.Result();
        EXPECT_TRUE(o.done);
        EXPECT_EQ(o.success, c.success);
        EXPECT_TRUE(endsLike(o.message, c.detail)) << o.message.toStdString();
    }
    EXPECT_EQ(printer.environment(), (QList<QByteArray>{"a=1", "b=2c=3"}));
    const FirmwareUpdate u = printer.firmwareUpdates().front();
    EXPECT_EQ(u.type, 5);
    EXPECT_EQ(u.announced, 65536);
}
