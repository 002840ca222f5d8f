/*
 * Sends single frames to the printer and judges what comes back. Each framed send goes the same
 * way: check the stop flag, write, wait for the expected number of bytes, read, and turn the
 * answer into an XferOutcome. The waits are cut into slices so that a cancel is noticed soon. The
 * result of the last port call stays in gLastPortError and the time of the last write in
 * m_sinceWrite; AnswerMissing uses both to explain a missing answer.
 */
#include "transfer/XferExchange.h"

#include "core/Codepage.h"
#include "core/XferPackets.h"
#include "printer/PauseScale.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

XferResult FromAckCheck(AckCheck c) {
    switch (c) {
    case AckCheck::Accepted:
        return XferResult::Accepted;
    case AckCheck::Missing:
        return XferResult::Missing;
    case AckCheck::WrongEcho:
        return XferResult::WrongEcho;
    case AckCheck::Refused:
        return XferResult::Refused;
    case AckCheck::BadChecksum:
        return XferResult::BadChecksum;
    }
    // Reached by a value outside the enum, which counts as no answer.
    return XferResult::Missing;
}

QByteArray PacketHeader(const char* name) {
    return BuildDo(QByteArray("\"") + name + "\"");
}

// The stop flag is held by reference and must outlive the exchange.
XferExchange::XferExchange(const TransferTiming& timing, const std::atomic<bool>& stop, QString port,
                           PrinterHandle handle)
    : m_timing(timing), m_stop(stop), m_port(std::move(port)), m_handle(handle) {}

PrinterHandle XferExchange::handle() const {
    // Looked up at each call when no handle was given, so a port that was reopened in between is
    // followed.
    return m_handle ? m_handle : gPrinterHandle.load();
}

// The stop flag outranks the reason handed in: a write that failed because of a cancel is a
// cancel, not an error.
XferOutcome XferExchange::fail(XferResult r, int index, QByteArray answer) const {
    return {m_stop ? XferResult::Cancelled : r, index, std::move(answer), {}};
}

XferOutcome XferExchange::writeFailed(int index) const {
    XferOutcome o = fail(XferResult::WriteFailed, index);
    o.why = PortError();
    return o;
}

// The reason is looked for after fail has checked the stop flag, since AnswerMissing may wait and
// read once more, which a cancelled transfer should not do.
XferOutcome XferExchange::judged(XferResult r, int index, const QByteArray& answer, int count) {
    XferOutcome o = fail(r, index, answer);
    if (o.result == XferResult::Missing) o.why = AnswerMissing(answer, count);
    return o;
}

// True means the wait was not cancelled, not that an answer came: it is also the result when the
// time runs out or the port fails, and the read that follows finds out which. With 250 ms and
// slices of 100 the parts are about 100, 100 and 50.
bool WaitAnswerSliced(PrinterHandle handle, int ms, const AnswerEnd& end, const std::atomic<bool>& stop,
                      int sliceMs) {
    QElapsedTimer clock;
    clock.start();
    ms = ScaledPauseMs(ms);
    // A slice of 0 would make the loop spin without waiting.
    const int slice = std::max(1, sliceMs);
    for (;;) {
        if (stop) return false;
        const int left = ms - int(clock.elapsed());
        if (left <= 0) return true;
        const int part = std::min(left, slice);
        // Each part is timed by itself: a return before its time is up, with a known end, is the
        // sign that all expected bytes are there.
        QElapsedTimer look;
        look.start();
        if (PrtWaitAnswerExactOn(handle, part, end) != 0)
            return !stop;                                       // the printer went away: the read tells
        if (end.known() && look.elapsed() < part) return !stop; // the answer is complete
    }
}

bool XferExchange::Wait(int ms, const AnswerEnd& end) {
    return WaitAnswerSliced(handle(), ms, end, m_stop, m_timing.sliceMs);
}

// Sleeps without looking at the port, for printers that send no answer. False means cancelled.
bool XferExchange::Pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    ms = ScaledPauseMs(ms);
    const int slice = std::max(1, m_timing.sliceMs);
    for (;;) {
        if (m_stop) return false;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, slice)));
    }
}

QByteArray XferExchange::Read(int count, int tries, int intervalMs) {
    // No pause before the first read, because the callers have waited already; the interval lies
    // between the further tries.
    return Read(count, tries, [intervalMs](int read) { return read == 0 ? 0 : intervalMs; });
}

