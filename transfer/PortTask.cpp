/*
 * Runs one piece of work on the port through a PortJob and lends it a button and a label for that
 * time. start saves their texts, restoreView puts them back, and done and then the ended signal
 * follow once the job is over. TaskPort is the scope guard for the work itself: it opens the port
 * when built and closes it when destroyed.
 */
#include "transfer/PortTask.h"

#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"

PortTask::PortTask(QObject* owner) : QObject(owner), m_job(new PortJob(this)) {}

void PortTask::setView(QAbstractButton* button, QLabel* label) {
    // The saved caption belongs to the present button; a swap during the work would restore it on
    // the wrong one.
    if (running()) return;
    m_button = button;
    m_label = label;
}

bool PortTask::start(std::function<void(const PortStage&)> work, std::function<void()> done) {
    // The view first: whoever hears the port taken sees this task's button as its cancel.
    if (PortHolder::instance().held()) {
        ShowPortBusy();
        return false;
    }
    if (m_button) {
        m_buttonCaption = m_button->text();
        m_button->setText(CurrentLangText("_Cancel"));
    }
    if (m_label) {
        m_labelWasVisible = m_label->isVisible();
        m_labelText = m_label->text();
        m_label->setText(CurrentLangText("Lang_Word_Waiting"));
        m_label->show();
    }
    const bool started = m_job->start(QStringLiteral("20240905_270201"), std::move(work),
                                      [this, done = std::move(done)] {
                                          restoreView();
                                          // After what the work left for afterwards.
                                          m_job->later([this, done] {
                                              if (done) done();
                                              emit ended();
                                          });
                                      });
    // A job that did not start never runs its end step, so the view is put back here and done is
    // not called.
    if (!started) restoreView();
    return started;
}

void PortTask::restoreView() {
    // The widgets may be destroyed while the work runs; their QPointer is then null.
    if (m_button) m_button->setText(m_buttonCaption);
    if (m_label) {
        m_label->setText(m_labelText);
        m_label->setVisible(m_labelWasVisible);
    }
}

void PortTask::cancel() {
    m_job->cancel();
}

bool PortTask::cancelledBy(QObject* sender) {
    // An idle button must start work, not cancel it, and a null sender must not match a button
    // that is gone.
    if (!running() || !sender || sender != m_button.data()) return false;
    cancel();
    return true;
}

TaskPort::TaskPort(const PortStage& job, bool delayedClose) : m_delayed(delayedClose) {
    QString error;
    m_open = OpenCurrentPortEx(error, false);
    if (!m_open) job.box(MsgIcon::Error, gErrTitle, error);
}

TaskPort::~TaskPort() {
    // A port that did not open is not closed.
    if (!m_open) return;
    if (m_delayed)
        ClosePortDelayed();
    else
        ClosePort();
}
