#pragma once
// Pictures and fonts in the printer's own language: the raster of a 1-bit
// picture, the ZPL, DPL, EPL and TSPL download forms, the DPL font stream.
// Pure functions; the download pages write what they build.
#include "transfer/StoredFileCommands.h"

#include <QByteArray>
#include <QString>

class QImage;

// A picture as h rows of b = (w + 7) div 8 bytes, top row first, most
// significant bit first, no padding of rows; bit 1 = white (a grey level of
// 128 or more). The bits beyond the picture in a row's last byte are 1.
struct PictureRaster {
    int w = 0, h = 0, b = 0;
    QByteArray bytes;
};
PictureRaster RasterOf(const QImage& picture);

// Swaps rows i and h - 1 - i (rows of (w + 7) div 8 bytes).
void FlipBitmapRows(QByteArray& raster, int w, int h);
// The 62-byte BMP header the TSPL download carries.
QByteArray BMPHeaderbyte(int rasterLength, int width, int height);

// "^XA" CR LF "~DGE:" NAME "," T "," b "," hex "^XZ" CR LF, the dots as 1 bits.
QByteArray ZplPictureCommand(const QByteArray& name, const PictureRaster& raster);
// SOH "D" STX "IEB" NAME CR, then the BMP file.
QByteArray DplPictureCommand(const QByteArray& name, const QByteArray& bmpFile, const DplBytes& dpl);
// "GM" quote NAME quote length CR LF, then the PCX file (the trailing CR LF is
// a write of its own).
QByteArray EplPictureCommand(const QByteArray& name, const QByteArray& pcxFile);
// "DOWNLOAD E," quote NAME quote "," length + 62 "," header, raster; rows
// bottom first unless `topDown`.
QByteArray TsplPictureCommand(const QByteArray& name, PictureRaster raster, bool topDown);

// SOH "D" STX "iET" id NAME CR, the file length in 8 upper-case hex digits,
// then the font file.
QByteArray DplFontStream(const QByteArray& id, const QByteArray& name, const QByteArray& font,
                         const DplBytes& dpl);
// A name that goes into a printer-language download: not empty, and none of
// "^", "~", ",", a double quote, a control character or a DPL control byte.
bool NameFitsLanguageDownload(const QString& name, const DplBytes& dpl);
// A name that goes into a quoted command or a ";"-separated announcement: not
// empty, and none of a double quote, ";", ":", "," or a control character.
bool NameFitsDownload(const QString& name);
