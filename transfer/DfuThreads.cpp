/*
 * Carries an image to the printer through one shared exchange, RunDfuExchange, which writes a log
 * line around each step and returns a DfuOutcome. Two worker threads use it: one streams the body
 * of a firmware file in chunks, the other writes an environment image held in memory under a head
 * it builds itself. They hand over their own labels, a sendBody callback and a cancel test. Each
 * opens the port first, closes it after the exchange and then turns the outcome into a text. A
 * cancelled run gives no result text.
 */
#include "transfer/DfuThreads.h"

#include "app/mdlQarnVar.h"
#include "printer/mdlDevPrt.h"
#include "transfer/FirmwareFormats.h"
#include "transfer/TransferState.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The step-log words of one of the two users of the exchange.
struct DfuLabels {
    const char* request; // what do "dfu" asks for
    const char* head;    // how the head is named
    const char* headTag; // ERRNO of a missing head answer
    const char* body;    // how the image is named in the verdict lines
    const char* verdictTag;
};
const DfuLabels kFirmwareLabels{"下载固件", "下发Head", "20190917_085101", "下发Body", "20190917_085101"};
const DfuLabels kEnvLabels{"下载环境变量", "下发Crc和长度", "20190915_110001", "下发环境变量数据",
                           "20190915_111401"};

// Tells where the exchange stopped. Done means only that a verdict byte was read, not that the
// printer accepted the image, so both callers also compare the verdict with 0.
enum class DfuStep { Done, DfuNotSent, NoHeadAnswer, WriteFailed, NoVerdict, Cancelled };
struct DfuOutcome {
    DfuStep step = DfuStep::Done;
    // Holds 0xFF while no verdict has been read. A printer could send 255 too, so `step` has to be
    // looked at before this value means anything.
    uint8_t verdict = 0xFF;
    QString why; // what the link did when a write failed or an answer did not come
};

