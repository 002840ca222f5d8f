/*
 * Turns printer answers into page values, and page forms into write plans, for the serial,
 * Bluetooth, Ethernet and IPv6 pages, without touching a widget. A reader goes through its fields
 * in a fixed order and checks the tally for an abort on the way; an optional left without a value
 * tells the page to leave that control alone. A plan function sends nothing itself but appends
 * operations and refusals to be carried out later. Captions and values are translated through
 * value lists, so the two directions of a field must use the same list.
 */
#include "settings/InterfacePages.h"

#include "app/ValueLists.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/TConstVar.h"
#include "printer/mdlDevPrt.h"
#include "settings/FieldProtocol.h"
#include "settings/PageContract.h"
#include "settings/SettingsContext.h"

#include <QRegularExpression>

namespace {

QString label(const SettingsContext& c, const char* name) {
    return c.caption(QString::fromLatin1(name));
}
bool has(const SettingsContext& c, const char* key) {
    return c.has(QString::fromLatin1(key));
}
// A name that was not collected reads as false, the default of QHash::value, so an unknown flag
// means "do not write".
bool flag(const QHash<QString, bool>& flags, const char* name) {
    return flags.value(QString::fromLatin1(name));
}

// Callers treat an empty text as no answer; the count that GetValLogged returns is not used.
QString readText(const char* word) {
    QString answer;
    int count = 0;
    GetValLogged(CmdWord(word), answer, count);
    return answer;
}

// A value list of the context; one the model application has not filled yet is built here.
QStringList listOf(const SettingsContext& c, TValueLists::Id id,
                   void (*fill)(const ValueListContext&, QStringList*)) {
    // Works on a copy, so building a missing list here does not change the one held by the
    // context.
    QStringList l = *c.valueList(id);
    if (l.isEmpty() && fill) fill(ValueContextOf(c), &l);
    return l;
}
// An empty result means the value is not in the list. Callers that must not clear a selection test
// for this.
QString captionOf(const QString& value, const QStringList& list) {
    QString caption;
    int found = 0;
    ValueLists::CaptionOfValue(value, &list, caption, 0, found);
    return found ? caption : QString();
}
// nullopt marks an unknown caption, which keeps it apart from a listed value that is itself empty.
std::optional<QString> valueOf(const QString& caption, const QStringList& list) {
    QString value;
    int found = 0;
    ValueLists::ValueOfCaption(caption, &list, value, found);
    if (!found) return std::nullopt;
    return value;
}

// A one-byte key read shown as decimal; nullopt without an answer.
std::optional<QString> keyByte(const SettingsContext& c, uint16_t id) {
    // ok starts at 0, so a call that does not set it counts as no answer.
    uint8_t ok = 0, b = 0;
    GetKeyByte(kvtByte, ok, c.access, id, b, false);
    if (ok != 1) return std::nullopt;
    return QString::number(b);
}
// A key read of exactly `length` raw bytes; nullopt without a whole answer.
std::optional<QByteArray> keyBytes(const SettingsContext& c, uint16_t id, int length) {
    // The buffer limits length to 32; the callers ask for 4 bytes for an address and 6 for a MAC.
    uint8_t buf[32] = {};
    uint8_t ok = 0;
    GetKeyBlock(kvtBlock, ok, c.access, id, uint8_t(length), buf, false);
    if (ok != 1) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(buf), length);
}
// A 32-byte text key without its padding; nullopt without an answer.
std::optional<QString> keyText(const SettingsContext& c, uint16_t id) {
    uint8_t ok = 0;
    QString text;
    GetKeyText(kvtText, ok, c.access, id, 32, text, false);
    if (ok != 1) return std::nullopt;
    // Removes the zero characters wherever they stand. A field made up of padding becomes an empty
    // text, which still counts as an answer, unlike nullopt.
    text.remove(QChar(0));
    return text;
}

// Wraps an action on the device object as a plan step. The function runs after the plan is built,
// so what it captures must still be valid then.
WireOp callOp(const QString& caption, std::function<bool()> call) {
    WireOp op;
    op.kind = WireOp::Kind::Call;
    op.caption = caption;
    op.call = std::move(call);
    return op;
}

// One byte, matching the fields read with keyByte. The baud rate uses 4 and the TCP port 2.
const WireField kByte{1, false};

} // namespace

// ---------------------------------------------------------------- parity

int ParityOfWord(const QString& word) {
    // Case and surrounding blanks do not count: " Even " gives 1. The result -1 makes
    // Rs232WritePlan refuse the field.
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("none")) return 0;
    if (w == QLatin1String("even")) return 1;
    if (w == QLatin1String("odd")) return 2;
    return -1;
}

// The reverse of ParityOfWord for 0 to 2. Other numbers give a null string, so callers check the
// range first.
QString ParityWord(int parity) {
    switch (parity) {
    case 0:
        return QStringLiteral("none");
    case 1:
        return QStringLiteral("even");
    case 2:
        return QStringLiteral("odd");
    }
    return {};
}