// Collects an answer that arrives in pieces: with 3 bytes expected and 1 read, the next try waits
// for and asks for 2. What was read before an error or a cancel is returned, so a short result is
// normal and the caller must check the size.
QByteArray XferExchange::Read(int count, int tries, const std::function<int(int read)>& pauseBefore) {
    QByteArray out;
    std::vector<uint8_t> buf(size_t(std::max(count, 1)));
    for (int i = 0; i < tries && out.size() < count && !m_stop; ++i) {
        const int pause = pauseBefore(i);
        if (pause > 0 && !Wait(pause, AnswerEnd::exactly(count - int(out.size())))) break;
        int got = 0;
        const int r = PrtReadDataOn(handle(), buf.data(), count - int(out.size()), got);
        gLastPortError = r;
        // The count is held within what was asked for, so a negative or too large one cannot reach
        // past the buffer.
        out.append(reinterpret_cast<const char*>(buf.data()), std::clamp(got, 0, count - int(out.size())));
        if (r != 0) break; // a lost port answers nothing more
    }
    return out;
}

bool XferExchange::LinkHeld() {
    return PrtLinkHeldOn(handle(), &m_stop, true);
}

bool XferExchange::Write(const QByteArray& bytes) {
    PrtDiscardStaleInputOn(handle()); // a late answer to something earlier is no answer to this
    return Stream(bytes);
}

