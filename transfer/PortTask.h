#pragma once
// A printer job of a transfer page or frame that is not a file transfer (a
// listing, a delete and the printer's answer to it, a switch, a test print,
// the checks before a download) on a worker thread. It takes the port holder
// before its first exchange and gives it back once the work has left; the
// window stays live meanwhile, and the button that started the work cancels
// it. What the work finds is applied on the window thread after the holder is
// given back, boxes included: no box waits while the port is held.
#include "core/Worker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class PortTask;
class ProgressGate;

// What the work sees of its task.
class PortTaskControl {
public:
    bool cancelled() const { return m_stop->load(); }
    const std::atomic<bool>& stopFlag() const { return *m_stop; }
    // A pause that ends early at a cancel; false when cancelled.
    bool pause(int ms) const;
    // Runs f on the window thread after the holder has been given back, in order.
    void later(std::function<void()> f);
    // Runs f on the window thread while the work goes on (a progress figure);
    // a report the window has not shown yet is replaced.
    void progress(std::function<void()> f);

private:
    friend class PortTask;
    PortTask* m_task = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
};

// The port in use, opened on the worker for a task's work and closed when
// this goes (delayed: as ClosePortDelayed, for a next exchange that comes
// soon). A port that does not open is told in a box afterwards; ok() is false.
class TaskPort {
public:
    explicit TaskPort(PortTaskControl& job, bool delayedClose = false);
    ~TaskPort();
    TaskPort(const TaskPort&) = delete;
    TaskPort& operator=(const TaskPort&) = delete;
    bool ok() const { return m_open; }

private:
    bool m_open = false;
    bool m_delayed = false;
};

class PortTask : public QObject {
    Q_OBJECT
public:
    // Belongs to its owner (a page or frame): destroyed with it, it stops the
    // work and waits for it first.
    explicit PortTask(QObject* owner);
    ~PortTask() override;

    // While the work runs, `button` (the one that started it) shows the cancel
    // caption and `label` the busy text; both come back at the end. Either may be null.
    void setView(QAbstractButton* button, QLabel* label = nullptr);

    // Starts the work; false after the busy box when another job holds the
    // port or this task still runs. `done` runs on the window thread after
    // the work's laters, with the holder given back.
    bool start(std::function<void(PortTaskControl&)> work, std::function<void()> done = {});
    // Asks the work to end at its next look at the flag; returns at once.
    void cancel();
    bool running() const { return m_running; }
    // The button that cancels the running work (null when idle).
    QAbstractButton* cancelButton() const { return m_running ? m_button.data() : nullptr; }
    // True (and the work is asked to end) when `sender` is the running work's button.
    bool cancelledBy(QObject* sender);

signals:
    void ended();

private:
    friend class PortTaskControl;
    void addLater(std::function<void()> f);
    void finish();

    Worker* m_worker;
    ProgressGate* m_gate;
    std::unique_ptr<PortTaskControl> m_control;
    std::function<void()> m_done;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_laters;
    QString m_failure;
    bool m_running = false;
    QPointer<QAbstractButton> m_button;
    QPointer<QLabel> m_label;
    QString m_buttonCaption;
    bool m_labelWasVisible = false;
    QString m_labelText;
};
