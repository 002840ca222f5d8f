#pragma once
// Long tool work on a worker thread: the window stays live, the results and
// boxes reach the window through queued calls, Cancel is checked between
// exchanges, and the port holder is held until the work has ended.
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class ToolJob;
class Worker;

// What the work sees of its job.
class ToolJobControl {
public:
    bool cancelled() const { return m_stop && m_stop->load(); }
    // Runs f on the owner's thread, after the work's earlier posts; dropped
    // when the job is gone by then.
    void post(std::function<void()> f);

private:
    friend class ToolJob;
    explicit ToolJobControl(ToolJob* job) : m_job(job) {}
    ToolJob* m_job;
    const std::atomic<bool>* m_stop = nullptr;
};

class ToolJob : public QObject {
    Q_OBJECT
public:
    // The job belongs to its owner (the window or dialog): destroyed with it,
    // it stops the work and waits for it first.
    explicit ToolJob(QObject* owner);
    ~ToolJob() override;

    // Starts the work; false (with the busy message) when the port token is
    // held by another tool action or this job still runs. finished runs on the
    // owner's thread after the work's last post.
    bool start(std::function<void(ToolJobControl&)> work, std::function<void()> finished = {});
    // Asks the work to end at its next check; it does not wait.
    void cancel();
    bool running() const { return m_running; }
    // Processes events until the work has ended; false after timeoutMs.
    bool waitFinished(int timeoutMs);

private:
    void ended();

    Worker* m_worker;
    std::unique_ptr<ToolJobControl> m_control;
    std::function<void()> m_finished;
    bool m_running = false;
};
