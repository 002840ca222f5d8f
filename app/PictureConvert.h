#pragma once
// Picture conversions before a picture goes to the printer: scaled BMP files
// (colour or black and white), black-and-white PCX, and the width check.
// Black is a grey level below 128; transparent dots count as white.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QImage;

// The most dots a picture may have before and after scaling (a label a metre
// long at the finest resolution has fewer). Both converters refuse a larger one
// with the "Lang_Pic_TooLarge" box before its dots are decoded.
inline constexpr qint64 kMaxPictureDots = 16 * 1024 * 1024;

// A .png picture (any letter case) as a 24-bit BMP, width and height scaled by
// `scale` (rounded, halves to even). False after an error box: "_Err_FileNotExist"
// when the source is missing, "_E_IC" when it is no PNG or cannot be converted.
bool ConvertPngToBmp(const QString& source, const QString& target, float scale);
// A .bmp, .jpg, .jpeg, .png or .gif picture (the first frame of a GIF) as a
// 1-bit BMP (palette: 0 black, 1 white), scaled the same way. Boxes as above;
// a picture wider than `maxWidth` dots once scaled (negative: no limit) is
// refused with "_E_ITW" before it is converted.
bool ConvertImageToBmp(const QString& source, const QString& target, float scale, int maxWidth = -1);
// Writes the picture as a black-and-white run-length PCX file (version 5, one
// plane, one bit a dot). Throws LablynError when the file cannot be written.
void SaveBitmapAsPcx(const QImage& bitmap, const QString& path);
// True when the BMP is at most `maxWidth` dots wide; otherwise false after an
// error box ("_E_ITW", or "_Err_FileNotExist" when the file is missing).
bool CheckBitmapWidth(const QString& bmpPath, int maxWidth);

// The first frame of a picture file of the given format (as QImageReader
// names it), bounded as the converters are: a picture of more than
// kMaxPictureDots dots is refused with the "Lang_Pic_TooLarge" box (and
// `refused`) before its dots are decoded. Null when it cannot be read.
QImage ReadPictureBounded(const QString& path, const QByteArray& format, bool& refused);

// The 1-bit BMP file of a picture (rows bottom-up, padded to 4 bytes).
QByteArray MonochromeBmp(const QImage& picture);
