// A write to a printer on a slow line goes on as long as the printer keeps
// taking bytes; it gives up only when the printer takes nothing for the write
// timeout, and then says how much went.
#include "libs/lintar/Lintar.h"
#include "sim/PrinterSim.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct StallCase {
    const char* name;
    int bytes; // the printer takes this many every interval
    int intervalMs;
    bool completes;
};

} // namespace

TEST(LintarWriteStall, SlowPrinterTakesABigWriteAndAStalledOneFailsSayingHowMuchWent) {
    // At this rate 64 KiB take about twice the limit in all, while the printer
    // never goes more than an interval without taking bytes. Small socket
    // buffers on both sides make the sender feel the rate at once.
    constexpr int kStallMs = 700;
    constexpr int kSize = 64 * 1024;
    const StallCase cases[] = {
        {"slow line", 2048, 50, true},
        {"printer takes nothing", 0, 50, false},
    };
    QByteArray data(kSize, '\0');
    for (int i = 0; i < kSize; ++i)
        data[i] = char(i * 7);
    lintar::setWriteTimeoutMs(kStallMs);
    lintar::setTcpSendBufferBytes(4096);
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::PrinterSim printer(sim::kBare);
        printer.setDiscard(true);
        printer.setReadRate(c.bytes, c.intervalMs);
        ASSERT_TRUE(printer.start(0));
        PrinterHandle h = nullptr;
        ASSERT_EQ(PrinterCreator(h, "ANY"), LT_OK);
        ASSERT_EQ(PortOpen(h, printer.portString()), LT_OK);
        const int r = WriteData(h, reinterpret_cast<const uint8_t*>(data.constData()), kSize);
        const QString why = PortErrorText(h);
        if (c.completes) {
            EXPECT_EQ(r, LT_OK) << why.toStdString();
            // What the socket buffers still held reaches the printer at its pace.
            QElapsedTimer t;
            t.start();
            while (printer.discardedBytes() < uint64_t(kSize) && t.elapsed() < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(printer.discardedBytes(), uint64_t(kSize));
        } else {
            EXPECT_EQ(r, LT_ERR_WRITE_TIMEOUT);
            // Only what the printer's buffer took went; the rest waits in ours.
            const auto m =
                QRegularExpression(QStringLiteral("^127\\.0\\.0\\.1:\\d+: the printer took (\\d+) of "
                                                  "65536 bytes, then nothing for \\d+ ms$"))
                    .match(why);
            ASSERT_TRUE(m.hasMatch()) << why.toStdString();
            EXPECT_GT(m.captured(1).toInt(), 0);
            EXPECT_LT(m.captured(1).toInt(), kSize / 2);
        }
        EXPECT_EQ(PrinterDestroy(h), LT_OK);
    }
    lintar::setWriteTimeoutMs(5000);
    lintar::setTcpSendBufferBytes(0);
}
