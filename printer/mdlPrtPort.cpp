/*
 * Wraps the port library around one shared handle, port string and last error, and adds waiting,
 * draining and late-answer tracking. Calls that exchange data first pass PortCallAllowed, which
 * refuses them with kPortHeldResult when the port may not be used here. The handle must be created
 * by PrtLibCreate before a port can open, and in task-lock mode an open also takes a lock that the
 * close gives back. Each query is numbered as stale input is dropped, so that bytes arriving too
 * late are charged to the query before.
 */
#include "printer/mdlPrtPort.h"

#include "libs/lintar/Lintar.h"
#include "libs/lintar/PortReasons.h"

#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/Worker.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PauseScale.h"
#include "printer/PortHolder.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Null until PrtLibCreate stores a handle and again after PrtLibDestroy.
std::atomic<PrinterHandle> gPrinterHandle{nullptr};
std::atomic<int32_t> gLastPortError{0};
std::atomic<int32_t> gPortOpen{0};
std::atomic<bool> gPrinterTaskLockMode{false};
// Nonzero while the task lock is held; AcquirePrinterTaskLock and ReleasePrinterTaskLock rely on
// this.
std::atomic<PrinterTaskLock> gPrinterTaskLock{0};
SharedText gPortString{QStringLiteral("USB")};

namespace {
std::mutex gAfterOpenMutex;
std::function<void()> gAfterOpen;
} // namespace

void SetAfterPortOpenForTests(std::function<void()> f) {
    std::lock_guard lk(gAfterOpenMutex);
    gAfterOpen = std::move(f);
}

int AcquirePrinterTaskLock() {
    // A lock still held is given back first; overwriting its value would leave it with nobody able
    // to release it.
    if (gPrinterTaskLock != 0) ReleasePrinterTaskLock();
    gPrinterTaskLock = TryLockPrinterTask(kPrinterTaskLockName);
    return gPrinterTaskLock != 0 ? 0 : -1;
}

int ReleasePrinterTaskLock() {
    // The exchange takes the value and clears it in one step, so two threads releasing at once
    // cannot both unlock the same lock.
    const int r = UnLockPrinterTask(kPrinterTaskLockName, gPrinterTaskLock.exchange(0));
    return r;
}

int PrtLibCreate(const QString& /*printerName*/) {
    PrinterHandle h = nullptr;
    // Cleared before the creation, so other code finds no handle while the new one is being made.
    gPrinterHandle = nullptr;
    const int r = PrinterCreator(h, QStringLiteral("ANY"));
    gPrinterHandle = h;
    return r;
}

int PrtLibDestroy() {
    // The global is emptied before the handle is destroyed, so a later reader gets null and not a
    // handle that is gone.
    PrinterHandle h = gPrinterHandle.exchange(nullptr);
    return PrinterDestroy(h);
}

int PrtPortOpen(const QString& portString) {
    if (!PortCallAllowed("PrtPortOpen")) return kPortHeldResult;
    // Read once, so that the release after a failed open matches the lock taken here.
    const bool locking = gPrinterTaskLockMode;
    if (locking && AcquirePrinterTaskLock() != 0) return -1;
    const PrinterHandle h = gPrinterHandle;
    const int r = h ? PortOpen(h, portString) : kInvalidHandleResult;
    // A port that did not open must not keep other processes out.
    if (r != 0 && locking) ReleasePrinterTaskLock();
    if (r == 0) {
        // The hook is copied under its mutex and run outside it, so it may replace itself without
        // a deadlock. It runs only after a successful open.
        std::function<void()> after;
        {
            std::lock_guard lk(gAfterOpenMutex);
            after = gAfterOpen;
        }
        if (after) after();
    }
    return r;
}

int PrtPortClose() {
    if (!PortCallAllowed("PrtPortClose")) return kPortHeldResult;
    if (gPrinterTaskLockMode) {
        const int r = ReleasePrinterTaskLock();
        if (r != 0) return r;
    }
    return PortClose(gPrinterHandle);
}

int PrtWriteData(const uint8_t* buffer, int count) {
    if (!PortCallAllowed("PrtWriteData")) return kPortHeldResult;
    return WriteData(gPrinterHandle, buffer, count);
}

int PrtReadData(uint8_t* buffer, int count, int& got) {
    // Set before the permission check, so a refused read leaves a count of 0.
    got = 0;
    if (!PortCallAllowed("PrtReadData")) return kPortHeldResult;
    return ReadData(gPrinterHandle, buffer, count, got);
}

