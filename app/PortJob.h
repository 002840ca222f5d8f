#pragma once
// A job of the window that speaks to the printer: it holds the one port
// holder from begin() to end(), runs its exchanges on a worker that acts for
// it and brings the results back to the window's thread. A job whose work
// needs the window between two exchanges (values to apply, the next plan to
// build) runs several stages under one holding. A job finding the port held
// by another is refused at once with the busy text.
#include "core/Notifier.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

class PortJob;
class Worker;

// What a stage's work sees of its job.
class PortStage {
public:
    PortStage(const std::atomic<bool>& stop, PortJob* job, int epoch)
        : m_stop(stop), m_job(job), m_epoch(epoch) {}
    // Raised by cancel(), by end() and when the owner goes.
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    bool cancelled() const { return m_stop.load(); }
    // Runs f on the job's thread after the stage's earlier posts; dropped
    // when the job has ended or gone by then.
    void post(std::function<void()> f) const;
    // Runs f on the job's thread once the job has given the port back (a box:
    // no modal loop runs while the port is held).
    void afterEnd(std::function<void()> f) const;
    void box(MsgIcon icon, const QString& title, const QString& text) const;

private:
    const std::atomic<bool>& m_stop;
    PortJob* m_job;
    int m_epoch;
};

class PortJob : public QObject {
    Q_OBJECT
public:
    // Destroyed with its owner: it stops a running stage, waits for it and
    // gives the holding back.
    explicit PortJob(QObject* owner);
    ~PortJob() override;

    // Takes the port holder for this job; with `within` (the key of the job
    // that holds it now) this job joins that holding instead. False when the
    // port is held by another job (with the busy box unless quiet) or this job
    // has begun already.
    bool begin(const void* within = nullptr, bool quiet = false);
    // Gives the holding back, then runs what was left for afterwards (see
    // later). A stage that still runs is stopped and waited for first; its
    // done and posts are dropped.
    void end();
    // As end(), but what was left for afterwards is dropped (the owner goes).
    void abandon();
    // f runs once the port is given back: at this job's end, or, for a job
    // that joined another's holding, at the end of that holding. Boxes go here,
    // so that no modal loop runs while the port is held.
    void later(std::function<void()> f);
    bool active() const { return m_active; }
    // Whose holding the job's worker acts for.
    const void* key() const { return m_key; }

    // Runs work on the worker, then done on the owner's thread after every
    // post of the work (also when the work threw: its box comes first). False
    // when the job has not begun or a stage still runs.
    bool run(const QString& tag, std::function<void(const PortStage&)> work, std::function<void()> done = {});
    bool running() const { return m_running; }
    // The running stage ends at its next check, and every later stage of this
    // holding starts cancelled; done still follows.
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    friend class PortStage;
    void stageEnded(int epoch);

    Worker* m_worker;
    int m_epoch = 0; // counts stages and ends: what an earlier one posts late is dropped
    const void* m_key = nullptr;
    bool m_active = false;
    bool m_running = false;
    bool m_cancelled = false;
    std::function<void()> m_done;
    std::vector<std::function<void()>> m_afterEnd;
};
