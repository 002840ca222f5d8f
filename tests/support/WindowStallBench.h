#pragma once
// A bench harness, not a test: the window thread's longest stall while a
// printer operation runs. A timer ticks every 5 ms on the window's thread; the
// longest gap between two ticks from the click to the end of the operation
// (its results applied) is its stall. Operations come in tables of named rows
// (one table per folder: transfer, settings, tools), and each row runs
// against the printer modes it names:
//   silent: the printer takes every byte and answers nothing;
//   slow:   every answer comes slowMs late;
//   fast:   every answer at once (the flood of a long transfer).
// A row starts its operation as the click would, tells when it has ended, and
// may be cancelled after a while (a row too long to wait for in a mode).
#include "core/Notifier.h"
#include "sim/PrinterSim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace stall {

enum class Printer { Silent, Slow, Fast };

inline const char* NameOf(Printer p) {
    switch (p) {
    case Printer::Silent:
        return "silent";
    case Printer::Slow:
        return "slow";
    case Printer::Fast:
        return "fast";
    }
    return "";
}

// What a row gets: the printer set up for the mode, and a folder for its files.
struct Context {
    sim::PrinterSim& printer;
    Printer mode;
    QString folder;
    int slowMs;
};

// One run of a row: set up before the measurement, then started (the click),
// watched until done, and cancelled (as the user would) when it takes longer
// than cancelAfterMs. `keep` holds what the run needs until it has ended.
struct Run {
    std::function<void()> start;
    std::function<bool()> done;
    std::function<void()> cancel;
    int cancelAfterMs = 0;
    // When set: the run must end within this long of the cancel.
    int cancelGoalMs = 0;
    std::shared_ptr<void> keep;
};

struct Operation {
    QString name;
    QList<Printer> modes{Printer::Silent, Printer::Slow};
    std::function<Run(Context&)> prepare;
};

// The longest gap between two ticks of a 5 ms timer on the calling thread.
class Meter {
public:
    Meter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        m_longest = 0;
        m_last.start();
        m_timer.start();
    }
    void stop() {
        tick();
        m_timer.stop();
    }
    qint64 longestMs() const { return m_longest; }

private:
    void tick() {
        m_longest = std::max(m_longest, m_last.elapsed());
        m_last.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};

// Boxes are counted, never shown: a modal box would keep the window's thread
// in its own loop, which is no stall.
class QuietNotifier : public Notifier {
public:
    MsgAnswer show(const MsgRequest& r) override {
        last = r.text;
        ++count;
        switch (r.buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Yes;
        case MsgButtons::RetryCancel:
            return MsgAnswer::Cancel;
        default:
            return MsgAnswer::Ok;
        }
    }
    int execDialog(QDialog&) override { return 0; }
    QString last;
    int count = 0;
};

struct Result {
    qint64 stallMs = -1; // -1: not run
    qint64 totalMs = 0;
    bool ended = false;
    bool cancelled = false;
    qint64 cancelToEndMs = 0; // from the cancel to the end of the run
};

// Sets the printer up for the mode; the faults of the slow mode cover `frames` frames.
inline void SetMode(sim::PrinterSim& printer, Printer mode, int slowMs, int frames = 200000) {
    printer.clearFaults();
    printer.setDiscard(mode == Printer::Silent);
    if (mode == Printer::Slow)
        for (int i = 0; i < frames; ++i)
            printer.pushFault(sim::Fault::delay(slowMs));
}

inline Result Measure(const Operation& op, sim::PrinterSim& printer, Printer mode, int slowMs, int boundMs,
                      int* cancelGoalMs = nullptr) {
    Result r;
    QTemporaryDir folder;
    Context ctx{printer, mode, folder.path(), slowMs};
    SetMode(printer, mode, 0);
    SetMode(printer, Printer::Fast, 0);
    Run run = op.prepare(ctx); // the set-up answers at once: only the run is measured
    if (cancelGoalMs) *cancelGoalMs = run.cancelGoalMs;
    SetMode(printer, mode, slowMs);
    printer.clearFrames();
    QuietNotifier quiet;
    Notifier* previous = setNotifier(&quiet);
    Meter meter;
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(2);
    QElapsedTimer clock;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (run.done && run.done()) {
            r.ended = true;
            if (r.cancelled) r.cancelToEndMs = clock.elapsed() - r.cancelToEndMs;
            loop.quit();
            return;
        }
        if (run.cancel && run.cancelAfterMs > 0 && !r.cancelled && clock.elapsed() > run.cancelAfterMs) {
            r.cancelled = true;
            r.cancelToEndMs = clock.elapsed();
            run.cancel();
        }
        if (clock.elapsed() > boundMs) loop.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        meter.start();
        watch.start();
        run.start(); // as the click: on the window's thread, inside its event loop
    });
    loop.exec();
    meter.stop();
    watch.stop();
    r.totalMs = clock.elapsed();
    r.stallMs = meter.longestMs();
    run = Run{}; // what the run kept goes now, outside the measurement
    setNotifier(previous);
    printer.clearFaults();
    printer.setDiscard(false);
    return r;
}

// Runs every row in each of its modes and prints one line a row. Returns the
// number of rows over the goal (or that did not end).
inline int RunAll(const QList<Operation>& ops, sim::PrinterSim& printer, int slowMs, int goalMs,
                  int boundMs = 600000) {
    const Printer modes[] = {Printer::Silent, Printer::Slow, Printer::Fast};
    std::printf("window thread: longest stall, ms (time of the run, ms); slow printer: %d ms an answer\n",
                slowMs);
    std::printf("%-44s %22s %22s %22s\n", "operation", "silent", "slow", "fast");
    int over = 0;
    for (const Operation& op : ops) {
        std::printf("%-44s", qPrintable(op.name));
        for (Printer m : modes) {
            if (!op.modes.contains(m)) {
                std::printf(" %22s", "-");
                continue;
            }
            int cancelGoalMs = 0;
            const Result r = Measure(op, printer, m, slowMs, boundMs, &cancelGoalMs);
            const bool bad = r.stallMs > goalMs || !r.ended ||
                             (r.cancelled && cancelGoalMs > 0 && r.cancelToEndMs > cancelGoalMs);
            over += bad ? 1 : 0;
            const QString cell =
                QStringLiteral("%1 (%2%3)%4")
                    .arg(r.stallMs)
                    .arg(r.totalMs)
                    .arg(r.cancelled ? QStringLiteral(" c+%1").arg(r.cancelToEndMs) : QString())
                    .arg(r.ended ? (bad ? QStringLiteral("!") : QString()) : QStringLiteral("?"));
            std::printf(" %22s", qPrintable(cell));
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::printf("goal: at most %d ms everywhere; c+N: Cancel pressed after a while, the run ended N ms "
                "later (within its own goal where a row has one); !: over the goal; ?: did not end\n",
                goalMs);
    return over;
}

} // namespace stall
