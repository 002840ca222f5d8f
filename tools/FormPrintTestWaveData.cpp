/*
 * Records what the printer sends after the "graph_sensor" command and saves it as a CSV file. A
 * worker opens the port, sends the command and appends the incoming bytes to one process-wide,
 * mutex-protected buffer until it is told to stop. Stopping does not block: it raises
 * m_stopReading and queues any follow-up work, which captureEnded runs once the worker is done.
 * The save is such a follow-up, so it sees the complete capture.
 */
#include "tools/FormPrintTestWaveData.h"

#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormPrintTestWaveData.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {
constexpr int kReadSize = 1024;
} // namespace

// ---- capture buffer ----

void CaptureBuffer::append(const uint8_t* bytes, int count) {
    // The worker appends while the window may be reading, so each access to the bytes takes this
    // lock.
    std::lock_guard lk(m_mutex);
    m_bytes.append(reinterpret_cast<const char*>(bytes), count);
}

void CaptureBuffer::clear() {
    std::lock_guard lk(m_mutex);
    m_bytes.clear();
}

QByteArray CaptureBuffer::bytes() const {
    std::lock_guard lk(m_mutex);
    // The caller gets its own value, which later appends do not change.
    return m_bytes;
}

bool CaptureBuffer::isEmpty() const {
    std::lock_guard lk(m_mutex);
    return m_bytes.isEmpty();
}

CaptureBuffer& WaveCaptureBuffer() {
    // The buffer is static and outlives the window, so a capture stays available until a later one
    // clears it.
    static CaptureBuffer buffer;
    return buffer;
}

// ---- window ----

// What a capture's worker tells the window at its end.
struct TFormPrintTestWaveData::Run {
    QString openError; // the port did not open
    bool writeFailed = false;
};

TFormPrintTestWaveData::TFormPrintTestWaveData(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormPrintTestWaveData>()), m_job(new ToolJob(this)) {
    ui->setupUi(this);
    connect(ui->btnStart, &QPushButton::clicked, this, [this] { guarded([this] { btnStartClick(); }); });
    connect(ui->btnEnd, &QPushButton::clicked, this, [this] { guarded([this] { btnEndClick(); }); });
    FormCreate();
}

TFormPrintTestWaveData::~TFormPrintTestWaveData() {
    try {
        // The capture ends with its port closed before the window goes.
        m_stopReading = true;
        // Queued follow-ups are dropped, because they refer to this window and could otherwise
        // open a save dialog while it is being destroyed.
        m_afterStop.clear();
        // The worker uses this object's members, so it must have ended before they are destroyed.
        m_job->stopAndWait();
    } catch (...) {
        // Nothing more to release.
    }
}

void TFormPrintTestWaveData::FormCreate() {
    ApplyLanguage();
    ui->btnStart->setEnabled(true);
    ui->btnEnd->setEnabled(false);
}

void TFormPrintTestWaveData::ApplyLanguage() {
    setWindowTitle(QStringLiteral("FormPrintTestWaveData"));
    ui->btnStart->setText(ToolText(QStringLiteral("FormCommandTest_btnSend1")));
    ui->btnEnd->setText(ToolText(QStringLiteral("FormCommandTest_btnSend2")));
}

void TFormPrintTestWaveData::guarded(const std::function<void()>& handler) {
    CaptureGuard(handler, [this] { StopCapture(); });
}

bool TFormPrintTestWaveData::capturing() const {
    return m_job->running();
}

void TFormPrintTestWaveData::btnStartClick() {
    if (m_job->running()) return;
    m_stopReading = false;
    // The worker fills this record and the end handler reads it; shared ownership keeps it alive
    // for both.
    auto run = std::make_shared<Run>();
    // The window stays live while the printer sends: the port, the command and
    // the reads are the worker's, and the port is this capture's until Stop.
    const bool started = m_job->start([this, run](const PortStage& job) { capture(job, *run); },
                                      [this, run] { captureEnded(*run); });
    if (started) ui->btnStart->setEnabled(false);
}

void TFormPrintTestWaveData::capture(const PortStage& job, Run& run) {
    if (!OpenCurrentPortEx(run.openError, false)) return;
    if (SendDo(CmdWord("graph_sensor")) == 0) {
        // Clearing waits until the command has gone out, so a start that fails earlier keeps the
        // previous capture.
        WaveCaptureBuffer().clear();
        // The button is changed through a posted call because this code runs on the worker. The
        // flag is tested again there, as a stop may have come before the call runs.
        job.post([this] {
            if (!m_stopReading) ui->btnEnd->setEnabled(true);
        });
        try {
            ReadLoop(job);
        } catch (...) {
            // An exception ends the reads; the capture ends as at Stop.
        }
    } else {
        run.writeFailed = true;
    }
    // A short rest before the close.
    ToolPause(100);
    ClosePort();
}

