#include "tools/ToolJob.h"

#include "core/SlotGuard.h"
#include "core/Worker.h"
#include "tools/ToolServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

namespace {
std::atomic<int> gActiveJobs{0};
thread_local const std::atomic<bool>* tStop = nullptr;
const char* const kOwnJob = "lablynToolWork";
} // namespace

bool ToolWorkStopped() {
    return tStop && tStop->load();
}

void ToolJobControl::post(std::function<void()> f) {
    QMetaObject::invokeMethod(
        m_job, [f = std::move(f)] { SlotGuard(QStringLiteral("20240701_300101"), f); }, Qt::QueuedConnection);
}

ToolJob::ToolJob(QObject* owner) : QObject(owner), m_worker(new Worker(this)) {
    // Both arrive after the work's posts: they are queued behind them.
    connect(m_worker, &Worker::failed, this, [](const QString& text) { ShowToolError(text); });
    connect(m_worker, &Worker::finished, this, [this] {
        if (m_staleEnds > 0) {
            --m_staleEnds;
            return;
        }
        ended();
    });
}

ToolJob::~ToolJob() {
    m_worker->stop();
    if (m_running) {
        --gActiveJobs;
        PortHolder::instance().give(this);
    }
    releasePort();
}

int ToolJob::active() {
    return gActiveJobs.load();
}

bool ToolJob::holdPort() {
    if (m_kept) return true;
    if (!PortHolder::instance().take(this, false)) {
        ShowToolPortBusy();
        return false;
    }
    m_kept = true;
    return true;
}

void ToolJob::releasePort() {
    if (!m_kept) return;
    m_kept = false;
    PortHolder::instance().give(this);
}

bool ToolJob::start(std::function<void(ToolJobControl&)> work, std::function<void()> finished) {
    // The work's exchanges run on the worker, which acts for this job.
    if (m_running || !PortHolder::instance().take(this, false)) {
        ShowToolPortBusy();
        return false;
    }
    m_control.reset(new ToolJobControl(this));
    m_finished = std::move(finished);
    m_running = true;
    ++gActiveJobs;
    ToolJobControl* control = m_control.get();
    m_worker->start(QStringLiteral("20240701_300102"),
                    [this, control, work = std::move(work)](const std::atomic<bool>& stop) {
                        const PortActing acting(this);
                        control->m_stop = &stop;
                        tStop = &stop;
                        work(*control);
                        tStop = nullptr;
                    });
    return true;
}

void ToolJob::ended() {
    m_worker->stop(); // the work has left: this frees its thread at once
    m_running = false;
    --gActiveJobs;
    PortHolder::instance().give(this);
    auto done = std::move(m_finished);
    m_finished = nullptr;
    if (done) SlotGuard(QStringLiteral("20240701_300103"), done);
}

void ToolJob::cancel() {
    if (m_running) m_worker->requestStop();
}

void ToolJob::stop() {
    if (!m_running) return;
    m_worker->stop();
    ++m_staleEnds; // its end is queued already and must not end the next work
    ended();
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

namespace {
ToolJob* ownJob(const QObject* owner) {
    return owner ? owner->findChild<ToolJob*>(QString::fromLatin1(kOwnJob), Qt::FindDirectChildrenOnly)
                 : nullptr;
}
} // namespace

ToolJob* ToolWorkJob(QObject* owner) {
    ToolJob* job = ownJob(owner);
    if (!job) {
        job = new ToolJob(owner);
        job->setObjectName(QString::fromLatin1(kOwnJob));
    }
    return job;
}

bool RunToolWork(QObject* owner, std::function<void(ToolJobControl&)> work, std::function<void()> done) {
    return ToolWorkJob(owner)->start(std::move(work), std::move(done));
}
