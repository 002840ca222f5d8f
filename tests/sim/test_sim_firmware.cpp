// The simulator's firmware side, driven by a raw socket client that builds
// every byte itself: the raw stream, "ota" packets with their end marker, the
// restart after the update notice, the device update and environment images.
#include "SimWire.h"
#include "TransferFixtures.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>
#include <zlib.h>

using sim::FirmwareUpdate;
using sim::Frame;

namespace {

using simwire::packetCrc;
using simwire::text;

// This is zlib's CRC-32 started from 0. Device update heads and environment images use it, while
// "ota" packets take packetCrc instead.
uint32_t commonCrc(const QByteArray& b) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}
// Offset, size and CRC of this slice alone come before its bytes, so a packet can be checked by
// itself.
QByteArray otaPacket(uint32_t offset, const QByteArray& slice) {
    return text("do \"ota\"") + Le32(offset) + Le32(uint32_t(slice.size())) + Le32(packetCrc(slice)) + slice;
}
// The head is 4 + 4 + 1 + 67 = 76 bytes. CRC and length describe the image that follows it.
QByteArray dfuHead(uint32_t crc, uint32_t length, uint8_t type) {
    return Le32(crc) + Le32(length) + char(type) + QByteArray(67, '\0');
}
QByteArray pattern(int size, int seed = 1) {
    return TestPattern(size, seed, 11);
}

class SimFirmware : public SimClientTest {
protected:
    // Waits until the simulator recorded `count` updates.
    std::vector<FirmwareUpdate> updates(size_t count, int boundMs = 20000) {
        // Polls until enough updates are recorded or the bound passes. On timeout it returns what
        // there is, so callers check the size before they index. The count covers the whole test,
        // not one connection.
        QElapsedTimer t;
        t.start();
        while (printer.firmwareUpdates().size() < count && t.elapsed() < boundMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return printer.firmwareUpdates();
    }
};

} // namespace

TEST_F(SimFirmware, RawStreamTakesNameSizeBytesAndTheEndMarker) {
    const QByteArray data = pattern(8193);
    auto c = connect();
    // Name and size each end with a comma, and the data waits until this head has been answered.
    c->send(text("do \"update_firmware\"") + "fw_V1.bin,8193,");
    EXPECT_EQ(c->read(4), "OK\r\n");
    // The end marker's bytes inside the data are data: only the size counts.
    c->send(data.left(100) + "^END" + data.mid(104) + "^END");
    // The stream sent above is 100 + 4 + 8089 = 8193 bytes before its last marker, so the
    // announced size still fits. The record may appear before the data is complete, so only name
    // and size are checked at first.
    auto u = updates(1);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].kind, "raw");
    EXPECT_EQ(u[0].name, "fw_V1.bin");
    EXPECT_EQ(u[0].announced, 8193);
    EXPECT_TRUE(printer.waitForFrames(4, 20000));
    // The earlier result is a copy and does not grow, so it is fetched again once the command,
    // head, data and end have been seen.
    u = printer.firmwareUpdates();
    EXPECT_EQ(u[0].bytes, data.left(100) + "^END" + data.mid(104));
    EXPECT_TRUE(u[0].ended);
    QList<QByteArray> words;
    for (const Frame& f : printer.frames())
        words << f.word;
    EXPECT_EQ(words, (QList<QByteArray>{"update_firmware", "head", "data", "end"}));
}

