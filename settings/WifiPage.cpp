/*
 * Reads a printer's Wi-Fi settings into captions and texts for the page, and turns a filled form
 * back into a plan of writes. ReadWifiValues lets a WifiReader ask field by field, while
 * WifiWritePlan lets a WifiWriter add the matching writes. Both pick a protocol per field, a
 * numeric parameter id ("by key") or a command word, from the model's generation, roles and
 * features. By key, the Wi-Fi mode also chooses between station and access point ids, so it must
 * be known before name, key and addresses. The name checks and the validator follow the same name
 * coding features as the writer.
 */
#include "settings/WifiPage.h"

#include "app/ValueLists.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/DebugLog.h"
#include "core/mdlGlobalFunc.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "settings/FieldProtocol.h"
#include "settings/NetAddress.h"
#include "settings/PageContract.h"
#include "settings/SettingsContext.h"

#include <QLineEdit>
#include <QThread>

namespace {

namespace Role {
// Role names handed to SettingsContext::in, which tells whether the current model has that role.
inline constexpr char KeyAddress[] = "WifiKeyAddress";
inline constexpr char DirectIp[] = "WifiDirectByteOrderIp";
inline constexpr char DirectMaskGateway[] = "WifiDirectByteOrderMask";
inline constexpr char EthernetDirect[] = "DirectByteOrderAddress";
inline constexpr char MacText[] = "WifiMacText";
inline constexpr char SecurityKey[] = "SecurityKey";
inline constexpr char Eap[] = "Eap";
inline constexpr char Roaming[] = "Roaming";
} // namespace Role

// The two ids of a field, by mode.
struct ModeIds {
    uint16_t station, accessPoint;
    // Gives 0 when there is no mode; callers take 0 as "no id" and neither ask for nor write the
    // field.
    uint16_t of(WifiMode m) const {
        return m == WifiMode::Station ? station : m == WifiMode::AccessPoint ? accessPoint : 0;
    }
};
constexpr ModeIds kNameIds{ParamIds::WifiStaSsid, ParamIds::WifiApSsid};
constexpr ModeIds kKeyIds{ParamIds::WifiStaKey, ParamIds::WifiApKey};

// One row serves both protocols: the word for text commands, the ids for keys. The ip member
// selects the byte order rule in orderOf, which differs between the IP and the other two
// addresses.
struct AddressField {
    const char* word;
    ModeIds ids;
    const char* edits; // prefix of the four edits
    const char* flag;
    bool ip;
};
// The order IP, mask, gateway is relied on by index in readAddresses and writeAddresses, whose
// local arrays must stay in step with it.
const AddressField kAddresses[] = {
    {"wlan_ip", {ParamIds::WifiStaIp, ParamIds::WifiApIp}, "txtWIP", "chkRwFlag_WifiIp", true},
    {"wlan_mask", {ParamIds::WifiStaMask, ParamIds::WifiApMask}, "txtWSN", "chkRwFlag_WifiSubNetmask", false},
    {"wlan_gateway",
     {ParamIds::WifiStaGateway, ParamIds::WifiApGateway},
     "txtWGate",
     "chkRwFlag_WifiGateway",
     false},
};

// An empty text is the only sign of a missing answer that callers get.
QString readText(const char* word) {
    QString answer;
    int count = 0;
    GetValLogged(CmdWord(word), answer, count);
    return answer;
}

QString label(const SettingsContext& c, const char* name) {
    return c.caption(QString::fromLatin1(name));
}

bool feature(const SettingsContext& c, const char* key) {
    return c.has(QString::fromLatin1(key));
}

// Mode, name, key and DHCP by key: generation 1 or the parameter-unlock models.
bool byKey(const SettingsContext& c) {
    return FieldProtocol(c, WifiRule()) == Wire::Key;
}
// The addresses by key: generation 1 and the Wi-Fi key-address models only.
bool addressesByKey(const SettingsContext& c) {
    return c.generation == 1 && c.in(QString::fromLatin1(Role::KeyAddress));
}
// The device object's choice of protocol for the switch and the password choice.
bool deviceByKey(const SettingsContext& c) {
    return FieldProtocol(c, MainPageRule()) == Wire::Key;
}

bool nameIsUrlCoded(const SettingsContext& c) {
    // The second name coding wins: a model with both features sends its name uncoded, in line with
    // WifiNameCharsOf, which also tests the second one first.
    return feature(c, FTNNo_wlan_WifiNameCode_1) && !feature(c, FTNNo_wlan_WifiNameCode_2);
}

bool switchShown(const SettingsContext& c) {
    // Reader and writer share this test, so a model without the switch is neither asked for it nor
    // sent it.
    return ValueLists::ShowWifiSwitch(ValueContextOf(c)) || c.in(SpRole::ParameterUnlock);
}

// The Wi-Fi list of the address's field, else the Ethernet page's rule.
OctetOrder orderOf(const SettingsContext& c, bool ip) {
    // The Wi-Fi role is tried first, then the Ethernet one. Parameter-unlock models use direct
    // order for mask and gateway, but for the IP only if one of the roles says so.
    if (c.in(QString::fromLatin1(ip ? Role::DirectIp : Role::DirectMaskGateway))) return OctetOrder::Direct;
    if (c.in(QString::fromLatin1(Role::EthernetDirect)) || (!ip && c.in(SpRole::ParameterUnlock)))
        return OctetOrder::Direct;
    return OctetOrder::Reversed;
}

// Returns an empty text for a value the list does not hold; callers then leave the caption unset.
QString captionOf(const QString& value, const QStringList& list) {
    QString caption;
    int found = 0;
    ValueLists::CaptionOfValue(value, &list, caption, 0, found);
    return found ? caption : QString();
}

// Unlike captionOf, this keeps "not in the list" apart from a caption that is itself empty.
std::optional<QString> captionIn(const QString& value, const QStringList* list) {
    QString caption;
    int found = 0;
    ValueLists::CaptionOfValue(value, list, caption, 0, found);
    if (!found) return std::nullopt;
    return caption;
}

std::optional<QString> valueOf(const QString& caption, const QStringList* list) {
    QString value;
    int found = 0;
    ValueLists::ValueOfCaption(caption, list, value, found);
    if (!found) return std::nullopt;
    return value;
}

// Yields exactly four texts: {"10", "0"} gains two empty ones, which allFilled then rejects, and a
// fifth text is dropped.
QStringList fourEdits(const QStringList& texts) {
    QStringList out = texts.mid(0, 4);
    while (out.size() < 4)
        out << QString();
    return out;
}

// The size test also rejects an empty list, which the loop alone would let through.
bool allFilled(const QStringList& texts) {
    for (const QString& t : texts)
        if (t.trimmed().isEmpty()) return false;
    return texts.size() == 4;
}

// By key mode and DHCP come as numbers, whatever words the model's lists hold
// (the key writer turns the words into these numbers itself).
QString modeListValue(const SettingsContext& c, const QString& keyValue) {
    const ValueListContext v = ValueContextOf(c);
    if (keyValue == QLatin1String("1")) return ValueLists::GetWifiModeApValue(v);
    if (keyValue == QLatin1String("2")) return ValueLists::GetWifiModeStaValue(v);
    // Other values, including the empty text of a failed read, pass unchanged and simply find no
    // caption unless the list holds them.
    return keyValue;
}
QString dhcpListValue(const SettingsContext& c, const QString& keyValue) {
    const ValueListContext v = ValueContextOf(c);
    if (keyValue == QLatin1String("1")) return ValueLists::GetOnToken2(v);
    if (keyValue == QLatin1String("0")) return ValueLists::GetOffToken2(v);
    return keyValue;
}

} // namespace

