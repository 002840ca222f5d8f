// The serial, Bluetooth, Ethernet and IPv6 pages on the window: values put
// back, forms taken for the writers, handlers and the model steps of the pages.
#include "app/MainWindowContext.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "settings/InterfacePages.h"
#include "settings/PageContract.h"
#include "settings/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Reads edits whose names end in 1 to count: prefix "txtIP" with count 4 gives the texts of txtIP1
// to txtIP4 in that order. The control is used unchecked, so the window must have all of them.
QStringList editTexts(const MainWindowContext& w, const char* prefix, int count) {
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i))->text();
    return texts;
}

// The list's size decides how many edits are written: three texts fill the edits 1 to 3 and leave
// the fourth as it was. The names start at 1 while the list starts at 0, hence i + 1.
void setEditTexts(const MainWindowContext& w, const char* prefix, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i)
        w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1))->setText(texts[i]);
}

// The background colour follows the enabled state. Without gQarnVar there are no colours to take,
// so just the state changes.
void setColoured(QLineEdit* e, bool enabled) {
    e->setEnabled(enabled);
    if (!gQarnVar) return;
    QPalette p = e->palette();
    p.setColor(QPalette::Base, enabled ? gQarnVar->EditableColor : gQarnVar->ReadOnlyColor);
    e->setPalette(p);
}

// Points into gQarnVar and is null without it, so callers test the result before they fill a list.
TValueLists* values() {
    return gQarnVar ? &gQarnVar->Values : nullptr;
}

// May be null; the readers and plan functions that receive it test it before use.
TDevPrt* devPrt() {
    return gQarnVar ? gQarnVar->DevPrt : nullptr;
}

} // namespace

// Selects the item by the route the reader chose: the item text as it stands, the caption from a
// value list, or a parity word with its fallbacks. parityList matters to the last route alone.
void PickComboItem(QComboBox* combo, const ComboPick& p, const QStringList& parityList) {
    switch (p.by) {
    case ComboPick::By::ItemText:
        SelectComboItemText(combo, p.text);
        break;
    case ComboPick::By::Caption:
        TValueLists::SelectComboText(combo, p.text);
        break;
    case ComboPick::By::ParityWord: {
        // An item of the printer's word, else the caption of its parity value, else item 0.
        if (TrySelectComboItemText(combo, p.text)) break;
        QString caption;
        int found = 0;
        // Example: the word "even" gives parity 1, and the caption stored for value "1" is
        // selected. A word outside none, even and odd gives -1, which skips the list lookup.
        const int parity = ParityOfWord(p.text);
        if (parity >= 0) TValueLists::CaptionOfValue(QString::number(parity), &parityList, caption, 0, found);
        if (found) TValueLists::SelectComboText(combo, caption);
        break;
    }
    }
}

// ---------------------------------------------------------------- serial

PageRead SettingsPages::readRs232(const SettingsContext& ctx, ReadTally& tally) {
    // The printer is asked here, at once; the combos change later, when the returned function
    // runs. It outlives this call, so it captures v by value.
    const Rs232Values v = ReadRs232Values(ctx, tally);
    return PageRead{v.result, {}, [this, v] {
                        // Pointers into the captured copy of v, valid while this function runs.
                        // Pointers are used so that an optional without a value can be told apart
                        // and skipped below.
                        const std::pair<const std::optional<ComboPick>*, const char*> fields[] = {
                            {&v.baud, "cbbBaudRate"},
                            {&v.dataBits, "cbbDataBits"},
                            {&v.parity, "cbbParity"},
                            {&v.flow, "cmbFlowControl"},
                            {&v.stopBits, "cbbStopBits"}};
                        // Without a value list an empty one is passed, and the parity word can
                        // then be matched by item text but not by caption.
                        const QStringList* parity = values() ? values()->List(TValueLists::Parity) : nullptr;
                        for (const auto& [value, name] : fields)
                            if (*value)
                                PickComboItem(c<QComboBox>(name), **value, parity ? *parity : QStringList());
                    }};
}

