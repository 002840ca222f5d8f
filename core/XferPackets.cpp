/*
 * Builds the packets of the file transfers and judges the answers to them. numbered() lays out the
 * block that BuildFileBlockPacket() and BuildFontLibPacket() share; they differ in size, fill byte
 * and the reach of the checksum. Both check functions test the answer's size first, so the byte
 * indexes after that are in range.
 */
#include "core/XferPackets.h"

#include "core/Checksums.h"

#include <algorithm>

namespace {

const QByteArray kBlockMagic("\xDD\xCC\xBB\xAA", 4);
const QByteArray kAckHead("\x1B\x1C\x26", 3);

// Low byte first: 0x1234 with n = 2 appends 34, then 12.
void appendLe(QByteArray& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The numbered-block head and data, `fill` up to `size` data bytes, then Sum16 of `sumOver` bytes.
QByteArray numbered(uint32_t index, const char* data, int n, int size, char fill, bool sumAll) {
    QByteArray b;
    b.reserve(size + 12);
    b += kBlockMagic;
    appendLe(b, index, 4);
    appendLe(b, uint32_t(n), 2);
    if (n > 0) b.append(data, n);
    // Has to be taken before the fill is added. With n = 100 and size = 4096 it covers 110 bytes,
    // whereas sumAll covers 4106.
    const uint32_t sum = Sum16(b, int(b.size())); // header and data only
    b.append(size - n, fill);
    appendLe(b, sumAll ? Sum16(b, int(b.size())) : sum, 2);
    return b;
}

} // namespace

QByteArray BuildCrcDataPacket(const QByteArray& header, uint32_t offset, const char* slice, uint32_t n) {
    QByteArray b;
    b.reserve(int(header.size() + 12 + n));
    b += header;
    appendLe(b, offset, 4);
    appendLe(b, n, 4);
    appendLe(b, Crc32(reinterpret_cast<const uint8_t*>(slice), n), 4);
    if (n) b.append(slice, int(n));
    return b;
}

AckCheck CheckPacketAck(const QByteArray& answer) {
    if (answer.size() != kPacketAckSize) return AckCheck::Missing;
    if (!answer.startsWith(kAckHead)) return AckCheck::WrongEcho;
    return answer[7] == 0 ? AckCheck::Accepted : AckCheck::Refused;
}

QByteArray BuildFileBlockPacket(uint32_t index, const char* data, int n, int blockSize) {
    // Keeps the fill count blockSize - n from going negative; data beyond blockSize is left out of
    // the packet.
    n = std::clamp(n, 0, blockSize);
    return numbered(index, data, n, blockSize, '\0', false);
}

AckCheck CheckBlockAck(const QByteArray& block, const QByteArray& answer) {
    if (answer.size() != kBlockAckSize) return AckCheck::Missing;
    // These 8 bytes are magic and index, so an answer to a different block fails here.
    if (answer.left(8) != block.left(8)) return AckCheck::WrongEcho;
    if (answer[8] != 0 || answer[9] != 0) return AckCheck::Refused;
    const uint32_t sum = Sum16(answer, 10);
    // The casts matter where char is signed: a byte of F0 would otherwise compare as -16.
    if (uint8_t(answer[10]) != (sum & 0xFF) || uint8_t(answer[11]) != (sum >> 8))
        return AckCheck::BadChecksum;
    return AckCheck::Accepted;
}

QByteArray BuildFontLibPacket(uint32_t index, const char* data, int n) {
    n = std::clamp(n, 0, kFontLibData);
    return numbered(index, data, n, kFontLibData, '\xFF', true);
}

QString BuildFileInfoAnnouncement(qint64 length, const QString& type, const QString& name,
                                  const QString& id) {
    QString text = QStringLiteral("len:%1;").arg(length);
    if (type.isEmpty()) return text;
    // One arg() call fills both places, so a type that contains "%2" is not itself replaced by the
    // name.
    text += QStringLiteral("type:%1;name:%2;").arg(type, name);
    if (!id.isEmpty()) text += QStringLiteral("id:%1;").arg(id);
    return text;
}
