#pragma once
// The checksums of the transfer formats. Built into the program and into the
// command-library plug-in, so this unit uses Qt Core only.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Reflected CRC-32, polynomial 0xEDB88320, register started at 0 and the
// result complemented (not the common CRC-32, whose register starts at all ones).
uint32_t Crc32(const uint8_t* data, size_t count);
// Of `count` bytes from `start`; never reads past the end.
uint32_t Crc32(const QByteArray& bytes, int start, int count);
// The byte sum of the first `count` bytes, kept to 16 bits.
uint32_t Sum16(const uint8_t* data, size_t count);
uint32_t Sum16(const QByteArray& bytes, int count);
