#include "tools/PrinterStatus.h"

#include <cmath>

namespace {

struct StatusBit {
    int bit;
    const char* a; // generation 1
    const char* b; // other models
    const char* c; // FTNNo_ZdzccdType1 and the legacy-text list
};

// nullptr: the list does not report that bit; "" stands for "PState<bit>".
constexpr StatusBit kStatusBits[] = {
    {1, "", "", ""},
    {3, "", "", ""},
    {4, "Lang_PState_Printing", nullptr, nullptr},
    {5, "", "", ""},
    {6, "", "", ""},
    {7, "", "", ""},
    {8, "Lang_PState_LabelCalibrating", "", nullptr},
    {9, "", "", ""},
    {11, "Lang_PState_MemoryWriteError", nullptr, nullptr},
    {12, "Lang_PState_LabelSeizing", nullptr, nullptr},
    {13, "", "", ""},
    {14, "Lang_PState_RibbonNearEnd", nullptr, "Lang_PState_WifiUnLink"},
    {15, "Lang_PState_PaperNearEnd", nullptr, nullptr},
    {16, "", "", ""},
    {20, "", nullptr, nullptr}, // generation 1, status-bit-20 list only
    {21, "Lang_PState_MotorWrong", nullptr, nullptr},
    {26, "", "", ""},
    {29, "", nullptr, nullptr},
};

} // namespace

QStringList PrinterStatusKeys(const QByteArray& bytes, const StatusFacts& facts) {
    QStringList keys;
    const int known = std::min<int>(int(bytes.size()), 4) * 8;
    for (const StatusBit& s : kStatusBits) {
        if (s.bit >= known) continue;
        const char* key = facts.generation == 1 ? s.a : facts.listC ? s.c : s.b;
        if (!key) continue;
        if (s.bit == 20 && !(facts.generation == 1 && facts.reportBit20)) continue;
        const bool set = (uint8_t(bytes[s.bit / 8]) >> (s.bit % 8)) & 1;
        if (set) continue; // active-low
        keys << (*key ? QString::fromLatin1(key) : QStringLiteral("PState%1").arg(s.bit));
    }
    return keys;
}

QString DecodePrinterStatus(const QByteArray& bytes, const StatusFacts& facts,
                            const std::function<QString(const QString&)>& textOf, const QString& readError) {
    // A cut answer proves nothing about the printer, neither a condition nor "ready".
    if (bytes.size() < 5) return readError;
    QStringList lines;
    for (const QString& key : PrinterStatusKeys(bytes, facts))
        lines << textOf(key);
    if (lines.isEmpty()) lines << textOf(QStringLiteral("PState0"));
    return lines.join(QStringLiteral("\r\n"));
}

QString FormatFloat00(double v) {
    const double r = std::round(v * 100.0) / 100.0;
    QString s = QString::number(r, 'f', 2);
    if (s == QLatin1String("-0.00")) s = QStringLiteral("0.00");
    return s;
}

namespace {

// A counter holds a 64-bit whole number: a text that is no finite number, or
// one beyond that range (a garbled answer), has no count to show.
bool counterValue(const QString& text, double& v) {
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    return ok && std::isfinite(v) && std::fabs(v) < kLimit;
}

} // namespace

bool FormatCount(const QString& text, QString& shown) {
    double v = 0;
    if (!counterValue(text, v)) return false;
    const double n = std::trunc(v);
    if (n < 1000) {
        shown = text;
        shown.replace(QLatin1Char('.'), QLatin1Char(','));
    } else {
        shown = QString::number(qlonglong(n));
    }
    return true;
}

bool FormatMileage(const QString& answer, const MileageFacts& facts, QString& shown) {
    double v = 0;
    if (!counterValue(answer, v)) return false;
    if (facts.generation1) {
        if (!facts.unitMm) v = std::nearbyint(v / 25.4); // halves to even (default rounding mode)
        shown = FormatFloat00(v / 1000.0);
        return true;
    }
    const QString s = FormatFloat00(v * 2.54 / 100.0);
    if (facts.altCounter) return FormatCount(s, shown);
    shown = s;
    return true;
}
