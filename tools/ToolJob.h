#pragma once
// Long tool work on a worker thread: the window stays live, the results and
// boxes reach the window through queued calls, Cancel is checked between
// exchanges, and the port holder is held until the work has ended.
#include "printer/PortHolder.h"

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

    // Starts the work; false (with the busy message) when the port holder is
    // held by another job or this job still runs. finished runs on the
    // owner's thread after the work's last post.
    bool start(std::function<void(ToolJobControl&)> work, std::function<void()> finished = {});
    // Asks the work to end at its next check; it does not wait.
    void cancel();
    // Asks the work to end and waits for it without running any events (the
    // work never waits for the window); its end is then handled at once.
    void stop();
    bool running() const { return m_running; }

    // Keeps the port holder between works, for a run of works on one open
    // port: no other job gets in between. False (with the busy message) when
    // another job holds it.
    bool holdPort();
    void releasePort();

    // How many tool jobs run in the whole program (tests and benches wait for none).
    static int active();
    // Processes events until the work has ended; false after timeoutMs. For
    // tests and benches only: the window never waits in a loop of its own.
    bool waitFinished(int timeoutMs);

private:
    void ended();

    Worker* m_worker;
    std::unique_ptr<ToolJobControl> m_control;
    std::function<void()> m_finished;
    bool m_running = false;
    bool m_kept = false;
    int m_staleEnds = 0; // ends of works stop() has handled already
};

// Runs one action's printer work on a tool job of owner's own (made on first
// use, a child of owner, so closing the owner stops the work and waits for
// it): the port is held for it alone, and refused with the busy box when
// another job holds it or the owner's last action still runs. done runs on
// the window thread after the work's posts.
bool RunToolWork(QObject* owner, std::function<void(ToolJobControl&)> work, std::function<void()> done = {});
// The job RunToolWork uses for owner, made now when there is none (a Cancel
// button connects to it before the first action).
ToolJob* ToolWorkJob(QObject* owner);
// The stop of the tool job whose work runs on this thread; false elsewhere.
// The tools' pauses end at it.
bool ToolWorkStopped();
