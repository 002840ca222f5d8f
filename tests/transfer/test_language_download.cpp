// Pictures and fonts in the printer's own language, as bytes: rasters, the
// ZPL, DPL, EPL and TSPL forms, the DPL font stream and its pieces.
#include "transfer/LanguageDownload.h"
#include "transfer/TransferState.h"

#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// w x h dots, black where `black(x, y)`.
QImage picture(int w, int h, const std::function<bool(int, int)>& black) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, black(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return img;
}

// Reads four bytes starting at `at` with no length check, so `at + 4` must lie within the array.
// The offset need not be aligned, which the BMP fields at 2, 10, 14 and so on rely on.
uint32_t le32(const QByteArray& a, int at) {
    return qFromLittleEndian<quint32>(a.constData() + at);
}

} // namespace

TEST(LanguageDownload, ZplPictureIsInvertedHexWithPadBitsBlank) {
    const PictureRaster r = RasterOf(picture(100, 50, [](int, int) { return true; }));
    // 100 dots fill 12 whole bytes (96 dots) and 4 bits of a thirteenth. The header's 650 is 13
    // bytes times 50 rows.
    ASSERT_EQ(r.b, 13);
    const QByteArray cmd = ZplPictureCommand("LOGO.GRF", r);
    const QByteArray head = "^XA\r\n~DGE:LOGO.GRF,650,13,";
    ASSERT_TRUE(cmd.startsWith(head));
    ASSERT_TRUE(cmd.endsWith("^XZ\r\n"));
    // The 5 is the length of the closing ^XZ, CR and LF, so what remains between head and tail is
    // just the hex digits.
    const QByteArray hex = cmd.mid(head.size(), cmd.size() - head.size() - 5);
    ASSERT_EQ(hex.size(), 1300);
    // Every row: 96 dots, then the last byte keeps only its 4 leftmost bits.
    EXPECT_EQ(hex.left(26), QByteArray("FFFFFFFFFFFFFFFFFFFFFFFFF0"));
    EXPECT_EQ(hex.right(26), QByteArray("FFFFFFFFFFFFFFFFFFFFFFFFF0"));

    // One dot at the top left, white elsewhere.
    const QByteArray one =
        ZplPictureCommand("A", RasterOf(picture(9, 2, [](int x, int y) { return !x && !y; })));
    // 9 dots need 2 bytes a row, so two rows make 4 bytes. The one black dot sets the top bit of
    // the first byte, 80, and the other three stay 00.
    EXPECT_EQ(one, QByteArray("^XA\r\n~DGE:A,4,2,80000000^XZ\r\n"));
}

TEST(LanguageDownload, TsplHeaderAndRowOrder) {
    // Only the top row is black, so the place of that row in the output tells bottom-up order from
    // top-down.
    const PictureRaster r = RasterOf(picture(100, 50, [](int, int y) { return y == 0; }));
    const QByteArray cmd = TsplPictureCommand("LOGO.BMP", r, false);
    const QByteArray head = "DOWNLOAD E,\"LOGO.BMP\",712,";
    ASSERT_TRUE(cmd.startsWith(head));
    // 712 is 62 bytes ahead of the raster (14 file header, 40 info header, 8 palette) plus 13 * 50
    // bytes of raster.
    ASSERT_EQ(cmd.size(), head.size() + 712);
    const QByteArray bmp = cmd.mid(head.size());
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(bmp, 2), 712u);
    EXPECT_EQ(le32(bmp, 10), 62u);
    EXPECT_EQ(le32(bmp, 14), 40u);
    // The width is given in whole bytes, 13 * 8 = 104 and not 100. The 4 extra dots are the pad
    // bits, which must therefore be white.
    EXPECT_EQ(le32(bmp, 18), 104u);
    EXPECT_EQ(le32(bmp, 22), 50u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 26), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 1);
    EXPECT_EQ(le32(bmp, 34), 650u);
    // Palette entry 0 is black and entry 1 white, which is why a set bit in the raster below means
    // a white dot.
    EXPECT_EQ(bmp.mid(54, 8), QByteArray::fromHex("00000000FFFFFF00"));
    // Bottom first: the black top row is the raster's last; bit 1 is white, pad bits 1.
    const QByteArray raster = bmp.mid(62);
    EXPECT_EQ(raster.left(13), QByteArray(13, char(0xFF)));
    // The thirteenth byte holds four black dots as 0 and four pad bits as 1, hence 0F.
    EXPECT_EQ(raster.right(13), QByteArray(12, '\0') + char(0x0F));
    // Top down for the models that take it.
    const QByteArray topDown = TsplPictureCommand("LOGO.BMP", r, true).mid(head.size() + 62);
    EXPECT_EQ(topDown.left(13), QByteArray(12, '\0') + char(0x0F));

    const QByteArray w16 =
        TsplPictureCommand("X", RasterOf(picture(16, 3, [](int, int) { return false; })), true);
    // Looking for BM skips the text header, whose length depends on the name and size. A width of
    // 16 already fills whole bytes and stays 16.
    EXPECT_EQ(le32(w16.mid(w16.indexOf("BM")), 18), 16u);
}