// Takes the texts the combos show now, not the values last read, and returns a plan without
// sending anything. The context is also fetched at this moment.
WirePlan SettingsPages::Rs232PagePlan() const {
    Rs232Form f;
    f.baud = c<QComboBox>("cbbBaudRate")->currentText();
    f.dataBits = c<QComboBox>("cbbDataBits")->currentText();
    f.parity = c<QComboBox>("cbbParity")->currentText();
    f.flow = c<QComboBox>("cmbFlowControl")->currentText();
    f.stopBits = c<QComboBox>("cbbStopBits")->currentText();
    // These names are the keys Rs232WritePlan looks up. A name missing here or spelt differently
    // there reads as unchecked, and its field is not written.
    f.flags = CheckedFlagsOf(m_w, {"chkRwFlag_CommBaudRate", "chkRwFlag_CommDataBits", "chkRwFlag_CommParity",
                                   "chkRwFlag_CommFlowControl", "chkRwFlag_CommStopBits"});
    return Rs232WritePlan(f, Context());
}

// The shared list is filled before the combo because the combo takes its items from it;
// ParityOfCaption later finds the number of a caption in such a list.
void SettingsPages::FillParityCombo() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::Parity);
    v->FillParityList(list);
    TValueLists::FillComboFromList(c<QComboBox>("cbbParity"), list);
}

// Refills the value lists and combos that depend on the model. Several are touched just for models
// in a certain role, so the lists of the others keep what they held.
void SettingsPages::SerialFieldsAndValueLists() {
    TValueLists* v = values();
    if (!v) return;
    const SettingsContext ctx = Context();
    // The list is filled even if the window has no such combo, since the list also serves
    // translation between captions and values. For this reason find is used here and its result
    // tested.
    auto fill = [&](TValueLists::Id id, const char* combo, void (TValueLists::*filler)(QStringList*)) {
        QStringList* list = v->List(id);
        (v->*filler)(list);
        if (auto* box = m_w.find<QComboBox>(QString::fromLatin1(combo)))
            TValueLists::FillComboFromList(box, list);
    };
    // Decides below whether flow control and stop bits show the captions of their value lists or
    // plain fixed items.
    const bool extended = ctx.generation == 1 || ctx.in(QStringLiteral("ExtendedSerial"));
    fill(TValueLists::CutterRetreat, "cmbCutterRetreat", &TValueLists::FillCutterRetreatList);
    fill(TValueLists::LabelSwitch, "cmbLabelSwitch", &TValueLists::FillLabelSwitchList);
    QComboBox* flow = c<QComboBox>("cmbFlowControl");
    flow->clear();
    // These texts are also the values of the text command: Rs232WritePlan sends the combo's text
    // unchanged as com_flow.
    flow->addItems({QStringLiteral("RTS/CTS"), QStringLiteral("XON/XOFF")});
    if (ctx.has(QString::fromLatin1(FTNNo_FlowControl_ValuesType1))) flow->addItem(QStringLiteral("NONE"));
    // The flow-control list is kept for the key protocol either way.
    v->FillFlowControlList(v->List(TValueLists::FlowControl));
    if (extended) TValueLists::FillComboFromList(flow, v->List(TValueLists::FlowControl));
    if (ctx.in(QStringLiteral("SmallPrinter"))) {
        fill(TValueLists::PrintMode, "cmbPrintMode", &TValueLists::FillPrintModeList);
        fill(TValueLists::Riband, "cmbRiband", &TValueLists::FillRibandList);
        fill(TValueLists::DetectionSwitch, "cmbDetectionSwitch", &TValueLists::FillDetectionSwitchList);
    }
    // The role Positioning counts in generation 1 alone, SecondPositioning in whatever generation.
    if ((ctx.generation == 1 && ctx.in(QStringLiteral("Positioning"))) ||
        ctx.in(QStringLiteral("SecondPositioning")))
        fill(TValueLists::PositioningMode, "cmbPositioningMode", &TValueLists::FillPositioningModeList);
    if (ctx.in(QStringLiteral("RotationA")) || ctx.in(QStringLiteral("RotationB")))
        fill(TValueLists::Rotation, "cmbRotation", &TValueLists::FillRotationList);
    if (ctx.in(QStringLiteral("ConnectType")))
        fill(TValueLists::ConnectType, "cmbConnectType", &TValueLists::FillConnectTypeList);
    QStringList* stopBits = v->List(TValueLists::StopBits);
    v->FillStopBitsList(stopBits);
    QComboBox* stop = c<QComboBox>("cbbStopBits");
    // List captions are turned back into numbers for the key protocol, while the plain "1" and "2"
    // can go out as they stand in the text command.
    if (extended) {
        TValueLists::FillComboFromList(stop, stopBits);
    } else {
        stop->clear();
        stop->addItems({QStringLiteral("1"), QStringLiteral("2")});
    }
}

