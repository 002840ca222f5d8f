// The production-test packet, the limit rules and the device-id cut: bytes
// against tables of known bytes.
#include "tools/MesRun.h"
#include "tools/frm_MesMain.h"
#include "tools/unit_MesUnit.h"

#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the tables are
// there for the reader alone.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// These nine bytes open each sound packet here, so the code takes bytes 9 and 10, and a reply has
// its type at byte 11 and its data from byte 12.
const char* const kMagic = "12 B9 57 45 54 50 4D 54 43";
// The rest starts with the two code bytes: reply("00 00 01 01") is 13 bytes long, type 1, with its
// flag at byte 12.
QByteArray reply(const char* rest) {
    return hex(kMagic) + hex(rest);
}

} // namespace

// The code goes out low byte first: 237 is 0xED and becomes ED 00, 561 is 0x0231 and becomes 31
// 02. Payload and trailer follow as given, with no count between them.
TEST(MesPacket, RequestsAreMagicCodePayloadTrailer) {
    QByteArray p;
    TMesUnit::BuildRequestWithData(237, hex("41 42 43"), p, hex("0A"));
    EXPECT_EQ(p, hex("12 B9 57 45 54 50 4D 54 43 ED 00 41 42 43 0A"));
    // The same array is used for each request on purpose: a builder has to replace what the array
    // held, or the bytes of the request before would show up in front.
    TMesUnit::BuildRequest(561, p);
    EXPECT_EQ(p, hex("12 B9 57 45 54 50 4D 54 43 31 02"));
    TMesUnit::BuildRequestWithData(242, hex("00 10 00 00"), p, hex("FF FF FF 7F"));
    EXPECT_EQ(p, hex("12 B9 57 45 54 50 4D 54 43 F2 00 00 10 00 00 FF FF FF 7F"));
    // The highest 16-bit code with an empty payload: the trailer then follows the code directly.
    TMesUnit::BuildRequestWithData(0xFFFF, {}, p, hex("0A"));
    EXPECT_EQ(p, hex("12 B9 57 45 54 50 4D 54 43 FF FF 0A"));
}

TEST(MesPacket, RepliesParsedByTheirType) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool valid;
        int type, offset, length;
    };
    // Flag and value data start at byte 12, text at 13 because byte 12 holds its count. A reply
    // cut short still reports the type it names, but offset and length stay 0; with 11 bytes or
    // fewer there is no type byte, and the type is 0 too. Bytes after the data do not make a reply
    // invalid.
    const Case cases[] = {
        {"flag", reply("00 00 01 01"), true, 1, 12, 1},
        {"flag byte missing", reply("00 00 01"), false, 1, 0, 0},
        {"value", reply("00 00 02 01 00 00 80"), true, 2, 12, 4},
        {"value one byte short", reply("00 00 02 01 00 00"), false, 2, 0, 0},
        {"text", reply("00 00 03 05 4F 4B 00 58 59"), true, 3, 13, 5},
        {"text without its count", reply("00 00 03"), false, 3, 0, 0},
        {"text shorter than its count", reply("00 00 03 05 4F 4B"), false, 3, 0, 0},
        {"empty text", reply("00 00 03 00"), true, 3, 13, 0},
        {"unknown type", reply("00 00 07 01 02 03 04"), false, 7, 0, 0},
        {"type 0", reply("00 00 00 01"), false, 0, 0, 0},
        {"11 bytes", reply("00 00"), false, 0, 0, 0},
        {"empty", QByteArray(), false, 0, 0, 0},
        {"bytes after the value", reply("00 00 01 01 EE EE"), true, 1, 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPacketInfo info;
        // A leftover offset is planted so that the rows expecting 0 show that ParseReply resets
        // the field and does not merely leave it alone.
        info.DataOffset = 99;
        TMesUnit::ParseReply(c.bytes, info);
        EXPECT_EQ(info.Valid, c.valid);
        EXPECT_EQ(info.ReplyType, c.type);
        EXPECT_EQ(info.DataOffset, c.offset);
        EXPECT_EQ(info.DataLength, c.length);
        // ParseReply tells where the data lies through offset and length; it does not fill Data.
        EXPECT_TRUE(info.Data.isEmpty());
    }
}

