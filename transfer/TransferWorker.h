#pragma once
// A transfer on a worker thread: the port opened, the start or announcement,
// every block or packet with its answer, progress on the way, the port closed
// at the end, on a failure and on a cancel. It is a job of the one job object
// (printer/PortJob.h): its signals are emitted on the thread that owns it, the
// progress coalesced, and it holds the port from its start to its end.
#include "printer/PortJob.h"
#include "transfer/TransferState.h"
#include "transfer/TransferTiming.h"
#include "transfer/XferExchange.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

// The texts a transfer reports with, read on the window's thread before it starts.
struct XferTexts {
    QString errIO;           // "FormDownloadFont_ErrIO"
    QString checkSum;        // "_Err_CheckSum"
    QString openPort;        // "_Err_OpenPort"
    QString fileFailed;      // "Lang_Xfer_FileUnusable", "{0}" the reason
    QString blockAnswer;     // "Lang_Xfer_BlockAnswer", "{0}" the block, "{1}" the answer
    QString startAnswer;     // "Lang_Xfer_StartAnswer", "{0}" the answer
    QString noAnswer;        // "Lang_Xfer_NoAnswer"
    QString blockFailed;     // "Lang_Xfer_BlockFailed", "{0}" the block, "{1}" what the link did
    QString startFailed;     // "Lang_Xfer_StartFailed", "{0}" what the link did
    QString progressInfo;    // "ProgressInfo"
    QString success;         // "_DownloadSuccess"
    QString linkDropped;     // "Lang_Xfer_LinkDropped"
    QString arrived;         // "Lang_Xfer_ArrivedBeforeCancel": a cancel after the last block
    static XferTexts Load(); // from the current language
};

struct TransferJob {
    // Raw: the data unframed, in blocks of B, unanswered (the firmware stream).
    enum class Format { NumberedBlocks, CrcPackets, Raw };
    enum class Opening { None, Announcement, DownloadStart, StartFrame };

    TransferState state; // data, target name and block size; Start() sets the counters
    TransferState::CountRule countRule = TransferState::CountRule::RoundUp;
    Format format = Format::NumberedBlocks;
    QByteArray packetHeader; // CRC packets: PacketHeader("file"), ...
    QString packetPauseKind; // the pause before a packet's answer ("" or "DL")
    int packetPauseMs = -1;  // instead of the kind's pause; with readTries 0 the whole wait
    Opening opening = Opening::None;
    QString announcement; // Opening::Announcement
    bool lowerAnnouncement = false;
    QByteArray kindWord; // Opening::DownloadStart, with its quotes
    QString downloadName;
    QByteArray startFrame; // Opening::StartFrame: written as it is, answered "OK" like a download start
    int readTries = 5, readIntervalMs = 150;
    int readGroups = 1, groupPauseMs = 0; // CRC packets: groups of answer reads (XferExchange::SendPacket)
    // The main window sends one block even for an empty file.
    bool atLeastOneBlock = true;
    // A port held open for others is closed first (after the network printers' pause).
    bool closeHeldOpenFirst = false;
    bool openPort = true;   // open the current port first
    bool closePort = true;  // close it at the end (always on a failure or cancel)
    bool finishWait = true; // wait and drain after the last block
    QByteArray trailer;     // written after the last block; a failed write fails the transfer
    // After the trailer: the link must still stand once the printer has taken
    // it all (XferExchange::LinkHeld); a dropped one fails the transfer.
    bool checkLink = false;
    // Runs once the port is open, before the opening: a start exchange of the
    // job's own, or a block size read from the printer (state.Start again).
    // False ends the transfer with `message` (none when cancelled).
    std::function<bool(XferExchange& x, TransferState& state, QString& message)> prepare;
    // Sent after the last block (a do word with its quotes), then a pause of
    // closingPauseMs; a failed write fails the transfer.
    QByteArray closingDoWord;
    int closingPauseMs = 0;
    // Runs after the last block instead of the closing word: what the printer
    // does with the file once it has it (an end command, then its reports,
    // passed on through `status`). False ends the transfer with `message`
    // (none when cancelled); true may set the success message.
    std::function<bool(XferExchange& x, TransferState& state, QString& message,
                       const std::function<void(qint64 value, qint64 total, bool first)>& status)>
        finishStep;
    // Raw: the pause after each piece (the printer answers none of them).
    int rawPauseMs = 0;
    TransferTiming timing;
    XferTexts texts;
    QString port; // the current port string, copied at the start
};

