/*
 * Converts settings values between the page unit and printer dots, and decides what an edit
 * accepts and what may be sent. The conversions parse a text into an exact fraction and calculate
 * in integers, so binary floating point cannot shift a rounding. FieldValidator judges characters
 * and length while the user types, whereas ClampRangeFor and InRange judge the finished number.
 * CheckParamsBeforeSet brings these together: it runs the groups of checks chosen by a bit mask
 * and stops at the first refusal.
 */
#include "settings/ValueChecks.h"

#include "catalog/mdlFtnTable.h"
#include "settings/NetAddress.h"
#include "settings/SettingsContext.h"
#include "settings/WifiPage.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace {

using Int = __int128;

// A decimal text as an exact fraction: num / 10^scale.
struct Decimal {
    // "-1.25" is held as num -125 with scale 2.
    Int num = 0;
    int scale = 0;
};

// Takes an optional sign, digits and one point, so "5." and ".5" are numbers but a lone "." or "-"
// is not. The caller's Decimal is written only on success.
bool parseExact(const QString& text, Decimal& d) {
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const QString whole = m.captured(2), frac = m.captured(3);
    if (whole.isEmpty() && frac.isEmpty()) return false;
    // Leading zeros count towards the 18 digits. The limit keeps num below 10^18, which leaves
    // room in 128 bits for the factors applied later, such as 254 and 236 in BbB.
    if (whole.size() + frac.size() > 18) return false;
    Int n = 0;
    for (QChar ch : whole + frac)
        n = n * 10 + (ch.unicode() - '0');
    d.num = m.captured(1) == QLatin1String("-") ? -n : n;
    d.scale = int(frac.size());
    return true;
}

Int pow10(int k) {
    Int p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

// num / den, halves to the even neighbour (den > 0).
Int divHalfEven(Int num, Int den) {
    // The rounding works on the magnitude, so negative values mirror positive ones. 5/2 has
    // quotient 2 and an exact half left over, and stays 2 because 2 is even; 7/2 goes from 3 to 4;
    // -5/2 gives -2.
    const bool neg = num < 0;
    const Int a = neg ? -num : num;
    Int q = a / den;
    const Int r = a % den;
    if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
    return neg ? -q : q;
}

// Dots per ten millimetres at a resolution text, and whether the result is truncated.
Int dotsPerTenMm(const QString& dpi, bool* truncate) {
    *truncate = false;
    if (dpi == QLatin1String("300")) return 118;
    if (dpi == QLatin1String("600")) return 236;
    *truncate = true;
    // Any other resolution text, "203" included, counts as 8 dots per millimetre. The factor is
    // held times ten so that 11.8 and 23.6 stay whole numbers.
    return 80;
}

// The sign is written separately because the whole part of a small negative value is 0 and would
// lose it: -5 becomes "-0.05".
QString hundredths(Int h) {
    const bool neg = h < 0;
    const Int a = neg ? -h : h;
    return QStringLiteral("%1%2.%3")
        .arg(neg ? QStringLiteral("-") : QString())
        .arg(qlonglong(a / 100))
        .arg(qlonglong(a % 100), 2, 10, QLatin1Char('0'));
}

} // namespace

// Takes a snapshot of the context, so a rule must be built again after the unit or resolution
// changes.
UnitRule UnitRule::of(const SettingsContext& c) {
    UnitRule u;
    u.inch = c.inch();
    u.dpi = c.dpiText;
    u.unchanged = c.has(QString::fromLatin1(FTNNo_ZdzccdType1));
    return u;
}

// Shares parseExact's grammar and its limit of 18 digits; value keeps its old content on failure.
bool ParseDecimal(const QString& text, double& value) {
    Decimal d;
    if (!parseExact(text, d)) return false;
    value = double(d.num) / double(pow10(d.scale));
    return true;
}

// At most 18 digits always fit a long long, so toLongLong cannot overflow here. A fraction such as
// "12.0" is refused, and value is then left alone.
bool ParseInteger(const QString& text, long long& value) {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return false;
    value = t.toLongLong();
    return true;
}

