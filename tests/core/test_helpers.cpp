/*
 * Checks small helpers shared by the program: checksums, versions, text and URL coding, hex, time,
 * combo boxes, error boxes and language texts. Many tests run a table of inputs and wanted
 * results, so a new case is often just another row. Several helpers depend on state of the whole
 * process, namely the language globals, the default locale and the time zone. Scope objects set
 * the language id, locale and zone for a block, while the language folder and file name are saved
 * and put back by hand at the end of the tests that change them.
 */
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "ZoneScope.h"
#include "app/FormByte2Str.h"
#include "app/mdlGlobalVar.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"

#include <QComboBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// Runs with one language current and puts the old one back.
class LanguageScope {
public:
    // The initializer saves the old id before the body overwrites it.
    explicit LanguageScope(const QString& id) : m_old(gLangId) { gLangId = id; }
    ~LanguageScope() { gLangId = m_old; }

private:
    QString m_old;
};

class LocaleScope {
public:
    // QLocale() is a copy of the current default, taken before setDefault replaces it, so nested
    // scopes unwind in order.
    explicit LocaleScope(const char* name) : m_old(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace

TEST(Checksums, KnownAnswers) {
    EXPECT_EQ(Crc32(QByteArray("abc"), 0, 3), 0x359A672Fu);
    EXPECT_EQ(Crc32(QByteArray("123456789"), 0, 9), 0xD202D277u);
    // The numbers are a start and a count, not a start and an end: 2 and 3 pick "abc".
    EXPECT_EQ(Crc32(QByteArray("xxabcyy"), 2, 3), 0x359A672Fu); // start index honoured
    // No bytes give 0xFFFFFFFF and not 0, so a zero result does not mean empty input.
    EXPECT_EQ(Crc32(QByteArray("abc"), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32(QByteArray("abc"), 1, 50), Crc32(QByteArray("bc"), 0, 2)); // never reads past the end
    // 97 + 98 + 99 = 294, which is 0x0126.
    EXPECT_EQ(Sum16(QByteArray("abc"), 3), 0x0126u);
    // The sum wraps at 16 bits: 258 * 255 = 65790, less 65536 leaves 254. It also shows that bytes
    // count as unsigned, since 0xFF taken as -1 would give 0xFEFE.
    EXPECT_EQ(Sum16(QByteArray(258, '\xFF'), 258), 0x00FEu);
}

TEST(Versions, CompareVersionsByNumberThenLetters) {
    TGlobalFunc f;
    struct Case {
        const char* a;
        const char* b;
        // 1 when a is the higher version, -1 when b is, 0 when they are equal.
        int want;
    } cases[] = {
        {"1.3", "1.2.10", 1},
        {"1.2", "1.2.0", 0},
        {"1.10", "1.9", 1},
        {"2", "10", -1},
        {"1..2", "1.2", 0},
        {"", "0", 0},
        {"1.2\r\n3", "1.2.3", 0},
        // A part with letters keeps its number; the letters decide only between equal numbers.
        {"1.00.50T", "1.00.48T", 1},
        {"1.00.48T", "1.00.50T", -1},
        {"1.00.48a", "1.00.48", 1},
        {"1.00.48", "1.00.48a", -1},
        {"1.00.48b", "1.00.48a", 1},
        {"1.00.48T", "1.00.48t", 0},
        {"1.00.9T", "1.00.10", -1},
        {"1.a", "1.0", 1},
        {"1.007", "1.7", 0},
        {"1.99999999999999999999", "1.99999999999999999998", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.CompareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

// The digits start after a V of either case that a number follows; in "Va V3" the first V is
// passed over. Leading and trailing dots go, and a double dot becomes one.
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
    // Two separators give three pieces, the last one empty. Callers that index by position rely on
    // the empty ones being kept.
    EXPECT_EQ(SplitToList("a,b,", ","), QStringList({"a", "b", ""}));
    // An empty text gives one empty piece, not an empty list.
    EXPECT_EQ(SplitToList("", ","), QStringList({""}));
    EXPECT_EQ(SplitToList("x\r\ny\r\n", "\r\n"), QStringList({"x", "y", ""}));
    EXPECT_TRUE(ListContains("T1", ",A,T1,B,"));
    // The item must fill the whole space between two commas, so "T" is not found inside "T1".
    EXPECT_FALSE(ListContains("T", ",A,T1,B,"));
    // An empty item is found here because two commas stand side by side.
    EXPECT_TRUE(ListContains("", ",A,,B,"));
    // The length is given because the text starts with a NUL, where a plain C string would end.
    // NULs go from both ends.
    EXPECT_EQ(TrimNulChars(QString::fromLatin1("\0ab\0\0", 5)), "ab");
}

TEST(Texts, UrlCoding) {
    TGlobalFunc f;
    QString err;
    EXPECT_EQ(f.UrlEncodeUtf8("a b&c", &err), "a+b%26c");
    // Characters beyond ASCII are coded byte by byte from UTF-8, so ü becomes two escapes, in
    // capital hex digits.
    EXPECT_EQ(f.UrlEncodeUtf8(QString::fromUtf8("ü!$'()*-.@_"), &err), "%C3%BC!$'()*-.@_");
    EXPECT_TRUE(err.isEmpty());
    // "%%" stands for one percent sign, so the three signs in a row read as a literal % and then
    // the start of %C3.
    EXPECT_EQ(f.UrlDecodeUtf8("a+b%26c%%%C3%BC", &err), QString::fromUtf8("a b&c%ü"));
    EXPECT_TRUE(err.isEmpty());
    for (const char* bad : {"%", "%4", "%zz", "abc%G1"}) {
        // On a bad escape the whole input comes back undecoded, even the good part "abc" of the
        // last case. Only the error text tells failure from success.
        EXPECT_EQ(f.UrlDecodeUtf8(bad, &err), QString(bad));
        EXPECT_FALSE(err.isEmpty()) << bad;
    }
}

TEST(Bytes, HexHelpers) {
    EXPECT_EQ(BytesToHexText(QByteArray("\x1B\x40\xff", 3)), "1B 40 FF");
    EXPECT_EQ(HexStrToInt("ff"), 255);
    EXPECT_EQ(HexStrToInt("000000001"), 1); // leading zeros are digits like any other
    // The limit is on the value, not on the length: fifteen digits pass because the leading zeros
    // add nothing. Eight F fill all 32 bits, which read as a signed int are -1.
    EXPECT_EQ(HexStrToInt("0000000FFFFFFFF"), -1);
    EXPECT_EQ(HexStrToInt("7fffffff"), 0x7FFFFFFF);
    // Only the digits are judged: nothing is trimmed away.
    for (const char* bad : {"", "xyz", "12 34", "-1", "123456789", "4\n", " 41", "41 ", "\t1", "$41", "0x41"})
        EXPECT_THROW(HexStrToInt(bad), LablynError) << bad;
}

TEST(Time, TickDiffAndUtc) {
    // The earlier tick comes first.
    EXPECT_EQ(TGlobalVar::TickDiff(50, 100), 50u);
    EXPECT_EQ(TGlobalVar::TickDiff(100, 50), 4294967246u); // true difference across the wrap
    // 16 ticks up to the wrap and 16 after it make 32, so a counter that overflows between two
    // readings does no harm.
    EXPECT_EQ(TGlobalVar::TickDiff(0xFFFFFFF0u, 0x10u), 0x20u);

    // In a zone with daylight saving the offset of that very moment is used.
    const ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TGlobalFunc f;
    const struct {
        QDate day;
        // The bias is UTC minus local time in minutes, hence negative east of Greenwich. Noon in
        // July is two hours ahead, giving 10:00 and -120; noon in January is one hour ahead,
        // giving 11:00 and -60.
        int wantHour, wantBias;
    } cases[] = {{QDate(2026, 7, 1), 10, -120}, {QDate(2026, 1, 15), 11, -60}};
    for (const auto& c : cases) {
        const QDateTime local(c.day, QTime(12, 0));
        ASSERT_EQ(local.timeSpec(), Qt::LocalTime);
        int bias = 0;
        const QDateTime utc = f.LocalTimeToUtc(local, &bias);
        EXPECT_EQ(utc.timeSpec(), Qt::UTC);
        EXPECT_EQ(utc.date(), c.day);
        EXPECT_EQ(utc.time(), QTime(c.wantHour, 0)) << c.day.toString().toStdString();
        EXPECT_EQ(bias, c.wantBias) << c.day.toString().toStdString();
    }
}

TEST(Byte2Str, HexToText) {
    EXPECT_EQ(TfrmByte2Str::HexToText("41 42 43"), "ABC");
    EXPECT_EQ(TfrmByte2Str::HexToText("414243"), "ABC");
    // A single digit left at the end is dropped without an error, unlike a character that is no
    // hex digit.
    EXPECT_EQ(TfrmByte2Str::HexToText("41 4"), "A");
    EXPECT_THROW(TfrmByte2Str::HexToText("4Z"), LablynError);
    EXPECT_THROW(TfrmByte2Str::HexToText("414\n2"), LablynError); // a line break breaks its pair

    RecordingNotifier rec;
    TfrmByte2Str w;
    w.S2DClick();
    // The initial source is three command lines.
    EXPECT_EQ(w.findChild<QPlainTextEdit*>("mmoD1")->toPlainText(), "! UTILITIES\nR-REST_BT\nPRINT\n");
    // The carriage return is kept here, while the text read back from the QPlainTextEdit above has
    // bare line feeds.
    EXPECT_EQ(TfrmByte2Str::HexToText("52 0D 0A"), "R\r\n");
}

TEST(Combo, Selection) {
    QComboBox c;
    c.addItems({"Alpha", "1: Beta", "2:gamma ", "Delta"});
    SelectComboItemText(&c, "delta");
    EXPECT_EQ(c.currentIndex(), 3);
    // A failed search does not keep the selection: it moves from 3 to the first item.
    EXPECT_FALSE(TrySelectComboItemText(&c, "none"));
    EXPECT_EQ(c.currentIndex(), 0);
    // Only the text after the colon is compared, trimmed and without case, so "2:gamma " matches.
    SelectComboItemAfterColon(&c, "GAMMA");
    EXPECT_EQ(c.currentIndex(), 2);
    SelectComboItemAfterColon(&c, "Alpha"); // an item without ':' never matches
    EXPECT_EQ(c.currentIndex(), 0);
}

TEST(SlotGuard, CatchesTagsAndShows) {
    RecordingNotifier rec;
    rec.expect();
    // The exception ends inside SlotGuard: the caller sees false and the user one error box with
    // the tag behind the message.
    EXPECT_FALSE(SlotGuard("20200101_000001", [] { throw LablynError("boom"); }));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "boom (ERRNO:20200101_000001)");
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(SlotGuard("x", [] {}));
    // TagMessage puts the tag in front, unlike the box text above.
    EXPECT_EQ(TagMessage("20200909_102701", "m"), "ERRNO:20200909_102701,m");
}

// The result is not valid input again: 1234567 becomes "1,234,567", but "1,234" is refused. A text
// must therefore not be formatted twice.
TEST(Texts, FormatIntTextFollowsTheLocale) {
    const struct {
        const char* locale;
        const char* text;
        const char* want;
        bool error;
    } cases[] = {
        {"en_US", "1234567", "1,234,567", false},
        {"en_US", "-1234", "-1,234", false},
        {"en_US", " 42 ", "42", false},
        {"en_US", "9223372036854775807", "9,223,372,036,854,775,807", false}, // every digit kept
        {"en_US", "12.5", "", true},
        {"en_US", "1,234", "", true},
        {"en_US", "abc", "", true},
        // A comma-decimal locale cannot read the ".10" probe: the plain integer comes back.
        {"de_DE", "1234567", "1234567", false},
        {"de_DE", " 1234 ", "1234", false},
        {"de_DE", "12,5", "", true},
        {"fr_FR", "1234", "1234", false},
    };
    for (const auto& c : cases) {
        const LocaleScope locale(c.locale);
        // Starts filled, so a good row passes only if the call itself empties the error.
        QString error = "stale";
        EXPECT_EQ(FormatIntText(c.text, &error), QString::fromUtf8(c.want)) << c.locale << " " << c.text;
        EXPECT_EQ(!error.isEmpty(), c.error) << c.locale << " " << c.text << ": " << error.toStdString();
        // What came, never how a conversion failed on it nor an error tag.
        if (c.error) {
            EXPECT_EQ(error, NotANumberText(c.text));
        }
    }
    // A control character is spelled out in the message: the backspace, code 8, shows as \x08
    // within the quotes.
    const QString garbage = NotANumberText(QStringLiteral("y\b"));
    EXPECT_TRUE(garbage.contains(QStringLiteral("\"y\\x08\""))) << garbage.toStdString();
    for (const char* never : {"ERRNO", "not a valid", ".10"})
        EXPECT_FALSE(garbage.contains(never)) << never;
}

TEST(Texts, CheckAsciiFileNameLooksAtEveryCharacter) {
    TempDir lang;
    // These globals outlive the test and would otherwise point later tests at this folder.
    const QString oldDir = gLangDir, oldFile = gLangFileName;
    gLangDir = lang.path();
    gLangFileName = "UtilityLanguage.ini";
    const LanguageScope english("1033");
    // The language id goes into the file name before the extension and also names the section. The
    // refusal text must come from here, which tells it from a built-in one.
    lang.write("UtilityLanguage_1033.ini", "[1033]\r\nmsgASCIIFileName=ASCII names only\r\n");
    const struct {
        QString name;
        // Characters above 255 and the space are refused. An accepted name gives an empty text, so
        // the result is both verdict and message.
        bool refused;
    } cases[] = {
        {"label.prn", false},
        {QString::fromUtf8("caf\u00e9.prn"), false}, // 233 is not above 255
        {"my label.prn", true},
        {QString::fromUtf8("\u6807\u7b7e.prn"), true},
        {QString::fromUtf8("a.prn\u0100"), true}, // the last character counts too
        {QString::fromUtf8("\u0100"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckAsciiFileName(c.name), c.refused ? "ASCII names only" : "") << c.name.toStdString();
    gLangDir = oldDir;
    gLangFileName = oldFile;
}

TEST(Texts, LoadCommonMessagesReadsTheCurrentLanguage) {
    TempDir lang;
    const QString oldDir = gLangDir, oldFile = gLangFileName;
    gLangDir = lang.path();
    gLangFileName = "UtilityLanguage.ini";
    // The order must match that of got below, as the two are compared by index.
    const char* keys[] = {"_MSG_Title_Message",
                          "_MSG_Title_Error",
                          "_MSG_Title_Warn",
                          "_Err_CreatePrinter",
                          "_Err_OpenPort",
                          "_Err_WriteData",
                          "_Err_ReadData",
                          "_Err_CheckSum",
                          "_Err_InvailedNetValue",
                          "_E_IC",
                          "_E_ITW"};
    for (const char* id : {"1033", "1049"}) {
        // Each text is the id followed by the key, such as 1049_E_IC, so a mixed-up language or a
        // swapped key shows at once.
        QByteArray file = QByteArray("[") + id + "]\r\n";
        for (const char* k : keys)
            file += QByteArray(k) + "=" + id + k + "\r\n";
        lang.write(QString("UtilityLanguage_%1.ini").arg(id), file);
    }
    for (const char* id : {"1033", "1049"}) {
        const LanguageScope scope(id);
        // The texts are copies held in globals. Changing gLangId alone does not alter them, so a
        // language switch needs this call.
        LoadCommonMessages();
        const QString got[] = {gMsgTitle,
                               gErrTitle,
                               gWarnTitle,
                               gErrTexts.CreatePrinter,
                               gErrTexts.OpenPort,
                               gErrTexts.WriteData,
                               gErrTexts.ReadData,
                               gErrTexts.CheckSum,
                               gErrTexts.InvalidNet,
                               gErrTexts.E_IC,
                               gErrTexts.E_ITW};
        for (size_t i = 0; i < std::size(keys); ++i)
            EXPECT_EQ(got[i], QString(id) + keys[i]);
    }
    // Put back before the reload below, which reads both.
    gLangDir = oldDir;
    gLangFileName = oldFile;
    LoadCommonMessages(); // back to what the missing files give: empty texts
    EXPECT_TRUE(gErrTitle.isEmpty());
}
