#include "app/PictureConvert.h"

#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

void errorBox(const QString& text) {
    ShowBox(MsgIcon::Error, gErrTitle, text);
}
bool sourceMissing(const QString& path) {
    if (QFileInfo(path).isFile()) return false;
    errorBox(GetLangText(gLangFileName, gLangId, QStringLiteral("_Err_FileNotExist")));
    return true;
}

// Width and height times the factor, to the nearest integer (halves to even).
QSize scaledSize(QSize size, float scale) {
    const double w = std::nearbyint(double(size.width()) * double(scale));
    const double h = std::nearbyint(double(size.height()) * double(scale));
    // Kept in the range of int (beyond every bound below) so that the
    // conversion is defined; no number at all is no size.
    constexpr double kFar = 1 << 30;
    auto dots = [](double v) { return v >= 0 ? int(v < kFar ? v : kFar) : -1; };
    return QSize(dots(w), dots(h));
}

enum class SizeCheck { Fits, TooWide, TooLarge };

// A picture is measured before its dots are decoded and again once they are:
// a few bytes of a file can stand for more dots than any label holds, and
// converting them would take minutes and gigabytes.
SizeCheck checkSize(QSize size, float scale, int maxWidth) {
    const QSize target = scaledSize(size, scale);
    if (maxWidth >= 0 && target.width() > maxWidth) return SizeCheck::TooWide;
    auto dots = [](QSize s) { return qint64(s.width()) * qint64(s.height()); };
    if (dots(size) > kMaxPictureDots || dots(target) > kMaxPictureDots) return SizeCheck::TooLarge;
    return SizeCheck::Fits;
}

// The box of a picture that does not fit; false when it fits.
bool refusedSize(QSize size, float scale, int maxWidth) {
    switch (checkSize(size, scale, maxWidth)) {
    case SizeCheck::Fits:
        return false;
    case SizeCheck::TooWide:
        errorBox(gErrTexts.E_ITW);
        return true;
    case SizeCheck::TooLarge:
        errorBox(GetLangText(gLangFileName, gLangId, QStringLiteral("Lang_Pic_TooLarge"))
                     .replace(QLatin1String("{0}"), QString::number(size.width()))
                     .replace(QLatin1String("{1}"), QString::number(size.height())));
        return true;
    }
    return true;
}

// The first frame of a picture file; null when it does not read as one of the
// format, or (after its box, with boxShown) when `refused` turns its size down:
// first the size its header announces, before a dot is decoded, then the size
// of the dots decoded.
QImage readChecked(const QString& path, const QByteArray& format, const std::function<bool(QSize)>& refused,
                   bool& boxShown) {
    boxShown = false;
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    // Megabytes: the most dots at 8 bytes a dot (16-bit colour channels).
    reader.setAllocationLimit(int(kMaxPictureDots * 8 / (1024 * 1024)));
    const QSize announced = reader.size();
    if (announced.isValid() && refused(announced)) {
        boxShown = true;
        return {};
    }
    const QImage picture = reader.read();
    if (picture.isNull()) return {};
    if (refused(picture.size())) {
        boxShown = true;
        return {};
    }
    return picture;
}

// The first frame of a picture of one of the given kinds, on white, scaled;
// null when the kind is not allowed or the file does not read as one (after
// the box of a picture that does not fit, with boxShown).
QImage loadScaled(const QString& path, const QStringList& kinds, float scale, int maxWidth,
                  Qt::TransformationMode mode, bool& boxShown) {
    boxShown = false;
    QString kind = QFileInfo(path).suffix().toLower();
    if (!kinds.contains(kind)) return {};
    if (kind == "jpg") kind = "jpeg";
    const QImage picture = readChecked(
        path, kind.toLatin1(), [&](QSize size) { return refusedSize(size, scale, maxWidth); }, boxShown);
    if (picture.isNull()) return {};
    const QSize target = scaledSize(picture.size(), scale);
    if (target.width() < 1 || target.height() < 1) return {};
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
    }
    if (target == flat.size()) return flat;
    return flat.scaled(target, Qt::IgnoreAspectRatio, mode);
}

bool isBlack(QRgb dot) {
    return qGray(dot) < 128;
}

void putLe(QByteArray& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    return WriteFileAtomically(path, bytes);
}

// One line of a picture as PCX bytes: 8 dots a byte, leftmost in the top bit,
// 1 for a dot that is not black.
QByteArray lineBits(const QImage& picture, int y, int bytesPerLine) {
    QByteArray bits(bytesPerLine, '\0');
    for (int x = 0; x < picture.width(); ++x)
        if (!isBlack(picture.pixel(x, y))) bits[x / 8] = char(uint8_t(bits[x / 8]) | (0x80 >> (x % 8)));
    return bits;
}

