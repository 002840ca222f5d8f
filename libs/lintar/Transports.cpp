#include "libs/lintar/Transports.h"

#include "core/Worker.h"

#include "libs/lintar/Lintar.h"
#include "libs/lintar/PortReasons.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// poll() that survives signals; returns the revents or 0 on time-out, -1 on error.
int waitFd(int fd, short events, int timeoutMs) {
    const int64_t end = nowMs() + timeoutMs;
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = int(std::max<int64_t>(0, end - nowMs()));
        const int r = ::poll(&p, 1, left);
        if (r > 0) return p.revents;
        if (r == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

// How often a stalled write looks whether the printer took queued bytes.
constexpr int kOutQueueCheckMs = 100;
// How often a write on a job's thread looks at the job's stop.
constexpr int kStopCheckMs = 20;

bool isLostErrno(int err) {
    return err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == EIO || err == ENODEV ||
           err == ENXIO || err == ETIMEDOUT || err == EHOSTUNREACH || err == ENETUNREACH;
}

// Why a connection ended: a peer that resets or takes no more has closed it;
// a device file that fails with one of these has gone (a serial adapter pulled).
QString lostReason(int err, bool stream) {
    if (stream && (err == ECONNRESET || err == EPIPE))
        return PortReason("Lang_Port_Closed", "the printer closed the connection");
    if (!stream && isLostErrno(err)) return PortReason("Lang_Port_DeviceGone", "the device went away");
    return ErrnoReason(err);
}

// The link ended without an error number: a hang-up or the end of the stream.
QString endedReason(bool stream) {
    return stream ? PortReason("Lang_Port_Closed", "the printer closed the connection")
                  : PortReason("Lang_Port_DeviceGone", "the device went away");
}

} // namespace

int DeviceOpenCode(int err) {
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return LT_ERR_NO_DEVICE;
    case EACCES:
    case EPERM:
        return LT_ERR_PERMISSION;
    case EBUSY:
        return LT_ERR_BUSY;
    default:
        return LT_ERR_OPEN_FAILED;
    }
}

FdTransport::FdTransport(int fd, QString name, bool stream, bool readable)
    : m_fd(fd), m_name(std::move(name)), m_stream(stream), m_readable(readable) {}

FdTransport::~FdTransport() {
    if (m_fd >= 0) ::close(m_fd);
}

int FdTransport::write(const uint8_t* data, int count, QString& error) {
    // The limit is on a stall, not on the whole write: it starts again
    // whenever the printer takes bytes. The kernel wakes a writer only once
    // much of its buffer is free, which on a slow line can take longer than
    // the limit; the bytes still queued for the printer tell in between.
    const int stallMs = lintar::writeTimeoutMs();
    // A job's stop is heard between pieces: a long write to a slow line
    // does not keep a cancelled job going.
    const std::atomic<bool>* stop = CurrentStopFlag();
    int64_t lastTaken = nowMs();
    int queued = outQueue();
    int done = 0;
    while (done < count) {
        if (stop && stop->load()) {
            // What a serial line still queues would keep going out, and hold the close.
            if (::isatty(m_fd)) ::tcflush(m_fd, TCOFLUSH);
            error = m_name + ": " + PortReason("Lang_Port_Stopped", "stopped");
            return LT_ERR_STOPPED;
        }
        const ssize_t n = m_stream
                              ? ::send(m_fd, data + done, size_t(count - done), MSG_NOSIGNAL | MSG_DONTWAIT)
                              : ::write(m_fd, data + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            lastTaken = nowMs();
            queued = outQueue();
            continue;
        }
        const int err = n < 0 ? errno : EAGAIN;
        if (err == EINTR) continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            error = m_name + ": " + lostReason(err, m_stream);
            if (isLostErrno(err)) {
                m_lost = true;
                return LT_ERR_DISCONNECTED;
            }
            return LT_ERR_WRITE;
        }
        const int left = int(lastTaken + stallMs - nowMs());
        const int slice = stop ? kStopCheckMs : kOutQueueCheckMs;
        const int ev = left > 0 ? waitFd(m_fd, POLLOUT, std::min(left, slice)) : 0;
        if (ev == 0) {
            const int nowQueued = outQueue();
            if (nowQueued >= 0 && nowQueued < queued) lastTaken = nowMs();
            queued = nowQueued;
            if (nowMs() - lastTaken < stallMs) continue;
            const int taken = queued >= 0 ? std::max(done - queued, 0) : done;
            error = WriteStallText(m_name, taken, count, nowMs() - lastTaken);
            return LT_ERR_WRITE_TIMEOUT;
        }
        if (ev < 0) {
            error = m_name + ": " + ErrnoReason(errno);
            return LT_ERR_WRITE;
        }
        if ((ev & (POLLERR | POLLHUP | POLLNVAL)) && !(ev & POLLOUT)) {
            error = m_name + ": " + endedReason(m_stream);
            m_lost = true;
            return LT_ERR_DISCONNECTED;
        }
    }
    return LT_OK;
}