// Opens the file a transfer sends, before anything goes out. False after an
// error box: "_Err_FileNotExist" when it is missing, "Lang_Xfer_FileUnusable"
// with the reason when it cannot be read or is too large for the size fields.
bool OpenTransferFile(XferData& data, const QString& path);

enum class TransferOutcome { Succeeded, Failed, Cancelled };

// The message of a failed block or packet: the error text with the block and
// what the link did (closed, silent, late, a part) or the printer's answer in hex.
QString DescribeBlockFailure(const XferTexts& t, const XferOutcome& o);

class TransferWorker : public QObject {
    Q_OBJECT
public:
    explicit TransferWorker(QObject* parent = nullptr);
    ~TransferWorker() override; // stops a running transfer and waits for it (the owner goes)

    // Starts the job; false after a box when another job holds the port, or
    // when the block size gives no block count.
    bool Start(TransferJob job);
    // Asks the transfer to stop at its next step, inside a wait or between
    // the pieces of a write, and returns at once: the port stays held until it
    // has, then finished(Cancelled) follows (or the outcome it had reached).
    void Cancel();
    // For the owner's shut-down only: stops the transfer and waits for it; nothing more of it is reported.
    void StopAndWait() { m_job->stopAndWait(); }
    bool IsRunning() const { return m_job->active(); }
    // What a stopped download says: how much went, and that the printer may
    // keep an incomplete file under the name the transfer stored it as.
    QString StoppedText() const;

signals:
    // Coalesced: at most one every ProgressGate::kIntervalMs, the last before finished().
    // bytes sent and acknowledged, of total; percent; bytes a second; blocks done.
    void progress(qint64 bytes, qint64 total, int percent, double rate, int blocks);
    // Once the start has fixed the block size: the block count and KB per block.
    void prepared(int blockCount, int kbPerBlock);
    // The "ProgressInfo" text after each block.
    void text(const QString& text);
    // What the job's finishing step reports (the printer installing the file).
    void status(qint64 value, qint64 total, bool first);
    // With the port given back.
    void finished(TransferOutcome outcome, const QString& message);

private:
    struct Result {
        TransferOutcome outcome = TransferOutcome::Failed;
        QString message;
        qint64 sent = 0, total = 0;
    };
    void transfer(TransferJob& job, const PortStage& stage, Result& result);
    // The steps of a transfer: false or Failed ends it with `message` (none when cancelled).
    static bool openLink(const TransferJob& job, QString& message);
    TransferOutcome sendFile(TransferJob& job, const PortStage& stage, XferExchange& x, QString& message);
    static XferOutcome sendBlock(TransferJob& job, XferExchange& x, int packetPause);
    bool sendBlocks(TransferJob& job, const PortStage& stage, XferExchange& x, QString& message);
    void reportBlock(const TransferJob& job, const PortStage& stage, const QElapsedTimer& clock);
    // After the last block: the trailer, the link, the printer's wait and its closing word or step.
    TransferOutcome finishFile(TransferJob& job, const PortStage& stage, XferExchange& x, QString& message);
    TransferOutcome runFinishStep(TransferJob& job, const PortStage& stage, XferExchange& x,
                                  QString& message);
    static QString describe(const TransferJob& job, const XferOutcome& o, bool start);

    PortJob* m_job;
    qint64 m_sent = 0, m_total = 0;
    QString m_name; // the file name of the last transfer
};

class QLabel;
class QProgressBar;
// A frame's progress line and bar follow the worker: the block text shows both, the bar counts blocks.
void ShowProgressOf(TransferWorker& worker, QObject* receiver, QLabel* label, QProgressBar* bar);
