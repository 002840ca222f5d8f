#pragma once
// Our printer-port library: one handle per printer connection, opened on a
// port string ("NET,ip[,port]", "COMn[,baud[,parity][,data][,stop][,flow]]",
// "LPT1".."LPT4", "USB", "USB,<device path>"), plus the cross-process
// printer task lock.
//
// Every call returns 0 on success or one of the codes below; nothing throws.
// Reads never wait longer than a short bound (kReadWaitMs for the first
// byte, then they take what is pending); a write times out on a stall, a TCP
// connect on its length.
#include <QString>
#include <cstdint>
#include <functional>

struct LintarPrinter;
using PrinterHandle = LintarPrinter*;
using PrinterTaskLock = intptr_t;

// Result codes. 5 is never used: the key protocol's open takes 5 as success.
enum LintarResult : int {
    LT_OK = 0,
    LT_ERR_INVALID_HANDLE = 10,  // null or already destroyed handle
    LT_ERR_ARGUMENT = 11,        // null buffer, negative count or offset, null count variable
    LT_ERR_PORT_STRING = 12,     // malformed or unsupported port string
    LT_ERR_NOT_OPEN = 13,        // read or write without an open port
    LT_ERR_NO_DEVICE = 20,       // serial/parallel device missing, no (matching) USB printer
    LT_ERR_PERMISSION = 21,      // no permission on the device
    LT_ERR_BUSY = 22,            // device held by another program or driver
    LT_ERR_OPEN_FAILED = 23,     // any other failure while opening the device
    LT_ERR_SERIAL_CONFIG = 24,   // the serial device refused the line settings
    LT_ERR_USB = 25,             // USB stack unavailable or the printer interface unusable
    LT_ERR_CONNECT_REFUSED = 30, // nothing listens at the address and port
    LT_ERR_CONNECT_TIMEOUT = 31, // no answer to the connect within the connect timeout
    LT_ERR_UNREACHABLE = 32,     // no route to the network or host
    LT_ERR_CONNECT = 33,         // any other connect failure
    LT_ERR_WRITE_TIMEOUT = 40,   // the peer took no byte for the write timeout
    LT_ERR_WRITE = 41,           // write failed (I/O error)
    LT_ERR_READ = 42,            // read failed (I/O error)
    LT_ERR_DISCONNECTED = 43,    // the peer closed the connection or the device went away
    LT_ERR_LOCK_HANDLE = 50,     // unknown task-lock handle or a name it was not taken with
};

// Waits inside one call.
inline constexpr int kReadWaitMs = 2; // longest wait for the first byte of a read

// Creates a handle. `handle` must be null on entry; `model` is informational.
int PrinterCreator(PrinterHandle& handle, const QString& model);
// Closes the port if open, frees the handle and sets it to null.
int PrinterDestroy(PrinterHandle& handle);

// Opens the port. Opening the same port string again on an open handle keeps
// the connection (unless it was lost); another string closes the old one first.
int PortOpen(PrinterHandle handle, const QString& portString);
int PortClose(PrinterHandle handle);

// Writes all `count` bytes, or fails once the printer has taken nothing for
// the write timeout (PortErrorText says how much went).
int WriteData(PrinterHandle handle, const uint8_t* buffer, int count);
// Reads up to `count` pending bytes into buffer; `got` = bytes placed (0 when none wait).
int ReadData(PrinterHandle handle, uint8_t* buffer, int count, int& got);
// As ReadData, placing the bytes at buffer + offset. The two switches and the
// reserved argument are accepted and have no effect.
int ReadDataExist(PrinterHandle handle, uint8_t* buffer, int offset, int count, uint8_t switch1,
                  uint8_t switch2, int& got, int reserved);
int ReadDataEOF(PrinterHandle handle, uint8_t* buffer, int offset, int count, uint8_t switch1,
                uint8_t switch2, int& got);

// What completes the answer a caller is about to read: a byte count, an end
// mark (the NUL of a text answer), or nothing known.
struct AnswerEnd {
    int count = 0;       // > 0: complete once this many bytes are pending
    int mark = -1;       // 0..255: complete once this byte is pending
    bool atOnce = false; // the wait ends the moment the answer is complete, without the quiet gap
    int below = 0;       // > 0: complete once a byte below this value (the answer's end) is pending

