#pragma once
// Value checks of the settings pages: the conversions between the page unit
// and printer dots, the clamps applied when an edit is left, the input
// validators of the edits and the checks that run before anything is written.
// Numbers are read and written with "." whatever the locale.
#include <QString>
#include <QStringList>
#include <QValidator>
#include <functional>
#include <optional>
#include <utility>

struct SettingsContext;

// The page unit and the resolution a conversion uses.
struct UnitRule {
    bool inch = false;
    QString dpi = QStringLiteral("203");
    bool unchanged = false; // the model keeps its numbers as they are (FTNNo_ZdzccdType1)
    static UnitRule of(const SettingsContext& c);
};

// Page unit to dots; false when the text is no number (dots stays empty).
bool BbB(const QString& text, const UnitRule& u, QString& dots);
// Dots to the page unit; false when the text is no number.
bool CcC(const QString& dots, const UnitRule& u, QString& text);
// The unit switch's conversion of one edit text ("" stays "").
QString MillimetresToInches(const QString& text);
QString InchesToMillimetres(const QString& text);

// Decimal text with "." of the C locale; false when it is none.
bool ParseDecimal(const QString& text, double& value);
bool ParseInteger(const QString& text, long long& value);

// The range an edit's value must lie in.
struct ClampRange {
    double min = 0, max = 0;
    bool decimal = false;
    bool clamp = true; // false: only an empty edit becomes "0"
};
// The edit's range for the context's model, or nothing for an edit without a clamp.
std::optional<ClampRange> ClampRangeFor(const QString& edit, const SettingsContext& c);

// The Wi-Fi key's length limit, checked before Set (a longer key read from the
// printer stays editable in its edit).
inline constexpr int kWifiKeyMaxChars = 20;
// Input kinds of the edits; the validator refuses typed and pasted text alike.
enum class InputKind { Unsigned, Signed, Decimal, SignedDecimal, HexByte, Pin, Printable, Octet, Alnum, Any };
class QLineEdit;
class FieldValidator : public QValidator {
public:
    // decimalPoint: asked while validating whether "." may be typed (inch mode).
    // maxChars (0: none): the edit's length; a change that would make the text
    // longer than that and than the text shown is refused whole, so a paste is
    // never cut, and a longer text the printer gave can still be shortened.
    FieldValidator(InputKind kind, std::function<bool()> decimalPoint, QObject* parent, int maxChars = 0);
    State validate(QString& input, int& pos) const override;
    InputKind kind() const { return m_kind; }

private:
    InputKind m_kind;
    std::function<bool()> m_decimalPoint;
    int m_maxChars = 0;
    QString m_shown; // the edit's text before the change being judged
};
// The length an edit takes. The first call moves it from the edit, which
// would cut a paste too long for it, to the caller's validator, which refuses
// such a paste whole; the edit keeps it as its "charLimit" property. 0: none.
int TakeCharLimit(QLineEdit* edit);
int CharLimitOf(const QLineEdit* edit);
// Whether the edit takes a decimal point: length fields in inches; the
// tear-off only for models that keep it in the page unit.
bool TakesDecimalPoint(const QString& edit, bool inch, bool tearOffInUnits);
// The input kind of each settings edit, by name.
const QList<QPair<QString, InputKind>>& EditInputKinds();

// What the checks before a write look at, copied from the page controls.
struct PreSetForm {
    QString maxLen, density, tearOff;
    int paperSensor = -1, sensorSelect = -1;
    int gapIdx = -1, transmissiveIdx = -1, reflectiveIdx = -1;
    QString btPwd;
    bool netSwitchVisible = false, wifiSwitchVisible = false;
    QString netSwitch, wifiSwitch, openCaption; // captions shown, and the open caption of both
    QString wifiKey;
    QString wifiMode, apModeCaption; // caption shown, and the access-point caption
    int apPwdNeeded = -1;            // item of cmbWifiAP_PwdNeeded
    QString wifiName;                // network name, and whether its flag is checked
    bool wifiNameFlag = false;
    // Read/write flags and captions of the fields the writer turns into numbers.
    bool maxLenFlag = true, tearOffFlag = true, densityFlag = true;
    QString maxLenCaption, tearOffCaption, densityCaption;
    // Address groups (caption, edit texts) whose filled edits must be octets, and the TCP port (1-65535).
    QList<QPair<QString, QStringList>> addresses;
    QString port, portCaption;
    // Captions of a ZPL prefix and a DPL user code their writers would refuse; empty when none.
    QString zplRefused, dplRefused;
    bool dplDecimal = false; // the user codes are decimal numbers (else hexadecimal)
    // What the Bluetooth page would send that the printer cannot take: the message, else empty.
    QString btRefused;
    // The Wi-Fi key and name need a working mode: whether one is shown, the
    // key's flag and whether it would go out (typed, or cleared by the user).
    bool wifiModeShown = true, wifiKeyFlag = false, wifiKeyGoes = false;
    bool wifiNameGoes = false; // the name is typed, or was read or cleared by the user
    QString wifiModeCaption, wifiKeyCaption, wifiNameCaption;
    bool wifiNameByKey = false;
    // Edits with a range whose values go out, by the page's checks.
    struct Ranged {
        QString caption, text;
        ClampRange range;
        QString unit; // the page unit after the maximum, for lengths
        unsigned checks = 0;
    };
    QList<Ranged> ranged;
    QString maxLenRangeLow, maxLenRangeHigh; // what the maximum length takes, in the page unit
    QString tearOffUnit;                     // the page unit when the tear-off is kept in it
};
struct PreSetResult {
    bool ok = true;
    QString message;        // shown when not ok
    QString btPwd, wifiKey; // trimmed, written back to their edits
};
// The checks of one page's Set: the main page's (1 to 3 and its numbers), the
// Bluetooth PIN (4), the network/Wi-Fi switches (5), the Wi-Fi key and access
// point (6, 7), the octets and port of the address groups, and the ZPL
// prefixes and DPL user codes.
enum PreSetChecks : unsigned {
    MainPageChecks = 1,
    BluetoothChecks = 2,
    SwitchChecks = 4,
    WifiKeyChecks = 8,
    AddressChecks = 16,
    ZplChecks = 32,
    DplChecks = 64,
    Page2Checks = 128,
    AllPreSetChecks = 255,
};
// "<field> takes a number from <min> to <max>[ <unit>]."
QString RangeRefusal(const SettingsContext& c, const QString& caption, const ClampRange& r,
                     const QString& unit = {});
// Whether a trimmed text is a number inside the range (decimal where the range is).
bool InRange(const QString& text, const ClampRange& r);
// The page-unit values whose dots fit between low and high, as texts (inches with two decimals).
std::pair<QString, QString> UnitRangeOfDots(long long low, long long high, const UnitRule& u);
PreSetResult CheckParamsBeforeSet(const PreSetForm& f, const SettingsContext& c,
                                  unsigned checks = AllPreSetChecks);
// The access-point password choice; false with the text to show.
bool CheckWifiApPassword(const PreSetForm& f, const SettingsContext& c, QString& text);
