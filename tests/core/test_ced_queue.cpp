// The queue of the command library's progress records.
#include "EventWait.h"
#include "core/CedQueue.h"

#include "TempDir.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Fills the seven texts of a record. The "7" in the last slot shows whether all slots arrive in
// their places.
std::array<QString, 7> texts(const QString& first) {
    return {first, "", "", "", "", "", "7"};
}

class CedQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a runtime folder of its own through this variable; TearDown puts the
        // earlier value back.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_oldRuntime); }
    TempDir runtime;
    QByteArray m_oldRuntime;
};

} // namespace

TEST_F(CedQueueTest, RecordsComeOutInPostedOrderAndOnePassTakesThemAll) {
    TCedQueue q;
    q.PostCedMsg(1, 2, 3, 4, texts("first"));
    q.PostCedMsg(5, 6, 7, 8, texts("second"));
    auto taken = q.TakeCedMsgs();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0]->Kind, 1);
    EXPECT_EQ(taken[0]->SubKind, 2);
    EXPECT_EQ(taken[0]->Number1, 3);
    EXPECT_EQ(taken[0]->Number2, 4);
    EXPECT_EQ(taken[0]->Texts[0], "first");
    EXPECT_EQ(taken[0]->Texts[6], "7");
    EXPECT_FALSE(taken[0]->Handled);
    EXPECT_EQ(taken[1]->Texts[0], "second");
    // Taking the records moves them out of the queue, so the count is zero and a second pass finds
    // nothing.
    EXPECT_EQ(q.Count(), 0);
    EXPECT_TRUE(q.TakeCedMsgs().empty());
}

// Kind carries the producer's number and Number1 its running count, so each producer's order can
// be checked on its own. The order between producers is left open.
TEST_F(CedQueueTest, SeveralProducersKeepTheirOwnOrderAndLoseNothing) {
    TCedQueue q;
    constexpr int kProducers = 4, kEach = 400;
    std::vector<std::vector<int>> seen(kProducers);
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        // Drains while the producers run, like the progress display.
        for (;;) {
            // The flag is read before the queue is emptied. If it is already set, all producers
            // have finished and this pass takes everything left; read afterwards, a record posted
            // in between could be lost.
            const bool last = done.load();
            for (auto& m : q.TakeCedMsgs())
                seen[m->Kind].push_back(m->Number1);
            if (last) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, p] {
            for (int i = 0; i < kEach; ++i)
                q.PostCedMsg(p, 0, i, 0, texts(QString::number(i)));
        });
    for (auto& t : producers)
        t.join();
    // Set only after every producer has been joined, which is what makes the consumer's last pass
    // complete.
    done = true;
    consumer.join();
    for (int p = 0; p < kProducers; ++p) {
        // The size is asserted before the loop indexes up to 399. The vectors need no lock, since
        // only the consumer touches them until it is joined.
        ASSERT_EQ(int(seen[p].size()), kEach) << p;
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(seen[p][i], i) << p;
    }
}

TEST_F(CedQueueTest, APostWhileTheQueueIsHeldWaitsAndComesInTheNextPass) {
    TCedQueue q;
    q.PostCedMsg(1, 0, 0, 0, texts("before"));
    q.LockCedQueue();
    std::atomic<bool> posted{false};
    std::thread producer([&] {
        q.PostCedMsg(2, 0, 0, 0, texts("during"));
        posted = true;
    });
    // Gives the producer time to reach the held lock. If it starts late, the flag is still false,
    // so a slow machine cannot make the check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(posted.load());
    // Must come before the join, which would otherwise wait for a producer that is itself waiting
    // for this lock.
    q.UnlockCedQueue();
    producer.join();
    auto taken = q.TakeCedMsgs();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1]->Texts[0], "during");
}

TEST_F(CedQueueTest, AProducerOnTheShowingThreadDoesNotDeadlockTheConsumer) {
    TCedQueue q;
    q.PostCedMsg(1, 0, 0, 0, texts("a"));
    // Showing a record (after the pass has released the lock) may post again.
    auto taken = q.TakeCedMsgs();
    for (auto& m : taken) {
        q.PostCedMsg(9, 0, 0, 0, texts("from the display"));
        m->Handled = true;
    }
    // The new post went into the queue and not into the batch being shown, so the loop above still
    // ended after one record.
    EXPECT_EQ(q.Count(), 1);
}

// Covers both ways out of the queue, clearing it and destroying it while ten records are still
// inside.
TEST_F(CedQueueTest, ClearAndDestructionFreeEveryRecord) {
    {
        TCedQueue q;
        for (int i = 0; i < 10; ++i)
            q.PostCedMsg(i, 0, 0, 0, texts("x"));
        q.ClearCedQueue();
        EXPECT_EQ(q.Count(), 0);
        for (int i = 0; i < 10; ++i)
            q.PostCedMsg(i, 0, 0, 0, texts("left over")); // freed by the destructor (ASan)
    }
    SUCCEED();
}

TEST_F(CedQueueTest, PostingWithoutACurrentQueueIsDropped) {
    SetCedQueue(nullptr);
    EXPECT_FALSE(PostToCedQueue(1, 0, 0, 0, texts("nowhere")));
    TCedQueue q;
    SetCedQueue(&q);
    EXPECT_EQ(CurrentCedQueue(), &q);
    EXPECT_TRUE(PostToCedQueue(1, 0, 0, 0, texts("here")));
    // Detached before q goes out of scope, so that the shared pointer does not outlive the queue.
    // The posted record stays in q.
    SetCedQueue(nullptr);
    EXPECT_EQ(q.Count(), 1);
}

TEST_F(CedQueueTest, AWaitingConsumerWakesAtAPostAndOtherwiseWaitsItsTime) {
    TCedQueue q;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(q.WaitForCedMsgs(60)); // nothing posted
    // Five milliseconds below the requested 60 allow for timer rounding.
    EXPECT_GE(t.elapsed(), 55);

    std::thread producer([&] {
        // The delay lets the wait below begin first in the usual case, so that the post really has
        // to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        q.PostCedMsg(1, 1, 0, 0, texts("late"));
    });
    // A wait of ten minutes: only the post can end it within the ceiling.
    bool woken = false;
    EXPECT_TRUE(EndsWithin(30000, [&] { woken = q.WaitForCedMsgs(600000); }, {}));
    EXPECT_TRUE(woken);
    producer.join();

    // A record already queued (posted before the wait began) is found at once.
    EXPECT_TRUE(EndsWithin(30000, [&] { woken = q.WaitForCedMsgs(600000); }, {}));
    EXPECT_TRUE(woken);
    // Waiting only reports that something is there. The record survived both waits and is removed
    // here.
    EXPECT_EQ(q.TakeCedMsgs().size(), 1u);
}
