// The port library on TCP (loopback only), its handle rules and open errors.
#include "libs/lintar/Lintar.h"
#include "libs/lintar/PortString.h"

#include "LoopbackServer.h"
#include "TempDir.h"
#include "core/DebugLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Drives the port library's handle functions against loopback servers, and its device opens
// against a serial-port map file in a temporary folder. The fixture gives each test a new handle;
// a test opens a port on it, writes, reads back what the server echoes and checks the result codes
// and the error text. A read with nothing pending succeeds with 0 bytes, so the tests poll through
// readAll and waitFor up to a time bound. The connect timeout is a setting outside the handle,
// which the fixture puts back after every test.
QString netPort(int port) {
    return QStringLiteral("NET,127.0.0.1,%1").arg(port);
}

// Reads until `want` bytes came, an error, or the time bound.
int readAll(PrinterHandle h, QByteArray& out, int want, int boundMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (out.size() < want && t.elapsed() < boundMs) {
        uint8_t buf[256];
        int got = -1;
        const int r = ReadData(h, buf, sizeof buf, got);
        if (r != LT_OK) return r;
        // A read takes whatever is there, up to 256 bytes, so out may end up longer than want.
        out.append(reinterpret_cast<const char*>(buf), got);
    }
    // Running out of time gives LT_OK too; callers find a short answer by comparing the bytes.
    return LT_OK;
}

// The condition runs on the calling thread and is tried at least once, before the time is looked
// at. It may run many times, so it must bear repetition.
bool waitFor(const std::function<bool()>& cond, int boundMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > boundMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LintarTcp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PrinterCreator(h, "ANY"), LT_OK); }
    void TearDown() override {
        // PrinterDestroy sets the handle to null, and a handle that was never created is null as
        // well.
        if (h) {
            EXPECT_EQ(PrinterDestroy(h), LT_OK);
        }
        // Puts back the time that ConnectTimesOutWhenNobodyAnswers shortens, also when that test
        // stops at a failed assertion.
        lintar::setConnectTimeoutMs(3000);
    }
    // Must be null before SetUp, as PrinterCreator refuses a handle that is not empty.
    PrinterHandle h = nullptr;
};

} // namespace

TEST_F(LintarTcp, RoundTripAndOffsetRead) {
    LoopbackServer server;
    server.serve();
    ASSERT_EQ(PortOpen(h, netPort(server.port())), LT_OK);
    const QByteArray msg("\x1b\x1c& V1 getval \"dpi\"\r\n");
    ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>(msg.data()), msg.size()), LT_OK);
    QByteArray back;
    ASSERT_EQ(readAll(h, back, msg.size()), LT_OK);
    EXPECT_EQ(back, msg);

    // ReadDataExist places the bytes after the offset and leaves the head alone.
    ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>("xyz"), 3), LT_OK);
    uint8_t buf[8] = {'a', 'b', 0, 0, 0, 0, 0, 0};
    int got = 0, total = 0;
    ASSERT_TRUE(waitFor([&] {
        // The echo may come in pieces, so offset and room move with total: after 1 byte the next
        // read starts at 3 and takes at most 2.
        EXPECT_EQ(ReadDataExist(h, buf, 2 + total, 3 - total, 0, 0, got, 0), LT_OK);
        total += got;
        return total == 3;
    }));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), 5), QByteArray("abxyz"));
    EXPECT_EQ(PortClose(h), LT_OK);
}

// How long such a read takes is a figure of bench_ports.
TEST_F(LintarTcp, ReadWithNothingPendingGivesNothing) {
    LoopbackServer server;
    server.serve();
    ASSERT_EQ(PortOpen(h, netPort(server.port())), LT_OK);
    for (int i = 0; i < 20; ++i) {
        uint8_t buf[16];
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int got = -1;
        ASSERT_EQ(ReadDataEOF(h, buf, 0, sizeof buf, 0, 0, got), LT_OK);
        EXPECT_EQ(got, 0);
    }
}

TEST_F(LintarTcp, SameStringKeepsConnectionOtherStringReplacesIt) {
    LoopbackServer a, b;
    a.serve();
    b.serve();
    ASSERT_EQ(PortOpen(h, netPort(a.port())), LT_OK);
    // The same string on a live connection must not connect again; a second connection would make
    // the count below 3.
    ASSERT_EQ(PortOpen(h, netPort(a.port())), LT_OK);
    ASSERT_TRUE(a.fence());
    EXPECT_EQ(a.accepted(), 2) << "one connection and the probe";

    ASSERT_EQ(PortOpen(h, netPort(b.port())), LT_OK);
    // The server counts a connection when it accepts it, which can be after PortOpen has returned,
    // hence the wait.
    ASSERT_TRUE(waitFor([&] { return b.accepted() == 1; }));
    ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>("b"), 1), LT_OK);
    QByteArray back;
    ASSERT_EQ(readAll(h, back, 1), LT_OK);
    EXPECT_EQ(back, "b");
}

