/*
 * Sets up a TransferJob that sends a screen file and follows its installation. BuildScreenJob
 * checks the names, loads the bytes, picks the block format and gives the job two steps: prepare
 * settles the block size and gets the printer to accept the start, finishStep sends the end
 * command and may poll the status. Both steps hold copies of the texts and commands built
 * beforehand. They return false with an empty message when the exchange was cancelled, and with a
 * message when something failed.
 */
#include "transfer/ScreenFileJob.h"

#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/XferPackets.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "transfer/FirmwareFormats.h"
#include "transfer/XferBlockSize.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Reads the first four bytes, lowest first; the caller checks that they are there.
uint32_t le32(const QByteArray& b) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[i]);
    return v;
}

} // namespace

// Texts with a "{0}" keep it here; the place is filled when the failing value is known.
ScreenTexts ScreenTexts::Load(ScreenKind kind) {
    ScreenTexts t;
    t.notReady = CurrentLangText("msgPNR");
    t.noSpace = CurrentLangText("mNoSP");
    t.badSize = CurrentLangText("Lang_Xfer_BadBlockSize");
    t.nameRefused = CurrentLangText("Lang_Xfer_BadFileName");
    t.noStatus = CurrentLangText("Lang_Xfer_NoStatus");
    t.statusError =
        CurrentLangText("FormDownloadFont_ErrIO") + "\r\n" + CurrentLangText("Lang_Xfer_StatusError");
    t.finishedNow = "[" + CurrentLangText(WordsOf(kind).finishKey) + "]" +
                    CurrentLangText("_DownloadSuccess") + CurrentLangText("Lang_All_00210081_14");
    t.installed = CurrentLangText("_DownloadSuccess") + "\r\n";
    return t;
}

bool ReadScreenStartAnswer(XferExchange& x, int bytes, int reads, int intervalMs) {
    QByteArray answer;
    // The first read comes without a wait, so `reads` tries mean at most reads - 1 waits.
    for (int i = 0; i < reads && answer.isEmpty(); ++i) {
        if (i > 0 && !x.Wait(intervalMs, AnswerEnd::textUpTo(bytes, 32))) return false;
        answer = x.Read(bytes, 1, 0);
    }
    // An answer that came in pieces: the rest is awaited once more, up to its end byte.
    auto ended = [&] {
        // A byte below 32 ends the answer; without one, it is whole when `bytes` bytes have come.
        for (char c : answer)
            if (uint8_t(c) < 32) return true;
        return answer.size() >= bytes;
    };
    // If 2 of 8 bytes came without an end byte, up to 6 more are awaited, once. Whatever is there
    // afterwards is judged as it is.
    if (!answer.isEmpty() && !ended() &&
        x.Wait(intervalMs, AnswerEnd::textUpTo(bytes - int(answer.size()), 32)))
        answer += x.Read(bytes - int(answer.size()), 1, 0);
    return CheckFirmwareStartAnswer(answer) == StartAnswer::Ok;
}

// Returns true only when a record says the installation is done. A wait that breaks off leaves
// `message` as it was, so the caller can tell it from a failure.
bool PollScreenStatus(XferExchange& x, ScreenStatus& status, const TransferTiming& t,
                      const ScreenTexts& texts, QString& message,
                      const std::function<void(qint64, qint64, bool)>& report) {
    QByteArray pending;
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        // Only the rest of the current record is asked for, so bytes of the next one are not mixed
        // in. With 4 of 5 bytes pending, one is awaited; if it does not come, the 4 are taken as a
        // short record.
        const int need = status.RecordSize() - int(pending.size());
        if (!x.Wait(t.screenPollMs, AnswerEnd::exactly(need))) return false;
        const QByteArray got = x.Read(need, 1, 0);
        // An empty read alone is only silence; the port error tells that the port is lost.
        if (got.isEmpty() && gLastPortError != 0) {
            message = texts.notReady; // the port went away
            return false;
        }
        // Even part of a record restarts the clock: the limit is on silence, not on the length of
        // the installation.
        if (!got.isEmpty()) quiet.restart();
        pending += got;
        QByteArray record;
        // A record shorter than the longest is taken once nothing more comes with the next poll.
        if (pending.size() >= status.RecordSize() ||
            (got.isEmpty() && pending.size() >= status.ShortestRecord()))
            record.swap(pending);
        if (record.isEmpty()) {
            if (quiet.elapsed() >= t.screenStatusSilenceMs) {
                // Rounded up to whole seconds, so 1500 ms is told as 2 and a short limit never as
                // 0.
                message = QString(texts.noStatus)
                              .replace("{0}", QString::number((t.screenStatusSilenceMs + 999) / 1000));
                return false;
            }
            continue;
        }
        const ScreenStatus::Step step = status.Take(record);
        if (step == ScreenStatus::Step::Error) {
            message =
                QString(texts.statusError).replace("{0}", QString::fromLatin1(record.toHex(' ').toUpper()));
            return false;
        }
        // Reported before the check for the end, so the last value is shown too.
        report(status.Value(), status.Total(), status.First());
        if (step == ScreenStatus::Step::Done) return true;
    }
}

