// Serial round trip through a socat pseudo-terminal pair; COMn is mapped to
// one end by the mapping file beside the program.
#include "libs/lintar/Lintar.h"
#include "libs/lintar/PortString.h"

#include "TempDir.h"
#include "core/DebugLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Waits until the tty's input queue holds `count` bytes, without taking any:
// a second descriptor of the same tty only counts them.
bool waitQueued(const QString& tty, int count, int boundMs = 20000) {
    const int fd = ::open(tty.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    QElapsedTimer t;
    t.start();
    int queued = 0;
    while (::ioctl(fd, FIONREAD, &queued) == 0 && queued < count && t.elapsed() < boundMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(fd);
    return queued >= count;
}

class SerialPair : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat not installed";
        a = dir.file("ptyA");
        b = dir.file("ptyB");
        socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        QElapsedTimer t;
        t.start();
        while (!(QFileInfo::exists(a) && QFileInfo::exists(b)) && t.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(b)) << "socat did not make the pty pair";
        SetAppFolderOverride(dir.path());
        dir.write(kComPortMapFile, QStringLiteral("[ComPorts]\nCOM5=%1\n").arg(a).toUtf8());
        ASSERT_EQ(PrinterCreator(h, "ANY"), LT_OK);
    }
    void TearDown() override {
        if (h) PrinterDestroy(h);
        SetAppFolderOverride({});
        if (socat.state() != QProcess::NotRunning) {
            socat.kill();
            socat.waitForFinished(5000);
        }
    }
    TempDir dir;
    QProcess socat;
    QString a, b;
    PrinterHandle h = nullptr;
};

} // namespace

TEST_F(SerialPair, RoundTripAtEveryLineSetting) {
    // The far end plays the printer: raw, answers what it gets reversed.
    const int far = ::open(b.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(far, 0);
    termios tio{};
    tcgetattr(far, &tio);
    cfmakeraw(&tio);
    tcsetattr(far, TCSANOW, &tio);

    for (const char* port : {"COM5,9600,n,8,1,n", "COM5,14400,e,7,1.5,x", "COM5,115200,o,8,2,n", "COM5"}) {
        SCOPED_TRACE(port);
        ASSERT_EQ(PortOpen(h, port), LT_OK) << PortErrorText(h).toStdString();
        const QByteArray msg("getval\r\n");
        ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>(msg.data()), msg.size()), LT_OK);

        QByteArray atFar;
        QElapsedTimer t;
        t.start();
        while (atFar.size() < msg.size() && t.elapsed() < 20000) {
            pollfd p{far, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[64];
                const ssize_t n = ::read(far, buf, sizeof buf);
                if (n > 0) atFar.append(buf, int(n));
            }
        }
        EXPECT_EQ(atFar, msg);
        QByteArray answer = atFar;
        std::reverse(answer.begin(), answer.end());
        ASSERT_EQ(::write(far, answer.data(), size_t(answer.size())), answer.size());

        QByteArray back;
        t.restart();
        while (back.size() < answer.size() && t.elapsed() < 20000) {
            uint8_t buf[64];
            int got = 0;
            ASSERT_EQ(ReadData(h, buf, sizeof buf, got), LT_OK);
            back.append(reinterpret_cast<char*>(buf), got);
        }
        EXPECT_EQ(back, answer);
        EXPECT_EQ(PortClose(h), LT_OK);
    }
    ::close(far);
}

// A tty cannot peek: the answer pause keeps what it looked at for the reads
// that follow, and a discard flushes the input queue.
TEST_F(SerialPair, AnswerPauseLosesNothingAndDiscardFlushes) {
    const int far = ::open(b.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(far, 0);
    termios tio{};
    tcgetattr(far, &tio);
    cfmakeraw(&tio);
    tcsetattr(far, TCSANOW, &tio);
    ASSERT_EQ(PortOpen(h, "COM5,115200"), LT_OK) << PortErrorText(h).toStdString();
    auto farSends = [&](const QByteArray& bytes) {
        ASSERT_EQ(::write(far, bytes.data(), size_t(bytes.size())), bytes.size());
    };

    // "ab" now, "c" and the NUL 20 ms later: the pause, a minute at most,
    // waits for the NUL and ends with it.
    QElapsedTimer t;
    t.start();
    farSends("ab");
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        farSends(QByteArray("c\0", 2));
    });
    EXPECT_EQ(WaitAnswer(h, 60000, AnswerEnd::nulMark()), LT_OK);
    later.join();
    EXPECT_GE(t.elapsed(), 20); // not before the NUL was sent
    // Read in small pieces: nothing looked at is lost.
    QByteArray back;
    for (int i = 0; i < 4; ++i) {
        uint8_t buf[2];
        int got = 0;
        ASSERT_EQ(ReadData(h, buf, 2, got), LT_OK);
        back.append(reinterpret_cast<char*>(buf), got);
    }
    EXPECT_EQ(back, QByteArray("abc\0", 4));

    // An incomplete answer: the full pause, then the bytes are all there.
    farSends("xyz");
    t.restart();
    EXPECT_EQ(WaitAnswer(h, 200, AnswerEnd::byteCount(5)), LT_OK);
    EXPECT_GE(t.elapsed(), 199);
    uint8_t buf[8];
    int got = 0;
    ASSERT_EQ(ReadData(h, buf, sizeof buf, got), LT_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), got), "xyz");

    // Stale bytes, some already looked at, some still queued: all dropped.
    farSends("stale");
    EXPECT_EQ(WaitAnswer(h, 200, AnswerEnd::byteCount(5)), LT_OK);
    farSends("more");
    ASSERT_TRUE(waitQueued(a, 4)) << "\"more\" never reached the port";
    EXPECT_EQ(DiscardInput(h), LT_OK);
    ASSERT_EQ(ReadData(h, buf, sizeof buf, got), LT_OK);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(PortClose(h), LT_OK);
    ::close(far);
}

TEST_F(SerialPair, LostDeviceIsAnErrorNotAHang) {
    ASSERT_EQ(PortOpen(h, "COM5,9600"), LT_OK);
    socat.kill();
    socat.waitForFinished(5000);
    QElapsedTimer t;
    t.start();
    int r = LT_OK;
    while (r == LT_OK && t.elapsed() < 20000) {
        uint8_t buf[16];
        int got = 0;
        r = ReadData(h, buf, sizeof buf, got);
    }
    EXPECT_EQ(r, LT_ERR_DISCONNECTED);
    // What happened to the line, not the system's word for the failed call.
    EXPECT_EQ(PortErrorText(h), a + ": the device went away");
    EXPECT_NE(PortOpen(h, "COM5,9600"), LT_OK);
}