TEST_F(SimFirmware, RawStreamRefusedSilentOrCutShort) {
    struct {
        const char* what;
        // No value means that nothing is sent at all.
        std::optional<QByteArray> answer;
        QByteArray expected;
    } cases[] = {
        {"refused", QByteArray("NO\r\n"), "NO\r\n"},
        {"silent", std::nullopt, ""},
        {"one byte", QByteArray("E"), "E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.setFirmwareStartAnswer(c.answer);
        auto client = connect();
        client->send(text("do \"update_firmware\"") + "fw.bin,10,");
        // Silence can only be shown by waiting out a time, whereas an expected answer is read by
        // its exact length.
        EXPECT_EQ(c.expected.isEmpty() ? client->collect(300) : client->read(int(c.expected.size())),
                  c.expected);
        // Data and marker are sent in spite of the missing go-ahead, to show that they do not
        // start an update afterwards.
        client->send(QByteArray(10, 'x') + "^END");
        client->collect(100);
    }
    EXPECT_TRUE(printer.firmwareUpdates().empty());

    // A stream that stops short is never ended.
    printer.setFirmwareStartAnswer(QByteArray("OK", 2));
    // "OK" without CR LF is still enough to start the stream.
    auto c = connect();
    c->send(text("do \"update_firmware\"") + "fw.bin,5000,");
    EXPECT_EQ(c->read(2), "OK");
    c->send(QByteArray(3000, 'x'));
    c->close();
    // The refused rounds left no record, so the first one belongs to this stream, which ends after
    // 3000 of 5000 bytes.
    const auto u = updates(1);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_FALSE(u[0].ended);
}

TEST_F(SimFirmware, OtaPacketsEndWithTheMarkerOrTheConnection) {
    const QByteArray data = pattern(3000, 5);
    for (bool marker : {true, false}) {
        SCOPED_TRACE(marker ? "marker" : "closed");
        auto c = connect();
        // The 3000 bytes go as 2048 at offset 0 and 952 at offset 2048. Each packet's eight-byte
        // answer is read before the next step, and its last byte is 0 on success.
        c->send(otaPacket(0, data.left(2048)));
        EXPECT_EQ(c->read(8).right(1), QByteArray(1, '\0'));
        c->send(otaPacket(2048, data.mid(2048)));
        EXPECT_EQ(c->read(8).right(1), QByteArray(1, '\0'));
        if (marker) c->send("^END");
        c->close();
    }
    // Records outlast their connections: index 0 is the round with the marker, index 1 the one
    // that was just closed. Both hold the joined slices, and only the ended flag differs.
    const auto u = updates(2);
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(u[0].kind, "ota");
    EXPECT_EQ(u[0].bytes, data);
    EXPECT_TRUE(u[0].ended);
    EXPECT_EQ(u[1].bytes, data);
    EXPECT_FALSE(u[1].ended);
}

TEST_F(SimFirmware, UpdateNoticeRestartsThePrinterOnce) {
    // Restarting for ten minutes: only the test ends the restart, so it is
    // seen restarting however busy the machine.
    printer.setOtaRestart(600000);
    auto c = connect();
    // The command without a packet behind it is the update notice.
    c->send(text("do \"ota\""));
    EXPECT_TRUE(c->peerClosed(20000));
    EXPECT_FALSE(RawClient(printer.port()).connected()); // restarting
    printer.endRestart();
    QElapsedTimer t;
    t.start();
    std::unique_ptr<RawClient> again;
    // The port may not accept connections at once after the restart ends, so each attempt uses a
    // new client until one connects.
    while (t.elapsed() < 20000) {
        again = std::make_unique<RawClient>(printer.port());
        if (again->connected()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(again && again->connected());
    // In its update mode the notice restarts nothing.
    again->send(text("do \"ota\"") + text("getval \"dpi\""));
    // Only the dpi value comes back, so the notice was passed over without an answer and the frame
    // behind it was still read. The ten-minute restart is still set, so a second restart would
    // show as a closed connection.
    EXPECT_EQ(again->collect(), "203");
    EXPECT_FALSE(again->peerClosed(100));
}

TEST_F(SimFirmware, DeviceUpdateVerdictByLengthAndCrc) {
    const QByteArray image = pattern(1500, 9);
    struct {
        const char* what;
        QByteArray head;
        // -1 lets the CRC decide, -2 holds the verdict back, and 7 is sent as it stands.
        int verdictSetting;
        std::optional<uint8_t> headAnswer;
        // With a silent verdict the single zero is the head's answer; with a silent head it is the
        // verdict.
        QByteArray answer; // head answer and verdict
    } cases[] = {
        {"good", dfuHead(commonCrc(image), 1500, 1), -1, uint8_t(0), QByteArray("\0\0", 2)},
        {"wrong CRC", dfuHead(commonCrc(image) ^ 1, 1500, 1), -1, uint8_t(0), QByteArray("\0\1", 2)},
        {"forced verdict", dfuHead(commonCrc(image), 1500, 1), 7, uint8_t(0), QByteArray("\0\7", 2)},
        {"silent verdict", dfuHead(commonCrc(image), 1500, 1), -2, uint8_t(0), QByteArray("\0", 1)},
        {"silent head answer", dfuHead(commonCrc(image), 1500, 1), -1, std::nullopt, QByteArray("\0", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.setDfuVerdict(c.verdictSetting);
        printer.setDfuHeadAnswer(c.headAnswer);
        auto client = connect();
        client->send(text("do \"dfu\""));
        // The image follows without waiting for the head's answer, which one of the cases leaves
        // out.
        client->send(c.head);
        client->send(image);
        EXPECT_EQ(client->read(int(c.answer.size())), c.answer);
    }
    const auto u = printer.firmwareUpdates();
    // The failed and the silent rounds are recorded too, so the indexes follow the table. A
    // flipped CRC bit gives verdict 1, and a verdict held back is recorded as -1.
    ASSERT_EQ(u.size(), 5u);
    EXPECT_EQ(u[0].kind, "dfu");
    EXPECT_EQ(u[0].bytes, image);
    EXPECT_EQ(u[0].verdict, 0);
    EXPECT_EQ(u[1].verdict, 1);
    EXPECT_EQ(u[3].verdict, -1);
}

TEST_F(SimFirmware, EnvironmentImageStoredByEntries) {
    // Builds a 65536-byte image: four bytes of inner CRC, the content, then zeros.
    auto send = [&](const QByteArray& content, bool innerCrcRight) {
        QByteArray image(65536, '\0');
        std::copy(content.begin(), content.end(), image.begin() + 4);
        // The inner CRC covers the 65532 bytes behind it, zero fill included. It must be in place
        // before the outer CRC is taken, so the outer one is right even when the inner one is
        // spoiled.
        const uint32_t inner = commonCrc(image.mid(4)) ^ (innerCrcRight ? 0 : 1);
        image.replace(0, 4, Le32(inner));
        auto c = connect();
        c->send(text("do \"dfu\"") + dfuHead(commonCrc(image), 65536, 5) + image);
        return c->read(2);
    };
    // Only a zero byte parts entries: "b=2c=3" has a second equals sign and stays one entry. The
    // zero fill adds no empty entries.
    EXPECT_EQ(send(QByteArray("a=1\0b=2c=3", 10), true), QByteArray("\0\0", 2));
    EXPECT_EQ(printer.environment(), (QList<QByteArray>{"a=1", "b=2c=3"}));
    // The second image replaces the stored list instead of adding to it.
    EXPECT_EQ(send(QByteArray("a=1\0b=2\0c=3", 11), true), QByteArray("\0\0", 2));
    EXPECT_EQ(printer.environment(), (QList<QByteArray>{"a=1", "b=2", "c=3"}));
    // An image whose content does not fit its own CRC is refused and changes nothing.
    EXPECT_EQ(send("x=9", false), QByteArray("\0\1", 2));
    EXPECT_EQ(printer.environment(), (QList<QByteArray>{"a=1", "b=2", "c=3"}));
}
