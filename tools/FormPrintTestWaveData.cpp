#include "tools/FormPrintTestWaveData.h"

#include "core/Notifier.h"
#include "printer/PortHolder.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolServices.h"

#include "ui_FormPrintTestWaveData.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr int kReadSize = 1024;
constexpr int kReaderJoinMs = 2000;
} // namespace

// ---- reader thread ----

TAnonymousThread::TAnonymousThread(Proc proc) : FProc(std::move(proc)) {}

TAnonymousThread::~TAnonymousThread() {
    m_stop = true;
    wait();
}

void TAnonymousThread::Start() {
    m_stop = false;
    start();
}

void TAnonymousThread::Execute() {
    try {
        if (FProc) FProc(*this);
    } catch (...) {
        // The procedure reports its own failures; nothing leaves the thread.
    }
}

// ---- capture buffer ----

void CaptureBuffer::append(const uint8_t* bytes, int count) {
    std::lock_guard lk(m_mutex);
    m_bytes.append(reinterpret_cast<const char*>(bytes), count);
}

void CaptureBuffer::clear() {
    std::lock_guard lk(m_mutex);
    m_bytes.clear();
}

QByteArray CaptureBuffer::bytes() const {
    std::lock_guard lk(m_mutex);
    return m_bytes;
}

bool CaptureBuffer::isEmpty() const {
    std::lock_guard lk(m_mutex);
    return m_bytes.isEmpty();
}

CaptureBuffer& WaveCaptureBuffer() {
    static CaptureBuffer buffer;
    return buffer;
}

// ---- window ----

TFormPrintTestWaveData::TFormPrintTestWaveData(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormPrintTestWaveData>()), timeRead(new QTimer(this)) {
    ui->setupUi(this);
    timeRead->setObjectName(QStringLiteral("timeRead"));
    timeRead->setInterval(1000);
    connect(timeRead, &QTimer::timeout, this, [this] { guarded([this] { timeReadTimer(); }); });
    connect(ui->btnStart, &QPushButton::clicked, this, [this] { guarded([this] { btnStartClick(); }); });
    connect(ui->btnEnd, &QPushButton::clicked, this, [this] { guarded([this] { btnEndClick(); }); });
    FormCreate();
    timeRead->start();
}

TFormPrintTestWaveData::~TFormPrintTestWaveData() {
    try {
        timeRead->stop();
        if (m_reader) {
            m_reader->RequestStop();
            m_reader->wait();
            m_reader.reset();
        }
        m_port.close();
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

bool TFormPrintTestWaveData::readerRunning() const {
    return m_reader && m_reader->isRunning();
}

void TFormPrintTestWaveData::btnStartClick() {
    if (m_port.isOpen() || !m_port.open()) return;
    if (SendDo(CmdWord("graph_sensor")) != 0) {
        StopCapture();
        ShowWriteFailed();
        return;
    }
    WaveCaptureBuffer().clear();
    ui->btnStart->setEnabled(false);
    ui->btnEnd->setEnabled(true);
    m_reader = std::make_unique<TAnonymousThread>([this](TAnonymousThread& t) {
        const PortActing acting(m_port.holder());
        ReadLoop(t);
    });
    m_reader->Start();
}

void TFormPrintTestWaveData::ReadLoop(TAnonymousThread& thread) {
    // The reader reads for the window's hold of the port.
    const PortActing acting(m_port.holder());
    try {
        uint8_t buffer[kReadSize];
        int idleMs = 0;
        while (!thread.StopRequested()) {
            int got = 0;
            const int r = PrtReadData(buffer, kReadSize, got);
            gLastPortError = r;
            if (got >= 1 && got <= kReadSize) {
                WaveCaptureBuffer().append(buffer, got);
                idleMs = 0;
                continue;
            }
            // Nothing came (or the line is gone): a short rest, never longer than 10 ms.
            idleMs = std::min(idleMs == 0 ? 1 : idleMs * 2, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        }
    } catch (...) {
        QMetaObject::invokeMethod(
            this, [this] { guarded([this] { StopCapture(); }); }, Qt::QueuedConnection);
    }
}

void TFormPrintTestWaveData::timeReadTimer() {
    // One reader per port: the timer reads only while no reader thread does.
    if (!m_port.isOpen() || readerRunning()) return;
    uint8_t buffer[kReadSize];
    int got = 0;
    gLastPortError = PrtReadData(buffer, kReadSize, got);
    if (got >= 1 && got <= kReadSize) WaveCaptureBuffer().append(buffer, got);
}

void TFormPrintTestWaveData::StopCapture() {
    timeRead->stop();
    ui->btnEnd->setEnabled(false);
    if (m_reader) {
        m_reader->RequestStop();
        // A read that does not return in time ends when its port closes.
        if (!m_reader->wait(kReaderJoinMs)) {
            ClosePort();
            m_reader->wait();
        }
        m_reader.reset();
    }
    // A short rest before the close; no event runs in it.
    if (m_port.isOpen()) ToolPause(100);
    m_port.close();
    ui->btnStart->setEnabled(true);
}

void TFormPrintTestWaveData::BytesToText(const uint8_t* bytes, int count, QByteArray& text) {
    text = QByteArray(reinterpret_cast<const char*>(bytes), std::max(count, 0));
}

void TFormPrintTestWaveData::NormalizeLineBreaks(const QByteArray& text, QByteArray& out) {
    out.clear();
    out.reserve(text.size());
    bool inRun = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            if (!inRun) out += "\r\n";
            inRun = true;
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
    StopCapture();
    const QByteArray data = WaveCaptureBuffer().bytes();
    if (data.isEmpty()) {
        ShowToolInfo(QString::fromUtf8("Data is null！"));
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
    SaveDialog1.setDefaultSuffix(QStringLiteral("csv"));
    if (notifier().execDialog(SaveDialog1) != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty())
        return; // the capture stays until the next start
    SaveToFile(SaveDialog1.selectedFiles().constFirst(), out + "\r\n");
    ShowToolInfo(QString::fromUtf8("Save Successfully！"));
}

void TFormPrintTestWaveData::FormClose() {
    StopCapture();
}

void TFormPrintTestWaveData::closeEvent(QCloseEvent* event) {
    guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TFormPrintTestWaveData::reject() {
    guarded([this] { FormClose(); });
    QDialog::reject();
}
