/*
 * Decides whether a settings field travels by key or as a text command; a page passes its own
 * rule, and one matching test is enough for key.
 */
#include "settings/FieldProtocol.h"

#include "settings/SettingsContext.h"

const ProtocolRule& MainPageRule() {
    static const ProtocolRule r{{SpRole::KeyOnly, SpRole::SecondKeyLayout}, true};
    return r;
}
const ProtocolRule& ZplDplRule() {
    static const ProtocolRule r{{SpRole::KeyOnly}, true};
    return r;
}
const ProtocolRule& SerialBtRule() {
    static const ProtocolRule r{{SpRole::KeyOnly}, true};
    return r;
}
const ProtocolRule& EthernetRule() {
    static const ProtocolRule r{{SpRole::ParameterUnlock, SpRole::KeyOnly}, true};
    return r;
}
const ProtocolRule& WifiRule() {
    static const ProtocolRule r{{SpRole::ParameterUnlock}, false};
    return r;
}

Wire FieldProtocol(const SettingsContext& c, const ProtocolRule& rule) {
    if (c.generation == 1) return Wire::Key;
    for (const QString& role : rule.keyRoles)
        if (c.in(role)) return Wire::Key;
    // Example: generation 2, numericSwitch 1 and a model in no key role give Text under WifiRule
    // and Key under the other four rules.
    if (rule.numericSwitchCounts && c.numericSwitch == 1) return Wire::Key;
    return Wire::Text;
}