int FdTransport::outQueue() const {
    int bytes = 0;
    return ::ioctl(m_fd, m_stream ? SIOCOUTQ : TIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

int PortTransport::linkState(int& unsent, bool& ended, QString& error) {
    unsent = -1;
    ended = false;
    if (!m_lost) return LT_OK;
    error = PortReason("Lang_Port_Lost", "connection lost");
    return LT_ERR_DISCONNECTED;
}

int FdTransport::linkState(int& unsent, bool& ended, QString& error) {
    if (!m_stream) return PortTransport::linkState(unsent, ended, error);
    unsent = -1;
    ended = m_peerEnded;
    if (m_peerEnded) {
        unsent = 0;
        return LT_OK;
    }
    const QString closed =
        m_name + ": " + PortReason("Lang_Port_Closed", "the printer closed the connection");
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err != 0) {
        m_lost = true;
        // A reset is the printer's close with bytes it never read.
        error = m_name + ": " + lostReason(err, true);
        return LT_ERR_DISCONNECTED;
    }
    // The printer's end of the stream (its close, or a reset) says it takes nothing more.
    pollfd p{m_fd, short(POLLRDHUP), 0};
    const bool gone = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
    if (!m_lost && gone && !(p.revents & (POLLERR | POLLNVAL)) && outQueue() == 0) {
        // Every byte was acknowledged before the close, and the close was no
        // reset: the printer had read them all.
        m_peerEnded = true;
        ended = true;
        unsent = 0;
        return LT_OK;
    }
    if (m_lost || gone) {
        m_lost = true;
        error = closed;
        return LT_ERR_DISCONNECTED;
    }
    unsent = outQueue(); // on a socket: bytes not yet acknowledged by the printer
    return LT_OK;
}

int FdTransport::endOutput(QString& error) {
    if (!m_stream || m_lost) return LT_OK;
    if (::shutdown(m_fd, SHUT_WR) == 0 || errno == ENOTCONN) return LT_OK;
    error = m_name + ": " + ErrnoReason(errno);
    return LT_ERR_WRITE;
}

bool PortTransport::lookPending(QByteArray&, bool&) {
    return false;
}

void PortTransport::waitForMore(int64_t us, int) const {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

bool FdTransport::lookPending(QByteArray& pending, bool& gone) {
    gone = false;
    if (!m_readable) return false;
    if (m_stream) {
        pollfd p{m_fd, short(POLLIN | POLLRDHUP), 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) gone = true;
        int avail = 0;
        if (::ioctl(m_fd, FIONREAD, &avail) != 0) avail = 0;
        pending.resize(std::clamp(avail, 0, kLookAheadMax));
        if (!pending.isEmpty()) {
            const ssize_t n = ::recv(m_fd, pending.data(), size_t(pending.size()), MSG_PEEK | MSG_DONTWAIT);
            pending.resize(n > 0 ? int(n) : 0);
        }
        return true;
    }
    // A tty cannot peek: what it has moves into the read-ahead buffer.
    while (m_ahead.size() < kLookAheadMax) {
        char buf[4096];
        const ssize_t n = ::read(m_fd, buf, std::min(sizeof buf, size_t(kLookAheadMax - m_ahead.size())));
        if (n > 0) {
            m_ahead.append(buf, int(n));
            continue;
        }
        if (n == 0) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) gone = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            gone = true;
        }
        break;
    }
    pending = m_ahead;
    return true;
}

void FdTransport::waitForMore(int64_t us, int seen) const {
    // With bytes still pending in the socket (or a full read-ahead buffer on a
    // tty), poll() would not block: look again after a gap.
    const bool canPoll = m_stream ? seen == 0 : seen < kLookAheadMax;
    if (!canPoll) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(us, m_quietGapUs)));
        return;
    }
    waitFd(m_fd, short(POLLIN | (m_stream ? POLLRDHUP : 0)), int((us + 999) / 1000));
}

