// The transfer wire formats against the bytes the printer expects.
#include "core/XferPackets.h"

#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so blanks may group the bytes.
QByteArray hex(const char* t) {
    return QByteArray::fromHex(t);
}
// The do frame that names a transfer.
QByteArray header(const char* name) {
    // 7 fixed bytes, 4 for the word, blank and quote, then the name and 3 closing bytes: 14 plus
    // the name's length, so 17 for "ota".
    return hex("1B1C2620563120") + "do \"" + name + "\"\r\n";
}

} // namespace

TEST(CrcDataPacket, KnownBytesAndHeaderLengths) {
    const QByteArray slice = hex("00010203040506070809");
    // After the header come three fields of four bytes, low byte first: the number passed in, the
    // length (10 is 0A000000) and the CRC. The data follows them.
    const QByteArray p = BuildCrcDataPacket(header("ota"), 0, slice.constData(), 10);
    EXPECT_EQ(p.toHex(' '), hex("1B1C2620563120646F20226F7461220D0A"
                                "00000000 0A000000 CF401959 00010203040506070809")
                                .toHex(' '));
    // The header's length changes with the name, so the fields are looked up from its end and not
    // at a fixed offset.
    struct {
        const char* name;
        int h;
    } heads[] = {{"ota", 17}, {"file", 18}, {"font_download", 27}};
    for (const auto& k : heads) {
        SCOPED_TRACE(k.name);
        const QByteArray q = BuildCrcDataPacket(header(k.name), 0x01020304, "abc", 3);
        ASSERT_EQ(q.size(), k.h + 12 + 3);
        EXPECT_EQ(q.mid(k.h, 4), hex("04030201"));
        EXPECT_EQ(q.mid(k.h + 4, 4), hex("03000000"));
        // The register starts at 0: not the common CRC-32 of the same bytes (C2 41 24 35).
        EXPECT_EQ(q.mid(k.h + 8, 4), hex("2F679A35"));
        EXPECT_EQ(q.right(3), "abc");
    }
    // An empty slice: the header and the three fields only.
    EXPECT_EQ(BuildCrcDataPacket(header("file"), 8, nullptr, 0).size(), 30);
}

TEST(PacketAck, WhatIsAccepted) {
    // An answer must have exactly 8 bytes: one less or one more counts as missing, even if it
    // starts correctly. The first three must be the echo, and the last one is 0 for acceptance.
    struct {
        const char* answer;
        AckCheck result;
    } cases[] = {
        {"1B1C2600000000 00", AckCheck::Accepted},
        {"1B1C26FFFFFFFF 00", AckCheck::Accepted}, // bytes 3 to 6 are not examined
        {"1B1C2600000000 01", AckCheck::Refused},
        {"1B1C2600000000", AckCheck::Missing}, // 7 bytes, whatever they hold
        {"1B1C2600000000 0000", AckCheck::Missing},
        {"", AckCheck::Missing},
        {"1B1C2700000000 00", AckCheck::WrongEcho},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPacketAck(hex(c.answer)), c.result) << c.answer;
}

TEST(FileBlockPacket, LastBlockIsPaddedAndSummedOverItsDataOnly) {
    QByteArray file(2500, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i * 31 + 7);
    QByteArray all;
    for (int k = 0; k < 3; ++k) {
        // 2500 bytes make two full blocks and one of 452.
        const int n = std::min(1024, int(file.size()) - k * 1024);
        const QByteArray b = BuildFileBlockPacket(uint32_t(k), file.constData() + k * 1024, n, 1024);
        // 10 header bytes, 1024 of data or padding and 2 of checksum, whatever the real length is.
        ASSERT_EQ(b.size(), 1036);
        EXPECT_EQ(b.left(4), hex("DDCCBBAA"));
        EXPECT_EQ(b.mid(4, 4), QByteArray(1, char(k)) + QByteArray(3, '\0'));
        all += b.mid(10, n);
        if (k == 2) {
            // 452 is 0x01C4, stored low byte first. The data ends at 10 + 452 = 462, and 1024 -
            // 452 = 572 zeros fill the rest.
            EXPECT_EQ(b.mid(8, 2), hex("C401"));
            EXPECT_EQ(b.mid(462, 572), QByteArray(572, '\0'));
            uint32_t s = 0;
            for (int i = 0; i <= 461; ++i)
                s += uint8_t(b[i]);
            // Only the low 16 bits of the sum are sent, low byte first.
            EXPECT_EQ(uint8_t(b[1034]), s & 0xFF);
            EXPECT_EQ(uint8_t(b[1035]), (s >> 8) & 0xFF);
        }
    }
    EXPECT_EQ(all, file);
    // The frames' extra block of an exact multiple: no data, the sum of the 10 header bytes.
    const QByteArray empty = BuildFileBlockPacket(2, nullptr, 0, 1024);
    EXPECT_EQ(empty.mid(8, 2), hex("0000"));
    // DD + CC + BB + AA is 0x30E; index 2 makes it 0x310.
    EXPECT_EQ(empty.right(2), hex("1003"));
}

