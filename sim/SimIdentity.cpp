#include "sim/SimDefaults.h"

#include "sim/PrinterSim.h"
#include "sim/SimBytes.h"

namespace sim {

void loadIdentityState(PrinterSim& p) {
    // The text words of the identity ("model" and "printer" carry the model
    // name from the start).
    const std::pair<const char*, const char*> texts[] = {
        {"company", "SIM Labels"}, {"printer_name", "SIM Desk"}, {"lcd_model", "LCD-128"},
        {"tph_model", "3"},        {"sw_ether", "on"},           {"sw_com", "off"},
    };
    for (auto [w, v] : texts)
        p.setText(w, v);
    // The same values by key: 32-byte texts, the screen type byte and the
    // self-test mask (bit 0 Ethernet, bit 1 serial; the other bits unused).
    p.setKey(0x0003, text32("SIM Labels"));
    p.setKey(0x0004, text32("SIM Desk"));
    p.setKey(0x0006, text32("A-0001"));
    p.setKey(0x0008, text32(p.model().toLatin1()));
    p.setKey(0x000B, text32("LCD-128"));
    p.setKey(0x00A6, text32("Line 1"));
    p.setKey(0x0102, text32("SIM Heads"));
    p.setKey(0x01DC, QByteArray(1, '\x01'));
    p.setKey(0x01F5, QByteArray("\x01\x00\x00\x00", 4));
}

} // namespace sim
