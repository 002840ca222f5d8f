/*
 * Keeps a registry of printer handles and runs each port call on the transport that PortOpen chose
 * from the port string. A call looks its handle up under the registry mutex, lets that go, then
 * locks the printer itself, so a slow printer holds up only callers of its own handle. Results
 * pass through finish, which keeps the error text for PortErrorText. The printer task locks are a
 * separate registry with its own mutex and ids, independent of any handle.
 */
#include "libs/lintar/Lintar.h"

#include "core/Worker.h"
#include "platform/NamedLock.h"
#include "libs/lintar/PortString.h"
#include "libs/lintar/Transports.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// The mutex guards the port string, transport and error text; whoever touches them must hold it.
struct LintarPrinter {
    std::mutex mutex;
    QString model;
    QString portString;
    // Shared so that an answer wait can keep it while it sleeps without the lock.
    std::shared_ptr<PortTransport> transport;
    QString errorText;
};

namespace {

std::atomic<int> gConnectTimeoutMs{3000};
std::atomic<int> gWriteTimeoutMs{5000};
std::atomic<int> gTcpSendBufferBytes{0};
// How often an answer wait on a job's thread looks at the job's stop flag.
constexpr int64_t kStopCheckUs = 20'000;

// Live handles, so a destroyed or foreign handle is an error code, not a crash.
std::mutex gHandlesMutex;
// The raw pointer serves as the search key and is not dereferenced before it is found here; the
// shared_ptr beside it owns the printer.
std::map<LintarPrinter*, std::shared_ptr<LintarPrinter>> gHandles;

// The returned shared_ptr keeps the printer alive for the caller even if another thread destroys
// the handle in the meantime.
std::shared_ptr<LintarPrinter> lookup(PrinterHandle h) {
    std::lock_guard lk(gHandlesMutex);
    auto it = gHandles.find(h);
    return it == gHandles.end() ? nullptr : it->second;
}

// Call it with p.mutex held. Success clears the text, so an old error does not outlive a later
// good call.
int finish(LintarPrinter& p, int code, const QString& error) {
    p.errorText = code == LT_OK ? QString() : error;
    return code;
}

// The printer stays locked while f runs, so f must not call back into a function that locks the
// same handle: the mutex is not recursive.
template <class F> int withOpenPort(PrinterHandle h, F&& f) {
    auto p = lookup(h);
    if (!p) return LT_ERR_INVALID_HANDLE;
    std::lock_guard lk(p->mutex);
    if (!p->transport) return finish(*p, LT_ERR_NOT_OPEN, QStringLiteral("no port open"));
    QString error;
    const int code = f(*p->transport, error);
    return finish(*p, code, error);
}

int readInto(PrinterHandle h, uint8_t* buffer, int offset, int count, int& got) {
    got = 0;
    // An invalid handle is reported ahead of a bad argument. Neither leaves an error text, as
    // finish is not reached.
    if (!buffer || offset < 0 || count < 0) return lookup(h) ? LT_ERR_ARGUMENT : LT_ERR_INVALID_HANDLE;
    return withOpenPort(
        h, [&](PortTransport& t, QString& error) { return t.read(buffer + offset, count, got, error); });
}

struct HeldLock {
    QString name;
    std::unique_ptr<NamedLock> lock;
};
std::mutex gLocksMutex;
std::map<PrinterTaskLock, HeldLock> gLocks;
PrinterTaskLock gNextLockId = 1;

} // namespace

namespace lintar {
void setConnectTimeoutMs(int ms) {
    gConnectTimeoutMs = ms;
}
int connectTimeoutMs() {
    return gConnectTimeoutMs;
}
void setWriteTimeoutMs(int ms) {
    gWriteTimeoutMs = ms;
}
int writeTimeoutMs() {
    return gWriteTimeoutMs;
}
void setTcpSendBufferBytes(int bytes) {
    gTcpSendBufferBytes = std::max(bytes, 0);
}
int tcpSendBufferBytes() {
    return gTcpSendBufferBytes;
}
} // namespace lintar

int PrinterCreator(PrinterHandle& handle, const QString& model) {
    // Refusing a non-null handle keeps a live one from being overwritten, which would leave its
    // printer in the registry with no way to destroy it.
    if (handle) return LT_ERR_ARGUMENT;
    auto p = std::make_shared<LintarPrinter>();
    p->model = model;
    std::lock_guard lk(gHandlesMutex);
    gHandles.emplace(p.get(), p);
    handle = p.get();
    return LT_OK;
}

