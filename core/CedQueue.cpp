/*
 * Passes progress records from a producer thread to a consumer. Records sit in a list under the
 * named lock, while a separate counter and condition variable wake a waiting consumer.
 * PostToCedQueue reaches the queue through a guarded global pointer, which the owner must reset
 * before destroying the queue.
 */
#include "core/CedQueue.h"

#include "platform/NamedLock.h"

#include <algorithm>
#include <chrono>
#include <mutex>

TCedQueue::TCedQueue() : m_lock(std::make_unique<NamedLock>(kCedMutexName)) {}

TCedQueue::~TCedQueue() {
    ClearCedQueue();
}

void TCedQueue::LockCedQueue() {
    m_lock->lock();
}
void TCedQueue::UnlockCedQueue() {
    m_lock->unlock();
}

void TCedQueue::PostCedMsg(int32_t kind, int32_t subKind, int32_t number1, int32_t number2,
                           const std::array<QString, 7>& texts) {
    LockCedQueue();
    try {
        auto m = std::make_unique<TTypCEDMsg>();
        m->Kind = kind;
        m->SubKind = subKind;
        m->Number1 = number1;
        m->Number2 = number2;
        m->Texts = texts;
        m_items.push_back(std::move(m));
    } catch (...) {
        // The lock is released by hand, so a failed allocation must unlock here or every later
        // caller would block.
        UnlockCedQueue();
        throw;
    }
    UnlockCedQueue();
    {
        std::lock_guard g(m_postedMutex);
        ++m_posted;
    }
    m_postedCv.notify_all();
}

bool TCedQueue::WaitForCedMsgs(int maxMs) {
    // The count is read before the list is checked. A post landing between the check and the wait
    // changes m_posted, so the wait ends at once.
    uint64_t seen = 0;
    {
        std::lock_guard g(m_postedMutex);
        seen = m_posted;
    }
    // A record posted after `seen` was read wakes the wait below.
    if (Count() > 0) return true;
    std::unique_lock lk(m_postedMutex);
    return m_postedCv.wait_for(lk, std::chrono::milliseconds(std::max(0, maxMs)),
                               [&] { return m_posted != seen; });
}

void TCedQueue::ClearCedQueue() {
    LockCedQueue();
    while (!m_items.empty())
        m_items.pop_back();
    UnlockCedQueue();
}

std::vector<std::unique_ptr<TTypCEDMsg>> TCedQueue::TakeCedMsgs() {
    LockCedQueue();
    std::vector<std::unique_ptr<TTypCEDMsg>> out;
    // Swapping takes all records in order and leaves the queue empty, keeping the locked time
    // short.
    out.swap(m_items);
    UnlockCedQueue();
    return out;
}

int TCedQueue::Count() {
    LockCedQueue();
    const int n = int(m_items.size());
    UnlockCedQueue();
    return n;
}

namespace {
std::mutex gQueueGuard;
TCedQueue* gQueue = nullptr;
} // namespace

void SetCedQueue(TCedQueue* queue) {
    std::lock_guard g(gQueueGuard);
    gQueue = queue;
}

TCedQueue* CurrentCedQueue() {
    std::lock_guard g(gQueueGuard);
    return gQueue;
}

bool PostToCedQueue(int32_t kind, int32_t subKind, int32_t number1, int32_t number2,
                    const std::array<QString, 7>& texts) {
    // Held during the whole post, which is what makes SetCedQueue wait for it.
    std::lock_guard g(gQueueGuard);
    if (!gQueue) return false;
    gQueue->PostCedMsg(kind, subKind, number1, number2, texts);
    return true;
}