TEST_F(LintarTcp, PeerClosingIsAnErrorAndTheNextOpenReconnects) {
    LoopbackServer server(LoopbackServer::Mode::CloseAfterFirstRead);
    server.serve();
    const QString port = netPort(server.port());
    ASSERT_EQ(PortOpen(h, port), LT_OK);
    // The server closes after its first read, so this byte is what brings the close about.
    ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>("q"), 1), LT_OK);
    QElapsedTimer t;
    t.start();
    int r = LT_OK;
    // Reads made before the close arrives succeed with nothing, so the loop goes on until the
    // first error.
    while (r == LT_OK && t.elapsed() < 20000) {
        uint8_t buf[16];
        int got = 0;
        r = ReadData(h, buf, sizeof buf, got);
    }
    EXPECT_EQ(r, LT_ERR_DISCONNECTED);
    EXPECT_TRUE(PortErrorText(h).contains(QStringLiteral("127.0.0.1:%1").arg(server.port())));
    // The string is the same as before, but the connection behind it is dead, so this open has to
    // make a new one.
    ASSERT_EQ(PortOpen(h, port), LT_OK);
    EXPECT_TRUE(waitFor([&] { return server.accepted() == 2; }));
}

TEST_F(LintarTcp, RefusedConnection) {
    int port = 0;
    {
        LoopbackServer gone;
        // The server goes at the end of this block, which leaves a port number that nobody listens
        // on.
        port = gone.port();
    }
    // Refused, not timed out: the refusal ended the connect.
    EXPECT_EQ(PortOpen(h, netPort(port)), LT_ERR_CONNECT_REFUSED);
    // A failed open leaves the handle valid but without a port.
    EXPECT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>("x"), 1), LT_ERR_NOT_OPEN);
}

TEST_F(LintarTcp, ConnectTimesOutWhenNobodyAnswers) {
    // A listener whose accept queue is full drops further connection
    // requests: the connect hangs like one to an absent host, on loopback.
    LoopbackServer silent(LoopbackServer::Mode::Echo, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because the connects that find the queue full would otherwise hang the
        // test itself.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(silent.port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    // The first filler is in the full queue once its connect completed.
    ASSERT_TRUE(waitFor([&] {
        pollfd p{fillers.front(), POLLOUT, 0};
        // A poll with timeout 0 looks without waiting; a socket becomes writable when its connect
        // completes.
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
    }));
    lintar::setConnectTimeoutMs(300);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(PortOpen(h, netPort(silent.port())), LT_ERR_CONNECT_TIMEOUT);
    EXPECT_GE(t.elapsed(), 250); // never before its time; a busy machine only makes it later
    // The fillers are closed after the timed open, since they are what keeps the queue full.
    for (int fd : fillers)
        ::close(fd);
}

TEST_F(LintarTcp, HandleAndArgumentErrors) {
    PrinterHandle none = nullptr;
    uint8_t buf[4];
    // A value no failed read should leave behind: the check below wants 0.
    int got = 7;
    EXPECT_EQ(PortOpen(none, "NET,127.0.0.1,1"), LT_ERR_INVALID_HANDLE);
    EXPECT_EQ(ReadData(none, buf, 4, got), LT_ERR_INVALID_HANDLE);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(PrinterCreator(h, "ANY"), LT_ERR_ARGUMENT); // not empty on entry

    PrinterHandle gone = nullptr;
    ASSERT_EQ(PrinterCreator(gone, "ANY"), LT_OK);
    // PrinterDestroy clears the variable it is given, so the copy is what still holds the old
    // value. The library must recognise it as destroyed in both calls below.
    PrinterHandle copy = gone;
    ASSERT_EQ(PrinterDestroy(gone), LT_OK);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(WriteData(copy, buf, 1), LT_ERR_INVALID_HANDLE);
    EXPECT_EQ(PrinterDestroy(copy), LT_ERR_INVALID_HANDLE);

    EXPECT_EQ(ReadData(h, buf, 4, got), LT_ERR_NOT_OPEN);
    // The port is not open here either, so this result shows that the arguments are checked before
    // the state of the port.
    EXPECT_EQ(ReadData(h, nullptr, 4, got), LT_ERR_ARGUMENT);
    EXPECT_EQ(WriteData(h, buf, -1), LT_ERR_ARGUMENT);
    EXPECT_EQ(PortOpen(h, "NET,300.1.1.1"), LT_ERR_PORT_STRING);
    EXPECT_TRUE(PortErrorText(h).contains("NET,300.1.1.1"));
}

TEST_F(LintarTcp, DeviceOpenErrorsNameTheDevice) {
    TempDir dir;
    // The map file is looked for in the program's folder, so the override makes the library read
    // the one written here.
    SetAppFolderOverride(dir.path());
    dir.write("locked", "");
    // With no permission bits the file exists but cannot be opened by an ordinary user.
    QFile::setPermissions(dir.file("locked"), QFileDevice::Permissions());
    dir.write(kComPortMapFile, QStringLiteral("[ComPorts]\nCOM7=%1\nCOM8=%2\n")
                                   .arg(dir.file("missing"), dir.file("locked"))
                                   .toUtf8());
    EXPECT_EQ(PortOpen(h, "COM7,9600"), LT_ERR_NO_DEVICE);
    EXPECT_TRUE(PortErrorText(h).startsWith(dir.file("missing") + ": "));
    // Root opens files whatever their permission bits, so this case is left out for it.
    if (::geteuid() != 0) {
        EXPECT_EQ(PortOpen(h, "COM8,9600"), LT_ERR_PERMISSION);
        EXPECT_TRUE(PortErrorText(h).startsWith(dir.file("locked") + ": "));
    }
    // A plain file is no serial port.
    dir.write("plain", "");
    // Readable and writable, so that the open itself succeeds and the error comes from applying
    // serial settings to a plain file.
    QFile::setPermissions(dir.file("plain"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dir.write(kComPortMapFile, QStringLiteral("[ComPorts]\nCOM9=%1\n").arg(dir.file("plain")).toUtf8());
    EXPECT_EQ(PortOpen(h, "COM9"), LT_ERR_SERIAL_CONFIG);
    // TearDown does not clear the override, so it is done here, before the folder is removed.
    SetAppFolderOverride({});
}

TEST_F(LintarTcp, WaitAnswerEndsWhenThePeerCloses) {
    LoopbackServer server(LoopbackServer::Mode::CloseAfterFirstRead);
    server.serve();
    ASSERT_EQ(PortOpen(h, netPort(server.port())), LT_OK);
    ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>("q"), 1), LT_OK);
    // A pause of a minute: only the close can end it with this result.
    EXPECT_EQ(WaitAnswer(h, 60000, AnswerEnd::nulMark()), LT_ERR_DISCONNECTED);
    // The same port string connects again.
    ASSERT_EQ(PortOpen(h, netPort(server.port())), LT_OK);
    EXPECT_TRUE(waitFor([&] { return server.accepted() == 2; }));
}

TEST_F(LintarTcp, DiscardInputDropsWhatIsPendingOnly) {
    LoopbackServer server;
    server.serve();
    ASSERT_EQ(PortOpen(h, netPort(server.port())), LT_OK);
    ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>("stale"), 5), LT_OK);
    // Waits for the whole echo. If it were still on its way, the discard would miss it and the
    // bytes would turn up in the reads below.
    ASSERT_EQ(WaitAnswer(h, 1000, AnswerEnd::byteCount(5)), LT_OK);
    EXPECT_EQ(DiscardInput(h), LT_OK);
    uint8_t buf[8];
    int got = -1;
    EXPECT_EQ(ReadData(h, buf, sizeof buf, got), LT_OK);
    EXPECT_EQ(got, 0);
    // The discard drops the input and leaves the connection usable, with the new echo arriving
    // alone.
    ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>("new"), 3), LT_OK);
    QByteArray back;
    ASSERT_EQ(readAll(h, back, 3), LT_OK);
    EXPECT_EQ(back, "new");
}

