// The screen-file group's picture-to-PNG conversion and its debug hooks.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "core/mdlGlobal.h"
#include "transfer/ScreenFileServices.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The buffer writes straight into bytes, so the picture never touches the disk. A format Qt cannot
// write fails the running test here, yet the function still returns.
QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buf, format).write(img));
    return bytes;
}

QImage sample() {
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    // One black dot on white gives the conversion test a dark and a light place to look at, and 6
    // by 4 would show swapped sides.
    img.setPixel(0, 0, qRgb(0, 0, 0));
    return img;
}

} // namespace

TEST(ScreenFiles, PicturesBecomePngReplacingTheTarget) {
    TempDir dir;
    RecordingNotifier rec;
    // Title and text are globals shared with other tests, so they are kept here and put back at
    // the end.
    const QString saveTitle = gErrTitle, saveIc = gErrTexts.E_IC;
    gErrTitle = "Error";
    gErrTexts.E_IC = "cannot convert";
    // The name counts as well as the bytes: a.tif holds a valid PNG and must fail, while
    // broken.bmp has an accepted ending but bytes that are no picture.
    struct {
        const char* name;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"a.png", encoded(sample(), "png"), true},  {"LOGO.PNG", encoded(sample(), "png"), true},
        {"a.jpg", encoded(sample(), "jpeg"), true}, {"a.bmp", encoded(sample(), "bmp"), true},
        {"a.tif", encoded(sample(), "png"), false}, {"broken.bmp", "no picture", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        // Written anew in each round, so a result left by the case before cannot pass for this
        // one.
        dir.write("CBT.png", "old contents");
        // The expected message box is announced before the call that raises it.
        if (!c.ok) rec.expect();
        EXPECT_EQ(SI2P(dir.file(c.name), dir.file("CBT.png")), c.ok);
        if (c.ok) {
            const QImage out(dir.file("CBT.png"), "png");
            ASSERT_FALSE(out.isNull());
            EXPECT_EQ(out.size(), QSize(6, 4));
            // JPEG is lossy, so the dots are checked against wide grey limits and not against
            // exactly 0 and 255.
            EXPECT_LT(qGray(out.pixel(0, 0)), 64);
            EXPECT_GT(qGray(out.pixel(5, 3)), 192);
        } else {
            EXPECT_EQ(rec.boxes.back().text, "cannot convert");
        }
    }
    EXPECT_EQ(dir.read("a.png"), encoded(sample(), "png")); // the copy leaves its source alone
    rec.expect();
    EXPECT_FALSE(SI2P(dir.file("none.png"), dir.file("CBT.png")));
    gErrTitle = saveTitle;
    gErrTexts.E_IC = saveIc;
}

// A picture of a few bytes that stands for millions of dots is refused by
// its size before it is decoded: a logo is never that large.
TEST(ScreenFiles, PictureTooLargeIsRefusedBeforeConversion) {
    TempDir dir;
    RecordingNotifier rec;
    const QString saveDir = gLangDir, saveFile = gLangFileName, saveId = gLangId;
    // The language id goes between stem and ending: UtilityLanguage.ini with id 1033 is read from
    // UtilityLanguage_1033.ini.
    dir.write("UtilityLanguage_1033.ini", "[1033]\r\nLang_Pic_TooLarge=too large {0} x {1}\r\n");
    gLangDir = dir.path();
    gLangFileName = "UtilityLanguage.ini";
    gLangId = "1033";
    // 2564 x 11520 dots: one frame of the whole size whose data ends after its first dot.
    dir.write("huge.gif",
              QByteArray::fromHex("474946383961040A002D800000000000FFFFFF2C00000000040A002D0002024401003B"));
    dir.write("CBT.png", "old contents");
    rec.expect();
    EXPECT_FALSE(SI2P(dir.file("huge.gif"), dir.file("CBT.png")));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "too large 2564 x 11520");
    // The refusal must come before the target is touched.
    EXPECT_EQ(dir.read("CBT.png"), "old contents");
    gLangDir = saveDir;
    gLangFileName = saveFile;
    gLangId = saveId;
}

TEST(ScreenFiles, DoubleClicksOnlyInDebugMode) {
    RecordingNotifier rec;
    QLineEdit edit1, edit2;
    TScreenFileServices services(&edit1, &edit2);
    gDebugAsked = true;
    // gDebugAsked stays true for both rounds, so gDebugAnswer alone decides whether a double click
    // shows its box.
    gDebugAnswer = false;
    QTest::mouseDClick(&edit1, Qt::LeftButton);
    EXPECT_TRUE(rec.boxes.empty());
    gDebugAnswer = true;
    rec.expect();
    rec.expect();
    QTest::mouseDClick(&edit1, Qt::LeftButton);
    QTest::mouseDClick(&edit2, Qt::LeftButton);
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(rec.boxes[0].text, "Edit1_xx");
    EXPECT_EQ(rec.boxes[1].text, "Edit2_xx");
    gDebugAsked = false;
    gDebugAnswer = false;
}
