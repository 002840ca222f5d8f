// The one job object (PortJob) and its thin uses: one holder for the whole
// job, its exchanges acting for it on a worker, the port given back only once
// the worker has left it, boxes only once it is given back, no post of a
// stopped job, and a Cancel that never makes the window wait.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "libs/lintar/Lintar.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "tools/ToolJob.h"
#include "transfer/PortTask.h"
#include "transfer/TransferWorker.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

PortHolder& holder() {
    return PortHolder::instance();
}

// Lets a stage's work wait until the test lets it go.
struct Gate {
    std::atomic<bool> open{false};
    void waitOpen(const PortStage& s) const {
        while (!open && !s.cancelled())
            QThread::msleep(1);
    }
};

class PortJobTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(holder().held()) << "a test left the port held"; }
    RecordingNotifier rec;
    QObject owner;
};

TEST_F(PortJobTest, StagesActForTheJobOnAWorkerAndTheWindowThreadDoesNot) {
    PortJob job(&owner);
    ASSERT_TRUE(job.begin());
    EXPECT_TRUE(holder().heldBy(job.key()));
    EXPECT_FALSE(holder().mayUseHere()) << "the window's thread does not act for the job";
    bool workerMay = false, done = false, postedFirst = false;
    ASSERT_TRUE(job.run(
        "t",
        [&](const PortStage& s) {
            workerMay = holder().mayUseHere();
            s.post([&] { postedFirst = !done; });
        },
        [&] { done = true; }));
    EXPECT_FALSE(job.run("t", [](const PortStage&) {})) << "one stage at a time";
    ASSERT_TRUE(SpinUntil([&] { return done; }));
    EXPECT_TRUE(workerMay);
    EXPECT_TRUE(postedFirst) << "the work's posts come before its done";
    EXPECT_TRUE(holder().held()) << "held between stages";
    job.end();
    EXPECT_FALSE(holder().held());
    EXPECT_TRUE(rec.boxes.empty());
}

// A job finding the port held is refused at once with the busy text; so is a
// second begin of the same job.
TEST_F(PortJobTest, RefusedAtOnceWhileTheHolderIsTaken) {
    int other = 0;
    ASSERT_TRUE(holder().take(&other));
    PortJob job(&owner);
    rec.expect();
    EXPECT_FALSE(job.begin());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, PortBusyText());
    EXPECT_FALSE(job.active());
    EXPECT_FALSE(job.begin(true)) << "quiet: no box";
    EXPECT_EQ(rec.boxes.size(), 1u);
    holder().give(&other);

    ASSERT_TRUE(job.begin());
    rec.expect();
    EXPECT_FALSE(job.begin());
    EXPECT_EQ(rec.boxes.size(), 2u);
    job.end();
}