void TFormPrintTestWaveData::ReadLoop(const PortStage& job) {
    uint8_t buffer[kReadSize];
    int idleMs = 0;
    // Both flags are looked at between reads, so a stop takes effect after the current PrtReadData
    // call returns.
    while (!m_stopReading && !job.cancelled()) {
        int got = 0;
        const int r = PrtReadData(buffer, kReadSize, got);
        gLastPortError = r;
        // A count outside 1 to 1024 is never appended, which keeps the copy inside the buffer.
        if (got >= 1 && got <= kReadSize) {
            WaveCaptureBuffer().append(buffer, got);
            idleMs = 0;
            continue;
        }
        // Nothing came (or the line is gone): a short rest, never longer than 10 ms.
        idleMs = std::min(idleMs == 0 ? 1 : idleMs * 2, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    }
}

void TFormPrintTestWaveData::captureEnded(const Run& run) {
    m_stopReading = false;
    ui->btnStart->setEnabled(true);
    ui->btnEnd->setEnabled(false);
    // What went wrong is told once the port is free.
    if (!run.openError.isEmpty())
        ShowBox(MsgIcon::Error, gErrTitle, run.openError);
    else if (run.writeFailed)
        ShowWriteFailed();
    // The list is emptied before its entries run, so a follow-up that queues another one does not
    // alter the list being walked.
    for (const std::function<void()>& f : std::exchange(m_afterStop, {}))
        f();
}

// With no capture running, the follow-up is called at once. Otherwise it is queued and this
// returns immediately, while the worker may still be reading.
void TFormPrintTestWaveData::StopCapture(std::function<void()> then) {
    ui->btnEnd->setEnabled(false);
    if (!m_job->running()) {
        ui->btnStart->setEnabled(true);
        if (then) then();
        return;
    }
    if (then) m_afterStop.push_back(std::move(then));
    m_stopReading = true;
}

void TFormPrintTestWaveData::BytesToText(const uint8_t* bytes, int count, QByteArray& text) {
    // The explicit length keeps zero bytes in the data, and a negative count gives an empty text.
    text = QByteArray(reinterpret_cast<const char*>(bytes), std::max(count, 0));
}

// Consecutive CR LF pairs collapse into one: "A\r\n\r\n\r\nB" becomes "A\r\nB". A lone CR or LF is
// copied like any other byte and ends the run, so "\r\n\n\r\n" stays as it is.
void TFormPrintTestWaveData::NormalizeLineBreaks(const QByteArray& text, QByteArray& out) {
    out.clear();
    out.reserve(text.size());
    bool inRun = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            if (!inRun) out += "\r\n";
            inRun = true;
            // This steps over the LF of the pair; the loop's own increment has covered only the
            // CR.
            ++i;
            continue;
        }
        out += text[i];
        inRun = false;
    }
}

void TFormPrintTestWaveData::SaveToFile(const QString& fileName, const QByteArray& text) {
    QString why;
    if (!WriteFileAtomically(fileName, text, &why))
        throw LablynError(FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), fileName) + "\n" +
                          why);
}

void TFormPrintTestWaveData::btnEndClick() {
    // The save gets its own guard because it may run later from captureEnded, outside the guard of
    // this click.
    StopCapture([this] { guarded([this] { saveCapture(); }); });
}

void TFormPrintTestWaveData::saveCapture() {
    const QByteArray data = WaveCaptureBuffer().bytes();
    if (data.isEmpty()) {
        ShowToolInfo(ToolText(QStringLiteral("Lang_Wave_NoData")));
        return;
    }
    QByteArray text;
    BytesToText(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()), text);
    QByteArray out;
    NormalizeLineBreaks(TrimLowBytes(text), out);

    QFileDialog SaveDialog1(this);
    SaveDialog1.setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setNameFilter(QString::fromUtf8("CSV 文件 (*.csv)"));
    // A name typed without an extension gets one: "wave" is saved as "wave.csv".
    SaveDialog1.setDefaultSuffix(QStringLiteral("csv"));
    if (notifier().execDialog(SaveDialog1) != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty())
        return; // the capture stays until the next start
    SaveToFile(SaveDialog1.selectedFiles().constFirst(), out + "\r\n");
    ShowToolInfo(ToolText(QStringLiteral("Lang_Wave_Saved")));
}

void TFormPrintTestWaveData::FormClose() {
    // Closing ends the capture: its worker closes the port at its next look and gives it back.
    StopCapture();
    m_job->cancel();
}

void TFormPrintTestWaveData::closeEvent(QCloseEvent* event) {
    guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

// Escape closes a dialog through reject without a close event, so the capture has to be ended here
// as well.
void TFormPrintTestWaveData::reject() {
    guarded([this] { FormClose(); });
    QDialog::reject();
}
