// The printer's side of the single-function dialogs: the RFID tag read, the
// public-key download and the configuration report, and the values of the
// RFID module, the intelligent variables, the clock and the display language.
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

namespace sim {

// Supplies default values for the dialogs and answers their commands. A public key arrives in
// steps: dialogAnswer sees the command and sets keyLength, takeKeyLength turns the two length
// bytes into a raw byte count, and the finished raw frame returns to dialogAnswer, which stores
// the key and gives the configured answer. The setters guard their members with m_mutex, whereas
// dialogAnswer takes no lock of its own.
void loadDialogState(PrinterSim& p) {
    const std::pair<const char*, const char*> texts[] = {
        {"rfid_read_power", "20"},
        {"rfid_write_power", "22"},
        {"rfid_pos_offset", "0"},
        {"V00", "LOT42"},
        {"timestamp", "1704067200"},
        {"year", "2024"},
        {"month", "1"},
        {"date", "1"},
        {"hour", "8"},
        {"minute", "0"},
        {"second", "0"},
        {"time_zone", "-480"},
    };
    for (auto [w, v] : texts)
        p.setText(w, v);
    p.setKey(0x01D3, QByteArray(1, '\0')); // display language: English
}

void PrinterSim::setRfidTag(const QByteArray& hex) {
    std::lock_guard lk(m_mutex);
    m_rfidTag = hex;
}

void PrinterSim::setKeyDownloadAnswer(const QByteArray& answer) {
    std::lock_guard lk(m_mutex);
    m_keyAnswer = answer;
}

QByteArray PrinterSim::rsaKey() const {
    std::lock_guard lk(m_mutex);
    return m_rsaKey;
}

// Once set, even an empty report replaces the one dialogAnswer builds from the stored texts.
void PrinterSim::setConfigurationReport(const QByteArray& report) {
    std::lock_guard lk(m_mutex);
    m_configReport = report;
}

bool PrinterSim::takeKeyLength(Conn& c) {
    if (c.in.size() < 2) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(c.in.constData());
    // The length is low byte first, and its two bytes stay in the input, so they are counted as
    // well: 0x26 0x01 means 294 key bytes and a frame of 296. dialogAnswer strips them again.
    c.rawExpected = 2 + (b[0] | (b[1] << 8));
    c.keyLength = false;
    c.keyPayload = true;
    return true;
}

bool PrinterSim::dialogAnswer(Conn& c, const Frame& f, QByteArray& answer) {
    // The flag tells the key from other raw frames, which are left unhandled here.
    if (f.kind == Frame::Kind::Raw && c.keyPayload) {
        c.keyPayload = false;
        m_rsaKey = f.bytes.mid(2);
        answer = m_keyAnswer;
        return true;
    }
    if (f.kind != Frame::Kind::Text) return false;
    if (f.verb == "do" && f.word == "rsa_key_download") {
        c.keyLength = true;
        return true;
    }
    if (f.verb == "do" && f.word == "disp_configuration") {
        if (m_configReport) {
            answer = *m_configReport;
        } else {
            // Long enough to take several reads.
            for (const char* w : {"model", "printer_version", "serial_no", "dpi", "speed", "density",
                                  "print_mode", "media_sensor", "ppl", "com_baud", "eth_ip", "eth_mask",
                                  "eth_gateway", "eth_mac", "bt_name", "wlan_ssid", "code_page"}) {
                auto it = m_texts.find(w);
                QByteArray v = it == m_texts.end() ? QByteArray() : it->second;
                // Padded values such as code_page end at their first NUL, so the report shows just
                // "1252".
                if (v.contains('\0')) v.truncate(v.indexOf('\0'));
                // A word without a stored text still gets a line, with nothing after the colon.
                answer += QByteArray(w).leftJustified(16, '.') + ": " + v + "\r\n";
            }
        }
        return true;
    }
    if (f.verb == "setval" && f.word == "rfid_wr") {
        // "r,h,<bank>,<start>,<words>": the tag's first 2N hex characters.
        const QList<QByteArray> parts = f.args.value(0).split(',');
        bool ok = false;
        const int n = parts.size() == 5 && parts[0] == "r" ? parts[4].toInt(&ok) : 0;
        // An empty tag must be turned away here, or the loop below would never end.
        if (!ok || n <= 0 || m_rfidTag.isEmpty()) return true;
        // A short tag is repeated, then cut: "ABCD" read for 3 words gives "ABCDAB".
        while (answer.size() < 2 * n)
            answer += m_rfidTag;
        answer.truncate(2 * n);
        if (m_textNul) answer += '\0';
        return true;
    }
    return false;
}

} // namespace sim
