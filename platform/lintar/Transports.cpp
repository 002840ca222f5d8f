/*
 * Carries bytes between the program and a printer over a file descriptor. The two openers turn a
 * PortSpec into an FdTransport, or return null with a result code and a text naming the device.
 * The stream flag picks socket calls over plain read and write, and the readable flag turns input
 * off for write-only devices. Descriptors are non-blocking as opened here, so waiting happens in
 * poll. When the other side is gone, m_lost is set along with LT_ERR_DISCONNECTED.
 */
#include "platform/lintar/Transports.h"
#include <chrono>
#include <sys/ioctl.h>
#include <thread>

#include "platform/lintar/Lintar.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString errnoText(int err) {
    return QString::fromLocal8Bit(strerror(err));
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// poll() that survives signals; returns the revents or 0 on time-out, -1 on error.
int waitFd(int fd, short events, int timeoutMs) {
    // The end is fixed once, so repeated signals cannot stretch the wait. A time-out of 0 still
    // polls once and just reports the present state.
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

// Tells a connection or device that is gone from an error on one that may still stand; the callers
// set m_lost on the first kind.
bool isLostErrno(int err) {
    return err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == EIO || err == ENODEV ||
           err == ENXIO || err == ETIMEDOUT || err == EHOSTUNREACH || err == ENETUNREACH;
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

// Takes over the descriptor, which the destructor closes; the caller must not close it as well.
FdTransport::FdTransport(int fd, QString name, bool stream, bool readable)
    : m_fd(fd), m_name(std::move(name)), m_stream(stream), m_readable(readable) {}

FdTransport::~FdTransport() {
    if (m_fd >= 0) ::close(m_fd);
}

int FdTransport::write(const uint8_t* data, int count, QString& error) {
    const int64_t end = nowMs() + lintar::writeTimeoutMs();
    int done = 0;
    while (done < count) {
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE here; without it SIGPIPE could end the
        // program.
        const ssize_t n = m_stream
                              ? ::send(m_fd, data + done, size_t(count - done), MSG_NOSIGNAL | MSG_DONTWAIT)
                              : ::write(m_fd, data + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        // A call that took 0 bytes is treated as a full buffer, so the loop waits for room instead
        // of spinning.
        const int err = n < 0 ? errno : EAGAIN;
        if (err == EINTR) continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            error = m_name + ": " + errnoText(err);
            if (isLostErrno(err)) {
                m_lost = true;
                return LT_ERR_DISCONNECTED;
            }
            return LT_ERR_WRITE;
        }
        const int left = int(end - nowMs());
        const int ev = left > 0 ? waitFd(m_fd, POLLOUT, left) : 0;
        if (ev == 0) {
            error = m_name + ": the printer took no data for " + QString::number(lintar::writeTimeoutMs()) +
                    " ms";
            return LT_ERR_WRITE_TIMEOUT;
        }
        if (ev < 0) {
            error = m_name + ": " + errnoText(errno);
            return LT_ERR_WRITE;
        }
        // With POLLOUT also set the loop goes on, and the next write brings the exact errno.
        if ((ev & (POLLERR | POLLHUP | POLLNVAL)) && !(ev & POLLOUT)) {
            error = m_name + ": connection lost";
            m_lost = true;
            return LT_ERR_DISCONNECTED;
        }
    }
    return LT_OK;
}

// The base version cannot look at pending input, so it sits out the whole pause.
void PortTransport::waitAnswer(int maxMs) {
    if (maxMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
}

void FdTransport::waitAnswer(int maxMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(maxMs, 0));
    // A write-only device shows no answer, so the pause is taken in full.
    if (!m_readable) {
        std::this_thread::sleep_until(end);
        return;
    }
    auto left = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    };
    // Nothing pending: wait for the first byte, never longer than the full pause.
    if (waitFd(m_fd, POLLIN, std::max(left(), 0)) <= 0) return;
    // Input pending: wait while it keeps growing, until a quiet gap or the pause ends.
    int before = -1;
    // Compares the pending count between looks without taking bytes: 10, 24, 24 returns at the
    // third look. Starting from -1 keeps the first look from counting as quiet, even with 0
    // pending after a hang-up.
    while (Clock::now() < end) {
        int pending = 0;
        if (::ioctl(m_fd, FIONREAD, &pending) != 0) return;
        if (pending == before) return;
        before = pending;
        // The sleep is cut to what remains of the pause, and to 0 once the end has passed between
        // the two clock readings.
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<long long>(
            m_quietGapUs,
            std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count()))));
    }
}