TEST(BlockAck, ChecksInTheirOrder) {
    const QByteArray block = BuildFileBlockPacket(2, "x", 1, 1024);
    // Twelve bytes: the block's first eight repeated, a status of two bytes and the sum of these
    // ten. The wrong index and the refusal below carry a correct sum (0x311), so each bad answer
    // fails for one reason only.
    const QByteArray good = hex("DDCCBBAA02000000 0000 1003");
    struct {
        const char* what;
        QByteArray answer;
        AckCheck result;
    } cases[] = {
        {"accepted", good, AckCheck::Accepted},
        {"eleven bytes", good.left(11), AckCheck::Missing},
        {"thirteen bytes", good + '\0', AckCheck::Missing},
        {"other index", hex("DDCCBBAA03000000 0000 1103"), AckCheck::WrongEcho},
        {"refused", hex("DDCCBBAA02000000 0100 1103"), AckCheck::Refused},
        {"checksum", hex("DDCCBBAA02000000 0000 1004"), AckCheck::BadChecksum},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBlockAck(block, c.answer), c.result) << c.what;
}

TEST(FontLibPacket, FilledWithFFAndSummedWhole) {
    QByteArray file(5000, 'a');
    const QByteArray second = BuildFontLibPacket(1, file.constData() + 4096, 904);
    ASSERT_EQ(second.size(), 4108);
    // 5000 - 4096 = 904, which is 0x0388. The 3192 bytes that remain are filled with FF and not
    // with zeros.
    EXPECT_EQ(second.mid(8, 2), hex("8803"));
    EXPECT_EQ(second.mid(10 + 904, 3192), QByteArray(3192, '\xFF'));
    uint32_t s = 0;
    // The filler counts in this sum, unlike in the file blocks. It alone adds 3192 * 255 = 813960,
    // so the sum goes beyond 16 bits and its upper part is dropped.
    for (int i = 0; i < 4106; ++i)
        s += uint8_t(second[i]);
    EXPECT_EQ(second.right(2), QByteArray(1, char(s & 0xFF)) + char((s >> 8) & 0xFF));
    // With no data the block still has its full size: length 0 and 4096 bytes of filler.
    const QByteArray last = BuildFontLibPacket(2, nullptr, 0);
    EXPECT_EQ(last.mid(8, 2), hex("0000"));
    EXPECT_EQ(last.mid(10, 4096), QByteArray(4096, '\xFF'));
}

TEST(FileInfoAnnouncement, Texts) {
    EXPECT_EQ(BuildFileInfoAnnouncement(5000, "bitmaps", "LOGO.BMP"), "len:5000;type:bitmaps;name:LOGO.BMP;");
    EXPECT_EQ(BuildFileInfoAnnouncement(12, "lcd_logo", "logo.png", "3"),
              "len:12;type:lcd_logo;name:logo.png;id:3;");
    // An empty type leaves out the name as well, even though one is given. The id appears only if
    // it is passed.
    EXPECT_EQ(BuildFileInfoAnnouncement(77, "", "A.PDF"), "len:77;");
}
