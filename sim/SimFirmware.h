#pragma once
// The printer's side of firmware updates: the raw stream after do
// "update_firmware", the end marker of "ota" packets, the restart that the
// update notice causes, and the device firmware update (do "dfu", a 76-byte
// head, the image, a one-byte verdict), environment images included.
#include <QByteArray>
#include <QList>
#include <cstdint>

namespace sim {

// One firmware update as the printer took it.
struct FirmwareUpdate {
    QByteArray kind;        // "raw" (stream), "ota" (packets ended by the marker), "dfu"
    QByteArray name;        // raw: the name of the start request
    int64_t announced = -1; // raw: the size of the start request; dfu: the head's length
    QByteArray bytes;       // what arrived of the firmware or image
    bool ended = false;     // raw and ota: the end marker came after every byte
    uint8_t type = 0;       // dfu: the head's image type
    int verdict = -1;       // dfu: the byte the printer answered (-1: none)
    int connection = 0;
};

namespace detail {

// Firmware state of one connection.
struct ConnFirmware {
    enum class Stage { None, StreamHead, StreamData, StreamEnd, DfuHead, DfuImage };
    Stage stage = Stage::None;
    int64_t size = 0;      // stream: bytes still to come as data; dfu: the image length
    uint32_t crc = 0;      // dfu: the head's CRC
    uint8_t type = 0;      // dfu: the head's image type
    int record = -1;       // index of the update being received
    bool restart = false;  // the update notice restarts the printer after this frame
    bool otaEnded = false; // the end marker came after "ota" packets
};

} // namespace detail
} // namespace sim
