/*
 * Plays a printer on a loopback TCP port so that tests can talk to it. One thread runs a poll
 * loop: it takes over requests from other threads, accepts connections, cuts the received bytes
 * into frames, logs each frame, works out its answer, applies a fault if one is set and queues the
 * output with a due time. Value tables, faults and the frame log are shared with the tests under
 * m_mutex. An eventfd wakes the loop early, and m_frameAdded wakes waiting tests. Call start()
 * before connecting; stop() joins the thread and closes all connections.
 */
#include "sim/PrinterSim.h"
#include "sim/SimStart.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

const QByteArray kCrLf("\r\n");
const QByteArray kGetKey("getkey\r\n");
const QByteArray kSetKey("setkey\r\n");
constexpr int kKeyHead = 19;          // prefix, verb, CR LF, access, id, length
constexpr int kMaxLine = 1024 * 1024; // a line without end is cut here
constexpr int kEndlessChunk = 4096;

// Blank-separated words; a word in double quotes may hold blanks. In the comma
// form (do "word","kind",size,) commas separate the words too.
QList<QByteArray> splitWords(const QByteArray& text) {
    const int firstEnd = text.startsWith('"') ? text.indexOf('"', 1) : -1;
    // A comma right after the first closing quote marks the comma form: "a b","c",5, gives the
    // words a b, c and 5. Without a leading quote a comma is an ordinary character, so a,b stays
    // one word.
    const bool commas = firstEnd > 0 && text.mid(firstEnd + 1, 1) == ",";
    auto separator = [&](char ch) { return ch == ' ' || (commas && ch == ','); };
    QList<QByteArray> words;
    int i = 0;
    while (i < text.size()) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            const int end = text.indexOf('"', i + 1);
            // A quote that is never closed takes the rest of the text. An empty pair of quotes
            // yields an empty word, which lets setval store an empty value.
            const int stop = end < 0 ? text.size() : end;
            words.append(text.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else {
            int end = i;
            while (end < text.size() && !separator(text[end]))
                ++end;
            words.append(text.mid(i, end - i));
            i = end;
        }
    }
    return words;
}

} // namespace

PrinterSim::PrinterSim(QString model, int generation, SimOptions options)
    : m_model(std::move(model)), m_generation(generation) {
    const QByteArray m = m_model.toLatin1();
    m_texts["model"] = m;
    m_texts["printer"] = m;
    m_texts["printer_name"] = m;
    m_texts["printer_version"] = generation == 1 ? "V20.01" : "V10.01";
    m_texts["version"] = "1.0.0";
    m_texts["dpi"] = "203";
    if (options.values) loadPlainStart(*this);
    m_textNul = options.nul;
}

PrinterSim::~PrinterSim() {
    // A std::thread destroyed while still joinable ends the program, so the loop must be joined
    // first.
    stop();
}

int64_t PrinterSim::nowMs() const {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed. Due times and deadlines are
    // compared on this scale.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString PrinterSim::portString() const {
    return QStringLiteral("NET,127.0.0.1,%1").arg(m_port);
}

// Without a small buffer the kernel would go on accepting data the loop has not read, and the
// client would not notice the slow line.
void PrinterSim::shrinkReceiveBuffer(int fd) const {
    if (m_readIntervalMs <= 0) return;
    // About one interval's bytes; the kernel doubles it and keeps a minimum.
    const int bytes = std::max(m_readBytes.load(), 1);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

// An interval of 0 lifts the limit, while 0 bytes with a positive interval stops input altogether.
// Connections already open keep their buffer size, so set the rate before they are made.
void PrinterSim::setReadRate(int bytes, int intervalMs) {
    m_readBytes = std::max(bytes, 0);
    m_readIntervalMs = std::max(intervalMs, 0);
    wake();
}

bool PrinterSim::openListener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The listener is closed and reopened on the same port while the simulator runs; without this
    // option, old connections still winding down could make the bind fail.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Before listen(): the window the connections offer is sized from it.
    shrinkReceiveBuffer(fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(m_port);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return false;
    }
    // With port 0 the kernel picks a free one. Keeping the number lets portString() report it and
    // lets a reopened listener come back at the same address.
    m_port = ntohs(a.sin_port);
    m_listenFd = fd;
    return true;
}

