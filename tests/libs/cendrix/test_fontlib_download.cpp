// The library's font-library download: packets through the program's port
// callbacks into the simulator, progress records through the queue, Stop.
#include "CmdlibPortFixture.h"
#include "JobScope.h"
#include "WindowExchanges.h"

#include "core/CedQueue.h"
#include "printer/CmdsIoCallbacks.h"
#include "printer/TConstVar.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

// Runs font-library downloads against the simulator and compares two outcomes: the progress
// records the library puts in the queue and the bytes the simulator received. FontLibDownload
// returns while the transfer is still going, so a test starts it and then has waitForEnd drain the
// queue on the test thread until the closing record. The helpers items, opening and kSuccess
// reduce those records to strings that can be compared as a list. A download needs
// RegisterIoCallbacks first, and the job key set in SetUp must stay valid until TearDown has
// cleared it.
class FontLibTest : public CmdlibPortTest {
protected:
    void SetUp() override {
        CmdlibPortTest::SetUp();
        load(true);
        // The test is the job that starts the library's download: its threads act for it.
        job.emplace();
        SetCmdsIoJob(job->key());
    }
    void TearDown() override {
        // The key comes from the job, so it is withdrawn before the job is destroyed; the other
        // order would leave the callbacks with the key of a job that is gone.
        SetCmdsIoJob(nullptr);
        job.reset();
        CmdlibPortTest::TearDown();
    }
    // Optional, so that the job begins after the base fixture is set up and ends before it is torn
    // down, not with the lifetime of the test object.
    std::optional<TestJobScope> job;
    QByteArray makeFile(const QString& name, int size) {
        QByteArray data(size, '\0');
        // Random content makes a lost, repeated or swapped packet show up when the received
        // library is compared with the returned bytes. Size 0 skips the loop and writes an empty
        // file.
        for (char& c : data)
            c = char(QRandomGenerator::global()->bounded(256));
        files.write(name, data);
        return data;
    }
    // Collects records until the download ended ("ThdFinished:1"), at most 30 s.
    std::vector<TTypCEDMsg> waitForEnd(const std::function<void(const TTypCEDMsg&)>& onRecord = {}) {
        std::vector<TTypCEDMsg> got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            for (auto& m : queue.TakeCedMsgs()) {
                m->Handled = true;
                // The record is copied before the callback runs, so a callback that blocks, as the
                // one calling Stop does, loses nothing collected so far.
                got.push_back(*m);
                if (onRecord) onRecord(*m);
                if (m->Texts[1] == "ThdFinished:1") return got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A non-fatal failure, because gtest's ASSERT macros cannot be used in a function that
        // returns a value. The caller goes on with the records that did come.
        ADD_FAILURE() << "the download did not end";
        return got;
    }
};

// The item of each record: text 2 for the state and control records, text 3 for
// progress; the answer polls are left out (how many there are depends on timing).
QStringList items(const std::vector<TTypCEDMsg>& records) {
    QStringList k;
    for (const auto& r : records) {
        // Texts counts from 0, so text 2 is Texts[1] and text 3 is Texts[2]. A progress record
        // thus gives "CurrPkgIdx:0", a control record "proA.Position:0".
        const QString item = r.SubKind == kCdxSubProgress ? r.Texts[2] : r.Texts[1];
        if (!item.startsWith("DownPkgResponseReadTimeNum:")) k << item;
    }
    return k;
}

// The five records that come before the first packet of an accepted download. A refused one gets
// no further than the first of them.
QStringList opening(int packets) {
    return {"OpenPortState:1", "LblPInfo.Visible:1", "proA.Visible:1", "proA.Max:" + QString::number(packets),
            "proA.Position:0"};
}
const QStringList kSuccess{"DownResState:1", "DownResState_2:1", "ThdFinished:1"};

} // namespace