// Every way out gives the port back: the end of the job, a job whose work
// threw (its box first), and a job whose owner goes while a stage still runs.
TEST_F(PortJobTest, ThePortComesBackOnEveryWayOut) {
    struct Case {
        const char* name;
        bool throws;
        bool ownerGoes;
    } const cases[] = {
        {"ended", false, false}, {"work threw", true, false}, {"owner gone mid-stage", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_unique<QObject>();
        auto* job = new PortJob(host.get());
        ASSERT_TRUE(job->begin());
        Gate gate;
        bool done = false;
        if (c.throws) rec.expect();
        job->run(
            "20240801_999999",
            [&](const PortStage& s) {
                if (c.throws) throw std::runtime_error("lost");
                gate.waitOpen(s);
            },
            [&] {
                done = true;
                job->end();
            });
        if (c.ownerGoes) {
            host.reset(); // stops the stage, waits for it, gives the port back
            EXPECT_FALSE(holder().held());
            EXPECT_FALSE(done) << "a gone owner gets no done";
            continue;
        }
        gate.open = true;
        ASSERT_TRUE(SpinUntil([&] { return done; }));
        EXPECT_FALSE(holder().held());
        if (c.throws) {
            ASSERT_EQ(rec.boxes.size(), 1u);
            EXPECT_TRUE(rec.boxes[0].text.contains("20240801_999999")) << rec.boxes[0].text.toStdString();
            rec.boxes.clear();
        }
    }
}

// A box of a job shows once the port is given back, so no modal loop runs
// while it is held: one the work asks for, one it leaves for afterwards, and
// one a post or done shows while the job holds the port.
TEST_F(PortJobTest, BoxesWaitUntilThePortIsGivenBack) {
    RecordingNotifier& boxes = rec;
    boxes.allowAll();
    PortJob job(&owner);
    ASSERT_TRUE(job.begin());
    bool done = false;
    job.run(
        "t",
        [&](const PortStage& s) {
            ShowBox(MsgIcon::Error, "t", "asked on the worker");
            s.box(MsgIcon::Error, "t", "left for afterwards");
            s.post([] { ShowBox(MsgIcon::Error, "t", "shown by a post"); });
        },
        [&] {
            ShowBox(MsgIcon::Error, "t", "shown by done");
            done = true;
        });
    ASSERT_TRUE(SpinUntil([&] { return done; }));
    job.later([] { ShowBox(MsgIcon::Error, "t", "later"); });
    EXPECT_TRUE(boxes.boxes.empty()) << "no box while the job holds the port";
    job.end();
    ASSERT_EQ(boxes.boxes.size(), 5u);
    for (bool held : boxes.portHeld)
        EXPECT_FALSE(held);
}

// Cancel reaches the running stage through its flag, and a later stage of the
// same holding starts cancelled, so it only closes what it must.
TEST_F(PortJobTest, CancelReachesTheStageAndTheStagesAfterIt) {
    PortJob job(&owner);
    ASSERT_TRUE(job.begin());
    Gate never;
    bool first = false, secondSawCancel = false, done = false;
    job.run(
        "t", [&](const PortStage& s) { never.waitOpen(s); }, [&] { first = true; });
    job.cancel();
    ASSERT_TRUE(SpinUntil([&] { return first; }));
    EXPECT_TRUE(job.cancelled());
    job.run(
        "t", [&](const PortStage& s) { secondSawCancel = s.cancelled(); }, [&] { done = true; });
    ASSERT_TRUE(SpinUntil([&] { return done; }));
    EXPECT_TRUE(secondSawCancel);
    job.end();
    ASSERT_TRUE(job.begin());
    EXPECT_FALSE(job.cancelled()) << "a new holding starts afresh";
    job.end();
}

} // namespace

// Ending a job whose stage still runs returns at once; the port stays held
// (so no other job gets in) until the worker has left the work, and only then
// is it given back and the job ended.
TEST_F(PortJobTest, AnEndWhileTheStageRunsGivesThePortBackOnlyAfterTheWorkHasLeft) {
    PortJob job(&owner);
    ASSERT_TRUE(job.begin());
    std::atomic<bool> inWork{false}, leaving{false};
    bool posted = false;
    job.run("t", [&](const PortStage& s) {
        inWork = true;
        while (!s.cancelled())
            QThread::msleep(1);
        QThread::msleep(20); // the work still uses the port after it saw the stop
        s.post([&] { posted = true; });
        leaving = true;
    });
    ASSERT_TRUE(SpinUntil([&] { return inWork.load(); }));
    job.end();
    EXPECT_TRUE(job.active()) << "the window did not wait, and the job still holds the port";
    int other = 0;
    EXPECT_FALSE(holder().take(&other)) << "another job got the port while the work still used it";
    ASSERT_TRUE(SpinUntil([&] { return !job.active(); }));
    EXPECT_TRUE(leaving);
    EXPECT_FALSE(holder().held());
    EXPECT_FALSE(posted) << "a post of an ended job ran";
}

// ---- every kind of job keeps the same rules ----

