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

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>

namespace {
// The keys of the coalesced reports: the label's text and the bar's position.
enum ReportKey { kTextKey = 1, kPositionKey };
} // namespace

FirmwareThread::FirmwareThread(QObject* owner) : QObject(owner), m_job(new PortJob(this)) {
    connect(m_job, &PortJob::ended, this, [this] { endRun(); });
}

FirmwareThread::~FirmwareThread() {
    // A derived run has been stopped by its own destructor; this is the last guard.
    StopQuietly();
}

bool FirmwareThread::Start() {
    if (Running() || PortHolder::instance().held()) {
        ShowPortBusy();
        return false;
    }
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
    const bool started = m_job->start(QStringLiteral("ERRNO:20190917_100301"), [this](const PortStage& stage) {
        m_stage = &stage;
        try {
            Execute();
        } catch (...) {
            const QString message = CurrentExceptionText(std::current_exception());
            StepLog(Text("Lang_Word_BreakDown") + " " + message + " (ERRNO:20190917_100301)");
            // The port stays usable, and the failure is not left looking like a running transfer.
            if (Device) Device->ClosePort(false);
            OnText(Text("Lang_Word_BreakDown") + " " + message + " (ERRNO:20190917_100301)");
        }
        m_stage = nullptr;
    });
    if (!started) m_endReported = true;
    return started;
}

void FirmwareThread::StopThread() {
    m_job->end(); // what the run posted and this thread has not applied yet is dropped
}

void FirmwareThread::StopQuietly() {
    m_endReported = true;
    m_job->stopAndWait();
}

void FirmwareThread::endRun() {
    if (m_endReported) return;
    m_endReported = true;
    emit terminated();
}

void FirmwareThread::OnText(const QString& t) {
    m_stage->post([this, t] { emit text(t); });
}
void FirmwareThread::OnProgressText(const QString& t) {
    // The label shows the last figures only: one the window has not shown yet is replaced.
    m_stage->progress(kTextKey, [this, t] { emit text(t); });
}
void FirmwareThread::OnLabelVisible(bool visible) {
    m_stage->post([this, visible] { emit labelVisible(visible); });
}
void FirmwareThread::OnProgress(int position) {
    m_stage->progress(kPositionKey, [this, position] { emit progress(position); });
}
void FirmwareThread::OnProgressMax(int maximum) {
    m_stage->post([this, maximum] { emit progressMax(maximum); });
}
void FirmwareThread::OnOperation(const QString& name, const QString& value) {
    m_stage->post([this, name, value] { emit operation(name, QStringList{value}); });
}

XferExchange FirmwareThread::Exchange() const {
    return XferExchange(Timing, m_stage->stopFlag(), Device ? Device->PortString.get() : gPortString.get(),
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
