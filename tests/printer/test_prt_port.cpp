// Port binding: shared handle, opens and closes with the task lock, timed
// reads, draining, and the open-failed box. Loopback only.
#include "libs/lintar/Lintar.h"
#include "printer/KeyCmd.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"

#include "EventWait.h"
#include "LoopbackServer.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "core/mdlGlobal.h"
#include "platform/NamedLock.h"
#include "printer/PauseScale.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

namespace {

QString netPort(int port) {
    return QStringLiteral("NET,127.0.0.1,%1").arg(port);
}

void send(const QByteArray& bytes) {
    ASSERT_EQ(PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

// Waits until the echo of `n` bytes is pending, without consuming it: the
// answer pause of a minute ends as soon as they are in.
void settle(int n) {
    ASSERT_EQ(PrtWaitAnswer(60000, AnswerEnd::byteCount(n)), 0);
}

class PrtPort : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        gErrTitle = "Error";
        gErrTexts.OpenPort = "Open port failed";
        gLastPortError = 0;
        gPrinterTaskLockMode = false;
        gPrinterTaskLock = 0;
        gPortString = "USB";
    }
    void TearDown() override {
        if (gPrinterTaskLock != 0) ReleasePrinterTaskLock();
        gPrinterTaskLockMode = false;
        if (gPrinterHandle.load()) PrtLibDestroy();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }
    void openOn(const LoopbackServer& server) {
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = netPort(server.port());
        ASSERT_TRUE(OpenCurrentPort());
        EXPECT_EQ(gLastPortError, 0);
    }
    TempDir runtime;
    QByteArray m_oldRuntime;
};

} // namespace

TEST_F(PrtPort, NoHandleGivesMinusSixAndTheOpenFailedBox) {
    RecordingNotifier rec;
    ASSERT_EQ(gPrinterHandle.load(), nullptr);
    EXPECT_EQ(PrtPortOpen("NET,127.0.0.1,9"), kInvalidHandleResult);
    rec.expect();
    EXPECT_FALSE(OpenCurrentPort());
    EXPECT_EQ(gLastPortError, kInvalidHandleResult);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(rec.boxes[0].title, "Error");
    EXPECT_EQ(rec.boxes[0].text, "Open port failed");

    QString text = "old";
    EXPECT_FALSE(OpenCurrentPortEx(text, false)); // no box this time
    EXPECT_EQ(text, "Open port failed");
    EXPECT_EQ(rec.boxes.size(), 1u);
}

TEST_F(PrtPort, RefusedOpenShowsWhichPeerAndWhy) {
    int port = 0;
    {
        LoopbackServer gone;
        port = gone.port();
    }
    RecordingNotifier rec;
    ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    gPortString = netPort(port);
    rec.expect();
    EXPECT_FALSE(OpenCurrentPort());
    EXPECT_EQ(gLastPortError, LT_ERR_CONNECT_REFUSED);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.startsWith("Open port failed\n127.0.0.1:"));
}

TEST_F(PrtPort, TaskLockHeldByAnotherProcessKeepsThePortShut) {
    LoopbackServer server;
    server.serve();
    ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    gPrinterTaskLockMode = true;
    QProcess holder;
    holder.start("flock",
                 {"-F", NamedLock(kPrinterTaskLockName).path(), "sh", "-c", "echo held; exec sleep 30"});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    EXPECT_EQ(PrtPortOpen(netPort(server.port())), -1);
    ASSERT_TRUE(server.fence());
    EXPECT_EQ(server.accepted(), 1); // the probe only: the library's open was never called
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));

    // Held exactly while the port is open.
    ASSERT_EQ(PrtPortOpen(netPort(server.port())), 0);
    EXPECT_NE(gPrinterTaskLock, 0);
    EXPECT_EQ(TryLockPrinterTask(kPrinterTaskLockName), 0);
    EXPECT_EQ(PrtPortClose(), 0);
    EXPECT_EQ(gPrinterTaskLock, 0);
    const PrinterTaskLock other = TryLockPrinterTask(kPrinterTaskLockName);
    EXPECT_NE(other, 0);
    UnLockPrinterTask(kPrinterTaskLockName, other);
}

