#include "app/PortJob.h"

#include "core/SlotGuard.h"
#include "core/Worker.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"

#include <QList>

namespace {
// The live jobs (window's thread): a joined job leaves its boxes to the job
// whose holding it joined.
QList<PortJob*>& liveJobs() {
    static QList<PortJob*> jobs;
    return jobs;
}
} // namespace

void PortStage::post(std::function<void()> f) const {
    PortJob* job = m_job;
    const int epoch = m_epoch;
    QMetaObject::invokeMethod(
        job,
        [job, epoch, f = std::move(f)] {
            if (job->m_epoch == epoch) SlotGuard(QStringLiteral("20240801_460101"), f);
        },
        Qt::QueuedConnection);
}

void PortStage::afterEnd(std::function<void()> f) const {
    PortJob* job = m_job;
    post([job, f = std::move(f)] { job->later(f); });
}

void PortStage::box(MsgIcon icon, const QString& title, const QString& text) const {
    afterEnd([icon, title, text] { ShowBox(icon, title, text); });
}

PortJob::PortJob(QObject* owner) : QObject(owner), m_worker(new Worker(this)) {
    liveJobs().append(this);
}

PortJob::~PortJob() {
    liveJobs().removeAll(this);
    ++m_epoch;
    m_worker->stop();
    if (m_active) PortHolder::instance().give(m_key);
}

bool PortJob::begin(const void* within, bool quiet) {
    if (!m_active) m_afterEnd.clear();
    PortHolder& holder = PortHolder::instance();
    const void* key = within ? within : static_cast<const void*>(this);
    // A job joins only a holding that exists: it never takes the port in another's name.
    if (m_active || (within && !holder.heldBy(within)) || !holder.take(key, false)) {
        if (!quiet) ShowPortBusy();
        return false;
    }
    m_key = key;
    m_active = true;
    m_cancelled = false;
    return true;
}

void PortJob::end() {
    ++m_epoch; // a stage's late posts and its done are dropped
    if (m_running) {
        m_worker->stop(); // waits for the exchange under way
        m_running = false;
    }
    m_done = nullptr;
    auto after = std::move(m_afterEnd);
    m_afterEnd.clear();
    if (m_active) {
        m_active = false;
        PortHolder::instance().give(m_key);
        // Joined: the holding goes on, and what waits for its end with it.
        if (m_key != this) {
            for (PortJob* root : liveJobs())
                if (root == m_key && root->m_active) {
                    for (auto& f : after)
                        root->m_afterEnd.push_back(std::move(f));
                    after.clear();
                }
        }
    }
    for (const auto& f : after)
        SlotGuard(QStringLiteral("20240801_460103"), f);
}

void PortJob::later(std::function<void()> f) {
    if (m_active)
        m_afterEnd.push_back(std::move(f));
    else
        SlotGuard(QStringLiteral("20240801_460103"), f);
}

void PortJob::abandon() {
    m_afterEnd.clear();
    end();
}

bool PortJob::run(const QString& tag, std::function<void(const PortStage&)> work,
                  std::function<void()> done) {
    if (!m_active || m_running) return false;
    m_worker->stop(); // frees the thread of the stage before
    m_running = true;
    m_done = std::move(done);
    const int epoch = ++m_epoch;
    const void* key = m_key;
    m_worker->start(tag, [this, key, epoch, tag, work = std::move(work)](const std::atomic<bool>& stop) {
        const PortStage stage(stop, this, epoch);
        {
            const PortActing acting(key);
            try {
                work(stage);
            } catch (...) {
                stage.box(MsgIcon::Error, gErrTitle,
                          TaggedText(CurrentExceptionText(std::current_exception()), tag));
            }
        }
        // Behind every post of the work.
        QMetaObject::invokeMethod(
            this, [this, epoch] { stageEnded(epoch); }, Qt::QueuedConnection);
    });
    if (m_cancelled) m_worker->requestStop();
    return true;
}

void PortJob::cancel() {
    if (!m_active) return;
    m_cancelled = true;
    if (m_running) m_worker->requestStop();
}

void PortJob::stageEnded(int epoch) {
    if (epoch != m_epoch || !m_running) return; // ended meanwhile
    m_running = false;
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done) SlotGuard(QStringLiteral("20240801_460102"), done);
}
