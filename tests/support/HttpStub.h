/*
 * Listens on a loopback port from the constructor on, so url() can be used at once. A thread of
 * its own takes connections one after another, keeps the first line of the latest request under a
 * mutex and sends every client the same status and body. The destructor ends that thread before it
 * closes the listening socket.
 */
#pragma once
// A one-answer HTTP server on 127.0.0.1 for the release-service query.
#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class HttpStub {
public:
    // status 0: read the request and never answer.
    HttpStub(int status, QByteArray body) : m_status(status), m_body(std::move(body)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, which lets the system pick a free one; getsockname then reads back
        // which it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Started last, because run() uses the listening socket and the members set up before this
        // point.
        m_thread = std::thread([this] { run(); });
    }
    ~HttpStub() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }
    QByteArray url(const char* path = "/fw/latest") const {
        return "http://127.0.0.1:" + QByteArray::number(m_port) + path;
    }
    // Returns a copy taken under the lock; it is empty until a first request has been read.
    QByteArray requestLine() const {
        std::lock_guard g(m_mutex);
        return m_requestLine;
    }

private:
    void run() {
        // Unanswered clients stay open here until the stop, so they see silence rather than a
        // closed connection.
        std::vector<int> held;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 20 ms limit is also how often an idle server looks at m_stop.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            QByteArray req;
            // At most 100 waits of 10 ms: a client that connects and sends nothing delays the
            // others by about a second.
            for (int i = 0; i < 100 && !req.contains("\r\n\r\n"); ++i) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 10) <= 0) continue;
                char buf[2048];
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, int(n));
            }
            {
                std::lock_guard g(m_mutex);
                // Stored before the answer goes out, so a client that has its answer finds its own
                // request here.
                m_requestLine = req.left(req.indexOf("\r\n"));
            }
            if (m_status == 0) {
                held.push_back(c);
                continue;
            }
            // Status 200 with body "ok" gives "HTTP/1.1 200 X" and a Content-Length of 2.
            // MSG_NOSIGNAL keeps a client that has already hung up from ending the process with
            // SIGPIPE.
            const QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_status) +
                                      " X\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + m_body;
            ::send(c, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(c);
        }
        for (int c : held)
            ::close(c);
    }

    int m_status;
    QByteArray m_body;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_requestLine;
};