    static AnswerEnd unknown() { return {}; }
    static AnswerEnd byteCount(int n) { return make(n > 0 ? n : 0, -1, false); }
    static AnswerEnd nulMark() { return make(0, 0, false); }
    // A fixed-length answer read with exactly that count (acknowledgements,
    // "OK"): bytes after it are not part of it, so no quiet gap is waited for.
    static AnswerEnd exactly(int n) { return make(n > 0 ? n : 0, -1, true); }
    // A short text answer of at most n bytes that ends with any byte below `end`:
    // complete the moment its end is in (what follows the end is not read as part of it).
    static AnswerEnd textUpTo(int n, int end) {
        AnswerEnd e = make(n > 0 ? n : 0, -1, true);
        e.below = end > 0 ? end : 0;
        return e;
    }
    // An answer that tells its own length: lengthOf gives the whole length
    // once the pending bytes show it, -1 while they do not yet, 0 when they
    // never will (then the pause is taken in full).
    std::function<int(const uint8_t* pending, int size)> lengthOf;
    static AnswerEnd selfDescribed(std::function<int(const uint8_t*, int)> lengthOf) {
        AnswerEnd e;
        e.lengthOf = std::move(lengthOf);
        return e;
    }
    bool known() const { return count > 0 || mark >= 0 || below > 0 || bool(lengthOf); }
    // Whether `pending` holds the whole answer.
    bool completeIn(const uint8_t* pending, int size) const;

private:
    static AnswerEnd make(int count, int mark, bool atOnce) {
        AnswerEnd e;
        e.count = count;
        e.mark = mark;
        e.atOnce = atOnce;
        return e;
    }
};

// The pause before reading an answer. Waits up to maxMs; returns earlier only
// when the pending input holds the complete answer (see AnswerEnd) and the
// line has then been quiet for a short gap, or when the peer has gone
// (LT_ERR_DISCONNECTED when that left the answer incomplete). A quiet line
// alone is no proof: printers send answers in pieces. Nothing is taken from
// the input.
int WaitAnswer(PrinterHandle handle, int maxMs, const AnswerEnd& end);
// Whether the connection behind the open port still stands, where the port can
// tell (TCP): LT_ERR_DISCONNECTED once the printer has closed it or it failed
// (a write only reaches the socket's buffer, so a stream that ends without an
// answer learns of a dropped link only here). `unsent`: bytes written that the
// printer's side has not taken yet, -1 where the port cannot tell (serial, USB,
// parallel: LT_OK unless the device went away). Does not wait.
int LinkState(PrinterHandle handle, int& unsent);
// Throws away the input that is pending now, without waiting for more
// (sockets: a non-blocking read; serial lines: the input queue is flushed).
int DiscardInput(PrinterHandle handle);

// Why the last failing call of this handle failed, naming the device
// ("/dev/ttyS0: Permission denied"); empty after a success.
QString PortErrorText(PrinterHandle handle);

// Cross-process lock (flock on "<runtime folder>/<name>.lock"). Returns a
// non-zero lock handle when taken, 0 when another holder has it.
PrinterTaskLock TryLockPrinterTask(const QString& name);
// Releases a lock taken with the same name; 0 also for the empty handle 0.
int UnLockPrinterTask(const QString& name, PrinterTaskLock lock);

namespace lintar {
// Time limits, changeable for tests.
void setConnectTimeoutMs(int ms); // default 3000
int connectTimeoutMs();
// How long a write waits while the printer takes no byte; a write that keeps
// going may take longer in all.
void setWriteTimeoutMs(int ms); // default 5000
int writeTimeoutMs();
// SO_SNDBUF of TCP connections opened afterwards; 0: the system's own, which
// on loopback takes megabytes at once. Tests make a slow printer felt with it.
void setTcpSendBufferBytes(int bytes); // default 0
int tcpSendBufferBytes();
} // namespace lintar
