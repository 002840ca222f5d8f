#include "sim/SimSettings.h"

#include "sim/PrinterSim.h"
#include "sim/SimBytes.h"

namespace sim {

QByteArray nfcRibbonInfo(uint32_t remaining) {
    QByteArray b(56, '\0');
    for (int i = 0; i < 52; ++i)
        b[i] = char('A' + i % 26); // other ribbon data the page does not show
    b.replace(52, 4, le(remaining, 4));
    return b;
}

// The ZPL and DPL pages: words for text printers, ids for key printers.
static void loadZplDplPages(PrinterSim& p) {
    const std::pair<const char*, const char*> texts[] = {
        {"print_width", "812"},  {"control_prefix", "~"}, {"format_prefix", "^"},
        {"delimiter_char", ","}, {"label_width", "812"},  {"soh_code", "01"},
        {"stx_code", "02"},      {"cr_code", "0D"},       {"cntby_code", "5E"},
    };
    for (auto [w, v] : texts)
        p.setText(w, v);
    const std::pair<uint16_t, const char*> prefixes[] = {{0x13D, "~"}, {0x13E, "^"}, {0x13F, ","}};
    for (auto [id, v] : prefixes) {
        QByteArray t(v);
        t.resize(32, '\0');
        p.setKey(id, t);
    }
    const std::pair<uint16_t, uint32_t> codes[] = {{0x1CD, 1}, {0x1CE, 2}, {0x1CF, 13}, {0x1D0, 94}};
    for (auto [id, v] : codes)
        p.setKey(id, le(v, 1));
}

// The second page: offsets, widths and the switches some families have.
static void loadSecondPage(PrinterSim& p) {
    const std::pair<const char*, const char*> texts[] = {
        {"column_offset", "16"},        {"row_offset", "-8"},       {"demo_star_x", "65531"},
        {"demo_star_y", "12"},          {"paper_height", "400"},    {"print_height", "800"},
        {"mileage_surplus", "1234"},    {"print_last_label", "on"}, {"direction", "1"},
        {"cut_no_rewind", "1"},         {"labeller_enable", "on"},  {"sensor_gear", "1"},
        {"learn_threshold_level", "2"},
    };
    for (auto [w, v] : texts)
        p.setText(w, v);
    const std::pair<uint16_t, uint32_t> bytes[] = {
        {0x1BC, 1}, // ribbon of the reduced-settings printers
        {0x13A, 2}, // rotation
        {0x72, 1},  // connection type
        {0x103, 0}, // cutter retreat
        {0x1BA, 7}, // QR-code version
        {0xF0, 90}, // heat time
    };
    for (auto [id, v] : bytes)
        p.setKey(id, le(v, 1));
    const std::pair<uint16_t, uint32_t> words[] = {
        {0x13C, 0xFFFB}, // horizontal offset -5
        {0x13B, 7},      // vertical offset of the reduced-settings printers
        {0xCF, 0xFFF8},  // vertical offset -8
        {0xCC, 640},     // page width, dots
        {0x151, 0xFFFE}, // QR-code vertical offset -2
    };
    for (auto [id, v] : words)
        p.setKey(id, le(v, 2));
}

// The Wi-Fi page: a station with DHCP off, its own values under each mode's id.
static void loadWifiPage(PrinterSim& p) {
    const std::pair<const char*, const char*> texts[] = {
        {"wlan_switch", "on"},          {"wlan_mod", "STA"},           {"wlan_ssid", "sim-net"},
        {"wlan_key", "sim-key-0001"},   {"wlan_dhcp", "OFF"},          {"wlan_ip", "192.0.2.20"},
        {"wlan_mask", "255.255.255.0"}, {"wlan_gateway", "192.0.2.1"}, {"wlan_mac", "02:00:00:00:00:02"},
        {"wlan_key_require", "YES"},    {"wlan_eap_mode", "tls"},      {"wifi_check_switch", "1"},
    };
    for (auto [w, v] : texts)
        p.setText(w, v);
    auto text32 = [](const QByteArray& t) {
        QByteArray b = t.left(32);
        b.resize(32, '\0');
        return b;
    };
    const std::pair<uint16_t, const char*> names[] = {
        {0x7C, "sim-net-sta"}, {0x7D, "sta-key-0001"}, {0x7A, "sim-net-ap"}, {0x7B, "ap-key-0001"}};
    for (auto [id, v] : names)
        p.setKey(id, text32(v));
    const std::pair<uint16_t, uint32_t> bytes[] = {
        {0x84, 1}, // switch
        {0x78, 2}, // mode: station
        {0x82, 0}, // DHCP off
        {0x79, 1}, // the access point needs a password
        {0x9F, 1}, // security type
    };
    for (auto [id, v] : bytes)
        p.setKey(id, le(v, 1));
    // Addresses as the bytes arrive: station 192.0.2.20/255.255.255.0/192.0.2.1 in shown order,
    // the access point's 10.0.0.1/255.0.0.0/10.0.0.254.
    const std::pair<uint16_t, QByteArray> addresses[] = {
        {0x81, QByteArray("\xC0\x00\x02\x14", 4)}, {0x86, QByteArray("\xFF\xFF\xFF\x00", 4)},
        {0x85, QByteArray("\xC0\x00\x02\x01", 4)}, {0x80, QByteArray("\x0A\x00\x00\x01", 4)},
        {0x9B, QByteArray("\xFF\x00\x00\x00", 4)}, {0x9A, QByteArray("\x0A\x00\x00\xFE", 4)},
    };
    for (const auto& [id, v] : addresses)
        p.setKey(id, v);
    p.setKey(0x93, QByteArray("\x02\x00\x00\x00\x00\x02", 6));
}

void hideWifiKeys(PrinterSim& p) {
    p.setText("wlan_key", QByteArray());
    for (uint16_t id : {0x7D, 0x7B})
        p.setKey(id, QByteArray(32, '\0'));
}

void loadSettingsPrinter(PrinterSim& p, SettingsProfile profile) {
    const bool keys = profile == SettingsProfile::Gen1 || profile == SettingsProfile::UnlockReduced;
    // Main page, printer language and code page by word.
    const std::pair<const char*, const char*> texts[] = {
        {"sw_ribbon", "on"},
        {"print_mode", "tear"},
        {"max_length", "1180"},
        {"tear_off", "-3"},
        {"sensor_select", "transmissive"},
        {"media_power_up", "feed"},
        {"head_close", "calibration"},
        {"ppl", "tsc"},
        {"buzzer", "2"},
        {"speed", "4"},
        {"density", "8"},
        {"media_sensor", "gap"},
        {"reprint_after_error", "on"},
        {"heat_adj", "5"},
        {"control_codes", "alternate"},
        {"code_page", "1252"},
    };
    for (auto [w, v] : texts)
        p.setText(w, v);
    p.setText("nfc_ribbon_info", nfcRibbonInfo(4321));
    p.setText("dpi", profile == SettingsProfile::Gen1 ? "300" : "203");
    p.setText("printer_version", keys || profile == SettingsProfile::Gen1 ? "V20.1.3" : "V10.1.3");

    // The same by key: one byte unless noted.
    const std::pair<uint16_t, uint32_t> bytes[] = {
        {0x139, 1}, // ribbon
        {0x100, 1}, // print mode
        {0x106, 2}, // cutter sub-mode
        {0xCD, 3},  // cutter type
        {0xD5, 0},  // second layout: cutter
        {0x19A, 1}, // second layout: peel
        {0x1B2, 2}, // sensor choice (and the second layout's rotary bit)
        {0xF2, 1},  // second layout: sensor choice
        {0xD1, 1},  // power-up action
        {0xEA, 1},  // second layout: power-up action
        {0xF1, 2},  // head-close action
        {0x138, 4}, // printer language
        {0x193, 1}, // buzzer switch
        {0x194, 2}, // buzzer volume
        {0xCB, 8},  // density
        {0xCE, 2},  // paper sensor
        {0xEC, 1},  // reprint after error
        {0x1DA, 1}, // mileage switch
        {0x145, 1}, // DPL control codes
        {0x120, 1}, // positioning mode
    };
    for (auto [id, v] : bytes)
        p.setKey(id, le(v, 1));
    const std::pair<uint16_t, uint32_t> words[] = {
        {0xD2, 1180},    // maximum length, dots
        {0xD0, 0xFFFD},  // tear-off -3
        {0xCA, 4},       // speed
        {0x142, 38},     // code page
        {0xFD, 300},     // resolution
        {0x10B, 12},     // label detection depth
        {0x10C, 0xFFF6}, // black-mark detection depth -10
    };
    for (auto [id, v] : words)
        p.setKey(id, le(v, 2));
    // Text-command printers still take these few by key.
    if (!keys)
        for (uint16_t id : kKeysOfTextPrinters)
            p.setAnswerKey(id);
    loadZplDplPages(p);
    loadSecondPage(p);
    loadWifiPage(p);
    QByteArray customer("AB12");
    customer.resize(32, '\0');
    p.setKey(0x1B5, customer);
}

} // namespace sim
