// Value words and the port callbacks the command library calls, against the simulator.
#include "printer/CmdsIoCallbacks.h"

#include "JobScope.h"
#include "TempDir.h"
#include "core/CedQueue.h"
#include "printer/TConstVar.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <QElapsedTimer>
#include <optional>
#include <thread>
#include <gtest/gtest.h>

TEST(ConstVar, ValuesAndExactOnOffMapping) {
    CreateConstVar();
    CreateConstVar(); // a second call keeps the first object
    ASSERT_NE(gConstVar, nullptr);
    const TConstVar& c = *gConstVar;
    EXPECT_EQ(c.ModeRollCutter, "roll_cutter");
    EXPECT_EQ(c.WifiModeSta, "STA");
    EXPECT_EQ(c.YesWord, "YES");
    EXPECT_EQ(c.DisplayLangA + c.DisplayLangB + c.DisplayLangC, "703");
    EXPECT_EQ(c.ValueTwo, 2);
    EXPECT_TRUE(c.Reserved1.isEmpty());
    EXPECT_EQ(c.OpenResultAlready, 3);
    EXPECT_EQ(c.CloseResultNotOpen, 3);
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"on", "on"}, {"off", "off"}, {"OFF", "OFF"}, {"On", "On"}, {"", ""}, {"auto", "auto"}};
    for (const auto& k : cases) {
        QString r = "junk";
        c.MapOnOff(k.in, r);
        EXPECT_EQ(r, QString(k.out)) << k.in;
    }
    FreeConstVar();
    EXPECT_EQ(gConstVar, nullptr);
}

namespace {

class IoCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        CreateConstVar();
        gPrinterTaskLockMode = false;
        gPortOpen = 0;
        gLastPortError = 0;
        ASSERT_TRUE(sim.start());
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = sim.portString();
        job.emplace();
    }
    void TearDown() override {
        job.reset();
        if (gPortOpen != 0) PrtPortClose();
        gPortOpen = 0;
        PrtLibDestroy();
        FreeConstVar();
        gPortString = "USB";
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }
    sim::PrinterSim sim{sim::kBare};
    TempDir runtime;
    QByteArray m_oldRuntime;
    // The test thread is the worker of the job that called the library.
    std::optional<TestJobScope> job;
};

} // namespace

