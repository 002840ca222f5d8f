#pragma once
// The one job object of the program: every job that speaks to the printer (a
// settings pass or group, page reads, a transfer, a transfer page's listing, a
// console send or repeat, a tool, the model detection) is a PortJob, used as
// it is or under a thin wrapper that adds its view.
//
// Its rules are the only ones:
// - begin() takes the one port holder; a job finding it held is refused at
//   once with the busy text.
// - Each stage's work runs on the job's worker, which acts for the job; the
//   window's thread never waits for it.
// - Posts and progress reach the job's thread in order, the progress
//   coalesced; those of a job that was ended, stopped or has gone are dropped.
// - The port is given back only once the worker has left the work: an end
//   while a stage runs raises the stop flag and gives the port back at the
//   stage's finish.
// - Boxes (asked for by the work, thrown by it, or shown by a post or done
//   while the port is held) show once the port is given back.
// - cancel() raises a flag and returns; so does end().
#include "core/Notifier.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class PortJob;
class ProgressGate;
class Worker;

// What a stage's work sees of its job.
class PortStage {
public:
    // Raised by cancel(), by end() and when the owner goes.
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    bool cancelled() const { return m_stop.load(); }
    // A pause that ends early at a stop; false when stopped.
    bool pause(int ms) const;
    // Runs f on the job's thread after the stage's earlier posts and reports;
    // dropped when the job has been ended or has gone by then.
    void post(std::function<void()> f) const;
    // A figure of how far the work is: one of the same key the window has
    // not shown yet is replaced. None is taken once the stage is stopped.
    void progress(std::function<void()> f) const { progress(0, std::move(f)); }
    void progress(int key, std::function<void()> f) const;
    // Runs f on the job's thread once the port is given back (a box).
    void afterEnd(std::function<void()> f) const;
    // A box once the port is given back; none once the stage is stopped (a
    // failure then is the stop's: the owner says what the stop came to).
    // Every box the work shows (ShowBox) comes here.
    void box(MsgIcon icon, const QString& title, const QString& text) const;
    // The job the stage's thread acts for.
    const void* key() const;

private:
    friend class PortJob;
    PortStage(const std::atomic<bool>& stop, PortJob* job, quint64 epoch)
        : m_stop(stop), m_job(job), m_epoch(epoch) {}
    const std::atomic<bool>& m_stop;
    PortJob* m_job;
    quint64 m_epoch;
};

class PortJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(const PortStage&)>;

    // Belongs to its owner. Destroyed with it, it stops a running stage and
    // waits for it (the only wait on the window's thread: the work may use
    // what the owner is about to free), and drops its boxes.
    explicit PortJob(QObject* owner);
    ~PortJob() override;

    // Takes the port holder for this job. False when the port is held (by
    // this job too: after the busy box unless quiet).
    bool begin(bool quiet = false);
    // Runs work on the worker, then done on the job's thread after every post
    // of the work (also when the work threw: its box waits for the end).
    // False when the job has not begun, is ending or a stage still runs.
    bool run(const QString& tag, Work work, std::function<void()> done = {});
    // A job of one stage: begin, run, and the end at the stage's finish;
    // done runs with the port given back, before the job's boxes.
    bool start(const QString& tag, Work work, std::function<void()> done = {}, bool quiet = false);
    // The running stage ends at its next check, and every later stage of
    // this holding starts stopped; done still follows, and so do the posts
    // and figures the work made before it saw the stop. Returns at once.
    void cancel();
    // Gives the port back, then shows what was left for afterwards. A stage
    // that still runs is stopped: the port is given back at its finish, its
    // done and posts are dropped. `tidy` (closing what the job left open)
    // runs on the worker before the port is given back. Returns at once.
    void end(Work tidy = {});
    // For an owner's destructor only: as end(), but waits for the stage and
    // for tidy, and nothing of the job is shown afterwards.
    void stopAndWait(Work tidy = {});
    // As end(), but what was left for afterwards is dropped.
    void abandon();
    // f runs once the port is free: after this job's end (at once when the
    // port is free already). Boxes go here.
    void later(std::function<void()> f);

    // Holds the port: from begin() until the port is given back.
    bool active() const { return m_active; }
    bool running() const { return m_running; }
    bool cancelled() const { return m_cancelled; }
    // end() was called while a stage still ran.
    bool ending() const { return m_ending; }
    const void* key() const { return this; }
    ProgressGate* gate() const { return m_gate; }

    // How many jobs hold the port or wait for their stage to end (tests and benches).
    static int activeJobs();

signals:
    // The port has been given back (what was left for afterwards follows).
    void ended();

private:
    friend class PortStage;
    void stageEnded(quint64 epoch);
    void startStage(const QString& tag, Work work);
    void finish(std::function<void()> done);
    bool deferBox(const MsgRequest& request);

    Worker* m_worker;
    ProgressGate* m_gate;
    quint64 m_epoch = 0; // counts stages and ends: what an earlier one posts late is dropped
    bool m_active = false;
    bool m_running = false;
    bool m_ending = false;
    bool m_oneStage = false;
    bool m_cancelled = false;
    std::function<void()> m_done;
    Work m_tidy; // runs once the stopped stage has ended, before the port is given back
};