// Tries the list first, then the plain words. A caption listed with value "2" gives 2; "odd"
// missing from the list also gives 2 through ParityOfWord; a listed value outside 0 to 2 is
// ignored and the caption is tried as a word.
int ParityOfCaption(const QString& caption, const QStringList& parityList) {
    if (const auto v = valueOf(caption, parityList)) {
        bool ok = false;
        const int n = v->toInt(&ok);
        if (ok && n >= 0 && n <= 2) return n;
    }
    return ParityOfWord(caption);
}

// ---------------------------------------------------------------- serial

Rs232Values ReadRs232Values(const SettingsContext& c, ReadTally& tally) {
    Rs232Values v;
    if (has(c, FTNNo_Port_ComType1__N)) return v;
    // Reading goes by generation alone, whereas Rs232WritePlan asks FieldProtocol.
    const bool key = c.generation == 1;
    // A failure marks the whole page with result 0 and names the field in the tally; reading goes
    // on with the next field.
    auto fail = [&](const char* lbl) {
        v.result = 0;
        tally.failed(label(c, lbl));
    };
    // A text answer picks its item by text; an empty one fails.
    auto text = [&](const char* word, const char* lbl, ComboPick::By by) -> std::optional<ComboPick> {
        const QString answer = readText(word);
        if (answer.isEmpty()) {
            fail(lbl);
            return std::nullopt;
        }
        return ComboPick{by, answer};
    };
    // A key value picks the caption the list gives it (none: nothing selected, no failure).
    auto listed = [&](uint16_t id, const char* lbl, const QStringList& list) -> std::optional<ComboPick> {
        const auto value = keyByte(c, id);
        if (!value) {
            fail(lbl);
            return std::nullopt;
        }
        return ComboPick{ComboPick::By::Caption, captionOf(*value, list)};
    };

    // The same two steps come before each serial field: an abort returns what was read so far, and
    // attempt() counts the field before its outcome is known.
    if (tally.aborted()) return v;
    tally.attempt();
    if (key) {
        uint8_t buf[4] = {0, 0, 0, 0};
        uint8_t ok = 0;
        // The four bytes arrive lowest first: 0x00, 0xC2, 0x01, 0x00 make 0x0001C200, which is
        // 115200. The casts to uint32_t keep the shift by 24 out of the sign bit of an int.
        GetKeyDwordEx(kvtDword, ok, c.access, 0x6C, buf, false);
        if (ok == 1)
            v.baud = ComboPick{ComboPick::By::ItemText,
                               QString::number(uint32_t(buf[0]) | uint32_t(buf[1]) << 8 |
                                               uint32_t(buf[2]) << 16 | uint32_t(buf[3]) << 24)};
        else
            fail("lblBaudRate");
    } else {
        v.baud = text("com_baud", "lblBaudRate", ComboPick::By::ItemText);
    }

    if (tally.aborted()) return v;
    tally.attempt();
    if (key) {
        // The number itself is the item text here, so an answer of 8 selects the item "8" without
        // a value list.
        if (const auto b = keyByte(c, 0x6F))
            v.dataBits = ComboPick{ComboPick::By::ItemText, *b};
        else
            fail("lblDataBits");
    } else {
        v.dataBits = text("com_wordlength", "lblDataBits", ComboPick::By::ItemText);
    }

    if (tally.aborted()) return v;
    tally.attempt();
    // By key a number arrives and the list gives its caption; by text a word arrives that may
    // differ from the caption, so it takes the ParityWord route with its fallbacks.
    v.parity = key ? listed(0x6D, "lblParity", listOf(c, TValueLists::Parity, ValueLists::FillParityList))
                   : text("com_parity", "lblParity", ComboPick::By::ParityWord);

    if (tally.aborted()) return v;
    tally.attempt();
    v.flow = key ? listed(0x70, "lblFlowControl",
                          listOf(c, TValueLists::FlowControl, ValueLists::FillFlowControlList))
                 : text("com_flow", "lblFlowControl", ComboPick::By::ItemText);

    // For these models the stop bits are neither asked nor counted as an attempt.
    if (c.secondListModel || tally.aborted()) return v;
    tally.attempt();
    if (key) {
        v.stopBits = listed(0x6E, "Label16", listOf(c, TValueLists::StopBits, ValueLists::FillStopBitsList));
    } else {
        QString answer;
        GetVal(CmdWord("com_stopbits"), answer);
        if (answer.isEmpty())
            fail("Label16");
        else
            v.stopBits = ComboPick{ComboPick::By::ItemText, answer};
    }
    return v;
}

