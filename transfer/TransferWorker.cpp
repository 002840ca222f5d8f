/*
 * Runs one file transfer to the printer on the thread of a PortJob and reports back through
 * signals. Start refuses a busy port, sets the counters and moves the job into the worker, where
 * transfer goes through openLink, sendFile, sendBlocks and finishFile and stops at the first step
 * that fails. The worker touches the window through stage.post and stage.progress, and leaves its
 * outcome in a Result shared with the closing callback. A step ended by a cancel returns a plain
 * failure without a message; transfer turns that into Cancelled at the end.
 */
#include "transfer/TransferWorker.h"

#include "printer/PortHolder.h"

#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The bytes 4F 4B come out as "4F 4B"; an empty answer gives the text for none, so a message has
// no blank gap.
QString hexOrNone(const QByteArray& answer, const QString& none) {
    return answer.isEmpty() ? none : QString::fromLatin1(answer.toHex(' ').toUpper());
}

} // namespace

XferTexts XferTexts::Load() {
    XferTexts t;
    t.errIO = CurrentLangText("FormDownloadFont_ErrIO");
    t.checkSum = CurrentLangText("_Err_CheckSum");
    t.openPort = CurrentLangText("_Err_OpenPort");
    t.fileFailed = CurrentLangText("Lang_Xfer_FileUnusable");
    t.blockAnswer = CurrentLangText("Lang_Xfer_BlockAnswer");
    t.startAnswer = CurrentLangText("Lang_Xfer_StartAnswer");
    t.noAnswer = CurrentLangText("Lang_Xfer_NoAnswer");
    t.blockFailed = CurrentLangText("Lang_Xfer_BlockFailed");
    t.startFailed = CurrentLangText("Lang_Xfer_StartFailed");
    t.progressInfo = CurrentLangText("ProgressInfo");
    t.success = CurrentLangText("_DownloadSuccess");
    t.linkDropped = CurrentLangText("Lang_Xfer_LinkDropped");
    t.arrived = CurrentLangText("Lang_Xfer_ArrivedBeforeCancel");
    return t;
}

// FileCanBeSent turns a path down without a box from here; the box below is for a file that passed
// it and still could not be opened, with the reason in it.
bool OpenTransferFile(XferData& data, const QString& path) {
    if (!FileCanBeSent(path)) return false;
    QString error;
    if (data.OpenFile(path, error)) return true;
    ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("Lang_Xfer_FileUnusable").replace("{0}", error));
    return false;
}

// ---- the worker ----

TransferWorker::TransferWorker(QObject* parent) : QObject(parent), m_job(new PortJob(this)) {}

// The worker's callbacks use this object, so the thread must have ended before the members go. The
// job is a child and would be deleted by QObject's destructor, which runs after they are gone.
TransferWorker::~TransferWorker() {
    m_job->stopAndWait();
}

bool TransferWorker::Start(TransferJob job) {
    // Both checks are needed: the first finds this worker's own transfer, the second a port held
    // by some other job.
    if (m_job->active() || PortHolder::instance().held()) {
        ShowPortBusy();
        return false;
    }
    // The job's own block size goes back in as the argument, to work out the counters by the job's
    // count rule. It must happen before the total is read below and before the job is moved away.
    if (!job.state.Start(job.state.gXferBlockSize, job.countRule)) {
        ShowBox(MsgIcon::Error, gErrTitle,
                CurrentLangText("Lang_Xfer_BadBlockSize")
                    .replace("{0}", QString::number(job.state.gXferBlockSize)));
        return false;
    }
    if (job.port.isEmpty()) job.port = gPortString.get();
    // The counters start afresh here, so StoppedText does not mix the last transfer's bytes with
    // the new file's name.
    m_sent = 0;
    m_total = job.state.gXferFileSize;
    m_name = job.state.gXferFileName;
    // Both callbacks hold this pointer: the worker fills the Result and the closing callback reads
    // it, so neither depends on the other's lifetime.
    auto result = std::make_shared<Result>();
    return m_job->start(
        QStringLiteral("ERRNO:20210402_120101"),
        [this, job = std::move(job), result](const PortStage& stage) mutable {
            try {
                transfer(job, stage, *result);
            } catch (...) {
                ClosePort(); // the port stays usable after any failure
                result->outcome = TransferOutcome::Failed;
                result->message = TaggedText(CurrentExceptionText(std::current_exception()),
                                             QStringLiteral("ERRNO:20210402_120101"));
            }
        },
        [this, result] {
            // The members are set before the signal, so a slot on finished that asks for
            // StoppedText gets the final numbers.
            m_sent = result->sent;
            m_total = result->total;
            emit finished(result->outcome, result->message);
        });
}