// An empty text succeeds with empty dots, so callers that need a number must test for that
// themselves. For example "25" millimetres at 203 gives 25 * 80 / 10 = 200 dots, and "1" inch at
// 300 gives 254 * 118 / 100 = 299.72, rounded to 300.
bool BbB(const QString& textIn, const UnitRule& u, QString& dots) {
    const QString text = textIn; // dots may be the same string
    dots.clear();
    if (text.isEmpty()) return true;
    Decimal d;
    if (!parseExact(text, d)) return false;
    // The text is passed on as typed, fraction included, but only after it has parsed as a number.
    if (u.unchanged) {
        dots = text;
        return true;
    }
    // millimetres = num / den
    Int num = d.num, den = pow10(d.scale);
    // One inch is 25.4 mm; multiplying by 254 and dividing by 10 keeps the fraction exact.
    if (u.inch) {
        num *= 254;
        den *= 10;
    }
    bool truncate = false;
    const Int per10 = dotsPerTenMm(u.dpi, &truncate);
    // The 8 dots per millimetre of other resolutions are exact; both round.
    dots = QString::number(qlonglong(divHalfEven(num * per10, den * 10)));
    return true;
}

// Goes through whole millimetres even when the page shows inches. At 203, 100 dots are 12.5 mm and
// are cut to 12; at 300 they are 8.47 mm and are rounded to 8.
bool CcC(const QString& dotsIn, const UnitRule& u, QString& text) {
    const QString dotsText = dotsIn; // text may be the same string
    text.clear();
    if (dotsText.isEmpty()) return true;
    Decimal d;
    if (!parseExact(dotsText, d)) return false;
    if (u.unchanged) {
        text = dotsText;
        return true;
    }
    bool truncate = false;
    const Int per10 = dotsPerTenMm(u.dpi, &truncate);
    const Int num = d.num * 10, den = pow10(d.scale) * per10;
    const Int mm = truncate ? num / den : divHalfEven(num, den);
    if (!u.inch) {
        text = QString::number(qlonglong(mm));
        return true;
    }
    // mm * 1000 / 254 is the length in hundredths of an inch. Since mm is already whole, 203 dots
    // at 203 become 25 mm and then "0.98", so a round trip through dots need not return the same
    // inches.
    text = hundredths(divHalfEven(mm * 1000, 254));
    return true;
}

// Text that is empty or no number comes back unchanged, so a unit switch does not wipe it. "100"
// gives 100000 / 254 = 393.7, shown as "3.94".
QString MillimetresToInches(const QString& text) {
    Decimal d;
    if (text.isEmpty() || !parseExact(text, d)) return text;
    return hundredths(divHalfEven(d.num * 1000, pow10(d.scale) * 254));
}

// The result is whole millimetres: "3.94" is 100.076 and gives "100", and "0.01" gives "0".
QString InchesToMillimetres(const QString& text) {
    Decimal d;
    if (text.isEmpty() || !parseExact(text, d)) return text;
    return QString::number(qlonglong(divHalfEven(d.num * 254, pow10(d.scale) * 10)));
}

// ---------------------------------------------------------------- clamps

