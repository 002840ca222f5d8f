// Pictures the user picks for the printer: converted to the black-and-white
// BMP and PCX the picture download sends (and its raster forms), to the
// colour BMP, and to the PNG of the screen-file group.
#include "FuzzSupport.h"
#include "app/PictureConvert.h"
#include "transfer/LanguageDownload.h"
#include "transfer/ScreenFileServices.h"

#include <QFile>
#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    if (size < 2) return 0;
    // The first byte chooses the file's kind, the second the scale; the rest is the file.
    static const char* const kinds[] = {"bmp", "jpg", "jpeg", "png", "gif", "PNG"};
    static const float scales[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 0.5f};
    const QString kind = QString::fromLatin1(kinds[data[0] % 6]);
    const float scale = scales[data[1] % 6];
    const QByteArray file(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QString source = FuzzFile("picture." + kind, file);
    const QString bmp = FuzzDir() + "CBT.bmp";
    QFile::remove(bmp);

    if (ConvertImageToBmp(source, bmp, scale, 1248) && CheckBitmapWidth(bmp, 1248)) {
        const QImage converted(bmp);
        FUZZ_CHECK(!converted.isNull());
        FUZZ_CHECK(converted.width() <= 1248);
        SaveBitmapAsPcx(converted, FuzzDir() + "TEST.PCX");
        const PictureRaster raster = RasterOf(converted);
        ZplPictureCommand("FUZZ.GRF", raster);
        TsplPictureCommand("FUZZ", raster, false);
    }
    ConvertPngToBmp(source, FuzzDir() + "colour.bmp", scale);
    SI2P(source, FuzzDir() + "CBT.png");
    FuzzBoxesShown();
    return 0;
}
