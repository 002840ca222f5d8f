/*
 * Builds the station's request packets and takes replies apart. Both start with the same 9-byte
 * magic; a request has its item code at offset 9, a reply its type at 11 and its value from 12.
 * ReplyLength tells from a partial buffer how long a reply will be, and the three Read methods go
 * through ParseReply before touching the value.
 */
#include "tools/unit_MesUnit.h"

#include "core/mdlGlobalFunc.h"

#include <algorithm>

namespace {
constexpr int kTypeAt = 11;
constexpr int kValueAt = 12;
uint8_t byteAt(const QByteArray& b, int i) {
    return uint8_t(b[i]);
}
} // namespace

const QByteArray& TMesUnit::Magic() {
    static const QByteArray magic("\x12\xB9WETPMTC", 9);
    return magic;
}

void TMesUnit::BuildRequest(uint16_t itemCode, QByteArray& packet) {
    BuildRequestWithData(itemCode, {}, packet, {});
}

void TMesUnit::BuildRequestWithData(uint16_t itemCode, const QByteArray& payload, QByteArray& packet,
                                    const QByteArray& trailer) {
    packet = Magic();
    TGlobalFunc::PutInt16LE(itemCode, packet, Magic().size());
    packet += payload;
    packet += trailer;
}

// The reset comes first so that an early return leaves nothing of an earlier reply in info. Bytes
// after the value are accepted.
void TMesUnit::ParseReply(const QByteArray& reply, TPacketInfo& info) {
    info = TPacketInfo{};
    if (reply.size() < kValueAt || !reply.startsWith(Magic())) return;
    info.ReplyType = byteAt(reply, kTypeAt);
    int offset = 0;
    int length = 0;
    switch (info.ReplyType) {
    case 1:
        offset = kValueAt;
        length = 1;
        break;
    case 2:
        offset = kValueAt;
        length = 4;
        break;
    case 3:
        if (reply.size() <= kValueAt) return; // the count itself is missing
        offset = kValueAt + 1;
        length = byteAt(reply, kValueAt);
        break;
    default:
        return;
    }
    if (reply.size() < offset + length) return;
    info.Valid = true;
    info.DataOffset = offset;
    info.DataLength = length;
}

// Gives 0 for bytes that cannot be a reply, -1 while more are needed, else the full length, which
// may exceed size. Type 3 with count 5 gives 12 + 1 + 5 = 18.
int TMesUnit::ReplyLength(const uint8_t* bytes, int size) {
    const QByteArray& magic = Magic();
    for (int i = 0; i < std::min<int>(size, int(magic.size())); ++i)
        if (bytes[i] != uint8_t(magic[i])) return 0;
    if (size <= kTypeAt) return -1;
    switch (bytes[kTypeAt]) {
    case 1:
        return kValueAt + 1;
    case 2:
        return kValueAt + 4;
    case 3:
        return size > kValueAt ? kValueAt + 1 + bytes[kValueAt] : -1;
    default:
        return 0;
    }
}

// The return value says whether the reply could be read; the test result is in pass.
bool TMesUnit::ReadBool(const QByteArray& reply, bool& pass) {
    pass = false;
    TPacketInfo info;
    ParseReply(reply, info);
    if (!info.Valid || info.ReplyType != 1) return false;
    pass = byteAt(reply, info.DataOffset) == 1;
    return true;
}

bool TMesUnit::ReadInt(const QByteArray& reply, uint32_t& value) {
    value = 0;
    TPacketInfo info;
    ParseReply(reply, info);
    if (!info.Valid || info.ReplyType != 2) return false;
    // Low byte comes first: 10 27 00 00 gives 0x2710, 10000.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | byteAt(reply, info.DataOffset + i);
    return true;
}

bool TMesUnit::ReadText(const QByteArray& reply, QString& text) {
    text.clear();
    TPacketInfo info;
    ParseReply(reply, info);
    if (!info.Valid || info.ReplyType != 3) return false;
    for (int i = 0; i < info.DataLength; ++i) {
        const uint8_t b = byteAt(reply, info.DataOffset + i);
        // A zero byte ends the text before its counted length.
        if (b == 0) break;
        text += QChar(b);
    }
    return true;
}