// ---------------------------------------------------------------- Bluetooth

PageRead SettingsPages::readBluetooth(const SettingsContext& ctx, ReadTally& tally) {
    const BluetoothValues v = ReadBluetoothValues(ctx, tally, devPrt());
    return PageRead{
        v.result, {}, [this, v] {
            // An optional without a value leaves its control alone; one holding an empty caption
            // still reaches the combo.
            if (v.switchCaption) TValueLists::SelectComboText(c<QComboBox>("cmbBtSwitch"), *v.switchCaption);
            // Also when the switch was not asked: the name and PIN follow what it shows.
            cmbBtSwitchChange();
            if (v.name) c<QLineEdit>("txtBTName")->setText(*v.name);
            if (v.pairingCaption)
                TValueLists::SelectComboText(c<QComboBox>("cmbBtSimplePairing"), *v.pairingCaption);
            if (v.pin) c<QLineEdit>("txtBTPWD")->setText(*v.pin);
            if (v.multiConnCaption)
                TValueLists::SelectComboText(c<QComboBox>("cmbBluetoothMultiCnnection"), *v.multiConnCaption);
            if (v.mac) setEditTexts(m_w, "txtBT_MAC", *v.mac);
        }};
}

WirePlan SettingsPages::BluetoothPagePlan() const {
    return BluetoothWritePlan(bluetoothFormNow(), Context(), devPrt());
}

// Snapshot of the page for BluetoothWritePlan. It keeps captions, and the plan function looks up
// their values.
BluetoothForm SettingsPages::bluetoothFormNow() const {
    BluetoothForm f;
    QComboBox* sw = c<QComboBox>("cmbBtSwitch");
    f.switchCaption = sw->currentText();
    // isHidden() tells whether the combo itself was hidden. isVisible() would also be false while
    // another tab is in front, and the switch would then drop out of the plan.
    f.switchVisible = !sw->isHidden();
    f.name = c<QLineEdit>("txtBTName")->text();
    f.pairingCaption = c<QComboBox>("cmbBtSimplePairing")->currentText();
    f.pin = c<QLineEdit>("txtBTPWD")->text();
    f.multiConnCaption = c<QComboBox>("cmbBluetoothMultiCnnection")->currentText();
    f.flags = CheckedFlagsOf(
        m_w, {"chkRwFlag_BtSwitch", "chkRwFlag_BtName", "chkRwFlag_BtSimplePairing", "chkRwFlag_BtPwd"});
    return f;
}

// For models in the role, name, PIN and pairing can be edited only while the switch shows the
// "open" word; a different text, or no selection, disables them. For other models the controls are
// left as they are.
void SettingsPages::cmbBtSwitchChange() {
    const SettingsContext ctx = Context();
    if (!ctx.in(QStringLiteral("BtSwitchDependency"))) return;
    const bool open =
        c<QComboBox>("cmbBtSwitch")->currentText() == ctx.text(QStringLiteral("Lang_Word_Open2"));
    c<QLineEdit>("txtBTName")->setEnabled(open);
    c<QLineEdit>("txtBTPWD")->setEnabled(open);
    c<QComboBox>("cmbBtSimplePairing")->setEnabled(open);
}

// ---------------------------------------------------------------- Ethernet

