// Screen files: a display logo's PNG file (its head read for the size and the
// transparency, its dots turned into the printer's 16-bit logo), and the
// installation records the printer reports after a screen file.
#include "FuzzSupport.h"
#include "transfer/ScreenFileFormats.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // The logo file, then the status records of either generation.
    const QList<QByteArray> parts = FuzzParts(data, size, 2);
    const QByteArray& png = parts[0];

    // The logo as the screen-file dialog builds it: the head names the size,
    // a picture of that size within the display's bounds gives the dots.
    const PngHead head = ParsePngHead(png.left(32));
    if (head.ok) {
        const QImage picture = QImage::fromData(png, "png");
        if (!picture.isNull() && picture.width() == int(head.width) && picture.height() == int(head.height) &&
            picture.width() <= kLogoMaxWidth && picture.height() <= kLogoMaxHeight) {
            const QByteArray image = BuildLogoImage(picture, head);
            FUZZ_CHECK(image.size() == LogoImageLength(head.width, head.height));
        }
    }
    ScreenTextRefusal(QString::fromLatin1(png.left(40)), 1252);

    const QByteArray& records = parts[1];
    for (const bool gen1 : {true, false}) {
        ScreenStatus status(gen1, png.size());
        for (qsizetype at = 0; at + status.ShortestRecord() <= records.size(); at += status.RecordSize()) {
            const ScreenStatus::Step step = status.Take(records.mid(at, status.RecordSize()));
            FUZZ_CHECK(status.Value() >= 0 && status.Total() >= 0);
            if (step != ScreenStatus::Step::Progress) break;
        }
    }
    return 0;
}
