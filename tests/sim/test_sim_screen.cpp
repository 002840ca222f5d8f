// The simulator's screen-file side, driven by a raw socket client that builds
// every byte itself: the raw "NAME,SIZE," after a start, the logo's own start,
// the reports after the end commands, the logo room and the eraser.
#include "SimWire.h"
#include "TransferFixtures.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>


namespace {

using simwire::block;
using simwire::text;

class SimScreen : public SimClientTest {
protected:
    // Sends the file after its start, each block answered.
    void sendBlocks(RawClient& c, const QByteArray& data) {
        for (int i = 0, at = 0; at < data.size(); ++i, at += 1024) {
            ASSERT_TRUE(c.send(block(uint32_t(i), data.mid(at, 1024))));
            const QByteArray ack = c.read(12);
            ASSERT_EQ(ack.size(), 12);
            EXPECT_EQ(ack.mid(8, 2), QByteArray(2, '\0')) << i;
        }
    }
};

} // namespace

TEST_F(SimScreen, StartWithItsRawTextThenBlocksThenReportsUpToTheTotal) {
    auto c = connect();
    const QByteArray data = TestPattern(2100);
    ASSERT_TRUE(c->send(text("do \"download\" \"lcd_firmware\" \"fw.img\"") + "fw.img,2100,"));
    EXPECT_EQ(c->read(2), "OK");
    sendBlocks(*c, data);
    const auto f = printer.file("lcd_firmware", "fw.img");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->bytes, data);
    EXPECT_EQ(f->announced, 2100);
    ASSERT_TRUE(c->send(text("do \"lcd_firmware\"")));
    // The total (3 KB), then 1, 2, 3; nothing after.
    QByteArray want;
    for (uint32_t v : {3u, 1u, 2u, 3u})
        want += Le32(v) + '\0';
    EXPECT_EQ(c->read(want.size(), 3000).toHex(), want.toHex());
    EXPECT_TRUE(c->collect(200).isEmpty());
    EXPECT_EQ(printer.screenEnds().size(), 1u);
}

TEST_F(SimScreen, GenerationOneReportsKbWithTheWorkingByte) {
    auto c = connect();
    ASSERT_TRUE(c->send(text("do \"download\" \"lcd_resources\" \"r.bin\"") + "r.bin,1500,"));
    EXPECT_EQ(c->read(2), "OK");
    sendBlocks(*c, TestPattern(1500));
    ASSERT_TRUE(c->send(text("do \"lcd_update\" \"lcd_resources\"")));
    const QByteArray got = c->read(3 * 12, 3000);
    ASSERT_EQ(got.size(), 36);
    for (uint32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(got.mid(int(v) * 12 + 4, 4), Le32(v));
        EXPECT_EQ(uint8_t(got[int(v) * 12 + 8]), v == 2 ? 0 : 1) << v;
    }
}

TEST_F(SimScreen, ScriptedAndSplitReports) {
    printer.setScreenStatus(std::vector<QByteArray>{Le32(2) + '\0', Le32(2) + '\0'});
    printer.setScreenStatusPace(20, 3);
    auto c = connect();
    ASSERT_TRUE(c->send(text("do \"lcd_logo_download\" \"5\" \"40\"")));
    EXPECT_EQ(c->read(2), "OK");
    sendBlocks(*c, TestPattern(40));
    EXPECT_TRUE(printer.file("lcd_logo", "5"));
    ASSERT_TRUE(c->send(text("do \"update_lcd_logo\"")));
    // Each record in two pieces, put together again by the reader.
    EXPECT_EQ(c->read(10, 2000).toHex(), (Le32(2) + '\0' + Le32(2) + '\0').toHex());
}

TEST_F(SimScreen, LogoRoomAndEraser) {
    auto c = connect();
    printer.setLogoCapacity(0x01020304);
    ASSERT_TRUE(c->send(text("getval \"lcd_logo_capacity\" \"5\"")));
    EXPECT_EQ(c->read(4).toHex(), Le32(0x01020304).toHex());
    printer.setLogoCapacity(std::nullopt);
    ASSERT_TRUE(c->send(text("getval \"lcd_logo_capacity\" \"5\"")));
    EXPECT_TRUE(c->collect(200).isEmpty());
    printer.storeFile("lcd_logo", "5", "abc");
    ASSERT_TRUE(c->send(text("do \"lcd_logo_eraser\" \"5\"")));
    QElapsedTimer t;
    t.start();
    while (printer.file("lcd_logo", "5") && t.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(printer.file("lcd_logo", "5"));
}
