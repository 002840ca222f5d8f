#pragma once
// The one conversion of a list value into what the protocol actually used
// sends: a number in the field's range for the binary key protocol, the word
// for a text command. A value the conversion refuses is not sent.
#include <QHash>
#include <QString>
#include <cstdint>

enum class Wire { Text, Key };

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
