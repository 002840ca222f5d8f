#pragma once
// The simulator's own CRC-32 (reflected, polynomial 0xEDB88320), written from
// the wire formats and table-driven so that long images are checked quickly.
#include <QByteArray>
#include <array>
#include <cstdint>

namespace sim {

// The register after `bytes`, started at `start`; callers complement it.
inline uint32_t crc32Register(uint32_t start, const QByteArray& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i;
            for (int k = 0; k < 8; ++k)
                r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t r = start;
    for (char ch : bytes)
        r = table[(r ^ uint8_t(ch)) & 0xFF] ^ (r >> 8);
    return r;
}

} // namespace sim
