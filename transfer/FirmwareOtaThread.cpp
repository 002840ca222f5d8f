/*
 * Runs one firmware update over the printer's port. Execute checks the file, closes and reopens
 * the port, lets SendFirmware do the exchange, closes the port again and reports the outcome
 * through the On... calls. SendFirmware asks for the packet size first; in mode 2 it then sends
 * the notice, waits, reopens the port and asks again, because the packets must be cut by the
 * latest answer. The file then goes out packet by packet, the next one only after the last was
 * accepted. Failures travel up as a text in `error`, while a cancel is read from Terminated().
 */
#include "transfer/FirmwareOtaThread.h"

#include "core/XferPackets.h"
#include "printer/mdlDevPrt.h"
#include "transfer/TransferState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Bytes 6 and 21 become "06 15", so an answer with unprintable bytes can still be shown to the
// user.
QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// The search goes on behind each marker, so a "%s" inside an inserted value is not filled in turn.
// Values without a marker are dropped and markers without a value stay: "a%sb%s" with one value
// "1" gives "a1b%s".
QString FillPercentS(const QString& text, const QStringList& values) {
    QString out;
    int from = 0;
    for (const QString& v : values) {
        const int at = int(text.indexOf(QLatin1String("%s"), from));
        if (at < 0) break;
        out += text.mid(from, at - from) + v;
        from = at + 2;
    }
    return out + text.mid(from);
}

// Every key this file passes to Text() is in this list; keep the two in step when a message is
// added.
QStringList TDownFirmwareOtaThread::TextKeys() const {
    return {
        "_Err_FileNotExist",      "Lang_Word_Download",    "Lang_Word_Success",      "Lang_Word_fail",
        "Lang_Word_Exclamation",  "Lang_Word_Space",       "Lang_Word_BreakDown",    "msgRP",
        "Lang_All_00210215_11",   "Lang_All_00210215_13",  "Lang_All_00210215_14",   "Lang_Word_WaitPrtReady",
        "Lang_Word_DownloadFile", "Lang_Xfer_BlockAnswer", "Lang_Xfer_NoAnswer",     "Lang_Xfer_FileUnusable",
        "FormDownloadFont_ErrIO", "Lang_Xfer_EmptyFile",   "Lang_Xfer_BadBlockSize", "Lang_Xfer_BlockFailed"};
}

QString TDownFirmwareOtaThread::FailureText(const QString& error) const {
    QString t = Text("Lang_Word_Download") + Text("Lang_Word_fail") + Text("Lang_Word_Exclamation") +
                Text("Lang_Word_Space") + Text("msgRP");
    if (!error.isEmpty()) t += Text("Lang_Word_Space") + error;
    return t;
}

// {0} is replaced before {1}, so braces inside `why` are left as they are. The callers count
// `packet` from 0, while the step log counts from 1.
QString TDownFirmwareOtaThread::FailedText(int packet, const QString& why) const {
    return Text("Lang_Xfer_BlockFailed").replace("{0}", QString::number(packet)).replace("{1}", why);
}

// Shows the raw bytes of a refusal, or the "no answer" text when there are none.
QString TDownFirmwareOtaThread::AnswerText(int packet, const QByteArray& answer) const {
    return Text("Lang_Xfer_BlockAnswer")
        .replace("{0}", QString::number(packet))
        .replace("{1}", answer.isEmpty() ? Text("Lang_Xfer_NoAnswer") : hex(answer));
}

void TDownFirmwareOtaThread::Execute() {
    StepLog(QString());
    StepLog(QStringLiteral("****************************************"));
    if (!QFileInfo(FileName).isFile()) {
        OnText(Text("_Err_FileNotExist"));
        OnOperation(OpInfo.ProgressVisible, OpInfo.True);
        OnOperation(OpInfo.LabelVisible, OpInfo.True);
        return;
    }
    OnLabelVisible(true);
    // An empty file gives no packet: refused before the printer is told to restart for it.
    if (QFileInfo(FileName).size() == 0) {
        OnText(Text("Lang_Xfer_EmptyFile").replace("{0}", QDir::toNativeSeparators(FileName)));
        return;
    }
    OnText(QString());
    OnOperation(OpInfo.ProgressVisible, OpInfo.True);
    OnProgress(0);

    QString portError;
    StepLog(QStringLiteral("Action:关闭端口:,Step:Before,Res:..."));
    // The port is closed before it is opened, so the exchange starts on a fresh connection instead
    // of one left from earlier work.
    Device->ClosePortEx(portError, false);
    StepLog(QStringLiteral("Action:打开端口:,Step:Before,Res:..."));
    if (!Device->OpenPortEx(portError, false)) {
        StepLog(QStringLiteral("  Action:打开端口:,Step:Before,Res:失败"));
        // Said, not only logged: an update that did not start must not look like one that runs.
        OnText(FailureText(portError));
        return;
    }
    StepLog(QStringLiteral("  Action:打开端口:,Step:Before,Res:成功"));

    QString error;
    const bool ok = SendFirmware(Mode, error);
    StepLog(ok ? QStringLiteral("Action:...,Step:before,Res:...,固件更新成功")
               : QStringLiteral("Action:...,Step:before,Res:...,固件更新失败"));
    StepLog(QStringLiteral("Action:关闭端口:,Step:Before,Res:..."));
    // Closed before the cancel test below, so that a cancelled run gives the port back as well.
    Device->ClosePortEx(portError, false);
    if (Terminated()) return; // the frame writes the cancel text
    if (ok) {
        OnText(Text("Lang_Word_Download") + Text("Lang_Word_Success") + Text("Lang_Word_Exclamation"));
        OnProgress(0);
        OnOperation(OpInfo.ProgressVisible, OpInfo.False);
    } else {
        OnText(FailureText(error));
    }
}

