#pragma once
// Wire formats of the file transfers: CRC-guarded packets and their answer,
// numbered blocks and their answer, font-library packets, the file
// announcement. Pure functions; built into the program and into the
// command-library plug-in, so this unit uses Qt Core only.
#include <QByteArray>
#include <QString>
#include <cstdint>

inline constexpr int kPacketAckSize = 8;
inline constexpr int kBlockAckSize = 12;
inline constexpr int kBlockHeadSize = 10; // magic, index, length
inline constexpr int kFontLibData = 4096;
inline constexpr int kFontLibPacketSize = kFontLibData + 12;

// The largest block or packet size a printer's "pack_length" answer may give.
// A larger one, or 0, is garbage: every sender refuses it the same way rather
// than send a whole file as one packet.
inline constexpr int64_t kMaxPacketSize = 16 << 20;
constexpr bool UsablePacketSize(int64_t bytes) {
    return bytes > 0 && bytes <= kMaxPacketSize;
}

// How an answer to a packet or block turned out.
enum class AckCheck {
    Accepted,
    Missing,     // fewer or more bytes than the answer has
    WrongEcho,   // does not begin as it must (1B 1C 26, or the block's first 8 bytes)
    Refused,     // status not 0
    BadChecksum, // numbered blocks: the answer's Sum16 does not fit
};

// CrcDataPacket: `header` (the do frame naming the transfer: "ota", "file",
// "font_download"), then offset, n and Crc32 of the n slice bytes, each
// 32-bit little-endian, then the slice. Never padded.
QByteArray BuildCrcDataPacket(const QByteArray& header, uint32_t offset, const char* slice, uint32_t n);
// PacketAck: accepted only when all 8 bytes came, bytes 0-2 are 1B 1C 26 and
// byte 7 is 0; bytes 3-6 are not examined.
AckCheck CheckPacketAck(const QByteArray& answer);

// FileBlockPacket: DD CC BB AA, index (32-bit LE), n (16-bit LE), the n data
// bytes zero-padded to `blockSize`, Sum16 of bytes 0 to 9 + n (16-bit LE).
// Always blockSize + 12 bytes; n must not exceed blockSize.
QByteArray BuildFileBlockPacket(uint32_t index, const char* data, int n, int blockSize);
// BlockAck to `block`: 12 bytes, the block's first 8 repeated, status 00 00,
// Sum16 of answer bytes 0-9. Checked in that order; status and checksum are
// always examined.
AckCheck CheckBlockAck(const QByteArray& block, const QByteArray& answer);

// FontLibPacket: the numbered-block head, 4096 data bytes padded with FF, and
// Sum16 of bytes 0-4105. n must not exceed 4096.
QByteArray BuildFontLibPacket(uint32_t index, const char* data, int n);

// FileInfoAnnouncement: "len:<n>;type:<type>;name:<name>;" and "id:<id>;" when
// an id is given; only "len:<n>;" when the type is empty. Callers choose the
// letter case.
QString BuildFileInfoAnnouncement(qint64 length, const QString& type, const QString& name,
                                  const QString& id = {});
