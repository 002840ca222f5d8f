#pragma once
// Long tool work on a thread of its own: the window stays live, the results
// and boxes reach the window through queued calls, Cancel is checked between
// exchanges, and the tools' port token is held until the work has ended.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

class ToolJob;

// What the work sees of its job.
class ToolJobControl {
public:
    bool cancelled() const { return m_cancel.load(); }
    // Runs f on the owner's thread, after the work's earlier posts; dropped
    // when the job is gone by then.
    void post(std::function<void()> f);

private:
    friend class ToolJob;
    explicit ToolJobControl(ToolJob* job) : m_job(job) {}
    ToolJob* m_job;
    std::atomic<bool> m_cancel{false};
};

class ToolJob : public QObject {
    Q_OBJECT
public:
    // The job belongs to its owner (the window or dialog): destroyed with it,
    // it cancels and waits for the work first.
    explicit ToolJob(QObject* owner);
    ~ToolJob() override;

    // Starts the work; false (with the busy message) when the port token is
    // held by another tool action or this job still runs. finished runs on the
    // owner's thread after the work's last post.
    bool start(std::function<void(ToolJobControl&)> work, std::function<void()> finished = {});
    void cancel();
    bool running() const { return m_running; }
    // Processes events until the work has ended; false after timeoutMs.
    bool waitFinished(int timeoutMs);

private:
    void stopAndWait();

    QThread* m_thread = nullptr;
    std::unique_ptr<ToolJobControl> m_control;
    std::function<void()> m_finished;
    bool m_running = false;
    bool m_holdsToken = false;
};
