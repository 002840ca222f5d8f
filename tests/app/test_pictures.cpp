// Picture conversions: black and white in every format, scaling, PCX lines,
// the width check and the boxes of the failures.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/PictureConvert.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Left half black, right half white.
QImage halves(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    // The integer division gives the spare column of an odd width to the white side: with w = 5,
    // columns 0 and 1 are black and 2 to 4 are white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return img;
}

// A two-colour GIF with one frame per picture, coded without compression: a
// clear code before every two dots keeps the codes 3 bits wide.
QByteArray gif(const std::vector<QImage>& frames) {
    // At least one frame is needed, and the first one's size is written and read for all of them,
    // so the frames must be equally large.
    const int w = frames[0].width(), h = frames[0].height();
    QByteArray b("GIF89a");
    auto put16 = [&b](int v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    put16(w);
    put16(h);
    b += char(0x80); // global table of 2 colours
    b += char(0);
    b += char(0);
    // Entry 0 is black and entry 1 white; the dot codes 0 and 1 below index this table.
    b += QByteArray::fromHex("000000FFFFFF");
    for (const QImage& f : frames) {
        // The delay is stored low byte first in hundredths of a second: 0A 00 is 10, thus 100 ms.
        // fromHex skips the space.
        b += QByteArray::fromHex("21F904000A0000 00"); // 100 ms a frame
        b += ',';
        put16(0);
        put16(0);
        put16(w);
        put16(h);
        b += char(0);
        b += char(2); // code size: clear 4, end 5
        QByteArray data;
        uint32_t acc = 0;
        int bits = 0;
        // Codes are packed from the lowest bit up and may straddle bytes: 4, 0, 0 take 9 bits,
        // which gives the byte 04 and leaves one bit in acc for the next code.
        auto code = [&](int c) {
            acc |= uint32_t(c) << bits;
            bits += 3;
            while (bits >= 8) {
                data += char(acc & 0xFF);
                acc >>= 8;
                bits -= 8;
            }
        };
        int i = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, ++i) {
                // i runs on across the lines, so the clear code comes before dots 0, 2, 4 and so
                // on. Without it the decoder's table would grow until it expected codes of 4 bits.
                if (i % 2 == 0) code(4);
                code(qGray(f.pixel(x, y)) < 128 ? 0 : 1);
            }
        code(5);
        // The end code can leave fewer than 8 bits behind; they go out as a last byte filled up
        // with zero bits.
        if (bits) data += char(acc & 0xFF);
        // A GIF data block has a one-byte length, so the data is cut into pieces of at most 255
        // bytes. The zero length after the loop ends the frame's data.
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray part = data.mid(at, 255);
            b += char(part.size());
            b += part;
        }
        b += char(0);
    }
    b += ';';
    return b;
}

// A GIF of a few dozen bytes that stands for w × h dots: one frame of the
// whole size whose data ends after its first dot.
QByteArray hugeGif(int w, int h) {
    QByteArray b("GIF89a");
    auto put16 = [&b](int v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    put16(w);
    put16(h);
    b += QByteArray::fromHex("800000000000FFFFFF2C"); // a table of 2 colours, then the frame
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    // The two data bytes 44 01 form 0x0144, read from the low end in groups of 3 bits: 4 (clear),
    // 0 (the dot), 5 (end).
    b += QByteArray::fromHex("0002024401003B"); // code size 2; clear, dot 0, end; the trailer
    return b;
}

// A PNG that announces w × h dots and holds the data of one line.
QByteArray pngHeadOnly(uint32_t w, uint32_t h) {
    // PNG stores its numbers high byte first, unlike the GIF and BMP fields in these tests.
    auto be32 = [](uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    auto chunk = [&](const QByteArray& typeAndData) {
        // The checksum covers the type and the data but not the length, and the length in turn
        // leaves out the 4 letters of the type.
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()), uInt(typeAndData.size()));
        return be32(uint32_t(typeAndData.size() - 4)) + typeAndData + be32(uint32_t(crc));
    };
    // A line is one filter byte and 3 bytes a dot, so 5000 dots take 15001 bytes. They are all
    // zero and compress to very little.
    const QByteArray line(1 + 3 * qsizetype(w), '\0');
    // In the head, 08 02 means 8 bits a channel in RGB, which fits the 3 bytes a dot above.
    // qCompress puts a 4-byte length before the zlib stream; mid(4) drops it because IDAT holds
    // the bare stream.
    return QByteArray::fromHex("89504E470D0A1A0A") +
           chunk("IHDR" + be32(w) + be32(h) + QByteArray::fromHex("0802000000")) +
           chunk("IDAT" + qCompress(line).mid(4)) + chunk("IEND");
}

QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    // The black and white test compares exact bits, so the JPEG losses must stay too small to
    // carry a dot across the threshold.
    if (QByteArray(format) == "jpeg") w.setQuality(100);
    EXPECT_TRUE(w.write(img)) << format;
    return bytes;
}

// Reads n bytes, at most 4, as a number stored low byte first: 10 00 gives 16. The cast to uint8_t
// keeps a byte from 0x80 up from being sign-extended over the higher bits.
uint32_t le(const QByteArray& b, int at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

// The language settings and error texts are globals, so the fixture puts short known texts in
// their place for each test and restores the old ones afterwards. The distinct texts let a test
// tell from the box which failure occurred.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown restores these by position, so the order here and the indices there must change
        // together.
        saved = {gLangDir, gLangFileName, gLangId, gErrTitle, gErrTexts.E_IC, gErrTexts.E_ITW};
        gLangDir = dir.path();
        gLangFileName = "UtilityLanguage.ini";
        gLangId = "1033";
        gErrTitle = "Error";
        gErrTexts.E_IC = "cannot convert";
        gErrTexts.E_ITW = "too wide";
        // These two texts are looked up by key in the language file, while E_IC and E_ITW are set
        // directly above. The placeholders take the picture's width and height.
        dir.write("UtilityLanguage_1033.ini",
                  "[1033]\r\n_Err_FileNotExist=missing file\r\nLang_Pic_TooLarge=too large {0} x {1}\r\n");
    }
    void TearDown() override {
        gLangDir = saved[0];
        gLangFileName = saved[1];
        gLangId = saved[2];
        gErrTitle = saved[3];
        gErrTexts.E_IC = saved[4];
        gErrTexts.E_ITW = saved[5];
    }
    // The one error box shown, its text.
    QString lastBox() {
        // With no box recorded the empty text makes the caller's comparison fail, and back() is
        // not called on an empty list.
        if (rec.boxes.empty()) return {};
        EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Error);
        EXPECT_EQ(rec.boxes.back().title, "Error");
        return rec.boxes.back().text;
    }
    TempDir dir;
    RecordingNotifier rec;
    std::vector<QString> saved;
};

} // namespace