namespace {

// A kind of job as its owner runs it, with the work of a case. The work gets
// the kind's way to reach the window (null where the kind has none of its
// own: a transfer reaches its owner only through its signals).
using Post = std::function<void(std::function<void()>)>;
using KindWork = std::function<void(const Post& post, const std::atomic<bool>& stop)>;

struct Running {
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::function<bool()> holding;  // the job still holds the port
    std::function<void()> stop;     // the owner's stop: nothing of the job is shown afterwards
    std::function<void()> cancel;   // the user's Cancel
    bool reportedAfterStop = false; // a report of the job reached the window after the stop
    bool stopped = false;
    QString finishedMessage;        // a transfer's end message
    std::vector<bool> heldAtReport; // the port's state when each end report came
};

struct Kind {
    const char* name;
    std::function<void(Running&, const KindWork&)> start;
};

// The stage's own stop flag and post, for the kinds built on PortStage.
std::function<void(const PortStage&)> stageWork(Running& r, const KindWork& work) {
    return [&r, work](const PortStage& s) {
        work(
            [&r, &s](std::function<void()> f) {
                s.post([&r, f] {
                    if (r.stopped) r.reportedAfterStop = true;
                    f();
                });
            },
            s.stopFlag());
    };
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"settings pass (stages)",
         [](Running& r, const KindWork& w) {
             auto* job = new PortJob(r.owner.get());
             ASSERT_TRUE(job->begin());
             job->run("20240801_999901", stageWork(r, w), [job] { job->end(); });
             r.holding = [job] { return job->active(); };
             r.stop = [job] { job->end(); };
             r.cancel = [job] { job->cancel(); };
         }},
        {"page reads (one stage)",
         [](Running& r, const KindWork& w) {
             auto* job = new PortJob(r.owner.get());
             ASSERT_TRUE(job->start("20240801_999902", stageWork(r, w)));
             r.holding = [job] { return job->active(); };
             r.stop = [job] { job->end(); };
             r.cancel = [job] { job->cancel(); };
         }},
        {"transfer page task",
         [](Running& r, const KindWork& w) {
             auto* task = new PortTask(r.owner.get());
             ASSERT_TRUE(task->start(stageWork(r, w)));
             r.holding = [task] { return task->running(); };
             r.stop = [task] { task->stopAndWait(); };
             r.cancel = [task] { task->cancel(); };
         }},
        {"tool job",
         [](Running& r, const KindWork& w) {
             auto* tool = new ToolJob(r.owner.get());
             ASSERT_TRUE(tool->start(stageWork(r, w)));
             r.holding = [tool] { return tool->active(); };
             r.stop = [tool] { tool->stop(); };
             r.cancel = [tool] { tool->cancel(); };
         }},
        {"console repeat (the port kept)",
         [](Running& r, const KindWork& w) {
             auto* tool = new ToolJob(r.owner.get());
             ASSERT_TRUE(tool->holdPort());
             ASSERT_TRUE(tool->start(stageWork(r, w), [tool] { tool->releasePort(); }));
             r.holding = [tool] { return tool->active(); };
             r.stop = [tool] { tool->stop(); };
             r.cancel = [tool] { tool->cancel(); };
         }},
        {"transfer",
         [](Running& r, const KindWork& w) {
             auto* worker = new TransferWorker(r.owner.get());
             auto note = [&r] {
                 if (r.stopped) r.reportedAfterStop = true;
             };
             QObject::connect(worker, &TransferWorker::prepared, r.owner.get(), note);
             QObject::connect(worker, &TransferWorker::finished, r.owner.get(),
                              [&r, note](TransferOutcome, const QString& m) {
                                  note();
                                  r.finishedMessage = m;
                                  r.heldAtReport.push_back(PortHolder::instance().held());
                              });
             TransferJob job;
             job.format = TransferJob::Format::Raw;
             job.state.gXferData.SetBytes("x");
             job.state.gXferBlockSize = 1;
             job.finishWait = false;
             job.openPort = false;
             job.prepare = [w](XferExchange& x, TransferState&, QString&) {
                 w(nullptr, x.StopFlag());
                 return true;
             };
             ASSERT_TRUE(worker->Start(std::move(job)));
             r.holding = [worker] { return worker->IsRunning(); };
             r.stop = [worker] { worker->StopAndWait(); };
             r.cancel = [worker] { worker->Cancel(); };
         }},
    };
    return all;
}

class JobKinds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer.portString();
        boxes.allowAll();
    }
    void TearDown() override {
        EXPECT_FALSE(holder().held()) << "a case left the port held";
        PrtLibDestroy();
        gPortString = "USB";
    }
    sim::PrinterSim printer{sim::kBare};
    RecordingNotifier boxes;
};

} // namespace