int PrinterDestroy(PrinterHandle& handle) {
    std::shared_ptr<LintarPrinter> p;
    {
        std::lock_guard lk(gHandlesMutex);
        auto it = gHandles.find(handle);
        if (it == gHandles.end()) return LT_ERR_INVALID_HANDLE;
        // Taking the entry out first makes new lookups fail; the lock below then waits for a call
        // still in progress. p is declared before that lock, so the mutex is released before the
        // printer can be freed.
        p = std::move(it->second);
        gHandles.erase(it);
    }
    handle = nullptr;
    std::lock_guard lk(p->mutex);
    p->transport.reset();
    return LT_OK;
}

int PortOpen(PrinterHandle handle, const QString& portString) {
    auto p = lookup(handle);
    if (!p) return LT_ERR_INVALID_HANDLE;
    std::lock_guard lk(p->mutex);
    // The strings are compared as text, so another spelling of the same port closes the connection
    // and opens it anew.
    if (p->transport && p->portString == portString && !p->transport->lost()) return finish(*p, LT_OK, {});
    // The old port goes before the new one is tried, so after any failure below the handle has no
    // open port.
    p->transport.reset();
    p->portString.clear();

    PortSpec spec;
    if (!ParsePortString(portString, spec))
        return finish(*p, LT_ERR_PORT_STRING, QStringLiteral("malformed port string \"%1\"").arg(portString));
    int code = LT_OK;
    QString error;
    std::unique_ptr<PortTransport> t;
    switch (spec.kind) {
    case PortSpec::Kind::Net:
        t = OpenTcpPort(spec, code, error);
        break;
    case PortSpec::Kind::Serial:
        t = OpenSerialPort(spec, code, error);
        break;
    case PortSpec::Kind::Parallel:
        t = OpenParallelPort(spec, code, error);
        break;
    case PortSpec::Kind::Usb:
        t = OpenUsbPort(spec, code, error);
        break;
    }
    // A transport that is missing without an error code must still count as a failure, or the
    // caller would take the port for open.
    if (!t) return finish(*p, code == LT_OK ? LT_ERR_OPEN_FAILED : code, error);
    p->transport = std::move(t);
    p->portString = portString;
    return finish(*p, LT_OK, {});
}

int PortClose(PrinterHandle handle) {
    auto p = lookup(handle);
    if (!p) return LT_ERR_INVALID_HANDLE;
    std::lock_guard lk(p->mutex);
    p->transport.reset();
    p->portString.clear();
    return finish(*p, LT_OK, {});
}

int WriteData(PrinterHandle handle, const uint8_t* buffer, int count) {
    if (!buffer || count < 0) return lookup(handle) ? LT_ERR_ARGUMENT : LT_ERR_INVALID_HANDLE;
    return withOpenPort(handle, [&](PortTransport& t, QString& error) {
        // An empty write still goes through withOpenPort, so it reports a port that is not open.
        return count == 0 ? int(LT_OK) : t.write(buffer, count, error);
    });
}

int ReadData(PrinterHandle handle, uint8_t* buffer, int count, int& got) {
    return readInto(handle, buffer, 0, count, got);
}

int ReadDataExist(PrinterHandle handle, uint8_t* buffer, int offset, int count, uint8_t, uint8_t, int& got,
                  int) {
    return readInto(handle, buffer, offset, count, got);
}

int ReadDataEOF(PrinterHandle handle, uint8_t* buffer, int offset, int count, uint8_t, uint8_t, int& got) {
    return readInto(handle, buffer, offset, count, got);
}

QString PortErrorText(PrinterHandle handle) {
    auto p = lookup(handle);
    if (!p) return QStringLiteral("invalid printer handle");
    std::lock_guard lk(p->mutex);
    return p->errorText;
}

PrinterTaskLock TryLockPrinterTask(const QString& name) {
    if (name.isEmpty()) return 0;
    // A lock object of its own per attempt: flock on a separate open file
    // also excludes other handles of this process.
    auto lock = std::make_unique<NamedLock>(name);
    if (!lock->valid() || !lock->tryLock()) return 0;
    std::lock_guard lk(gLocksMutex);
    // Ids start at 1, which leaves 0 free to mean that no lock was taken.
    const PrinterTaskLock id = gNextLockId++;
    gLocks.emplace(id, HeldLock{name, std::move(lock)});
    return id;
}

int UnLockPrinterTask(const QString& name, PrinterTaskLock lock) {
    if (lock == 0) return LT_OK;
    std::unique_ptr<NamedLock> held;
    {
        std::lock_guard lk(gLocksMutex);
        auto it = gLocks.find(lock);
        // A wrong name leaves the lock held and registered, so it can still be released with the
        // right one.
        if (it == gLocks.end() || it->second.name != name) return LT_ERR_LOCK_HANDLE;
        held = std::move(it->second.lock);
        gLocks.erase(it);
    }
    held->unlock();
    return LT_OK;
}

