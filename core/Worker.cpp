/*
 * Runs one job at a time on a QThread of its own and publishes the job's stop flag through a
 * thread-local pointer, so code far below the job can call StopRequested() without being handed
 * the flag.
 */
#include "core/Worker.h"

#include "core/SlotGuard.h"

#include <QThread>

namespace {
thread_local const std::atomic<bool>* tStopFlag = nullptr;
}

const std::atomic<bool>* CurrentStopFlag() {
    return tStopFlag;
}

bool StopRequested() {
    return tStopFlag && tStopFlag->load();
}

ScopedStopFlag::ScopedStopFlag(const std::atomic<bool>* stop) : m_previous(tStopFlag) {
    tStopFlag = stop;
}

ScopedStopFlag::~ScopedStopFlag() {
    tStopFlag = m_previous;
}

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() {
    stop();
}

bool Worker::start(const QString& tag, Job job) {
    if (isRunning()) return false;
    stop(); // frees the thread of a job that has ended
    // Must follow stop(), which raises the flag; otherwise the new job would begin already
    // stopped.
    m_stop = false;
    m_busy = true;
    m_thread = QThread::create([this, tag, job = std::move(job)] {
        tStopFlag = &m_stop;
        try {
            job(m_stop);
        } catch (...) {
            emit failed(TaggedText(CurrentExceptionText(std::current_exception()), tag));
        }
        tStopFlag = nullptr;
        // Cleared before the report: whoever hears finished() may start the next job.
        m_busy = false;
        emit finished();
    });
    m_thread->start();
    return true;
}

void Worker::stop() {
    m_stop = true;
    wait();
}

void Worker::wait() {
    if (!m_thread) return;
    // A thread waiting for itself would never return. m_thread stays set, so a later call from
    // another thread can still free it.
    if (QThread::currentThread() == m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

bool Worker::isRunning() const {
    return m_busy;
}