PageRead SettingsPages::readEthernet(const SettingsContext& ctx, ReadTally& tally) {
    const EthernetValues v = ReadEthernetValues(ctx, tally, devPrt());
    return PageRead{v.result, v.description, [this, v] {
                        if (v.switchCaption)
                            TValueLists::SelectComboText(c<QComboBox>("cmbNetSwitch"), *v.switchCaption);
                        if (v.dhcpCaption) {
                            TValueLists::SelectComboText(c<QComboBox>("cmbDHCP"), *v.dhcpCaption);
                            // Called by hand because currentIndexChanged is not emitted when the
                            // selected index stays the same, and the address edits must match the
                            // combo in that case too.
                            cmbDHCPChange();
                        }
                        if (v.ip) setEditTexts(m_w, "txtIP", *v.ip);
                        // setText() does not emit textEdited, so the flag is set here. It lets the
                        // write plan include the DNS server, which has no checkbox of its own.
                        if (v.dns) {
                            setEditTexts(m_w, "txtdns", *v.dns);
                            m_dnsKnown = true;
                        }
                        if (v.mask) setEditTexts(m_w, "txtSN", *v.mask);
                        if (v.gateway) setEditTexts(m_w, "txtGate", *v.gateway);
                        if (v.mac) setEditTexts(m_w, "txtIP_MAC", *v.mac);
                        // The port follows the DNS rule: once read or typed it counts as known and
                        // may be written.
                        if (v.port) {
                            c<QLineEdit>("txtport")->setText(*v.port);
                            m_portKnown = true;
                        }
                    }};
}

EthernetForm SettingsPages::ethernetFormNow() const {
    EthernetForm f;
    QComboBox* sw = c<QComboBox>("cmbNetSwitch");
    f.switchCaption = sw->currentText();
    f.switchVisible = !sw->isHidden();
    QComboBox* dhcp = c<QComboBox>("cmbDHCP");
    f.dhcpCaption = dhcp->currentText();
    f.dhcpIndex = dhcp->currentIndex();
    // Passed along with the current index so the plan function can recognise static addressing by
    // comparing two numbers, independent of the language of the captions.
    f.dhcpOffIndex = gDhcpOffIdx;
    f.ip = editTexts(m_w, "txtIP", 4);
    f.mask = editTexts(m_w, "txtSN", 4);
    f.gateway = editTexts(m_w, "txtGate", 4);
    f.dns = editTexts(m_w, "txtdns", 4);
    f.mac = editTexts(m_w, "txtIP_MAC", 6);
    f.port = c<QLineEdit>("txtport")->text();
    QCheckBox* macFlag = c<QCheckBox>("chkRwFlag_EthMacAddr");
    // The first MAC edit stands for the whole group. A hidden checkbox also rules the MAC out,
    // even if it was left checked.
    f.macEditable = c<QLineEdit>("txtIP_MAC1")->isEnabled() && !macFlag->isHidden();
    f.dnsKnown = m_dnsKnown;
    f.portKnown = m_portKnown;
    f.flags =
        CheckedFlagsOf(m_w, {"chkRwFlag_EthSwitch", "chkRwFlag_EthDhcp", "chkRwFlag_EthIp",
                             "chkRwFlag_EthSubNetmask", "chkRwFlag_EthGateway", "chkRwFlag_EthMacAddr"});
    return f;
}

WirePlan SettingsPages::EthernetPagePlan() const {
    return EthernetWritePlan(ethernetFormNow(), Context(), devPrt());
}

// Static addressing opens the twelve edits of address, mask and gateway; other choices close them.
// DNS, MAC and port are not touched.
void SettingsPages::cmbDHCPChange() {
    const bool fixed = c<QComboBox>("cmbDHCP")->currentIndex() == gDhcpOffIdx;
    for (const char* prefix : {"txtIP", "txtSN", "txtGate"})
        for (int i = 1; i <= 4; ++i)
            setColoured(m_w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i)),
                        fixed);
}

void SettingsPages::FillDhcpCombo() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::Dhcp);
    v->FillDhcpList(list);
    TValueLists::FillComboFromList(c<QComboBox>("cmbDHCP"), list);
    // Refilling can leave a different item selected, so the address edits are brought in line at
    // once.
    cmbDHCPChange();
}

