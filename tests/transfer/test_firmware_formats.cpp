// The firmware formats as bytes: the start request and its answers, the
// device-update head, the environment image, and the version question.
#include "TempDir.h"
#include "TransferFixtures.h"
#include "core/mdlFunction.h"
#include "transfer/FirmwareFormats.h"

#include <gtest/gtest.h>

namespace {

// The length is spelled out, so the array holds exactly these seven bytes and no search for a
// terminator takes place.
const QByteArray kPrefix("\x1b\x1c\x26\x20\x56\x31\x20", 7);

} // namespace

TEST(FirmwareFormats, StartRequestAndTheNamesItCannotCarry) {
    const QByteArray head = kPrefix + "do \"update_firmware\"\r\n";
    // The seven prefix bytes are followed by 22 for the command: 3 for the word and its blank, 17
    // for the quoted name, 2 for the line end.
    ASSERT_EQ(head.size(), 29);
    EXPECT_EQ(BuildFirmwareStartRequest("fw_V1.2.bin", 8193), head + "fw_V1.2.bin,8193,");
    // An empty name and a zero size still give a request, so an empty result can stand for a
    // refused name.
    EXPECT_EQ(BuildFirmwareStartRequest("", 0), head + ",0,");
    // Latin-1 letters go as their one byte.
    EXPECT_EQ(BuildFirmwareStartRequest(QString::fromUtf8("d\u00e9j\u00e0.bin"), 5),
              head + "d\xe9j\xe0.bin,5,");

    // The comma is the request's own separator, so a name holding one would shift the size field.
    // 0x7F and 0x85 would fit in one Latin-1 byte but are control characters. The last name has
    // two characters outside Latin-1, and the first of them is the one reported.
    struct {
        QString name;
        QString refused;
    } refused[] = {
        {"a,b.bin", ","},
        {"a\"b.bin", "\""},
        {"a\tb.bin", "\t"},
        {QString("a") + QChar(0x7F), QString(QChar(0x7F))},
        {QString("a") + QChar(0x85), QString(QChar(0x85))},
        {QString::fromUtf8("固件.bin"), QString::fromUtf8("固")},
    };
    for (const auto& c : refused) {
        QString which;
        EXPECT_TRUE(BuildFirmwareStartRequest(c.name, 10, &which).isEmpty()) << c.name.toStdString();
        EXPECT_EQ(which, c.refused) << c.name.toStdString();
    }
}