int PrtReadDataExist(uint8_t* buffer, int offset, int count, uint8_t switch1, uint8_t switch2, int& got) {
    got = 0;
    if (!PortCallAllowed("PrtReadDataExist")) return kPortHeldResult;
    return ReadDataExist(gPrinterHandle, buffer, offset, count, switch1, switch2, got, 0);
}

namespace {
// A null handle means the shared one in the calls that go through here.
PrinterHandle orShared(PrinterHandle handle) {
    return handle ? handle : gPrinterHandle.load();
}
} // namespace

int PrtWriteDataOn(PrinterHandle handle, const uint8_t* buffer, int count) {
    if (!PortCallAllowed("PrtWriteDataOn")) return kPortHeldResult;
    return WriteData(orShared(handle), buffer, count);
}

int PrtReadDataOn(PrinterHandle handle, uint8_t* buffer, int count, int& got) {
    got = 0;
    if (!PortCallAllowed("PrtReadDataOn")) return kPortHeldResult;
    return ReadData(orShared(handle), buffer, count, got);
}

int PrtLinkStateOn(PrinterHandle handle, int& unsent, bool* ended) {
    // The outputs get "cannot tell" and "not ended" first, so they are defined even when the call
    // is refused.
    unsent = -1;
    if (ended) *ended = false;
    if (!PortCallAllowed("PrtLinkStateOn")) return kPortHeldResult;
    return LinkState(orShared(handle), unsent, ended);
}

int PrtEndOutputOn(PrinterHandle handle) {
    if (!PortCallAllowed("PrtEndOutputOn")) return kPortHeldResult;
    return EndOutput(orShared(handle));
}