// Takes the number as well as the word, ignoring case and outer spaces: " sta " and "2" are both a
// station, while "0" or an empty text is no mode.
WifiMode WifiModeOfValue(const QString& value) {
    const QString v = value.trimmed().toUpper();
    if (v == QLatin1String("2") || v == QLatin1String("STA")) return WifiMode::Station;
    if (v == QLatin1String("1") || v == QLatin1String("AP")) return WifiMode::AccessPoint;
    return WifiMode::None;
}

// Goes from caption to list value to mode, so a caption missing from the list counts as no mode.
WifiMode WifiModeOfCaption(const QString& caption, const QStringList* modeList) {
    const auto value = valueOf(caption, modeList);
    return value ? WifiModeOfValue(*value) : WifiMode::None;
}

namespace {

// One read of the Wi-Fi page. The mode read decides the ids of the fields after it.
class WifiReader {
public:
    WifiReader(const SettingsContext& c, ReadTally& tally, TDevPrt* device)
        : c(c), tally(tally), device(device), key(byKey(c)), access(c.access) {}

    // readMode must run before the name, key and address reads, which take their ids from the mode
    // it stores. A model with the feature tested first returns with no field asked for.
    WifiValues read() {
        if (feature(c, FTNNo_Port_WifiType1__N)) return v;
        readSwitch();
        readMode();
        readNameAndKey();
        readRoaming();
        readDhcp();
        readAddresses();
        readMac();
        readPwdNeeded();
        readSecurityType();
        return v;
    }

private:
    // Once the pass stops, no later field is counted or asked for.
    bool begin() {
        // The attempt is counted before the abort is looked up, so the field at which the pass
        // stops is still counted. The stop is remembered, and each later call returns false at
        // once.
        if (stopped) return false;
        tally.attempt();
        stopped = tally.aborted();
        return !stopped;
    }