std::optional<ClampRange> ClampRangeFor(const QString& edit, const SettingsContext& c) {
    // Ranges are whole-number and clamped unless the call says otherwise.
    auto fixed = [](double lo, double hi, bool decimal = false) {
        return std::optional<ClampRange>(ClampRange{lo, hi, decimal, true});
    };
    if (edit == QLatin1String("txtDensity")) return fixed(c.densityMin, c.densityMax);
    if (edit == QLatin1String("txtZLabelTop")) return fixed(-120, 120);
    // The order matters for a model found in several lists: the exemption, asked by combo text,
    // comes first, and the wide range also needs generation 1.
    if (edit == QLatin1String("txtTearOff")) {
        if (c.listHas(SpRole::TearOffExempt, c.comboText)) return ClampRange{0, 0, false, false};
        if (c.generation == 1 && c.in(SpRole::WideTearOff)) return fixed(-400, 400);
        if (c.in(SpRole::NarrowTearOff)) return fixed(-60, 60);
        if (c.in(SpRole::LongTearOff)) return fixed(-80, 500);
        return fixed(-120, 120);
    }
    if (edit == QLatin1String("txtZLeftPosition")) return fixed(-9999, 9999);
    if (edit == QLatin1String("txtl2Density")) return fixed(1, 5);
    if (edit == QLatin1String("txtDetectNumber")) return fixed(2, 10);
    if (edit == QLatin1String("txt2BuzzerVolume")) return fixed(0, 3);
    if (edit == QLatin1String("txtQRCodeYOffset") || edit == QLatin1String("txtBlackMarkDetectDepth") ||
        edit == QLatin1String("txtLabelDetectDepth"))
        return fixed(-32768, 32767);
    // Both offsets share one chain, where the first matching list sets the radius. They differ in
    // the list asked for 50 and in the O4 radius, 832 across against 90 down.
    const bool horizontal = edit == QLatin1String("txt2HorizontalOffset");
    if (horizontal || edit == QLatin1String("txt2VerticalOffset")) {
        double r = 30;
        if (c.in(SpRole::SerialNumber))
            r = 90;
        else if (c.in(SpRole::OffsetO1))
            r = 15;
        else if (c.in(horizontal ? SpRole::OffsetO2 : SpRole::OffsetO2Vertical))
            r = 50;
        else if (c.in(SpRole::OffsetO3))
            r = 15;
        else if (c.in(SpRole::OffsetO4))
            r = horizontal ? 832 : 90;
        else if (c.in(SpRole::OffsetO5))
            r = 80;
        // The radius applies on both sides of zero, so 30 means -30 to 30, fractions allowed.
        return fixed(-r, r, true);
    }
    if (edit == QLatin1String("txt2HeatTime")) return fixed(50, 150, true);
    if (edit == QLatin1String("txt2PrintHeight")) return fixed(0, 165, true);
    if (edit == QLatin1String("txtport")) return fixed(1, 65535);
    if (edit == QLatin1String("txt2PaperHeight") || edit == QLatin1String("txtRFIDMilleage"))
        return ClampRange{0, 0, false, false};
    // No value means the edit has no rule at all, which differs from a range whose clamp is false.
    return std::nullopt;
}

namespace {
// Whole values are shown without decimals and others with two, so 30 gives "30" and 2.5 gives
// "2.50".
QString numberText(double v) {
    return v == std::floor(v) ? QString::number(qlonglong(v)) : QString::number(v, 'f', 2);
}
} // namespace

// An empty text is not a number and fails, so callers that allow empty edits must skip them first.
// With clamp false the bounds are ignored, but the text must still parse in the range's kind.
bool InRange(const QString& textIn, const ClampRange& r) {
    const QString text = textIn.trimmed();
    double v = 0;
    if (r.decimal) {
        if (!ParseDecimal(text, v)) return false;
    } else {
        long long n = 0;
        if (!ParseInteger(text, n)) return false;
        v = double(n);
    }
    return !r.clamp || (v >= r.min && v <= r.max);
}

// The unit follows the upper bound only, since the sentence names it once.
QString RangeRefusal(const SettingsContext& c, const QString& caption, const ClampRange& r,
                     const QString& unit) {
    QString high = numberText(r.max);
    if (!unit.isEmpty()) high += QLatin1Char(' ') + unit;
    return FormatLangText(c.text(QStringLiteral("Lang_Word_ValueTakes")), {caption, numberText(r.min), high});
}