TEST_F(FontLibTest, WithoutCallbacksOrFileNothingStarts) {
    QString text;
    int32_t number = 0;
    QByteArray id;
    // The file exists, so the first refusal can come from nothing but the absent callbacks. The
    // second call has the callbacks and lacks the file.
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
    AllowWindowThreadExchanges(
        "the test thread drives the command library's port as a transfer's worker does");
    RegisterIoCallbacks();
    struct Case {
        int size;
        int packets;
        bool portOpenBefore;
    } cases[] = {{3 * 4096 + 1000, 4, false}, {8192, 3, true}, {0, 1, false}};
    // The packet count is size / 4096 + 1: 13288 bytes give 4, 8192 give 3 and 0 gives 1. A size
    // that divides evenly still ends with a packet that holds no data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray data = makeFile("font.bin", c.size);
        int32_t code = 0;
        if (c.portOpenBefore) {
            ASSERT_EQ(IoOpenPort(&code), 1);
        }
        // Drops the frames of the previous case, since the frame count below is exact.
        sim.clearFrames();
        QString text;
        int32_t number = 0;
        QByteArray id;
        ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("font.bin"), text, number, id), 1)
            << text.toStdString();
        EXPECT_FALSE(id.isEmpty());
        const auto records = waitForEnd();

        // Two records follow for each packet, its state and then its progress. With 3 packets that
        // makes 5 + 6 + 3 = 14 items.
        QStringList expected = opening(c.packets);
        for (int i = 0; i < c.packets; ++i)
            expected << "DownPkgResponseState:0"
                     << "CurrPkgIdx:" + QString::number(i);
        expected << kSuccess;
        EXPECT_EQ(items(records), expected);
        EXPECT_GT(number, 0);
        for (const TTypCEDMsg& r : records) {
            EXPECT_EQ(r.Kind, kCdxFontLibKind);
            EXPECT_EQ(r.Number2, c.packets);
            EXPECT_EQ(r.Texts[6].toLatin1(), id);
            EXPECT_EQ(r.Texts[5], "font.bin");
            if (r.SubKind == kCdxSubProgress) {
                const int done = r.Number1; // 1, 2, ... in order
                EXPECT_EQ(r.Texts[2], "CurrPkgIdx:" + QString::number(done - 1));
                EXPECT_EQ(r.Texts[3], "TotalSize:" + QString::number(c.size));
                // The last packet counts its data and not its padding: 13288 bytes give 4096,
                // 8192, 12288 and then 13288.
                EXPECT_EQ(r.Texts[4], "DownedSizeNum:" + QString::number(std::min(done * 4096, c.size)));
            }
        }
        EXPECT_TRUE(records[records.size() - 2].Texts[2].startsWith("Res_DownSeconds:"));
        EXPECT_TRUE(sim.fontLibraryComplete());
        EXPECT_EQ(sim.fontLibrary(), data);

        // The wire: the start command, then full packets with 0xFF after the data.
        const auto frames = sim.frames();
        ASSERT_EQ(int(frames.size()), 1 + c.packets);
        EXPECT_EQ(frames[0].word, "font_download_quick");
        const QByteArray& last = frames.back().bytes;
        // 10 bytes before the data, 4096 bytes of data area and 2 bytes after it make 4108,
        // however little data the packet carries.
        ASSERT_EQ(last.size(), 4108);
        // The data length is stored low byte first: 1000 arrives as E8 03. For 8192 it is 0 and
        // the whole data area is 0xFF.
        const int lastLen = uint8_t(last[8]) | (uint8_t(last[9]) << 8);
        EXPECT_EQ(lastLen, c.size % 4096);
        EXPECT_EQ(last.mid(10 + lastLen, 4096 - lastLen), QByteArray(4096 - lastLen, '\xFF'));

        // The library leaves the port as it found it.
        EXPECT_EQ(gPortOpen, c.portOpenBefore ? -1 : 0);
        if (c.portOpenBefore) {
            ASSERT_EQ(IoClosePort(&code), 1);
        }
    }
}

