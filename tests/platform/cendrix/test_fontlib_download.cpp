// The library's font-library download: packets through the program's port
// callbacks into the simulator, progress records through the queue, Stop.
#include "CmdlibFixture.h"

#include "core/CedQueue.h"
#include "printer/CmdsIoCallbacks.h"
#include "printer/TConstVar.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs font-library downloads from a file to the simulator and follows them by the records they
// put in a queue. FontLibDownload returns at once with 1 and an id, and the transfer goes on by
// itself, so a test learns the outcome from waitForEnd, which drains the queue until an end record
// comes. The simulator must be started before its port string is taken, and the queue must be set
// before a download begins. Teardown ends the download before it removes the queue and the port.
class FontLibTest : public CmdlibTest {
protected:
    void SetUp() override {
        CmdlibTest::SetUp();
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        ASSERT_TRUE(sim.start());
        installPlugin(CDX_REAL_PLUGIN, "[Permission]\n");
        CreateGlobalVar(true, false);
        CreateConstVar();
        gPrinterTaskLockMode = false;
        gPortOpen = 0;
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = sim.portString();
        SetCedQueue(&queue);
    }
    void TearDown() override {
        // Has to come first, because a download still running uses the queue and the port that the
        // next lines take away.
        FreeGlobalVar(); // stops a running download
        SetCedQueue(nullptr);
        if (gPortOpen != 0) PrtPortClose();
        gPortOpen = 0;
        PrtLibDestroy();
        FreeConstVar();
        gPortString = "USB";
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        CmdlibTest::TearDown();
    }
    // Random content makes a lost, repeated or swapped packet show up when the received bytes are
    // compared. A size of 0 gives an empty file.
    QByteArray makeFile(const QString& name, int size) {
        QByteArray data(size, '\0');
        for (char& c : data)
            c = char(QRandomGenerator::global()->bounded(256));
        files.write(name, data);
        return data;
    }
    // Collects records until the download ended (done, failed or stopped), at most 30 s.
    std::vector<TTypCEDMsg> waitForEnd(const std::function<void(const TTypCEDMsg&)>& onRecord = {}) {
        std::vector<TTypCEDMsg> got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            for (auto& m : queue.TakeCedMsgs()) {
                m->Handled = true;
                got.push_back(*m);
                // Runs on the test's own thread before the next record is looked at, so a test can
                // act in the middle of a download.
                if (onRecord) onRecord(*m);
                if (m->Kind == kCdxEvDone || m->Kind == kCdxEvFailed || m->Kind == kCdxEvStopped) return got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Not fatal: the records gathered so far are still returned, and the caller's comparison
        // shows how far the download got.
        ADD_FAILURE() << "the download did not end";
        return got;
    }
    sim::PrinterSim sim;
    TCedQueue queue;
    TempDir runtime, files;
    QByteArray m_oldRuntime;
};

std::vector<int> kinds(const std::vector<TTypCEDMsg>& records) {
    std::vector<int> k;
    for (const auto& r : records)
        k.push_back(r.Kind);
    return k;
}

} // namespace

TEST_F(FontLibTest, WithoutCallbacksOrFileNothingStarts) {
    QString text;
    int32_t number = 0;
    QByteArray id;
    // The file exists, so the first refusal can only come from the missing callbacks.
    makeFile("f.bin", 10);
    EXPECT_EQ(gGlobalVar->FontLibDownload(files.file("f.bin"), text, number, id), 0);
    EXPECT_EQ(text, "port callbacks not registered");
    RegisterIoCallbacks();
    EXPECT_EQ(gGlobalVar->FontLibDownload(files.file("missing.bin"), text, number, id), 0);
    EXPECT_EQ(text, "file not found");
    EXPECT_TRUE(id.isEmpty());
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(FontLibTest, PacketsReachTheSimulatorAndRecordsArriveInOrder) {
    RegisterIoCallbacks();
    // The packet count is size / 4096 + 1, so there is always a last packet that is not full:
    // 13288 bytes give three full packets and one of 1000, 8192 give two full and an empty third,
    // and an empty file gives one empty packet.
    struct Case {
        int size;
        int packets;
        bool portOpenBefore;
    } cases[] = {{3 * 4096 + 1000, 4, false}, {8192, 3, true}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray data = makeFile("font.bin", c.size);
        int32_t code = 0;
        if (c.portOpenBefore) {
            ASSERT_EQ(IoOpenPort(&code), 1);
        }
        // Drops the frames of earlier rounds, so the count below covers this download alone.
        sim.clearFrames();
        QString text;
        int32_t number = 0;
        QByteArray id;
        ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("font.bin"), text, number, id), 1)
            << text.toStdString();
        EXPECT_FALSE(id.isEmpty());
        const auto records = waitForEnd();

        std::vector<int> expected{kCdxEvStarted};
        for (int i = 0; i < c.packets; ++i)
            expected.push_back(kCdxEvPacket);
        expected.push_back(kCdxEvDone);
        EXPECT_EQ(kinds(records), expected);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].SubKind, number);
            EXPECT_EQ(records[i].Number2, c.packets);
            EXPECT_EQ(records[i].Texts[0].toLatin1(), id);
            EXPECT_EQ(records[i].Texts[1], "font.bin");
            // The started record takes index 0, so a packet's index in the list equals its number,
            // counted from 1.
            if (records[i].Kind == kCdxEvPacket) {
                EXPECT_EQ(records[i].Number1, int(i)); // 1, 2, ... in order
            }
        }
        EXPECT_TRUE(sim.fontLibraryComplete());
        EXPECT_EQ(sim.fontLibrary(), data);

        // The wire: the start command, then full packets with 0xFF after the data.
        const auto frames = sim.frames();
        ASSERT_EQ(int(frames.size()), 1 + c.packets);
        EXPECT_EQ(frames[0].word, "font_download_quick");
        const QByteArray& last = frames.back().bytes;
        // 4108 bytes are 10 before the data, a data area of 4096 and 2 after it.
        ASSERT_EQ(last.size(), 4108);
        // The length is stored low byte first: 1000 arrives as E8 03. The remaining 3096 bytes of
        // the data area must then be filler.
        const int lastLen = uint8_t(last[8]) | (uint8_t(last[9]) << 8);
        EXPECT_EQ(lastLen, c.size % 4096);
        EXPECT_EQ(last.mid(10 + lastLen, 4096 - lastLen), QByteArray(4096 - lastLen, '\xFF'));

        // The library leaves the port as it found it.
        EXPECT_EQ(gPortOpen, c.portOpenBefore ? -1 : 0);
        // The port was opened by the test, so the test closes it and the next case starts with it
        // closed.
        if (c.portOpenBefore) {
            ASSERT_EQ(IoClosePort(&code), 1);
        }
    }
}