bool BuildScreenJob(const ScreenPlan& plan, const TransferTiming& t, TransferJob& job) {
    const int codePage = Codepage::current();
    // Both texts are checked whatever the kind; an empty one passes.
    for (const QString& text : {plan.name, plan.id}) {
        const QString refused = ScreenTextRefusal(text, codePage);
        if (!refused.isEmpty()) {
            ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("Lang_Xfer_BadFileName").replace("{0}", text));
            return false;
        }
    }
    // A picture already built in memory is sent in place of the file, and the path is then not
    // opened.
    if (plan.image.isEmpty()) {
        if (!OpenTransferFile(job.state.gXferData, plan.path)) return false;
    } else {
        job.state.gXferData.SetBytes(plan.image);
    }
    // Taken after loading, because the announcement, the start command, the room check and the
    // status total all rest on the bytes really sent.
    const qint64 size = job.state.gXferData.Size();
    job.state.gXferFileName = plan.name;
    // A first value only; prepare starts the state again with the size settled for this printer.
    job.state.gXferBlockSize = 1024;
    job.countRule = TransferState::CountRule::RoundUp;
    job.atLeastOneBlock = false;
    job.finishWait = false;
    job.timing = t;
    job.texts = XferTexts::Load();
    // The dialog uses numbered blocks even in generation 1. This flag, not plan.generation1, also
    // chooses the end command and the layout of the status records, so the three stay in step.
    const bool packets = plan.generation1 && !plan.dialog;
    job.format = packets ? TransferJob::Format::CrcPackets : TransferJob::Format::NumberedBlocks;
    job.packetHeader = PacketHeader("file");
    job.packetPauseKind = QStringLiteral("DL");
    job.packetPauseMs = plan.fixedBlockPause ? t.screenFixedBlockPauseMs : -1;
    job.readTries = plan.dialog ? t.blockReadTries : t.screenBlockReadTries;
    job.readIntervalMs = plan.dialog ? t.blockReadIntervalMs : t.screenBlockReadIntervalMs;

    const ScreenTexts texts = ScreenTexts::Load(plan.kind);
    const QByteArray name = Codepage::toAnsi(plan.name);
    const QByteArray id = Codepage::toAnsi(plan.id);
    const QString announcement = ScreenAnnouncement(plan.kind, size, plan.name, plan.id);
    const QByteArray start =
        BuildScreenStart(plan.kind, name, size, id, plan.logoDownloadList && !plan.dialog);
    // Captures by value, because the job runs this after BuildScreenJob has returned.
    job.prepare = [=](XferExchange& x, TransferState& s, QString& message) {
        int32_t b = 1024;
        if (plan.dialog) {
            // A negative limit skips the question. Otherwise its value is not used here: the
            // printer's answer decides.
            if (plan.logoCapacityLimit >= 0) {
                // The printer's room for this logo, asked before anything is sent.
                if (!x.Write(BuildGetValArg(CmdWord("lcd_logo_capacity"), id))) {
                    message = texts.notReady;
                    return false;
                }
                if (!x.Wait(t.Pause(gPortString.get(), {}), AnswerEnd::exactly(4))) return false;
                const QByteArray room = x.Read(4, 1, 0);
                if (room.size() != 4) {
                    message = texts.notReady;
                    return false;
                }
                // Room equal to the size is enough. The comparison is in 64 bits, so neither side
                // is cut.
                if (qint64(le32(room)) < size) {
                    message = texts.noSpace;
                    return false;
                }
            }
        } else if (plan.generation1) {
            b = ReadPackLength(1024);
        } else {
            // The version is read only for models in the list; the others pass an empty one.
            const QString version = InVersionReadList(plan.model) ? ReadVersion() : QString();
            b = GetDownloadPacketSize(plan.model, version, [] { return ReadVersionBeta(); });
        }
        // Checked before Start, which divides the file into blocks of this size.
        if (!UsablePacketSize(b)) {
            message = QString(texts.badSize).replace("{0}", QString::number(b));
            return false;
        }
        if (!s.Start(b, TransferState::CountRule::RoundUp)) return false;
        if (packets) {
            const XferOutcome o = x.Announce(announcement, true);
            // A cancel is no fault of the printer, so no message is set for it.
            if (o.result == XferResult::Cancelled) return false;
            if (!o.ok()) message = texts.notReady;
            return o.ok();
        }
        if (start.isEmpty() || !x.Write(start)) {
            // The RFID firmware has no start in this generation: no answer can come.
            message = texts.notReady;
            return false;
        }
        if (!x.Pause(t.screenStartFirstMs)) return false;
        // The second pause is left out for the dialog and for plans with ownStartWait.
        if (!plan.dialog && !plan.ownStartWait && !x.Pause(t.screenStartMoreMs)) return false;
        const int reads = plan.dialog ? t.dialogStartReads : t.screenStartReads;
        if (ReadScreenStartAnswer(x, plan.startReadBytes, reads, t.screenStartIntervalMs)) return true;
        // ReadScreenStartAnswer returns false for a cancel as well as for a bad answer; only the
        // latter gets a message.
        if (!x.Cancelled()) message = texts.notReady;
        return false;
    };
    const QByteArray end = BuildScreenEnd(plan.kind, packets);
    job.finishStep = [=](XferExchange& x, TransferState&, QString& message,
                         const std::function<void(qint64, qint64, bool)>& report) {
        // The dialog's pause comes first, whatever the other flags say; the long pause applies
        // only without packets.
        const int pause = plan.dialog                     ? t.dialogEndPauseMs
                          : plan.longEndPause && !packets ? t.screenLongEndPauseMs
                                                          : t.screenEndPauseMs;
        if (!x.Pause(pause)) return false;
        // Ends as a success without sending the end command; endThenFinish below sends it but does
        // not wait for the status.
        if (plan.finishAtOnce && !packets) {
            message = texts.finishedNow;
            return true;
        }
        if (!x.Write(end)) {
            message = texts.notReady;
            return false;
        }
        if (plan.endThenFinish && !packets) {
            message = texts.finishedNow;
            return true;
        }
        // Made anew for each run, since it counts records and treats the first one apart.
        ScreenStatus status(packets, size);
        if (!PollScreenStatus(x, status, t, texts, message, report)) return false;
        message = texts.installed;
        return true;
    };
    return true;
}
