/*
 * Sends one font file to the printer in CRC packets on a worker and shows the progress in the
 * panel's bar and label. Button47Click fills a job and starts it; the worker then asks the printer
 * for its packet size and leaves it in the shared m_packet. The prepared signal restarts the
 * counters in m_xfer with that size, each progress signal moves them on, and finished resets the
 * button and reports the outcome.
 */
#include "transfer/InnerFontPanel.h"

#include "app/MainWindowContext.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/XferPackets.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlPrtPort.h"
#include "transfer/OpenDialog.h"
#include "transfer/XferBlockSize.h"
#include "transfer/XferExchange.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

namespace {

// Rounds up: 0 bytes give 0, 1 and 1024 give 1, 1025 gives 2.
int32_t kbOf(int64_t bytes) {
    return int32_t((bytes + 1023) / 1024);
}

} // namespace

// Clears all counters before setting the new ones. 10000 bytes in packets of 4096 give totalKb 10
// and blockCount 3. The packet size must not be zero, and the size has to fit in 32 bits.
void TInnerFontXfer::Begin(int64_t size, int32_t b) {
    *this = TInnerFontXfer{};
    blockSize = b;
    kbPerBlock = b / 1024;
    fileSize = int32_t(size);
    totalKb = kbOf(size);
    blockCount = int32_t((size + b - 1) / b);
}

// Catches up when several packets were acknowledged since the last call; a count already reached
// changes nothing. With 10000 bytes in packets of 4096, kbSent goes 4, 8, 10, as the last packet
// holds 1808 bytes, and offset stops at 10000.
void TInnerFontXfer::AdvanceTo(int packetsDone) {
    // Each packet counts its own length in KB, rounded up.
    while (blockIndex < packetsDone) {
        const int64_t n = std::clamp<int64_t>(int64_t(fileSize) - offset, 0, blockSize);
        kbSent += kbOf(n);
        offset = int32_t(std::min<int64_t>(int64_t(offset) + blockSize, fileSize));
        ++blockIndex;
    }
}

InnerFontPanel::Controls InnerFontPanel::Controls::Of(const MainWindowContext& c) {
    Controls k;
    k.txtFileName1 = c.control<QLineEdit>(QStringLiteral("txtFileName1"));
    k.Button45 = c.control<QPushButton>(QStringLiteral("Button45"));
    k.Button47 = c.control<QPushButton>(QStringLiteral("Button47"));
    k.ProgressBar3 = c.control<QProgressBar>(QStringLiteral("ProgressBar3"));
    k.Label48 = c.control<QLabel>(QStringLiteral("Label48"));
    return k;
}

InnerFontPanel::InnerFontPanel(Controls controls, QObject* parent)
    : QObject(parent), m_c(std::move(controls)) {
    connect(&m_worker, &TransferWorker::prepared, this, [this](int, int) {
        // The packet size is known once the worker has asked the printer.
        m_xfer.Begin(m_xfer.fileSize, m_packet ? *m_packet : kDefaultPacketSize);
        // At least 1, because a QProgressBar with a range of 0 to 0 shows a busy indicator; an
        // empty file has a blockCount of 0.
        if (m_c.ProgressBar3) m_c.ProgressBar3->setMaximum(std::max(1, m_xfer.blockCount));
    });
    connect(&m_worker, &TransferWorker::progress, this,
            [this](qint64, qint64, int, double, int blocks) { Timer5Timer(blocks); });
    connect(&m_worker, &TransferWorker::finished, this,
            [this](TransferOutcome o, const QString& message) { finished(o, message); });
    if (m_c.Button45)
        connect(m_c.Button45, &QPushButton::clicked, this,
                [this] { SlotGuard("20200718_212001", [this] { Button45Click(); }); });
    if (m_c.Button47)
        connect(m_c.Button47, &QPushButton::clicked, this,
                [this] { SlotGuard("20200718_212002", [this] { Button47Click(); }); });
}

InnerFontPanel::~InnerFontPanel() {
    m_worker.Cancel();
}

// Unlike the cancel in Button47Click, this returns only after the worker has ended.
void InnerFontPanel::Stop() {
    m_worker.StopAndWait();
    setSending(false);
}

