// Serial round trip through a socat pseudo-terminal pair; COMn is mapped to
// one end by the mapping file beside the program.
#include "platform/lintar/Lintar.h"
#include "platform/lintar/PortString.h"

#include "TempDir.h"
#include "core/DebugLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Sets up two linked pseudo-terminals and a printer handle whose COM5 leads to the first of them.
// The tests open COM5 through the port functions, while the second end stands for the device. The
// links must exist and the mapping must be written before a port is opened.
class SerialPair : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown runs even after a skip or a failed setup, which is why it checks the handle and
        // the process state first.
        if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat not installed";
        a = dir.file("ptyA");
        b = dir.file("ptyB");
        socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        QElapsedTimer t;
        t.start();
        // socat creates the links some time after it starts, so wait for both, at most 5 s.
        while (!(QFileInfo::exists(a) && QFileInfo::exists(b)) && t.elapsed() < 5000)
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
    // Without raw mode the terminal layer could echo the bytes, change CR to LF or hold them back
    // until a line ends.
    cfmakeraw(&tio);
    tcsetattr(far, TCSANOW, &tio);

    // The settings run from fully spelled out to the bare name. The same handle is opened again
    // each round, so PortClose must leave it reusable. The message is plain ASCII and fits in 7
    // data bits.
    for (const char* port : {"COM5,9600,n,8,1,n", "COM5,14400,e,7,1.5,x", "COM5,115200,o,8,2,n", "COM5"}) {
        SCOPED_TRACE(port);
        ASSERT_EQ(PortOpen(h, port), LT_OK) << PortErrorText(h).toStdString();
        const QByteArray msg("getval\r\n");
        ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>(msg.data()), msg.size()), LT_OK);

        QByteArray atFar;
        QElapsedTimer t;
        t.start();
        // The bytes may come in pieces, so they are gathered until the message is complete or 2 s
        // have passed.
        while (atFar.size() < msg.size() && t.elapsed() < 2000) {
            pollfd p{far, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[64];
                const ssize_t n = ::read(far, buf, sizeof buf);
                if (n > 0) atFar.append(buf, int(n));
            }
        }
        EXPECT_EQ(atFar, msg);
        // Reversed, the answer differs from the message, so an echo of the sent bytes cannot pass
        // for it.
        QByteArray answer = atFar;
        std::reverse(answer.begin(), answer.end());
        ASSERT_EQ(::write(far, answer.data(), size_t(answer.size())), answer.size());

        QByteArray back;
        t.restart();
        while (back.size() < answer.size() && t.elapsed() < 2000) {
            uint8_t buf[64];
            int got = 0;
            // A read may succeed with no bytes yet; got is then 0 and the loop goes on.
            ASSERT_EQ(ReadData(h, buf, sizeof buf, got), LT_OK);
            back.append(reinterpret_cast<char*>(buf), got);
        }
        EXPECT_EQ(back, answer);
        EXPECT_EQ(PortClose(h), LT_OK);
    }
    ::close(far);
}

TEST_F(SerialPair, LostDeviceIsAnErrorNotAHang) {
    ASSERT_EQ(PortOpen(h, "COM5,9600"), LT_OK);
    // With socat gone, the other side of the open terminal is closed, much like a pulled-out
    // adapter.
    socat.kill();
    socat.waitForFinished(5000);
    QElapsedTimer t;
    t.start();
    int r = LT_OK;
    // Reads may still succeed for a moment. If no error comes within 2 s, r stays LT_OK and the
    // check below fails.
    while (r == LT_OK && t.elapsed() < 2000) {
        uint8_t buf[16];
        int got = 0;
        r = ReadData(h, buf, sizeof buf, got);
    }
    EXPECT_EQ(r, LT_ERR_DISCONNECTED);
    // The error text names the mapped device path, not COM5.
    EXPECT_TRUE(PortErrorText(h).startsWith(a));
    EXPECT_NE(PortOpen(h, "COM5,9600"), LT_OK);
}