WirePlan Rs232WritePlan(const Rs232Form& f, const SettingsContext& c) {
    WirePlan plan;
    // An empty plan means nothing is written for these models, whatever is checked on the page.
    if (has(c, FTNNo_GetParaDpl_SupportStyle__02_IsN) || c.in(SpRole::ParameterUnlock) ||
        has(c, FTNNo_Port_ComType1__N))
        return plan;
    const bool key = FieldProtocol(c, SerialBtRule()) == Wire::Key;
    // This feature gates data bits and stop bits; baud rate, parity and flow control do not depend
    // on it.
    const bool dataBits = has(c, FTNNo_DataBits);
    // An empty combo text is skipped even if its box is checked, so a field without a selection
    // adds no step.
    auto wanted = [&](const char* flagName, const QString& text) {
        return flag(f.flags, flagName) && !text.isEmpty();
    };
    if (wanted("chkRwFlag_CommBaudRate", f.baud)) {
        const QString caption = label(c, "lblBaudRate");
        if (key)
            PlanSetKey(plan, caption, 0x6C, WireField{4, false}, f.baud, c.access);
        else
            PlanSetVal(plan, caption, "com_baud", f.baud);
    }
    if (dataBits && wanted("chkRwFlag_CommDataBits", f.dataBits)) {
        const QString caption = label(c, "lblDataBits");
        if (key)
            PlanSetKey(plan, caption, 0x6F, kByte, f.dataBits, c.access);
        else
            PlanSetVal(plan, caption, "com_wordlength", f.dataBits);
    }
    if (wanted("chkRwFlag_CommParity", f.parity)) {
        const QString caption = label(c, "lblParity");
        const int parity =
            ParityOfCaption(f.parity, listOf(c, TValueLists::Parity, ValueLists::FillParityList));
        // Tested before the protocol is chosen, so an unknown parity is refused for both and
        // ParityWord receives just 0 to 2.
        if (parity < 0)
            PlanRefused(plan, caption);
        else if (key)
            PlanSetKey(plan, caption, 0x6D, kByte, QString::number(parity), c.access);
        else
            PlanSetVal(plan, caption, "com_parity", ParityWord(parity));
    }
    if (wanted("chkRwFlag_CommFlowControl", f.flow)) {
        const QString caption = label(c, "lblFlowControl");
        // By text the combo's words go out unchanged. By key the caption needs its number from the
        // list, and a caption without one adds no step.
        if (!key) {
            PlanSetVal(plan, caption, "com_flow", f.flow);
        } else if (const auto value = valueOf(
                       f.flow, listOf(c, TValueLists::FlowControl, ValueLists::FillFlowControlList))) {
            PlanSetKey(plan, caption, 0x70, kByte, *value, c.access);
        }
    }
    if (dataBits && wanted("chkRwFlag_CommStopBits", f.stopBits)) {
        const QString caption = label(c, "Label16");
        if (!key) {
            PlanSetVal(plan, caption, "com_stopbits", f.stopBits);
        } else if (const auto value =
                       valueOf(f.stopBits, listOf(c, TValueLists::StopBits, ValueLists::FillStopBitsList))) {
            PlanSetKey(plan, caption, 0x6E, kByte, *value, c.access);
        }
    }
    return plan;
}

// ---------------------------------------------------------------- Bluetooth

namespace {
// Adds the parameter-unlock models to the serial and Bluetooth rule. Reading, writing and the
// length check share this function so that they agree on the protocol.
bool btKey(const SettingsContext& c) {
    return FieldProtocol(c, SerialBtRule()) == Wire::Key || c.in(SpRole::ParameterUnlock);
}
QStringList btSwitchList(const SettingsContext& c) {
    QStringList l;
    ValueLists::FillBtSwitchList(ValueContextOf(c), &l); // built afresh for each use
    return l;
}
} // namespace

// Rejects the double quote, characters below 0x20 and 0x7F. An empty text passes, so callers test
// for that themselves.
bool IsFrameText(const QString& text) {
    for (QChar ch : text)
        if (ch == QLatin1Char('"') || ch.unicode() < 0x20 || ch.unicode() == 0x7F) return false;
    return true;
}

// Accepts zero to four ASCII letters or digits: "12a4" passes, "12345" and "12-4" do not. Since
// empty passes too, BluetoothWritePlan excludes it separately.
bool IsBluetoothPin(const QString& pin) {
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]{0,4}$"));
    return re.match(pin).hasMatch();
}

