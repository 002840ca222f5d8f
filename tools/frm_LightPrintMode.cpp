#include "tools/frm_LightPrintMode.h"

#include "app/mdlGlobalVar.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "platform/FileReplace.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormPrintTestWaveData.h"
#include "tools/ToolForms.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_frm_LightPrintMode.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {
constexpr int kReadSize = 1024;
constexpr int kReadIntervalMs = 10;
constexpr int kDescriptionBreakAt = 83; // before the 84th character
const QByteArray kCrLf("\r\n");

// Files the program writes live in the per-user folder; the language folder
// only when there is none.
QString dumpFolder() {
    if (gGlobalVar && !gGlobalVar->UserFolder.isEmpty()) return gGlobalVar->UserFolder;
    return gLangDir;
}
} // namespace

// What a dump's worker tells the window at its end.
struct TForm23::Run {
    QString path;
    SaveType type = Text;
    QString fileError; // the dump file could not be emptied: nothing was asked of the printer
    QString openError; // the port did not open
    bool writeFailed = false;
    QString failure; // an exception ended the reads
};

TForm23::TForm23(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::frm_LightPrintMode>()), m_job(new ToolJob(this)) {
    ui->setupUi(this);
    connect(ui->btnStart, &QPushButton::clicked, this, [this] { guarded([this] { btnStartClick(); }); });
    connect(ui->btnEnd, &QPushButton::clicked, this, [this] { guarded([this] { btnEndClick(); }); });
    FormCreate();
}

TForm23::~TForm23() {
    try {
        // The dump ends with its port closed before the window goes.
        m_stopReading = true;
        m_tellEnd = false;
        m_job->stopAndWait();
    } catch (...) {
        // Nothing more to release.
    }
}

void TForm23::FormCreate() {
    DumpPath = dumpFolder() + QStringLiteral("HexDump.txt");
    ApplyLanguage();
    ui->gpbSaveType->setEnabled(true);
    ui->btnStart->setEnabled(true);
    ui->btnEnd->setEnabled(false);
    ui->rdoChar->move(150, ui->rdoChar->y());
    ui->rdoHex->move(300, ui->rdoHex->y());
    ui->rdoChar->setChecked(true);
}

void TForm23::ApplyLanguage() {
    setWindowTitle(ToolText(QStringLiteral("lblLightPrintMode")));
    ui->btnStart->setText(ToolText(QStringLiteral("FormCommandTest_btnSend1")));
    ui->btnEnd->setText(ToolText(QStringLiteral("FormCommandTest_btnSend2")));
    ui->rdoChar->setText(ToolText(QStringLiteral("FormCommandTest_rdoChar")));
    ui->rdoHex->setText(ToolText(QStringLiteral("FormCommandTest_rdoHex")));
    for (QLabel* l : {ui->lblLightPrintTitle, ui->lblDescribTitle1, ui->lblDescribTitle2,
                      ui->lblLightPrintDescrib1, ui->lblLightPrintDescrib2, ui->lblLightPrintDescrib3})
        l->setText(ToolText(l->objectName()));
    ui->lblLightPrintDescrib4->setText(BreakDescription(ToolText(QStringLiteral("lblLightPrintDescrib4"))));
}

QString TForm23::BreakDescription(const QString& text) {
    QString t = text;
    t.insert(std::min<qsizetype>(kDescriptionBreakAt, t.size()), QStringLiteral("\n\r"));
    return t;
}

TForm23::SaveType TForm23::saveType() const {
    return ui->rdoHex->isChecked() ? Hex : Text;
}

void TForm23::guarded(const std::function<void()>& handler) {
    CaptureGuard(handler, [this] { StopReading(); });
}

void TForm23::btnStartClick() {
    if (m_job->running()) return;
    m_stopReading = false;
    m_chunksRead = 0;
    auto run = std::make_shared<Run>();
    run->path = DumpPath;
    run->type = saveType();
    // The window stays live while the printer sends: the port, the file and
    // the reads are the worker's, and the port is this dump's until it ends.
    const bool started = m_job->start([this, run](const PortStage& job) { dump(job, *run); },
                                      [this, run] { dumpEnded(*run); });
    if (started) ui->btnStart->setEnabled(false);
}

void TForm23::dump(const PortStage& job, Run& run) {
    // An earlier dump is emptied, or the file made, before the printer is asked:
    // a dump that could not be kept is not started.
    QString why;
    if (ReplaceFileContents(run.path, {}, &why) == FileReplaced::Failed) {
        run.fileError = FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), run.path) + "\n" + why;
        return;
    }
    if (!OpenCurrentPortEx(run.openError, false)) return;
    if (SendDoOpen(CmdWord("dump_text_on")) != 0) {
        run.writeFailed = true;
        ClosePort();
        return;
    }
    job.post([this] {
        if (!m_stopReading) StartReading();
    });
    try {
        while (!m_stopReading && !job.cancelled()) {
            ReadAndAppendChunk(run.path, run.type);
            std::this_thread::sleep_for(std::chrono::milliseconds(kReadIntervalMs));
        }
    } catch (...) {
        run.failure = CurrentExceptionText(std::current_exception());
    }
    ClosePort();
}

