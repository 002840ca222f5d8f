#include "sim/SimDefaults.h"

#include "sim/PrinterSim.h"
#include "sim/SimBytes.h"
#include "sim/SimFiles.h"

namespace sim {

void loadDefaultState(PrinterSim& p) {
    // Text protocol: plain values, a few fixed-size answers.
    const std::pair<const char*, const char*> texts[] = {
        {"version", "V1.0.12"},
        {"serial_no", "SIM0000001"},
        {"dpi", "203"},
        {"density", "8"},
        {"speed", "4"},
        {"print_mode", "tear_off"},
        {"media_sensor", "gap"},
        {"ppl", "zpl"},
        {"com_baud", "9600"},
        {"com_parity", "none"},
        {"com_wordlength", "8"},
        {"com_stopbits", "1"},
        {"com_flow", "none"},
        {"bt_name", "SIM-BT"},
        {"bt_switch", "on"},
        {"eth_dhcp", "on"},
        {"eth_ip", "192.0.2.10"},
        {"eth_mask", "255.255.255.0"},
        {"eth_gateway", "192.0.2.1"},
        {"eth_mac", "02:00:00:00:00:01"},
        {"wlan_ssid", "sim-net"},
        {"wlan_dhcp", "on"},
        {"wlan_switch", "off"},
        {"code_page", ""},
        {"mileage", "120"},
        {"cutter_cnt", "7"},
        {"get_counter cut", "7"},
        {"get_counter heat", "12340"},
        {"mileage_reset", "35"},
        {"customer_version", "C1.0.3"},
        {"control_codes", "standard"},
        {"buzzer", "on"},
        {"label_width", "100"},
        {"paper_width", "100"},
        {"paper_height", "60"},
        {"max_length", "1000"},
        {"tear_off", "0"},
        {"darkness", "15"},
        {"bt_pwd", "0000"},
        {"bt_mac", "02:00:00:00:00:0B"},
        {"eth_ip_v6", "fe80::10"},
        {"eth_subnet_length_v6", "64"},
        {"eth_gateway_v6", "fe80::1"},
    };
    for (auto [w, v] : texts)
        p.setText(w, v);
    // The firmware line tells the generation: never contradict the one the printer runs.
    p.setText("printer_version", p.generation() == 1 ? "V20.1.3" : "V10.1.3");
    // Words of the device object: interface switches, Bluetooth details, display language.
    const std::pair<const char*, const char*> device[] = {
        {"eth_switch", "on"},   {"ethernet_switch", "on"},     {"wlan_key_require", "on"},
        {"bt_svcmask", "0x1f"}, {"bt_get_version", "v5.0.b2"}, {"display_language", "V00"},
    };
    for (auto [w, v] : device)
        p.setText(w, v);
    // Every status bit set: no condition (the bits are active-low).
    p.setText("printer_status", QByteArray(5, '\xFF'));
    // The byte that follows do "clr_param_zone" (factory or user settings).
    p.setRawAfterDo("clr_param_zone", 1);
    QByteArray codePage = "1252";
    codePage.resize(56, '\0');
    p.setText("code_page", codePage);
    p.setText("pack_length", le(4096, 4));

    // Key protocol: a value of the parameter's size for every id the program uses.
    for (uint16_t id :
         {1, 3, 4, 6, 8, 11, 166, 258, 514, 104, 122, 123, 124, 125, 160, 161, 317, 318, 319, 437})
        p.setKey(id, text32("SIM" + QByteArray::number(id)));
    p.setKey(105, text32("0000")); // the Bluetooth PIN: four characters, as the text word's
    for (uint16_t id : {101, 102, 103, 157, 128, 129, 133, 134, 154, 155, 108})
        p.setKey(id, le(0xC0000200u + id, 4));
    for (uint16_t id : {113, 107, 147})
        p.setKey(id, QByteArray("\x02\x00\x00\x00\x00", 5) + char(id));
    for (uint16_t id : {136, 202, 203, 204, 207, 210, 253, 315, 316, 322, 337, 240})
        p.setKey(id, le(id == 253 ? 203 : 4, 2));
    p.setKey(501, le(0, 4));
    for (uint16_t id : {100, 106, 109, 110, 111, 112, 114, 120, 121, 130, 131, 132, 138, 159, 205, 206,
                        208, 209, 213, 234, 236, 241, 242, 256, 259, 262, 267, 268, 288, 312, 313, 314,
                        325, 403, 404, 410, 434, 436, 442, 444, 461, 462, 463, 464, 467, 474, 476})
        p.setKey(id, le(1, 1));
    loadDialogState(p);
    loadWirelessState(p);
    loadIdentityState(p);
    loadFilesState(p);
}

} // namespace sim
