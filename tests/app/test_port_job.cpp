// A window job on the printer port (PortJob) and the greying of job starters
// (PortGate): one holder for the whole job, its exchanges acting for it on a
// worker, the port given back on every way out, boxes only once it is given
// back, and starters that come back in the state their own logic wants.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "app/PortGate.h"
#include "printer/PortJob.h"
#include "printer/PortHolder.h"

#include <QPushButton>
#include <QThread>
#include <QWidget>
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
    struct HeldAtBox : RecordingNotifier {
        std::vector<bool> held;
        MsgAnswer show(const MsgRequest& r) override {
            held.push_back(PortHolder::instance().held());
            return RecordingNotifier::show(r);
        }
    } boxes;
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
    for (bool held : boxes.held)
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

// The starters are greyed while any job holds the port; once it is free each
// has the state its own logic last asked for, also when that logic spoke
// while the port was held.
TEST(PortGateTest, StartersGreyWhileHeldAndComeBackAsTheirLogicWants) {
    struct Case {
        const char* name;
        bool before;
        int during; // -1: nothing, 0: its logic disables it, 1: enables it
        bool after;
    } const cases[] = {
        {"enabled, untouched", true, -1, true},
        {"disabled, untouched", false, -1, false},
        {"disabled meanwhile", true, 0, false},
        {"enabled meanwhile", false, 1, true},
    };
    QWidget window;
    PortGate gate;
    int job = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = new QPushButton(&window);
        button->setEnabled(c.before);
        gate.add(button);
        EXPECT_EQ(button->isEnabled(), c.before);
        ASSERT_TRUE(holder().take(&job));
        EXPECT_FALSE(button->isEnabled());
        if (c.during >= 0) button->setEnabled(c.during == 1);
        EXPECT_FALSE(button->isEnabled()) << "never live while the port is held";
        holder().give(&job);
        EXPECT_EQ(button->isEnabled(), c.after);
        // A starter added while the port is held is greyed at once.
        ASSERT_TRUE(holder().take(&job));
        auto* late = new QPushButton(&window);
        gate.add(late);
        EXPECT_FALSE(late->isEnabled());
        holder().give(&job);
        EXPECT_TRUE(late->isEnabled());
    }
    // A parent enabled again while the port is held does not wake a starter.
    auto* box = new QWidget(&window);
    auto* inner = new QPushButton(box);
    gate.add(inner);
    ASSERT_TRUE(holder().take(&job));
    box->setEnabled(false);
    box->setEnabled(true);
    EXPECT_FALSE(inner->isEnabled());
    holder().give(&job);
    EXPECT_TRUE(inner->isEnabled());
}

} // namespace