    // As the device object reads it.
    void readSwitch() {
        if (!begin()) return;
        // Tested after begin, so a model without the switch still counts the attempt.
        if (!switchShown(c) || !device) return;
        QString value;
        device->GetWlanSwitch(false, value);
        // No answer is a failure; an answer the list does not know only leaves the caption unset.
        if (value.isEmpty()) {
            tally.failed(label(c, "lblWSwitch"));
        } else {
            QStringList list;
            ValueLists::FillWifiSwitchList(ValueContextOf(c), &list);
            const QString caption = captionOf(value, list);
            if (!caption.isEmpty()) v.switchCaption = caption;
        }
        // Holds the calling thread for 10 ms after the switch was asked for, before the mode is
        // read.
        QThread::msleep(10);
    }

    void readMode() {
        if (!begin()) return;
        QString modeValue;
        if (key) {
            uint8_t ok = 0, b = 0;
            GetKeyByte(kvtByte, ok, access, ParamIds::WifiMode, b, false);
            // The byte counts only with ok at 1; otherwise its initial 0 would pass for a real
            // answer.
            if (ok == 1) modeValue = QString::number(b);
        } else {
            modeValue = readText("wlan_mod");
        }
        if (modeValue.isEmpty()) tally.failed(label(c, "lblWDHCP"));
        v.modeCaption =
            captionIn(key ? modeListValue(c, modeValue) : modeValue, c.valueList(TValueLists::WifiMode));
        // Set even without an answer, so the page still brings its dependent controls in line. It
        // stays unset only when the pass ended before this field.
        v.modeRead = true;
        // Uses the raw answer, not the caption, so the ids are still chosen correctly when the
        // model's list lacks the value.
        mode = WifiModeOfValue(modeValue);
    }

    // Text by word, by key the id of the mode read.
    QString readTextField(const char* word, const ModeIds& ids, const char* lbl, bool keyNeedsAnswer,
                          bool urlCoded, bool* answered = nullptr) {
        // The result is empty both for no answer and for an empty setting; only the answered flag
        // separates them. By key, ok at 1 counts as an answer even with empty text, while by word
        // an empty text never does.
        QString text;
        if (key) {
            const uint16_t id = ids.of(mode);
            if (id == 0) return text; // neither mode: nothing to ask
            uint8_t ok = 0;
            GetKeyText(kvtText, ok, access, id, 32, text, false);
            // The caller decides whether silence is a failure by key: it is reported for the Wi-Fi
            // key but not for the name.
            if (keyNeedsAnswer && ok != 1) tally.failed(label(c, lbl));
            if (answered) *answered = ok == 1;
        } else {
            text = readText(word);
            if (text.isEmpty()) tally.failed(label(c, lbl));
            if (answered) *answered = !text.isEmpty();
        }
        if (urlCoded && !text.isEmpty() && gGlobalFunc) {
            QString error;
            text = gGlobalFunc->UrlDecodeUtf8(text, &error);
        }
        return text;
    }

