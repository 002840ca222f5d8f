// The template offsets the printer answers ("X;Y") and the sensor wave data
// it streams, as the offset dialogs and the wave-data window take them: the
// captured bytes trimmed, their line breaks folded, and saved as a file.
#include "FuzzSupport.h"
#include "tools/CaptureSupport.h"
#include "tools/FormPrintTestWaveData.h"
#include "tools/TemplateOffsetDialog.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // The offset answer, then the captured wave data.
    const QList<QByteArray> parts = FuzzParts(data, size, 2);
    QString x, y;
    if (ParseOffsetAnswer(QString::fromLatin1(parts[0]), x, y)) {
        QString x2, y2;
        FUZZ_CHECK(ParseOffsetAnswer(x + ";" + y, x2, y2) && x2 == x && y2 == y);
    }

    CaptureBuffer& capture = WaveCaptureBuffer();
    capture.clear();
    const QByteArray& wave = parts[1];
    for (qsizetype at = 0; at < wave.size(); at += 512) // the reader's chunks
        capture.append(reinterpret_cast<const uint8_t*>(wave.constData() + at),
                       int(qMin<qsizetype>(512, wave.size() - at)));
    const QByteArray bytes = capture.bytes();
    FUZZ_CHECK(bytes == wave);
    QByteArray text, out;
    TFormPrintTestWaveData::BytesToText(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                        int(bytes.size()), text);
    const QByteArray trimmed = TrimLowBytes(text);
    FUZZ_CHECK(trimmed.isEmpty() || (uint8_t(trimmed.front()) > 0x20 && uint8_t(trimmed.back()) > 0x20));
    TFormPrintTestWaveData::NormalizeLineBreaks(trimmed, out);
    FUZZ_CHECK(!out.contains("\r\n\r\n"));
    const QString file = FuzzDir() + "wave.csv";
    TFormPrintTestWaveData::SaveToFile(file, out + "\r\n");
    QFile saved(file);
    FUZZ_CHECK(saved.open(QIODevice::ReadOnly) && saved.readAll() == out + "\r\n");
    return 0;
}
