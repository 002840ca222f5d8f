#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

// Runs the event loop until done() or the bound; false when the bound came
// first. Use it under a gtest assertion: Qt's own wait macros report to a
// QTest run that these tests do not have, so their failures would go unseen.
template <class Done> bool SpinUntil(Done done, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the call on a thread of its own and waits up to ceilingMs for it to
// return: true when it did. A call still running then is ended by `unblock`
// (stopping the simulator, say) before the thread is joined.
template <class Call> bool EndsWithin(int ceilingMs, Call call, const std::function<void()>& unblock) {
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread runner([&] {
        call();
        done.set_value();
    });
    const bool returned = ended.wait_for(std::chrono::milliseconds(ceilingMs)) == std::future_status::ready;
    if (!returned && unblock) unblock();
    runner.join();
    return returned;
}

// A call on the window's thread that never returns cannot be caught by that
// thread: this one names it and ends the run when the ceiling passes, before
// the test runner's timeout hides why.
class Watchdog {
public:
    Watchdog(std::string what, int ceilingMs) : m_what(std::move(what)) {
        m_thread = std::thread([this, ceilingMs] {
            std::unique_lock lk(m_mutex);
            if (!m_cv.wait_for(lk, std::chrono::milliseconds(ceilingMs), [this] { return m_done; })) {
                std::fprintf(stderr, "HANG: %s did not return within %d ms\n", m_what.c_str(), ceilingMs);
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lk(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};
