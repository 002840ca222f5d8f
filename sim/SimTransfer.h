#pragma once
// The printer's side of file transfers: what it stores, what it received
// packet by packet, and the faults a test can put into single exchanges.
#include <QByteArray>
#include <cstdint>

namespace sim {

// One file in the printer's storage, keyed by kind and name.
struct StoredFile {
    QByteArray kind;         // "bitmaps", "fonts", ..., "paper", "ribbon", "ota", "font_download"
    QByteArray name;         // as announced or named in the start; empty when none was given
    QByteArray id;           // "id:" of an announcement (screen logos)
    QByteArray bytes;        // data received, in order
    int64_t announced = -1;  // length announced or given in the start; -1 when none was
    bool complete = false;   // every byte arrived (a file cut short stays incomplete)
    bool checksumsOk = true; // no packet or block of it failed its check
};

// One CRC packet, numbered block or font-library packet as the printer took it.
struct DataRecord {
    enum class Kind { Crc, Block, FontLib };
    Kind kind = Kind::Crc;
    QByteArray name;       // CRC packets: "ota", "file" or "font_download"
    uint32_t index = 0;    // block index; CRC packets: number of the packet in its transfer
    uint32_t offset = 0;   // CRC packets: the offset field
    uint32_t length = 0;   // the length field
    bool accepted = false; // the printer's verdict
    QByteArray ack;        // the acknowledgement as sent (faults included); empty when silent
    int connection = 0;
};

// Faults of the transfer exchanges. Those with an index apply to the packet or
// block of that index (CRC packets count from 0 in their transfer), for
// `count` attempts; the others to what follows them.
struct XferFault {
    enum class Kind {
        Refuse,          // the printer refuses the piece: status not 0, nothing stored
        BadAckSum,       // taken, but the acknowledgement's checksum is wrong
        BadAckEcho,      // taken, but the acknowledgement does not repeat the piece
        ShortAck,        // taken, but only `count` bytes of the acknowledgement go out (once)
        SilentAck,       // taken, no acknowledgement
        SilenceAfter,    // every answer stops once `count` more bytes were received
        DisconnectAfter, // the connection closes once `count` more bytes were received
        SayNo,           // the next `count` starts or announcements are refused with "NO"
        ExtraAfterOk,    // the next start or announcement answers "OK" followed by `extra`
    };
    Kind kind = Kind::Refuse;
    uint32_t index = 0;
    int count = 1;
    QByteArray extra;

    static XferFault refuse(uint32_t index, int attempts = 1) { return {Kind::Refuse, index, attempts, {}}; }
    static XferFault badAckSum(uint32_t index) { return {Kind::BadAckSum, index, 1, {}}; }
    static XferFault badAckEcho(uint32_t index) { return {Kind::BadAckEcho, index, 1, {}}; }
    static XferFault shortAck(uint32_t index, int keep) { return {Kind::ShortAck, index, keep, {}}; }
    static XferFault silentAck(uint32_t index) { return {Kind::SilentAck, index, 1, {}}; }
    static XferFault silenceAfter(int bytes) { return {Kind::SilenceAfter, 0, bytes, {}}; }
    static XferFault disconnectAfter(int bytes) { return {Kind::DisconnectAfter, 0, bytes, {}}; }
    static XferFault sayNo(int times = 1) { return {Kind::SayNo, 0, times, {}}; }
    static XferFault extraAfterOk(QByteArray bytes) { return {Kind::ExtraAfterOk, 0, 1, std::move(bytes)}; }
};

namespace detail {

// Transfer state of one connection.
struct ConnXfer {
    enum class Mode { None, Crc, Blocks, FontLib };
    Mode mode = Mode::None;
    bool open = false;       // a file is being filled
    StoredFile file;         // the file being filled
    QByteArray crcName;      // packet name the open CRC transfer takes
    uint32_t blockSize = 0;  // numbered blocks: B of this transfer, 0 until the first block
    uint32_t next = 0;       // index of the next packet or block
    uint32_t nextOffset = 0; // CRC packets: offset the next packet must carry
    QByteArray last;         // the last accepted piece, to take a repeat of it again
    int64_t otaSinceMs = -1; // a do "ota" frame waits to show whether packet data follows
};

} // namespace detail
} // namespace sim
