// The printer's side of the production test: requests found by their magic
// and cut by their item code, replies from a script per code. Written from
// the wire format, apart from the program's own packet code.
#include "sim/PrinterSim.h"

namespace sim {

namespace {

const QByteArray kMesMagic("\x12\xB9WETPMTC", 9);
constexpr int kHead = 11;            // magic and item code
constexpr int kDeviceIdCode = 237;   // payload up to and with its 0A
constexpr int kFontCrcCode = 242;    // start address and length, 4 bytes each
constexpr int kMaxDeviceIdLine = 64; // a device id without its 0A is cut here

QByteArray le32(uint32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

MesReply MesReply::value(uint32_t v) {
    return {Kind::Reply, QByteArray(1, char(2)) + le32(v)};
}

MesReply MesReply::text(const QByteArray& bytes, int count) {
    const int n = count < 0 ? int(bytes.size()) : count;
    return {Kind::Reply, QByteArray(1, char(3)) + char(uint8_t(n)) + bytes};
}

QByteArray describeMesFrame(const Frame& f) {
    QByteArray out = "MES " + QByteArray::number(f.id);
    if (!f.value.isEmpty() || !f.trailer.isEmpty()) out += " +" + f.value.toHex() + " +" + f.trailer.toHex();
    return out;
}

MesReply PrinterSim::defaultMesReply(uint16_t code) {
    switch (code) {
    case kDeviceIdCode:
        return MesReply::echo();
    case 3: // SRAM
        return MesReply::value(0x55AA);
    case 5: // supply voltage
        return MesReply::value(2410);
    case 4: // temperature
        return MesReply::value(25);
    case 24:
    case 26:
    case 18: // sensor LEDs on
        return MesReply::value(3000);
    case 23:
    case 25:
    case 6: // sensor LEDs off
        return MesReply::value(500);
    case 255:
    case 256:
    case 257: // their differences
        return MesReply::value(2500);
    case 204:
    case 503:
    case kFontCrcCode: // checksums as the default limits expect them
        return MesReply::value(0);
    default:
        return MesReply::flag(1);
    }
}

void PrinterSim::setMesScript(uint16_t code, std::vector<MesReply> replies) {
    std::lock_guard lk(m_mutex);
    if (replies.empty())
        m_mesScripts.erase(code);
    else
        m_mesScripts[code] = std::deque<MesReply>(replies.begin(), replies.end());
}

void PrinterSim::clearMesScripts() {
    std::lock_guard lk(m_mutex);
    m_mesScripts.clear();
}

PrinterSim::Cut PrinterSim::cutMesFrame(Conn& c, Frame& f, int& used) {
    if (!c.in.startsWith(kMesMagic)) return kMesMagic.startsWith(c.in) ? Cut::NeedMore : Cut::None;
    if (c.in.size() < kHead) return Cut::NeedMore;
    const uint16_t code = uint16_t(uint8_t(c.in[9]) | (uint8_t(c.in[10]) << 8));
    int payloadEnd = kHead;
    int end = kHead;
    if (code == kDeviceIdCode) {
        const int lf = int(c.in.indexOf('\n', kHead));
        if (lf < 0 && c.in.size() < kHead + kMaxDeviceIdLine) return Cut::NeedMore;
        payloadEnd = lf < 0 ? kHead + kMaxDeviceIdLine : lf;
        end = lf < 0 ? payloadEnd : lf + 1;
    } else if (code == kFontCrcCode) {
        if (c.in.size() < kHead + 8) return Cut::NeedMore;
        payloadEnd = kHead + 4;
        end = kHead + 8;
    }
    f.kind = Frame::Kind::Mes;
    f.verb = "MES";
    f.id = code;
    f.value = c.in.mid(kHead, payloadEnd - kHead);
    f.trailer = c.in.mid(payloadEnd, end - payloadEnd);
    f.bytes = c.in.left(end);
    used = end;
    return Cut::Frame;
}

QByteArray PrinterSim::mesAnswer(const Frame& f, bool& close) {
    MesReply reply = defaultMesReply(f.id);
    auto it = m_mesScripts.find(f.id);
    if (it != m_mesScripts.end() && !it->second.empty()) {
        reply = it->second.front();
        if (it->second.size() > 1) it->second.pop_front();
    }
    const QByteArray head = kMesMagic + f.bytes.mid(9, 2);
    switch (reply.kind) {
    case MesReply::Kind::Reply:
        return head + reply.bytes;
    case MesReply::Kind::Raw:
        return reply.bytes;
    case MesReply::Kind::Echo:
        return head + char(3) + char(uint8_t(f.value.size())) + f.value;
    case MesReply::Kind::Silence:
        return {};
    case MesReply::Kind::Disconnect:
        close = true;
        return {};
    }
    return {};
}

} // namespace sim
