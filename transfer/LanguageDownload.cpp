/*
 * Builds the byte streams that store a picture or a font in a printer, for ZPL, DPL, EPL and TSPL.
 * RasterOf turns a picture into one bit per dot with white as 1; the ZPL command inverts these
 * bits, the TSPL command puts a BMP header before them. The DPL and EPL commands take the bytes of
 * a finished picture file. Names go in unescaped, so the two name checks refuse characters that
 * would break a command.
 */
#include "transfer/LanguageDownload.h"

#include <QImage>
#include <QtEndian>

namespace {

void put32(QByteArray& a, int at, uint32_t v) {
    qToLittleEndian<quint32>(v, a.data() + at);
}
void put16(QByteArray& a, int at, uint16_t v) {
    qToLittleEndian<quint16>(v, a.data() + at);
}

QByteArray num(qint64 v) {
    return QByteArray::number(v);
}

} // namespace

PictureRaster RasterOf(const QImage& picture) {
    PictureRaster r;
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    r.w = img.width();
    r.h = img.height();
    r.b = (r.w + 7) / 8;
    // Starts all white, so only black dots need clearing and the pad bits stay white: a width of
    // 10 takes 2 bytes with 6 pad bits.
    r.bytes = QByteArray(qsizetype(r.b) * r.h, char(0xFF));
    for (int y = 0; y < r.h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uchar* row = reinterpret_cast<uchar*>(r.bytes.data()) + qsizetype(y) * r.b;
        for (int x = 0; x < r.w; ++x) {
            // Transparent dots print nothing, as in the BMP conversion.
            const bool black = qAlpha(line[x]) >= 128 && qGray(line[x]) < 128;
            // The leftmost dot is the highest bit: x = 10 clears 0x20 in byte 1.
            if (black) row[x / 8] &= uchar(~(0x80 >> (x % 8)));
        }
    }
    return r;
}

void FlipBitmapRows(QByteArray& raster, int w, int h) {
    const int b = (w + 7) / 8;
    // A raster shorter than h rows is left as it is.
    if (b <= 0 || raster.size() < qsizetype(b) * h) return;
    char* d = raster.data();
    for (int i = 0; i <= (h - 1) / 2; ++i)
        std::swap_ranges(d + qsizetype(i) * b, d + qsizetype(i + 1) * b, d + qsizetype(h - 1 - i) * b);
}

QByteArray BMPHeaderbyte(int rasterLength, int width, int height) {
    // 14 bytes of file header, 40 of info header and two palette entries of 4.
    QByteArray h(62, '\0');
    h[0] = 'B';
    h[1] = 'M';
    put32(h, 2, uint32_t(rasterLength + 62));
    put32(h, 10, 62);
    put32(h, 14, 40);
    // The width is rounded up to whole bytes, 10 becoming 16, so the pad bits count as dots.
    put32(h, 18, uint32_t((width + 7) / 8 * 8));
    put32(h, 22, uint32_t(height));
    put16(h, 26, 1);
    put16(h, 28, 1);
    put32(h, 34, uint32_t(rasterLength));
    put32(h, 58, 0x00FFFFFF); // colour 1 white, colour 0 stays black
    return h;
}

QByteArray ZplPictureCommand(const QByteArray& name, const PictureRaster& raster) {
    QByteArray dots = raster.bytes;
    for (char& c : dots)
        c = char(~uchar(c)); // the pad bits were white: they print nothing
    // The total counts raster bytes, not hex digits, which are twice as many.
    return "^XA\r\n~DGE:" + name + ',' + num(dots.size()) + ',' + num(raster.b) + ',' +
           dots.toHex().toUpper() + "^XZ\r\n";
}

QByteArray DplPictureCommand(const QByteArray& name, const QByteArray& bmpFile, const DplBytes& dpl) {
    QByteArray out;
    out += char(dpl.soh);
    out += 'D';
    out += char(dpl.stx);
    out += "IEB" + name;
    out += char(dpl.cr);
    return out + bmpFile;
}

QByteArray EplPictureCommand(const QByteArray& name, const QByteArray& pcxFile) {
    return "GM\"" + name + '"' + num(pcxFile.size()) + "\r\n" + pcxFile;
}

QByteArray TsplPictureCommand(const QByteArray& name, PictureRaster raster, bool topDown) {
    // A positive BMP height means bottom row first, hence the flip. The raster is a copy, so the
    // caller's rows keep their order.
    if (!topDown) FlipBitmapRows(raster.bytes, raster.w, raster.h);
    const int length = int(raster.bytes.size());
    return "DOWNLOAD E,\"" + name + "\"," + num(length + 62) + ',' +
           BMPHeaderbyte(length, raster.w, raster.h) + raster.bytes;
}

QByteArray DplFontStream(const QByteArray& id, const QByteArray& name, const QByteArray& font,
                         const DplBytes& dpl) {
    QByteArray out;
    out += char(dpl.soh);
    out += 'D';
    out += char(dpl.stx);
    out += "iET" + id + name;
    out += char(dpl.cr);
    // The length goes as eight upper-case hex digits: 70000 bytes give 00011170.
    out += QByteArray::number(qulonglong(font.size()), 16).toUpper().rightJustified(8, '0');
    return out + font;
}

bool NameFitsLanguageDownload(const QString& name, const DplBytes& dpl) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // The DPL control bytes are compared separately because they come from the caller and may
        // lie outside the control range.
        if (u < 0x20 || u == 0x7F || u == '^' || u == '~' || u == ',' || u == '"' || u == dpl.soh ||
            u == dpl.stx || u == dpl.cr)
            return false;
    }
    return true;
}

bool NameFitsDownload(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Unlike the check above, this refuses ';' and ':' but lets '^' and '~' through.
        if (u < 0x20 || u == 0x7F || u == '"' || u == ';' || u == ':' || u == ',') return false;
    }
    return true;
}
