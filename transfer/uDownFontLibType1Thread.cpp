/*
 * Sends a font library file to the printer from a background job and reports on it through
 * signals. Resume starts the job, and Execute checks the file, opens the device port, gets the
 * printer's consent, sends the packets one after another and closes the port before it reports the
 * end. Helpers return false both when they fail and when they are stopped; an error text left
 * empty makes the end report the general failure text. Reports go through m_stage, which is set
 * while the job's function runs, so the reporting helpers may be called from inside it only.
 */
#include "transfer/uDownFontLibType1Thread.h"

#include "app/mdlQarnVar.h"
#include "core/DebugLog.h"
#include "core/XferPackets.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/XferExchange.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// The object text has priority; the language file is asked when that comes back empty.
QString word(const char* key) {
    const QString k = QString::fromLatin1(key);
    QString t = LangObjectText(k);
    if (t.isEmpty()) t = GetLangText(gLangFileName, gLangId, k);
    // The language files keep a bare blank between two 1s.
    if (k == QLatin1String("Lang_Word_Space")) t.remove('1');
    return t;
}

XferOutcome outcome(XferResult r, int index, QByteArray answer = {}, QString why = {}) {
    return {r, index, std::move(answer), std::move(why)};
}

// The keys of the coalesced reports: the bar's position and the memo's batch.
enum ReportKey { kPositionKey = 1, kMemoKey };

// Writes of one packet while its answer comes whole but wrong.
constexpr int kPacketTries = 4;

} // namespace

TFontLibTexts TFontLibTexts::Load() {
    TFontLibTexts t;
    t.openPortSucc = word("Lang_OpenPortSucc");
    t.openPortFail = word("Lang_OpenPortFail1");
    t.notAllowed = word("Lang_PrtIsNotAllowDFontLib");
    t.allowed = word("Lang_PrtIsAllowDFontLib");
    t.notReceived = word("Lang_ResponseOfPrtNotRecv");
    t.fileNotExist = word("_Err_FileNotExist");
    t.restart = word("msgRP");
    t.download = word("Lang_Word_Download");
    t.space = word("Lang_Word_Space");
    t.success = word("Lang_Word_Success");
    t.fail = word("Lang_Word_fail");
    t.exclamation = word("Lang_Word_Exclamation");
    t.xfer = XferTexts::Load();
    return t;
}

// The texts are read here once and kept in m_texts, so the job itself looks up none of these words
// while it runs.
TDownFontLibType1Thread::TDownFontLibType1Thread(QObject* parent)
    : QObject(parent), m_texts(TFontLibTexts::Load()), m_job(new PortJob(this)) {
    connect(m_job, &PortJob::ended, this, [this] { emit Terminated(); });
}

TDownFontLibType1Thread::~TDownFontLibType1Thread() {
    // The job's function uses this object's members, so it must have ended before they are
    // destroyed.
    m_job->stopAndWait();
}

bool TDownFontLibType1Thread::Resume() {
    // An owner's device is kept; the application's one fills in only for null, and then stays set
    // for later runs.
    if (!Device && gQarnVar) Device = gQarnVar->DevPrt;
    m_succeeded = false;
    {
        std::lock_guard lk(m_memoMutex);
        m_memo.clear();
    }
    return m_job->start(QStringLiteral("ERRNO:20190925_182502"), [this](const PortStage& stage) {
        // The stage belongs to this run, so the pointer is cleared again once the last memo batch
        // is posted.
        m_stage = &stage;
        Execute(stage.stopFlag());
        // The last lines, also those of a stopped download, whose batches were dropped.
        stage.post([this] { handMemoOver(); });
        m_stage = nullptr;
    });
}

void TDownFontLibType1Thread::post(std::function<void()> f) {
    m_stage->post(std::move(f));
}
void TDownFontLibType1Thread::text(const QString& t) {
    // The text is captured by value because the call runs later on the window's thread, when the
    // caller's string may be gone.
    post([this, t] { emit ReportText(t); });
}
void TDownFontLibType1Thread::labelVisible(bool visible) {
    post([this, visible] { emit ReportLabelVisible(visible); });
}
void TDownFontLibType1Thread::position(int p) {
    // Positions share one key, so a newer one replaces a position not shown yet. That loses
    // nothing, as each value is absolute.
    m_stage->progress(kPositionKey, [this, p] { emit ReportProgress(p); });
}
void TDownFontLibType1Thread::maximum(int m) {
    post([this, m] { emit ReportProgressMax(m); });
}
void TDownFontLibType1Thread::operation(const QString& name, const QString& value) {
    post([this, name, value] { emit ReportOperation(name, value); });
}

