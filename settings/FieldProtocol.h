#pragma once
// Which protocol a settings field goes by, and the one conversion of a list
// value into what that protocol sends.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

struct SettingsContext;

enum class Wire { Text, Key };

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

// A field as the wire sees it: the width and sign of its key value, and the
// words of its value list with the numbers the key protocol takes for them.
struct WireField {
    int width = 1; // bytes of the key value: 1, 2 or 4
    bool isSigned = false;
    const QHash<QString, int>* words = nullptr; // nullptr: the common switch words
};

struct WireValue {
    bool ok = false;
    int64_t number = 0; // key protocol
    QString text;       // text protocol: the word as the list holds it
};

// For the key protocol a number, or a switch word turned into its number, in
// the field's range; anything else is refused. For the text protocol the word.
WireValue ToWireValue(const WireField& field, Wire protocolUsed, const QString& listValue);

// Switch words of the main page's lists (on/off, yes/no, STA/AP, power-up,
// paper-sensor and sensor words) and their key numbers, case ignored.
const QHash<QString, int>& SwitchWordNumbers();
// Printer-language words and their codes of key 0x138.
const QHash<QString, int>& PrinterLanguageCodes(bool secondKeyLayout);
