#pragma once
// A long job on a thread of its own, owned by the window or frame that starts
// it. What the job needs from the window is copied in before it starts; it
// reports through queued signals and never waits on the window thread (the
// window may be waiting for it). It checks the stop flag between exchanges;
// the port's answer waits look at it too (CurrentStopFlag), so a stop never
// waits out a whole pause. stop() raises the flag, waits for the job to end
// and frees the thread; the destructor does the same, so no thread outlives
// its owner.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;

// The stop flag of the job that runs on this thread; null on a thread that
// runs none. Waits far below the job end early once it is raised.
const std::atomic<bool>* CurrentStopFlag();
// Whether the job on this thread has been asked to stop.
bool StopRequested();
// Lends a job's stop flag to a thread that is not its worker (a library's own
// thread working for it) while it lives.
class ScopedStopFlag {
public:
    explicit ScopedStopFlag(const std::atomic<bool>* stop);
    ~ScopedStopFlag();
    ScopedStopFlag(const ScopedStopFlag&) = delete;
    ScopedStopFlag& operator=(const ScopedStopFlag&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

class Worker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    explicit Worker(QObject* parent = nullptr);
    ~Worker() override;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the job; false while an earlier one still runs. An exception that
    // leaves the job is reported through failed() with this error tag.
    bool start(const QString& tag, Job job);
    // Raises the flag, waits for the job to end and frees its thread. From the
    // job's own thread it only raises the flag.
    void stop();
    // Raises the flag only: the job ends at its next check, finished() follows.
    void requestStop() { m_stop = true; }
    // Waits for the job to end without raising the flag, and frees its thread
    // (an owner's destructor only: the window never waits for a job).
    void wait();
    bool isRunning() const;

signals:
    // Both reach the owner's thread after the job has left them; failed() comes first.
    void failed(const QString& taggedText);
    void finished();

private:
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false}; // the job has not left yet (the thread may still be ending)
};
