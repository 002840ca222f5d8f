#pragma once
// A plain TCP client for talking to the simulator byte by byte, without the
// program's port library, frames or checksums. Every wait is bounded.
#include <QByteArray>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class RawClient {
public:
    explicit RawClient(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    bool send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (m_fd >= 0 && done < bytes.size()) {
            const ssize_t n =
                ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
        }
        return done == bytes.size();
    }
    // Up to `count` bytes, waiting at most `boundMs` for them.
    QByteArray read(int count, int boundMs = 20000) {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (out.size() < count && !m_peerClosed) {
            const int left = boundMs - int(t.elapsed());
            if (left <= 0 || !readSome(out, count - int(out.size()), left)) break;
        }
        return out;
    }
    // Everything that comes until the line was quiet `quietMs` after data, or
    // `boundMs` in all (a short bound: a check that nothing comes).
    QByteArray collect(int boundMs = 20000, int quietMs = 40) {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!m_peerClosed) {
            const int left = boundMs - int(t.elapsed());
            if (left <= 0) break;
            if (!readSome(out, 1 << 16, out.isEmpty() ? left : std::min(left, quietMs))) break;
        }
        return out;
    }
    // True when the simulator closed the connection within `boundMs`.
    bool peerClosed(int boundMs = 20000) {
        QByteArray ignored;
        QElapsedTimer t;
        t.start();
        while (!m_peerClosed && t.elapsed() < boundMs)
            readSome(ignored, 1 << 16, int(boundMs - t.elapsed()));
        return m_peerClosed;
    }

private:
    bool readSome(QByteArray& out, int max, int waitMs) {
        if (m_fd < 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, std::max(0, waitMs)) <= 0) return false;
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, size_t(std::min<int>(max, sizeof buf)), 0);
        if (n <= 0) {
            m_peerClosed = true;
            return false;
        }
        out.append(buf, int(n));
        return true;
    }
    int m_fd = -1;
    bool m_peerClosed = false;
};
