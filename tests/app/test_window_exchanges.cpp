// The port layer notes every open, close, read and write made on the window
// thread, and the test programs' check fails a test that left one. A job's
// exchanges on its worker are not noted.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "WindowExchanges.h"
#include "printer/PortJob.h"
#include "printer/PortHolder.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"

#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Every way to the port, called without a printer handle: each is noted
// before it finds nothing to talk to.
struct Entry {
    const char* name;
    std::function<void(TDevPrt&)> call;
};
const Entry kEntries[] = {
    {"PrtPortOpen", [](TDevPrt&) { PrtPortOpen(QStringLiteral("NET,127.0.0.1,9")); }},
    {"PrtPortClose", [](TDevPrt&) { PrtPortClose(); }},
    {"PrtWriteData",
     [](TDevPrt&) {
         const uint8_t b = 0;
         PrtWriteData(&b, 1);
     }},
    {"PrtReadData",
     [](TDevPrt&) {
         uint8_t b[4];
         int got = 0;
         PrtReadData(b, 4, got);
     }},
    {"PrtReadDataExist",
     [](TDevPrt&) {
         uint8_t b[4];
         int got = 0;
         PrtReadDataExist(b, 0, 4, 0, 0, got);
     }},
    {"TDevPrt::PortOpenRaw", [](TDevPrt& d) { d.PortOpenRaw(QStringLiteral("NET,127.0.0.1,9")); }},
    {"TDevPrt::PortCloseRaw", [](TDevPrt& d) { d.PortCloseRaw(); }},
    {"TDevPrt::WriteData", [](TDevPrt& d) { d.WriteData(QByteArrayLiteral("x"), false); }},
    {"TDevPrt::ReadData",
     [](TDevPrt& d) {
         uint8_t b[4];
         int got = 0;
         d.ReadData(b, 4, got);
     }},
    {"TDevPrt::ReadDataEOF",
     [](TDevPrt& d) {
         uint8_t b[4];
         int got = 0;
         d.ReadDataEOF(b, 0, 4, 0, 0, got);
     }},
};

class WindowExchanges : public ::testing::Test {
protected:
    void SetUp() override {
        // These cases make window-thread calls on purpose and look at the record themselves.
        AllowWindowThreadExchanges("the record itself is under test");
        ASSERT_EQ(gPrinterHandle.load(), nullptr) << "the calls must reach no printer";
        ResetWindowThreadExchanges();
    }
    TDevPrt dev; // no handle: nothing reaches a printer
};

TEST_F(WindowExchanges, EveryWayToThePortIsNotedOnTheWindowThreadOnly) {
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        ResetWindowThreadExchanges();
        std::thread worker([&] { e.call(dev); });
        worker.join();
        EXPECT_EQ(WindowThreadExchanges(), 0) << "a thread of its own is no window";

        e.call(dev);
        e.call(dev);
        EXPECT_EQ(WindowThreadExchanges(), 2);
        EXPECT_EQ(FirstWindowThreadExchange(), QString::fromLatin1(e.name));
    }
    ResetWindowThreadExchanges();
    EXPECT_EQ(WindowThreadExchanges(), 0);
    EXPECT_TRUE(FirstWindowThreadExchange().isEmpty());
}

// A call the holder refuses was still made on the window thread.
TEST_F(WindowExchanges, ARefusedCallIsNotedToo) {
    int other = 0;
    ASSERT_TRUE(PortHolder::instance().take(&other));
    const uint8_t b = 0;
    EXPECT_EQ(PrtWriteData(&b, 1), kPortHeldResult);
    PortHolder::instance().give(&other);
    EXPECT_EQ(WindowThreadExchanges(), 1);
    EXPECT_EQ(FirstWindowThreadExchange(), "PrtWriteData");
}

TEST_F(WindowExchanges, ATestsOwnExchangesAreLeftOutWhileItSaysSo) {
    {
        const UnnotedExchanges test;
        PrtPortClose();
        {
            const UnnotedExchanges nested;
            PrtPortClose();
        }
        PrtPortClose(); // the outer one still holds
    }
    EXPECT_EQ(WindowThreadExchanges(), 0);
    PrtPortClose();
    EXPECT_EQ(WindowThreadExchanges(), 1);
}

// The window's job machinery: the stage's exchanges run on its worker, the
// window's own call is the only one noted.
TEST_F(WindowExchanges, AJobsExchangesOnItsWorkerAreNotNoted) {
    RecordingNotifier rec;
    QObject owner;
    PortJob job(&owner);
    ASSERT_TRUE(job.begin());
    bool done = false;
    ASSERT_TRUE(job.run(
        "t",
        [](const PortStage&) {
            for (const Entry& e : kEntries) {
                TDevPrt worker;
                e.call(worker);
            }
        },
        [&] { done = true; }));
    ASSERT_TRUE(SpinUntil([&] { return done; }));
    job.end();
    EXPECT_EQ(WindowThreadExchanges(), 0);
    PrtPortClose();
    EXPECT_EQ(WindowThreadExchanges(), 1);
}

// The check of the test programs: a test that left an exchange fails, naming
// the first; one that said why it expects them does not; the record starts
// empty with every test.
std::unique_ptr<testing::TestEventListener> gCheck;
void endTheTest() {
    gCheck->OnTestEnd(*testing::UnitTest::GetInstance()->current_test_info());
}

TEST_F(WindowExchanges, TheCheckFailsATestThatLeftOneUnlessItSaidWhy) {
    gCheck.reset(NewWindowExchangeCheck());
    const testing::TestInfo& self = *testing::UnitTest::GetInstance()->current_test_info();

    struct Case {
        const char* name;
        bool allowed;
        int exchanges;
        bool fails;
    } const cases[] = {
        {"none", false, 0, false},
        {"one left", false, 1, true},
        {"two left", false, 2, true},
        {"allowed", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCheck->OnTestStart(self);
        EXPECT_EQ(WindowThreadExchanges(), 0) << "each test starts with an empty record";
        if (c.allowed) AllowWindowThreadExchanges("a reason");
        for (int i = 0; i < c.exchanges; ++i) {
            uint8_t b[4];
            int got = 0;
            PrtReadDataExist(b, 0, 4, 0, 0, got);
        }
        if (c.fails)
            EXPECT_NONFATAL_FAILURE(endTheTest(), "on the window thread, the first in PrtReadDataExist");
        else
            endTheTest();
        EXPECT_EQ(WindowThreadExchanges(), 0) << "the record ends with the test";
    }
    // An allowance ends with its test.
    gCheck->OnTestStart(self);
    PrtPortClose();
    EXPECT_NONFATAL_FAILURE(endTheTest(), "PrtPortClose");
    gCheck.reset();
}

} // namespace