TEST_F(PrtPort, FailedOpenDoesNotKeepTheTaskLock) {
    gPrinterTaskLockMode = true;
    EXPECT_EQ(PrtPortOpen("NET,127.0.0.1,9"), kInvalidHandleResult); // no handle
    EXPECT_EQ(gPrinterTaskLock, 0);
    ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    EXPECT_EQ(PrtPortOpen("NET,bad"), LT_ERR_PORT_STRING);
    EXPECT_EQ(gPrinterTaskLock, 0);
    const PrinterTaskLock l = TryLockPrinterTask(kPrinterTaskLockName);
    EXPECT_NE(l, 0);
    UnLockPrinterTask(kPrinterTaskLockName, l);
}

TEST_F(PrtPort, ReadDataTimeout) {
    LoopbackServer server;
    server.serve();
    openOn(server);
    uint8_t buf[16] = {};
    int got = -1;

    // No attempts: nothing read, the pending bytes stay.
    send("abc");
    settle(3);
    EXPECT_EQ(PrtReadDataTimeout(buf, 3, got, 0, 100), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(PrtReadDataTimeout(buf, 3, got, 2, 100), 0);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), 3), "abc");

    // An answer split in two with a gap is joined (the waits between the
    // reads end once the rest is in); the buffer never gets more than asked
    // and the rest stays pending.
    send("0123");
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        send("456789");
    });
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(PrtReadDataTimeout(buf, 8, got, 5, 60000), 0);
    later.join();
    EXPECT_EQ(got, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), 9), QByteArray("01234567\0", 9));
    settle(2);
    EXPECT_EQ(PrtReadData(buf, sizeof buf, got), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), got), "89");

    // A silent printer: all attempts used, nothing read (its cost is a figure of bench_ports).
    EXPECT_EQ(PrtReadDataTimeout(buf, 4, got, 3, 50), 0);
    EXPECT_EQ(got, 0);
}

TEST_F(PrtPort, DrainInputEmptiesPendingAnswerAndStops) {
    LoopbackServer server;
    server.serve();
    openOn(server);
    send(QByteArray(3000, 'x'));
    settle(3000);
    DrainInput();
    EXPECT_EQ(gLastPortError, 0);
    uint8_t buf[16];
    int got = -1;
    EXPECT_EQ(PrtReadData(buf, sizeof buf, got), 0);
    EXPECT_EQ(got, 0);

    // Silent: nothing to take, no error (its cost is a figure of bench_ports).
    DrainInput();
    EXPECT_EQ(gLastPortError, 0);
}