    void readNameAndKey() {
        if (!begin()) return;
        // The name is set here even if it came back empty, so an unset name means that the read
        // never got this far. The page uses that difference to decide whether an earlier known
        // name stays known.
        v.name = readTextField("wlan_ssid", kNameIds, "lblWName", false, nameIsUrlCoded(c), &v.nameRead);
        // The key counts as an attempt of its own, and an abort between the two keeps the name
        // already read.
        if (!begin()) return;
        v.key = readTextField("wlan_key", kKeyIds, "lblWPWD", true, false);
    }

    // Not counted.
    void readRoaming() {
        if (c.generation != 1 || !c.in(QString::fromLatin1(Role::Roaming))) return;
        // Does the abort check of begin without counting. The assignment inside the condition is
        // intended: an abort noticed here must also stop the fields that follow.
        if (stopped || (stopped = tally.aborted())) return;
        const QString value = readText("wifi_check_switch");
        v.roamingCaption = captionIn(value, c.valueList(TValueLists::AcrossNet));
    }

    void readDhcp() {
        if (!begin()) return;
        QString dhcp;
        if (key) {
            uint8_t ok = 0, b = 0;
            GetKeyByte(kvtByte, ok, access, ParamIds::WifiDhcp, b, false);
            if (ok == 1) dhcp = QString::number(b);
        } else {
            // Lower case before the list lookup, as the writer also sends the word: an answer "ON"
            // is looked up as "on".
            dhcp = readText("wlan_dhcp").toLower();
        }
        if (dhcp.isEmpty()) tally.failed(label(c, "Label10"));
        // By key, a byte 0 becomes "0", then the model's off value, and only then a caption. By
        // word, the answer is looked up directly.
        v.dhcpCaption = captionIn(key ? dhcpListValue(c, dhcp) : dhcp, c.valueList(TValueLists::WifiDhcp));
        v.dhcpRead = true;
    }

    // No failure lines.
    void readAddresses() {
        // The addresses have their own protocol rule, so they may go by word on a model whose name
        // and mode go by key.
        const bool addressKey = addressesByKey(c);
        std::optional<QStringList>* out[] = {&v.ip, &v.mask, &v.gateway};
        for (int i = 0; i < 3; ++i) {
            // Each address is an attempt of its own, so an abort after the IP keeps the IP and
            // leaves mask and gateway unset.
            if (!begin()) return;
            const AddressField& a = kAddresses[i];
            QString dotted;
            if (!addressKey) {
                dotted = readText(a.word);
            } else if (const uint16_t id = a.ids.of(mode)) {
                uint8_t ok = 0;
                uint8_t b[4] = {0, 0, 0, 0};
                GetKeyBlock(kvtBlock, ok, access, id, 4, b, false);
                if (ok == 1)
                    dotted =
                        KeyBytesToDotted(QByteArray(reinterpret_cast<const char*>(b), 4), orderOf(c, a.ip));
            }
            *out[i] = OctetsOfDotted(dotted);
        }
    }

    // Only a text of 17 characters fills the edits.
    void readMac() {
        if (!begin()) return;
        if (feature(c, FTNNo_WifiMacAddr_SupportStyle__02_IsN)) return;
        QString mac;
        // Raw bytes are first turned into text, so both protocols end in the same split into
        // groups. The 17 characters are six pairs of digits and five separators.
        if (c.generation == 1 && !c.in(QString::fromLatin1(Role::MacText))) {
            uint8_t ok = 0;
            uint8_t b[6] = {};
            GetKeyBlock(kvtBlock, ok, access, ParamIds::WifiMac, 6, b, false);
            if (ok == 1) mac = MacTextOfBytes(QByteArray(reinterpret_cast<const char*>(b), 6));
        } else {
            mac = readText("wlan_mac");
        }
        v.mac = MacGroupsOfText(mac);
    }

