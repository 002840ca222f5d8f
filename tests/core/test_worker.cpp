// The owner's worker thread: reports on the owner's thread, stops on request
// and on the owner's destruction, and turns an escaping exception into a report.
#include "EventWait.h"
#include "core/Worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

TEST(Worker, ReportsOnTheOwnersThreadAndRunsOneJobAtATime) {
    QObject owner;
    Worker w;
    QStringList seen;
    QThread* reportedOn = nullptr;
    QObject::connect(&w, &Worker::failed, &owner, [&](const QString& text) { seen << "failed " + text; });
    // owner is the context object, so the slot runs on its thread, although the job runs on
    // another.
    QObject::connect(&w, &Worker::finished, &owner, [&] {
        seen << "finished";
        reportedOn = QThread::currentThread();
    });
    std::atomic<bool> release{false};
    // The job holds until release is set, so the worker is certainly busy when the second start is
    // tried.
    ASSERT_TRUE(w.start("20240101_000011", [&](const std::atomic<bool>&) {
        while (!release)
            QThread::msleep(1);
    }));
    EXPECT_TRUE(w.isRunning());
    EXPECT_FALSE(w.start("20240101_000012", [](const std::atomic<bool>&) {})) << "one job at a time";
    release = true;
    // The report comes through the event loop, so the wait has to process events.
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen, QStringList{"finished"});
    EXPECT_EQ(reportedOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(w.isRunning());

    // A second job after the first; what it throws comes back tagged, before the end.
    seen.clear();
    ASSERT_TRUE(
        w.start("20240101_000013", [](const std::atomic<bool>&) { throw std::runtime_error("port gone"); }));
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QStringList{"failed port gone (ERRNO:20240101_000013)", "finished"}));
}

TEST(Worker, StopAndTheOwnersDestructionRaiseTheFlagAndWait) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        auto w = std::make_unique<Worker>();
        std::atomic<bool> started{false}, sawStop{false};
        ASSERT_TRUE(w->start("20240101_000014", [&](const std::atomic<bool>& stop) {
            started = true;
            QElapsedTimer t;
            t.start();
            // The limit of ten minutes keeps a missing flag from hanging the run; sawStop then
            // stays false and the test fails.
            while (!stop && t.elapsed() < 600000) // only the flag ends it
                QThread::msleep(1);
            sawStop = stop.load();
        }));
        QElapsedTimer t;
        t.start();
        // Waits until the job is inside its loop, since a stop before that would not show that the
        // flag reaches it. The job sets started directly, so no events are needed.
        while (!started && t.elapsed() < 60000)
            QThread::msleep(1);
        ASSERT_TRUE(started);
        if (destroy)
            w.reset();
        else
            w->stop();
        // Read at once, without a wait. The job also refers to locals of this block, so stop and
        // the destructor must not return while it runs.
        EXPECT_TRUE(sawStop) << "the job ended on the flag, before stop returned";
        if (w) {
            EXPECT_FALSE(w->isRunning());
        }
    }
}
