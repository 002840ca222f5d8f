// Raw frames that carry no CR LF (announced by a command or ended by a quiet
// line) and answers that stream until the connection closes.
#include "sim/PrinterSim.h"

#include <algorithm>

namespace sim {

// Stores the settings for line-end-free frames and streamed answers, and applies them to each
// connection. A text frame passed to afterFrame can arm a raw byte count or a stream on its
// connection. takeAnnouncedRaw then cuts the frame by that count, while rawLineQuiet accepts
// uncounted bytes once the line has been silent long enough. nextTimedEvent works out how long to
// wait for such a silence or the next chunk, and flushStream queues the chunk. The settings are
// guarded by m_mutex.
void PrinterSim::setAnswerKeys(bool answer) {
    std::lock_guard lk(m_mutex);
    m_answerKeys = answer;
}

void PrinterSim::setDoAnswer(const QByteArray& word, const QByteArray& answer) {
    std::lock_guard lk(m_mutex);
    m_doAnswers[word] = answer;
}

void PrinterSim::setDropAfterFrames(int frames) {
    std::lock_guard lk(m_mutex);
    m_dropAfter = frames;
}

void PrinterSim::setAnswerKey(uint16_t id, bool answer) {
    std::lock_guard<std::mutex> lk(m_mutex);
    if (answer)
        m_answeredKeys.insert(id);
    else
        m_answeredKeys.erase(id);
}

void PrinterSim::setRawAfterDo(const QByteArray& word, int count) {
    std::lock_guard lk(m_mutex);
    if (count > 0)
        m_rawAfterDo[word] = count;
    else
        m_rawAfterDo.erase(word);
}

// Zero or a negative value turns framing by silence off, since rawLineQuiet refuses a gap of 0.
// The inner block releases the lock before wake() is called.
void PrinterSim::setRawQuietGap(int ms) {
    {
        std::lock_guard lk(m_mutex);
        m_rawQuietGapMs = std::max(ms, 0);
    }
    wake();
}

void PrinterSim::setRawReply(const QByteArray& reply) {
    std::lock_guard lk(m_mutex);
    m_rawReply = reply;
}

void PrinterSim::setRawEcho(bool echo) {
    std::lock_guard lk(m_mutex);
    m_rawEcho = echo;
}

void PrinterSim::setGreeting(const QByteArray& bytes) {
    std::lock_guard lk(m_mutex);
    m_greeting = bytes;
}

// An empty chunk removes the word's stream. The interval is at least 1 ms because flushStream
// takes 0 to mean a stream that is held after its first chunk.
void PrinterSim::setStreamingAnswer(const QByteArray& word, const QByteArray& chunk, int intervalMs) {
    std::lock_guard lk(m_mutex);
    if (chunk.isEmpty())
        m_streams.erase(word);
    else
        m_streams[word] = Stream{chunk, std::max(intervalMs, 1)};
}

bool PrinterSim::takeAnnouncedRaw(Conn& c, Frame& f, int& used) {
    if (c.in.size() < c.rawExpected) return false;
    f.kind = Frame::Kind::Raw;
    f.bytes = c.in.left(c.rawExpected);
    used = c.rawExpected;
    // Clearing the count ends the announcement; otherwise the next bytes would be cut as raw data
    // too.
    c.rawExpected = 0;
    return true;
}

bool PrinterSim::rawLineQuiet(const Conn& c, int64_t now) const {
    int gap = 0;
    {
        std::lock_guard lk(m_mutex);
        gap = m_rawQuietGapMs;
    }
    if (gap <= 0 || c.in.isEmpty() || (c.xfer.mode != detail::ConnXfer::Mode::None) || c.rawExpected > 0 ||
        !c.pemWord.isEmpty())
        return false;
    // A text or key frame still arriving is not raw data.
    if (c.in.startsWith(kTextPrefix) || kTextPrefix.startsWith(c.in.left(kTextPrefix.size()))) return false;
    // Raw data the program sent just before it closed the port is a frame too.
    return c.ended || now - c.lastInputMs >= gap;
}

// Never more than 200 ms, and 0 when something is overdue. With a gap of 50, last input at 1000
// and now at 1030, the wait is 20.
int64_t PrinterSim::nextTimedEvent(const Conn& c, int64_t now) const {
    int64_t wait = 200;
    int gap = 0;
    {
        std::lock_guard lk(m_mutex);
        gap = m_rawQuietGapMs;
    }
    if (gap > 0 && !c.in.isEmpty() && !(c.xfer.mode != detail::ConnXfer::Mode::None) &&
        !c.in.startsWith(kTextPrefix) && !kTextPrefix.startsWith(c.in.left(kTextPrefix.size())))
        wait = std::min<int64_t>(wait, std::max<int64_t>(0, c.lastInputMs + gap - now));
    if (!c.stream.empty()) wait = std::min<int64_t>(wait, std::max<int64_t>(0, c.streamDueMs - now));
    return wait;
}

void PrinterSim::afterFrame(Conn& c, const Frame& f) {
    if (f.kind != Frame::Kind::Text) return;
    std::lock_guard lk(m_mutex);
    if (f.verb == "do") {
        auto it = m_rawAfterDo.find(f.word);
        if (it != m_rawAfterDo.end()) c.rawExpected = it->second;
        if (isCertificateWord(f.word)) c.pemWord = f.word;
        // Runs with m_mutex held; it is a plain std::mutex, so startDoStream must not lock it
        // again.
        startDoStream(c, f);
    } else if (f.verb == "getval") {
        auto it = m_streams.find(f.word);
        if (it != m_streams.end()) {
            c.stream = {it->second.chunk};
            c.streamNext = 0;
            c.streamRepeat = true;
            c.streamIntervalMs = it->second.intervalMs;
            // Due at once, so the first chunk does not wait for an interval.
            c.streamDueMs = nowMs();
        }
    }
}

void PrinterSim::flushStream(Conn& c, int64_t now) {
    // Waiting for an empty output queue keeps chunks from piling up.
    if (c.stream.empty() || now < c.streamDueMs || !c.out.empty()) return;
    // A stream without a pace waits for the test before each further chunk.
    const bool held = c.streamIntervalMs == 0 && c.streamNext > 0;
    enqueue(c, {held ? kHeldDue : now, c.stream[c.streamNext]});
    c.streamDueMs = now + c.streamIntervalMs;
    // After the last chunk the index wraps to 0. A repeating stream starts over; any other is
    // cleared, which ends it.
    if (++c.streamNext < c.stream.size()) return;
    c.streamNext = 0;
    if (!c.streamRepeat) c.stream.clear();
}

} // namespace sim