    // Whether the access point needs a password, as the device object reads it.
    void readPwdNeeded() {
        if (!begin()) return;
        if (!(feature(c, FTNNo_wlan_key_require_1) || c.in(SpRole::ParameterUnlock)) || !device) return;
        QString value;
        device->GetWlanKeyRequire(false, value);
        if (value.isEmpty()) {
            tally.failed(label(c, "lblWifiAP_PwdNeeded"));
        } else {
            QStringList list;
            ValueLists::FillWifiApPwdNeededList(ValueContextOf(c), &list);
            const QString caption = captionOf(value, list);
            if (!caption.isEmpty()) v.pwdNeededCaption = caption;
        }
    }

    void readSecurityType() {
        if (!begin()) return;
        // The key way is tried first, and the word only if the key condition fails. A model with
        // neither role counts the attempt but is asked nothing.
        if (c.generation == 1 && c.in(QString::fromLatin1(Role::SecurityKey))) {
            uint8_t ok = 0, b = 0;
            GetKeyByte(kvtByte, ok, access, ParamIds::WifiSecurityType, b, false);
            if (ok == 1)
                v.secretTypeCaption = captionIn(QString::number(b), c.valueList(TValueLists::SecretType));
            else
                tally.failed(label(c, "lblSecretType"));
        } else if (c.in(QString::fromLatin1(Role::Eap))) {
            v.secretTypeCaption = captionIn(readText("wlan_eap_mode"), c.valueList(TValueLists::SecretType));
        }
    }

    // Held by reference, so the context and the tally must outlive the reader; ReadWifiValues uses
    // it only within one expression.
    const SettingsContext& c;
    ReadTally& tally;
    TDevPrt* const device;
    const bool key;
    const uint8_t access;
    WifiMode mode = WifiMode::None;
    WifiValues v;
    bool stopped = false;
};

} // namespace

// The device may be null: the switch and the password choice are then left unset, and the other
// fields are still read.
WifiValues ReadWifiValues(const SettingsContext& c, ReadTally& tally, TDevPrt* device) {
    return WifiReader(c, tally, device).read();
}

bool WifiNameByKey(const SettingsContext& c) {
    return byKey(c);
}

// The length and code page checks must use this form, not the typed text, since coding can change
// both the length and the characters.
QString WifiNameOnWire(const SettingsContext& c, const QString& name) {
    if (!nameIsUrlCoded(c) || !gGlobalFunc) return name;
    QString error;
    return gGlobalFunc->UrlEncodeUtf8(name, &error);
}

namespace {

WifiMode modeShown(const SettingsContext& c, const QString& caption) {
    return WifiModeOfCaption(caption, c.valueList(TValueLists::WifiMode));
}

// The name goes out in the language's code page: a character it lacks would arrive as "?".
bool nameEncodable(const QString& name) {
    return Codepage::holdsAnsi(name);
}

} // namespace

QString WifiNameTooLong(const SettingsContext& c, const QString& name, const QString& modeCaption,
                        bool nameFlag) {
    // Returns an empty text when there is nothing to object to. By word, no length limit is
    // applied, and by key without a mode the name is not written at all.
    if (!nameFlag || !byKey(c) || modeShown(c, modeCaption) == WifiMode::None) return {};
    // Counts bytes in the code page after coding, not typed characters: 32 bytes pass and 33 give
    // the message. writeName uses the same limit and must stay in step.
    if (Codepage::toAnsi(WifiNameOnWire(c, name)).size() <= 32) return {};
    return FormatLangText(c.text(QStringLiteral("Lang_Wifi_TextTooLong")), {label(c, "lblWName")});
}