TEST_F(FontLibTest, AWrongAcknowledgementIsSentAgainAndARefusalFails) {
    RegisterIoCallbacks();
    const QByteArray data = makeFile("font.bin", 5000);
    // Faults are used up one per answer, so this harmless one fills the start command's turn and
    // moves the wrong answer on to packet 0.
    sim.pushFault(sim::Fault::delay(0));                      // the start command: answered as usual
    sim.pushFault(sim::Fault::wrong(QByteArray(12, '\x01'))); // packet 0: a wrong acknowledgement
    QString text;
    int32_t number = 0;
    QByteArray id;
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("font.bin"), text, number, id), 1);
    auto records = waitForEnd();
    // 5000 bytes make two packets. The retry comes before the first packet record, as a packet is
    // reported only once it has been acknowledged.
    EXPECT_EQ(kinds(records),
              (std::vector<int>{kCdxEvStarted, kCdxEvRetry, kCdxEvPacket, kCdxEvPacket, kCdxEvDone}));
    EXPECT_EQ(sim.fontLibrary(), data);

    sim.setRefuseFontDownload(true);
    // Still returns 1, because the printer's refusal comes later and shows up only as a record. No
    // started record precedes it.
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("font.bin"), text, number, id), 1);
    records = waitForEnd();
    ASSERT_EQ(kinds(records), std::vector<int>{kCdxEvFailed});
    EXPECT_EQ(records[0].Texts[2], "printer refused the download");
    EXPECT_EQ(gPortOpen, 0);
}

TEST_F(FontLibTest, StopEndsTheDownloadMidWay) {
    RegisterIoCallbacks();
    // 200 full packets leave plenty still to send when Stop is called after the third.
    const QByteArray data = makeFile("big.bin", 200 * 4096);
    QString text;
    int32_t number = 0;
    QByteArray id;
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("big.bin"), text, number, id), 1);
    // Separate variables keep the refused call from touching the id of the running download, which
    // Stop needs below.
    QString busy;
    QByteArray otherId;
    EXPECT_EQ(gGlobalVar->FontLibDownload(files.file("big.bin"), busy, number, otherId), 0); // one at a time
    EXPECT_EQ(busy, "a download is running");
    EXPECT_EQ(gGlobalVar->FontLibDownloadStop("FL-0-0"), 0); // not this download

    QElapsedTimer t;
    const auto records = waitForEnd([&](const TTypCEDMsg& m) {
        if (m.Kind == kCdxEvPacket && m.Number1 == 3) {
            EXPECT_EQ(gGlobalVar->FontLibDownloadStop(id), 1);
            // Started once Stop has returned, so the limit below measures the time until the
            // stopped record is seen.
            t.start();
        }
    });
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().Kind, kCdxEvStopped);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(sim.fontLibraryComplete());
    EXPECT_LT(sim.fontLibrary().size(), data.size());
    EXPECT_EQ(gPortOpen, 0);
    EXPECT_EQ(gGlobalVar->FontLibDownloadStop(id), 0); // already over

    // Unloading the library while a download runs stops it first.
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("big.bin"), text, number, id), 1);
    // Gives the new download time to get under way, so that the unload really interrupts it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    t.restart();
    // TearDown calls this again, so a second call must do no harm.
    FreeGlobalVar();
    EXPECT_LT(t.elapsed(), 3000);
}
