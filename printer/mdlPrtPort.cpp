#include "printer/mdlPrtPort.h"

#include "platform/lintar/Lintar.h"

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
#include <thread>

std::atomic<PrinterHandle> gPrinterHandle{nullptr};
std::atomic<int32_t> gLastPortError{0};
std::atomic<int32_t> gPortOpen{0};
std::atomic<bool> gPrinterTaskLockMode{false};
std::atomic<PrinterTaskLock> gPrinterTaskLock{0};
SharedText gPortString{QStringLiteral("USB")};

int AcquirePrinterTaskLock() {
    if (gPrinterTaskLock != 0) ReleasePrinterTaskLock();
    gPrinterTaskLock = TryLockPrinterTask(kPrinterTaskLockName);
    return gPrinterTaskLock != 0 ? 0 : -1;
}

int ReleasePrinterTaskLock() {
    const int r = UnLockPrinterTask(kPrinterTaskLockName, gPrinterTaskLock.exchange(0));
    return r;
}

int PrtLibCreate(const QString& /*printerName*/) {
    PrinterHandle h = nullptr;
    gPrinterHandle = nullptr;
    const int r = PrinterCreator(h, QStringLiteral("ANY"));
    gPrinterHandle = h;
    return r;
}

int PrtLibDestroy() {
    PrinterHandle h = gPrinterHandle.exchange(nullptr);
    return PrinterDestroy(h);
}

int PrtPortOpen(const QString& portString) {
    if (!PortCallAllowed("PrtPortOpen")) return kPortHeldResult;
    const bool locking = gPrinterTaskLockMode;
    if (locking && AcquirePrinterTaskLock() != 0) return -1;
    const PrinterHandle h = gPrinterHandle;
    const int r = h ? PortOpen(h, portString) : kInvalidHandleResult;
    // A port that did not open must not keep other processes out.
    if (r != 0 && locking) ReleasePrinterTaskLock();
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

int PrtLinkStateOn(PrinterHandle handle, int& unsent) {
    unsent = -1;
    if (!PortCallAllowed("PrtLinkStateOn")) return kPortHeldResult;
    return LinkState(orShared(handle), unsent);
}

bool PrtLinkHeldOn(PrinterHandle handle, const std::atomic<bool>* stop) {
    QElapsedTimer sinceTaken;
    sinceTaken.start();
    int last = -1;
    for (;;) {
        if ((stop && stop->load()) || StopRequested()) return false;
        int unsent = -1;
        const int r = PrtLinkStateOn(handle, unsent);
        gLastPortError = r;
        if (r != 0) return false;
        // All taken (or a port that cannot tell): the look just made found the link standing.
        if (unsent <= 0) return true;
        // The stall limit of a write: it restarts whenever the printer takes bytes.
        if (last < 0 || unsent < last) sinceTaken.restart();
        last = unsent;
        if (sinceTaken.elapsed() > PrtWriteStallLimitMs()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QString PrtPortErrorTextOn(PrinterHandle handle) {
    return PortErrorText(orShared(handle));
}

int PrtWriteStallLimitMs() {
    return lintar::writeTimeoutMs();
}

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
        result = PrtReadData(reinterpret_cast<uint8_t*>(scratch.data()), count - total, n);
        n = std::clamp(n, 0, count - total);
        std::memcpy(buffer + total, scratch.constData(), size_t(n));
        total += n;
        if (total >= count) break;
        if (clock.elapsed() > qint64(attempts) * intervalMs) break;
        if (i + 1 < attempts) PrtWaitAnswer(intervalMs, AnswerEnd::byteCount(count - total));
        if (StopRequested()) break; // the wait ended early: no more tries for a stopped job
    }
    got = total;
    return result;
}

bool PortCallAllowed(const char* what) {
    NoteWindowThreadExchange(what);
    return PortHolder::instance().mayUseHere();
}

bool RefusePortOpen(QString& errorText, bool showBox) {
    if (PortHolder::instance().mayUseHere()) return false;
    NoteWindowThreadExchange("PortOpen");
    errorText = PortBusyText();
    if (showBox) ShowPortBusy();
    return true;
}

bool OpenCurrentPortEx(QString& errorText, bool showBox) {
    errorText.clear();
    if (RefusePortOpen(errorText, showBox)) return false;
    const QString port = gPortString;
    const int r = PrtPortOpen(port);
    gLastPortError = r;
    if (r == 0) return true;
    const PrinterHandle h = gPrinterHandle;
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
bool OpenCurrentPortMsg() {
    return OpenCurrentPort();
}
bool OpenCurrentPortChecked() {
    return OpenCurrentPort();
}

void ClosePort() {
    gLastPortError = PrtPortClose();
}
void CloseCurrentPort() {
    ClosePort();
}

void ClosePortDelayed() {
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
        if (got == 0 && reads >= 2) break;
        // A printer that never stops sending must not hold the caller forever.
        if (bytes >= kDrainMaxBytes || clock.elapsed() >= kDrainMaxMs) break;
    }
}

namespace {
std::atomic<bool> gFixedAnswerPauses{false};
}

void SetFixedAnswerPauses(bool fixed) {
    gFixedAnswerPauses = fixed;
}

int PrtWaitAnswerOn(PrinterHandle handle, int maxMs, const AnswerEnd& end) {
    return PrtWaitAnswerExactOn(handle, ScaledPauseMs(maxMs), end);
}

int PrtWaitAnswerExactOn(PrinterHandle handle, int maxMs, const AnswerEnd& end) {
    if (!PortCallAllowed("PrtWaitAnswer")) return kPortHeldResult;
    if (gFixedAnswerPauses) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(maxMs, 0)));
        return 0;
    }
    // Without a handle or an open port nothing can answer: the reads fail at once.
    return handle ? WaitAnswer(handle, maxMs, end) : kInvalidHandleResult;
}

int PrtWaitAnswer(int maxMs, const AnswerEnd& end) {
    return PrtWaitAnswerOn(gPrinterHandle.load(), maxMs, end);
}

void PrtDiscardStaleInputOn(PrinterHandle handle) {
    if (!PortCallAllowed("PrtDiscardStaleInput")) return;
    if (handle) DiscardInput(handle);
}

void PrtDiscardStaleInput() {
    PrtDiscardStaleInputOn(gPrinterHandle.load());
}