// Runs of 2 to 63 equal bytes as C0 + length and the byte; a single byte as
// itself, or C1 and the byte when it is C0 or more. Runs stop at the line's end.
void appendRle(QByteArray& out, const QByteArray& line) {
    auto flush = [&out](uint8_t value, int run) {
        if (run > 1 || value >= 0xC0) out.append(char(0xC0 + run));
        out.append(char(value));
    };
    uint8_t value = uint8_t(line[0]);
    int run = 1;
    for (int i = 1; i < line.size(); ++i) {
        const uint8_t b = uint8_t(line[i]);
        if (b == value && run < 63) {
            ++run;
            continue;
        }
        flush(value, run);
        value = b;
        run = 1;
    }
    flush(value, run);
}

} // namespace

QImage ReadPictureBounded(const QString& path, const QByteArray& format, bool& refused) {
    return readChecked(
        path, format, [](QSize size) { return refusedSize(size, 1.0f, -1); }, refused);
}

QByteArray MonochromeBmp(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    const int stride = ((w + 31) / 32) * 4;
    const uint32_t dataSize = uint32_t(stride) * uint32_t(h);
    QByteArray b;
    b.reserve(int(62 + dataSize));
    b += "BM";
    putLe(b, 62 + dataSize, 4);
    putLe(b, 0, 4);
    putLe(b, 62, 4);
    putLe(b, 40, 4);
    putLe(b, uint32_t(w), 4);
    putLe(b, uint32_t(h), 4); // positive: bottom line first
    putLe(b, 1, 2);
    putLe(b, 1, 2);
    putLe(b, 0, 4);
    putLe(b, dataSize, 4);
    putLe(b, 2835, 4); // 72 dots an inch
    putLe(b, 2835, 4);
    putLe(b, 2, 4);
    putLe(b, 2, 4);
    putLe(b, 0x00000000, 4); // 0: black
    putLe(b, 0x00FFFFFF, 4); // 1: white
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row = lineBits(picture, y, (w + 7) / 8);
        row.resize(stride, '\0');
        b += row;
    }
    return b;
}

bool ConvertPngToBmp(const QString& source, const QString& target, float scale) {
    if (sourceMissing(source)) return false;
    bool boxShown = false;
    const QImage picture = loadScaled(source, {"png"}, scale, -1, Qt::SmoothTransformation, boxShown);
    if (boxShown) return false;
    QImageWriter writer(target, "bmp");
    if (picture.isNull() || !writer.write(picture.convertToFormat(QImage::Format_RGB888))) {
        errorBox(gErrTexts.E_IC);
        return false;
    }
    return true;
}

bool ConvertImageToBmp(const QString& source, const QString& target, float scale, int maxWidth) {
    if (sourceMissing(source)) return false;
    // Nearest dots: a black line stays black at every scale.
    bool boxShown = false;
    const QImage picture = loadScaled(source, {"bmp", "jpg", "jpeg", "png", "gif"}, scale, maxWidth,
                                      Qt::FastTransformation, boxShown);
    if (boxShown) return false;
    if (picture.isNull() || !writeFile(target, MonochromeBmp(picture))) {
        errorBox(gErrTexts.E_IC);
        return false;
    }
    return true;
}

void SaveBitmapAsPcx(const QImage& bitmap, const QString& path) {
    if (bitmap.isNull()) throw LablynError(path + ": no picture to write");
    const QImage picture = bitmap.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width(), h = picture.height();
    const int bytesPerLine = (w + 7) / 8;
    QByteArray b(128, '\0');
    auto put16 = [&b](int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    };
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 1;
    put16(8, w - 1);
    put16(10, h - 1);
    put16(12, w - 1);
    put16(14, h - 1);
    b[65] = 1;
    put16(66, bytesPerLine);
    for (int y = 0; y < h; ++y)
        appendRle(b, lineBits(picture, y, bytesPerLine));
    if (!writeFile(path, b)) throw LablynError(path + ": could not be written");
}

bool CheckBitmapWidth(const QString& bmpPath, int maxWidth) {
    if (sourceMissing(bmpPath)) return false;
    QImageReader reader(bmpPath, "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxWidth) {
        errorBox(size.isValid() ? gErrTexts.E_ITW : gErrTexts.E_IC);
        return false;
    }
    return true;
}