TEST(MesPacket, EveryMagicByteCounts) {
    const QByteArray good = reply("00 00 01 01");
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        QByteArray bad = good;
        // XOR with a nonzero mask changes the byte whatever it was. For the letters 0x20 also
        // swaps the case, 57 to 77 for instance, so a comparison that ignored case would be
        // caught.
        bad[i] = char(bad[i] ^ 0x20);
        TPacketInfo info;
        TMesUnit::ParseReply(bad, info);
        EXPECT_FALSE(info.Valid);
        EXPECT_EQ(info.ReplyType, 0);
        // Set to true beforehand, so the check below proves that a refused reply clears the
        // result.
        bool pass = true;
        EXPECT_FALSE(TMesUnit::ReadBool(bad, pass));
        EXPECT_FALSE(pass);
    }
}

// The return value says whether a reply of the reader's own type was there; the out parameter
// carries the answer. A flag of 2 is therefore read with success and means not passed; 1 is the
// passing value here.
TEST(MesPacket, ReadersTakeOnlyTheirOwnType) {
    bool pass = true;
    EXPECT_TRUE(TMesUnit::ReadBool(reply("00 00 01 01"), pass));
    EXPECT_TRUE(pass);
    EXPECT_TRUE(TMesUnit::ReadBool(reply("00 00 01 02"), pass));
    EXPECT_FALSE(pass);
    EXPECT_TRUE(TMesUnit::ReadBool(reply("00 00 01 00"), pass));
    EXPECT_FALSE(pass);
    pass = true;
    EXPECT_FALSE(TMesUnit::ReadBool(reply("00 00 02 01 00 00 00"), pass)); // a value is no flag
    EXPECT_FALSE(pass);

    uint32_t v = 7;
    // 01 00 00 80 is 0x80000001 low byte first, 2147483649, which a signed 32-bit number could not
    // hold.
    EXPECT_TRUE(TMesUnit::ReadInt(reply("00 00 02 01 00 00 80"), v));
    EXPECT_EQ(v, 2147483649u);
    EXPECT_TRUE(TMesUnit::ReadInt(reply("00 00 02 FF FF FF FF"), v));
    EXPECT_EQ(v, 4294967295u);
    v = 7;
    // Four data bytes are present, so it is the type and not the length that refuses this reply.
    // The 7 from before must not survive as a reading.
    EXPECT_FALSE(TMesUnit::ReadInt(reply("00 00 01 01 00 00 00"), v));
    EXPECT_EQ(v, 0u);
    v = 7;
    EXPECT_FALSE(TMesUnit::ReadInt({}, v));
    EXPECT_EQ(v, 0u);

    QString t = "x";
    // The count covers five bytes, but the text ends at the zero byte among them: 4F 4B is kept,
    // 58 59 is dropped.
    EXPECT_TRUE(TMesUnit::ReadText(reply("00 00 03 05 4F 4B 00 58 59"), t));
    EXPECT_EQ(t, "OK");
    EXPECT_TRUE(TMesUnit::ReadText(reply("00 00 03 02 E9 41"), t)); // a character per byte
    EXPECT_EQ(t, QString::fromUtf8("éA"));
    t = "x";
    EXPECT_FALSE(TMesUnit::ReadText(reply("00 00 02 01 00 00 00"), t));
    EXPECT_TRUE(t.isEmpty());
}

// A range takes both of its ends, so 100 and 200 pass between 100 and 200. The single comparisons
// use the last column and ignore the maximum, which is 0 in their rows. An unknown kind fails even
// where value and reference are both 7.
TEST(MesRules, Comparisons) {
    struct Case {
        int kind;
        uint32_t value, maximum, minOrRef;
        bool pass;
    };
    const Case cases[] = {
        {MesRange, 100, 200, 100, true},
        {MesRange, 200, 200, 100, true},
        {MesRange, 99, 200, 100, false},
        {MesRange, 201, 200, 100, false},
        {MesRange, 150, 100, 200, false},
        {MesRange, 4294967295u, 4294967295u, 0, true},
        {MesGreater, 6, 0, 5, true},
        {MesGreater, 5, 0, 5, false},
        {MesLess, 4, 0, 5, true},
        {MesLess, 5, 0, 5, false},
        {MesEqual, 7, 0, 7, true},
        {MesEqual, 8, 0, 7, false},
        {MesNotEqual, 0, 0, 0, false},
        {MesNotEqual, 2147483649u, 0, 0, true},
        {5, 7, 9, 7, false},
        {-1, 7, 9, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.value);
        EXPECT_EQ(MesCompare(c.kind, c.value, c.maximum, c.minOrRef), c.pass);
    }
}