QString WifiNameNotEncodable(const SettingsContext& c, const QString& name, const QString& modeCaption,
                             bool nameFlag) {
    if (!nameFlag || feature(c, FTNNo_Port_WifiType1__N)) return {};
    // By key without a mode no name is sent, so there is nothing to complain about. By word it is
    // sent whatever the mode, so the check goes on.
    if (byKey(c) && modeShown(c, modeCaption) == WifiMode::None) return {};
    if (nameEncodable(WifiNameOnWire(c, name))) return {};
    return FormatLangText(c.text(QStringLiteral("Lang_Word_NotInCodePage")), {label(c, "lblWName")});
}

// Shared by the page, which locks the edits, and by the writer, so both follow one rule. A DHCP
// caption missing from the list counts as not off, and the addresses stay unwritten.
bool WifiAddressesWritten(const SettingsContext& c, const QString& modeCaption, const QString& dhcpCaption) {
    if (modeShown(c, modeCaption) == WifiMode::None) return false;
    const auto dhcp = valueOf(dhcpCaption, c.valueList(TValueLists::WifiDhcp));
    return dhcp && *dhcp == ValueLists::GetOffToken2(ValueContextOf(c));
}

namespace {

// The writes of the Wi-Fi page, in the order the printer takes them; the
// mode shown decides the ids of the fields that depend on it.
class WifiWriter {
public:
    // The mode comes from the form, not from the printer, so a user who switches from station to
    // access point gets the access point ids for the fields planned with it. Form and context are
    // kept by reference and must outlive the writer.
    WifiWriter(const WifiForm& f, const SettingsContext& c)
        : f(f), c(c), key(byKey(c)), access(c.access), mode(modeShown(c, f.mode)) {}

    WirePlan plan() {
        if (feature(c, FTNNo_Port_WifiType1__N)) return p;
        writeSwitch();
        writeMode();
        writeDhcpAndAddresses();
        writeName();
        writePwdNeeded();
        writeKey();
        writeSecurityType();
        writeRoaming();
        return p;
    }

private:
    // A flag missing from the form reads as false, so its field is not written.
    bool flag(const char* name) const { return f.flags.value(QString::fromLatin1(name)); }

    // As the device object sends it.
    void writeSwitch() {
        if (!flag("chkRwFlag_WifiSwitch") || !switchShown(c)) return;
        QStringList list;
        ValueLists::FillWifiSwitchList(ValueContextOf(c), &list);
        // A caption the list does not know adds nothing to the plan, not even a refusal.
        if (const auto value = valueOf(f.switchCaption, &list)) {
            const QString caption = label(c, "lblWSwitch");
            // Switch and password choice follow the main page's protocol rule, which need not
            // agree with the Wi-Fi rule held in the key member.
            if (deviceByKey(c))
                PlanSetKey(p, caption, ParamIds::WifiSwitch, WireField{}, *value, access);
            else
                PlanSetVal(p, caption, "wlan_switch", *value, false);
        }
    }

    // Its value unchanged.
    void writeMode() {
        if (!flag("chkRwFlag_WifiMode")) return;
        if (const auto value = valueOf(f.mode, c.valueList(TValueLists::WifiMode))) {
            const QString caption = label(c, "lblWDHCP");
            if (key)
                PlanSetKey(p, caption, ParamIds::WifiMode, WireField{}, *value, access);
            else
                PlanSetVal(p, caption, "wlan_mod", *value, false);
        }
    }

    // A station always writes DHCP; an access point only with DHCP off. The
    // addresses only with DHCP off.
    void writeDhcpAndAddresses() {
        const auto dhcpValue = valueOf(f.dhcp, c.valueList(TValueLists::WifiDhcp));
        const bool dhcpOff = dhcpValue && *dhcpValue == ValueLists::GetOffToken2(ValueContextOf(c));
        // With DHCP on, a station gets past this line and an access point does not; without a mode
        // nothing here is written.
        if (mode != WifiMode::Station && !(mode == WifiMode::AccessPoint && dhcpOff)) return;
        // A station passes the test above even when its DHCP caption is unknown, so the value must
        // be checked before it is used.
        if (flag("chkRwFlag_WifiDhcp") && dhcpValue) {
            const QString caption = label(c, "Label10");
            if (key)
                PlanSetKey(p, caption, ParamIds::WifiDhcp, WireField{}, *dhcpValue, access);
            else
                PlanSetVal(p, caption, "wlan_dhcp", dhcpValue->toLower(), false);
        }
        // Independent of the DHCP flag: with that flag unchecked, addresses whose own flags are
        // checked are still planned.
        if (WifiAddressesWritten(c, f.mode, f.dhcp)) writeAddresses();
    }