int FdTransport::read(uint8_t* data, int count, int& got, QString& error) {
    got = 0;
    // Success with got = 0. Leaving here on count 0 also matters below, where recv returning 0 is
    // taken as a closed connection.
    if (!m_readable || count == 0) return LT_OK;
    const int ev = waitFd(m_fd, POLLIN, kReadWaitMs);
    if (ev == 0) return LT_OK;
    if (ev < 0) {
        error = m_name + ": " + errnoText(errno);
        return LT_ERR_READ;
    }
    // Repeats only after a signal; one successful read is enough, even if it brings less than
    // count.
    for (;;) {
        const ssize_t n =
            m_stream ? ::recv(m_fd, data, size_t(count), MSG_DONTWAIT) : ::read(m_fd, data, size_t(count));
        if (n > 0) {
            got = int(n);
            return LT_OK;
        }
        if (n == 0) {
            // For a socket 0 bytes means the peer has closed. For a device it may just mean no
            // data, so there the hang-up bit from poll decides.
            if (m_stream || (ev & POLLHUP)) {
                error = m_name + ": the printer closed the connection";
                m_lost = true;
                return LT_ERR_DISCONNECTED;
            }
            return LT_OK;
        }
        const int err = errno;
        if (err == EINTR) continue;
        // Readiness from poll is no promise; finding nothing now is an empty read, not an error.
        if (err == EAGAIN || err == EWOULDBLOCK) return LT_OK;
        error = m_name + ": " + errnoText(err);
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
    // spec.ipv4 is in host byte order with the first octet in the highest byte; inet_ntop needs
    // the converted form.
    addr.sin_addr.s_addr = htonl(spec.ipv4);
    char ipText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, ipText, sizeof ipText);
    const QString name = QStringLiteral("%1:%2").arg(QString::fromLatin1(ipText)).arg(spec.tcpPort);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        code = LT_ERR_CONNECT;
        error = name + ": " + errnoText(errno);
        return nullptr;
    }
    // Until the FdTransport owns fd, failures leave through here so that the descriptor is closed.
    auto fail = [&](int c, const QString& why) -> std::unique_ptr<PortTransport> {
        ::close(fd);
        code = c;
        error = name + ": " + why;
        return nullptr;
    };
    int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    int err = r == 0 ? 0 : errno;
    // A non-blocking connect normally ends with EINPROGRESS, and one interrupted by a signal also
    // goes on in the background, so both wait for the outcome.
    if (err == EINPROGRESS || err == EINTR) {
        const int ev = waitFd(fd, POLLOUT, lintar::connectTimeoutMs());
        if (ev == 0)
            return fail(LT_ERR_CONNECT_TIMEOUT,
                        QStringLiteral("no answer within %1 ms").arg(lintar::connectTimeoutMs()));
        // A refused connect makes the socket writable too, so SO_ERROR must be asked: it gives 0
        // on success or the errno of the failure.
        socklen_t len = sizeof err;
        if (ev < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
    switch (err) {
    case 0:
        break;
    case ECONNREFUSED:
        return fail(LT_ERR_CONNECT_REFUSED, errnoText(err));
    case ETIMEDOUT:
        return fail(LT_ERR_CONNECT_TIMEOUT, errnoText(err));
    case ENETUNREACH:
    case EHOSTUNREACH:
        return fail(LT_ERR_UNREACHABLE, errnoText(err));
    default:
        return fail(LT_ERR_CONNECT, errnoText(err));
    }
    // Commands are small and answered one at a time: send each at once.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    code = LT_OK;
    return std::make_unique<FdTransport>(fd, name, true, true);
}

std::unique_ptr<PortTransport> OpenParallelPort(const PortSpec& spec, int& code, QString& error) {
    const QByteArray path = spec.device.toLocal8Bit();
    // O_NONBLOCK keeps a printer that takes no data from blocking a write, which then gets EAGAIN
    // and waits in poll. O_WRONLY is why the transport is made not readable.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        code = DeviceOpenCode(err);
        error = spec.device + ": " + errnoText(err);
        return nullptr;
    }
    code = LT_OK;
    return std::make_unique<FdTransport>(fd, spec.device, false, false);
}
