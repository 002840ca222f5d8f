#pragma once
// How a job's worker hands its reports to the window without flooding
// it. A progress report replaces one of its key that the window has not shown
// yet, and the window takes them at most every intervalMs (about 30 times a
// second), the last ones always; so a fast printer never buries a click under
// thousands of reports. A report that must not be lost (a state change, the
// end) keeps its place: progress reports still waiting are shown right before it.
//
// Every printer job reports through one of these (printer/PortJob.h).
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class QTimer;

class ProgressGate : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 33;

    // Lives on the thread of `owner` (the window's): every report runs there.
    explicit ProgressGate(QObject* owner, int intervalMs = kIntervalMs);

    // Any thread: the newest progress of its key (a bar, a label); one of the
    // same key still waiting is replaced. Waiting reports run in the order their keys came.
    void progress(std::function<void()> show) { progress(0, std::move(show)); }
    void progress(int key, std::function<void()> show);
    // Any thread: runs in order after every earlier report.
    void post(std::function<void()> f);
    // The owner's thread: shows a waiting progress report now (before an end is handled).
    void flush();
    // The owner's thread: drops what waits and what is on its way (a run that was stopped).
    void drop();
    // Any thread: drops the progress reports that wait, not the posts (a cancelled run).
    void dropProgress();

    int intervalMs() const { return m_interval; }

private:
    using Waiting = std::vector<std::pair<int, std::function<void()>>>;
    void deliver(quint64 generation);
    Waiting take(quint64 generation);
    void show(const Waiting& reports);

    const int m_interval;
    std::mutex m_mutex;
    Waiting m_pending;        // the newest progress of each key, not yet shown
    bool m_armed = false;     // a delivery of it is on its way
    quint64 m_generation = 0; // a delivery of an older generation finds nothing
    quint64 m_epoch = 0;      // posts of an older epoch were dropped
    QTimer* m_timer;
    quint64 m_timerGeneration = 0;
    QElapsedTimer m_lastShown; // the owner's thread only
};
