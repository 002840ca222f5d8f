#pragma once

// The shared printer handle and the plain port operations every printer
// command goes through, plus the cross-process printer task lock.
#include "libs/lintar/LintarTypes.h"
#include "libs/lintar/PortString.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// A text shared with worker threads; read and written whole under a mutex.
class SharedText {
public:
    explicit SharedText(QString initial = {}) : m_text(std::move(initial)) {}
    QString get() const {
        std::lock_guard lk(m_mutex);
        return m_text;
    }
    void set(const QString& text) {
        std::lock_guard lk(m_mutex);
        m_text = text;
    }
    operator QString() const { return get(); }
    SharedText& operator=(const QString& text) {
        set(text);
        return *this;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

extern std::atomic<PrinterHandle> gPrinterHandle;     // empty until created
extern std::atomic<int32_t> gLastPortError;           // last library result of this layer
extern std::atomic<int32_t> gPortOpen;                // -1 while held open for others, else 0
extern std::atomic<bool> gPrinterTaskLockMode;        // opens take the task lock
extern std::atomic<PrinterTaskLock> gPrinterTaskLock; // held lock, 0 = none
extern SharedText gPortString;                        // current port string, "USB" at start

// Result of an open on an empty handle; never produced by the library.
inline constexpr int kInvalidHandleResult = -6;
inline constexpr const char* kPrinterTaskLockName = "RQ516";

int AcquirePrinterTaskLock();
int ReleasePrinterTaskLock();
int PrtLibCreate(const QString& printerName);
int PrtLibDestroy();
int PrtPortOpen(const QString& portString);
// Test seam: runs on the opening thread after every port that opened, so a
// test can let a printer's unasked bytes arrive before the first query.
void SetAfterPortOpenForTests(std::function<void()> f);
int PrtPortClose();
int PrtWriteData(const uint8_t* buffer, int count);
int PrtReadData(uint8_t* buffer, int count, int& got);
int PrtReadDataExist(uint8_t* buffer, int offset, int count, uint8_t switch1, uint8_t switch2, int& got);
// The same on another handle (the device object's copy); null: the shared one.
int PrtWriteDataOn(PrinterHandle handle, const uint8_t* buffer, int count);
int PrtReadDataOn(PrinterHandle handle, uint8_t* buffer, int count, int& got);
// Whether the link behind the open port still stands, and the bytes the
// printer has not taken yet (-1: the port cannot tell); `ended`: the printer
// closed its side in order after taking every byte. The library's LinkState.
int PrtLinkStateOn(PrinterHandle handle, int& unsent, bool* ended = nullptr);
// Nothing more goes to the printer (TCP: the sending side is shut); the library's EndOutput.
int PrtEndOutputOn(PrinterHandle handle);
// After bytes that get no answer, where the port can tell (TCP): waits until
// the printer's side has acknowledged every byte written (the write stall
// limit applies) and looks that the link still stands. False when the printer
// closed or reset it, stopped taking bytes, or when stopped (the flag, or the
// worker's stop). Ports that cannot tell pass at once. At the end of the
// output (a raw stream's last byte) the sending side is shut as well, and the
// link holds when the printer then closes in order or keeps it for the stall
// limit.
bool PrtLinkHeldOn(PrinterHandle handle, const std::atomic<bool>* stop = nullptr, bool endOfOutput = false);
// Why the handle's last failing call failed (names the device); empty after a success.
QString PrtPortErrorTextOn(PrinterHandle handle);
// How long a write waits while the printer takes nothing.
int PrtWriteStallLimitMs();
// The port library's words, in the user's language, for an answer `ms` after
// its request: none came, it came after the wait, only a part came.
QString PrtSilentText(qint64 ms);
QString PrtLateText(qint64 ms);
QString PrtPartText(int got, int count, qint64 ms);
// The pause before reading an answer, on the shared handle or another one
// (the device object's copy): at most maxMs, shorter only once the pending
// input holds the complete answer that `end` describes. Every reader waits
// through these.
// The result is the library's: not 0 when the printer went away before the
// answer was complete. On a worker's thread a stop ends the pause at once.
int PrtWaitAnswer(int maxMs, const AnswerEnd& end);
int PrtWaitAnswerOn(PrinterHandle handle, int maxMs, const AnswerEnd& end);
// The same for a length the caller has already put through ScaledPauseMs
// (a long wait cut into slices).
int PrtWaitAnswerExactOn(PrinterHandle handle, int maxMs, const AnswerEnd& end);
// Measurements only: makes every answer pause take its full length.
void SetFixedAnswerPauses(bool fixed);
// Input pending when a query goes out is a late answer to an earlier one:
// every query drops it, without waiting, right before it is written. `query`:
// the frame that follows; the one before is marked as answered late when
// input was dropped for it.
void PrtDiscardStaleInput(const QByteArray& query = {});
void PrtDiscardStaleInputOn(PrinterHandle handle, const QByteArray& query = {});
// The query written last: a number that tells it from every other, and its
// word (the first quoted word of a text frame, else the frame's text).
struct QueryMark {
    int serial = 0;
    QByteArray word;
};
QueryMark PrtLastQuery();
// Whether input came for that query after the next one was due (or after the look below).
bool PrtAnsweredLate(int serial);
// Looks up to maxMs on the shared port for an answer to the last query that
// came after its wait; true when one came (it is dropped and the query marked late).
bool PrtLookForLateAnswer(int maxMs);
// How long the end of a read looks for the last query's late answer.
inline constexpr int kLateAnswerLookMs = 2000;
// Tries reads until `count` bytes came; a stopped worker's job tries no more.
int PrtReadDataTimeout(uint8_t* buffer, int count, int& got, int attempts, int intervalMs);

// While a job holds the port (printer/PortHolder.h) every call on a port
// (open, close, read, write, wait, discard, link check) from a thread that
// does not act for it is refused with the busy text (and box when the caller
// shows boxes): it would drain or close the port under the job, or put its
// frames between the job's. Only this layer calls the port library.
// The result a refused call leaves in gLastPortError; never the library's.
inline constexpr int kPortHeldResult = -7;
// Every call on a port handle asks here first: false when the holder
// refuses this thread; notes a call on the window thread, a refused one too.
bool PortCallAllowed(const char* what);
// True (after the box when showBox) when this thread may not open the port now.
bool RefusePortOpen(QString& errorText, bool showBox);

bool OpenCurrentPort();
bool OpenCurrentPortChecked();
bool OpenCurrentPortEx(QString& errorText, bool showBox);
void ClosePort();
void CloseCurrentPort();
void ClosePortDelayed();
void ReopenCurrentPort();
void DrainInput();

// Bounds of the drains on a printer that never stops sending.
inline constexpr int kDrainMaxBytes = 64 * 1024;
inline constexpr int kDrainMaxMs = 1000;