// The work throws, or asks for a box on the worker: the box (or, for a
// transfer, its end message) comes with the port free, after the job gave it back.
TEST_F(JobKinds, ABoxOfTheWorkComesWithThePortFree) {
    struct Case {
        const char* name;
        KindWork work;
        const char* text;
    } const cases[] = {
        {"work throws",
         [](const Post&, const std::atomic<bool>&) { throw std::runtime_error("lost the line"); },
         "lost the line"},
        {"work asks for a box",
         [](const Post&, const std::atomic<bool>&) { ShowBox(MsgIcon::Error, "t", "asked on the worker"); },
         "asked on the worker"},
    };
    for (const Kind& k : kinds())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            boxes.boxes.clear();
            boxes.portHeld.clear();
            Running r;
            k.start(r, c.work);
            ASSERT_TRUE(SpinUntil([&] { return !r.holding(); }));
            QString shown;
            for (const MsgRequest& b : boxes.boxes)
                shown += b.text;
            if (QString(k.name) == "transfer" && QString(c.name) == "work throws") {
                EXPECT_TRUE(r.finishedMessage.contains(c.text)) << r.finishedMessage.toStdString();
                EXPECT_EQ(r.heldAtReport, std::vector<bool>{false});
            } else {
                EXPECT_TRUE(shown.contains(c.text)) << shown.toStdString();
            }
            for (bool held : boxes.portHeld)
                EXPECT_FALSE(held) << "a box while the port was held";
        }
}

// The owner stops the job while the work is under way; what the work posts
// afterwards never runs, and nothing of the job reaches the window.
TEST_F(JobKinds, APostOfAStoppedJobNeverRuns) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        Running r;
        std::atomic<bool> inWork{false}, goOn{false};
        bool ran = false;
        k.start(r, [&](const Post& post, const std::atomic<bool>&) {
            inWork = true;
            while (!goOn)
                QThread::msleep(1);
            if (post) post([&] { ran = true; });
        });
        ASSERT_TRUE(SpinUntil([&] { return inWork.load(); }));
        r.stopped = true;
        goOn = true; // the work goes on and posts after the stop
        r.stop();
        ASSERT_TRUE(SpinUntil([&] { return !r.holding(); }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
        EXPECT_FALSE(r.reportedAfterStop);
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

// Cancel in the middle of a write of 1 MiB to a printer that takes 4 KiB
// every 200 ms (minutes for the whole): Cancel returns at once, with the job
// still under way, and the write hears the stop between its pieces, so the
// job ends long before the write could have.
TEST_F(JobKinds, CancelDuringALongWriteReturnsAtOnceAndTheWriteHearsIt) {
    sim::PrinterSim slow(sim::kBare);
    slow.setReadRate(4096, 200);
    ASSERT_TRUE(slow.start(0));
    // Small socket buffers on our side too: loopback would take megabytes at once.
    lintar::setTcpSendBufferBytes(16 * 1024);
    struct Restore {
        ~Restore() { lintar::setTcpSendBufferBytes(0); }
    } restore;
    gPortString = slow.portString();
    QByteArray data;
    for (int i = 0; i < 1024; ++i)
        data += QByteArray(1022, 'R') + "\r\n"; // lines: the printer logs what it has taken
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        slow.clearFrames();
        Running r;
        std::atomic<int> result{-1};
        k.start(r, [&](const Post&, const std::atomic<bool>&) {
            QString error;
            if (!OpenCurrentPortEx(error, false)) return;
            result = PrtWriteData(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
            ClosePort();
        });
        ASSERT_TRUE(slow.waitForFrames(2, 20000)) << "the write is under way";
        r.cancel();
        EXPECT_TRUE(r.holding()) << "Cancel waited for the job";
        ASSERT_TRUE(SpinUntil([&] { return !r.holding(); }, 20000)) << "the write did not hear the stop";
        EXPECT_EQ(result.load(), LT_ERR_STOPPED);
        EXPECT_LT(slow.frames().size(), size_t(1024)) << "the whole file went out";
    }
}