// Text that is not plain digits, or a number above 32 bits, reads as 0 and is not clamped. The
// edit rule tested next differs: it turns 4294967296 into 4294967295.
TEST(MesRules, NumbersOfTheEdits) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"0", 0},
        {"007", 7},
        {"4294967295", 4294967295u},
        {"4294967296", 0},
        {"", 0},
        {"-5", 0},
        {"12a", 0},
        {" 12", 0},
        {"+3", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MesParseUInt32(QString::fromLatin1(text)), value);
    }
    // Numbers in a payload go low byte first, like the code.
    EXPECT_EQ(MesUInt32ToBytes(0x12345678), hex("78 56 34 12"));
}

TEST(MesRules, LimitEditsShowWhatTheRunReads) {
    struct Case {
        const char* typed;
        int caret;
        const char* shown;
        int caretAfter;
    };
    // The caret keeps its place unless the shown text is shorter: 3 in "007" becomes 1 in "7",
    // while 5 stays 5 in the clamped number. An emptied edit shows 0 with the caret after it.
    const Case cases[] = {
        {"", 0, "0", 1},
        {"007", 3, "7", 1},
        {"007", 1, "7", 1},
        {"1234", 2, "1234", 2},
        {"4294967296", 10, "4294967295", 10},
        {"99999999999", 5, "4294967295", 5},
        {"-5", 2, "0", 1},
        {"9223372036854775807", 19, "4294967295", 10},
        {"9223372036854775808", 19, "0", 1}, // beyond 64 bits
        {"12a", 3, "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TfrmMesMain::EditValue v = TfrmMesMain::EditChangeRule(QString::fromLatin1(c.typed), c.caret);
        EXPECT_EQ(v.text, QString::fromLatin1(c.shown));
        EXPECT_EQ(v.caret, c.caretAfter);
    }
    // Backspace and delete arrive as characters too, so the filter has to let them through along
    // with the digits.
    for (char ch : QByteArray("0123456789\b\x7f"))
        EXPECT_TRUE(TfrmMesMain::EditKeyPress_Value(QChar(ch))) << int(ch);
    for (char ch : QByteArray("-+. aZ,\t"))
        EXPECT_FALSE(TfrmMesMain::EditKeyPress_Value(QChar(ch))) << int(ch);
}

TEST(MesRules, DeviceIdCutNeverSplitsACharacter) {
    // The limit is 16 bytes of UTF-8, not 16 characters. Four Chinese characters take 12 bytes and
    // leave room for ABCD; after AB four of them end at 14 and a fifth would end at 17, so 14
    // bytes go out. The é needs two bytes and does not fit after 15.
    const std::pair<QString, QByteArray> cases[] = {
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"},
        {"abc123", "abc123"},
        {QString::fromUtf8("测试设备ABCDEFG"), QString::fromUtf8("测试设备ABCD").toUtf8()},
        {QString::fromUtf8("AB测试设备编号"),
         QString::fromUtf8("AB测试设备").toUtf8()}, // 16 falls inside the 5th
        {QString::fromUtf8("ABCDEFGHIJKLMNO\u00e9"), QByteArray("ABCDEFGHIJKLMNO")},
    };
    for (const auto& [id, sent] : cases) {
        SCOPED_TRACE(id.toStdString());
        const QByteArray p = MesDeviceIdPayload(id);
        EXPECT_EQ(p, sent);
        EXPECT_LE(p.size(), 16);
        // A character cut in half would decode to a replacement character and encode to other
        // bytes, so equality proves the cut fell between characters.
        EXPECT_EQ(QString::fromUtf8(p).toUtf8(), p); // whole characters only
    }
}

TEST(MesPacket, ReplyLengthOnceTheBytesTellIt) {
    // -1 asks for more bytes, 0 means no reply can come of these, and a positive number is the
    // whole length. That length is known early: 12 bytes naming a flag already give 13, a value
    // gives 16, and a text gives 13 plus its count, so 5 makes 18.
    const std::pair<QByteArray, int> cases[] = {
        {{}, -1},
        {hex("12 B9 57"), -1},
        {hex("12 B9 58"), 0}, // not a reply: never complete by itself
        {reply("00 00"), -1},
        {reply("00 00 01"), 13},
        {reply("00 00 02 01"), 16},
        {reply("00 00 03"), -1},
        {reply("00 00 03 05 4F"), 18},
        {reply("00 00 03 00"), 13},
        {reply("00 00 09"), 0},
    };
    for (const auto& [bytes, length] : cases) {
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        EXPECT_EQ(
            TMesUnit::ReplyLength(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())),
            length);
    }
}