// The request is written once, then read up to Timing.packLengthReads times; the first non-empty
// answer decides. A failed write, silence or a cancel falls through to 1024.
int64_t TDownFirmwareOtaThread::QueryPackLength(XferExchange& x) {
    QByteArray frame;
    Device->BuildGetPackLengthCmd(frame);
    if (x.Write(frame)) {
        for (int i = 0; i < Timing.packLengthReads && !Terminated(); ++i) {
            const QByteArray a = x.Read(4, 1, [this](int) { return Timing.packLengthIntervalMs; });
            if (a.isEmpty()) {
                StepLog(QStringLiteral("Action:获取分包大小,Step:after,Res:失败(Res:%1)(Len:0)")
                            .arg(int(gLastPortError)));
                continue;
            }
            uint32_t v = 0;
            // The answer is little-endian, so the last byte is taken first. Fewer than 4 bytes are
            // accepted too and count as the low ones.
            for (int k = int(a.size()) - 1; k >= 0; --k)
                v = (v << 8) | uint8_t(a[k]);
            // Clears the low ten bits: 5000 becomes 4096, and 1000 becomes 0, for which the line
            // below returns 1024.
            const int64_t size = v & ~1023u;
            StepLog(QStringLiteral("Action:获取分包大小,Step:after,Res:成功(分包大小为:%1)").arg(size));
            return size > 0 ? size : 1024;
        }
    }
    return 1024;
}

bool TDownFirmwareOtaThread::SendNotice(XferExchange& x, bool again) {
    const QString action =
        again ? QStringLiteral("Action:再次下发\"通知\"指令") : QStringLiteral("Action:下发\"通知\"指令");
    StepLog(action + ",Step:before,Res:...");
    QByteArray notice;
    Device->BuildEnterOtaCmd(notice);
    const bool written = x.Write(notice);
    StepLog(action + (written ? ",Step:after,Res:成功,Res=" : ",Step:after,Res:失败,Res=") +
            QString::number(int(gLastPortError)));
    return written;
}

