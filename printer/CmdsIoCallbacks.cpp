/*
 * Serves the command library's port and progress callbacks from the program's shared port state.
 * Open, close, write and read first build an ActForJob, which decides whether the calling thread
 * may use the port and, where needed, lends it the named job's identity until the callback
 * returns. Results of the port calls go to gLastPortError, and a successful open or close also
 * flips gPortOpen. Exceptions thrown by the port calls end in the failure return and do not reach
 * the library.
 */
#include "printer/CmdsIoCallbacks.h"

#include "core/CedQueue.h"
#include "core/Worker.h"
#include "libs/cendrix/Cendrix.h"
#include "printer/PortHolder.h"
#include "printer/TConstVar.h"
#include "printer/mdlPrtPort.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace {

// Guards the job and its stop flag as a pair, so a callback cannot join one job to another's flag.
std::mutex gIoJobMutex;
const void* gIoJob = nullptr;
const std::atomic<bool>* gIoJobStop = nullptr;

// Who a callback acts for: the job whose worker called the library, or, on
// the library's own threads, the job named for them while it holds the port.
class ActForJob {
public:
    ActForJob() {
        // A thread that already acts for a job keeps that identity: it may go on when the port is
        // free or held by that same job.
        if (PortHolder::actingFor()) {
            m_allowed = PortHolder::instance().mayUseHere();
            return;
        }
        std::lock_guard lk(gIoJobMutex);
        // A free port is not enough here: unless the named job holds it, m_allowed stays false.
        if (!gIoJob || !PortHolder::instance().heldBy(gIoJob)) return;
        m_acting.emplace(gIoJob);
        if (gIoJobStop) m_stop.emplace(gIoJobStop);
        m_allowed = true;
    }
    // False: refused with the busy result.
    bool allowed() const {
        if (!m_allowed) gLastPortError = kPortHeldResult;
        return m_allowed;
    }

private:
    bool m_allowed = false;
    std::optional<PortActing> m_acting;
    std::optional<ScopedStopFlag> m_stop;
};

// The codes come from gConstVar; before it exists (or after it is gone) the same values.
int32_t openCode(int32_t TConstVar::*field, int32_t fallback) {
    return gConstVar ? gConstVar->*field : fallback;
}

void setCode(int32_t* code, int32_t value) {
    if (code) *code = value;
}

// Byte fields become texts of their 8-bit characters.
QString byteText(const uint8_t* bytes, int32_t len) {
    if (!bytes || len <= 0) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), len);
}

int32_t intOf(const int32_t* p) {
    return p ? *p : 0;
}

} // namespace

void SetCmdsIoJob(const void* job, const std::atomic<bool>* stop) {
    std::lock_guard lk(gIoJobMutex);
    gIoJob = job;
    // Both pointers are borrowed. Without a job the flag is dropped too, so it cannot outlast the
    // job it belongs to.
    gIoJobStop = job ? stop : nullptr;
}

int32_t IoIsPortOpen() {
    return gPortOpen != 0 ? 1 : 0;
}

int32_t IoOpenPort(int32_t* code) {
    const ActForJob acting;
    try {
        if (!acting.allowed()) {
            setCode(code, openCode(&TConstVar::OpenResultFailed, kCdxOpenFailed));
            return 0;
        }
        // An open port counts as success with a code of its own, and is not opened a second time.
        if (gPortOpen != 0) {
            setCode(code, openCode(&TConstVar::OpenResultAlready, kCdxOpenAlready));
            return 1;
        }
        const int r = PrtPortOpen(gPortString.get());
        gLastPortError = r;
        if (r == 0) {
            gPortOpen = -1;
            setCode(code, openCode(&TConstVar::OpenResultDone, kCdxOpenDone));
            return 1;
        }
    } catch (...) {
    }
    // A failed open and an exception both end here, with gPortOpen still 0.
    setCode(code, openCode(&TConstVar::OpenResultFailed, kCdxOpenFailed));
    return 0;
}

int32_t IoClosePort(int32_t* code) {
    const ActForJob acting;
    try {
        if (!acting.allowed()) {
            setCode(code, openCode(&TConstVar::CloseResultFailed, kCdxCloseFailed));
            return 0;
        }
        if (gPortOpen == 0) {
            setCode(code, openCode(&TConstVar::CloseResultNotOpen, kCdxCloseNotOpen));
            return 1;
        }
        const int r = PrtPortClose();
        gLastPortError = r;
        // Only a close that succeeded clears gPortOpen; after a failure IoIsPortOpen still reports
        // 1.
        if (r == 0) {
            gPortOpen = 0;
            setCode(code, openCode(&TConstVar::CloseResultDone, kCdxCloseDone));
            return 1;
        }
    } catch (...) {
    }
    setCode(code, openCode(&TConstVar::CloseResultFailed, kCdxCloseFailed));
    return 0;
}

int32_t IoWriteData(const uint8_t* bytes, int32_t count) {
    const ActForJob acting;
    try {
        if (!acting.allowed() || !bytes || count < 0) return 0;
        const int r = PrtWriteData(bytes, count);
        gLastPortError = r;
        return r == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t IoReadData(uint8_t* buffer, int32_t count, int32_t* got) {
    const ActForJob acting;
    // Cleared before the checks, so a refused or failed read never leaves an old count with the
    // caller.
    if (got) *got = 0;
    try {
        if (!acting.allowed() || !buffer || count <= 0) return 0;
        int n = 0;
        const int r = PrtReadData(buffer, count, n);
        gLastPortError = r;
        // Kept within the buffer: n = 600 for count = 512 reports 512. The count is stored even
        // when r is an error.
        if (got) *got = std::clamp(n, 0, int(count));
        return r == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t IoCommunicationEvent(int32_t kind, int32_t* eventKind, int32_t* subKind, int32_t* number1,
                             int32_t* number2, const uint8_t* t1, int32_t l1, const uint8_t* t2, int32_t l2,
                             const uint8_t* t3, int32_t l3, const uint8_t* t4, int32_t l4, const uint8_t* t5,
                             int32_t l5, const uint8_t* t6, int32_t l6, const uint8_t* t7, int32_t l7) {
    if (kind != kCdxRecordProgress) return 0;
    try {
        // Null numbers go out as 0, and null or empty byte fields as empty texts. This uses the
        // queue and not the port, so no ActForJob is needed.
        PostToCedQueue(intOf(eventKind), intOf(subKind), intOf(number1), intOf(number2),
                       {byteText(t1, l1), byteText(t2, l2), byteText(t3, l3), byteText(t4, l4),
                        byteText(t5, l5), byteText(t6, l6), byteText(t7, l7)});
    } catch (...) {
    }
    return 0;
}