// Polls the link after a write until it can say whether the printer took the data. It returns true
// when the printer closed in order, the port cannot tell, or nothing is left unacknowledged; false
// on a stop, a link error or a stall. With endOfOutput it also ends the output and then waits for
// the close, up to the stall limit.
bool PrtLinkHeldOn(PrinterHandle handle, const std::atomic<bool>* stop, bool endOfOutput) {
    QElapsedTimer sinceTaken;
    sinceTaken.start();
    // Left unstarted on purpose: isValid stays false until the output has been ended, which makes
    // that step happen once.
    QElapsedTimer sinceEnd;
    int last = -1;
    for (;;) {
        if ((stop && stop->load()) || StopRequested()) return false;
        int unsent = -1;
        bool ended = false;
        const int r = PrtLinkStateOn(handle, unsent, &ended);
        gLastPortError = r;
        if (r != 0) return false;
        // Closed in order with every byte acknowledged: the printer read them all.
        if (ended) return true;
        if (unsent < 0) return true; // a port that cannot tell
        if (unsent == 0) {
            // More follows: the look just made found the link standing.
            if (!endOfOutput) return true;
            // Acknowledged bytes may still sit unread in the printer's buffer,
            // and a printer that drops them resets the link whenever it closes.
            // The end of the output lets it read to the end and close in order.
            if (!sinceEnd.isValid()) {
                sinceEnd.start();
                const int e = PrtEndOutputOn(handle);
                gLastPortError = e;
                if (e != 0) return false;
            } else if (sinceEnd.elapsed() > PrtWriteStallLimitMs()) {
                return true; // it keeps the link with nothing unacknowledged
            }
        } else {
            // The stall limit of a write: it restarts whenever the printer takes bytes.
            if (last < 0 || unsent < last) sinceTaken.restart();
            last = unsent;
            if (sinceTaken.elapsed() > PrtWriteStallLimitMs()) return false;
        }
        // A short sleep keeps the polling from taking a whole processor core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QString PrtPortErrorTextOn(PrinterHandle handle) {
    return PortErrorText(orShared(handle));
}

int PrtWriteStallLimitMs() {
    return lintar::writeTimeoutMs();
}

QString PrtSilentText(qint64 ms) {
    return SilentReason(ms);
}
QString PrtLateText(qint64 ms) {
    return LateReason(ms);
}
QString PrtPartText(int got, int count, qint64 ms) {
    return PartReason(got, count, ms);
}

// Collects count bytes over several reads. The result is the code of the last read and not a sign
// of completeness, so callers must compare got with count. Unusable arguments give 0 with got at
// 0.
int PrtReadDataTimeout(uint8_t* buffer, int count, int& got, int attempts, int intervalMs) {
    got = 0;
    int result = 0;
    if (attempts <= 0 || count <= 0 || !buffer) return result;
    QElapsedTimer clock;
    clock.start();
    QByteArray scratch(count, '\0');
    int total = 0;
    for (int i = 0; i < attempts; ++i) {
        int n = 0;
        // Each read asks only for what is still missing. With count 10 and 4 bytes received, the
        // next read asks for 6 and its bytes land at buffer + 4.
        result = PrtReadData(reinterpret_cast<uint8_t*>(scratch.data()), count - total, n);
        // The count is bounded before the copy, so a wrong one cannot write past the caller's
        // buffer.
        n = std::clamp(n, 0, count - total);
        std::memcpy(buffer + total, scratch.constData(), size_t(n));
        total += n;
        if (total >= count) break;
        // A limit over all tries: 5 attempts of 200 ms stop after the first read that ends beyond
        // 1000 ms. The 64-bit product cannot overflow.
        if (clock.elapsed() > qint64(attempts) * intervalMs) break;
        // No wait follows the last attempt, since no read would come after it.
        if (i + 1 < attempts) PrtWaitAnswer(intervalMs, AnswerEnd::byteCount(count - total));
        if (StopRequested()) break; // the wait ended early: no more tries for a stopped job
    }
    got = total;
    return result;
}

// The gate in front of the port calls. It notes the exchange under the given name, then asks the
// port holder whether the calling context may use the port.
bool PortCallAllowed(const char* what) {
    NoteWindowThreadExchange(what);
    return PortHolder::instance().mayUseHere();
}

// Mind the sense: true means the open was refused and errorText is filled; false means the caller
// may go on, with errorText untouched.
bool RefusePortOpen(QString& errorText, bool showBox) {
    if (PortHolder::instance().mayUseHere()) return false;
    NoteWindowThreadExchange("PortOpen");
    errorText = PortBusyText();
    if (showBox) ShowPortBusy();
    return true;
}

bool OpenCurrentPortEx(QString& errorText, bool showBox) {
    errorText.clear();
    // Asked before PrtPortOpen, so a busy port gets its own message and gLastPortError is not
    // changed.
    if (RefusePortOpen(errorText, showBox)) return false;
    const QString port = gPortString;
    const int r = PrtPortOpen(port);
    gLastPortError = r;
    if (r == 0) return true;
    const PrinterHandle h = gPrinterHandle;
    // Text is asked for only for a positive result with a handle; other failures show the common
    // text alone.
    const QString detail = r > 0 && h ? PortErrorText(h) : QString();
    WriteDebugLog(QStringLiteral("PortOpen \"%1\" failed: %2 %3").arg(port).arg(r).arg(detail));
    // The reason (device and cause) goes under the common text, so a missing
    // permission or a wrong address can be told apart.
    errorText = detail.isEmpty() ? gErrTexts.OpenPort : gErrTexts.OpenPort + "\n" + detail;
    if (showBox) ShowBox(MsgIcon::Error, gErrTitle, errorText);
    return false;
}

bool OpenCurrentPort() {
    QString text;
    return OpenCurrentPortEx(text, true);
}
bool OpenCurrentPortChecked() {
    return OpenCurrentPort();
}

void ClosePort() {
    // Keeps the close result as the last error, which ClosePortDelayed does not do.
    gLastPortError = PrtPortClose();
}
void CloseCurrentPort() {
    ClosePort();
}

void ClosePortDelayed() {
    // Only a network port waits before the close; the others close at once.
    if (gPortString.get() == "ETH")
        std::this_thread::sleep_for(std::chrono::milliseconds(ScaledPauseMs(1000)));
    PrtPortClose();
}

void ReopenCurrentPort() {
    QString refused;
    if (RefusePortOpen(refused, true)) {
        gLastPortError = kPortHeldResult; // the transfer's port stays as it is
        return;
    }
    // The result of this close is not kept, so a port that was not open does not stop the reopen.
    // The last error is that of the open.
    PrtPortClose();
    gLastPortError = PrtPortOpen(gPortString);
}

void DrainInput() {
    uint8_t buf[512];
    QElapsedTimer clock;
    clock.start();
    int reads = 0;
    int bytes = 0;
    for (;;) {
        int got = 0;
        const int r = PrtReadDataExist(buf, 0, sizeof buf, 0, 0, got);
        ++reads;
        bytes += got;
        gLastPortError = r;
        if (r != 0) break;
        // One empty read is not trusted as the end: at least two are made. Reads of 0, 40 and 0
        // bytes end at the third, with the 40 bytes thrown away.
        if (got == 0 && reads >= 2) break;
        // A printer that never stops sending must not hold the caller forever.
        if (bytes >= kDrainMaxBytes || clock.elapsed() >= kDrainMaxMs) break;
    }
}

namespace {
std::atomic<bool> gFixedAnswerPauses{false};
}

// Switches between waits that end as soon as the answer is there and plain sleeps of the full
// length.
void SetFixedAnswerPauses(bool fixed) {
    gFixedAnswerPauses = fixed;
}

int PrtWaitAnswerOn(PrinterHandle handle, int maxMs, const AnswerEnd& end) {
    // Scales the pause first; PrtWaitAnswerExactOn takes its milliseconds as they are.
    return PrtWaitAnswerExactOn(handle, ScaledPauseMs(maxMs), end);
}

int PrtWaitAnswerExactOn(PrinterHandle handle, int maxMs, const AnswerEnd& end) {
    if (!PortCallAllowed("PrtWaitAnswer")) return kPortHeldResult;
    if (gFixedAnswerPauses) {
        // The whole pause is slept without a look at the port, and 0 is returned even with a null
        // handle. A negative time counts as 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(maxMs, 0)));
        return 0;
    }
    // Without a handle or an open port nothing can answer: the reads fail at once.
    return handle ? WaitAnswer(handle, maxMs, end) : kInvalidHandleResult;
}

int PrtWaitAnswer(int maxMs, const AnswerEnd& end) {
    return PrtWaitAnswerOn(gPrinterHandle.load(), maxMs, end);
}

namespace {

// The queries' record: the last one, and the latest of those answered late.
std::mutex gQueryMutex;
QueryMark gLastQuery;
std::deque<int> gLateSerials;
// Once 512 entries are kept the oldest is dropped, and PrtAnsweredLate then returns false for it.
constexpr size_t kLateKept = 512;

// Call with gQueryMutex held. A second find for the newest entry adds nothing, so one query does
// not fill the list.
void markLate(int serial) {
    if (!gLateSerials.empty() && gLateSerials.back() == serial) return;
    gLateSerials.push_back(serial);
    if (gLateSerials.size() > kLateKept) gLateSerials.pop_front();
}

// Gives a readable name for a query: the text between the first two quotes, so getval "model"
// gives model. Without such a pair the whole frame is shown with unprintable bytes escaped, so 1B
// 41 becomes \x1bA.
QByteArray queryWord(const QByteArray& frame) {
    const int open = int(frame.indexOf('"'));
    const int close = open >= 0 ? int(frame.indexOf('"', open + 1)) : -1;
    if (close > open) return frame.mid(open + 1, close - open - 1);
    QByteArray shown;
    for (const char c : frame)
        shown += uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F
                     ? QByteArray(1, c)
                     : QByteArray("\\x") + QByteArray::number(uint8_t(c), 16).rightJustified(2, '0');
    return shown.trimmed();
}

} // namespace

// Call it just before sending a query. Bytes found now were meant for the previous query, so that
// one is marked late before the new one takes its place: with serial 7 pending and bytes dropped,
// 7 is marked and the new query becomes 8.
void PrtDiscardStaleInputOn(PrinterHandle handle, const QByteArray& query) {
    if (!PortCallAllowed("PrtDiscardStaleInput")) return;
    int dropped = 0;
    // Done before the mutex is taken, so other threads can read the query record while the port is
    // busy. With a null handle nothing is dropped, but the query is still recorded.
    if (handle) DiscardInput(handle, &dropped);
    std::lock_guard lk(gQueryMutex);
    if (dropped > 0) markLate(gLastQuery.serial);
    gLastQuery = {gLastQuery.serial + 1, queryWord(query)};
}

void PrtDiscardStaleInput(const QByteArray& query) {
    PrtDiscardStaleInputOn(gPrinterHandle.load(), query);
}

QueryMark PrtLastQuery() {
    // The mark is copied out under the lock, so serial and word belong to the same query.
    std::lock_guard lk(gQueryMutex);
    return gLastQuery;
}

bool PrtAnsweredLate(int serial) {
    std::lock_guard lk(gQueryMutex);
    return std::find(gLateSerials.begin(), gLateSerials.end(), serial) != gLateSerials.end();
}

// Waits for an overdue answer to the last query, throws it away and returns whether any bytes
// came. The wait ends with the first byte, because only the fact that something arrived is needed.
bool PrtLookForLateAnswer(int maxMs) {
    if (!PortCallAllowed("PrtLookForLateAnswer")) return false;
    const PrinterHandle handle = gPrinterHandle.load();
    if (!handle) return false;
    // Taken before the wait, so the bytes are charged to the query known at the start even if
    // another thread records a new one meanwhile.
    const int serial = PrtLastQuery().serial;
    PrtWaitAnswerOn(handle, maxMs, AnswerEnd::byteCount(1));
    int dropped = 0;
    DiscardInput(handle, &dropped);
    if (dropped <= 0) return false;
    std::lock_guard lk(gQueryMutex);
    markLate(serial);
    return true;
}