// Leaves the pending input alone, unlike Write, and suits raw data, to which no answer is
// expected.
bool XferExchange::Stream(const QByteArray& bytes) {
    const int r =
        PrtWriteDataOn(handle(), reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    gLastPortError = r;
    // Started after the write, so the time in a message is the printer's time to answer and not
    // that of the sending.
    m_sinceWrite.start();
    return r == 0;
}

// Goes from the surest reason to the weakest: a port error, then an answer that was merely late,
// then silence or a part of an answer. Late bytes name the reason but are not added to the answer,
// so the block stays failed.
QString XferExchange::AnswerMissing(const QByteArray& answer, int count) {
    if (gLastPortError != 0) {
        const QString why = PortError();
        if (!why.isEmpty()) return why;
    }
    // Taken before the extra look, whose own time would otherwise count as waiting.
    const qint64 waited = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : 0;
    const int rest = count - int(answer.size());
    if (rest > 0 && m_timing.lateLookMs > 0 && Wait(m_timing.lateLookMs, AnswerEnd::exactly(rest))) {
        std::vector<uint8_t> buf(static_cast<size_t>(rest), 0);
        int got = 0;
        const int r = PrtReadDataOn(handle(), buf.data(), rest, got);
        gLastPortError = r;
        if (got > 0) return PrtLateText(waited);
        if (r != 0) {
            const QString why = PortError();
            if (!why.isEmpty()) return why;
        }
    }
    if (answer.isEmpty()) return PrtSilentText(waited);
    return PrtPartText(int(answer.size()), count, waited) + QStringLiteral(": ") +
           QString::fromLatin1(answer.toHex(' ').toUpper());
}

// A block is not sent again: the state moves on right after the write, and a bad answer ends the
// transfer in the caller. A cancel during the wait therefore counts this block as sent.
XferOutcome XferExchange::SendBlock(TransferState& s, int tries, int intervalMs, int pauseMs) {
    const int index = s.gXferBlockIndex;
    if (m_stop) return fail(XferResult::Cancelled, index);
    const int n = s.NextLength();
    const QByteArray data = s.gXferData.Read(s.gXferOffset, n);
    // Checked before the write, so a file that gives fewer bytes than expected does not put a
    // short block on the line.
    if (data.size() != n) return fail(XferResult::FileFailed, index);
    const QByteArray block = BuildFileBlockPacket(uint32_t(index), data.constData(), n, s.gXferBlockSize);
    if (!Write(block)) return writeFailed(index);
    s.Advance(s.gXferBlockSize);
    if (!Wait(pauseMs >= 0 ? pauseMs : m_timing.Pause(m_port, "DL"), AnswerEnd::exactly(kBlockAckSize)))
        return fail(XferResult::Cancelled, index);
    const QByteArray answer = Read(kBlockAckSize, tries, intervalMs);
    // The sent block goes into the check as well, since the answer is judged against it.
    const XferResult r = FromAckCheck(CheckBlockAck(block, answer));
    return r == XferResult::Accepted ? XferOutcome{r, index, answer, {}}
                                     : judged(r, index, answer, kBlockAckSize);
}

XferOutcome XferExchange::SendPacket(TransferState& s, const QByteArray& header, int pauseMs, int tries,
                                     int intervalMs, int groups, int groupPauseMs) {
    const int index = s.gXferBlockIndex;
    if (m_stop) return fail(XferResult::Cancelled, index);
    const int n = s.NextLength();
    const QByteArray data = s.gXferData.Read(s.gXferOffset, n);
    if (data.size() != n) return fail(XferResult::FileFailed, index);
    // The packet carries its byte offset, not its index, so it must be built before the state
    // advances.
    const QByteArray packet =
        BuildCrcDataPacket(header, uint32_t(s.gXferOffset), data.constData(), uint32_t(n));
    if (!Write(packet)) return writeFailed(index);
    s.Advance(n);
    if (tries <= 0) {
        // The edition whose printer does not answer packets: a pause instead.
        if (!Pause(pauseMs)) return fail(XferResult::Cancelled, index);
        return {XferResult::Accepted, index, {}, {}};
    }
    if (!Wait(pauseMs, AnswerEnd::exactly(kPacketAckSize))) return fail(XferResult::Cancelled, index);
    QByteArray answer = Read(kPacketAckSize, tries, intervalMs);
    // The first group was read above, so 3 groups with 5 tries make up to 15 reads. Each round
    // asks for just the bytes still missing, and a complete answer ends the loop early.
    for (int g = 1; g < groups && answer.size() < kPacketAckSize && !m_stop; ++g) {
        if (!Wait(groupPauseMs, AnswerEnd::exactly(kPacketAckSize - int(answer.size())))) break;
        answer += Read(kPacketAckSize - int(answer.size()), tries, intervalMs);
    }
    const XferResult r = FromAckCheck(CheckPacketAck(answer));
    return r == XferResult::Accepted ? XferOutcome{r, index, answer, {}}
                                     : judged(r, index, answer, kPacketAckSize);
}

// Accepted means here that the write went through; no answer is read.
XferOutcome XferExchange::SendRaw(TransferState& s) {
    const int index = s.gXferBlockIndex;
    if (m_stop) return fail(XferResult::Cancelled, index);
    const int n = s.NextLength();
    const QByteArray data = s.gXferData.Read(s.gXferOffset, n);
    if (data.size() != n) return fail(XferResult::FileFailed, index);
    // A stream whose length is a multiple of the piece ends with a tick that writes nothing.
    if (n > 0 && !Stream(data)) return writeFailed(index);
    s.Advance(n);
    return {XferResult::Accepted, index, {}, {}};
}

XferOutcome XferExchange::Start(const QByteArray& kindWord, const QString& name) {
    return StartWith(BuildDo3(CmdWord("download"), kindWord, Codepage::toAnsi(name)));
}

// Two bytes other than "OK" are a refusal, fewer are a missing answer, which gets a reason from
// the link. The index is 0, as no block has gone out yet.
XferOutcome XferExchange::StartWith(const QByteArray& frame) {
    if (m_stop) return fail(XferResult::Cancelled, 0);
    if (!Write(frame)) return writeFailed(0);
    if (!Wait(m_timing.Pause(m_port, "DL"), AnswerEnd::exactly(2))) return fail(XferResult::Cancelled, 0);
    const QByteArray answer = Read(2, m_timing.startReadTries, m_timing.startReadIntervalMs);
    if (answer == "OK") return {XferResult::Accepted, 0, answer, {}};
    return judged(answer.size() == 2 ? XferResult::Refused : XferResult::Missing, 0, answer, 2);
}

XferOutcome XferExchange::Announce(const QString& text, bool lowerCase) {
    if (m_stop) return fail(XferResult::Cancelled, 0);
    const QByteArray ansi = Codepage::toAnsi(text);
    if (!Write(BuildSetVal(CmdWord("file_info"), lowerCase ? AsciiLower(ansi) : ansi))) return writeFailed(0);
    if (!Wait(m_timing.Pause(m_port, {}), AnswerEnd::exactly(3))) return fail(XferResult::Cancelled, 0);
    // One read without a second try. The third byte may have any value; the check looks at the
    // length and the leading "OK".
    const QByteArray answer = Read(3, 1, 0);
    if (answer.size() == 3 && answer.startsWith("OK")) return {XferResult::Accepted, 0, answer, {}};
    return judged(answer.size() == 3 ? XferResult::Refused : XferResult::Missing, 0, answer, 3);
}