TEST_F(Pictures, BlackAndWhiteFromEveryFormat) {
    const QImage pic = halves(16, 8);
    QImage black(16, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    struct {
        const char* name;
        QByteArray bytes;
    } sources[] = {
        {"p.bmp", encoded(pic, "bmp")},   {"p.png", encoded(pic, "png")},    {"p.jpg", encoded(pic, "jpeg")},
        {"P.JPEG", encoded(pic, "jpeg")}, {"LOGO.PNG", encoded(pic, "png")}, // any letter case
        {"p.gif", gif({pic, black})},                                        // the first frame counts
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.name);
        dir.write(s.name, s.bytes);
        ASSERT_TRUE(ConvertImageToBmp(dir.file(s.name), dir.file("CBT.bmp"), 1.0f));
        const QByteArray bmp = dir.read("CBT.bmp");
        // The dots start at byte 62, after 14 bytes of file header, 40 of info header and 8 for
        // two palette entries. Each of the 8 lines takes 4 bytes.
        ASSERT_GE(bmp.size(), 62 + 4 * 8);
        EXPECT_EQ(bmp.left(2), "BM");
        EXPECT_EQ(le(bmp, 18, 4), 16u);
        EXPECT_EQ(le(bmp, 22, 4), 8u);
        EXPECT_EQ(le(bmp, 28, 2), 1u); // one bit a dot
        EXPECT_EQ(bmp.mid(54, 8), QByteArray::fromHex("00000000FFFFFF00"));
        // Sixteen dots are 2 bytes, 00 for the black half and FF for the white, padded with two
        // zero bytes to a multiple of 4. All lines are equal, so the bottom-up order of a BMP does
        // not matter here.
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(bmp.mid(62 + 4 * row, 4), QByteArray::fromHex("00FF0000")) << row;
    }
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Pictures, ScaledToTheNearestEvenOnHalves) {
    dir.write("five.png", encoded(halves(5, 5), "png"));
    // Halves go to the even neighbour: 5 × 0.5 = 2.5 becomes 2, 7.5 becomes 8 and 12.5 becomes 12.
    // Rounding halves up would give 3 and 13.
    struct {
        float scale;
        uint32_t size;
    } cases[] = {{1.0f, 5}, {0.5f, 2}, {1.5f, 8}, {2.0f, 10}, {2.5f, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(ConvertImageToBmp(dir.file("five.png"), dir.file("o.bmp"), c.scale));
        EXPECT_EQ(le(dir.read("o.bmp"), 18, 4), c.size);
        // The colour conversion must round the same way, but keeps 24 bits a dot.
        ASSERT_TRUE(ConvertPngToBmp(dir.file("five.png"), dir.file("c.bmp"), c.scale));
        const QByteArray colour = dir.read("c.bmp");
        EXPECT_EQ(le(colour, 18, 4), c.size);
        EXPECT_EQ(le(colour, 28, 2), 24u);
    }
    // c.bmp is left from the last case, scale 2.5, so it is 12 dots wide and column 11 is its
    // right edge.
    const QImage back(dir.file("c.bmp"));
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(back.pixel(11, 0), qRgb(255, 255, 255));
}

TEST_F(Pictures, FailuresShowTheirBox) {
    dir.write("p.bmp", encoded(halves(4, 4), "bmp"));
    dir.write("p.txt", "not a picture");
    dir.write("bad.png", "not a picture either");
    // Both converters and the width check report a missing file with the text from the language
    // file. A file that exists but cannot be used gives E_IC, even a valid BMP handed to the PNG
    // converter.
    struct {
        const char* what;
        std::function<bool()> call;
        QString text;
    } cases[] = {
        {"missing", [&] { return ConvertImageToBmp(dir.file("none.png"), dir.file("o.bmp"), 1); },
         "missing file"},
        {"other kind", [&] { return ConvertImageToBmp(dir.file("p.txt"), dir.file("o.bmp"), 1); },
         "cannot convert"},
        {"broken", [&] { return ConvertImageToBmp(dir.file("bad.png"), dir.file("o.bmp"), 1); },
         "cannot convert"},
        {"no PNG", [&] { return ConvertPngToBmp(dir.file("p.bmp"), dir.file("o.bmp"), 1); },
         "cannot convert"},
        {"png missing", [&] { return ConvertPngToBmp(dir.file("none.png"), dir.file("o.bmp"), 1); },
         "missing file"},
        {"width missing", [&] { return CheckBitmapWidth(dir.file("none.bmp"), 864); }, "missing file"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.expect();
        EXPECT_FALSE(c.call());
        // The boxes add up over the cases, so the newest one is compared.
        EXPECT_EQ(lastBox(), c.text);
    }
}

TEST_F(Pictures, WidthCheck) {
    dir.write("w864.bmp", encoded(halves(864, 2), "bmp"));
    dir.write("w865.bmp", encoded(halves(865, 2), "bmp"));
    // The limit itself is still allowed; one dot more is refused.
    EXPECT_TRUE(CheckBitmapWidth(dir.file("w864.bmp"), 864));
    rec.expect();
    EXPECT_FALSE(CheckBitmapWidth(dir.file("w865.bmp"), 864));
    EXPECT_EQ(lastBox(), "too wide");
}

// A few bytes can stand for more dots than any label holds: such a picture is
// refused by its size before its dots are decoded, converted or written.
TEST_F(Pictures, PictureSizeIsCheckedBeforeConversion) {
    dir.write("huge.gif", hugeGif(2564, 11520)); // 29.5 million dots
    dir.write("tall.gif", hugeGif(800, 30000));
    dir.write("wide.gif", hugeGif(1249, 2));
    dir.write("w1248.gif", hugeGif(1248, 2));
    dir.write("w625.gif", hugeGif(625, 2));
    dir.write("big.png", pngHeadOnly(5000, 5000));
    dir.write("long.png", pngHeadOnly(1000, 10000));
    ASSERT_LT(dir.read("huge.gif").size(), 64);
    const QString tooLarge = "too large %1 x %2";
    // The width limit is tested ahead of the dot count: huge.gif breaks both and gets "too wide"
    // when a limit is passed. Both checks use the scaled size, so 625 × 2 = 1250 exceeds 1248, and
    // 1000 x 10000 at scale 2 means 40 million dots. The box still names the unscaled size. A
    // limit of 0 refuses any width and does not mean "no limit".
    struct {
        const char* what;
        std::function<bool()> call;
        QString box; // empty: converted
    } cases[] = {
        {"too wide for the printer",
         [&] { return ConvertImageToBmp(dir.file("huge.gif"), dir.file("o.bmp"), 1, 1248); }, "too wide"},
        {"too many dots", [&] { return ConvertImageToBmp(dir.file("huge.gif"), dir.file("o.bmp"), 1); },
         tooLarge.arg(2564).arg(11520)},
        {"narrow but too long",
         [&] { return ConvertImageToBmp(dir.file("tall.gif"), dir.file("o.bmp"), 1, 1248); },
         tooLarge.arg(800).arg(30000)},
        {"one dot too wide",
         [&] { return ConvertImageToBmp(dir.file("wide.gif"), dir.file("o.bmp"), 1, 1248); }, "too wide"},
        {"as wide as the printer",
         [&] { return ConvertImageToBmp(dir.file("w1248.gif"), dir.file("o.bmp"), 1, 1248); }, ""},
        {"too wide once scaled",
         [&] { return ConvertImageToBmp(dir.file("w625.gif"), dir.file("o.bmp"), 2, 1248); }, "too wide"},
        {"no room for any width",
         [&] { return ConvertImageToBmp(dir.file("w625.gif"), dir.file("o.bmp"), 1, 0); }, "too wide"},
        {"announced by a PNG head",
         [&] { return ConvertPngToBmp(dir.file("big.png"), dir.file("o.bmp"), 1); },
         tooLarge.arg(5000).arg(5000)},
        {"too many dots once scaled",
         [&] { return ConvertPngToBmp(dir.file("long.png"), dir.file("o.bmp"), 2.0f); },
         tooLarge.arg(1000).arg(10000)},
        {"black and white, too many dots once scaled",
         [&] { return ConvertImageToBmp(dir.file("long.png"), dir.file("o.bmp"), 2.0f); },
         tooLarge.arg(1000).arg(10000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one output name, so an earlier result has to go before the check that a
        // refused picture writes nothing.
        QFile::remove(dir.file("o.bmp"));
        rec.boxes.clear();
        // A width of exactly 1248 passes, and the frame converts although its data stops after one
        // dot.
        if (c.box.isEmpty()) {
            EXPECT_TRUE(c.call());
            EXPECT_TRUE(rec.boxes.empty());
            continue;
        }
        rec.expect();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(lastBox(), c.box);
        EXPECT_FALSE(QFile::exists(dir.file("o.bmp")));
    }
}

TEST_F(Pictures, PcxLinesAreRunLengthCodedOneByOne) {
    // A byte from C0 up is a count of at most 63 for the byte after it, so 100 equal bytes become
    // 63 (FF) and 37 (E5). A lone FF needs the count C1, while a lone 80 or 00 stands as it is.
    // Two black lines of width 1 give 00 00 and not C2 00, since a run may not cross into the next
    // line.
    struct {
        const char* what;
        int w, h;
        std::function<QRgb(int, int)> dot;
        QByteArray lines;
    } cases[] = {
        {"100 equal bytes", 800, 1, [](int, int) { return qRgb(255, 255, 255); },
         QByteArray::fromHex("FFFFE5FF")},
        {"width 1, black", 1, 2, [](int, int) { return qRgb(0, 0, 0); }, QByteArray::fromHex("0000")},
        {"width 9, white", 9, 1, [](int, int) { return qRgb(255, 255, 255); }, QByteArray::fromHex("C1FF80")},
        {"runs stop at the line", 16, 2, [](int, int y) { return y ? qRgb(0, 0, 0) : qRgb(250, 250, 250); },
         QByteArray::fromHex("C2FF C200")},
        {"grey 127 is black", 8, 1, [](int x, int) { return x ? qRgb(127, 127, 127) : qRgb(128, 128, 128); },
         QByteArray::fromHex("80")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img(c.w, c.h, QImage::Format_RGB32);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                img.setPixel(x, y, c.dot(x, y));
        SaveBitmapAsPcx(img, dir.file("TEST.PCX"));
        const QByteArray pcx = dir.read("TEST.PCX");
        ASSERT_GE(pcx.size(), 128);
        EXPECT_EQ(pcx.left(4), QByteArray::fromHex("0A050101"));
        // The header holds the last column and line, not the size, so a width of 800 is stored as
        // 799. The fields at 12 and 14 repeat the two values.
        EXPECT_EQ(le(pcx, 8, 2), uint32_t(c.w - 1));
        EXPECT_EQ(le(pcx, 10, 2), uint32_t(c.h - 1));
        EXPECT_EQ(le(pcx, 12, 2), uint32_t(c.w - 1));
        EXPECT_EQ(le(pcx, 14, 2), uint32_t(c.h - 1));
        EXPECT_EQ(uint8_t(pcx[65]), 1);
        // Bytes per line, rounded up: 9 dots need 2 bytes, and the unused bits of the second stay
        // 0, hence the 80 in that case.
        EXPECT_EQ(le(pcx, 66, 2), uint32_t((c.w + 7) / 8));
        EXPECT_EQ(pcx.mid(128).toHex(' '), c.lines.toHex(' '));
    }
    // Saving reports a file it cannot create by throwing, where the converters return false and
    // show a box.
    EXPECT_THROW(SaveBitmapAsPcx(QImage(4, 4, QImage::Format_RGB32), dir.file("no/such/folder/x.pcx")),
                 LablynError);
}
