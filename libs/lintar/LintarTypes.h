#pragma once
// The types and result codes of our printer-port library (Lintar.h): what the
// printer layer's own headers pass on. Only the printer layer calls the library.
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
    LT_ERR_STOPPED = 44,         // the job of the calling thread was stopped during a write
    LT_ERR_LOCK_HANDLE = 50,     // unknown task-lock handle or a name it was not taken with
};

// Waits inside one call.
inline constexpr int kReadWaitMs = 2; // longest wait for the first byte of a read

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