// The name is put in last: a file name that itself contains "{0}" or "{1}" stays as it is.
QString TransferWorker::StoppedText() const {
    return CurrentLangText("Lang_Xfer_Stopped")
        .replace("{0}", QString::number(m_sent))
        .replace("{1}", QString::number(m_total))
        .replace("{2}", m_name);
}

void TransferWorker::Cancel() {
    m_job->cancel(); // the transfer closes the port on its way out
}

// Puts the general error first and the block's detail on a second line. A reason from the link
// wins over the raw answer: block 3 with no reason and the answer 4E 47 shows "3" and "4E 47". The
// texts are copied before replace, which changes the string it is called on.
QString DescribeBlockFailure(const XferTexts& t, const XferOutcome& o) {
    const QString head = o.result == XferResult::BadChecksum ? t.checkSum : t.errIO;
    const QString block = QString::number(o.index);
    // What the link did, where it said: an answer that never came is no answer "no answer".
    if (!o.why.isEmpty())
        return head + "\r\n" + QString(t.blockFailed).replace("{0}", block).replace("{1}", o.why);
    const QString answer = o.result == XferResult::WriteFailed ? t.noAnswer : hexOrNone(o.answer, t.noAnswer);
    return head + "\r\n" + QString(t.blockAnswer).replace("{0}", block).replace("{1}", answer);
}

// Picks the text by the phase. A bad checksum, or a failed write without a reason, has no start
// text of its own and goes to the block text even when `start` is set.
QString TransferWorker::describe(const TransferJob& job, const XferOutcome& o, bool start) {
    const XferTexts& t = job.texts;
    if (o.result == XferResult::FileFailed)
        return QString(t.fileFailed).replace("{0}", job.state.gXferFileName);
    if (start && o.result != XferResult::BadChecksum) {
        if (!o.why.isEmpty()) return t.errIO + "\r\n" + QString(t.startFailed).replace("{0}", o.why);
        if (o.result != XferResult::WriteFailed)
            return t.errIO + "\r\n" + QString(t.startAnswer).replace("{0}", hexOrNone(o.answer, t.noAnswer));
    }
    return DescribeBlockFailure(t, o);
}

void TransferWorker::transfer(TransferJob& job, const PortStage& stage, Result& result) {
    const std::atomic<bool>& stop = stage.stopFlag();
    TransferOutcome outcome = TransferOutcome::Failed;
    QString message;
    const bool portOpen = openLink(job, message);
    // True also when the job opens no port itself. When opening failed, nothing is sent and
    // ClosePort is not called.
    if (portOpen) {
        XferExchange x(job.timing, stop, job.port);
        outcome = sendFile(job, stage, x, message);
    }
    // A failed or stopped transfer gives the port back closed, also when the job would keep it open.
    if (portOpen && (job.closePort || outcome != TransferOutcome::Succeeded)) ClosePort();
    // The steps return Failed for a cancel too, and the flag tells the two apart here. A transfer
    // that had already succeeded keeps that outcome, even if the cancel came in just before the
    // end.
    if (stop && outcome != TransferOutcome::Succeeded) outcome = TransferOutcome::Cancelled;
    result.outcome = outcome;
    result.message = message;
    result.total = job.state.gXferFileSize;
    // A numbered block advances by the full block size even when its data is shorter, so the
    // offset can pass the end: 2500 bytes in blocks of 1024 end at 3072, and 2500 is reported.
    result.sent = std::clamp<qint64>(job.state.gXferOffset, 0, result.total);
}

bool TransferWorker::openLink(const TransferJob& job, QString& message) {
    // This comes before the open below, so that the port is opened anew and not on top of the held
    // one. The flag is cleared by hand for the same reason.
    if (job.closeHeldOpenFirst && gPortOpen != 0) {
        ClosePortDelayed();
        gPortOpen = 0;
    }
    if (!job.openPort) return true;
    QString error;
    if (OpenCurrentPortEx(error, false)) return true;
    message = job.texts.openPort + (error.isEmpty() ? QString() : "\r\n" + error);
    return false;
}