bool TDownFirmwareOtaThread::SendFirmware(int mode, QString& error) {
    TransferState s;
    QString why;
    if (!s.gXferData.OpenFile(FileName, why)) {
        error = Text("Lang_Xfer_FileUnusable").replace("{0}", why);
        return false;
    }
    XferExchange x = Exchange();
    StepLog(QStringLiteral("Action:获取分包大小,Step:before,Res:..."));
    OnText(Text("Lang_All_00210215_11"));
    // Not const: mode 2 asks again after reopening the port, and the lambda below refers to `b`,
    // so it checks whichever value is current.
    int64_t b = QueryPackLength(x);
    StepLog(QStringLiteral("Action:分包大小相关,Step:...,Res:实际使用分包大小:%1").arg(b));
    // A garbage size is refused before the printer is told to restart, as the main window refuses it.
    auto unusable = [&] {
        if (UsablePacketSize(b)) return false;
        error = Text("Lang_Xfer_BadBlockSize").replace("{0}", QString::number(b));
        return true;
    };
    if (unusable()) return false;

    if (mode == 2) {
        OnText(Text("Lang_All_00210215_13"));
        if (SendNotice(x, false)) OnText(Text("Lang_All_00210215_14"));
        const int d = std::max(0, Timing.otaDelayMs);
        StepLog(QStringLiteral("Action:等待%1毫秒,Step:before,Res:...").arg(d));
        // The first of two waits of the same length d. A false here ends the run with `error`
        // still empty.
        if (!x.Pause(d)) return false;
        // The second wait says how long the printer has been given so far.
        QElapsedTimer clock;
        clock.start();
        QString shown;
        // The time left is taken from the clock rather than by adding up pauses, so slow redrawing
        // does not lengthen the wait. Each pause is at least 1 ms and never longer than what is
        // left, and the text is sent only when its whole second changes.
        for (qint64 left = d; left > 0; left = d - clock.elapsed()) {
            const QString t =
                FillPercentS(Text("Lang_Word_WaitPrtReady"), {QString::number(clock.elapsed() / 1000)});
            if (t != shown) OnText(shown = t);
            if (!x.Pause(int(std::min<qint64>(left, std::max(1, Timing.waitTextMs))))) return false;
        }
        StepLog(QStringLiteral("Action:等待%1毫秒,Step:after,Res:...").arg(d));
        StepLog(QStringLiteral("Action:关闭端口,Step:before,Res:..."));
        QString portError;
        Device->ClosePortEx(portError, false);
        // With reopenTries at 3 the port is tried three times with two pauses between. The last
        // port error stays in `error` for the user.
        for (int failures = 0;;) {
            if (Terminated()) return false;
            StepLog(QStringLiteral("Action:打开端口,Step:before,Res:..."));
            if (Device->OpenPortEx(portError, false)) break;
            StepLog(QStringLiteral("Action:打开端口,Step:after,Res:失败"));
            error = portError;
            if (++failures >= Timing.reopenTries) return false;
            if (!x.Pause(Timing.reopenIntervalMs)) return false;
        }
        // Removes the message of an earlier failed try, which no longer applies.
        error.clear();
        StepLog(QStringLiteral("Action:打开端口,Step:after,Res:成功"));
        StepLog(QStringLiteral("Action:再次获取分包大小,Step:before,Res:..."));
        b = QueryPackLength(x);
        StepLog(QStringLiteral("Action:分包大小相关,Step:...,Res:实际使用分包大小:%1").arg(b));
        if (unusable()) return false;
        // The result is only logged: a failed second notice does not stop the transfer here.
        SendNotice(x, true);
        StepLog(QStringLiteral("Action:等待500毫秒,Step:before,Res:..."));
        if (!x.Pause(Timing.afterNoticeMs)) return false;
    }

    // Rounding up gives the remainder a packet of its own: 10000 bytes at 4096 make 3 packets, the
    // last of 1808 bytes.
    s.Start(int32_t(b), TransferState::CountRule::RoundUp);
    const int count = s.gXferBlockCount;
    // The bar counts packets, not bytes; OnProgress(j + 1) below uses the same unit.
    OnProgressMax(count);
    StepLog(QStringLiteral("Action:...,Step:before,Res:...,分包数:%1").arg(count));
    const QByteArray header = PacketHeader("ota");
    const QString name = QFileInfo(FileName).fileName();
    const QString sizeKb = QString::number(s.gXferFileSize / 1024);
    qint64 sent = 0;
    for (int j = 0; j < count; ++j) {
        const int n = s.NextLength();
        const QByteArray slice = s.gXferData.Read(s.gXferOffset, n);
        // A short read means the file no longer yields the bytes the packet count was based on, so
        // nothing of this slice is sent.
        if (slice.size() != n) {
            error = Text("Lang_Xfer_FileUnusable").replace("{0}", FileName);
            return false;
        }
        // Built once outside the attempt loop: every repeat carries the same offset and bytes.
        const QByteArray packet =
            BuildCrcDataPacket(header, uint32_t(s.gXferOffset), slice.constData(), uint32_t(n));
        const bool last = j + 1 == count;
        QByteArray answer;
        bool accepted = false;
        // Only an answer other than an acceptance leads to another attempt. A failed write or a
        // missing answer ends the transfer at once.
        for (int attempt = 0; attempt < Timing.otaAttempts && !accepted; ++attempt) {
            if (Terminated()) return false;
            StepLog(QStringLiteral("Action:下发固件数据,Step:before,Res:...,这是第几个分包:%1").arg(j + 1));
            if (!x.Write(packet)) {
                error =
                    Text("FormDownloadFont_ErrIO") + Text("Lang_Word_Space") + FailedText(j, x.PortError());
                return false;
            }
            // Counted on the first attempt only, otherwise repeats would push the shown amount
            // past the file size.
            if (attempt == 0) sent += n;
            if (last) {
                // The last packet has its own number of reads and a longer wait before the first,
                // given by lastAnswerFirstMs on top of the usual interval.
                answer = x.Read(kPacketAckSize, Timing.lastAnswerReads, [this](int read) {
                    return read == 0 ? Timing.lastAnswerFirstMs + Timing.lastAnswerIntervalMs
                                     : Timing.lastAnswerIntervalMs;
                });
            } else {
                // The wait grows with the read number: with a step of 10 ms, read 3 waits 30 ms.
                answer = x.Read(kPacketAckSize, Timing.otaAnswerReads,
                                [this](int read) { return read * Timing.otaAnswerStepMs; });
            }
            // Tested before the length, so that a wait cut short by a cancel is not reported as a
            // silent printer.
            if (Terminated()) return false;
            if (answer.size() < kPacketAckSize) {
                const QString why = x.AnswerMissing(answer, kPacketAckSize);
                if (Terminated()) return false;
                error = FailedText(j, why);
                return false;
            }
            OnProgressText(
                FillPercentS(Text("Lang_Word_DownloadFile"), {name, sizeKb, QString::number(sent / 1024)}));
            StepLog(QStringLiteral("Action:...,Step:before,Res:...,接受到正确的反馈"));
            accepted = CheckPacketAck(answer) == AckCheck::Accepted;
        }
        // A packet the printer refused at every attempt is not in the printer: the update failed.
        if (!accepted) {
            error = AnswerText(j, answer);
            return false;
        }
        OnProgress(j + 1);
        // The offset moves only after acceptance; the next NextLength and Read start from it.
        s.Advance(n);
    }
    return true;
}