// Gives the message for the first problem found, the name before the PIN, or an empty text when
// there is none. Fields that are unchecked, unsupported by the model or empty raise no message.
QString BluetoothRefusal(const BluetoothForm& f, const SettingsContext& c) {
    const bool unlock = c.in(SpRole::ParameterUnlock);
    auto fmt = [&](const char* key, const QStringList& args) {
        return FormatLangText(c.text(QString::fromLatin1(key)), args);
    };
    const QString name = f.name.trimmed();
    if (flag(f.flags, "chkRwFlag_BtName") && (has(c, FTNNo_Bluetooth_0_Name) || unlock) && !name.isEmpty()) {
        const QString caption = label(c, "lblBTName");
        if (!IsFrameText(name)) return fmt("Lang_Wifi_TextBadChar", {caption});
        // The name goes out in the language's code page: a letter it lacks would arrive as "?".
        if (!Codepage::holdsAnsi(name)) return fmt("Lang_Word_NotInCodePage", {caption});
        // The limit counts bytes in the code page, not letters: 17 characters of two bytes each
        // make 34 and are too long. It applies to the 32-byte key; a name sent by text is not
        // measured here.
        if (btKey(c) && Codepage::toAnsi(name).size() > 32) return fmt("Lang_Wifi_TextTooLong", {caption});
    }
    // Checks the characters and not the length; a PIN of more than four characters is refused in
    // BluetoothWritePlan.
    static const QRegularExpression pinChars(QStringLiteral("^[0-9A-Za-z]*$"));
    const QString pin = f.pin.trimmed();
    if (flag(f.flags, "chkRwFlag_BtPwd") && (has(c, FTNNo_Bluetooth_0_Pwd) || unlock) && !pin.isEmpty() &&
        !pinChars.match(pin).hasMatch())
        return fmt("Lang_Word_BtPwdChars", {label(c, "lblBTPWD")});
    return {};
}

BluetoothValues ReadBluetoothValues(const SettingsContext& c, ReadTally& tally, TDevPrt* dev) {
    BluetoothValues v;
    const bool unlock = c.in(SpRole::ParameterUnlock);
    const bool key = btKey(c);
    if (tally.aborted()) return v;
    // The switch never fails.
    tally.attempt();
    if (dev && (ValueLists::ShowBtSwitch(ValueContextOf(c)) || unlock)) {
        QString value;
        // A value missing from the list gives an empty caption, which is still stored in the
        // optional.
        dev->GetBtSwitch(false, value);
        v.switchCaption = captionOf(value, btSwitchList(c));
    }
    // Name.
    if ((has(c, FTNNo_Bluetooth_0_Name) || unlock) && !tally.aborted()) {
        tally.attempt();
        // Three outcomes follow: no answer by key is a failure, an empty name by key is a valid
        // value and clears the edit, and an empty text answer is a failure that leaves the edit as
        // it was.
        const std::optional<QString> name = key ? keyText(c, 0x68) : std::optional(readText("bt_name"));
        if (!name || name->isEmpty()) {
            if (!name || !key) {
                v.result = 0;
                tally.failed(label(c, "lblBTName"));
            }
        }
        if (name && !(name->isEmpty() && !key)) v.name = *name;
    }
    // Simple pairing.
    if (tally.aborted()) return v;
    tally.attempt();
    // A model without the feature, or a missing device object, is still counted as an attempt but
    // causes no failure.
    if (dev && (has(c, FTNNo_BtSimplePairing_SupportStyle__01_IsY) || unlock)) {
        QString value;
        if (dev->GetBtSimplePairing(false, value) != 1) {
            v.result = 0;
            tally.failed(label(c, "lblBtSimplePairing"));
        } else {
            v.pairingCaption = captionOf(
                value, listOf(c, TValueLists::BtSimplePairing, ValueLists::FillBtSimplePairingList));
        }
    }
    // PIN: by key it counts as read whatever arrives.
    if ((has(c, FTNNo_Bluetooth_0_Pwd) || unlock) && !tally.aborted()) {
        tally.attempt();
        if (key) {
            v.pin = keyText(c, 0x69).value_or(QString());
        } else {
            const QString pin = readText("bt_pwd");
            if (pin.isEmpty()) {
                v.result = 0;
                tally.failed(label(c, "lblBTPWD"));
            } else {
                v.pin = pin;
            }
        }
    }
    // Multi-connection: not counted, never fails.
    if (c.in(QStringLiteral("MultiConnection")) && c.generation == 1 && !tally.aborted()) {
        const QString answer = readText("bt_multiconn");
        if (!answer.isEmpty()) {
            // Both tests guard the combo: without an answer, or with a value the list does not
            // know, its selection stays.
            const QString caption = captionOf(answer, *c.valueList(TValueLists::BluetoothMultiConnection));
            if (!caption.isEmpty()) v.multiConnCaption = caption;
        }
    }
    // MAC.
    if ((has(c, FTNNo_Bluetooth_0_Mac) || unlock) && !tally.aborted()) {
        tally.attempt();
        // The MAC has its own choice of protocol, independent of btKey: one role counts in
        // generation 1 alone, the other in whatever generation.
        const bool macKey = (c.generation == 1 && c.in(QStringLiteral("BtMacKeyGen1"))) ||
                            c.in(QStringLiteral("BtMacKeyAll"));
        QString text;
        if (macKey) {
            if (const auto bytes = keyBytes(c, 0x6B, 6))
                text = MacTextOfBytes(*bytes);
            else
                v.result = 0; // no failure line
        } else {
            text = readText("bt_mac");
        }
        // Set after a failed read as well, then from an empty text, so the page's MAC edits are
        // still passed a list.
        v.mac = MacGroupsOfText(text);
    }
    return v;
}

