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
#include <cmath>

namespace {

void errorBox(const QString& text) {
    ShowBox(MsgIcon::Error, gErrTitle, text);
}
bool sourceMissing(const QString& path) {
    if (QFileInfo(path).isFile()) return false;
    errorBox(GetLangText(gLangFileName, gLangId, QStringLiteral("_Err_FileNotExist")));
    return true;
}

// The first frame of a picture of one of the given kinds, on white; null when
// the kind is not allowed or the file does not read as one.
QImage loadOnWhite(const QString& path, const QStringList& kinds) {
    QString kind = QFileInfo(path).suffix().toLower();
    if (!kinds.contains(kind)) return {};
    if (kind == "jpg") kind = "jpeg";
    QImageReader reader(path, kind.toLatin1());
    reader.setDecideFormatFromContent(false);
    const QImage picture = reader.read();
    if (picture.isNull()) return {};
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, picture);
    return flat;
}

// Width and height times the factor, to the nearest integer (halves to even).
QImage scaled(const QImage& picture, float scale, Qt::TransformationMode mode) {
    const int w = int(std::nearbyint(double(picture.width()) * double(scale)));
    const int h = int(std::nearbyint(double(picture.height()) * double(scale)));
    if (w < 1 || h < 1) return {};
    if (w == picture.width() && h == picture.height()) return picture;
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, mode);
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
    const QImage picture = scaled(loadOnWhite(source, {"png"}), scale, Qt::SmoothTransformation);
    QImageWriter writer(target, "bmp");
    if (picture.isNull() || !writer.write(picture.convertToFormat(QImage::Format_RGB888))) {
        errorBox(gErrTexts.E_IC);
        return false;
    }
    return true;
}

bool ConvertImageToBmp(const QString& source, const QString& target, float scale) {
    if (sourceMissing(source)) return false;
    // Nearest dots: a black line stays black at every scale.
    const QImage picture =
        scaled(loadOnWhite(source, {"bmp", "jpg", "jpeg", "png", "gif"}), scale, Qt::FastTransformation);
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
