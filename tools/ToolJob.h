#pragma once
// A tool's printer work: the one job object (printer/PortJob.h) under the
// tools' names. A work is one stage, with the port held for it alone; a run
// of works on one open port (a console repeat, the code-page batch) keeps the
// port between them with holdPort() and releasePort().
#include "printer/PortJob.h"

#include <QObject>
#include <functional>

class ToolJob : public QObject {
    Q_OBJECT
public:
    // Belongs to its owner (the window or dialog).
    explicit ToolJob(QObject* owner);

    // Starts the work; false (with the busy box) when another job holds the
    // port or this job still runs. finished runs on the owner's thread after
    // the work's last post: with the port given back, unless it is kept.
    bool start(std::function<void(const PortStage&)> work, std::function<void()> finished = {});
    // Asks the work to end at its next check and returns at once.
    void cancel();
    // Ends the job: a running work is stopped and its posts and finish are
    // dropped; `tidy` (closing what the job left open) runs on the worker, and
    // the port comes back once the work has left it. Returns at once.
    void stop(PortJob::Work tidy = {});
    // For the owner's destructor: as stop(), waiting for the work and tidy.
    void stopAndWait(PortJob::Work tidy = {});
    bool running() const { return m_job->running(); }
    // Holds the port, or still gives it back after a stop.
    bool active() const { return m_job->active(); }

    // Keeps the port between works, for a run of works on one open port: no
    // other job gets in between. False (with the busy box) when another job holds it.
    bool holdPort();
    void releasePort();

    PortJob& job() const { return *m_job; }
    // The port is held by this job (a starter of its own stays live meanwhile).
    bool holdsPort() const;

    // Processes events until the work has ended and the port is free again;
    // false after timeoutMs. For tests and benches only.
    bool waitFinished(int timeoutMs);

private:
    PortJob* m_job;
    bool m_kept = false;
};

// Runs one action's printer work on a tool job of owner's own (made on first
// use, a child of owner): the port is held for it alone, and refused with the
// busy box when another job holds it or the owner's last action still runs.
// done runs on the window thread after the work's posts.
bool RunToolWork(QObject* owner, std::function<void(const PortStage&)> work, std::function<void()> done = {});
// The job RunToolWork uses for owner, made now when there is none (a Cancel
// button connects to it before the first action).
ToolJob* ToolWorkJob(QObject* owner);
