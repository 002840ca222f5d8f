// Font-library files the user picks: opened as a transfer opens them, cut
// into the 4096-byte library packets of the font-library download and into
// the CRC packets of the built-in font panel, each packet checked against
// the slice of the file it carries.
#include "FuzzSupport.h"
#include "core/Checksums.h"
#include "core/XferPackets.h"
#include "transfer/StoredFileCommands.h"
#include "transfer/TransferWorker.h"
#include "transfer/XferExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // The library file, then its name.
    const QList<QByteArray> parts = FuzzParts(data, size, 2);
    const QByteArray& library = parts[0];
    FontFileNameFits(QString::fromUtf8(parts[1]));
    const QString path = FuzzFile(QStringLiteral("font.lib"), library);
    XferData file;
    if (!OpenTransferFile(file, path)) return 0;
    FUZZ_CHECK(file.Size() == library.size());

    // Library packets: size div 4096 + 1 of them, the last one padded with FF.
    const int count = file.Size() / kFontLibData + 1;
    int64_t at = 0;
    for (int i = 0; i < count; ++i) {
        const int len = int(qMin<int64_t>(file.Size() - at, kFontLibData));
        const QByteArray slice = file.Read(at, len);
        FUZZ_CHECK(slice.size() == len);
        const QByteArray packet = BuildFontLibPacket(uint32_t(i), slice.constData(), len);
        FUZZ_CHECK(packet.size() == kFontLibPacketSize);
        FUZZ_CHECK(packet.mid(kBlockHeadSize, len) == slice);
        const uint32_t sum = Sum16(packet, kFontLibPacketSize - 2);
        FUZZ_CHECK(uint8_t(packet[kFontLibPacketSize - 2]) == (sum & 0xFF));
        at += len;
    }

    // The built-in font panel's packets: offset, length and Crc32 of each slice.
    const QByteArray header = PacketHeader("font_download");
    for (int64_t off = 0; off < file.Size(); off += 1024) {
        const QByteArray slice = file.Read(off, 1024);
        const QByteArray packet =
            BuildCrcDataPacket(header, uint32_t(off), slice.constData(), uint32_t(slice.size()));
        FUZZ_CHECK(packet.size() == header.size() + 12 + slice.size());
        FUZZ_CHECK(Crc32(packet, int(header.size()) + 12, int(slice.size())) ==
                   (uint8_t(packet[header.size() + 8]) | uint32_t(uint8_t(packet[header.size() + 9])) << 8 |
                    uint32_t(uint8_t(packet[header.size() + 10])) << 16 |
                    uint32_t(uint8_t(packet[header.size() + 11])) << 24));
    }
    FuzzBoxesShown();
    return 0;
}
