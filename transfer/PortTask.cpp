#include "transfer/PortTask.h"

#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "transfer/ProgressGate.h"

#include <QAbstractButton>
#include <QLabel>
#include <algorithm>
#include <chrono>
#include <thread>

bool PortTaskControl::pause(int ms) const {
    // Short slices: a cancel is seen within a few tens of milliseconds.
    constexpr int kSliceMs = 20;
    for (int left = ms; left > 0; left -= kSliceMs) {
        if (cancelled()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kSliceMs)));
    }
    return !cancelled();
}

void PortTaskControl::later(std::function<void()> f) {
    m_task->addLater(std::move(f));
}

void PortTaskControl::progress(std::function<void()> f) {
    m_task->m_gate->progress(std::move(f));
}

PortTask::PortTask(QObject* owner)
    : QObject(owner), m_worker(new Worker(this)), m_gate(new ProgressGate(this)) {
    connect(m_worker, &Worker::failed, this, [this](const QString& text) {
        std::lock_guard lk(m_mutex);
        m_failure = text;
    });
    connect(m_worker, &Worker::finished, this, [this] { finish(); });
}

PortTask::~PortTask() {
    m_worker->stop();
    if (m_running) PortHolder::instance().give(this);
}

void PortTask::setView(QAbstractButton* button, QLabel* label) {
    if (m_running) return;
    m_button = button;
    m_label = label;
}

bool PortTask::start(std::function<void(PortTaskControl&)> work, std::function<void()> done) {
    if (m_running) {
        ShowPortBusy();
        return false;
    }
    // Running before the take: whoever hears the port taken sees this task's button as its cancel.
    m_running = true;
    // The work's exchanges run on the worker, which acts for this task.
    if (!PortHolder::instance().take(this, false)) {
        m_running = false;
        ShowPortBusy();
        return false;
    }
    m_done = std::move(done);
    m_failure.clear();
    m_laters.clear();
    m_control = std::make_unique<PortTaskControl>();
    m_control->m_task = this;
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
    PortTaskControl* control = m_control.get();
    m_worker->start(QStringLiteral("20240905_270201"),
                    [this, control, work = std::move(work)](const std::atomic<bool>& stop) {
                        const PortActing acting(this);
                        control->m_stop = &stop;
                        work(*control);
                    });
    return true;
}

void PortTask::cancel() {
    if (m_running) m_worker->requestStop();
}

bool PortTask::cancelledBy(QObject* sender) {
    if (!m_running || !sender || sender != m_button.data()) return false;
    cancel();
    return true;
}

void PortTask::addLater(std::function<void()> f) {
    std::lock_guard lk(m_mutex);
    m_laters.push_back(std::move(f));
}

void PortTask::finish() {
    m_worker->stop(); // the work has left: this frees its thread at once
    m_gate->flush();
    m_running = false;
    PortHolder::instance().give(this);
    if (m_button) m_button->setText(m_buttonCaption);
    if (m_label) {
        m_label->setText(m_labelText);
        m_label->setVisible(m_labelWasVisible);
    }
    std::vector<std::function<void()>> laters;
    QString failure;
    {
        std::lock_guard lk(m_mutex);
        laters.swap(m_laters);
        failure = m_failure;
    }
    for (const auto& f : laters)
        SlotGuard(QStringLiteral("20240905_270202"), f);
    if (!failure.isEmpty()) ShowBox(MsgIcon::Error, gErrTitle, failure);
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done) SlotGuard(QStringLiteral("20240905_270203"), done);
    emit ended();
}

TaskPort::TaskPort(PortTaskControl& job, bool delayedClose) : m_delayed(delayedClose) {
    QString error;
    m_open = OpenCurrentPortEx(error, false);
    if (!m_open) job.later([error] { ShowBox(MsgIcon::Error, gErrTitle, error); });
}

TaskPort::~TaskPort() {
    if (!m_open) return;
    if (m_delayed)
        ClosePortDelayed();
    else
        ClosePort();
}