// Used for limits known in dots but shown in the page unit. In inches at 203, a high of 32767 dots
// is 161.2549 inches; it is lowered to "161.25", which converts back to 32766 and so still fits.
std::pair<QString, QString> UnitRangeOfDots(long long low, long long high, const UnitRule& u) {
    if (u.unchanged) return {QString::number(low), QString::number(high)};
    bool truncate = false;
    const double perMm = double(dotsPerTenMm(u.dpi, &truncate)) / 10.0;
    // Inward to the step the edit shows, so that both ends convert back inside.
    const double step = u.inch ? 0.01 : 1.0, scale = u.inch ? 25.4 : 1.0;
    auto inward = [&](long long dots, bool up) {
        // v counts display steps, not units. The 1e-9 keeps a value that is whole but for
        // floating-point error from being moved a full step inward.
        double v = double(dots) / perMm / scale / step;
        v = up ? std::ceil(v - 1e-9) : std::floor(v + 1e-9);
        for (;;) { // halves of a dot round to even: step in until the end converts back inside
            QString text = u.inch ? QString::number(v * step, 'f', 2) : QString::number(qlonglong(v));
            QString back;
            long long n = 0;
            // A text that does not convert back to a whole number ends the loop, as further steps
            // could not be judged.
            if (!BbB(text, u, back) || !ParseInteger(back, n)) return text;
            if (up ? n >= low : n <= high) return text;
            v += up ? 1 : -1;
        }
    };
    return {inward(low, true), inward(high, false)};
}

// ---------------------------------------------------------------- validators

FieldValidator::FieldValidator(InputKind kind, std::function<bool()> decimalPoint, QObject* parent,
                               int maxChars)
    : QValidator(parent), m_kind(kind), m_decimalPoint(std::move(decimalPoint)), m_maxChars(maxChars) {
    // Without a QLineEdit parent or a positive limit, m_shown stays empty and nothing is tracked.
    // Otherwise it follows textChanged, so during validation it still holds the text from before
    // the change.
    auto* edit = qobject_cast<QLineEdit*>(parent);
    if (!edit || maxChars <= 0) return;
    m_shown = edit->text();
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown = text; });
}

int TakeCharLimit(QLineEdit* edit) {
    static const char kLimit[] = "charLimit";
    // Later calls must read the property: the edit's own maximum has been raised to 32767 by then
    // and would look like no limit.
    if (edit->property(kLimit).isValid()) return edit->property(kLimit).toInt();
    const int limit = edit->maxLength() < 32767 ? edit->maxLength() : 0;
    edit->setProperty(kLimit, limit);
    edit->setMaxLength(32767);
    return limit;
}

// Reads the limit without moving it, so it works both before and after TakeCharLimit.
int CharLimitOf(const QLineEdit* edit) {
    const QVariant limit = edit->property("charLimit");
    if (limit.isValid()) return limit.toInt();
    return edit->maxLength() < 32767 ? edit->maxLength() : 0;
}

// Returns Acceptable or Invalid and never Intermediate, so unfinished input such as "" or "-"
// counts as acceptable. Whether the text is a usable number is left to the later checks.
QValidator::State FieldValidator::validate(QString& input, int&) const {
    auto matches = [&](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(input).hasMatch() ? Acceptable
                                                                                        : Invalid;
    };
    // Asked on each validation, so a change of unit takes effect at once. Without a callback no
    // point is accepted.
    const bool point = m_decimalPoint && m_decimalPoint();
    // With a limit of 20 and 30 characters shown, 29 are accepted and 31 refused; once 29 are
    // shown, 30 are refused too.
    if (m_maxChars > 0 && input.size() > std::max<qsizetype>(m_maxChars, m_shown.size())) return Invalid;
    switch (m_kind) {
    case InputKind::Unsigned:
        return matches("^[0-9]*$");
    case InputKind::Signed:
        return matches("^-?[0-9]*$");
    case InputKind::Decimal:
        return point ? matches("^[0-9]*(\\.[0-9]*)?$") : matches("^[0-9]*$");
    case InputKind::SignedDecimal:
        return point ? matches("^-?[0-9]*(\\.[0-9]*)?$") : matches("^-?[0-9]*$");
    case InputKind::HexByte:
        return matches("^[0-9A-Fa-f]{0,2}$");
    case InputKind::Pin: // its four characters are the edit's length
        return matches("^[0-9A-Za-z]*$");
    case InputKind::Alnum:
        return matches("^[0-9A-Za-z]*$");
    case InputKind::Any:
        return Acceptable;
    case InputKind::Printable:
        for (QChar ch : input)
            if (ch.unicode() < 32 || ch.unicode() > 126) return Invalid;
        return Acceptable;
    case InputKind::Octet:
        // The pattern caps the text at three digits before toInt reads it. "255" passes, as does
        // "007", and "256" is refused.
        if (matches("^[0-9]{0,3}$") == Invalid) return Invalid;
        return input.isEmpty() || input.toInt() <= 255 ? Acceptable : Invalid;
    }
    return Invalid;
}

