// The printer's wireless side: Bluetooth and Wi-Fi enterprise values, and the
// certificate text that follows do "wifi_client_cert", "wifi_client_key" or
// "wifi_root_ca".
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

namespace sim {

namespace {
const QByteArray kEndMark("-----END ");
const QByteArray kBeginMark("-----BEGIN ");
const QByteArray kDashes("-----");
constexpr int kMaxCertificate = 1024 * 1024; // text without an END line is dropped here

bool isLineBreak(char ch) {
    return ch == '\r' || ch == '\n';
}
} // namespace

bool isCertificateWord(const QByteArray& word) {
    return word == "wifi_client_cert" || word == "wifi_client_key" || word == "wifi_root_ca";
}

std::optional<QByteArray> PrinterSim::certificate(const QByteArray& word) const {
    std::lock_guard lk(m_mutex);
    auto it = m_certificates.find(word);
    if (it == m_certificates.end()) return std::nullopt;
    return it->second;
}

void PrinterSim::setCertificateFault(const QByteArray& word, const Fault& fault) {
    std::lock_guard lk(m_mutex);
    m_certFaults[word] = fault;
}

PrinterSim::PemCut PrinterSim::takeCertificate(Conn& c, Frame& f, int& used) const {
    // The text runs through an END line; a block that follows at once belongs to it.
    const int prefixAt = int(c.in.indexOf(kTextPrefix));
    const int limit = prefixAt >= 0 ? prefixAt : int(c.in.size());
    int from = 0;
    int end = -1;
    for (;;) {
        const int at = int(c.in.indexOf(kEndMark, from));
        const int close = at < 0 ? -1 : int(c.in.indexOf(kDashes, at + kEndMark.size()));
        if (close < 0 || close + kDashes.size() > limit) {
            // A command came first: what is whole counts. Otherwise the block is still arriving.
            if (prefixAt >= 0) break;
            if (c.in.size() < kMaxCertificate) return PemCut::NeedMore;
            break;
        }
        end = close + int(kDashes.size());
        while (end < limit && isLineBreak(c.in[end]))
            ++end;
        if (!c.in.mid(end, limit - end).startsWith(kBeginMark)) break;
        from = end;
    }
    if (end < 0) {
        // Nothing whole: the printer drops the part and gives up on the text.
        used = limit;
        return PemCut::Dropped;
    }
    f.kind = Frame::Kind::Raw;
    f.word = c.pemWord;
    f.bytes = c.in.left(end);
    used = end;
    return PemCut::Whole;
}

QByteArray PrinterSim::certificateAnswer(const Frame& f) {
    QByteArray pem = f.bytes;
    while (!pem.isEmpty() && isLineBreak(pem.back()))
        pem.chop(1);
    if (!pem.startsWith(kBeginMark)) return "NG";
    m_certificates[f.word] = f.bytes;
    return "OK";
}

void loadWirelessState(PrinterSim& p) {
    // Bluetooth module details.
    const std::pair<const char*, const char*> bt[] = {
        {"bt_simple_pairing", "enable"}, {"bt_multiconn", "disable"},   {"bt_randomaddr", "enable"},
        {"bt_svcmask", "0x1f"},          {"bt_get_version", "v5.0.b2"},
    };
    for (auto [w, v] : bt)
        p.setText(w, v);
    // Wi-Fi enterprise: identity, user name, key and mode.
    const std::pair<const char*, const char*> eap[] = {
        {"wlan_eap_identify", "sim.example"},
        {"wlan_eap_username", "sim-user"},
        {"wlan_key", "sim-key-0001"},
        {"wlan_eap_mode", "off"},
    };
    for (auto [w, v] : eap)
        p.setText(w, v);
    auto text32 = [](const QByteArray& t) {
        QByteArray b = t.left(32);
        b.resize(32, '\0');
        return b;
    };
    p.setKey(0x007d, text32("sim-key-0001"));
    p.setKey(0x009f, QByteArray(1, '\0'));
    p.setKey(0x00a0, text32("sim-user"));
    p.setKey(0x00a1, text32("sim.example"));
}

} // namespace sim
