#pragma once
// A tiny TCP peer on 127.0.0.1 for the port library's own tests: counts
// connections, echoes what it gets, closes after the first bytes, or
// sends without end.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LoopbackServer {
public:
    enum class Mode { Echo, CloseAfterFirstRead, Chatter };

    explicit LoopbackServer(Mode mode = Mode::Echo, int backlog = 8) : m_mode(mode) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, backlog);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackServer() {
        stop();
        ::close(m_fd);
    }
    // Accepts and serves until stopped.
    void serve() {
        m_thread = std::thread([this] { run(); });
    }
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    int port() const { return m_port; }
    int accepted() const { return m_accepted; }
    // Connections are counted on the server's thread: wait for them, bounded.
    bool waitAccepted(int count, int boundMs = 20000) const {
        for (int waited = 0; m_accepted < count && waited < boundMs; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_accepted >= count;
    }

    // True once every connection made before the call has been taken: a
    // probe made now waits in the listen queue behind them and hears back
    // once taken. The probe itself counts in accepted().
    bool fence(int boundMs = 20000) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(m_port));
        bool heard = false;
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(fd, "?", 1, MSG_NOSIGNAL) == 1) {
            pollfd p{fd, POLLIN, 0};
            heard = ::poll(&p, 1, boundMs) == 1; // the echo, the noise or the close
        }
        if (fd >= 0) ::close(fd);
        return heard;
    }

private:
    void run() {
        std::vector<int> clients;
        while (!m_stop) {
            std::vector<pollfd> fds{{m_fd, POLLIN, 0}};
            for (int c : clients)
                fds.push_back({c, POLLIN, 0});
            if (m_mode == Mode::Chatter) {
                static const char noise[1024] = {'~'};
                for (int c : clients) // keep the peer's input full
                    while (::send(c, noise, sizeof noise, MSG_NOSIGNAL | MSG_DONTWAIT) > 0) {
                    }
            }
            if (::poll(fds.data(), fds.size(), m_mode == Mode::Chatter ? 1 : 20) <= 0) continue;
            int fresh = -1;
            if (fds[0].revents & POLLIN) {
                fresh = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fresh >= 0) ++m_accepted;
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buf[4096];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0 || m_mode == Mode::CloseAfterFirstRead) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                } else {
                    ::send(fds[i].fd, buf, size_t(n), MSG_NOSIGNAL);
                }
            }
            clients.clear();
            for (size_t i = 1; i < fds.size(); ++i)
                if (fds[i].fd >= 0) clients.push_back(fds[i].fd);
            if (fresh >= 0) clients.push_back(fresh);
        }
        for (int c : clients)
            ::close(c);
    }

    Mode m_mode;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};
