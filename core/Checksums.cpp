/*
 * Computes a table-driven CRC-32 and a 16-bit byte sum. The QByteArray overloads cut the asked
 * range to the array and pass pointer and length to the raw versions, which check no bounds.
 */
#include "core/Checksums.h"

#include <algorithm>
#include <array>

namespace {
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}
} // namespace

uint32_t Crc32(const uint8_t* data, size_t count) {
    const auto& t = crcTable();
    uint32_t r = 0; // started at 0, unlike the common CRC-32
    for (size_t i = 0; i < count; ++i)
        r = t[(r ^ data[i]) & 0xFF] ^ (r >> 8);
    // No bytes give 0xFFFFFFFF, and so do zero bytes alone, since t[0] is 0 and the register stays
    // 0.
    return r ^ 0xFFFFFFFFu;
}

uint32_t Crc32(const QByteArray& bytes, int start, int count) {
    if (start < 0 || count <= 0 || start >= bytes.size()) return Crc32(nullptr, 0);
    count = std::min<int>(count, int(bytes.size()) - start);
    return Crc32(reinterpret_cast<const uint8_t*>(bytes.constData()) + start, size_t(count));
}

uint32_t Sum16(const uint8_t* data, size_t count) {
    uint64_t sum = 0; // kept to 16 bits once at the end: the same as after every byte
    for (size_t i = 0; i < count; ++i)
        sum += data[i];
    // 300 bytes of 0xFF add up to 76500, which comes out as 10964.
    return uint32_t(sum & 0xFFFF);
}

uint32_t Sum16(const QByteArray& bytes, int count) {
    count = std::clamp<int>(count, 0, int(bytes.size()));
    return Sum16(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(count));
}