TEST_F(IoCallbacks, OpenAndCloseKeepPortOpenFlagRight) {
    int32_t code = -1;
    EXPECT_EQ(IoIsPortOpen(), 0);
    EXPECT_EQ(IoClosePort(&code), 1); // not open: nothing to do
    EXPECT_EQ(code, 3);

    EXPECT_EQ(IoOpenPort(&code), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(gPortOpen, -1);
    EXPECT_EQ(gLastPortError, 0);
    EXPECT_EQ(IoIsPortOpen(), 1);
    EXPECT_EQ(IoOpenPort(&code), 1); // already open: no second open
    EXPECT_EQ(code, 3);

    // A round trip through the shared handle.
    sim.setText("version", "1.23");
    const QByteArray frame = sim::kTextPrefix + "getval \"version\"\r\n";
    EXPECT_EQ(IoWriteData(reinterpret_cast<const uint8_t*>(frame.data()), int32_t(frame.size())), 1);
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (answer.size() < 4 && t.elapsed() < 20000) {
        uint8_t buf[16] = {};
        int32_t got = -1;
        EXPECT_EQ(IoReadData(buf, sizeof buf, &got), 1);
        ASSERT_GE(got, 0);
        ASSERT_LE(got, 16);
        answer.append(reinterpret_cast<const char*>(buf), got);
    }
    EXPECT_EQ(answer, "1.23");
    EXPECT_EQ(sim.connectionsAccepted(), 1); // one open for both open calls

    EXPECT_EQ(IoClosePort(&code), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(gPortOpen, 0);
    EXPECT_EQ(IoIsPortOpen(), 0);
}

TEST_F(IoCallbacks, OpenOfAPortMarkedOpenDoesNotTouchThePort) {
    gPortOpen = -1;
    int32_t code = 0;
    EXPECT_EQ(IoOpenPort(&code), 1);
    EXPECT_EQ(code, 3);
    const uint8_t b = 0;
    EXPECT_NE(PrtWriteData(&b, 1), 0); // the handle's port was never opened
    gPortOpen = 0;
}

TEST_F(IoCallbacks, AFailedOpenAnswersNoWithCodeTwo) {
    sim.setRefuseConnections(true);
    int32_t code = 0;
    EXPECT_EQ(IoOpenPort(&code), 0);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(gPortOpen, 0);
    EXPECT_NE(gLastPortError, 0);
    EXPECT_EQ(IoOpenPort(nullptr), 0); // no result cell: still no crash
}

// The library's callbacks act only for the job that started the library
// call: on that job's own thread, or on the library's own threads for the job
// named for them while it holds the port. Any other call is refused with the
// busy result and reaches nothing, whoever holds the port.
TEST_F(IoCallbacks, ActOnlyForTheJobThatStartedTheLibraryCall) {
    int32_t code = 0;
    ASSERT_EQ(IoOpenPort(&code), 1); // the job's own thread
    ASSERT_EQ(gPortOpen, -1);
    const QByteArray frame = sim::kTextPrefix + "getval \"version\"\r\n";
    auto writeFromLibraryThread = [&] {
        int32_t ok = -1;
        int32_t error = 0;
        std::thread t([&] {
            ok = IoWriteData(reinterpret_cast<const uint8_t*>(frame.data()), int32_t(frame.size()));
            error = gLastPortError;
        });
        t.join();
        return std::make_pair(ok, error);
    };
    int other = 0;
    struct Case {
        const char* name;
        const void* named; // the job named for the library's threads
        bool allowed;
    } const cases[] = {
        {"no job named", nullptr, false},
        {"a job that does not hold the port", &other, false},
        {"the job that holds the port", job->key(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearFrames();
        SetCmdsIoJob(c.named);
        const auto [ok, error] = writeFromLibraryThread();
        SetCmdsIoJob(nullptr);
        if (c.allowed) {
            EXPECT_EQ(ok, 1);
            EXPECT_TRUE(sim.waitForFrames(1, 20000));
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(error, kPortHeldResult);
            EXPECT_TRUE(sim.waitFramesSettled(50, 5000));
            EXPECT_TRUE(sim.frames().empty()) << "a refused call reached the printer";
        }
    }
    // Once the job has given the port back, the job it named is refused too, even with the port free.
    SetCmdsIoJob(job->key());
    job.reset();
    EXPECT_EQ(writeFromLibraryThread().first, 0);
    SetCmdsIoJob(nullptr);
    job.emplace();
    EXPECT_EQ(IoClosePort(&code), 1);
}

TEST_F(IoCallbacks, OnlyProgressRecordsReachTheQueue) {
    TCedQueue q;
    SetCedQueue(&q);
    int32_t a = 4, b = 7, c = 3, d = 10;
    const uint8_t id[] = {'F', 'L', '1'};
    const uint8_t latin[] = {'c', 0xE9};
    EXPECT_EQ(IoCommunicationEvent(1, &a, &b, &c, &d, id, 3, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                   nullptr, 0, nullptr, 0),
              0);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(IoCommunicationEvent(2, &a, &b, &c, &d, id, 3, latin, 2, nullptr, 5, nullptr, 0, nullptr, 0,
                                   nullptr, 0, id, 1),
              0);
    SetCedQueue(nullptr);
    auto taken = q.TakeCedMsgs();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0]->Kind, 4);
    EXPECT_EQ(taken[0]->SubKind, 7);
    EXPECT_EQ(taken[0]->Number1, 3);
    EXPECT_EQ(taken[0]->Number2, 10);
    EXPECT_EQ(taken[0]->Texts[0], "FL1");
    EXPECT_EQ(taken[0]->Texts[1], QString::fromLatin1("c\xE9"));
    EXPECT_TRUE(taken[0]->Texts[2].isEmpty());
    EXPECT_EQ(taken[0]->Texts[6], "F");
}
