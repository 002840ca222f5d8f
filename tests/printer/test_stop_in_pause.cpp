// A stop reaches a worker's job inside a long answer pause: the pause ends at
// once and the job with it, instead of after the printer's whole silence.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "core/Worker.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Far longer than the bound the test waits for the job's end.
constexpr int kLongPauseMs = 60000;

struct PauseCase {
    const char* name;
    // Waits on the open port; raises `inside` once it is waiting.
    std::function<int(std::atomic<bool>& inside)> wait;
};

} // namespace

TEST(StopInPause, AStopEndsTheAnswerWaitsOfAWorkersJob) {
    RecordingNotifier rec;
    sim::PrinterSim printer(sim::kBare); // asked nothing, it says nothing
    ASSERT_TRUE(printer.start(0));
    ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    gPortString = printer.portString();
    ASSERT_TRUE(OpenCurrentPort());

    const PauseCase cases[] = {
        {"answer wait",
         [](std::atomic<bool>& inside) {
             // The answer's end is looked for on every look at the input:
             // `inside` rises from within the wait.
             return PrtWaitAnswer(kLongPauseMs, AnswerEnd::selfDescribed([&](const uint8_t*, int) {
                                      inside = true;
                                      return -1;
                                  }));
         }},
        {"reads with pauses between tries",
         [](std::atomic<bool>& inside) {
             inside = true;
             uint8_t buf[16];
             int got = -1;
             const int r = PrtReadDataTimeout(buf, sizeof buf, got, kLongPauseMs / 1000, 1000);
             return r != 0 ? r : got;
         }},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Worker w;
        std::atomic<bool> inside{false}, finished{false};
        std::atomic<int> result{-99};
        QObject::connect(&w, &Worker::finished, [&] { finished = true; });
        ASSERT_TRUE(w.start("20240101_000031", [&](const std::atomic<bool>&) { result = c.wait(inside); }));
        ASSERT_TRUE(SpinUntil([&] { return inside.load(); }));
        w.requestStop();
        ASSERT_TRUE(SpinUntil([&] { return finished.load(); })) << "the job still waits out the pause";
        EXPECT_EQ(result, 0) << "the pause ended as a pause does, with nothing read";
    }
    ClosePort();
    PrtLibDestroy();
    gPortString = "USB";
}