// The name decides only for the tear-off. For other edits the answer is simply inch, and the
// validator uses it just for its two decimal kinds.
bool TakesDecimalPoint(const QString& edit, bool inch, bool tearOffInUnits) {
    return inch && (edit != QLatin1String("txtTearOff") || tearOffInUnits);
}

const QList<QPair<QString, InputKind>>& EditInputKinds() {
    // Built once on the first call; later calls return the same list, so the reference stays
    // valid.
    static const QList<QPair<QString, InputKind>> kinds = [] {
        QList<QPair<QString, InputKind>> k;
        auto put = [&](InputKind kind, std::initializer_list<const char*> names) {
            for (const char* n : names)
                k.append({QString::fromLatin1(n), kind});
        };
        put(InputKind::Unsigned, {"txtDensity", "txtl2Density", "txt2BuzzerVolume", "txtDetectNumber",
                                  "txt2HeatTime", "txtport", "txtZLabelTop", "txtRFIDMilleage"});
        put(InputKind::Signed,
            {"txtQRCodeYOffset", "txtBlackMarkDetectDepth", "txtLabelDetectDepth", "txtZLeftPosition"});
        put(InputKind::Decimal, {"txtMaxiMumLen", "txtZPrintWidth", "txtDLabelWidth", "txt2PrintHeight",
                                 "txt2PaperHeight", "txt2PageWidth"});
        put(InputKind::SignedDecimal,
            {"txtTearOff", "txtDColumnOffse", "txtDRowOffset", "txt2HorizontalOffset", "txt2VerticalOffset"});
        put(InputKind::Pin, {"txtBTPWD"});
        put(InputKind::Any, {"txtBTName"});
        put(InputKind::Alnum, {"txtSN"});
        put(InputKind::Printable, {"txtWPWD"});
        // Numbered edits get one entry per part, "txtIP1" to "txtIP4". The plain "txtSN" above is
        // a different name from "txtSN1" and keeps its own kind.
        for (const char* prefix : {"txtIP", "txtSN", "txtGate", "txtdns", "txtWIP", "txtWSN", "txtWGate"})
            for (int i = 1; i <= 4; ++i)
                k.append({QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i), InputKind::Octet});
        for (const char* prefix : {"txtBT_MAC", "txtIP_MAC", "txtWMAC"})
            for (int i = 1; i <= 6; ++i)
                k.append({QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i), InputKind::HexByte});
        return k;
    }();
    return kinds;
}

// ---------------------------------------------------------------- checks before a write

bool CheckWifiApPassword(const PreSetForm& f, const SettingsContext& c, QString& text) {
    // Cleared first, so text is empty whenever the result is true. A refusal needs the feature
    // key, the access-point mode shown and no password choice made, which is an item below 0.
    text.clear();
    if (c.has(QString::fromLatin1(FTNNo_wlan_key_require_1)) && f.wifiMode == f.apModeCaption &&
        f.apPwdNeeded < 0) {
        text = c.text(QStringLiteral("Lang_All_00010014_11"))
                   .replace(QStringLiteral("{0}"), c.text(QStringLiteral("Lang_All_00210128_15")));
        return false;
    }
    return true;
}