// Lines go into m_memo under the lock and the coalesced call carries none of them. A dropped call
// therefore loses no line: the next one empties the whole list.
void TDownFontLibType1Thread::memo(const QString& name, const QString& value) {
    {
        std::lock_guard lk(m_memoMutex);
        m_memo.emplace_back(name, value);
    }
    m_stage->progress(kMemoKey, [this] { handMemoOver(); });
}

void TDownFontLibType1Thread::handMemoOver() {
    // One batch hands over every line written so far, in order.
    std::vector<std::pair<QString, QString>> batch;
    {
        // The swap keeps the lock short, and the signals go out after it is released, so the
        // worker can add lines while the receivers handle this batch.
        std::lock_guard lk(m_memoMutex);
        batch.swap(m_memo);
    }
    // The closing call of a run can find that an earlier batch took everything.
    if (batch.empty()) return;
    QList<QPair<QString, QString>> operations;
    operations.reserve(qsizetype(batch.size()));
    for (const auto& [n, v] : batch) {
        emit ReportOperation(n, v);
        operations.append({n, v});
    }
    emit ReportOperations(operations);
}

void TDownFontLibType1Thread::Terminate() {
    m_job->cancel();
}

void TDownFontLibType1Thread::ReportDebugOperation(const QString& name, const QString& value) {
    if (IsDebugMode()) memo(name, value);
}

bool TDownFontLibType1Thread::wait(int ms, int bytes, const std::atomic<bool>& stop) {
    // Device is not checked here; Execute gets this far only with a device set.
    return WaitAnswerSliced(Device->Handle.load(), ms, AnswerEnd::exactly(bytes), stop, Timing.sliceMs);
}

// Asks the printer to accept the download, at most twice. An answer other than "OK", a single byte
// included, counts as a refusal and is asked again; a failed write or no answer ends it at once.
// When stopped, it returns false and leaves error as it was.
bool TDownFontLibType1Thread::startCommand(TDevPrt& dev, const std::atomic<bool>& stop, QString& error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (stop) return false;
        PrtDiscardStaleInputOn(dev.Handle.load());
        if (dev.SendDo(dev.WFontDownloadQuick, false) != 1) {
            error = m_texts.xfer.errIO;
            return false;
        }
        if (!wait(Timing.startAnswerMs, 2, stop)) return false;
        uint8_t ok[2] = {};
        int got = 0;
        const int r = dev.ReadData(ok, 2, got);
        if (r != 0 || got <= 0) {
            error = m_texts.xfer.errIO + "\r\n" +
                    QString(m_texts.xfer.startAnswer).replace("{0}", m_texts.xfer.noAnswer);
            return false;
        }
        if (got == 2 && ok[0] == 'O' && ok[1] == 'K') {
            addLine(m_texts.allowed);
            return true;
        }
        addLine(m_texts.notAllowed);
    }
    // A printer that refused twice takes no packet.
    error = m_texts.notAllowed;
    return false;
}