TEST_F(FontLibTest, AWrongAcknowledgementIsSentAgainAndARefusalFails) {
    RegisterIoCallbacks();
    const QByteArray data = makeFile("font.bin", 5000);
    // Faults are used up in order, one for each command, so this entry takes the start command's
    // turn and the wrong answer falls on packet 0.
    sim.pushFault(sim::Fault::delay(0));                      // the start command: answered as usual
    sim.pushFault(sim::Fault::wrong(QByteArray(12, '\x01'))); // packet 0: a wrong acknowledgement
    QString text;
    int32_t number = 0;
    QByteArray id;
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("font.bin"), text, number, id), 1);
    auto records = waitForEnd();
    // State 1 reports the failed try and brings no progress record; packet 0 counts as done after
    // its second try. 5000 bytes make 2 packets.
    const QStringList retried{"DownPkgResponseState:1", "DownPkgResponseState:0", "CurrPkgIdx:0",
                              "DownPkgResponseState:0", "CurrPkgIdx:1"};
    EXPECT_EQ(items(records), opening(2) + retried + kSuccess);
    // Packet 0 went out twice, yet its bytes are in the library once.
    EXPECT_EQ(sim.fontLibrary(), data);

    sim.setRefuseFontDownload(true);
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("font.bin"), text, number, id), 1);
    records = waitForEnd();
    ASSERT_EQ(items(records), (QStringList{"OpenPortState:1", "DownResState:0", "ThdFinished:1"}));
    EXPECT_EQ(records[1].Texts[2], "printer refused the download");
    EXPECT_EQ(gPortOpen, 0);
}

TEST_F(FontLibTest, StopEndsTheDownloadMidWay) {
    RegisterIoCallbacks();
    // 200 full blocks make 201 packets, enough for the download to be still running at the second
    // call and at the third progress record.
    const QByteArray data = makeFile("big.bin", 200 * 4096);
    QString text;
    int32_t number = 0;
    QByteArray id;
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("big.bin"), text, number, id), 1);
    QString busy;
    // A separate id, so that the refused call cannot overwrite the one that Stop needs further
    // down.
    QByteArray otherId;
    EXPECT_EQ(gGlobalVar->FontLibDownload(files.file("big.bin"), busy, number, otherId), 0); // one at a time
    EXPECT_EQ(busy, "a download is running");
    EXPECT_EQ(gGlobalVar->FontLibDownloadStop("FL-0-0"), 0); // not this download

    QElapsedTimer t;
    // Stays -1 if the third progress record never comes, which the check after the download then
    // reports.
    qint64 stopMs = -1;
    const auto records = waitForEnd([&](const TTypCEDMsg& m) {
        if (m.SubKind == kCdxSubProgress && m.Number1 == 3) {
            t.start();
            // Stop returns once the download has ended: its last records are queued.
            EXPECT_EQ(gGlobalVar->FontLibDownloadStop(id), 1);
            stopMs = t.elapsed();
            EXPECT_GE(queue.Count(), 2);
        }
    });
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2].Texts[1], "DownResState:0");
    EXPECT_EQ(records[records.size() - 2].Texts[2], "stopped");
    EXPECT_GE(stopMs, 0);
    EXPECT_FALSE(sim.fontLibraryComplete());
    EXPECT_LT(sim.fontLibrary().size(), data.size());
    EXPECT_EQ(gPortOpen, 0);
    EXPECT_EQ(gGlobalVar->FontLibDownloadStop(id), 0); // already over

    // Unloading the library while a download runs stops it first.
    sim.clearFrames();
    ASSERT_EQ(gGlobalVar->FontLibDownload(files.file("big.bin"), text, number, id), 1);
    // Two frames are the start command and the first packet, so the unloading that follows meets a
    // download that is really sending.
    ASSERT_TRUE(sim.waitForFrames(2, 30000)) << "the download never started sending";
    FreeGlobalVar();
    // Stopped, not waited for: the printer never got the whole library.
    EXPECT_FALSE(sim.fontLibraryComplete());
    EXPECT_LT(sim.fontLibrary().size(), data.size());
}
