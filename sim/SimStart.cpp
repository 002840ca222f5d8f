#include "sim/SimStart.h"

#include "sim/PrinterSim.h"
#include "sim/SimBytes.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"

namespace sim {

void loadPlainStart(PrinterSim& p) {
    loadDefaultState(p);
    loadStreamState(p);
    loadSettingsPrinter(p, p.generation() == 1 ? SettingsProfile::Gen1 : SettingsProfile::Gen2Ordinary);
    p.setAnswerKeys(true);
    // Code 1 is in the country code-page lists of most models (only the DOS
    // group names its pages by number, "1252").
    p.setText("code_page", "1");

    // Interface pages by key: Ethernet, Bluetooth, serial.
    p.setKey(0x64, le(0, 1));                          // DHCP off: the addresses below are the printer's
    p.setKey(0x65, QByteArray("\xC0\x00\x02\x0A", 4)); // 192.0.2.10
    p.setKey(0x66, QByteArray("\xFF\xFF\xFF\x00", 4)); // 255.255.255.0
    p.setKey(0x67, QByteArray("\xC0\x00\x02\x01", 4)); // 192.0.2.1
    p.setKey(0x71, QByteArray("\x02\x00\x00\x00\x00\x01", 6));
    p.setKey(0x88, le(9100, 2));
    p.setKey(0x68, text32("SIM-BT"));
    p.setKey(0x69, text32("0000"));
    p.setKey(0x6B, QByteArray("\x02\x00\x00\x00\x00\x0B", 6));
}

} // namespace sim
