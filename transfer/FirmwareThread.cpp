#include "transfer/FirmwareThread.h"
#include "printer/PortHolder.h"

#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/ProgressGate.h"
#include "transfer/TransferWorker.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>

namespace {
// The keys of the coalesced reports: the label's text and the bar's position.
enum ReportKey { kTextKey = 1, kPositionKey };
} // namespace

FirmwareThread::FirmwareThread(QObject* owner) : QObject(owner), m_gate(new ProgressGate(this)) {}

FirmwareThread::~FirmwareThread() {
    // A derived run has been stopped by its own destructor; this is the last guard.
    ++m_run;
    m_worker.stop();
    if (m_owning) TransferController::instance().End(this);
}

bool FirmwareThread::Start() {
    if (Running() || !TransferController::instance().Begin(this)) {
        ShowPortBusy();
        return false;
    }
    m_owning = true;
    m_worker.stop(); // frees the thread of the last run, which has ended
    m_texts.clear();
    for (const QString& key : TextKeys()) {
        // The language object's text where it keeps one (its blank word is made blank there).
        QString t = LangObjectText(key);
        if (t.isEmpty()) t = GetLangText(gLangFileName, gLangId, key);
        m_texts.insert(key, t);
    }
    DebugMode = gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
    ProgressTemplate = gConstLangV ? gConstLangV->TransferProgressTemplate() : QString();
    m_endReported = false;
    ++m_run;
    const bool started =
        m_worker.start(QStringLiteral("ERRNO:20190917_100301"), [this](const std::atomic<bool>& stop) {
            m_stop = &stop;
            const PortActing own(this);
            try {
                Execute();
            } catch (...) {
                const QString message = CurrentExceptionText(std::current_exception());
                StepLog(Text("Lang_Word_BreakDown") + " " + message + " (ERRNO:20190917_100301)");
                // The port stays usable, and the failure is not left looking like a running transfer.
                if (Device) Device->ClosePort(false);
                OnText(Text("Lang_Word_BreakDown") + " " + message + " (ERRNO:20190917_100301)");
            }
            post([this] { endRun(); });
        });
    if (!started) endRun();
    return started;
}

void FirmwareThread::StopThread() {
    m_worker.stop();
    ++m_run; // what the run posted and this thread has not applied yet is dropped
    m_gate->drop();
    endRun();
}

void FirmwareThread::StopQuietly() {
    ++m_run;
    m_worker.stop();
    m_gate->drop();
}

void FirmwareThread::endRun() {
    if (m_endReported) return;
    m_endReported = true;
    if (m_owning) TransferController::instance().End(this);
    m_owning = false;
    emit terminated();
}

void FirmwareThread::post(std::function<void()> f) {
    const int run = m_run.load();
    m_gate->post([this, run, f = std::move(f)] {
        if (run == m_run.load()) f();
    });
}

void FirmwareThread::coalesce(int key, std::function<void()> f) {
    const int run = m_run.load();
    m_gate->progress(key, [this, run, f = std::move(f)] {
        if (run == m_run.load()) f();
    });
}

void FirmwareThread::OnText(const QString& t) {
    post([this, t] { emit text(t); });
}
void FirmwareThread::OnProgressText(const QString& t) {
    // The label shows the last figures only: one the window has not shown yet is replaced.
    coalesce(kTextKey, [this, t] { emit text(t); });
}
void FirmwareThread::OnLabelVisible(bool visible) {
    post([this, visible] { emit labelVisible(visible); });
}
void FirmwareThread::OnProgress(int position) {
    coalesce(kPositionKey, [this, position] { emit progress(position); });
}
void FirmwareThread::OnProgressMax(int maximum) {
    post([this, maximum] { emit progressMax(maximum); });
}
void FirmwareThread::OnOperation(const QString& name, const QString& value) {
    post([this, name, value] { emit operation(name, QStringList{value}); });
}

XferExchange FirmwareThread::Exchange() const {
    return XferExchange(Timing, *m_stop, Device ? Device->PortString.get() : gPortString.get(),
                        Device ? Device->Handle.load() : nullptr);
}

void FirmwareThread::StepLog(const QString& line) {
    WriteDebugLog(line);
}

// ---- the controls the reports change ----

void FirmwareProgressView::Text(const QString& text) const {
    label->setText(text);
    label->repaint();
}
void FirmwareProgressView::LabelVisible(bool visible) const {
    label->setVisible(visible);
}
void FirmwareProgressView::Progress(int position) const {
    bar->setValue(position);
    bar->repaint();
}
void FirmwareProgressView::ProgressMax(int maximum) const {
    bar->setMaximum(maximum);
    bar->repaint();
}
void FirmwareProgressView::Operation(const QString& name, const QStringList& values) const {
    const bool on = !values.isEmpty() && values.front() == QLatin1String("1");
    if (name == QLatin1String("proDFU.Visible"))
        bar->setVisible(on);
    else if (name == QLatin1String("lblProgressInfo.Visible"))
        label->setVisible(on);
}
