#include "tools/ToolJob.h"

#include "core/SlotGuard.h"
#include "tools/ToolServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void ToolJobControl::post(std::function<void()> f) {
    QMetaObject::invokeMethod(
        m_job, [f = std::move(f)] { SlotGuard(QStringLiteral("20240701_300101"), f); }, Qt::QueuedConnection);
}

ToolJob::ToolJob(QObject* owner) : QObject(owner) {}

ToolJob::~ToolJob() {
    stopAndWait();
}

bool ToolJob::start(std::function<void(ToolJobControl&)> work, std::function<void()> finished) {
    if (m_running) {
        ShowToolPortBusy();
        return false;
    }
    // The token belongs to the job until the work has ended.
    if (!TakeToolPortToken()) {
        ShowToolPortBusy();
        return false;
    }
    m_holdsToken = true;

    m_control.reset(new ToolJobControl(this));
    m_finished = std::move(finished);
    m_running = true;
    ToolJobControl* control = m_control.get();
    m_thread = QThread::create([work = std::move(work), control] {
        try {
            work(*control);
        } catch (...) {
            const QString text = CurrentExceptionText(std::current_exception());
            control->post([text] { ShowToolError(TaggedText(text, QStringLiteral("20240701_300102"))); });
        }
    });
    // Emitted on the work's thread, delivered here after the work's posts.
    connect(m_thread, &QThread::finished, this, [this] {
        if (!m_thread) return;
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        m_running = false;
        if (m_holdsToken) ReleaseToolPortToken();
        m_holdsToken = false;
        auto done = std::move(m_finished);
        m_finished = nullptr;
        if (done) SlotGuard(QStringLiteral("20240701_300103"), done);
    });
    m_thread->start();
    return true;
}

void ToolJob::cancel() {
    if (m_control) m_control->m_cancel = true;
}

bool ToolJob::waitFinished(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (m_running) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void ToolJob::stopAndWait() {
    if (!m_thread) return;
    cancel();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_running = false;
    if (m_holdsToken) ReleaseToolPortToken();
    m_holdsToken = false;
}