// lengthOf, when set, decides alone; otherwise any one of the other conditions is enough. With
// textUpTo(8, 0x20), the pending bytes "OK" and 0x0D are complete at three bytes, because 0x0D is
// below 0x20; without such a byte it takes eight.
bool AnswerEnd::completeIn(const uint8_t* pending, int size) const {
    if (lengthOf) {
        const int whole = lengthOf(pending, size);
        return whole > 0 && size >= whole;
    }
    if (count > 0 && size >= count) return true;
    if (mark >= 0 && size > 0 && std::memchr(pending, mark, size_t(size)) != nullptr) return true;
    for (int i = 0; below > 0 && i < size; ++i)
        if (pending[i] < below) return true;
    return false;
}

int WaitAnswer(PrinterHandle h, int maxMs, const AnswerEnd& end) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(maxMs, 0));
    auto leftUs = [&] {
        return int64_t(duration_cast<microseconds>(deadline - steady_clock::now()).count());
    };
    // A job that is stopped does not sit out the pause: on a job's thread the
    // wait looks at its stop flag every slice and ends as if the pause were over.
    const std::atomic<bool>* stop = CurrentStopFlag();
    auto stopped = [&] { return stop && stop->load(); };
    auto slice = [&](int64_t us) { return stop ? std::min<int64_t>(us, kStopCheckUs) : us; };
    auto p = lookup(h);
    if (!p) return LT_ERR_INVALID_HANDLE;
    std::shared_ptr<PortTransport> t;
    {
        std::lock_guard lk(p->mutex);
        if (!p->transport) return finish(*p, LT_ERR_NOT_OPEN, QStringLiteral("no port open"));
        t = p->transport;
    }
    // The handle is locked only while looking: a sleeping wait must not keep
    // other callers of the handle out.
    QByteArray pending;
    int quietSize = -1; // size of the pending input when it was last seen complete
    while (end.known() && leftUs() > 0 && !stopped()) {
        bool gone = false;
        {
            std::lock_guard lk(p->mutex);
            // The port may have been closed or reopened while the lock was free. As t keeps the
            // old transport alive, a new one cannot get its address and pass for it.
            if (p->transport != t) return finish(*p, LT_ERR_NOT_OPEN, QStringLiteral("the port was closed"));
            // When the input cannot be looked at, the rest of the pause is simply slept out below.
            if (!t->lookPending(pending, gone)) break;
            const bool complete =
                end.completeIn(reinterpret_cast<const uint8_t*>(pending.constData()), int(pending.size()));
            if (gone) {
                // Nothing more can come; the next open makes a new connection.
                t->markLost();
                if (complete) return finish(*p, LT_OK, {});
                return finish(
                    *p, LT_ERR_DISCONNECTED,
                    QStringLiteral("the printer closed the connection before the answer was complete"));
            }
            if (!complete) {
                // With byteCount(4), 2 pending bytes keep this at -1. Once 4 are seen, the size is
                // noted and one quiet gap slept; 4 again ends the wait, while 6 starts another
                // gap.
                quietSize = -1;
            } else if (end.atOnce || int(pending.size()) == quietSize) {
                return finish(*p, LT_OK, {}); // complete, and nothing came for a gap
            } else {
                quietSize = int(pending.size());
            }
        }
        if (quietSize >= 0)
            std::this_thread::sleep_for(microseconds(std::min<int64_t>(t->quietGapUs(), leftUs())));
        else
            t->waitForMore(slice(leftUs()), int(pending.size()));
    }
    // Takes the rest of the pause when nothing is known about the answer or the look failed. On a
    // job's thread 50,000 µs goes as 20,000, 20,000 and 10,000. LT_OK follows even after a timeout
    // or stop, so it does not prove that an answer is there.
    for (int64_t rest = leftUs(); rest > 0 && !stopped(); rest = leftUs())
        std::this_thread::sleep_for(microseconds(slice(rest)));
    return LT_OK;
}

int LinkState(PrinterHandle h, int& unsent, bool* ended) {
    // The outputs are set before the handle is checked, so they hold defined values even when the
    // call fails.
    unsent = -1;
    if (ended) *ended = false;
    bool peerEnded = false;
    const int r = withOpenPort(
        h, [&](PortTransport& t, QString& error) { return t.linkState(unsent, peerEnded, error); });
    if (ended) *ended = peerEnded;
    return r;
}

int EndOutput(PrinterHandle h) {
    return withOpenPort(h, [&](PortTransport& t, QString& error) { return t.endOutput(error); });
}

int DiscardInput(PrinterHandle h, int* dropped) {
    if (dropped) *dropped = 0;
    return withOpenPort(h, [&](PortTransport& t, QString&) {
        const int n = t.discardInput();
        if (dropped) *dropped = n;
        return int(LT_OK);
    });
}