// The order matters: prepare may start the state again with another block size, so the opening,
// the `prepared` signal and the first block have to come after it.
TransferOutcome TransferWorker::sendFile(TransferJob& job, const PortStage& stage, XferExchange& x,
                                         QString& message) {
    TransferState& s = job.state;
    if (job.prepare && !job.prepare(x, s, message)) return TransferOutcome::Failed;
    if (job.opening != TransferJob::Opening::None) {
        // The last branch stands for DownloadStart, the one opening left once None and the two
        // others are ruled out.
        const XferOutcome o = job.opening == TransferJob::Opening::Announcement
                                  ? x.Announce(job.announcement, job.lowerAnnouncement)
                              : job.opening == TransferJob::Opening::StartFrame
                                  ? x.StartWith(job.startFrame)
                                  : x.Start(job.kindWord, job.downloadName);
        if (!o.ok()) {
            message = describe(job, o, true);
            return TransferOutcome::Failed;
        }
    }
    // The counts are copied into the callback, since it runs later on another thread while the
    // state moves on. It is posted and not sent as progress, so a later report cannot replace it.
    stage.post([this, count = s.gXferBlockCount, kb = s.gXferKbPerBlock] { emit prepared(count, kb); });
    if (!sendBlocks(job, stage, x, message)) return TransferOutcome::Failed;
    return finishFile(job, stage, x, message);
}

// Numbered blocks get the job's own pause, where a negative value lets SendBlock choose; CRC
// packets get the pause that sendBlocks has worked out already.
XferOutcome TransferWorker::sendBlock(TransferJob& job, XferExchange& x, int packetPause) {
    TransferState& s = job.state;
    switch (job.format) {
    case TransferJob::Format::NumberedBlocks:
        return x.SendBlock(s, job.readTries, job.readIntervalMs, job.packetPauseMs);
    case TransferJob::Format::CrcPackets:
        return x.SendPacket(s, job.packetHeader, packetPause, job.readTries, job.readIntervalMs,
                            job.readGroups, job.groupPauseMs);
    case TransferJob::Format::Raw:
        break;
    }
    return x.SendRaw(s);
}

bool TransferWorker::sendBlocks(TransferJob& job, const PortStage& stage, XferExchange& x, QString& message) {
    TransferState& s = job.state;
    QElapsedTimer clock;
    clock.start();
    // Worked out once for the whole file. A pause of 0 is a real setting; a negative one asks for
    // the pause of the job's kind.
    const int packetPause =
        job.packetPauseMs >= 0 ? job.packetPauseMs : job.timing.Pause(job.port, job.packetPauseKind);
    bool first = true;
    // The second condition lets an empty file through once: its block count is 0, one empty block
    // goes out, and with `first` cleared the loop ends.
    while (!s.Done() || (first && job.atLeastOneBlock && s.gXferBlockCount == 0)) {
        first = false;
        const XferOutcome o = sendBlock(job, x, packetPause);
        if (!o.ok()) {
            // A cancelled block leaves the message empty, so no error text goes with it.
            if (o.result != XferResult::Cancelled) message = describe(job, o, false);
            return false;
        }
        reportBlock(job, stage, clock);
        // The pause after each piece of a raw stream: the window has heard of the piece first.
        if (job.format == TransferJob::Format::Raw && job.rawPauseMs > 0 && !x.Pause(job.rawPauseMs))
            return false;
    }
    return true;
}

void TransferWorker::reportBlock(const TransferJob& job, const PortStage& stage, const QElapsedTimer& clock) {
    const TransferState& s = job.state;
    const qint64 done = std::min<qint64>(s.gXferOffset, s.gXferFileSize);
    const qint64 total = s.gXferFileSize;
    // At least one nanosecond, so the rate of a very quick first block does not divide by zero.
    const double seconds = std::max<qint64>(clock.nsecsElapsed(), 1) / 1e9;
    // The product is a 64-bit one, so large files do not overflow it: 2048 of 5000 bytes gives 40.
    // An empty file counts as 100.
    const int percent = total ? int(done * 100 / total) : 100;
    const double rate = double(done) / seconds;
    const int blocks = s.gXferBlockIndex;
    const QString info =
        s.ProgressInfo(job.texts.progressInfo, job.countRule == TransferState::CountRule::DivPlusOne);
    // Everything shown is taken by value: the callback may run when the worker is already at a
    // later block.
    stage.progress([=, this] {
        emit progress(done, total, percent, rate, blocks);
        emit text(info);
    });
}

