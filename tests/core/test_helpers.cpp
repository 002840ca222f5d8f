#include "RecordingNotifier.h"
#include "app/FormByte2Str.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobalFunc.h"
#include "app/mdlGlobalVar.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(Checksums, KnownAnswers) {
    EXPECT_EQ(Crc32(QByteArray("abc"), 0, 3), 0x359A672Fu);
    EXPECT_EQ(Crc32(QByteArray("123456789"), 0, 9), 0xD202D277u);
    EXPECT_EQ(Crc32(QByteArray("xxabcyy"), 2, 3), 0x359A672Fu); // start index honoured
    EXPECT_EQ(Crc32(QByteArray("abc"), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32(QByteArray("abc"), 1, 50), Crc32(QByteArray("bc"), 0, 2)); // never reads past the end
    EXPECT_EQ(Sum16(QByteArray("abc"), 3), 0x0126u);
    EXPECT_EQ(Sum16(QByteArray(258, '\xFF'), 258), 0x00FEu);
}

TEST(Versions, CompareVersionsPadsAtTheEnd) {
    TGlobalFunc f;
    struct Case {
        const char* a;
        const char* b;
        int want;
    } cases[] = {
        {"1.3", "1.2.10", 1}, {"1.2", "1.2.0", 0}, {"1.10", "1.9", 1}, {"1.a", "1.0", 0},
        {"2", "10", -1},      {"1..2", "1.2", 0},  {"", "0", 0},       {"1.2\r\n3", "1.2.3", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.CompareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(Versions, ExtractVersionDigits) {
    TGlobalFunc f;
    const std::pair<const char*, const char*> cases[] = {
        {"Firmware_V1.20.3_b", "1.20.3"},
        {"V1..2", "1.2"},
        {"v..5", "5"},
        {"no version", ""},
        {"V", ""},
        {"XV2.0.", "2.0"},
        {"Va V3", "3"},
    };
    for (auto [in, want] : cases)
        EXPECT_EQ(f.ExtractVersionDigits(in), QString(want)) << in;
}

TEST(Texts, SplitToListKeepsEmptyPieces) {
    EXPECT_EQ(SplitToList("a,b,", ","), QStringList({"a", "b", ""}));
    EXPECT_EQ(SplitToList("", ","), QStringList({""}));
    EXPECT_EQ(SplitToList("x\r\ny\r\n", "\r\n"), QStringList({"x", "y", ""}));
    EXPECT_TRUE(ListContains("T1", ",A,T1,B,"));
    EXPECT_FALSE(ListContains("T", ",A,T1,B,"));
    EXPECT_TRUE(ListContains("", ",A,,B,"));
    EXPECT_EQ(PadLeftZeros("12", 4), "0012");
    EXPECT_EQ(PadLeftZeros("12345", 4), "12345");
    EXPECT_EQ(PadRightWith("ab", 5, "xy"), "abxyxy");
    EXPECT_EQ(PadRightWith("ab", 5, ""), "ab"); // an empty pad must not hang
    EXPECT_EQ(TrimNulChars(QString::fromLatin1("\0ab\0\0", 5)), "ab");
}

TEST(Texts, UrlCoding) {
    TGlobalFunc f;
    QString err;
    EXPECT_EQ(f.UrlEncodeUtf8("a b&c", &err), "a+b%26c");
    EXPECT_EQ(f.UrlEncodeUtf8(QString::fromUtf8("ü!$'()*-.@_"), &err), "%C3%BC!$'()*-.@_");
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(f.UrlDecodeUtf8("a+b%26c%%%C3%BC", &err), QString::fromUtf8("a b&c%ü"));
    EXPECT_TRUE(err.isEmpty());
    for (const char* bad : {"%", "%4", "%zz", "abc%G1"}) {
        EXPECT_EQ(f.UrlDecodeUtf8(bad, &err), QString(bad));
        EXPECT_FALSE(err.isEmpty()) << bad;
    }
}

TEST(Bytes, HexHelpers) {
    EXPECT_EQ(BytesToHexText(QByteArray("\x1B\x40\xff", 3)), "1B 40 FF");
    EXPECT_EQ(HexTextToInt(" 1a "), 26u);
    EXPECT_EQ(HexTextToInt("1G"), 16u); // non-hex digits count 0
    EXPECT_EQ(HexStrToInt("ff"), 255);
    for (const char* bad : {"", "xyz", "12 34", "-1", "123456789"})
        EXPECT_THROW(HexStrToInt(bad), LablynError) << bad;
    EXPECT_EQ(TGlobalVar::BytesToIndexedHexText(QByteArray("\x01\xAB", 2), 0, 2), ",0:01,1:AB");
    EXPECT_EQ(TGlobalVar::BytesToIndexedDecText(QByteArray("\x01\xAB", 2), 1, 1), ",1:171");
    EXPECT_EQ(TGlobalVar::AnsiTextToHexSpaced("AB"), " 41 42");
}

TEST(Bytes, ParseCommandBytes) {
    RecordingNotifier rec;
    EXPECT_EQ(ParseCommandBytes("0x1B,0x40"), QByteArray("\x1B\x40"));
    EXPECT_EQ(ParseCommandBytes("27"), QByteArray("\x27"));
    EXPECT_EQ(ParseCommandBytes("1b\r\n0d 0a  ,"), QByteArray("\x1B\x0D\x0A"));
    EXPECT_EQ(rec.boxes.size(), 0u);
    rec.expect();
    EXPECT_TRUE(ParseCommandBytes("1B 0X1B 40").isEmpty()); // nothing half-made is sent
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "Command Error!");
}

TEST(Time, TickDiffAndUtc) {
    EXPECT_EQ(TGlobalVar::TickDiff(50, 100), 50u);
    EXPECT_EQ(TGlobalVar::TickDiff(100, 50), 4294967246u); // true difference across the wrap
    EXPECT_EQ(TGlobalVar::TickDiff(0xFFFFFFF0u, 0x10u), 0x20u);

    TGlobalFunc f;
    const QDateTime local(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::systemTimeZone());
    int bias = 0;
    const QDateTime utc = f.LocalTimeToUtc(local, &bias);
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_EQ(utc.toSecsSinceEpoch(), local.toSecsSinceEpoch());
    EXPECT_EQ(bias, -local.offsetFromUtc() / 60);
}

TEST(Byte2Str, HexToText) {
    EXPECT_EQ(TfrmByte2Str::HexToText("41 42 43"), "ABC");
    EXPECT_EQ(TfrmByte2Str::HexToText("414243"), "ABC");
    EXPECT_EQ(TfrmByte2Str::HexToText("41 4"), "A");
    EXPECT_THROW(TfrmByte2Str::HexToText("4Z"), LablynError);

    RecordingNotifier rec;
    TfrmByte2Str w;
    w.S2DClick();
    // The initial source is three command lines.
    EXPECT_EQ(w.findChild<QPlainTextEdit*>("mmoD1")->toPlainText(), "! UTILITIES\nR-REST_BT\nPRINT\n");
    EXPECT_EQ(TfrmByte2Str::HexToText("52 0D 0A"), "R\r\n");
}

TEST(Combo, Selection) {
    QComboBox c;
    c.addItems({"Alpha", "1: Beta", "2:gamma ", "Delta"});
    SelectComboItemText(&c, "delta");
    EXPECT_EQ(c.currentIndex(), 3);
    EXPECT_FALSE(TrySelectComboItemText(&c, "none"));
    EXPECT_EQ(c.currentIndex(), 0);
    SelectComboItemAfterColon(&c, "GAMMA");
    EXPECT_EQ(c.currentIndex(), 2);
    SelectComboItemAfterColon(&c, "Alpha"); // an item without ':' never matches
    EXPECT_EQ(c.currentIndex(), 0);
}

TEST(SlotGuard, CatchesTagsAndShows) {
    RecordingNotifier rec;
    rec.expect();
    EXPECT_FALSE(SlotGuard("20200101_000001", [] { throw LablynError("boom"); }));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "boom (ERRNO:20200101_000001)");
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(SlotGuard("x", [] {}));
    EXPECT_EQ(TagMessage("20200909_102701", "m"), "ERRNO:20200909_102701,m");
}
