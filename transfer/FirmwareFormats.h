#pragma once
// Wire formats and checks of the firmware transfers: the raw stream's start
// request and its answer, the device-firmware-update head, the environment
// image, and the version comparison before an update. Pure functions.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

inline constexpr int kDfuHeadSize = 76;
inline constexpr int kEnvImageSize = 65536;
inline constexpr int kEnvContentMax = kEnvImageSize - 4;
inline constexpr uint8_t kEnvImageType = 5;
inline constexpr int kFirmwareStartAnswerMax = 5;
// The printer marks the end of a firmware stream with these 4 bytes.
inline const QByteArray kFirmwareEnd("^END");

// The common CRC-32 (register started at all ones, result complemented) that
// the device firmware update checks; not the packets' Crc32.
uint32_t StandardCrc32(const QByteArray& bytes);
uint32_t StandardCrc32Update(uint32_t crc, const QByteArray& bytes);

// FirmwareStartRequest: do "update_firmware" CR LF, then name, ",", size in
// decimal, ",". Empty, with the offending character in `refused`, when the
// name holds a character the request cannot carry: a comma or a double quote
// (they delimit it), a control character, or one outside Latin-1.
QByteArray BuildFirmwareStartRequest(const QString& name, qint64 size, QString* refused = nullptr);

// The answer to the start request, read as up to 5 bytes: "OK" up to its
// first byte below 33 accepts it; the ERRNO tag tells the other answers apart.
enum class StartAnswer { Ok, None, OneByte, Other };
StartAnswer CheckFirmwareStartAnswer(const QByteArray& answer);
// "(ERRNO:01)", "(ERRNO:03)" or "(ERRNO:02)(<count>)"; empty for Ok.
QString FirmwareStartErrorTag(const QByteArray& answer);

// DfuHead: CRC-32 (standard) of the image, its length, the image type, 67 zeros.
QByteArray BuildDfuHead(uint32_t crc, uint32_t length, uint8_t type);
struct DfuHeadFields {
    uint32_t crc = 0;
    uint32_t length = 0;
    uint8_t type = 0;
};
DfuHeadFields ParseDfuHead(const QByteArray& head);

// EnvImage of the fixed lines and the typed text in code page `codePage`:
// each line followed by a zero byte except the last, then the typed text,
// zeros up to 65536 bytes, and the CRC-32 (standard) of bytes 4 to 65535 in
// bytes 0 to 3. An empty image when the content does not fit or a character
// has no byte in the code page; `error` says which.
struct EnvImageError {
    enum class Kind { None, TooLong, NotEncodable };
    Kind kind = Kind::None;
    int contentBytes = 0; // TooLong: the bytes the content needs
    QString text;         // NotEncodable: the line or text that cannot be encoded
};
QByteArray BuildEnvImageBytes(const QStringList& lines, const QString& typed, int codePage,
                              EnvImageError* error = nullptr);

// Whether to ask before an update, and the question: the printer's version
// and the file's (from its name), both as dotted digits.
struct VersionQuestion {
    bool ask = false;
    bool older = false; // the file is older than the printer's firmware
    QString printerDigits, fileDigits;
};
VersionQuestion CompareFirmwareVersions(const QString& printerVersion, const QString& fileName);
