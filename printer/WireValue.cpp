/*
 * Turns the text of a list choice into what is sent: the text itself, or a number checked against
 * the field's width and sign. A number is parsed first, and only text that is no number is looked
 * up in a word table. Callers must test ok, because a refused value leaves the result at its
 * defaults.
 */
#include "printer/WireValue.h"

#include <QLocale>

// Keys are lower case because ToWireValue lowers the value before the look-up.
const QHash<QString, int>& SwitchWordNumbers() {
    // The numbers are those the value lists hold under the numeric rule.
    static const QHash<QString, int> words = {
        {"on", 1},         {"off", 0},        {"yes", 1},         {"no", 0},           {"sta", 2},
        {"ap", 1},         {"feed", 1},       {"calibration", 2}, {"none", 0},         {"gap", 2},
        {"black_mark", 1}, {"continuous", 0}, {"auto", 0},        {"transmissive", 1}, {"reflective", 2},
    };
    return words;
}

// The same word has different codes in the two layouts: "zpl" is 1 in the ordinary one and 2 in
// the second, so the flag must match the printer.
const QHash<QString, int>& PrinterLanguageCodes(bool secondKeyLayout) {
    static const QHash<QString, int> ordinary = {{"auto", 0}, {"zpl", 1},  {"epl", 2},
                                                 {"dpl", 3},  {"tspl", 4}, {"cpcl", 5}};
    static const QHash<QString, int> second = {{"tspl", 1}, {"zpl", 2}, {"epl", 3}, {"dpl", 4}};
    return secondKeyLayout ? second : ordinary;
}

WireValue ToWireValue(const WireField& field, Wire protocolUsed, const QString& listValue) {
    WireValue v;
    const QString value = listValue.trimmed();
    if (value.isEmpty()) return v;
    if (protocolUsed == Wire::Text) {
        v.ok = true;
        // Only the emptiness test uses the trimmed copy; the text goes out with its blanks.
        v.text = listValue;
        return v;
    }
    bool number = false;
    qlonglong n = QLocale::c().toLongLong(value, &number);
    if (!number) {
        const QHash<QString, int>& words = field.words ? *field.words : SwitchWordNumbers();
        const auto it = words.constFind(value.toLower());
        if (it == words.constEnd()) return v;
        n = it.value();
    }
    // A width other than 2 or 4 counts as one byte. One byte gives 0 to 255 unsigned or -128 to
    // 127 signed; the 64-bit arithmetic also holds the unsigned four-byte limit, 4294967295.
    const int bits = 8 * (field.width == 2 ? 2 : field.width == 4 ? 4 : 1);
    const qlonglong lo = field.isSigned ? -(qlonglong(1) << (bits - 1)) : 0;
    const qlonglong hi = field.isSigned ? (qlonglong(1) << (bits - 1)) - 1 : (qlonglong(1) << bits) - 1;
    if (n < lo || n > hi) return v;
    v.ok = true;
    v.number = n;
    v.text = QString::number(n);
    return v;
}