WirePlan BluetoothWritePlan(const BluetoothForm& f, const SettingsContext& c, TDevPrt* dev) {
    WirePlan plan;
    const bool unlock = c.in(SpRole::ParameterUnlock);
    const bool key = btKey(c);
    // Switch, through the device object.
    if (flag(f.flags, "chkRwFlag_BtSwitch") && (ValueLists::ShowBtSwitch(ValueContextOf(c)) || unlock) &&
        f.switchVisible && dev) {
        // The step holds copies of the device pointer and the value, because it runs after this
        // function has returned. The device object must therefore outlive the plan.
        if (const auto value = valueOf(f.switchCaption, btSwitchList(c)))
            plan.push_back(callOp(label(c, "lblBtSwitch"),
                                  [dev, value = *value] { return dev->SetBtSwitch(false, value) == 1; }));
    }
    // Name, trimmed.
    const QString name = f.name.trimmed();
    if (flag(f.flags, "chkRwFlag_BtName") && (has(c, FTNNo_Bluetooth_0_Name) || unlock) && !name.isEmpty()) {
        const QString caption = label(c, "lblBTName");
        if (!IsFrameText(name))
            PlanRefused(plan, caption); // a quote or control character would end the frame early
        else if (key)
            PlanSetKeyText(plan, caption, 0x68, name, 32, c.access);
        else
            PlanSetVal(plan, caption, "bt_name", name, false);
    }
    // Simple pairing, through the device object.
    if (flag(f.flags, "chkRwFlag_BtSimplePairing") &&
        (has(c, FTNNo_BtSimplePairing_SupportStyle__01_IsY) || unlock) && dev) {
        // A caption the list does not know adds no step, so the printer keeps its pairing setting.
        if (const auto value = valueOf(f.pairingCaption, listOf(c, TValueLists::BtSimplePairing,
                                                                ValueLists::FillBtSimplePairingList)))
            plan.push_back(callOp(label(c, "lblBtSimplePairing"), [dev, value = *value] {
                return dev->SetBtSimplePairing(false, value) == 1;
            }));
    }
    // PIN, as typed and never empty.
    if (flag(f.flags, "chkRwFlag_BtPwd") && (has(c, FTNNo_Bluetooth_0_Pwd) || unlock) && !f.pin.isEmpty()) {
        const QString caption = label(c, "lblBTPWD");
        if (!IsBluetoothPin(f.pin))
            PlanRefused(plan, caption);
        else if (key)
            PlanSetKeyText(plan, caption, 0x69, f.pin, 32, c.access);
        else
            PlanSetVal(plan, caption, "bt_pwd", f.pin, false);
    }
    // Multi-connection: a text command also in generation 1, no flag.
    if (c.in(QStringLiteral("MultiConnection")) && c.generation == 1) {
        // Having no checkbox, this goes into the plan whenever the list knows the caption shown.
        if (const auto value =
                valueOf(f.multiConnCaption, *c.valueList(TValueLists::BluetoothMultiConnection)))
            PlanSetVal(plan, label(c, "lblBluetoothMultiCnnection"), "bt_multiconn", *value, false);
    }
    // The MAC is not written.
    return plan;
}

// ---------------------------------------------------------------- Ethernet

OctetOrder AddressOrder(const SettingsContext& c, bool ofMask) {
    if (c.in(QStringLiteral("DirectByteOrderAddress")) || (ofMask && c.in(SpRole::ParameterUnlock)))
        return OctetOrder::Direct;
    return OctetOrder::Reversed;
}

// Gates reading and writing of the port alike. PortModels brings it back for models outside
// generation 1 and for reduced-settings models.
bool HasTcpPort(const SettingsContext& c) {
    return (c.generation == 1 && !c.in(SpRole::ReducedSettings)) || c.in(QStringLiteral("PortModels"));
}

bool HasDns(const SettingsContext& c) {
    return c.generation == 1 && c.in(QStringLiteral("Dns"));
}