void TForm23::dumpEnded(const Run& run) {
    m_stopReading = false;
    m_reading = false;
    m_ending = false;
    ui->btnEnd->setEnabled(false);
    ui->btnStart->setEnabled(true);
    ui->gpbSaveType->setEnabled(true);
    // What the dump came to is told once the port is free.
    if (!run.fileError.isEmpty()) return ShowToolError(run.fileError);
    if (!run.openError.isEmpty()) return ShowBox(MsgIcon::Error, gErrTitle, run.openError);
    if (run.writeFailed) return ShowWriteFailed();
    if (!run.failure.isEmpty()) return ShowToolError(TagMessage(QString(), run.failure));
    if (!std::exchange(m_tellEnd, false)) return;
    const bool saved = QFileInfo(run.path).size() > 0;
    const QString text = saved ? FillFirst(ToolText(QStringLiteral("SaveMessagebyExitPrintMode")), run.path)
                               : ToolText(QStringLiteral("saveEmptyFileTip"));
    DebugWindows::ShowMessageForm(QStringLiteral("\r\n    ") + text, 113, 460);
}

bool TForm23::busy() const {
    return m_job->running();
}

void TForm23::StartReading() {
    m_reading = true;
    ui->gpbSaveType->setEnabled(false);
    ui->btnStart->setEnabled(false);
    ui->btnEnd->setEnabled(true);
}

void TForm23::StopReading() {
    m_reading = false;
    m_ending = false;
    ui->btnEnd->setEnabled(false);
    // The start comes back once the worker has closed the port.
    if (!m_job->running()) {
        ui->btnStart->setEnabled(true);
        ui->gpbSaveType->setEnabled(true);
    }
    m_stopReading = true;
}

void TForm23::BytesToHexText(const uint8_t* bytes, int count, QByteArray& text) {
    static const char digits[] = "0123456789ABCDEF";
    text.clear();
    text.reserve(count * 3 + count / 16 * 2);
    for (int i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
        if ((i + 1) % 16 == 0)
            text += kCrLf;
        else
            text += ' ';
    }
}

void TForm23::BytesToText(const uint8_t* bytes, int count, QByteArray& text) {
    TFormPrintTestWaveData::BytesToText(bytes, count, text);
}

bool TForm23::ChunkRecord(const QByteArray& chunk, SaveType type, QByteArray& record) {
    record.clear();
    if (chunk.isEmpty() || chunk == QByteArray("\r\0", 2)) return false;
    QByteArray text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.constData());
    if (type == Hex)
        BytesToHexText(bytes, int(chunk.size()), text);
    else
        BytesToText(bytes, int(chunk.size()), text);
    record = kCrLf + TrimLowBytes(text) + kCrLf;
    return true;
}

void TForm23::ReadAndAppendChunk(const QString& path, SaveType type) {
    uint8_t buffer[kReadSize];
    int got = 0;
    gLastPortError = PrtReadData(buffer, kReadSize, got);
    got = std::clamp(got, 0, kReadSize);
    if (got > 0) ++m_chunksRead;
    QByteArray record;
    if (!ChunkRecord(QByteArray(reinterpret_cast<const char*>(buffer), got), type, record)) return;
    // A record that does not fit is taken back whole.
    QString why;
    if (!AppendToFile(path, record, &why))
        throw LablynError(FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), path) + "\n" + why);
}

void TForm23::btnEndClick() {
    if (!m_reading || m_ending) return;
    // The printer may still be sending: the worker goes on reading for three
    // seconds, then the dump ends. The window stays live meanwhile.
    ui->btnEnd->setEnabled(false);
    m_ending = true;
    ToolPauseThen(this, 3000, [this] { guarded([this] { EndAfterLastReads(); }); });
}

void TForm23::EndAfterLastReads() {
    // Closed, or a failed read ended the dump meanwhile.
    if (!m_reading || !m_ending) return;
    m_tellEnd = true;
    StopReading();
}

void TForm23::FormClose() {
    // Closing ends the dump: its worker closes the port at its next look and gives it back.
    m_tellEnd = false;
    if (m_reading || m_job->running()) StopReading();
    m_job->cancel();
}

void TForm23::closeEvent(QCloseEvent* event) {
    guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TForm23::reject() {
    guarded([this] { FormClose(); });
    QDialog::reject();
}