// Collects one acknowledgement, possibly in pieces, and returns true also when it stays short, so
// the caller must check the size. With the default times, a silent printer gets 50 ms, then 20,
// 40, 60, 80 and 100 ms, 350 ms in total; each wait ends early once the missing bytes are pending.
bool TDownFontLibType1Thread::readAnswer(TDevPrt& dev, const std::atomic<bool>& stop, QByteArray& answer) {
    answer.clear();
    auto readMissing = [&] {
        uint8_t buf[kBlockAckSize] = {};
        // Only the rest is asked for: after 5 of 12 bytes, the next read takes at most 7 and
        // appends them, so bytes of a later answer are not mixed in.
        const int missing = kBlockAckSize - int(answer.size());
        int got = 0;
        QElapsedTimer t;
        t.start();
        // A read that fails counts as one that returned nothing.
        if (dev.ReadData(buf, missing, got) == 0)
            answer.append(reinterpret_cast<const char*>(buf), std::clamp(got, 0, missing));
        ReportDebugOperation(OpInfo.MemoAdd, "  Test - (ReadData_TC:" + QString::number(t.elapsed()) + ")");
    };
    if (!wait(WaitAfterWrite, kBlockAckSize, stop)) return false;
    readMissing();
    // Polls with growing sleeps; the answer is read once more after the last,
    // so that one arriving during it still counts.
    for (int poll = 1; answer.size() < kBlockAckSize && poll <= AnswerPolls; ++poll) {
        const int ms = Timing.pollStepMs * poll;
        ReportDebugOperation(OpInfo.MemoAdd, "      Sleep" + QString::number(ms));
        if (!wait(ms, kBlockAckSize - int(answer.size()), stop)) return false;
        if (poll < AnswerPolls) addLine(m_texts.notReceived);
        readMissing();
    }
    memo(OpInfo.MemoAppend, QStringLiteral("."));
    return !stop;
}

void TDownFontLibType1Thread::showFileProblem(const QString& said) {
    labelVisible(true);
    showProgress(true);
    text(said);
}

void TDownFontLibType1Thread::showStart(qint64 size) {
    labelVisible(true);
    text(QString());
    showProgress(true);
    // This is one less than the packet count, which equals the last index sent: 10 full blocks and
    // a remainder make 11 packets, and the bar ends at 10.
    maximum(int(size / kFontLibData));
    position(0);
}

bool TDownFontLibType1Thread::openDevicePort(TDevPrt& dev, QString& error) {
    QString openError;
    if (!dev.OpenPortEx(openError, false)) {
        m_stage->box(MsgIcon::Error, gErrTitle, openError);
        addLine(m_texts.openPortFail);
        error = m_texts.openPortFail;
        return false;
    }
    addLine(m_texts.openPortSucc);
    return true;
}

void TDownFontLibType1Thread::closeDevicePort(TDevPrt& dev, bool& opened) {
    if (!opened) return;
    // Cleared before the close call, so that a throw from it does not make the handler in Execute
    // close the port a second time.
    opened = false;
    QString closeError;
    if (!dev.ClosePortEx(closeError, false)) {
        m_stage->box(MsgIcon::Error, gErrTitle, closeError);
        return;
    }
    // The handle is shared: whoever held the port open for others finds it closed.
    gPortOpen = 0;
}

void TDownFontLibType1Thread::reportEnd(bool success, const QString& error, bool opened,
                                        const QElapsedTimer& clock) {
    const TFontLibTexts& tx = m_texts;
    // A specific error wins over the general failure text, which also serves a stopped download.
    // The restart notice goes in front whenever the port had been opened, on success or not.
    QString said = success ? tx.SuccessText() : (error.isEmpty() ? tx.FailureText() : error);
    if (opened) said = tx.restart + tx.space + said;
    if (IsDebugMode()) said += "(" + QString::number(clock.elapsed() / 1000) + "S)";
    text(said);
    addLine(said);
    if (success) showProgress(false);
}

