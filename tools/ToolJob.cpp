/*
 * Runs tool work on a PortJob in one of two ways, chosen by m_kept. Normally start() passes the
 * work to PortJob::start(); after holdPort() it uses run() on the port already held. RunToolWork()
 * is the short way in: it finds or makes the owner's named job and starts the work on it.
 */
#include "tools/ToolJob.h"

#include "printer/PortHolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
const char* const kOwnJob = "lablynToolWork";
const QString kTag = QStringLiteral("20240701_300102");
} // namespace

ToolJob::ToolJob(QObject* owner) : QObject(owner), m_job(new PortJob(this)) {
    // When the job ends by itself m_kept must fall too, or the next start() would call run() as if
    // the port were still held.
    connect(m_job, &PortJob::ended, this, [this] { m_kept = false; });
}

bool ToolJob::holdPort() {
    if (m_kept) return true;
    if (!m_job->begin()) return false;
    m_kept = true;
    return true;
}

void ToolJob::releasePort() {
    if (!m_kept) return;
    m_kept = false;
    m_job->end();
}

bool ToolJob::start(std::function<void(const PortStage&)> work, std::function<void()> finished) {
    if (!m_kept) return m_job->start(kTag, std::move(work), std::move(finished));
    if (!m_job->run(kTag, std::move(work), std::move(finished))) {
        ShowPortBusy();
        return false;
    }
    return true;
}

bool ToolJob::holdsPort() const {
    return PortHolder::instance().heldBy(m_job->key());
}

void ToolJob::cancel() {
    m_job->cancel();
}

void ToolJob::stop(PortJob::Work tidy) {
    m_kept = false;
    m_job->end(std::move(tidy));
}

void ToolJob::stopAndWait(PortJob::Work tidy) {
    m_kept = false;
    m_job->stopAndWait(std::move(tidy));
}

bool ToolJob::waitFinished(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // A kept port leaves the job active between works, so then only running() counts. With m_kept
    // false the wait also lasts until active() is false.
    while (m_job->running() || (m_job->active() && !m_kept)) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

ToolJob* ToolWorkJob(QObject* owner) {
    // Only direct children are searched, so a nested dialog's job is not taken for its parent's.
    ToolJob* job =
        owner ? owner->findChild<ToolJob*>(QString::fromLatin1(kOwnJob), Qt::FindDirectChildrenOnly) : nullptr;
    if (!job) {
        job = new ToolJob(owner);
        job->setObjectName(QString::fromLatin1(kOwnJob));
    }
    return job;
}

bool RunToolWork(QObject* owner, std::function<void(const PortStage&)> work, std::function<void()> done) {
    return ToolWorkJob(owner)->start(std::move(work), std::move(done));
}
