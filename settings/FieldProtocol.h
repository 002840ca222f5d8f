#pragma once
// Which protocol a settings field goes by (the conversion of its value is
// printer/WireValue.h).
#include "printer/WireValue.h"

#include <QStringList>

struct SettingsContext;

// A page's rule: a field goes by text command when the generation is not 1,
// the model is in none of the key roles and (where it counts) the numeric
// switch is off; otherwise by key, with the access byte of the factory flag.
struct ProtocolRule {
    QStringList keyRoles;
    bool numericSwitchCounts = true;
};
const ProtocolRule& MainPageRule(); // key-only and second-key-layout models
const ProtocolRule& ZplDplRule();   // key-only model
const ProtocolRule& SerialBtRule(); // key-only model
const ProtocolRule& EthernetRule(); // parameter-unlock and key-only models
const ProtocolRule& WifiRule();     // parameter-unlock models; the numeric switch does not count

Wire FieldProtocol(const SettingsContext& c, const ProtocolRule& rule = MainPageRule());