namespace {

bool ethText(const SettingsContext& c) {
    return FieldProtocol(c, EthernetRule()) == Wire::Text;
}
// The IP address goes by key in generation 1, for the key-only model and for the direct-order list.
bool ipText(const SettingsContext& c) {
    // The parameter-unlock role and the numeric switch do not count here, so a generation 2
    // parameter-unlock model can send the IP address by text and the mask by key.
    return c.generation != 1 && !c.in(SpRole::KeyOnly) && !c.in(QStringLiteral("DirectByteOrderAddress"));
}
// Also used for the gateway, which goes by the same protocol as the mask.
bool maskText(const SettingsContext& c) {
    return ethText(c) && !c.in(QStringLiteral("DirectByteOrderAddress"));
}
QStringList netSwitchList(const SettingsContext& c) {
    QStringList l;
    ValueLists::FillNetSwitchList(ValueContextOf(c), &l);
    return l;
}
// An empty list is not filled either, so a group whose edits were not collected is not written.
bool allFilled(const QStringList& texts) {
    for (const QString& t : texts)
        if (t.trimmed().isEmpty()) return false;
    return !texts.isEmpty();
}

// Keeps the command word, key id, label and flag of one address together, so reader and writer
// cannot pair them differently.
struct AddressField {
    const char* word;
    uint16_t id;
    const char* label;
    const char* flag;
    bool ofMask;
};
const AddressField kIp{"eth_ip", 0x65, "lblIP", "chkRwFlag_EthIp", false};
const AddressField kMask{"eth_mask", 0x66, "lblSub", "chkRwFlag_EthSubNetmask", true};
// ofMask is true for the gateway as well: on parameter-unlock models mask and gateway travel in
// direct order, the IP address reversed unless the model is in the direct-order list.
const AddressField kGate{"eth_gateway", 0x67, "lblGate", "chkRwFlag_EthGateway", true};

// The writer sends the group as the form stands (static addressing, flag, four edits filled).
bool writesAddress(const EthernetForm& f, const SettingsContext& c, const AddressField& a,
                   const QStringList& octets) {
    return !has(c, FTNNo_Port_ETHType1__N) && f.dhcpIndex == f.dhcpOffIndex && flag(f.flags, a.flag) &&
           allFilled(octets);
}
// DNS and port have no flag: only a value read from this printer or typed is written.
bool writesDns(const EthernetForm& f, const SettingsContext& c) {
    return !has(c, FTNNo_Port_ETHType1__N) && HasDns(c) && f.dnsKnown && allFilled(f.dns);
}

// DHCP by key comes as 1/0, whatever words the model's list holds (the key
// writer turns the words into numbers itself).
QString dhcpListValue(const SettingsContext& c, const QString& keyValue) {
    const ValueListContext v = ValueContextOf(c);
    // Example: the key answer "1" becomes the model's "on" word, under which captionOf then finds
    // the caption. Other numbers pass unchanged.
    if (keyValue == QLatin1String("1")) return ValueLists::GetOnToken(v);
    if (keyValue == QLatin1String("0")) return ValueLists::GetOffToken(v);
    return keyValue;
}

} // namespace

// EthernetWritePlan asks this same function, so a caller can learn beforehand whether the port
// will be part of the plan.
bool EthernetPortWritten(const EthernetForm& f, const SettingsContext& c) {
    return !has(c, FTNNo_Port_ETHType1__N) && HasTcpPort(c) && f.portKnown && !f.port.trimmed().isEmpty();
}

// Lists the captions and octets that EthernetWritePlan takes up, in the order IP address, mask,
// gateway, DNS. The octets are not yet checked for range, so the plan may still refuse a group
// listed here.
QList<QPair<QString, QStringList>> EthernetAddressesWritten(const EthernetForm& f, const SettingsContext& c) {
    QList<QPair<QString, QStringList>> out;
    const std::pair<const AddressField*, const QStringList*> groups[] = {
        {&kIp, &f.ip}, {&kMask, &f.mask}, {&kGate, &f.gateway}};
    for (const auto& [a, octets] : groups)
        if (writesAddress(f, c, *a, *octets)) out.append({label(c, a->label), *octets});
    if (writesDns(f, c)) out.append({label(c, "lblDNS"), f.dns});
    return out;
}

namespace {

// Four numbers of 0 to 255 between dots.
bool isDottedAddress(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || p.isEmpty() || p.size() > 3 || n < 0 || n > 255) return false;
    }
    return true;
}

} // namespace

