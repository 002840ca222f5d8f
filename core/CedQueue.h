#pragma once
// The queue of the command library's progress records. The library posts from
// a thread of its own; the font-library progress display drains it.
#include <QString>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class NamedLock;

struct TTypCEDMsg {
    int32_t Kind = 0;
    int32_t SubKind = 0;
    int32_t Number1 = 0;
    int32_t Number2 = 0;
    std::array<QString, 7> Texts;
    bool Handled = false;
};

inline const QString kCedMutexName = QStringLiteral("CED_Mutex_EAB51DB13819401C8A286A5ACFB36558");

class TCedQueue {
public:
    TCedQueue();  // CreateCedQueue: the empty queue and its lock
    ~TCedQueue(); // ClearCedQueue, then FreeCedQueue
    TCedQueue(const TCedQueue&) = delete;
    TCedQueue& operator=(const TCedQueue&) = delete;

    void LockCedQueue(); // waits without a time limit
    void UnlockCedQueue();
    void PostCedMsg(int32_t kind, int32_t subKind, int32_t number1, int32_t number2,
                    const std::array<QString, 7>& texts);
    void ClearCedQueue();

    // The consumer's pass: moves the pending records out under the lock, so the
    // caller shows them after unlocking and a producer on the showing thread
    // never waits on the consumer.
    std::vector<std::unique_ptr<TTypCEDMsg>> TakeCedMsgs();
    int Count();
    // The consumer's wait: returns true as soon as a record is queued (at once
    // when one already is), false after maxMs without one.
    bool WaitForCedMsgs(int maxMs);
    // The named lock, for the owner that keeps its handle.
    NamedLock* Lock() const { return m_lock.get(); }

private:
    std::unique_ptr<NamedLock> m_lock;
    std::vector<std::unique_ptr<TTypCEDMsg>> m_items; // oldest first
    std::mutex m_postedMutex;                         // guards m_posted, for the waiting consumer
    std::condition_variable m_postedCv;
    uint64_t m_posted = 0;
};

// The queue the communication-event callback posts into (owned by the
// application-state object). Setting it to nullptr waits until a running post
// has finished, so the owner may free the queue afterwards.
void SetCedQueue(TCedQueue* queue);
TCedQueue* CurrentCedQueue();
// Posts into the current queue; false when there is none.
bool PostToCedQueue(int32_t kind, int32_t subKind, int32_t number1, int32_t number2,
                    const std::array<QString, 7>& texts);
