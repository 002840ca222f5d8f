// Pure parts of the printer panel and the tools' text helpers.
#include "tools/PrinterStatus.h"
#include "tools/ToolServices.h"

#include <gtest/gtest.h>

namespace {

// Takes int because values such as 0xFD would not fit a signed char inside braces; the cast is
// made for each byte.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b)
        out += char(v);
    return out;
}

// Byte string with every bit set but the given ones (active-low conditions).
QByteArray clear(std::initializer_list<int> bits, int size = 5) {
    QByteArray out(size, '\xFF');
    for (int bit : bits)
        out[bit / 8] = char(uint8_t(out[bit / 8]) & ~(1 << (bit % 8)));
    return out;
}

// The first value is the generation, the last one marks a status-bit-20 model. Generation 1 uses
// list A, generation 2 list B, and the middle flag selects list C.
const StatusFacts A{1, false, false};
const StatusFacts A20{1, false, true};
const StatusFacts B{2, false, false};
const StatusFacts B20{2, false, true};
const StatusFacts C{2, true, false};

} // namespace

TEST(PrinterStatus, BitsByList) {
    // A condition is reported when its bit is clear, in rising order of bits. FD has only bit 1
    // clear, hence PState1. In the row FD 00 the second byte clears bits 8 to 15, of which list B
    // knows 8, 9 and 13; bits 16 and 26 are not reported because their bytes never came.
    const struct {
        const char* what;
        QByteArray status;
        StatusFacts facts;
        QStringList keys;
    } rows[] = {
        {"all set", clear({}), A, {}},
        {"FD FF FF FF FF generation 1", bytes({0xFD, 0xFF, 0xFF, 0xFF, 0xFF}), A, {"PState1"}},
        {"bit 14 list A", clear({14}), A, {"Lang_PState_RibbonNearEnd"}},
        {"bit 14 list B", clear({14}), B, {}},
        {"bit 14 list C", clear({14}), C, {"Lang_PState_WifiUnLink"}},
        {"bit 20 status-bit-20 model", clear({20}), A20, {"PState20"}},
        {"bit 20 other model", clear({20}), A, {}},
        {"bit 20 needs generation 1", clear({20}), B20, {}},
        {"bit 8 by list", clear({8}), A, {"Lang_PState_LabelCalibrating"}},
        {"bit 8 list B", clear({8}), B, {"PState8"}},
        {"bit 8 list C", clear({8}), C, {}},
        {"byte 4 ignored", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00}), A, {}},
        {"unlisted bits ignored", clear({0, 2, 10, 31}), A, {}},
        {"order and every key of list A",
         QByteArray(4, '\0') + '\xFF',
         A20,
         {"PState1", "PState3", "Lang_PState_Printing", "PState5", "PState6", "PState7",
          "Lang_PState_LabelCalibrating", "PState9", "Lang_PState_MemoryWriteError",
          "Lang_PState_LabelSeizing", "PState13", "Lang_PState_RibbonNearEnd", "Lang_PState_PaperNearEnd",
          "PState16", "PState20", "Lang_PState_MotorWrong", "PState26", "PState29"}},
        {"every key of list B",
         QByteArray(5, '\0'),
         B,
         {"PState1", "PState3", "PState5", "PState6", "PState7", "PState8", "PState9", "PState13", "PState16",
          "PState26"}},
        {"every key of list C",
         QByteArray(5, '\0'),
         C,
         {"PState1", "PState3", "PState5", "PState6", "PState7", "PState9", "PState13",
          "Lang_PState_WifiUnLink", "PState16", "PState26"}},
        {"only the bytes that came", bytes({0xFD, 0x00}), B, {"PState1", "PState8", "PState9", "PState13"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PrinterStatusKeys(r.status, r.facts), r.keys) << r.what;
}

// Fewer than five bytes are a read error, even if a condition bit is clear in them. The fifth byte
// has to arrive, but its value does not matter.
TEST(PrinterStatus, TextLinesReadyAndReadErrors) {
    // The brackets show that the text was looked up by key and not passed through as it is.
    auto textOf = [](const QString& key) { return "<" + key + ">"; };
    const QString err = "ERR";
    const struct {
        const char* what;
        QByteArray status;
        QString text;
    } rows[] = {
        {"ready", clear({}), "<PState0>"},
        {"two conditions, no CR LF after the last", clear({1, 3}), "<PState1>\r\n<PState3>"},
        {"nothing came", QByteArray(), "ERR"},
        {"one byte", clear({}, 1), "ERR"},
        {"three quiet bytes are no proof of ready", clear({}, 3), "ERR"},
        {"three bytes with a condition", clear({1}, 3), "ERR"},
        {"four quiet bytes are a read error only", clear({}, 4), "ERR"},
        {"four bytes with a condition", clear({1}, 4), "ERR"},
        {"five bytes, byte 4 clear", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00}), "<PState0>"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DecodePrinterStatus(r.status, B, textOf, err), r.text) << r.what;
    // The rows above use list B only; this repeats the four-byte case for the other lists.
    for (const StatusFacts& f : {A, A20, C})
        EXPECT_EQ(DecodePrinterStatus(clear({}, 4), f, textOf, err), "ERR") << f.generation;
}

