// The simulator's side of the single-function dialogs, byte by byte over a
// plain socket: the key download framed by its own length whatever the
// pieces it arrives in, the tag read and the configuration report.
#include "RawClient.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

// The body gets the simulator's text prefix in front and CR LF behind, which is what ends a text
// frame.
QByteArray textFrame(const QByteArray& body) {
    return sim::kTextPrefix + body + "\r\n";
}

class SimDialogs : public ::testing::Test {
protected:
    // The default state is loaded before the printer starts. Port 0 leaves the choice of a free
    // port to the system, so clients ask printer.port() for it.
    void SetUp() override {
        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
    }
    sim::PrinterSim printer{sim::kBare};
};

} // namespace

TEST_F(SimDialogs, AKeyIsItsLengthAndThatManyBytesHoweverItArrives) {
    // 300 bytes do not fit in one length byte, so both bytes of the length field matter, and the
    // fill below wraps after 255 and so covers all byte values.
    QByteArray key(300, '\0');
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i);
    // A key that looks like a text frame and holds CR LF is still key data.
    key.replace(0, 9, sim::kTextPrefix + "\r\n");
    // 0x2C 0x01 is 0x012C = 300, low byte first. The header holds only while the replacement above
    // puts in as many bytes as it takes out.
    const QByteArray packet = QByteArray("\x2C\x01", 2) + key;
    // Offsets into the packet: none sends it whole, 1 cuts the length field in two, 2 parts length
    // from key, and the last list makes four pieces.
    const QList<QList<int>> cuts = {{}, {1}, {2}, {1, 2, 150}};
    for (const QList<int>& cut : cuts) {
        RawClient c(printer.port());
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.send(textFrame("do \"rsa_key_download\"")));
        int from = 0;
        for (int at : cut) {
            ASSERT_TRUE(c.send(packet.mid(from, at - from)));
            // The pause lets a piece arrive by itself; without it TCP may join neighbouring pieces
            // and the cut would not be tested.
            QThread::msleep(20);
            from = at;
        }
        ASSERT_TRUE(c.send(packet.mid(from)));
        // Waiting for the answer first means that the whole key has been taken in before it is
        // compared.
        EXPECT_EQ(c.read(4), "OK\r\n");
        EXPECT_EQ(printer.rsaKey(), key);
        // The next frame is a frame again.
        ASSERT_TRUE(c.send(textFrame("getval \"rfid_read_power\"")));
        EXPECT_EQ(c.read(2), "20");
    }
    printer.setKeyDownloadAnswer({});
    RawClient c(printer.port());
    // Length 1 and the key "Z" travel in the same write as the command. The explicit size 3 keeps
    // the zero byte, which would otherwise end the string.
    ASSERT_TRUE(c.send(textFrame("do \"rsa_key_download\"") + QByteArray("\x01\x00Z", 3)));
    EXPECT_EQ(c.collect(300), "");
    // The key is stored although no answer went out.
    EXPECT_EQ(printer.rsaKey(), "Z");
}

TEST_F(SimDialogs, TagReadsAndTheConfigurationReport) {
    RawClient c(printer.port());
    ASSERT_TRUE(c.send(textFrame("setval \"rfid_wr\" \"r,h,0,2,3\"")));
    EXPECT_EQ(c.collect(), "E28011");
    printer.setRfidTag("AB");
    ASSERT_TRUE(c.send(textFrame("setval \"rfid_wr\" \"r,h,2,1,3\"")));
    // The one-byte tag is repeated to fill the three bytes asked for, giving six hex digits.
    EXPECT_EQ(c.collect(), "ABABAB");
    ASSERT_TRUE(c.send(textFrame("setval \"rfid_wr\" \"w,h,2,1,3\"")));
    // A write request gets no answer, so the whole waiting time passes here.
    EXPECT_EQ(c.collect(300), "");

    ASSERT_TRUE(c.send(textFrame("do \"disp_configuration\"")));
    const QByteArray report = c.collect();
    EXPECT_GT(report.size(), 256);
    EXPECT_TRUE(report.contains("SIM-200"));
    // The zero byte in the middle shows that the report is sent by its size and not cut at the
    // first zero.
    printer.setConfigurationReport(QByteArray("A\0B", 3));
    ASSERT_TRUE(c.send(textFrame("do \"disp_configuration\"")));
    EXPECT_EQ(c.collect(), QByteArray("A\0B", 3));
}

TEST_F(SimDialogs, EveryIdentityWordAndKeyIsAnsweredAndKeepsWhatIsSet) {
    RawClient c(printer.port());
    ASSERT_TRUE(c.connected());
    for (const char* word : {"model", "printer", "printer_name", "company", "lcd_model", "tph_model",
                             "sw_ether", "eth_switch", "sw_com"}) {
        ASSERT_TRUE(c.send(textFrame("getval \"" + QByteArray(word) + "\"")));
        EXPECT_FALSE(c.collect().isEmpty()) << word;
    }
    sim::PrinterSim gen1(QStringLiteral("SIM-100"), 1, sim::kBare);
    sim::loadDefaultState(gen1);
    ASSERT_TRUE(gen1.start(0));
    RawClient k(gen1.port());
    // The record after the command line is 1, the id low byte first, then the length; 0x01F5 goes
    // out as F5 01. The answer has no frame of its own, so exactly the requested length is read.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    auto getKey = [&](uint16_t id, uint8_t length) {
        EXPECT_TRUE(k.send(sim::kTextPrefix + "getkey\r\n" + char(1) + char(id & 0xFF) + char(id >> 8) +
                           char(length)));
        return k.read(length);
    };
    for (uint16_t id : {0x0003, 0x0004, 0x0006, 0x0008, 0x000B, 0x00A6, 0x0102})
        EXPECT_EQ(getKey(id, 32).size(), 32) << id;
    // The eighth byte checks that a zero follows the seven letters of the name.
    EXPECT_EQ(getKey(0x0008, 32).left(8), QByteArray("SIM-100\0", 8));
    EXPECT_EQ(getKey(0x01DC, 1).size(), 1);
    EXPECT_EQ(getKey(0x01F5, 4), QByteArray("\x01\x00\x00\x00", 4)) << "Ethernet on, serial off";
    // A setkey record is kept as sent.
    ASSERT_TRUE(k.send(sim::kTextPrefix + "setkey\r\n" + char(0) + char(0xF5) + char(0x01) + char(4) +
                       QByteArray("\x03\x00\x00\x00", 4)));
    // The first byte went from 1 to 3, so this cannot be the default read again.
    EXPECT_EQ(getKey(0x01F5, 4), QByteArray("\x03\x00\x00\x00", 4));
}