bool PrinterSim::start(uint16_t port) {
    // A second call leaves the running simulator as it is and ignores the port.
    if (m_running) return true;
    m_port = port;
    // The listener is open before the thread starts, so a client may connect as soon as start()
    // returns; it waits in the queue until the loop takes it.
    if (!openListener()) return false;
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_startMs = nowMs();
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

// Must not be called from the observer, which runs on the simulator's thread: a thread cannot join
// itself.
void PrinterSim::stop() {
    if (!m_running) return;
    {
        std::lock_guard lk(m_mutex);
        m_stop = true;
    }
    wake();
    // Once the thread is joined, nothing else serves the connections, so they can be closed here
    // without the lock.
    m_thread.join();
    m_running = false;
    for (auto& c : m_conns)
        ::close(c->fd);
    m_conns.clear();
    {
        std::lock_guard lk(m_mutex);
        m_ended = m_accepted; // closed here: nothing more of them comes
    }
    m_frameAdded.notify_all();
    // Output that was never sent is written off, so that waitOutputSent() does not wait for it.
    m_outPending = 0;
    if (m_listenFd >= 0) ::close(m_listenFd);
    m_listenFd = -1;
    ::close(m_wakeFd);
    m_wakeFd = -1;
}

void PrinterSim::wake() {
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        // The eventfd adds up writes, so several wakes before the loop's next read count as one.
        // Nothing is lost, because the requests themselves are kept in members.
        [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

void PrinterSim::setText(const QByteArray& word, const QByteArray& value) {
    std::lock_guard lk(m_mutex);
    m_texts[word] = value;
}
// An unknown word and a word with an empty value both come back empty; hasText() tells them apart.
QByteArray PrinterSim::text(const QByteArray& word) const {
    std::lock_guard lk(m_mutex);
    auto it = m_texts.find(word);
    return it == m_texts.end() ? QByteArray() : it->second;
}
bool PrinterSim::hasText(const QByteArray& word) const {
    std::lock_guard lk(m_mutex);
    return m_texts.count(word) != 0;
}
void PrinterSim::setKey(uint16_t id, const QByteArray& value) {
    std::lock_guard lk(m_mutex);
    m_keys[id] = value;
}
QByteArray PrinterSim::key(uint16_t id) const {
    std::lock_guard lk(m_mutex);
    auto it = m_keys.find(id);
    return it == m_keys.end() ? QByteArray() : it->second;
}
bool PrinterSim::hasKey(uint16_t id) const {
    std::lock_guard lk(m_mutex);
    return m_keys.count(id) != 0;
}
// The line is matched exactly and without its CR LF, and a match goes before the echo and the
// general reply.
void PrinterSim::setRawAnswer(const QByteArray& line, const QByteArray& answer) {
    std::lock_guard lk(m_mutex);
    m_rawAnswers[line] = answer;
}
// Each queued fault is spent on one frame, whatever its kind and even if that frame has no answer.
void PrinterSim::pushFault(const Fault& fault) {
    std::lock_guard lk(m_mutex);
    m_faults.push_back(fault);
}
void PrinterSim::setTextEndsWithNul(bool nul) {
    std::lock_guard lk(m_mutex);
    m_textNul = nul;
}
// Unlike a queued fault this one stays until clearFaults() and applies to each text frame with the
// word, unless a queued fault comes first.
void PrinterSim::setWordFault(const QByteArray& word, const Fault& fault) {
    std::lock_guard lk(m_mutex);
    m_wordFaults[word] = fault;
}
void PrinterSim::setKeyFault(uint16_t id, const Fault& fault) {
    std::lock_guard lk(m_mutex);
    m_keyFaults[id] = fault;
}
void PrinterSim::clearFaults() {
    {
        std::lock_guard lk(m_mutex);
        m_faults.clear();
        m_xferFaults.clear();
        m_silenceAfter = -1;
        m_disconnectAfter = -1;
        m_wordFaults.clear();
        m_keyFaults.clear();
        m_certFaults.clear();
        m_templateFaults.clear();
        m_endlessOff = true;
    }
    wake();
    // Back once the loop has stopped every endless output: nothing more of it is sent.
    if (m_running && std::this_thread::get_id() != m_thread.get_id()) {
        std::unique_lock lk(m_mutex);
        // takeRequests() resets the flag and notifies. On the loop's own thread this wait would
        // block the very code that ends it, hence the thread test above.
        m_frameAdded.wait_for(lk, std::chrono::seconds(30), [&] { return !m_endlessOff || m_stop; });
    }
}
void PrinterSim::releaseHeld() {
    {
        std::lock_guard lk(m_mutex);
        // Only pieces already queued when the loop takes the request are released; a piece held
        // later needs another call.
        m_releaseHeld = true;
    }
    wake();
}
void PrinterSim::setRefuseConnections(bool refuse) {
    {
        std::lock_guard lk(m_mutex);
        m_refuse = refuse;
    }
    wake();
    // The listener is closed or opened by the simulator's thread; wait until it did.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lk(m_mutex);
            if ((m_listenFd < 0) == refuse || !m_running) return;
        }
        // Gives up after 200 rounds of 5 ms, so the call returns after about a second even if the
        // listener did not follow.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
void PrinterSim::setAutoformSingleName(bool single) {
    std::lock_guard lk(m_mutex);
    m_autoformSingle = single;
}

void PrinterSim::setAutoformSwitchAnswer(bool answer) {
    std::lock_guard lk(m_mutex);
    m_autoformSwitchOk = answer;
}

void PrinterSim::setRefuseFontDownload(bool refuse) {
    std::lock_guard lk(m_mutex);
    m_fontRefuse = refuse;
}
QByteArray PrinterSim::fontLibrary() const {
    std::lock_guard lk(m_mutex);
    return m_fontLib;
}
bool PrinterSim::fontLibraryComplete() const {
    std::lock_guard lk(m_mutex);
    return m_fontDone;
}
std::vector<Frame> PrinterSim::frames() const {
    std::lock_guard lk(m_mutex);
    return m_frames;
}
void PrinterSim::clearFrames() {
    std::lock_guard lk(m_mutex);
    m_frames.clear();
}
bool PrinterSim::waitForFrames(size_t count, int timeoutMs) const {
    std::unique_lock lk(m_mutex);
    // The count is the total in the log since it was last cleared, not the number of frames that
    // arrive during the wait.
    return m_frameAdded.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                                 [&] { return m_frames.size() >= count; });
}
// The match function runs with m_mutex held, so it should be short and not call back into the
// simulator. Frames already tested are not offered to it again.
bool PrinterSim::waitForFrame(const std::function<bool(const Frame&)>& match, int timeoutMs) const {
    std::unique_lock lk(m_mutex);
    size_t seen = 0;
    return m_frameAdded.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
        if (seen > m_frames.size()) seen = 0; // the log was cleared meanwhile
        for (; seen < m_frames.size(); ++seen)
            if (match(m_frames[seen])) return true;
        return false;
    });
}
bool PrinterSim::waitConnectionsEnded(int timeoutMs) const {
    // A connection the client has made and closed may still wait in the
    // listen queue: it counts once taken.
    auto queued = [this] {
        const int fd = m_listenFd;
        pollfd p{fd, POLLIN, 0};
        return fd >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lk(m_mutex);
    for (;;) {
        if (m_ended == m_accepted && !queued()) return true;
        // A connection that enters the listen queue notifies nobody, so the wait is cut into
        // slices of at most 20 ms and the queue is looked at after each.
        if (m_frameAdded.wait_until(
                lk, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= end)
            return m_ended == m_accepted && !queued();
    }
}
bool PrinterSim::waitFramesSettled(int quietMs, int timeoutMs) const {
    const int64_t end = nowMs() + timeoutMs;
    std::unique_lock lk(m_mutex);
    for (;;) {
        const size_t seen = m_frames.size();
        if (!m_frameAdded.wait_for(lk, std::chrono::milliseconds(quietMs),
                                   [&] { return m_frames.size() != seen; }))
            return true;
        // The time limit is checked only after a new frame, so a call can last up to about
        // timeoutMs plus quietMs.
        if (nowMs() > end) return false;
    }
}
int PrinterSim::connectionsAccepted() const {
    std::lock_guard lk(m_mutex);
    return m_accepted;
}
// The observer is called on the simulator's thread without the lock, so it may use the setters,
// but a slow one holds up all connections.
void PrinterSim::setObserver(std::function<void(const Frame&)> observer) {
    std::lock_guard lk(m_mutex);
    m_observer = std::move(observer);
}

void PrinterSim::run() {
    for (;;) {
        if (!takeRequests()) return;
        const int64_t now = nowMs();
        int timeout = 200;
        {
            std::lock_guard lk(m_mutex);
            // Wakes the loop when the refusal period ends, so that the listener is reopened on
            // time.
            if (now < m_refuseUntilMs) timeout = int(std::min<int64_t>(timeout, m_refuseUntilMs - now));
        }
        // Entries 0 and 1 are fixed and connection k sits at k + 2. While the listener is closed
        // its descriptor is -1, which poll ignores.
        std::vector<pollfd> fds{{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        for (auto& c : m_conns)
            fds.push_back({c->fd, pollEvents(*c, now, timeout), 0});
        ::poll(fds.data(), fds.size(), timeout);

        if (fds[0].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &v, sizeof v);
        }
        if (m_listenFd >= 0 && (fds[1].revents & POLLIN)) acceptConnection();
        // The bound is the size of fds, so a connection accepted just above is first served in the
        // next turn. Connections are removed only after this loop; removing one inside it would
        // shift the indices.
        for (size_t i = 2; i < fds.size(); ++i)
            serveConnection(*m_conns[i - 2], fds[i].revents);
        closeEndedConnections();
    }
}

bool PrinterSim::takeRequests() {
    bool endlessEnded = false;
    {
        std::lock_guard lk(m_mutex);
        if (m_stop) return false;
        const bool refuse = m_refuse || nowMs() < m_refuseUntilMs; // restarting after the update notice
        if (m_releaseHeld) {
            for (auto& c : m_conns)
                for (Pending& p : c->out)
                    if (p.dueMs == kHeldDue) p.dueMs = nowMs();
            m_releaseHeld = false;
        }
        if (m_endlessOff) {
            for (auto& c : m_conns)
                c->endless = false;
            m_endlessOff = false;
            endlessEnded = true;
        }
        if (refuse && m_listenFd >= 0) {
            ::close(m_listenFd);
            m_listenFd = -1;
        } else if (!refuse && m_listenFd < 0) {
            // If the reopening fails, m_listenFd stays negative and the next turn tries again.
            openListener();
        }
    }
    if (endlessEnded) m_frameAdded.notify_all();
    return true;
}

// What to wait for on one connection; `timeout` shrinks to its next timed event.
short PrinterSim::pollEvents(Conn& c, int64_t now, int& timeout) {
    // A slow line: input is taken only while this interval's bytes last.
    bool takeInput = true;
    const int readIntervalMs = m_readIntervalMs;
    if (readIntervalMs <= 0) {
        // A budget of -1 means unlimited, 0 means used up.
        c.readBudget = -1;
    } else {
        if (now >= c.readRefillMs) {
            // At 100 bytes per 50 ms, a connection that has read 100 bytes is not asked for input
            // until the refill time. Bytes left over from an interval are not carried on.
            c.readBudget = m_readBytes;
            c.readRefillMs = now + readIntervalMs;
        }
        if (c.readBudget == 0) {
            takeInput = false;
            timeout = std::min<int64_t>(timeout, c.readRefillMs - now);
        }
    }
    // poll reports a hang-up or an error even when no event is asked for, so a connection that is
    // paused still notices its end.
    short ev = takeInput ? POLLIN : 0;
    if (c.endless) ev |= POLLOUT;
    if (!c.out.empty()) {
        // Only the front piece matters, because pieces leave in order: one that is delayed or held
        // also keeps back those behind it.
        const int64_t wait = c.out.front().dueMs - now;
        if (wait <= 0)
            ev |= POLLOUT;
        else
            timeout = std::min<int64_t>(timeout, wait);
    }
    timeout = std::min<int64_t>(timeout, nextTimedEvent(c, now));
    const int64_t due = transferDeadline(c);
    if (due >= 0) timeout = std::clamp<int64_t>(due - now, 0, timeout);
    return ev;
}

void PrinterSim::acceptConnection() {
    int fd = -1;
    int number = 0;
    QByteArray greeting;
    {
        // Taken and counted in one step: a wait for the connections'
        // end never finds one that is neither queued nor counted.
        std::lock_guard lk(m_mutex);
        fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            number = ++m_accepted;
            greeting = m_greeting;
        }
    }
    if (fd < 0) return;
    // Small pieces leave at once instead of being gathered, so a split answer is not merged by the
    // sender's delay.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    shrinkReceiveBuffer(fd);
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    c->number = number;
    m_frameAdded.notify_all();
    if (!greeting.isEmpty()) enqueue(*c, {nowMs(), greeting});
    m_conns.push_back(std::move(c));
}

void PrinterSim::serveConnection(Conn& c, short revents) {
    // A connection that failed or ended is read out whatever the rate.
    if (revents & (POLLHUP | POLLERR)) c.readBudget = -1;
    // Without new input the parser still has to run when time alone completes something: a
    // transfer deadline has passed, or a raw line without an end has gone quiet.
    if (revents & (POLLIN | POLLHUP | POLLERR))
        handleInput(c);
    else if (const int64_t due = transferDeadline(c); due >= 0 && due <= nowMs())
        parseInput(c);
    else if (rawLineQuiet(c, nowMs()))
        parseInput(c);
    if (!c.closing) flush(c, nowMs());
}

void PrinterSim::closeEndedConnections() {
    for (auto it = m_conns.begin(); it != m_conns.end();) {
        Conn& c = **it;
        if (!c.closing) {
            ++it;
            continue;
        }
        endConnection(c);
        // Pieces that were never sent leave the count with their connection; otherwise
        // waitOutputSent() could not reach zero.
        m_outPending -= int(c.out.size());
        if (c.reset) {
            // Lingering switched on with a time of zero makes close() send a reset instead of an
            // orderly end.
            const linger now{1, 0};
            ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        ::close(c.fd);
        it = m_conns.erase(it);
        {
            std::lock_guard lk(m_mutex);
            ++m_ended;
        }
        m_frameAdded.notify_all();
    }
}

// Sent means handed to the kernel; the client need not have read it yet. A held piece counts as
// unsent until it is released.
bool PrinterSim::waitOutputSent(int timeoutMs) const {
    const int64_t end = nowMs() + timeoutMs;
    while (m_outPending != 0) {
        if (nowMs() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PrinterSim::handleInput(Conn& c) {
    char buf[8192];
    bool ended = false; // frames sent just before the close still count
    for (;;) {
        size_t want = sizeof buf;
        if (c.readBudget >= 0) {
            if (c.readBudget == 0) break;
            want = std::min(want, size_t(c.readBudget));
        }
        // A printer that drops the link after some bytes never reads the rest:
        // what is left in its buffer makes the close a reset.
        if (const int64_t before = bytesBeforeClose(); before >= 0) want = std::min(want, size_t(before));
        if (want == 0) {
            ended = true;
            break;
        }
        const ssize_t n = ::recv(c.fd, buf, want, MSG_DONTWAIT);
        if (n > 0) {
            if (c.readBudget > 0) c.readBudget -= int(n);
            QByteArray chunk(buf, int(n));
            // May set ended, in which case this chunk is still kept and parsed but no further one
            // is read.
            countReceived(c, chunk, ended);
            c.in.append(chunk);
            c.lastInputMs = nowMs();
            if (ended) break;
            continue;
        }
        // Zero bytes mean that the client closed its side. The three error codes only say that
        // nothing can be read now; other errors end the connection.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) ended = true;
        break;
    }
    // Set before parsing, so that the parser can know no more bytes will follow. closing is set
    // only afterwards, because parseInput() stops as soon as it sees that flag.
    c.ended = ended;
    parseInput(c);
    if (ended) c.closing = true;
}

// The order of the tests matters. Data announced by an earlier frame comes first, since its bytes
// may look like the start of a command; then the special protocols, then prefixed commands, and
// raw lines last. Running out of bytes leaves the input untouched until more arrives.
void PrinterSim::parseInput(Conn& c) {
    // Cut complete frames off the front of the input.
    while (!c.in.isEmpty() && !c.closing) {
        Frame f;
        int used = 0;
        if (!c.pemWord.isEmpty()) {
            const PemCut cut = takeCertificate(c, f, used);
            if (cut == PemCut::NeedMore) break;
            c.pemWord.clear();
            c.in.remove(0, used);
            // Otherwise the bytes are dropped without a frame and parsing goes on behind them.
            if (cut == PemCut::Whole) handleFrame(c, std::move(f));
            continue;
        }
        if (c.keyLength && !takeKeyLength(c)) break;
        if (c.rawExpected > 0) {
            if (!takeAnnouncedRaw(c, f, used)) break;
            c.in.remove(0, used);
            handleFrame(c, std::move(f));
            continue;
        }
        const Cut mes = cutMesFrame(c, f, used);
        if (mes == Cut::NeedMore) break;
        if (mes == Cut::Frame) {
            c.in.remove(0, used);
            handleFrame(c, std::move(f));
            continue;
        }
        const Cut cut = cutTransferFrame(c, f, used, nowMs());
        if (cut == Cut::NeedMore) break;
        if (cut == Cut::Frame) {
            c.in.remove(0, used);
            handleFrame(c, std::move(f));
            continue;
        }
        const Cut language = cutLanguageDownload(c, f, used);
        if (language == Cut::NeedMore) break;
        if (language == Cut::Frame) {
            c.in.remove(0, used);
            handleFrame(c, std::move(f));
            continue;
        }
        // The test runs both ways, so that an input shorter than the prefix waits as long as it
        // could still become one.
        if (c.in.startsWith(kTextPrefix) || kTextPrefix.startsWith(c.in)) {
            if (c.in.size() < kTextPrefix.size()) break;
            // After the prefix, get could still turn into getkey or getval, so it waits; getv can
            // no longer be a key command and is read as text up to its CR LF.
            const QByteArray rest = c.in.mid(kTextPrefix.size(), kGetKey.size());
            const bool isKey = rest == kGetKey || rest == kSetKey;
            if (!isKey && (kGetKey.startsWith(rest) || kSetKey.startsWith(rest)) &&
                rest.size() < kGetKey.size())
                break;
            if (isKey) {
                if (c.in.size() < kKeyHead) break;
                const auto* b = reinterpret_cast<const uint8_t*>(c.in.constData());
                f.kind = Frame::Kind::Key;
                f.verb = rest.left(6);
                f.access = b[15];
                // The low byte comes first: 34 and 12 in hexadecimal give the id 1234.
                f.id = uint16_t(b[16] | (b[17] << 8));
                f.length = b[18];
                used = kKeyHead;
                // Only setkey carries a value behind the head. It is cut by its length and not by
                // a line end, so it may contain CR LF itself.
                if (f.verb == "setkey") {
                    if (c.in.size() < kKeyHead + f.length) break;
                    f.value = c.in.mid(kKeyHead, f.length);
                    used += f.length;
                }
                f.bytes = c.in.left(used);
            } else {
                const int end = c.in.indexOf(kCrLf);
                if (end < 0) break;
                used = end + 2;
                f.kind = Frame::Kind::Text;
                f.bytes = c.in.left(used);
                const QByteArray body = c.in.mid(kTextPrefix.size(), end - kTextPrefix.size());
                const int blank = body.indexOf(' ');
                // The body setval dpi 300 gives the verb setval, the word dpi and the single
                // argument 300.
                f.verb = blank < 0 ? body : body.left(blank);
                const QList<QByteArray> words =
                    blank < 0 ? QList<QByteArray>() : splitWords(body.mid(blank + 1));
                if (!words.isEmpty()) f.word = words.front();
                f.args = words.mid(1);
            }
        } else {
            // A raw frame is logged without its CR LF, while a text frame keeps it. A line without
            // an end is taken whole once it reaches kMaxLine or has gone quiet.
            int end = c.in.indexOf(kCrLf);
            if (end < 0 && c.in.size() < kMaxLine && !rawLineQuiet(c, nowMs())) break;
            used = end + 2;
            if (end < 0) end = used = int(c.in.size());
            f.kind = Frame::Kind::Raw;
            f.bytes = c.in.left(end);
        }
        c.in.remove(0, used);
        handleFrame(c, std::move(f));
    }
}

QByteArray PrinterSim::answerFor(const Frame& f) {
    // Called with m_mutex held.
    switch (f.kind) {
    case Frame::Kind::Text:
        if (QByteArray answer; templateOffsetAnswer(f, answer)) return answer;
        // Stores the first argument, so a later getval reads it back; setval itself gets no answer
        // from here.
        if (f.verb == "setval" && !f.args.isEmpty()) m_texts[f.word] = f.args.front();
        if (f.verb == "do") {
            auto it = m_doAnswers.find(f.word);
            if (it != m_doAnswers.end()) return it->second;
        }
        if (f.verb == "getval") {
            auto it = m_texts.find(f.word);
            // An empty result means that nothing is sent, so a word without an entry meets
            // silence.
            if (it != m_texts.end()) return m_textNul ? it->second + '\0' : it->second;
        }
        return {};
    case Frame::Kind::Key:
        // An id that is not answered is ignored completely: setkey does not store its value
        // either.
        if (m_generation != 1 && !m_answerKeys && !m_answeredKeys.count(f.id)) return {};
        if (f.verb == "setkey") m_keys[f.id] = f.value;
        if (f.verb == "getkey") {
            auto it = m_keys.find(f.id);
            if (it != m_keys.end()) return it->second;
        }
        return {};
    case Frame::Kind::Raw: {
        // A raw frame that carries a word is a certificate cut by takeCertificate(), not a plain
        // line.
        if (!f.word.isEmpty()) return certificateAnswer(f);
        auto it = m_rawAnswers.find(f.bytes);
        if (it != m_rawAnswers.end()) return it->second;
        // Stored pictures and fonts follow every raw line, whatever it is answered with.
        const QByteArray files = languageFilesAnswer(f);
        if (m_rawEcho) return f.bytes;
        return m_rawReply.isEmpty() ? files : m_rawReply;
    }
    case Frame::Kind::Packet:
    case Frame::Kind::CrcPacket:
    case Frame::Kind::Block:
    case Frame::Kind::Firmware:
    case Frame::Kind::Mes:
        return {}; // answered by the transfer side and the production test
    }
    return {};
}

void PrinterSim::handleFrame(Conn& c, Frame frame) {
    const int64_t now = nowMs();
    frame.atMs = now - m_startMs;
    frame.connection = c.number;
    QByteArray answer;
    std::optional<Fault> fault;
    std::function<void(const Frame&)> observer;
    bool closeAfter = false;
    {
        std::lock_guard lk(m_mutex);
        // In the log before any answer to it can leave: a client that has its
        // answer finds the frame recorded.
        m_frames.push_back(frame);
        if (frame.kind == Frame::Kind::Mes)
            answer = mesAnswer(frame, closeAfter);
        else if (!transferAnswer(c, frame, answer) && !dialogAnswer(c, frame, answer))
            answer = answerFor(frame);
        if (answerSilenced(frame)) answer.clear();
        // One fault at most applies to a frame. A queued one goes first, so a fault set for the
        // word or key waits until the queue is empty.
        if (!m_faults.empty()) {
            fault = m_faults.front();
            m_faults.pop_front();
        } else if (frame.kind == Frame::Kind::Text && m_wordFaults.count(frame.word)) {
            fault = m_wordFaults[frame.word];
        } else if (auto t = templateOffsetFault(frame)) {
            fault = t;
        } else if (frame.kind == Frame::Kind::Key && m_keyFaults.count(frame.id)) {
            fault = m_keyFaults[frame.id];
        } else if (frame.kind == Frame::Kind::Raw && m_certFaults.count(frame.word)) {
            fault = m_certFaults[frame.word];
        }
        observer = m_observer;
        // With 3 set, two frames are handled as usual and the third closes the connection.
        if (m_dropAfter > 0 && --m_dropAfter == 0) {
            c.closing = true; // the line goes dead after this frame, unanswered
            answer.clear();
            fault.reset();
        }
    }
    m_frameAdded.notify_all();
    // Called after the lock is released and before the answer is queued, from a copy taken under
    // the lock, so the observer can be replaced meanwhile.
    if (observer) observer(frame);
    afterFrame(c, frame);
    if (c.fw.restart) {
        // The update notice: the printer restarts and drops the connection.
        // It takes none from now on: the listener goes before the connection
        // does, not at the loop's next turn, which a quick client could beat.
        c.fw.restart = false;
        closeAfter = true;
        // Tests look at m_listenFd under this lock, so it must not change without it.
        std::lock_guard lk(m_mutex);
        if (m_listenFd >= 0) {
            ::close(m_listenFd);
            m_listenFd = -1;
        }
    }
    if (closeAfter) {
        c.closing = true;
        return;
    }
    if (!fault) {
        if (!answer.isEmpty()) enqueue(c, {now, answer});
        return;
    }
    switch (fault->kind) {
    case Fault::Kind::Silence:
        break;
    case Fault::Kind::Delay:
        if (!answer.isEmpty()) enqueue(c, {now + fault->delayMs, answer});
        break;
    case Fault::Kind::Split: {
        // A chunk of at least 1 keeps the loop moving. Ten bytes with chunk 4 and delay 50 leave
        // as 4 at once, 4 after 50 ms and 2 after 100 ms.
        const int chunk = std::max(1, fault->chunk);
        int64_t due = now;
        for (int i = 0; i < answer.size(); i += chunk, due += fault->delayMs)
            enqueue(c, {due, answer.mid(i, chunk)});
        break;
    }
    case Fault::Kind::SplitAt:
        if (!answer.isEmpty() && fault->keep > 0) enqueue(c, {now, answer.left(fault->keep)});
        // A negative delay holds the rest back until releaseHeld(); with keep 3, the client has
        // three bytes and waits for the others.
        if (answer.size() > fault->keep)
            enqueue(c, {fault->delayMs < 0 ? kHeldDue : now + fault->delayMs, answer.mid(fault->keep)});
        break;
    case Fault::Kind::Short:
        if (fault->keep > 0) enqueue(c, {now, answer.left(fault->keep)});
        break;
    case Fault::Kind::CutOff:
        // Queued even when empty, since the piece carries the mark that closes the connection once
        // it has gone.
        enqueue(c, {now, answer.left(std::max(fault->keep, 0)), true});
        break;
    case Fault::Kind::Wrong:
        // Sent even when the frame would have had no answer.
        enqueue(c, {now, fault->bytes});
        break;
    case Fault::Kind::Disconnect:
        // A closing connection is not flushed any more, so output still queued from earlier frames
        // is lost as well.
        c.closing = true;
        break;
    case Fault::Kind::Endless:
        c.endless = true;
        break;
    case Fault::Kind::Reset:
        c.reset = true;
        c.closing = true;
        break;
    }
}

void PrinterSim::enqueue(Conn& c, Pending piece) {
    ++m_outPending; // counted before the first byte can reach the reader
    c.out.push_back(std::move(piece));
}

void PrinterSim::flush(Conn& c, int64_t now) {
    flushStream(c, now);
    while (!c.out.empty() && c.out.front().dueMs <= now) {
        Pending& p = c.out.front();
        const ssize_t n =
            ::send(c.fd, p.bytes.constData(), size_t(p.bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            // A full send buffer is no failure: the piece stays at the front and goes on when poll
            // reports room.
            if (errno != EAGAIN && errno != EWOULDBLOCK) c.closing = true;
            return;
        }
        // A partial send keeps the remainder in place, so the next turn continues at the right
        // byte.
        p.bytes.remove(0, int(n));
        if (!p.bytes.isEmpty()) return;
        const bool close = p.closeAfter;
        c.out.pop_front();
        --m_outPending;
        if (close) {
            c.closing = true;
            return;
        }
    }
    // The next chunk of a stream that waits for the test is queued the moment
    // this one has gone: a release the test sends once it read this one finds it.
    if (c.out.empty()) flushStream(c, now);
    // The noise starts only when the queue is empty, so answers already waiting leave first and
    // whole.
    if (c.endless && c.out.empty()) {
        static const QByteArray noise(kEndlessChunk, '~');
        // A partial send needs no bookkeeping, because all the bytes are the same.
        const ssize_t n = ::send(c.fd, noise.constData(), size_t(noise.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) c.closing = true;
    }
}

} // namespace sim