    void writeAddresses() {
        const bool addressKey = addressesByKey(c);
        const QStringList* texts[] = {&f.ip, &f.mask, &f.gateway};
        const char* labels[] = {"lblWIP", "lblWSN", "lblWGate"};
        for (int i = 0; i < 3; ++i) {
            const AddressField& a = kAddresses[i];
            const QStringList edits = fourEdits(*texts[i]);
            // An address is written whole or not at all: with "192", "168", "" and "5" it is
            // skipped without a refusal.
            if (!flag(a.flag) || !allFilled(edits)) continue;
            const QString caption = label(c, labels[i]);
            QStringList trimmed;
            for (const QString& e : edits)
                trimmed << e.trimmed();
            if (!addressKey) {
                PlanSetVal(p, caption, a.word, DottedOfOctets(trimmed));
                continue;
            }
            QByteArray bytes;
            // By key, octets that cannot be turned into bytes are entered as refused. The id
            // cannot be 0 here, because the caller has already ruled out a missing mode.
            if (OctetsToKeyBytes(trimmed, orderOf(c, a.ip), bytes))
                PlanSetKeyBytes(p, caption, a.ids.of(mode), bytes, access);
            else
                PlanRefused(p, caption);
        }
    }

    // An empty name only when it was read or typed so, as a name the printer
    // did not give would wipe its own.
    void writeName() {
        if (!flag("chkRwFlag_WifiName")) return;
        if (f.name.isEmpty() && !f.nameKnown) {
            WriteDebugLog(QStringLiteral("  Wi-Fi name: empty and never read or typed, not written"));
            return;
        }
        const QString caption = label(c, "lblWName");
        const QString name = WifiNameOnWire(c, f.name);
        // Tested on the coded name and before the protocol is chosen, so it holds for key and word
        // alike.
        if (!nameEncodable(name))
            PlanRefused(p, caption);
        else if (!key)
            PlanSetVal(p, caption, "wlan_ssid", name, false);
        else if (const uint16_t id = kNameIds.of(mode)) {
            if (Codepage::toAnsi(name).size() > 32)
                PlanRefused(p, caption); // the key would cut it
            else
                PlanSetKeyText(p, caption, id, name, 32, access);
        }
    }

    // Whether the access point needs a password, as the device object sends it.
    void writePwdNeeded() {
        // The choice concerns access points only, and a combo hidden on the page is not written,
        // whatever text it still holds.
        if (!flag("chkRwFlag_WifiPwdNeeded") || mode != WifiMode::AccessPoint ||
            !feature(c, FTNNo_wlan_key_require_1) || !f.pwdNeededVisible)
            return;
        QStringList list;
        ValueLists::FillWifiApPwdNeededList(ValueContextOf(c), &list);
        if (const auto value = valueOf(f.pwdNeeded, &list)) {
            const QString caption = label(c, "lblWifiAP_PwdNeeded");
            if (deviceByKey(c))
                PlanSetKey(p, caption, ParamIds::WifiKeyRequired, WireField{}, *value, access);
            else
                PlanSetVal(p, caption, "\"wlan_key_require\"", *value, false); // the device object's word
        }
    }

    // An empty key only when the user cleared it.
    void writeKey() {
        // Without a mode the key is skipped by word as well, unlike the name, which by word needs
        // no mode.
        if (!flag("chkRwFlag_WifiPwd") || mode == WifiMode::None) return;
        const QString caption = label(c, "lblWPWD");
        // An empty edit may only mean that the printer gave no key; sending it would replace the
        // stored one with nothing.
        if (f.key.isEmpty() && !f.keyCleared) {
            WriteDebugLog(QStringLiteral("  Wi-Fi key: empty and not cleared by the user, not written"));
        } else if (key) {
            PlanSetKeyText(p, caption, kKeyIds.of(mode), f.key, 32, access);
        } else {
            PlanSetVal(p, caption, "wlan_key", f.key, false);
        }
    }