int FdTransport::discardInput() {
    if (!m_readable) return 0;
    int dropped = int(m_ahead.size());
    m_ahead.clear();
    if (!m_stream) {
        int queued = 0;
        if (::ioctl(m_fd, FIONREAD, &queued) != 0) queued = 0;
        if (::tcflush(m_fd, TCIFLUSH) == 0) return dropped + std::max(queued, 0);
    }
    char buf[4096];
    while (dropped < kLookAheadMax) {
        const ssize_t n =
            m_stream ? ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT) : ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            dropped += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break; // nothing more now, the peer closed, or an error the next read reports
    }
    return dropped;
}

int FdTransport::read(uint8_t* data, int count, int& got, QString& error) {
    got = 0;
    if (!m_readable || count == 0) return LT_OK;
    if (m_ahead.isEmpty()) return readFd(data, count, got, error, kReadWaitMs);
    got = std::min(count, int(m_ahead.size()));
    std::memcpy(data, m_ahead.constData(), size_t(got));
    m_ahead.remove(0, got);
    if (got < count) {
        // Top up with what the device has now; an error shows on the next read.
        int more = 0;
        QString ignored;
        if (readFd(data + got, count - got, more, ignored, 0) == LT_OK) got += more;
    }
    return LT_OK;
}

int FdTransport::readFd(uint8_t* data, int count, int& got, QString& error, int waitMs) {
    got = 0;
    const int ev = waitFd(m_fd, POLLIN, waitMs);
    if (ev == 0) return LT_OK;
    if (ev < 0) {
        error = m_name + ": " + ErrnoReason(errno);
        return LT_ERR_READ;
    }
    for (;;) {
        const ssize_t n =
            m_stream ? ::recv(m_fd, data, size_t(count), MSG_DONTWAIT) : ::read(m_fd, data, size_t(count));
        if (n > 0) {
            got = int(n);
            return LT_OK;
        }
        if (n == 0) {
            if (m_stream || (ev & POLLHUP)) {
                error = m_name + ": " + endedReason(m_stream);
                m_lost = true;
                return LT_ERR_DISCONNECTED;
            }
            return LT_OK;
        }
        const int err = errno;
        if (err == EINTR) continue;
        if (err == EAGAIN || err == EWOULDBLOCK) return LT_OK;
        error = m_name + ": " + lostReason(err, m_stream);
        if (isLostErrno(err)) {
            m_lost = true;
            return LT_ERR_DISCONNECTED;
        }
        return LT_ERR_READ;
    }
}

std::unique_ptr<PortTransport> OpenTcpPort(const PortSpec& spec, int& code, QString& error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(spec.tcpPort));
    addr.sin_addr.s_addr = htonl(spec.ipv4);
    char ipText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, ipText, sizeof ipText);
    const QString name = QStringLiteral("%1:%2").arg(QString::fromLatin1(ipText)).arg(spec.tcpPort);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        code = LT_ERR_CONNECT;
        error = name + ": " + ErrnoReason(errno);
        return nullptr;
    }
    auto fail = [&](int c, const QString& why) -> std::unique_ptr<PortTransport> {
        ::close(fd);
        code = c;
        error = name + ": " + why;
        return nullptr;
    };
    int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    int err = r == 0 ? 0 : errno;
    if (err == EINPROGRESS || err == EINTR) {
        const int ev = waitFd(fd, POLLOUT, lintar::connectTimeoutMs());
        if (ev == 0)
            return fail(LT_ERR_CONNECT_TIMEOUT, PortReason("Lang_Port_NoAnswerIn", "no answer within {0} ms",
                                                           {QString::number(lintar::connectTimeoutMs())}));
        socklen_t len = sizeof err;
        if (ev < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
    switch (err) {
    case 0:
        break;
    case ECONNREFUSED:
        return fail(LT_ERR_CONNECT_REFUSED, ErrnoReason(err));
    case ETIMEDOUT:
        return fail(LT_ERR_CONNECT_TIMEOUT, ErrnoReason(err));
    case ENETUNREACH:
    case EHOSTUNREACH:
        return fail(LT_ERR_UNREACHABLE, ErrnoReason(err));
    default:
        return fail(LT_ERR_CONNECT, ErrnoReason(err));
    }
    // Commands are small and answered one at a time: send each at once.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (const int sendBuffer = lintar::tcpSendBufferBytes(); sendBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    code = LT_OK;
    return std::make_unique<FdTransport>(fd, name, true, true);
}

std::unique_ptr<PortTransport> OpenParallelPort(const PortSpec& spec, int& code, QString& error) {
    const QByteArray path = spec.device.toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        code = DeviceOpenCode(err);
        error = spec.device + ": " + ErrnoReason(err);
        return nullptr;
    }
    code = LT_OK;
    return std::make_unique<FdTransport>(fd, spec.device, false, false);
}