EthernetValues ReadEthernetValues(const SettingsContext& c, ReadTally& tally, TDevPrt* dev) {
    EthernetValues v;
    if (has(c, FTNNo_Port_ETHType1__N)) return v;
    auto fail = [&](const char* lbl) {
        v.result = 0;
        tally.failed(label(c, lbl));
    };
    // Network switch, factory mode only.
    if (c.factory &&
        (has(c, FTNNo_eth_Switch_1) || c.in(SpRole::ParameterUnlock) || c.in(SpRole::ReducedSettings))) {
        if (tally.aborted()) return v;
        // Counted inside the condition, so outside factory mode the switch does not add to the
        // attempts.
        tally.attempt();
        QString value;
        // A missing device object counts as a failure here, unlike for the Bluetooth switch.
        if (dev && dev->GetEthSwitch(false, value) == 1) {
            const QString caption = captionOf(value, netSwitchList(c));
            if (!caption.isEmpty()) v.switchCaption = caption;
        } else {
            fail("lblNetSwitch");
        }
    }
    // DHCP.
    if (tally.aborted()) return v;
    tally.attempt();
    {
        const bool text = ethText(c);
        // By text the answer is already a list value; by key it is a number that dhcpListValue has
        // to translate first.
        const std::optional<QString> value = text ? std::optional(readText("eth_dhcp")) : keyByte(c, 0x64);
        if (!value || value->isEmpty()) {
            fail("lblDHCP");
        } else {
            const QString caption =
                captionOf(text ? *value : dhcpListValue(c, *value), *c.valueList(TValueLists::Dhcp));
            v.dhcpCaption = caption; // empty: nothing selected, the edits follow the combo
        }
    }
    // Addresses, and the DNS server between the IP address and the mask.
    auto address = [&](const AddressField& a, bool text) -> std::optional<QStringList> {
        // Abort is tested inside the helper because it is called for three addresses in a row;
        // after an abort the remaining calls return at once without counting.
        if (tally.aborted()) return std::nullopt;
        tally.attempt();
        QString dotted;
        if (text) {
            dotted = readText(a.word);
            // An empty answer is a field not read, in every mode: the pass's box lists it.
            if (dotted.isEmpty()) {
                fail(a.label);
            } else if (!isDottedAddress(dotted)) {
                // No address: named, and the edits keep what they showed.
                v.result = 0;
                tally.unknown(label(c, a.label));
                return std::nullopt;
            }
        } else if (const auto bytes = keyBytes(c, a.id, 4)) {
            // The bytes are put into dotted form so that both protocols end in the same split into
            // octets.
            dotted = KeyBytesToDotted(*bytes, AddressOrder(c, a.ofMask));
        } else {
            fail(a.label);
        }
        // Also reached after a failed read, with an empty text. Only an abort or a malformed text
        // answer returns nullopt.
        return OctetsOfDotted(dotted);
    };
    v.ip = address(kIp, ipText(c));
    if (tally.aborted()) return v;
    // Counted even if the model has no DNS setting. A DNS read without an answer leaves v.dns
    // unset, so the page does not mark the value as known.
    tally.attempt();
    if (HasDns(c)) {
        if (const auto bytes = keyBytes(c, 0x9D, 4))
            v.dns = OctetsOfDotted(KeyBytesToDotted(*bytes, OctetOrder::Reversed));
    }
    v.mask = address(kMask, maskText(c));
    v.gateway = address(kGate, maskText(c));
    // MAC.
    if (tally.aborted()) return v;
    tally.attempt();
    if (ethText(c)) {
        v.mac = MacGroupsOfText(readText("eth_mac"));
    } else if (const auto bytes = keyBytes(c, 0x71, 6)) {
        v.mac = MacGroupsOfText(MacTextOfBytes(*bytes));
    } else {
        v.mac = MacGroupsOfText(QString());
        fail("lblIPMAC");
    }
    // TCP port.
    if (tally.aborted()) return v;
    tally.attempt();
    if (HasTcpPort(c)) {
        uint8_t ok = 0;
        uint16_t port = 0;
        // The port goes by key whatever protocol the other fields use; HasTcpPort has already
        // excluded models without it.
        GetKeyWord(kvtWord, ok, c.access, 0x88, port, false);
        if (ok == 1)
            v.port = QString::number(port);
        else
            fail("lblPort");
    }
    return v;
}