TransferOutcome TransferWorker::finishFile(TransferJob& job, const PortStage& stage, XferExchange& x,
                                           QString& message) {
    const std::atomic<bool>& stop = stage.stopFlag();
    TransferState& s = job.state;
    // The trailer is framed by the job and gets no answer check here. On a failed write the
    // outcome is put together by hand, with the port's error as its reason.
    if (!job.trailer.isEmpty() && !x.Write(job.trailer)) {
        if (!stop)
            message = describe(job, {XferResult::WriteFailed, s.gXferBlockIndex, {}, x.PortError()}, false);
        return TransferOutcome::Failed;
    }
    // Written is not received: the bytes may sit in the socket's buffer of a printer that has gone.
    if (job.checkLink && !x.LinkHeld()) {
        if (!stop) {
            const QString why = x.PortError();
            message =
                job.texts.errIO + "\r\n" + job.texts.linkDropped + (why.isEmpty() ? QString() : "\r\n" + why);
        }
        return TransferOutcome::Failed;
    }
    // With an unknown end the wait runs its full time unless the port reports an error. It gives
    // false just for a stop, so the Failed below becomes Cancelled in transfer.
    if (job.finishWait && !x.Wait(job.timing.finishWaitMs, AnswerEnd::unknown())) {
        // Every block was taken: a cancel now stops the wait, not the file, unless
        // the printer still needs a word or an end command to keep it.
        if (stop && !job.finishStep && job.closingDoWord.isEmpty()) {
            message = job.texts.arrived;
            return TransferOutcome::Succeeded;
        }
        return TransferOutcome::Failed;
    }
    // What came in during the wait is taken out, so the closing word or the finishing step does
    // not start with old bytes in the input.
    if (job.finishWait) DrainInput();
    if (!job.closingDoWord.isEmpty()) {
        if (SendDo(job.closingDoWord) != 0) {
            message = job.texts.errIO;
            return TransferOutcome::Failed;
        }
        // The printer's time to act on the word. Without a finishing step the transfer has
        // succeeded after this, whether or not a cancel came in meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, job.closingPauseMs)));
    }
    if (job.finishStep) return runFinishStep(job, stage, x, message);
    message = job.texts.success;
    return TransferOutcome::Succeeded;
}

TransferOutcome TransferWorker::runFinishStep(TransferJob& job, const PortStage& stage, XferExchange& x,
                                              QString& message) {
    QString said;
    // The status callback refers to `stage`, so the finishing step may use it during this call but
    // must not keep it.
    const bool ok =
        job.finishStep(x, job.state, said, [this, &stage](qint64 value, qint64 total, bool first) {
            // The first report starts the display and is never replaced.
            auto report = [=, this] { emit status(value, total, first); };
            if (first)
                stage.post(report);
            else
                stage.progress(report);
        });
    if (!ok) {
        if (!stage.stopFlag()) message = said;
        return TransferOutcome::Failed;
    }
    // A text set by the step on success replaces the general success text.
    message = said.isEmpty() ? job.texts.success : said;
    return TransferOutcome::Succeeded;
}

// The receiver is the context of both connections, so they end when it is destroyed; label and bar
// must live as long as it does. The bar's range is not set here: to fill up it needs the block
// count as its maximum, which `prepared` brings. Calling this twice for one receiver connects
// everything twice.
void ShowProgressOf(TransferWorker& worker, QObject* receiver, QLabel* label, QProgressBar* bar) {
    QObject::connect(&worker, &TransferWorker::text, receiver, [label, bar](const QString& t) {
        label->setText(t);
        label->show();
        bar->show();
    });
    QObject::connect(&worker, &TransferWorker::progress, receiver,
                     [bar](qint64, qint64, int, double, int blocks) { bar->setValue(blocks); });
}
