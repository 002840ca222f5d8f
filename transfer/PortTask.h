#pragma once
// A printer job of a transfer page or frame that is not a file transfer (a
// listing, a delete and the printer's answer to it, a switch, a test print,
// the checks before a download): the one job object (printer/PortJob.h) with
// the page's view on top. While the work runs, the button that started it is
// its cancel and a label shows the busy text; both come back at the end.
// What the work leaves for afterwards (stage.afterEnd) is applied once the
// port is given back, boxes included, then done runs.
#include "printer/PortJob.h"

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// The port in use, opened on the worker for a task's work and closed when
// this goes (delayed: as ClosePortDelayed, for a next exchange that comes
// soon). A port that does not open is told in a box afterwards; ok() is false.
class TaskPort {
public:
    explicit TaskPort(const PortStage& job, bool delayedClose = false);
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
    // Belongs to its owner (a page or frame).
    explicit PortTask(QObject* owner);

    // The running work's button and busy label; either may be null.
    void setView(QAbstractButton* button, QLabel* label = nullptr);

    // Starts the work; false after the busy box when another job holds the
    // port or this task still runs. `done` runs on the window thread after
    // what the work left for afterwards, with the port given back.
    bool start(std::function<void(const PortStage&)> work, std::function<void()> done = {});
    // Asks the work to end at its next look at the flag; returns at once.
    void cancel();
    // For the owner's shut-down only: stops the work and waits for it; nothing more of it is shown.
    void stopAndWait() { m_job->stopAndWait(); }
    bool running() const { return m_job->active(); }
    // The button that cancels the running work (null when idle).
    QAbstractButton* cancelButton() const { return running() ? m_button.data() : nullptr; }
    // True (and the work is asked to end) when `sender` is the running work's button.
    bool cancelledBy(QObject* sender);

signals:
    void ended();

private:
    void restoreView();

    PortJob* m_job;
    QPointer<QAbstractButton> m_button;
    QPointer<QLabel> m_label;
    QString m_buttonCaption;
    bool m_labelWasVisible = false;
    QString m_labelText;
};