// Builds the steps in the order switch, DHCP, addresses, DNS, MAC, port. Without the Ethernet port
// the plan stays empty.
WirePlan EthernetWritePlan(const EthernetForm& f, const SettingsContext& c, TDevPrt* dev) {
    WirePlan plan;
    if (has(c, FTNNo_Port_ETHType1__N)) return plan;
    const bool text = ethText(c);
    // Network switch, through the device object.
    if (flag(f.flags, "chkRwFlag_EthSwitch") &&
        (has(c, FTNNo_eth_Switch_1) || c.in(SpRole::ParameterUnlock) || c.in(SpRole::ReducedSettings)) &&
        f.switchVisible && dev) {
        if (const auto value = valueOf(f.switchCaption, netSwitchList(c))) {
            // word starts as the list's value, so without gConstVar that value goes to the device
            // unmapped.
            QString word = *value;
            if (gConstVar) gConstVar->MapOnOff(*value, word);
            plan.push_back(callOp(label(c, "lblNetSwitch"),
                                  [dev, word] { return dev->SetEthSwitch(false, word) == 1; }));
        }
    }
    // DHCP.
    if (flag(f.flags, "chkRwFlag_EthDhcp")) {
        if (const auto value = valueOf(f.dhcpCaption, *c.valueList(TValueLists::Dhcp))) {
            const QString caption = label(c, "lblDHCP");
            if (text)
                PlanSetVal(plan, caption, "eth_dhcp", *value);
            else
                PlanSetKey(plan, caption, 0x64, kByte, *value, c.access);
        }
    }
    // Static addresses only.
    {
        auto address = [&](const AddressField& a, const QStringList& octets, bool byText) {
            // The same test as in EthernetAddressesWritten. With DHCP on it fails for all three
            // groups, so their edits are not sent.
            if (!writesAddress(f, c, a, octets)) return;
            const QString caption = label(c, a.label);
            QByteArray bytes;
            // The conversion also serves as the check of the octets, which is why it runs before a
            // text command too, although that sends the dotted form and not the bytes.
            if (!OctetsToKeyBytes(octets, AddressOrder(c, a.ofMask), bytes))
                PlanRefused(plan, caption);
            else if (byText)
                PlanSetVal(plan, caption, a.word, DottedOfOctets(octets));
            else
                PlanSetKeyBytes(plan, caption, a.id, bytes, c.access);
        };
        address(kIp, f.ip, ipText(c));
        address(kMask, f.mask, maskText(c));
        address(kGate, f.gateway, maskText(c));
    }
    // DNS server.
    if (writesDns(f, c)) {
        const QString caption = label(c, "lblDNS");
        QByteArray bytes;
        // DNS goes by key in reversed order whatever AddressOrder says; ReadEthernetValues decodes
        // it the same way.
        if (OctetsToKeyBytes(f.dns, OctetOrder::Reversed, bytes))
            PlanSetKeyBytes(plan, caption, 0x9D, bytes, c.access);
        else
            PlanRefused(plan, caption);
    }
    // MAC.
    if (flag(f.flags, "chkRwFlag_EthMacAddr") && f.macEditable && allFilled(f.mac)) {
        const QString caption = label(c, "lblIPMAC");
        QByteArray bytes;
        QStringList groups;
        for (const QString& g : f.mac)
            groups << g.trimmed();
        // Six trimmed groups must convert to bytes before either protocol is used; the text
        // command then joins the groups themselves with colons.
        if (!MacGroupsToBytes(groups, bytes))
            PlanRefused(plan, caption);
        else if (text)
            PlanSetVal(plan, caption, "eth_mac", groups.join(QLatin1Char(':')));
        else
            PlanSetKeyBytes(plan, caption, 0x71, bytes, c.access);
    }
    // TCP port: as the DNS server.
    if (EthernetPortWritten(f, c))
        PlanSetKey(plan, label(c, "lblPort"), 0x88, WireField{2, false}, f.port.trimmed(), c.access);
    return plan;
}

// ---------------------------------------------------------------- IPv6

namespace {
// Pointers to members tie a command to its place in the values and in the form, so one loop serves
// three fields in both directions.
struct V6Field {
    const char* word;
    const char* flag;
    const char* label;
    std::optional<QString> Ipv6Values::*value;
    QString Ipv6Form::*text;
};
// The order here is the order of reading and writing. A new field needs a member in both structs
// and its checkbox name in Ipv6PagePlan.
const V6Field kV6[] = {
    {"eth_ip_v6", "CheckBox7", "lblIPv6", &Ipv6Values::address, &Ipv6Form::address},
    {"eth_subnet_length_v6", "CheckBox8", "lbV6SubnetLen", &Ipv6Values::prefixLength,
     &Ipv6Form::prefixLength},
    {"eth_gateway_v6", "CheckBox9", "lblV6Gateway", &Ipv6Values::gateway, &Ipv6Form::gateway},
};
} // namespace

Ipv6Values ReadIpv6Values(const SettingsContext& c, ReadTally& tally) {
    Ipv6Values v;
    const bool listed = c.in(QStringLiteral("IPv6"));
    for (const V6Field& f : kV6) {
        if (tally.aborted()) break;
        tally.attempt();
        // Skipped after attempt(), so the number of attempts is the same for models with and
        // without IPv6.
        if (!listed) continue;
        // Generation 2 asks by text, and an empty answer empties the edit without counting as a
        // failure. For generations other than 1 and 2 the value stays unset and the edit keeps its
        // text.
        if (c.generation == 2)
            v.*f.value = readText(f.word);
        else if (c.generation == 1)
            v.*f.value = QString(); // nothing asked, the edit emptied
    }
    return v;
}

WirePlan Ipv6WritePlan(const Ipv6Form& f, const SettingsContext& c) {
    WirePlan plan;
    // Writing exists for listed models of generation 2 alone, the ones whose values were really
    // asked from the printer.
    if (!c.in(QStringLiteral("IPv6")) || c.generation != 2) return plan;
    for (const V6Field& v6 : kV6) {
        const QString text = (f.*v6.text).trimmed();
        // Sent trimmed; the form of the address is not checked here.
        if (flag(f.flags, v6.flag) && !text.isEmpty()) PlanSetVal(plan, label(c, v6.label), v6.word, text);
    }
    return plan;
}