// Both formatters return false for an unusable answer and then leave the output string as it was.
TEST(PrinterCounters, MileageAndCountFormatting) {
    // With the first flag set, 12340 is divided by 1000. Without it the answer is taken as inches
    // and multiplied by 0.0254: 120 gives 3.048, shown as 3.05. The third flag changes the form of
    // the result: 12.5 gives 0.3175, shown as 0,32 with a comma, and 50000 gives 1270 without
    // decimals.
    const struct {
        const char* answer;
        MileageFacts facts;
        const char* shown;
    } rows[] = {
        {"12340", {true, true, false}, "12.34"},
        {"12340", {true, false, false}, "0.49"}, // 485.8 in, rounded to 486
        {"0", {true, true, false}, "0.00"},
        {"120", {false, true, false}, "3.05"},
        {"120", {false, false, false}, "3.05"}, // the text formula has no unit
        {"50000", {false, true, true}, "1270"},
        {"12.5", {false, true, true}, "0,32"},
        {" 12340 ", {true, true, false}, "12.34"},
    };
    for (const auto& r : rows) {
        QString shown;
        ASSERT_TRUE(FormatMileage(r.answer, r.facts, shown)) << r.answer;
        EXPECT_EQ(shown, r.shown) << r.answer;
    }
    // 1e999 is beyond the range of a double, and a decimal comma is not accepted as input although
    // it is used in output.
    for (const char* garbage : {"", "abc", "1e999", "12,5"}) {
        QString shown = "kept";
        EXPECT_FALSE(FormatMileage(garbage, {true, true, false}, shown)) << garbage;
        EXPECT_EQ(shown, "kept");
    }

    // Below 1000 the decimals are kept, behind a comma. From 1000 on they are cut off, not
    // rounded: 1234.56 becomes 1234.
    const struct {
        const char* text;
        const char* shown;
    } counts[] = {
        {"12.5", "12,5"}, {"1234.56", "1234"}, {"999.99", "999,99"}, {"1000", "1000"}, {"35", "35"}};
    for (const auto& c : counts) {
        QString shown;
        ASSERT_TRUE(FormatCount(c.text, shown)) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
    }
    // Not a finite number a 64-bit counter holds: a read failure, nothing shown.
    const QString digits59(59, QLatin1Char('9'));
    // 9223372036854775808 is exactly 2^63, one more than the largest signed 64-bit value.
    // Converting such a double to an integer would be undefined in C++.
    for (const QString& garbled : {QString("1e19"), QString("-1e19"), QString("9223372036854775808"),
                                   QString("inf"), QString("nan"), digits59, QString("abc"), QString()}) {
        QString shown = "kept";
        EXPECT_FALSE(FormatCount(garbled, shown)) << garbled.toStdString();
        EXPECT_EQ(shown, "kept");
    }
    QString shown;
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 minus 1024.
    ASSERT_TRUE(FormatCount("9223372036854774784", shown)); // the largest double below 2^63
    EXPECT_EQ(shown, "9223372036854774784");
    // Mileage beyond a counter, also on the alternative-counter model's path.
    for (const MileageFacts facts : {MileageFacts{true, true, false}, MileageFacts{false, true, true}}) {
        for (const QString& garbled : {QString("1e19"), digits59, QString("1e300"), QString("inf")}) {
            QString kept = "kept";
            EXPECT_FALSE(FormatMileage(garbled, facts, kept)) << garbled.toStdString();
            EXPECT_EQ(kept, "kept");
        }
    }
}

// Each value fills the next placeholder after the text inserted before it, and inserted text is
// not searched again.
TEST(ToolTexts, FillFirstTakesPlaceholdersLiterally) {
    // In the second row the value %n stays as it is, and the second value goes to the original
    // second %s. Placeholders without a value remain, as in "a and {0}", and values without a
    // placeholder are dropped. %n and %x are no placeholders; in %%s only the last two characters
    // are one, which gives %a.
    const struct {
        const char* text;
        QStringList values;
        const char* filled;
    } rows[] = {
        {"%s%n%s", {"x"}, "x%n%s"},
        {"%s%n%s", {"%n", "%s"}, "%n%n%s"},
        {"%d files, %u bytes", {"3", "10"}, "3 files, 10 bytes"},
        {"{0} of {1}", {"a", "b"}, "a of b"},
        {"{0} and {0}", {"a"}, "a and {0}"},
        {"no placeholder", {"a"}, "no placeholder"},
        {"%%s %x %", {"a"}, "%a %x %"},
        {"", {"a"}, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FillFirst(r.text, r.values), r.filled) << r.text;
}