void InnerFontPanel::Button45Click() {
    // The button owns the dialog; if it is destroyed, the QPointer turns null.
    if (!m_dialog) m_dialog = new QFileDialog(m_c.Button45); // made on first use: costly to build
    const QString path = RunOpenDialog(*m_dialog, QStringLiteral("*.bin,*.prtf|*.bin;*.prtf"));
    if (!path.isEmpty() && m_c.txtFileName1) m_c.txtFileName1->setText(path);
}

void InnerFontPanel::setSending(bool sending) {
    m_sending = sending;
    if (m_c.Button47)
        m_c.Button47->setText(
            CurrentLangText(sending ? "FormDownloadFont_btnDownloadCancel" : "FormDownloadFont_btnDownload"));
}

void InnerFontPanel::Button47Click() {
    if (m_sending) {
        // Between two packets or inside a wait: the worker leaves the port
        // closed; the port stays held until it has.
        m_worker.Cancel();
        setSending(false);
        return;
    }
    // Also catches a click soon after a cancel, when m_sending is already false but the worker may
    // still hold the port.
    if (RefuseWhilePortHeld()) return;
    TransferJob job;
    const QString path = m_c.txtFileName1 ? m_c.txtFileName1->text() : QString();
    if (!OpenTransferFile(job.state.gXferData, path)) return;

    // Provisional: prepare below starts the state again with the size the printer gave.
    job.state.gXferBlockSize = kDefaultPacketSize;
    job.countRule = TransferState::CountRule::RoundUp;
    job.format = TransferJob::Format::CrcPackets;
    job.packetHeader = PacketHeader("font_download");
    job.packetPauseKind = QStringLiteral("InnerFont");
    job.readTries = Timing.innerFontReadTries;
    job.readIntervalMs = Timing.innerFontReadIntervalMs;
    job.readGroups = Timing.innerFontReadGroups;
    job.groupPauseMs = Timing.innerFontGroupPauseMs;
    job.atLeastOneBlock = true;
    job.openPort = true;
    job.finishWait = false;
    job.closingDoWord = CmdWord("reset_printer");
    job.closingPauseMs = Timing.innerFontRestartMs;
    job.timing = Timing;
    job.texts = XferTexts::Load();
    // The packet size the printer asks for, read on the worker once the port is open.
    auto packet = std::make_shared<int32_t>(kDefaultPacketSize);
    job.prepare = [packet](XferExchange&, TransferState& s, QString&) {
        // Old input is drained first so that it is not taken for the answer; an unusable answer
        // falls back to 4096.
        DrainInput();
        int32_t b = ReadPackLength(kDefaultPacketSize);
        if (!UsablePacketSize(b)) b = kDefaultPacketSize;
        *packet = b;
        return s.Start(b, TransferState::CountRule::RoundUp);
    };
    m_packet = packet;
    // Read before the job is moved into the worker. m_xfer needs the file size by then, because
    // the prepared handler takes it from there.
    const int64_t size = job.state.gXferData.Size();
    m_xfer.Begin(size, kDefaultPacketSize);
    // When the worker does not start, the button keeps its download caption and the bar is left
    // alone.
    if (!m_worker.Start(std::move(job))) return;
    setSending(true);
    if (m_c.ProgressBar3) {
        m_c.ProgressBar3->setMaximum(std::max(1, m_xfer.blockCount));
        m_c.ProgressBar3->setValue(0);
    }
}

// packetsDone is the running total, not a step.
void InnerFontPanel::Timer5Timer(int packetsDone) {
    TInnerFontXfer& x = m_xfer;
    x.AdvanceTo(packetsDone);
    if (m_c.ProgressBar3) m_c.ProgressBar3->setValue(std::min(x.blockIndex, m_c.ProgressBar3->maximum()));
    if (m_c.Label48)
        m_c.Label48->setText(FillProgressText(CurrentLangText("ProgressInfo"), x.kbSent, x.totalKb));
}

// A cancelled download ends without a box; resetting the button again after a cancel click does no
// harm.
void InnerFontPanel::finished(TransferOutcome outcome, const QString& message) {
    setSending(false);
    if (outcome == TransferOutcome::Succeeded)
        ShowBox(MsgIcon::Information, gMsgTitle, message);
    else if (outcome == TransferOutcome::Failed)
        ShowBox(MsgIcon::Error, gErrTitle, message);
}
