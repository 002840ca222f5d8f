#pragma once
// Picture conversions before a picture goes to the printer: scaled BMP files
// (colour or black and white), black-and-white PCX, and the width check.
// Black is a grey level below 128; transparent dots count as white.
#include <QString>

class QImage;

// A .png picture (any letter case) as a 24-bit BMP, width and height scaled by
// `scale` (rounded, halves to even). False after an error box: "_Err_FileNotExist"
// when the source is missing, "_E_IC" when it is no PNG or cannot be converted.
bool ConvertPngToBmp(const QString& source, const QString& target, float scale);
// A .bmp, .jpg, .jpeg, .png or .gif picture (the first frame of a GIF) as a
// 1-bit BMP (palette: 0 black, 1 white), scaled the same way. Boxes as above.
bool ConvertImageToBmp(const QString& source, const QString& target, float scale);
// Writes the picture as a black-and-white run-length PCX file (version 5, one
// plane, one bit a dot). Throws LablynError when the file cannot be written.
void SaveBitmapAsPcx(const QImage& bitmap, const QString& path);
// True when the BMP is at most `maxWidth` dots wide; otherwise false after an
// error box ("_E_ITW", or "_Err_FileNotExist" when the file is missing).
bool CheckBitmapWidth(const QString& bmpPath, int maxWidth);

// The 1-bit BMP file of a picture (rows bottom-up, padded to 4 bytes).
QByteArray MonochromeBmp(const QImage& picture);