QString str(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The exchange on the open port: do "dfu", the head and its one-byte answer,
// the image (written by `sendBody`, false on a failed write or a cancel), and
// the verdict, read at once and then up to 4 more times a pause apart.
DfuOutcome RunDfuExchange(XferExchange& x, TDevPrt& dev, const QByteArray& head, const TransferTiming& timing,
                          const DfuLabels& l, const std::function<bool()>& sendBody,
                          const std::function<bool()>& terminated,
                          const std::function<void(const QString&)>& log) {
    log(str("Action:准备下发请求指令 dfu([") + str(l.request) + str("]请求指令):"));
    // Only a return of 1 counts as sent. Anything else ends the exchange before the head goes out.
    if (dev.EnterDfu(true) != 1) {
        log(str("  Action:下发请求指令 dfu([") + str(l.request) + str("]请求指令):,Res:失败"));
        return {DfuStep::DfuNotSent, 0xFF, {}};
    }
    log(str("  Action:下发请求指令 dfu([") + str(l.request) + str("]请求指令):,Res:成功"));
    // The pause keeps the command and the head apart. A false return is taken as a cancel, not as
    // a time-out.
    if (!x.Pause(timing.dfuPauseMs)) return {DfuStep::Cancelled, 0xFF, {}};

    log(str("Action:") + str(l.head) + ":,Step:Before,Res:...");
    const bool written = x.Write(head);
    log(str("  Action:") + str(l.head) + ":,Step:After,Res:" + QString::number(int(gLastPortError)));
    if (!written) return {DfuStep::WriteFailed, 0xFF, x.PortError()};
    log(str("Action:获取回复-") + str(l.head) + ":,Step:Before,Res:...");
    // Only a cancel is expected to make this wait fail. An answer that did not come in time shows
    // in the next step, as an empty read.
    if (!x.Wait(timing.dfuPauseMs, AnswerEnd::exactly(1))) return {DfuStep::Cancelled, 0xFF, {}};
    const QByteArray headAnswer = x.Read(1, 1, 0);
    const QString readLine = ",Step:After,Res:" + QString::number(int(gLastPortError)) +
                             ",ReadedLen:" + QString::number(headAnswer.size());
    if (headAnswer.isEmpty()) {
        log(str("Action:获取回复-") + str(l.head) + readLine + ",ERRNO:" + str(l.headTag));
        // The cancel test runs before and after AnswerMissing. A cancel that arrives while the
        // link is being examined is then still reported as a cancel, not as a missing answer.
        if (terminated()) return {DfuStep::Cancelled, 0xFF, {}};
        const QString why = x.AnswerMissing(headAnswer, 1);
        return {terminated() ? DfuStep::Cancelled : DfuStep::NoHeadAnswer, 0xFF, why};
    }
    // The value of the head's answer is not examined: the verdict tells.
    log(str("Action:获取回复-") + str(l.head) + ":" + readLine +
        ",response[0]:" + QString::number(uint8_t(headAnswer[0])));

    // sendBody gives the same false for a failed write and for a cancel, so terminated() has to
    // tell the two apart.
    if (!sendBody()) return {terminated() ? DfuStep::Cancelled : DfuStep::WriteFailed, 0xFF, x.PortError()};

    // Pass 0 reads without waiting and each later pass waits first, so 5 reads include at most 4
    // intervals. A false wait is a cancel, as above.
    for (int i = 0; i < timing.verdictReads; ++i) {
        if (terminated()) return {DfuStep::Cancelled, 0xFF, {}};
        if (i > 0 && !x.Wait(timing.verdictIntervalMs, AnswerEnd::exactly(1)))
            return {DfuStep::Cancelled, 0xFF, {}};
        log(str("Action:获取回复第%1次-").arg(i + 1) + str(l.body) + ":,Step:Before,Res:...");
        const QByteArray v = x.Read(1, 1, 0);
        const QString line = ",Step:After,Res:" + QString::number(int(gLastPortError)) +
                             ",ReadedLen:" + QString::number(v.size());
        if (!v.isEmpty()) {
            log(str("  Action:获取回复-") + str(l.body) + ":" + line +
                ",response[0]:" + QString::number(uint8_t(v[0])));
            // One byte ends the loop whatever its value is. A refusal is not read again, and the
            // caller judges the value.
            return {DfuStep::Done, uint8_t(v[0]), {}};
        }
        log(str("  Action:获取回复-") + str(l.body) + line + ",ERRNO:" + str(l.verdictTag));
        if (gLastPortError != 0) break; // a lost link answers nothing more
    }
    // A cancel takes precedence over a missing verdict, here and again once AnswerMissing has
    // returned.
    if (terminated()) return {DfuStep::Cancelled, 0xFF, {}};
    const QString why = x.AnswerMissing({}, 1);
    return {terminated() ? DfuStep::Cancelled : DfuStep::NoVerdict, 0xFF, why};
}

// Two upper-case digits with a leading zero: 10 gives "0A".
QString hexByte(uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Reads the file through an XferData of its own, so the caller has to open the file again to send
// it. A file of exactly 76 bytes passes the length test when its head says 0. The loop then does
// not run, and the head's CRC must be 0.
bool IsDfuType1File(const QString& path) {
    XferData data;
    QString why;
    if (!data.OpenFile(path, why) || data.Size() < kDfuHeadSize) return false;
    const DfuHeadFields head = ParseDfuHead(data.Read(0, kDfuHeadSize));
    // Both sides are compared as signed 64-bit numbers. With the 76-byte head, a file of 1,000,076
    // bytes needs a head length of 1,000,000.
    if (int64_t(head.length) != int64_t(data.Size()) - kDfuHeadSize) return false;
    uint32_t crc = 0;
    // The body is read 1 MiB at a time and the running CRC is carried from piece to piece, so a
    // large file need not be in memory at once.
    for (int64_t at = kDfuHeadSize; at < data.Size(); at += 1 << 20) {
        const QByteArray chunk = data.Read(at, 1 << 20);
        if (chunk.isEmpty()) return false;
        crc = StandardCrc32Update(crc, chunk);
    }
    return crc == head.crc;
}

// ---- firmware of type 1 ----

QStringList TDFUType1Thread::TextKeys() const {
    // Holds every key that Execute passes to Text(). A new Text() call there needs its key added
    // here.
    return {"_Err_FileNotExist",
            "Lang_All_00210082_11",
            "Lang_All_00210082_20",
            "Lang_Word_Download",
            "Lang_Word_Success",
            "Lang_Word_fail",
            "Lang_Word_Exclamation",
            "Lang_Word_Space",
            "Lang_Word_BreakDown",
            "msgSRP",
            "msgRP",
            "Lang_Fw_BadDfuFile",
            "Lang_Fw_Verdict",
            "Lang_Xfer_NoAnswer",
            "FormDownloadFont_ErrIO",
            "Lang_Xfer_EmptyFile"};
}

// Checks the file before the port is opened, so a missing, empty or badly described file costs no
// port traffic. Once the port is open, each way out closes it.
void TDFUType1Thread::Execute() {
    if (!QFileInfo(FileName).isFile()) {
        OnText(Text("_Err_FileNotExist"));
        OnOperation(OpInfo.ProgressVisible, OpInfo.True);
        OnOperation(OpInfo.LabelVisible, OpInfo.True);
        return;
    }
    if (Terminated()) return;
    OnLabelVisible(true);
    if (QFileInfo(FileName).size() == 0) {
        OnText(Text("Lang_Xfer_EmptyFile").replace("{0}", QDir::toNativeSeparators(FileName)));
        return;
    }
    // Nothing goes out for a file whose head does not describe it.
    if (!IsDfuType1File(FileName)) {
        OnText(Text("Lang_Fw_BadDfuFile"));
        return;
    }
    XferData file;
    QString why;
    if (!file.OpenFile(FileName, why)) {
        OnText(Text("Lang_Fw_BadDfuFile"));
        return;
    }
    OnText(QString());
    OnOperation(OpInfo.ProgressVisible, OpInfo.True);
    OnProgress(0);

    StepLog(QStringLiteral("Action:打开端口:,Step:Before,Res:..."));
    if (!Device->OpenPort(true)) {
        StepLog(QStringLiteral("  Action:打开端口:,Step:Before,Res:失败"));
        return;
    }
    StepLog(QStringLiteral("  Action:打开端口:,Step:Before,Res:成功"));

    const int64_t size = file.Size();
    // Counts from the start of the file, head included. The progress text therefore begins at the
    // head's size and reaches the file size when the last chunk has gone.
    int64_t written = kDfuHeadSize;
    auto progressText = [&] { return TQarnVar::FormatProgressTemplate(ProgressTemplate, written, size); };
    XferExchange x = Exchange();
    // The body in chunks of 1024 bytes, the last as it is (not padded); read from the file in larger pieces.
    QByteArray piece;
    int64_t pieceAt = 0;
    // Returns the next n bytes at `written` and refills `piece` when the range runs past its end.
    // The first call reads 65536 bytes from offset 76, which serve 64 chunks. The next chunk
    // starts at 65612, where the piece ends, and loads a new one. A short read gives a short
    // chunk, which sendBody refuses by its size.
    auto chunk = [&](int n) {
        if (written + n > pieceAt + piece.size()) {
            pieceAt = written;
            piece = file.Read(written, 1 << 16);
        }
        return piece.mid(int(written - pieceAt), n);
    };
    auto sendBody = [&]() -> bool {
        // A body of 2500 bytes gives 2 full chunks and a rest of 452, so the bar's maximum is 3.
        const int64_t body = size - kDfuHeadSize;
        const int full = int(body / 1024);
        const int rest = int(body % 1024);
        OnProgressMax(full + (rest > 0 ? 1 : 0));
        for (int k = 0; k < full; ++k) {
            if (Terminated()) return false;
            const QByteArray c = chunk(1024);
            if (c.size() != 1024 || !x.Stream(c)) return false;
            // Moved on only after the chunk has gone, because chunk() reads from this position and
            // a failure text shows it as the amount sent.
            written += 1024;
            OnProgressText(progressText());
            OnProgress(k + 1);
        }
        if (Terminated()) return false;
        if (rest > 0) {
            const QByteArray c = chunk(rest);
            if (c.size() != rest || !x.Stream(c)) return false;
            written += rest;
            OnProgressText(progressText());
        }
        return true;
    };
    const DfuOutcome o = RunDfuExchange(
        x, *Device, file.Read(0, kDfuHeadSize), Timing, kFirmwareLabels, sendBody,
        [this] { return Terminated(); }, [](const QString& line) { StepLog(line); });
    // The cancel case leaves here, so the text code below deals only with finished or failed runs.
    if (o.step == DfuStep::Cancelled) {
        Device->ClosePort(false);
        return; // the window writes the cancel text
    }
    // Both tests are needed: a verdict other than 0 also arrives with the step Done.
    const bool success = o.step == DfuStep::Done && o.verdict == 0;
    // The reset has to come before ClosePort, while the port is still open. A failed update is not
    // followed by a reset.
    if (success) Device->ResetPrinter(false);
    StepLog(QStringLiteral("Action:关闭端口:,Step:Before,Res:..."));
    Device->ClosePort(true);

    if (o.step == DfuStep::DfuNotSent) {
        OnText(Text("Lang_All_00210082_11") + Text("Lang_All_00210082_20"));
        return;
    }
    const QString head = Text("Lang_Word_Download") +
                         (success ? Text("Lang_Word_Success") : Text("Lang_Word_fail")) +
                         Text("Lang_Word_Exclamation") + Text("Lang_Word_Space");
    if (success) {
        OnText(head + Text("msgSRP") + progressText());
        OnProgress(0);
        OnOperation(OpInfo.ProgressVisible, OpInfo.False);
        return;
    }
    // A verdict is shown as its hex byte and a failed write as the I/O text with the link's
    // reason, if there is one. The last branch serves NoHeadAnswer and NoVerdict and falls back to
    // the no-answer text.
    QString detail;
    if (o.step == DfuStep::Done)
        detail = Text("Lang_Fw_Verdict").replace("{0}", hexByte(o.verdict));
    else if (o.step == DfuStep::WriteFailed)
        detail =
            Text("FormDownloadFont_ErrIO") + (o.why.isEmpty() ? QString() : Text("Lang_Word_Space") + o.why);
    else
        detail = o.why.isEmpty() ? Text("Lang_Xfer_NoAnswer") : o.why;
    OnText(head + Text("msgRP") + progressText() + Text("Lang_Word_Space") + detail);
}

// ---- environment image ----

QStringList TEnvImageThread::TextKeys() const {
    return {"Lang_Word_Download",   "Lang_Word_Success",   "Lang_Word_fail",     "Lang_Word_Exclamation",
            "Lang_Word_Space",      "Lang_Fw_Verdict",     "Lang_Xfer_NoAnswer", "FormDownloadFont_ErrIO",
            "Lang_All_00210082_11", "Lang_All_00210082_20"};
}

// Returns a copy made under the lock, so the caller can keep it while the worker goes on.
TEnvImageThread::Outcome TEnvImageThread::Result() const {
    std::lock_guard lk(m_mutex);
    return m_outcome;
}

void TEnvImageThread::finish(bool success, const QString& message) {
    std::lock_guard lk(m_mutex);
    // The three fields are replaced together under the lock, so a reader cannot see `done` with
    // the message of an earlier run.
    m_outcome = {true, success, message};
}

void TEnvImageThread::ClearResult() {
    std::lock_guard lk(m_mutex);
    m_outcome = {};
}

void TEnvImageThread::Execute() {
    StepLog(QStringLiteral("Action:打开端口:,Step:Before,Res:..."));
    if (!Device->OpenPort(true)) {
        StepLog(QStringLiteral("  Action:打开端口:,Step:Before,Res:失败"));
        finish(false, {}); // the open-port box has said it
        return;
    }
    StepLog(QStringLiteral("  Action:打开端口:,Step:Before,Res:成功"));
    XferExchange x = Exchange();
    // The CRC and the length are taken from Image as it is now, and sendBody sends the same member
    // later. Image must not change while the worker runs, or the head no longer describes it.
    const QByteArray head = BuildDfuHead(StandardCrc32(Image), uint32_t(Image.size()), kEnvImageType);
    // The image goes out in a single Write, without the cancel test between chunks that the
    // firmware thread has.
    auto sendBody = [&]() -> bool {
        StepLog(QStringLiteral("Action:下发环境变量数据:,Step:Before,Res:..."));
        const bool ok = x.Write(Image);
        StepLog(QStringLiteral("  Action:下发环境变量数据:,Step:After,Res:") +
                QString::number(int(gLastPortError)));
        return ok;
    };
    const DfuOutcome o = RunDfuExchange(
        x, *Device, head, Timing, kEnvLabels, sendBody, [this] { return Terminated(); },
        [](const QString& line) { StepLog(line); });
    const bool success = o.step == DfuStep::Done && o.verdict == 0;
    StepLog(success ? QStringLiteral("Action:判定下载环境变量是否成功:,Step:Before,Res:成功")
                    : QStringLiteral("Action:判定下载环境变量是否成功:,Step:Before,Res:失败"));
    StepLog(QStringLiteral("Action:关闭端口:,Step:Before,Res:..."));
    Device->ClosePort(o.step != DfuStep::Cancelled);
    // A cancelled run leaves the outcome as it was before the start. After ClearResult `done` is
    // therefore still false.
    if (o.step == DfuStep::Cancelled) return;

    QString text = Text("Lang_Word_Download") +
                   (success ? Text("Lang_Word_Success") : Text("Lang_Word_fail")) +
                   Text("Lang_Word_Exclamation");
    switch (o.step) {
    case DfuStep::Done:
        if (!success)
            text += Text("Lang_Word_Space") + Text("Lang_Fw_Verdict").replace("{0}", hexByte(o.verdict));
        break;
    case DfuStep::DfuNotSent:
        text += Text("Lang_Word_Space") + Text("Lang_All_00210082_11") + Text("Lang_All_00210082_20");
        break;
    case DfuStep::WriteFailed:
        text += Text("Lang_Word_Space") + Text("FormDownloadFont_ErrIO");
        if (!o.why.isEmpty()) text += Text("Lang_Word_Space") + o.why;
        break;
    // Reached for NoHeadAnswer and NoVerdict, since Cancelled has returned above.
    default:
        text += Text("Lang_Word_Space") + (o.why.isEmpty() ? Text("Lang_Xfer_NoAnswer") : o.why);
        break;
    }
    // Set last, after the port has been closed, so whoever finds `done` true also finds this run
    // finished with the port.
    finish(success, text);
}