// Writes a packet up to four times, repeating only after a complete answer that fails the check.
// If the third answer is right, the packet is accepted after three writes; four wrong ones return
// the last verdict. A failed write returns at once.
XferOutcome TDownFontLibType1Thread::sendPacket(TDevPrt& dev, const QByteArray& packet, int index,
                                                const std::atomic<bool>& stop) {
    XferOutcome last = outcome(XferResult::Missing, index);
    for (int attempt = 1; attempt <= kPacketTries; ++attempt) {
        if (stop) break;
        ReportDebugOperation(OpInfo.MemoAdd, QStringLiteral("    某分包第") + QString::number(attempt) +
                                                 QStringLiteral("次下发数据 - begin"));
        // Bytes left from an earlier try would otherwise be counted as the start of this answer.
        PrtDiscardStaleInputOn(dev.Handle.load());
        QElapsedTimer w;
        w.start();
        const int written = dev.WriteData(packet, false);
        ReportDebugOperation(OpInfo.MemoAdd, "  Test - (WriteData_TC:" + QString::number(w.elapsed()) + ")");
        if (written != 0)
            return outcome(XferResult::WriteFailed, index, {}, PrtPortErrorTextOn(dev.Handle.load()));
        QByteArray answer;
        // False means stopped; the outcome of the previous try, or Missing on the first, is
        // returned, and the caller sets no error from it.
        if (!readAnswer(dev, stop, answer)) break;
        last = outcome(FromAckCheck(CheckBlockAck(packet, answer)), index, answer);
        if (last.result == XferResult::Missing) {
            // What the link did: the port's reason when it failed, else how long the answer had.
            last.why = PrtPortErrorTextOn(dev.Handle.load());
            if (last.why.isEmpty())
                last.why = answer.isEmpty()
                               ? PrtSilentText(w.elapsed())
                               : PrtPartText(int(answer.size()), kBlockAckSize, w.elapsed()) +
                                     QStringLiteral(": ") + QString::fromLatin1(answer.toHex(' ').toUpper());
        }
        // No complete answer after every poll: the download ends at once.
        if (last.ok() || answer.size() < kBlockAckSize) break;
        if (attempt == kPacketTries)
            ReportDebugOperation(OpInfo.MemoAdd, QStringLiteral("      ...break..."));
    }
    return last;
}

bool TDownFontLibType1Thread::sendPackets(TDevPrt& dev, QFile& file, qint64 size,
                                          const std::atomic<bool>& stop, QString& error) {
    // The division rounds down and one is added, so a size that is an exact multiple of
    // kFontLibData ends with a packet without data: twice that size gives three packets, the last
    // with len 0.
    const int count = int(size / kFontLibData) + 1;
    if (count > 50) position(count / 50);
    qint64 remaining = size;
    for (int i = 0; i < count; ++i) {
        if (stop) return false;
        const int len = int(std::min<qint64>(remaining, kFontLibData));
        const QByteArray data = file.read(len);
        // A short read, as when the file shrinks during the download, ends it before a partial
        // block is sent.
        if (data.size() != len) {
            error = QString(m_texts.xfer.fileFailed).replace("{0}", FileName);
            return false;
        }
        remaining -= len;
        const QByteArray packet = BuildFontLibPacket(uint32_t(i), data.constData(), len);
        ReportDebugOperation(OpInfo.MemoAdd, QStringLiteral("Test - 第") + QString::number(i + 1) +
                                                 QStringLiteral("个分包 -  begin  (共有") +
                                                 QString::number(count) + QStringLiteral("个分包)"));
        const XferOutcome last = sendPacket(dev, packet, i, stop);
        if (!last.ok()) {
            // A stop is not reported as a packet failure.
            if (!stop) error = DescribeBlockFailure(m_texts.xfer, last);
            return false;
        }
        position(i);
    }
    return true;
}

void TDownFontLibType1Thread::Execute(const std::atomic<bool>& stop) {
    const TFontLibTexts& tx = m_texts;
    if (!QFileInfo(FileName).isFile()) {
        showFileProblem(tx.fileNotExist);
        return;
    }
    if (stop) return;

    TDevPrt* devp = Device;
    bool portOpened = false; // until it is closed: the port is closed once, also after a throw
    bool opened = false;
    bool success = false;
    QString error;
    QElapsedTimer clock;
    clock.start();
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly) || !devp) {
            showFileProblem(QString(tx.xfer.fileFailed).replace("{0}", FileName));
            return;
        }
        const qint64 size = file.size();
        showStart(size);
        // Two flags from one result: portOpened says that a close is still due, while opened keeps
        // its value for the final text.
        portOpened = opened = openDevicePort(*devp, error);
        // A stop that comes after the last packet was accepted still counts as no success.
        if (opened && startCommand(*devp, stop, error))
            success = sendPackets(*devp, file, size, stop, error) && !stop;
        closeDevicePort(*devp, portOpened);
        reportEnd(success, error, opened, clock);
    } catch (...) {
        success = false;
        if (devp) closeDevicePort(*devp, portOpened);
        reportEnd(success, error, opened, clock);
        // Posted after reportEnd, so this text replaces the one that was just shown.
        text(tx.download + tx.fail + tx.exclamation);
    }
    // The early returns above skip this and leave the false that Resume has set.
    m_succeeded = success;
}
