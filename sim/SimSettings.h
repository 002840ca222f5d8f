#pragma once
// Printers of the settings pages: the words and parameter ids of the main
// page, the printer language and the code page, with values that read back
// as a plausible page, in the generations the program meets.
#include <QByteArray>
#include <cstdint>

namespace sim {
class PrinterSim;

enum class SettingsProfile {
    Gen2Ordinary,    // text commands
    Gen1,            // key parameters, "V20" firmware, 300 dpi
    VersionQueryV10, // a version-query model whose "V10" firmware speaks text commands
    UnlockReduced,   // key parameters, for factory runs of the unlock and reduced-settings models
};

// Loads the profile's values on top of the defaults (call loadDefaultState first).
void loadSettingsPrinter(PrinterSim& printer, SettingsProfile profile);

// A printer that keeps its Wi-Fi key to itself: the key ids answer 32 zero
// bytes, "wlan_key" an empty text.
void hideWifiKeys(PrinterSim& printer);

// The 56-byte answer to "nfc_ribbon_info" with the remaining ribbon length at bytes 52 to 55.
QByteArray nfcRibbonInfo(uint32_t remaining);

// Key ids the text-command printers still answer by key.
inline constexpr uint16_t kKeysOfTextPrinters[] = {0xCD, 0x10B, 0x10C, 0x120, 0x1B5, 0x13A, 0x13C, 0xCF};
} // namespace sim
