#pragma once
// The serial, Bluetooth, Ethernet and IPv6 pages: readers that ask the printer
// and hand back what the controls are to show (they touch no control, so the
// read pass can run them on its thread), and the frames their writers send.
#include "settings/NetAddress.h"
#include "settings/WirePlan.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

struct SettingsContext;
class ReadTally;
class TDevPrt;

// How a read value picks its combo item.
struct ComboPick {
    enum class By {
        ItemText,   // the item equal to the text, case ignored; item 0 when none is
        Caption,    // the item of that caption; nothing when none is
        ParityWord, // a parity word ("none", "odd", "even") or an item equal to it
    };
    By by = By::Caption;
    QString text;
};

// Selects the item a read value picks (parityList: the parity value list).
class QComboBox;
void PickComboItem(QComboBox* combo, const ComboPick& pick, const QStringList& parityList);

// Parity: 0 none, 1 even, 2 odd (the printer's numbers); -1 unknown.
int ParityOfWord(const QString& word);
QString ParityWord(int parity);
// A caption of the parity list, or one of the English words; -1 when neither.
int ParityOfCaption(const QString& caption, const QStringList& parityList);

// ---------------------------------------------------------------- serial

struct Rs232Values {
    std::optional<ComboPick> baud, dataBits, parity, flow, stopBits;
    int result = -1;
};
Rs232Values ReadRs232Values(const SettingsContext& c, ReadTally& tally);

struct Rs232Form {
    QString baud, dataBits, parity, flow, stopBits; // combo texts
    QHash<QString, bool> flags;
};
WirePlan Rs232WritePlan(const Rs232Form& f, const SettingsContext& c);

// ---------------------------------------------------------------- Bluetooth

struct BluetoothValues {
    std::optional<QString> switchCaption, name, pairingCaption, pin, multiConnCaption;
    std::optional<QStringList> mac; // six edit texts (all empty unless a whole MAC came)
    int result = -1;
};
// dev: the device object for the switch and simple pairing (nullptr: not asked).
BluetoothValues ReadBluetoothValues(const SettingsContext& c, ReadTally& tally, TDevPrt* dev);

struct BluetoothForm {
    QString switchCaption, name, pairingCaption, pin, multiConnCaption;
    bool switchVisible = false;
    QHash<QString, bool> flags;
};
WirePlan BluetoothWritePlan(const BluetoothForm& f, const SettingsContext& c, TDevPrt* dev);
// A text a quoted frame can carry: no double quote, no control character.
bool IsFrameText(const QString& text);
// The PIN as the printer takes it: up to four digits or ASCII letters.
bool IsBluetoothPin(const QString& pin);
// What the writer would send that the printer cannot take as given (a name
// with a quote or control character, or with letters the language's code page
// lacks, or too long for its key; a PIN of other than digits and ASCII
// letters): the message naming the field and what it takes, else empty.
QString BluetoothRefusal(const BluetoothForm& f, const SettingsContext& c);

// ---------------------------------------------------------------- Ethernet

struct EthernetValues {
    std::optional<QString> switchCaption, dhcpCaption;
    std::optional<QStringList> ip, mask, gateway, dns, mac; // edit texts in shown order
    std::optional<QString> port;
    QString description; // empty text answers, for the debug box
    int result = -1;
};
EthernetValues ReadEthernetValues(const SettingsContext& c, ReadTally& tally, TDevPrt* dev);

struct EthernetForm {
    QString switchCaption, dhcpCaption;
    int dhcpIndex = -1, dhcpOffIndex = 1;
    bool switchVisible = false;
    QStringList ip, mask, gateway, dns, mac;
    QString port;
    bool macEditable = false;                 // txtIP_MAC1 enabled and its flag box visible
    bool dnsKnown = false, portKnown = false; // read from the printer or edited since
    QHash<QString, bool> flags;
};
WirePlan EthernetWritePlan(const EthernetForm& f, const SettingsContext& c, TDevPrt* dev);
// What of the form the writer sends: the address groups (caption, edit texts,
// the DNS server among them) and the TCP port. The checks before a Set judge only these.
QList<QPair<QString, QStringList>> EthernetAddressesWritten(const EthernetForm& f, const SettingsContext& c);
bool EthernetPortWritten(const EthernetForm& f, const SettingsContext& c);
// The byte order of the model's IP address (mask and gateway: ofMask).
OctetOrder AddressOrder(const SettingsContext& c, bool ofMask);
// The TCP port and the DNS server are fields of this model.
bool HasTcpPort(const SettingsContext& c);
bool HasDns(const SettingsContext& c);

// ---------------------------------------------------------------- IPv6

struct Ipv6Values {
    std::optional<QString> address, prefixLength, gateway;
};
Ipv6Values ReadIpv6Values(const SettingsContext& c, ReadTally& tally);
struct Ipv6Form {
    QString address, prefixLength, gateway;
    QHash<QString, bool> flags;
};
WirePlan Ipv6WritePlan(const Ipv6Form& f, const SettingsContext& c);