// The order of the checks decides which message the user sees when several values are wrong. The
// key and PIN are copied in first, so a page whose checks are not selected gets them back
// unchanged.
PreSetResult CheckParamsBeforeSet(const PreSetForm& f, const SettingsContext& c, unsigned checks) {
    PreSetResult r;
    r.btPwd = f.btPwd;
    r.wifiKey = f.wifiKey;
    // Marks the shared result and returns a copy, which also carries any trimming done so far.
    auto fail = [&](const QString& text) {
        r.ok = false;
        r.message = text;
        return r;
    };
    auto fmt = [&](const char* key, const QStringList& args) {
        return FormatLangText(c.text(QString::fromLatin1(key)), args);
    };
    long long n = 0;
    const bool mainPage = checks & MainPageChecks;
    // The maximum length of the models that keep it a whole number.
    if (mainPage && c.has(QString::fromLatin1(FTNNo_ZdzccdfwType1)) && !ParseInteger(f.maxLen, n))
        return fail(c.text(QStringLiteral("Lang_MaxiMumLen_IsNotNum")));
    // The density, within the model's range.
    const bool reduced = c.in(SpRole::ReducedSettings);
    // An empty density is refused too, because InRange needs a number. Models with reduced
    // settings skip this check and the number checks further down.
    if (mainPage && !reduced) {
        const ClampRange density{double(c.densityMin), double(c.densityMax), false, true};
        if (!InRange(f.density, density)) return fail(RangeRefusal(c, f.densityCaption, density));
    }
    // The sensor choice that goes with the paper sensor.
    if (mainPage && c.has(QString::fromLatin1(FTNNo_PaperSensor_Check1))) {
        // An index of -1 means there is no such item to compare with, and that part of the rule is
        // dropped. Gap paper requires the transmissive sensor, any other paper the reflective one.
        if (f.gapIdx != -1 && f.paperSensor == f.gapIdx) {
            if (f.transmissiveIdx != -1 && f.sensorSelect != f.transmissiveIdx)
                return fail(c.text(QStringLiteral("Lang_PaperGap_SensorSTransmissive")));
        } else if (f.reflectiveIdx != -1 && f.sensorSelect != f.reflectiveIdx) {
            return fail(c.text(QStringLiteral("Lang_PaperBlackOrContinuous_SensorSReflective")));
        }
    }
    // The Bluetooth name and PIN as the printer takes them, then the PIN's length.
    if ((checks & BluetoothChecks) && !f.btRefused.isEmpty()) return fail(f.btRefused);
    if ((checks & BluetoothChecks) && c.has(QString::fromLatin1(FTNNo_Bluetooth_0_Pwd))) {
        r.btPwd = f.btPwd.trimmed();
        // An empty PIN passes; otherwise exactly four characters must remain after trimming.
        if (!r.btPwd.isEmpty() && r.btPwd.size() != 4) return fail(fmt("Lang_Word_BtPwd_IsNotValid", {"4"}));
    }

    // Network and Wi-Fi may not both be on.
    if ((checks & SwitchChecks) && c.has(QString::fromLatin1(FTNNo_NetOrWifiSwitchOn__Type1)) &&
        f.netSwitchVisible && f.wifiSwitchVisible && f.netSwitch == f.openCaption &&
        f.wifiSwitch == f.openCaption)
        return fail(c.text(QStringLiteral("Lang_Word_NetOrWifiSwitchOn")));
    if (checks & WifiKeyChecks) {
        // The Wi-Fi key's length.
        r.wifiKey = f.wifiKey.trimmed();
        // An empty key passes. Otherwise the trimmed length must be 8 to 20: 7 and 21 characters
        // are refused, 8 and 20 accepted.
        if (!r.wifiKey.isEmpty() && r.wifiKey.size() < 8) return fail(fmt("Lang_Word_WifiPwdLenMin", {"8"}));
        if (r.wifiKey.size() > kWifiKeyMaxChars)
            return fail(fmt("Lang_Word_WifiPwdLenMax", {QString::number(kWifiKeyMaxChars)}));
        // The key and, by key, the name go to the mode shown: without one they could not go out.
        if (!f.wifiModeShown) {
            // Both the flag and a key that would go out are needed, so a page without a mode is
            // not blocked by a key nobody touched.
            if (f.wifiKeyFlag && f.wifiKeyGoes)
                return fail(fmt("Lang_Word_NeedsWorkMode", {f.wifiKeyCaption, f.wifiModeCaption}));
            if (f.wifiNameFlag && f.wifiNameByKey && f.wifiNameGoes)
                return fail(fmt("Lang_Word_NeedsWorkMode", {f.wifiNameCaption, f.wifiModeCaption}));
        }
        // The access point's password choice.
        QString apText;
        if (!CheckWifiApPassword(f, c, apText)) return fail(apText);
        // The name by key must fit its 32 bytes once coded.
        if (const QString t = WifiNameTooLong(c, f.wifiName, f.wifiMode, f.wifiNameFlag); !t.isEmpty())
            return fail(t);
        if (const QString t = WifiNameNotEncodable(c, f.wifiName, f.wifiMode, f.wifiNameFlag); !t.isEmpty())
            return fail(t);
    }

    // Values the main page's writer turns into numbers.
    if (mainPage && !reduced) {
        const UnitRule unit = UnitRule::of(c);
        // Bounds the dots to a signed 16-bit number. It also catches a fraction that BbB passed on
        // unchanged for models that keep their numbers.
        auto word16 = [&](const QString& dots) {
            long long v = 0;
            return ParseInteger(dots, v) && v >= -32768 && v <= 32767;
        };
        QString dots;
        // An empty maximum length is skipped here; only the whole-number check at the top refuses
        // one.
        if (f.maxLenFlag && !f.maxLen.trimmed().isEmpty() &&
            (!BbB(f.maxLen.trimmed(), unit, dots) || !word16(dots)))
            return fail(FormatLangText(c.text(QStringLiteral("Lang_Word_ValueTakes")),
                                       {f.maxLenCaption, f.maxLenRangeLow, f.maxLenRangeHigh}));
        if (f.tearOffFlag && !c.in(SpRole::NoTearOffWrite) && !f.tearOff.trimmed().isEmpty()) {
            // Without a clamped range the signed 16-bit limits stand in. The decimal flag follows
            // inUnits rather than the table, because only a tear-off kept in the page unit may
            // hold a fraction.
            const std::optional<ClampRange> range = ClampRangeFor(QStringLiteral("txtTearOff"), c);
            const bool inUnits = c.in(SpRole::TearOffInUnits);
            ClampRange shown{-32768, 32767, inUnits, true};
            if (range && range->clamp) shown = ClampRange{range->min, range->max, inUnits, true};
            dots = f.tearOff.trimmed();
            // The order matters: the range is tested on the typed text, then BbB overwrites dots
            // with the converted value, and word16 tests that. In inches at 203, "1.5" is compared
            // with the range as 1.5 and then becomes 305 dots.
            const bool ok = InRange(dots, shown) && (!inUnits || BbB(dots, unit, dots)) && word16(dots);
            if (!ok) return fail(RangeRefusal(c, f.tearOffCaption, shown, f.tearOffUnit));
        }
    }
    if (checks & AddressChecks) {
        // Empty octets are let through, so a partly filled address is not refused here. The
        // message names the group's caption, not the single edit.
        for (const auto& [caption, octets] : f.addresses)
            for (const QString& o : octets)
                if (!o.trimmed().isEmpty() && !IsOctet(o.trimmed()))
                    return fail(RangeRefusal(c, caption, ClampRange{0, 255, false, true}));
        const QString port = f.port.trimmed();
        if (!port.isEmpty() && !InRange(port, ClampRange{1, 65535, false, true}))
            return fail(RangeRefusal(c, f.portCaption, ClampRange{1, 65535, false, true}));
    }
    // The page has already judged these fields; a caption that is not empty is itself the refusal.
    if ((checks & ZplChecks) && !f.zplRefused.isEmpty())
        return fail(fmt("Lang_Word_OneAsciiChar", {f.zplRefused}));
    if ((checks & DplChecks) && !f.dplRefused.isEmpty())
        return fail(f.dplDecimal ? RangeRefusal(c, f.dplRefused, ClampRange{0, 255, false, true})
                                 : fmt("Lang_Word_HexByteValue", {f.dplRefused}));
    // Each entry carries its own mask, and one left at the default of 0 is never tested. Empty
    // texts are skipped because InRange would refuse them.
    for (const PreSetForm::Ranged& e : f.ranged)
        if ((checks & e.checks) && !e.text.trimmed().isEmpty() && !InRange(e.text, e.range))
            return fail(RangeRefusal(c, e.caption, e.range, e.unit));
    return r;
}