    void writeSecurityType() {
        const QStringList* secretTypes = c.valueList(TValueLists::SecretType);
        // No flag is consulted for this field. By key, an index of -1 means that nothing is
        // selected, so the value is not sent that way.
        if (c.generation == 1 && c.in(QString::fromLatin1(Role::SecurityKey)) && f.secretTypeIndex >= 0) {
            if (const auto value = valueOf(f.secretType, secretTypes))
                PlanSetKey(p, label(c, "lblSecretType"), ParamIds::WifiSecurityType, WireField{}, *value,
                           access);
        } else if (c.in(QString::fromLatin1(Role::Eap))) {
            if (const auto value = valueOf(f.secretType, secretTypes))
                PlanSetVal(p, label(c, "lblSecretType"), "wlan_eap_mode", *value, false);
        }
    }

    void writeRoaming() {
        // The same test as in readRoaming, so the setting is written only on models where it is
        // also read.
        if (c.generation != 1 || !c.in(QString::fromLatin1(Role::Roaming))) return;
        if (const auto value = valueOf(f.roaming, c.valueList(TValueLists::AcrossNet)))
            PlanSetVal(p, label(c, "lblAcrossNet"), "wifi_check_switch", *value, false);
    }

    const WifiForm& f;
    const SettingsContext& c;
    const bool key;
    const uint8_t access;
    const WifiMode mode;
    WirePlan p;
};

} // namespace

WirePlan WifiWritePlan(const WifiForm& f, const SettingsContext& c) {
    return WifiWriter(f, c).plan();
}

// The order matters: a model with both name codings accepts any character. With neither feature,
// only ASCII letters and digits are left.
WifiNameChars WifiNameCharsOf(const SettingsContext& c) {
    if (feature(c, FTNNo_wlan_WifiNameCode_2)) return WifiNameChars::Any;
    if (feature(c, FTNNo_wlan_WifiNameCode_1)) return WifiNameChars::Ascii;
    return WifiNameChars::Alnum;
}

// An empty text passes in each set. "My WiFi" passes as Ascii but not as Alnum because of the
// space, and "é" fails both.
bool WifiNameAccepts(const QString& text, WifiNameChars chars) {
    if (chars == WifiNameChars::Any) return true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        const bool ok = chars == WifiNameChars::Ascii
                            ? u >= 32 && u <= 127
                            : (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!ok) return false;
    }
    return true;
}

// The edit becomes the parent and so deletes the validator with itself. The character set is a
// function, not a value, because the model may change while the validator lives.
WifiNameValidator::WifiNameValidator(std::function<WifiNameChars()> chars, QLineEdit* edit, int maxChars)
    : QValidator(edit), m_chars(std::move(chars)), m_maxChars(maxChars) {
    if (!edit) return;
    // textChanged reports only later changes, so the text already in the edit has to be taken
    // here.
    m_shown = edit->text();
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown = text; });
}

QValidator::State WifiNameValidator::validate(QString& input, int&) const {
    // A paste too long for the edit is refused whole, never cut.
    if (m_maxChars > 0 && input.size() > std::max<qsizetype>(m_maxChars, m_shown.size())) return Invalid;
    const WifiNameChars chars = m_chars ? m_chars() : WifiNameChars::Any;
    if (WifiNameAccepts(input, chars)) return Acceptable;
    // Characters the set refuses may stay where they were, never come in.
    QHash<QChar, int> kept;
    for (QChar ch : m_shown)
        if (!WifiNameAccepts(QString(ch), chars)) ++kept[ch];
    for (QChar ch : input)
        if (!WifiNameAccepts(QString(ch), chars) && --kept[ch] < 0) return Invalid;
    return Acceptable;
}
