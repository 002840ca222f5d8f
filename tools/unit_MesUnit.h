#pragma once
// The production-test packet: a request names one test item by its code, the
// printer answers with a pass flag, a 32-bit value or a counted text. The
// packet has no length field and no checksum; the magic alone marks it.
#include <QByteArray>
#include <QString>
#include <cstdint>

// What the reply parser found.
struct TPacketInfo {
    bool Valid = false;
    int32_t DataOffset = 0; // offset of the value: 12, or 13 for a text
    int32_t DataLength = 0; // 1 flag, 4 value, N text bytes
    uint8_t ReplyType = 0;  // byte 11, whenever the reply has 12 bytes and the magic
    QByteArray Data;        // not filled by the parser
};

class TMesUnit {
public:
    // 12 B9 "WETPMTC".
    static const QByteArray& Magic();
    static constexpr int kHeadSize = 11; // magic and item code

    // Magic, item code (16-bit LE).
    static void BuildRequest(uint16_t itemCode, QByteArray& packet);
    // Magic, item code, payload, trailer; either part may be empty.
    static void BuildRequestWithData(uint16_t itemCode, const QByteArray& payload, QByteArray& packet,
                                     const QByteArray& trailer);
    static void ParseReply(const QByteArray& reply, TPacketInfo& info);
    // The whole length of the reply that begins with these bytes: -1 while
    // they do not tell it yet, 0 when they never will (no magic, unknown type).
    static int ReplyLength(const uint8_t* bytes, int size);
    // True for a valid type-1 reply; pass only when its flag is 1.
    static bool ReadBool(const QByteArray& reply, bool& pass);
    // True for a valid type-2 reply; the value is 0 otherwise.
    static bool ReadInt(const QByteArray& reply, uint32_t& value);
    // True for a valid type-3 reply: one character per byte, a NUL ends it early.
    static bool ReadText(const QByteArray& reply, QString& text);
};