TEST(LanguageDownload, FlipSwapsRowsAroundTheMiddle) {
    // A width of 8 makes one byte a row. With three rows the middle one has no partner and must
    // stay in place.
    QByteArray odd("abc");
    FlipBitmapRows(odd, 8, 3);
    EXPECT_EQ(odd, QByteArray("cba"));
    // A width of 16 makes two bytes a row: aa trades with dd and bb with cc, each pair kept
    // together.
    QByteArray even("aabbccdd");
    FlipBitmapRows(even, 16, 4);
    EXPECT_EQ(even, QByteArray("ddccbbaa"));
}

TEST(LanguageDownload, DplAndEplPictureForms) {
    // The literal is split after \x01 because D is itself a hex digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(DplPictureCommand("LOGO.PNG", "BMDATA", DplBytes{}), QByteArray("\x01"
                                                                              "D\x02IEBLOGO.PNG\rBMDATA"));
    // With replaced control bytes, ~ stands where \x02 was, | where the CR was and ^ where \x01
    // was. This pins the order of the three members.
    EXPECT_EQ(DplPictureCommand("L", "B", DplBytes{u'~', u'|', u'^'}), QByteArray("^D~IEBL|B"));
    EXPECT_EQ(EplPictureCommand("LOGO.PCX", QByteArray(5, 'p')), QByteArray("GM\"LOGO.PCX\"5\r\nppppp"));
}

TEST(LanguageDownload, DplFontStreamAndItsPieces) {
    const QByteArray font(4096, 'f');
    const QByteArray s = DplFontStream("51", "ARIAL", font, DplBytes{});
    // 22 bytes: 8 up to and including the 51, 5 for the name, 1 for the CR and 8 for the font's
    // length in hex, 4096 being 1000.
    EXPECT_EQ(s.left(22), QByteArray("\x01"
                                     "D\x02iET51ARIAL\r00001000"));
    EXPECT_EQ(s.size(), 22 + 4096);
    EXPECT_TRUE(DplFontStream("51", "A", QByteArray(0x12345, 'f'), DplBytes{}).contains("\r00012345f"));
    EXPECT_TRUE(DplFontStream("51", "A", font, DplBytes{u'~', u'\r', u'^'}).startsWith("\x5E\x44\x7E"));

    // Pieces of 2048 over the whole stream, size div 2048 + 1, 2 KB each.
    struct Case {
        int fontSize, pieces, lastPiece;
    };
    // The 22 bytes ahead of the font count too: 4096 + 22 is two full pieces and 22 bytes. 4074 +
    // 22 is exactly 4096, yet the rule still gives 4096 / 2048 + 1 = 3, so the third piece is
    // empty.
    for (const Case c : {Case{4096, 3, 22}, Case{4074, 3, 0}}) {
        TransferState t;
        t.gXferData.SetBytes(DplFontStream("51", "ARIAL", QByteArray(c.fontSize, 'f'), DplBytes{}));
        ASSERT_TRUE(t.Start(2048, TransferState::CountRule::DivPlusOne));
        EXPECT_EQ(t.gXferBlockCount, c.pieces) << c.fontSize;
        EXPECT_EQ(t.gXferKbPerBlock * t.gXferBlockCount, 6) << c.fontSize;
        // Starts at -1 so that an empty last piece, length 0, differs from a loop that did not
        // run.
        int last = -1;
        while (!t.Done()) {
            last = t.NextLength();
            t.Advance(last);
        }
        EXPECT_EQ(last, c.lastPiece) << c.fontSize;
    }
}

// The two checks refuse different characters. The unquoted form cannot carry ^ or ~ but takes ;
// and :, the quoted form the reverse. Comma, quote, CR, LF, \x01 and the empty name fail both.
TEST(LanguageDownload, NamesThatMayGoIntoCommands) {
    const DplBytes dpl;
    struct Case {
        const char* name;
        bool raw, quoted;
    };
    const Case cases[] = {
        {"LOGO.BMP", true, true},
        {"", false, false},
        {"A^B", false, true},
        {"A~B", false, true},
        {"A,B", false, false},
        {"A\"B", false, false},
        {"A;B", true, false},
        {"A:B", true, false},
        {"A\rB", false, false},
        {"A\nB", false, false},
        {"A\x01"
         "B",
         false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFitsLanguageDownload(QString::fromLatin1(c.name), dpl), c.raw) << c.name;
        EXPECT_EQ(NameFitsDownload(QString::fromLatin1(c.name)), c.quoted) << c.name;
    }
    // Here | takes the place of the CR that ends the name, so a | inside the name would cut it
    // short.
    EXPECT_FALSE(NameFitsLanguageDownload(QStringLiteral("A|B"), DplBytes{u'~', u'|', u'^'}));
}
