/*
 * Gathers progress reports under a mutex, one slot per key, and runs them on the owner's thread
 * through queued calls. The first report into an idle gate queues a deliver(); later ones only
 * change the pending list until that batch is taken. The generation number makes a delivery whose
 * batch was already taken or dropped do nothing, and the epoch does the same for posts.
 */
#include "core/ProgressGate.h"

#include "core/SlotGuard.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>

ProgressGate::ProgressGate(QObject* owner, int intervalMs)
    : QObject(owner), m_interval(std::max(1, intervalMs)), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { deliver(m_timerGeneration); });
}

void ProgressGate::progress(int key, std::function<void()> show) {
    quint64 generation = 0;
    {
        std::lock_guard lk(m_mutex);
        auto same =
            std::find_if(m_pending.begin(), m_pending.end(), [key](const auto& p) { return p.first == key; });
        if (same != m_pending.end())
            same->second = std::move(show);
        else
            m_pending.emplace_back(key, std::move(show));
        // A delivery is already under way and will pick this report up, so a burst of calls queues
        // a single event.
        if (m_armed) return;
        m_armed = true;
        generation = m_generation;
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { deliver(generation); }, Qt::QueuedConnection);
}

void ProgressGate::post(std::function<void()> f) {
    Waiting waiting;
    quint64 epoch = 0;
    {
        std::lock_guard lk(m_mutex);
        // Taken now, on the worker's side, so that they keep their place before f.
        waiting.swap(m_pending);
        m_armed = false;
        // The delivery queued for the batch just swapped out now holds an old number and does
        // nothing, so the batch runs once, from the lambda below.
        ++m_generation;
        epoch = m_epoch;
    }
    QMetaObject::invokeMethod(
        this,
        [this, epoch, waiting = std::move(waiting), f = std::move(f)] {
            {
                std::lock_guard lk(m_mutex);
                // The lock must be released before f runs: f may call progress() or post(), which
                // lock the same non-recursive mutex.
                if (epoch != m_epoch) return;
            }
            if (!waiting.empty()) show(waiting);
            SlotGuard(QStringLiteral("20240905_270101"), f);
        },
        Qt::QueuedConnection);
}

ProgressGate::Waiting ProgressGate::take(quint64 generation) {
    Waiting out;
    std::lock_guard lk(m_mutex);
    if (generation != m_generation) return out;
    out.swap(m_pending);
    m_armed = false;
    ++m_generation;
    return out;
}

void ProgressGate::deliver(quint64 generation) {
    {
        std::lock_guard lk(m_mutex);
        if (generation != m_generation) return; // taken by an ordered report, or dropped
    }
    // With an interval of 33 ms and a batch shown 10 ms ago, the timer gets 23 ms. Meanwhile the
    // reports stay in m_pending and m_armed stays set, so newer ones still replace them.
    if (m_lastShown.isValid() && m_lastShown.elapsed() < m_interval) {
        m_timerGeneration = generation;
        m_timer->start(int(m_interval - m_lastShown.elapsed()));
        return;
    }
    const Waiting reports = take(generation);
    if (!reports.empty()) show(reports);
}

void ProgressGate::show(const Waiting& reports) {
    // Progress carried along by a post passes here too and so also delays the next timed delivery.
    m_lastShown.start();
    for (const auto& [key, f] : reports)
        SlotGuard(QStringLiteral("20240905_270102"), f);
}

void ProgressGate::flush() {
    quint64 generation = 0;
    {
        std::lock_guard lk(m_mutex);
        generation = m_generation;
    }
    m_timer->stop();
    const Waiting reports = take(generation);
    if (!reports.empty()) show(reports);
}

void ProgressGate::drop() {
    std::lock_guard lk(m_mutex);
    m_pending.clear();
    m_armed = false;
    ++m_generation;
    ++m_epoch;
    m_timer->stop();
}

void ProgressGate::dropProgress() {
    std::lock_guard lk(m_mutex);
    m_pending.clear();
    m_armed = false;
    ++m_generation;
}