TEST(FirmwareFormats, StartAnswerIsOkUpToItsFirstControlByte) {
    // In these rows the tag of a refused answer follows from its length: 01 for no bytes, 03 for
    // one byte, 02 for more, with the byte count behind it. The count takes in the line end, so
    // "NO\r\n" gives 4.
    struct {
        QByteArray answer;
        QString tag;
    } cases[] = {
        {"OK", ""},
        {QByteArray("OK\0", 3), ""},
        {"OK\r\n", ""},
        {QByteArray("OK\0XY", 5), ""},
        {"OKX", "(ERRNO:02)(3)"},
        {"N", "(ERRNO:03)"},
        {"K", "(ERRNO:03)"},
        {"", "(ERRNO:01)"},
        {"NO\r\n", "(ERRNO:02)(4)"},
        {" OK", "(ERRNO:02)(3)"}, // a blank first: nothing before it reads "OK"
        {"ok", "(ERRNO:02)(2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareStartErrorTag(c.answer), c.tag) << c.answer.toHex().toStdString();
}

TEST(FirmwareFormats, DfuHeadAndTheCommonCrc) {
    // This is the published check value of CRC-32 for the nine digits.
    EXPECT_EQ(StandardCrc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Le32(StandardCrc32("abc")), QByteArray("\xC2\x41\x24\x35", 4));
    // A finished sum can be passed back in to continue over the next piece, so data may be summed
    // in parts.
    EXPECT_EQ(StandardCrc32Update(StandardCrc32("abc"), "def"), StandardCrc32("abcdef"));

    // The layout is sum, length, type and filler: 4 + 4 + 1 + 67 = 76 bytes. Both numbers go
    // lowest byte first, so 65536 (0x00010000) becomes 00 00 01 00.
    const QByteArray head = BuildDfuHead(0x11223344, 65536, 5);
    ASSERT_EQ(head.size(), 76);
    EXPECT_EQ(head.left(9), QByteArray("\x44\x33\x22\x11\x00\x00\x01\x00\x05", 9));
    EXPECT_EQ(head.mid(9), QByteArray(67, '\0'));
    const DfuHeadFields f = ParseDfuHead(head);
    EXPECT_EQ(f.crc, 0x11223344u);
    EXPECT_EQ(f.length, 65536u);
    EXPECT_EQ(f.type, 5);
}

TEST(FirmwareFormats, EnvironmentImageFromTheFileAndTheTypedText) {
    struct {
        const char* what;
        QByteArray file;
        QByteArray content;
    } cases[] = {
        {"lines joined by zeros, the typed text after the last", "a=1\r\nb=2\r\n",
         QByteArray("a=1\0b=2c=3", 10)},
        {"an empty last line keeps its zero", "a=1\r\nb=2\r\n\r\n", QByteArray("a=1\0b=2\0c=3", 11)},
        {"an empty file: the typed text alone", "", "c=3"},
        {"no line end after the last line", "a=1", "a=1c=3"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("env.txt", c.file);
        EnvImageError e;
        const QByteArray image = BuildEnvImageBytes(LoadTextFileLines(dir.file("env.txt")), "c=3", 1252, &e);
        ASSERT_EQ(e.kind, EnvImageError::Kind::None);
        ASSERT_EQ(image.size(), 65536);
        EXPECT_EQ(image.mid(4, c.content.size()), c.content);
        EXPECT_EQ(image.mid(4 + c.content.size()), QByteArray(65532 - c.content.size(), '\0'));
        // The sum covers the zero padding as well as the content, and it fills the first four
        // bytes.
        EXPECT_EQ(image.left(4), Le32(StandardCrc32(image.mid(4))));
        // The same content gives the same image, head included.
        EXPECT_EQ(BuildEnvImageBytes(LoadTextFileLines(dir.file("env.txt")), "c=3", 1252), image);
    }

    // Room for 65532 bytes of content, and characters the code page has.
    EnvImageError e;
    EXPECT_EQ(BuildEnvImageBytes({}, QString(65532, 'x'), 1252, &e).size(), 65536);
    // 65000 + 533 is one byte over the room of 65532, which shows the limit is exact.
    EXPECT_TRUE(BuildEnvImageBytes({QString(65000, 'x')}, QString(533, 'y'), 1252, &e).isEmpty());
    EXPECT_EQ(e.kind, EnvImageError::Kind::TooLong);
    EXPECT_EQ(e.contentBytes, 65533);
    EXPECT_TRUE(BuildEnvImageBytes({"a=1", QString::fromUtf8("名=2")}, "c=3", 1252, &e).isEmpty());
    EXPECT_EQ(e.kind, EnvImageError::Kind::NotEncodable);
    EXPECT_EQ(e.text, QString::fromUtf8("名=2"));
    const QByteArray gbk = BuildEnvImageBytes({QString::fromUtf8("名=2"), ""}, "c=3", 936, &e);
    // The variable still holds the failure of the call before, so a successful build has to set it
    // back to None.
    ASSERT_EQ(e.kind, EnvImageError::Kind::None);
    EXPECT_EQ(gbk.mid(4, 7), QByteArray("\xC3\xFB=2\0c=", 7));
}

TEST(FirmwareFormats, VersionQuestionBeforeAnUpdate) {
    struct {
        QString printer, file;
        bool ask, older;
    } cases[] = {
        {"V1.2.3", "fw_V1.2.0.bin", true, true},
        {"V1.2.3", "fw_V1.2.3.bin", false, false},
        {"V1.2.3", "fw_V1.3.bin", false, false},
        {"V1.2.3", "firmware.bin", true, false},
        {"", "fw_V1.2.0.bin", true, false},
        {"V1.2.3", "/home/v9/fw_V1.2.0.bin", true, true}, // the folder's "v9" is no version
    };
    for (const auto& c : cases) {
        // No version on either side means asking without calling the file older. With both known,
        // 1.2.0 against 1.2.3 asks, while an equal or newer file does not.
        const VersionQuestion q = CompareFirmwareVersions(c.printer, c.file);
        EXPECT_EQ(q.ask, c.ask) << c.printer.toStdString() << " " << c.file.toStdString();
        EXPECT_EQ(q.older, c.older) << c.printer.toStdString() << " " << c.file.toStdString();
    }
    const VersionQuestion q = CompareFirmwareVersions("PRT_V1.2.3", "fw_v1.2.0.bin");
    EXPECT_EQ(q.printerDigits, "1.2.3");
    EXPECT_EQ(q.fileDigits, "1.2.0");
}
