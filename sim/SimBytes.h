#pragma once
// Byte forms the simulated printer's answers are built from.
#include <QByteArray>
#include <cstdint>

namespace sim {

// v as n bytes, lowest first.
inline QByteArray le(uint32_t v, int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// A text in a 32-byte field: cut or padded with NUL bytes.
inline QByteArray text32(const QByteArray& t) {
    QByteArray b = t.left(32);
    b.resize(32, '\0');
    return b;
}

} // namespace sim