// After a stream that gets no answer, the link tells whether the printer read
// it all: a peer that reads to the end of the output and closes ends the link
// in order; one that closes with bytes unread resets it, and that is a closed
// connection, however the close falls against the end of the output.
TEST_F(LintarTcp, EndOfOutputTellsAPeerThatReadEverythingFromOneThatDroppedBytes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    // The port stays 0, so the system picks a free one, which getsockname reads back below.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const QString port = netPort(ntohs(a.sin_port));
    const QByteArray stream(4000, 'x');
    struct {
        const char* what;
        int reads; // bytes the peer reads before it closes; -1: to the end
        bool taken;
    } cases[] = {
        {"reads it all", -1, true}, {"drops the last byte", 3999, false}, {"drops most", 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The thread uses c and listener by reference, so it must be joined before the round ends.
        std::thread peer([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            char buf[512];
            // Each recv is capped at what is left to take. For 3999 the sum stops exactly there
            // and one byte stays unread; with -1 the loop runs until recv returns 0, after the end
            // of the output.
            for (int taken = 0; c.reads < 0 || taken < c.reads;) {
                const ssize_t n = ::recv(
                    fd, buf, c.reads < 0 ? sizeof buf : std::min<size_t>(sizeof buf, c.reads - taken), 0);
                if (n <= 0) break;
                taken += int(n);
            }
            ::close(fd);
        });
        ASSERT_EQ(PortOpen(h, port), LT_OK);
        ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>(stream.constData()), int(stream.size())),
                  LT_OK);
        EXPECT_EQ(EndOutput(h), LT_OK);
        int r = LT_OK;
        bool ended = false;
        EXPECT_TRUE(waitFor([&] {
            int unsent = -1;
            r = LinkState(h, unsent, &ended);
            // Either outcome ends the wait: an error from the reset, or the peer's orderly end.
            return r != LT_OK || ended;
        }));
        peer.join();
        // Taken needs both an intact link and its end; an error counts as dropped even if ended
        // was set.
        EXPECT_EQ(r == LT_OK && ended, c.taken);
        if (!c.taken) {
            EXPECT_TRUE(PortErrorText(h).endsWith("the printer closed the connection"))
                << PortErrorText(h).toStdString();
        }
        // The next case uses the same port string, so the port is closed to give the new peer
        // thread a connection of its own to accept.
        PortClose(h);
    }
    ::close(listener);
}
