/*
 * Builds and reads the byte blocks of a firmware update and of an environment image, and decides
 * whether a version needs a question first. Nothing here touches the port: callers pass in names,
 * sizes and answers and get bytes or a verdict back. The DFU head and the environment image store
 * their numbers low byte first through the same helpers, and the image's checksum comes from the
 * CRC functions here.
 */
#include "transfer/FirmwareFormats.h"

#include "core/Codepage.h"
#include "core/mdlGlobalFunc.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"

#include <QFileInfo>

namespace {

// Overwrites four bytes in place, so b must already reach at + 4. 0x12345678 is stored as 78 56 34
// 12.
void putLe32(QByteArray& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
uint32_t le32(const QByteArray& b, int at) {
    uint32_t v = 0;
    // The unsigned cast keeps a byte from 0x80 up from sign-extending over the higher bytes.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

// Every character has to survive the trip to the code page and back.
bool encodable(const QString& text, int codePage, QByteArray& bytes) {
    // bytes is filled even when the result is false, so callers test the result first.
    bytes = Codepage::encode(text, codePage);
    return Codepage::holds(text, codePage);
}

} // namespace

uint32_t StandardCrc32Update(uint32_t crc, const QByteArray& bytes) {
    return TDevPrt::Crc32Update(crc, reinterpret_cast<const uint8_t*>(bytes.constData()),
                                size_t(bytes.size()));
}

uint32_t StandardCrc32(const QByteArray& bytes) {
    return StandardCrc32Update(0, bytes);
}

QByteArray BuildFirmwareStartRequest(const QString& name, qint64 size, QString* refused) {
    if (refused) refused->clear();
    QByteArray out = BuildDo(CmdWord("update_firmware"));
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // A comma would end the name field early. Each character becomes one byte, so é (0xE9)
        // passes while € (0x20AC) would be cut and is refused.
        if (u == ',' || u == '"' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u > 0xFF) {
            if (refused) *refused = QString(c);
            return {};
        }
        out += char(u);
    }
    return out + "," + QByteArray::number(size) + ",";
}

StartAnswer CheckFirmwareStartAnswer(const QByteArray& answer) {
    if (answer.isEmpty()) return StartAnswer::None;
    int end = 0;
    // The first word ends at a blank or control byte: "OK\r\n" is Ok, "OKAY" is Other.
    while (end < answer.size() && uint8_t(answer[end]) >= 33)
        ++end;
    if (answer.left(end) == "OK") return StartAnswer::Ok;
    return answer.size() == 1 ? StartAnswer::OneByte : StartAnswer::Other;
}

QString FirmwareStartErrorTag(const QByteArray& answer) {
    switch (CheckFirmwareStartAnswer(answer)) {
    case StartAnswer::Ok:
        return {};
    case StartAnswer::None:
        return QStringLiteral("(ERRNO:01)");
    case StartAnswer::OneByte:
        return QStringLiteral("(ERRNO:03)");
    case StartAnswer::Other:
        break;
    }
    return QStringLiteral("(ERRNO:02)(%1)").arg(answer.size());
}

QByteArray BuildDfuHead(uint32_t crc, uint32_t length, uint8_t type) {
    QByteArray head(kDfuHeadSize, '\0');
    putLe32(head, 0, crc);
    putLe32(head, 4, length);
    head[8] = char(type);
    return head;
}

DfuHeadFields ParseDfuHead(const QByteArray& head) {
    // A short head yields default fields, not an error; callers who must tell the difference check
    // the size.
    if (head.size() < kDfuHeadSize) return {};
    return {le32(head, 0), le32(head, 4), uint8_t(head[8])};
}

QByteArray BuildEnvImageBytes(const QStringList& lines, const QString& typed, int codePage,
                              EnvImageError* error) {
    EnvImageError none;
    EnvImageError& e = error ? *error : none;
    e = {};
    QByteArray content;
    QByteArray bytes;
    for (const QString& line : lines) {
        if (!encodable(line, codePage, bytes)) {
            e.kind = EnvImageError::Kind::NotEncodable;
            e.text = line;
            return {};
        }
        content += bytes;
        content += '\0';
    }
    // No zero after the last line: the typed text continues it.
    if (!content.isEmpty()) content.chop(1);
    if (!encodable(typed, codePage, bytes)) {
        e.kind = EnvImageError::Kind::NotEncodable;
        e.text = typed;
        return {};
    }
    content += bytes;
    // The limit counts encoded bytes, not characters. The copy below relies on it leaving room for
    // the four checksum bytes.
    if (content.size() > kEnvContentMax) {
        e.kind = EnvImageError::Kind::TooLong;
        e.contentBytes = int(content.size());
        return {};
    }
    QByteArray image(kEnvImageSize, '\0');
    std::copy(content.begin(), content.end(), image.begin() + 4);
    // Computed after the copy, because the checksum covers the content and the zero padding.
    putLe32(image, 0, StandardCrc32(image.mid(4)));
    return image;
}

VersionQuestion CompareFirmwareVersions(const QString& printerVersion, const QString& fileName) {
    const TGlobalFunc f;
    VersionQuestion q;
    q.printerDigits = f.ExtractVersionDigits(printerVersion);
    // The name only: a folder such as "v2" must not pass for the file's version.
    q.fileDigits = f.ExtractVersionDigits(QFileInfo(fileName).fileName());
    if (q.printerDigits.isEmpty() || q.fileDigits.isEmpty()) {
        q.ask = true;
        return q;
    }
    // Positive means the printer's version is higher; an equal or newer file raises no question.
    q.older = f.CompareVersions(q.printerDigits, q.fileDigits) > 0;
    q.ask = q.older;
    return q;
}
