// Firmware files and what the printer answers around them: the device
// firmware update's head check of a file, the answer to the raw stream's
// start request, and the version comparison of the printer's version text
// with the file's name.
#include "FuzzSupport.h"
#include "transfer/DfuThreads.h"
#include "transfer/FirmwareFormats.h"
#include "transfer/TransferState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // The firmware file, the printer's version text, the start answer, the file's name.
    const QList<QByteArray> parts = FuzzParts(data, size, 4);
    const QByteArray& file = parts[0];

    const QString path = FuzzFile(QStringLiteral("firmware.bin"), file);
    IsDfuType1File(path);
    XferData x;
    QString why;
    if (x.OpenFile(path, why)) {
        FUZZ_CHECK(x.Size() == file.size());
        FUZZ_CHECK(x.Read(0, 4096) == file.left(4096));
    }
    ParseDfuHead(file);
    // A file that carries its own head is taken, whatever its contents.
    const QByteArray image = file.mid(qMin<qsizetype>(file.size(), kDfuHeadSize));
    const QByteArray carried =
        BuildDfuHead(StandardCrc32(image), uint32_t(image.size()), uint8_t(file.size() > 8 ? file[8] : 0)) +
        image;
    FUZZ_CHECK(IsDfuType1File(FuzzFile(QStringLiteral("carried.bin"), carried)));

    const QByteArray& answer = parts[2];
    const StartAnswer a = CheckFirmwareStartAnswer(answer.left(kFirmwareStartAnswerMax));
    FUZZ_CHECK((a == StartAnswer::Ok) ==
               FirmwareStartErrorTag(answer.left(kFirmwareStartAnswerMax)).isEmpty());

    const QString version = QString::fromLatin1(parts[1]);
    const QString name = QString::fromUtf8(parts[3]);
    const VersionQuestion q = CompareFirmwareVersions(version, name);
    FUZZ_CHECK(!q.older || q.ask);
    QString refused;
    const QByteArray request = BuildFirmwareStartRequest(name, file.size(), &refused);
    FUZZ_CHECK(request.isEmpty() != refused.isEmpty());

    EnvImageError error;
    const QByteArray env = BuildEnvImageBytes(version.split(QLatin1Char('\n')), name, 1252, &error);
    FUZZ_CHECK(env.isEmpty() || (env.size() == kEnvImageSize && error.kind == EnvImageError::Kind::None));
    return 0;
}
