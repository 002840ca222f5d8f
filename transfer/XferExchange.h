#pragma once
// One exchange of a transfer on the open port: a numbered block or a CRC
// packet and its answer, the "download" start, the file announcement. Every
// wait looks at the cancel flag at least every sliceMs, and ends the moment
// the fixed-length answer it waits for is pending.
#include "core/XferPackets.h"
#include "printer/mdlPrtPort.h"
#include "transfer/TransferState.h"
#include "transfer/TransferTiming.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <functional>

enum class XferResult {
    Accepted,
    Cancelled,
    FileFailed,  // the file could not be read
    WriteFailed, // the port took not all of it
    Missing,     // no answer, or fewer bytes than the answer has
    WrongEcho,
    Refused,
    BadChecksum,
};

// The verdict of an acknowledgement check as a transfer result.
XferResult FromAckCheck(AckCheck c);

struct XferOutcome {
    XferResult result = XferResult::Accepted;
    int index = 0;     // the block or packet
    QByteArray answer; // what the printer sent
    // What the link did, in the user's language, when the port failed or the
    // answer did not come whole (closed, silent, late); empty otherwise.
    QString why;
    bool ok() const { return result == XferResult::Accepted; }
};

class XferExchange {
public:
    // On the shared printer handle, or on `handle` (the device object's copy).
    XferExchange(const TransferTiming& timing, const std::atomic<bool>& stop, QString port,
                 PrinterHandle handle = nullptr);

    // Waits up to ms for the answer `end` describes; false when cancelled.
    bool Wait(int ms, const AnswerEnd& end);
    // A pause that waits for nothing (before a write, between tries); false when cancelled.
    bool Pause(int ms);
    // Up to `count` bytes in `tries` reads, each after a wait of up to
    // intervalMs that ends once the rest is pending.
    QByteArray Read(int count, int tries, int intervalMs);
    // The same with the longest wait before read i (0 from the first) given by the caller.
    QByteArray Read(int count, int tries, const std::function<int(int read)>& pauseBefore);
    // Drops stale input, then writes all of it; false when the port took less.
    bool Write(const QByteArray& bytes);
    // A piece of a stream that gets no answer of its own: written as it is
    // (input that came meanwhile is left for the answer after the stream).
    bool Stream(const QByteArray& bytes);

    // A numbered block at the state's offset and index; the state moves on by B
    // once it is written. `tries` and `intervalMs`: the sender's answer reads;
    // `pauseMs` the pause before them (negative: the port's pause for "DL").
    XferOutcome SendBlock(TransferState& s, int tries, int intervalMs, int pauseMs = -1);
    // A CRC-guarded packet named by `header` (the do frame, see PacketHeader);
    // the state moves on by its length. Its answer is read after a pause of up
    // to pauseMs; with no tries nothing is read and the pause is all. `groups`
    // and `groupPauseMs`: the answer reads are repeated in up to that many
    // groups, with that pause between them, until the answer is complete.
    XferOutcome SendPacket(TransferState& s, const QByteArray& header, int pauseMs, int tries, int intervalMs,
                           int groups = 1, int groupPauseMs = 0);
    // The next slice of the data, unframed and unanswered.
    XferOutcome SendRaw(TransferState& s);
    // do "download" <kindWord> "<name>" (name in the ANSI code page), answered "OK".
    XferOutcome Start(const QByteArray& kindWord, const QString& name);
    // The same exchange with a start frame of the caller's (the comma form of the key downloads).
    XferOutcome StartWith(const QByteArray& frame);
    // setval "file_info" with the announcement (lower-cased as a whole when asked),
    // answered with 3 bytes beginning "OK".
    XferOutcome Announce(const QString& text, bool lowerCase);

    // After a stream that gets no answer, where the port can tell (TCP): waits
    // until the printer's side has acknowledged every byte written (the write
    // stall limit applies), then ends the output and waits for the printer to
    // close its side in order (it read everything) or, for up to the stall
    // limit, to keep the link. False when the printer reset or closed it with
    // bytes unread, stopped taking bytes, or when cancelled. Ports that cannot
    // tell pass at once. Nothing more can be written after it.
    bool LinkHeld();
    // Why the port's last failing call failed (names the device); empty after a success.
    QString PortError() const { return PrtPortErrorTextOn(handle()); }
    // Why `answer` falls short of the `count` bytes awaited since the last
    // write: the port's reason when the link failed; else it looks on for the
    // rest for up to lateLookMs, only to tell a late answer from none (the
    // verdict stays), and the bytes it finds are no answer to anything.
    QString AnswerMissing(const QByteArray& answer, int count);

    bool Cancelled() const { return m_stop.load(); }
    const std::atomic<bool>& StopFlag() const { return m_stop; }

private:
    XferOutcome fail(XferResult r, int index, QByteArray answer = {}) const;
    // A failed write, with the port's reason.
    XferOutcome writeFailed(int index) const;
    // A rejected answer of `count` bytes; one that fell short says why.
    XferOutcome judged(XferResult r, int index, const QByteArray& answer, int count);
    PrinterHandle handle() const;

    TransferTiming m_timing;
    QElapsedTimer m_sinceWrite; // the time an answer has had
    const std::atomic<bool>& m_stop;
    QString m_port;
    PrinterHandle m_handle;
};

// The do frame in front of a CRC packet: "ota", "file" or "font_download".
QByteArray PacketHeader(const char* name);

// Waits up to ms on `handle` for the answer `end` describes, looking at `stop`
// at least every sliceMs; ends at once when the answer is complete or the
// printer went away. False when stopped.
bool WaitAnswerSliced(PrinterHandle handle, int ms, const AnswerEnd& end, const std::atomic<bool>& stop,
                      int sliceMs);