TEST_F(PrtPort, DrainInputStopsOnAPrinterThatNeverStopsSending) {
    LoopbackServer server(LoopbackServer::Mode::Chatter);
    server.serve();
    openOn(server);
    settle(1);
    // The drain gives up on its own; stopping the sender would end it too, so
    // the sender keeps on until the ceiling.
    EXPECT_TRUE(EndsWithin(60000, [] { DrainInput(); }, {}));
    EXPECT_EQ(gLastPortError, 0);
    uint8_t buf[16];
    int got = 0;
    // Still sending: the drain gave up rather than looping (a loaded machine may need a moment).
    for (int i = 0; i < 200 && got == 0; ++i) {
        EXPECT_EQ(PrtReadData(buf, sizeof buf, got), 0);
        if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(got, 0);
}

TEST_F(PrtPort, DrainInputStopsOnError) {
    ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    DrainInput(); // no port open
    EXPECT_EQ(gLastPortError, LT_ERR_NOT_OPEN);
}

TEST_F(PrtPort, ClosePortDelayedWaitsOnlyForEth) {
    struct Case {
        const char* port;
        bool waits;
    };
    for (const Case& c : {Case{"ETH", true}, Case{"NET,127.0.0.1,9100", false}, Case{"eth", false}}) {
        SCOPED_TRACE(c.port);
        gPortString = c.port;
        gLastPortError = 77;
        if (c.waits) {
            QElapsedTimer t;
            t.start();
            ClosePortDelayed();
            EXPECT_GE(t.elapsed(), 1000);
        } else {
            // With every pause made a thousand times longer, only no pause at all ends in time.
            ScopedPauseScale longer(1000 * 1000);
            EXPECT_TRUE(EndsWithin(60000, [] { ClosePortDelayed(); }, {}));
        }
        EXPECT_EQ(gLastPortError, 77);
    }
}

TEST_F(PrtPort, ReopenAndCloseStoreTheResult) {
    LoopbackServer server;
    server.serve();
    openOn(server);
    ReopenCurrentPort();
    EXPECT_EQ(gLastPortError, 0);
    EXPECT_TRUE(server.waitAccepted(2));
    EXPECT_EQ(server.accepted(), 2);
    gLastPortError = 9;
    ClosePort();
    EXPECT_EQ(gLastPortError, 0);
    PrtLibDestroy();
    ClosePort();
    EXPECT_EQ(gLastPortError, LT_ERR_INVALID_HANDLE);
}

TEST_F(PrtPort, AHeldPortOpensOnlyOnTheTransfersOwnThreads) {
    LoopbackServer server;
    server.serve();
    openOn(server); // the transfer's connection
    ASSERT_TRUE(server.waitAccepted(1));
    int transfer = 0; // the transfer's hold, taken for its worker threads
    ASSERT_TRUE(PortHolder::instance().take(&transfer));
    struct Release {
        int* owner;
        ~Release() { PortHolder::instance().give(owner); }
    } release{&transfer};
    RecordingNotifier rec;
    rec.allowAll();
    gWarnTitle = "Warning";
    EXPECT_FALSE(OpenCurrentPort());
    EXPECT_FALSE(KeyOpenCurrentPort());
    QString text = "old";
    EXPECT_FALSE(OpenCurrentPortEx(text, false));
    EXPECT_NE(text, "old");
    EXPECT_EQ(gLastPortError, 0);
    ReopenCurrentPort(); // would close the transfer's connection first
    EXPECT_EQ(gLastPortError, kPortHeldResult);
    ASSERT_EQ(rec.boxes.size(), 3u);
    for (const auto& b : rec.boxes)
        EXPECT_EQ(b.icon, MsgIcon::Warning);
    // Nor may a stray thread write or read between the transfer's frames.
    const uint8_t stray[] = {'x'};
    EXPECT_EQ(PrtWriteData(stray, 1), kPortHeldResult);
    uint8_t buf[4] = {};
    int got = 1;
    EXPECT_EQ(PrtReadData(buf, 4, got), kPortHeldResult);
    EXPECT_EQ(got, 0);
    {
        // The transfer's connection is untouched and still answers its own thread.
        const PortActing self(&transfer);
        send("ping");
        PrtReadDataTimeout(buf, 4, got, 10, 20);
        EXPECT_EQ(got, 4);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), 4), "ping")
            << "the stray byte stayed off the wire";
        EXPECT_EQ(server.accepted(), 1);
        ClosePort();
    }

    // A thread of the transfer opens as usual.
    bool opened = false;
    std::thread([&] {
        const PortActing own(&transfer);
        QString error;
        opened = OpenCurrentPortEx(error, false);
    }).join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(server.waitAccepted(2));
    {
        const PortActing self(&transfer);
        ClosePort();
    }
    // Free again once the transfer ends.
    PortHolder::instance().give(&transfer);
    EXPECT_TRUE(OpenCurrentPort());
    EXPECT_TRUE(server.waitAccepted(3));
    EXPECT_EQ(rec.boxes.size(), 3u);
}