// ---------------------------------------------------------------- IPv6

PageRead SettingsPages::readIpv6(const SettingsContext& ctx, ReadTally& tally) {
    const Ipv6Values v = ReadIpv6Values(ctx, tally);
    // The result is the constant -1 because ReadIpv6Values reports no failures.
    return PageRead{-1, {}, [this, v] {
                        if (v.address) c<QLineEdit>("txtlIPv6")->setText(*v.address);
                        if (v.prefixLength) c<QLineEdit>("txtV6SubnetLen")->setText(*v.prefixLength);
                        if (v.gateway) c<QLineEdit>("txtV6Gateway")->setText(*v.gateway);
                    }};
}

WirePlan SettingsPages::Ipv6PagePlan() const {
    Ipv6Form f;
    f.address = c<QLineEdit>("txtlIPv6")->text();
    f.prefixLength = c<QLineEdit>("txtV6SubnetLen")->text();
    f.gateway = c<QLineEdit>("txtV6Gateway")->text();
    // The checkbox names must match the flag names in the kV6 table of InterfacePages.cpp, in
    // which they belong to address, prefix length and gateway.
    f.flags = CheckedFlagsOf(m_w, {"CheckBox7", "CheckBox8", "CheckBox9"});
    return Ipv6WritePlan(f, Context());
}

// ---------------------------------------------------------------- wiring

void SettingsPages::installInterfacePages() {
    // Registers functions and reads nothing yet. A reader gets its context and tally from the
    // caller; a writer takes the form and a fresh context when it is called. The lambdas hold
    // this, so the object must outlive their use.
    m_pages.installReader("serial",
                          [this](const SettingsContext& c, ReadTally& t) { return readRs232(c, t); });
    m_pages.installWriter("serial", [this] { return Rs232PagePlan(); });
    m_pages.installReader("bluetooth",
                          [this](const SettingsContext& c, ReadTally& t) { return readBluetooth(c, t); });
    m_pages.installWriter("bluetooth", [this] { return BluetoothPagePlan(); });
    m_pages.installReader("ethernet",
                          [this](const SettingsContext& c, ReadTally& t) { return readEthernet(c, t); });
    m_pages.installWriter("ethernet", [this] { return EthernetPagePlan(); });
    m_pages.installReader("ipv6", [this](const SettingsContext& c, ReadTally& t) { return readIpv6(c, t); });
    m_pages.installWriter("ipv6", [this] { return Ipv6PagePlan(); });
}

void SettingsPages::connectInterfaceControls() {
    // Wraps a handler in SlotGuard under its tag. The tag is kept as a pointer, not copied, so it
    // has to be a string literal or equally long-lived.
    auto guard = [](const char* tag, std::function<void()> f) {
        return [tag, f = std::move(f)] { SlotGuard(QString::fromLatin1(tag), f); };
    };
    // currentIndexChanged is also emitted for changes made by code, so filling or selecting in
    // these combos can run the handlers as well.
    connect(c<QComboBox>("cmbBtSwitch"), &QComboBox::currentIndexChanged, this,
            guard("20240717_110101", [this] { cmbBtSwitchChange(); }));
    connect(c<QComboBox>("cmbDHCP"), &QComboBox::currentIndexChanged, this,
            guard("20240717_110102", [this] { cmbDHCPChange(); }));
    // Typed DNS and port values are the user's: they are written from now on.
    for (int i = 1; i <= 4; ++i)
        connect(m_w.control<QLineEdit>(QStringLiteral("txtdns%1").arg(i)), &QLineEdit::textEdited, this,
                [this] { m_dnsKnown = true; });
    // textEdited comes from typing and not from setText(), so a text put in by code does not mark
    // the port as known through this connection.
    connect(c<QLineEdit>("txtport"), &QLineEdit::textEdited, this, [this] { m_portKnown = true; });
    // The PIN shows while it is typed, never afterwards.
    c<QLineEdit>("txtBTPWD")->setEchoMode(QLineEdit::PasswordEchoOnEdit);
}
