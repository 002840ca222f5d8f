#include "printer/PortJob.h"

#include "core/ProgressGate.h"
#include "core/SlotGuard.h"
#include "core/Worker.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {
std::atomic<int> gActiveJobs{0};

void showLater(const MsgRequest& r) {
    ShowRequestNow(r);
}
} // namespace

// ---- the stage ----

bool PortStage::pause(int ms) const {
    // Short slices: a stop is seen within a few tens of milliseconds.
    constexpr int kSliceMs = 20;
    for (int left = ms; left > 0; left -= kSliceMs) {
        if (cancelled()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kSliceMs)));
    }
    return !cancelled();
}

void PortStage::post(std::function<void()> f) const {
    PortJob* job = m_job;
    const quint64 epoch = m_epoch;
    job->m_gate->post([job, epoch, f = std::move(f)] {
        if (job->m_epoch != epoch) return;
        // A box the post shows waits while the job holds the port.
        const BoxDeferral defer([job](const MsgRequest& r) { return job->deferBox(r); });
        SlotGuard(QStringLiteral("20240801_460101"), f);
    });
}

void PortStage::progress(int key, std::function<void()> f) const {
    if (cancelled()) return;
    PortJob* job = m_job;
    const quint64 epoch = m_epoch;
    job->m_gate->progress(key, [job, epoch, f = std::move(f)] {
        if (job->m_epoch == epoch) f();
    });
}

void PortStage::afterEnd(std::function<void()> f) const {
    PortJob* job = m_job;
    const quint64 epoch = m_epoch;
    // Behind the stage's earlier posts; dropped as they are.
    job->m_gate->post([job, epoch, f = std::move(f)] {
        if (job->m_epoch == epoch) job->later(f);
    });
}

void PortStage::box(MsgIcon icon, const QString& title, const QString& text) const {
    // A stopped job's failures are those of the stop: its owner says what the stop came to.
    if (cancelled()) return;
    MsgRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    afterEnd([r] { showLater(r); });
}

const void* PortStage::key() const {
    return m_job;
}

// ---- the job ----

PortJob::PortJob(QObject* owner)
    : QObject(owner), m_worker(new Worker(this)), m_gate(new ProgressGate(this)) {}

PortJob::~PortJob() {
    stopAndWait();
}

int PortJob::activeJobs() {
    return gActiveJobs.load();
}

bool PortJob::begin(bool quiet) {
    if (m_active) {
        if (!quiet) ShowPortBusy();
        return false;
    }
    // Active before the take: whoever hears the port taken sees this job as its holder.
    m_active = true;
    if (!PortHolder::instance().take(this)) {
        m_active = false;
        if (!quiet) ShowPortBusy();
        return false;
    }
    m_cancelled = false;
    m_ending = false;
    m_oneStage = false;
    ++gActiveJobs;
    return true;
}

bool PortJob::start(const QString& tag, Work work, std::function<void()> done, bool quiet) {
    if (!begin(quiet)) return false;
    m_oneStage = true;
    if (run(tag, std::move(work), std::move(done))) return true;
    m_oneStage = false;
    end();
    return false;
}

bool PortJob::run(const QString& tag, Work work, std::function<void()> done) {
    if (!m_active || m_running || m_ending) return false;
    m_done = std::move(done);
    startStage(tag, std::move(work));
    if (m_cancelled) m_worker->requestStop();
    return true;
}

void PortJob::startStage(const QString& tag, Work work) {
    m_worker->stop(); // joins the thread of the stage before, which has left its work
    m_running = true;
    const quint64 epoch = ++m_epoch;
    m_worker->start(tag, [this, epoch, tag, work = std::move(work)](const std::atomic<bool>& stop) {
        const PortStage stage(stop, this, epoch);
        {
            const PortActing acting(this);
            // A box the work asks for waits for the end of the job (none of a stopped one).
            const BoxDeferral defer([&stage](const MsgRequest& r) {
                stage.box(r.icon, r.title, r.text);
                return true;
            });
            try {
                work(stage);
            } catch (...) {
                stage.box(MsgIcon::Error, gErrTitle,
                          TaggedText(CurrentExceptionText(std::current_exception()), tag));
            }
        }
        // Behind every post and report of the work; the thread no longer acts for the job.
        m_gate->post([this, epoch] { stageEnded(epoch); });
    });
}

void PortJob::cancel() {
    if (!m_active) return;
    m_cancelled = true;
    if (m_running) m_worker->requestStop();
}

void PortJob::end(Work tidy) {
    if (!m_active) return;
    ++m_epoch; // a stage's late posts and its done are dropped
    m_done = nullptr;
    if (tidy) m_tidy = std::move(tidy);
    m_ending = true;
    if (m_running) {
        m_gate->dropProgress();
        m_worker->requestStop(); // the port comes back at the stage's finish
        return;
    }
    stageEnded(m_epoch);
}

void PortJob::stopAndWait(Work tidy) {
    ++m_epoch;
    m_done = nullptr;
    PortHolder::instance().dropWhenFree(this);
    m_worker->stop(); // the owner goes: the work must be out of what it frees
    if (tidy) m_tidy = std::move(tidy);
    if (m_active && m_tidy) {
        Work last = std::move(m_tidy);
        m_worker->start(QStringLiteral("20240801_460104"), [this, last](const std::atomic<bool>& stop) {
            const PortStage stage(stop, this, 0);
            const PortActing acting(this);
            const BoxDeferral quiet([](const MsgRequest&) { return true; });
            try {
                last(stage);
            } catch (...) {
            }
        });
        m_worker->wait();
    }
    m_tidy = nullptr;
    m_running = false;
    m_ending = false;
    if (m_active) {
        m_active = false;
        --gActiveJobs;
        PortHolder::instance().give(this, true);
    }
}

void PortJob::abandon() {
    PortHolder::instance().dropWhenFree(this);
    end();
}

void PortJob::later(std::function<void()> f) {
    if (f) PortHolder::instance().whenFree(this, std::move(f));
}

bool PortJob::deferBox(const MsgRequest& request) {
    if (!m_active) return false;
    later([request] { showLater(request); });
    return true;
}

void PortJob::stageEnded(quint64 epoch) {
    if (m_running) {
        m_worker->stop(); // the work has left: this frees its thread at once
        m_running = false;
    } else if (!m_ending) {
        return;
    }
    auto done = std::move(m_done);
    m_done = nullptr;
    if (m_ending || epoch != m_epoch) {
        // What the job left open is closed by its own worker, under its holding.
        if (Work tidy = std::move(m_tidy)) {
            m_tidy = nullptr;
            startStage(QStringLiteral("20240801_460104"), std::move(tidy));
            return;
        }
        return finish({});
    }
    if (m_oneStage) return finish(std::move(done));
    if (!done) return;
    const BoxDeferral defer([this](const MsgRequest& r) { return deferBox(r); });
    SlotGuard(QStringLiteral("20240801_460102"), done);
}

void PortJob::finish(std::function<void()> done) {
    m_active = false;
    m_ending = false;
    m_oneStage = false;
    --gActiveJobs;
    PortHolder::instance().give(this);
    if (done) {
        // Its boxes keep their place behind those the work left for afterwards.
        const BoxDeferral behind([this](const MsgRequest& r) {
            later([r] { showLater(r); });
            return true;
        });
        SlotGuard(QStringLiteral("20240801_460102"), done);
    }
    emit ended();
    PortHolder::instance().runWhenFree();
}
