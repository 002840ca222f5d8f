#pragma once
// Bytes of the printer's wire built by hand for the simulator tests (not by the
// program's own encoders), and a fixture with a started simulator and a raw client.
#include "RawClient.h"
#include "sim/PrinterSim.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

namespace simwire {

// A text command frame: its prefix, the body, CR LF.
inline QByteArray text(const QByteArray& body) {
    return QByteArray("\x1b\x1c\x26\x20\x56\x31\x20", 7) + body + "\r\n";
}
// The packet CRC: zlib's CRC-32 started from all ones gives a register that starts at 0.
inline uint32_t packetCrc(const QByteArray& b) {
    return uint32_t(crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}
inline QByteArray le(uint32_t v, int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}
inline uint16_t sum(const QByteArray& b, int n) {
    uint32_t s = 0;
    for (int i = 0; i < n; ++i)
        s += uint8_t(b[i]);
    return uint16_t(s);
}
// A numbered block: magic, index, length, data padded with zeros to `size`, Sum16 of bytes 0 to 9 + n.
inline QByteArray block(uint32_t index, const QByteArray& data, int size = 1024) {
    QByteArray b = QByteArray("\xDD\xCC\xBB\xAA", 4) + le(index, 4) + le(uint32_t(data.size()), 2) + data;
    const uint16_t s = sum(b, int(b.size()));
    b.append(QByteArray(size - data.size(), '\0'));
    return b + le(s, 2);
}
inline QByteArray blockAck(uint32_t index) {
    QByteArray a = QByteArray("\xDD\xCC\xBB\xAA", 4) + le(index, 4) + QByteArray(2, '\0');
    return a + le(sum(a, 10), 2);
}

} // namespace simwire

// A simulator listening on a free port for the whole case.
class SimClientTest : public ::testing::Test {
protected:
    explicit SimClientTest(int generation = 2) : printer(QStringLiteral("SIM-200"), generation, sim::kBare) {}
    void SetUp() override { ASSERT_TRUE(printer.start(0)); }
    void TearDown() override { printer.stop(); }
    std::unique_ptr<RawClient> connect() {
        auto c = std::make_unique<RawClient>(printer.port());
        EXPECT_TRUE(c->connected());
        return c;
    }
    sim::PrinterSim printer{sim::kBare};
};
