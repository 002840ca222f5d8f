/*
 * Checks how the serial, Bluetooth and network settings pages turn the texts of their edits into
 * wire values and back. The first tests call the address conversions alone. The IfPages tests take
 * a hand-built SettingsContext, run a read function or a write plan against a simulated printer
 * and compare the recorded frames and the tallies. The NetWindow and NetPass tests work on the
 * real window and its widgets. Frames, the read count and the failure text outlive a single call,
 * so a test clears or resets them before the step it judges.
 */
#include "SettingsFixture.h"
#include "SimPageFixture.h"
#include "SimSync.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlFunction.h"
#include "mainwindow/TIPInputHelper.h"
#include "mainwindow/WindowFixture.h"
#include "printer/mdlDevPrt.h"
#include "settings/InterfacePages.h"
#include "settings/NetAddress.h"
#include "settings/SettingsPages.h"
#include "sim/SimSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTest>

#include <gtest/gtest.h>

TEST(NetAddress, OctetsAndKeyBytesInBothOrders) {
    const QStringList shown = {"192", "168", "1", "20"};
    QByteArray bytes;
    ASSERT_TRUE(OctetsToKeyBytes(shown, OctetOrder::Direct, bytes));
    EXPECT_EQ(bytes, QByteArray("\xC0\xA8\x01\x14", 4));
    ASSERT_TRUE(OctetsToKeyBytes(shown, OctetOrder::Reversed, bytes));
    EXPECT_EQ(bytes, QByteArray("\x14\x01\xA8\xC0", 4));
    // Read back in the same order, the edits show what was sent.
    EXPECT_EQ(KeyBytesToDotted(QByteArray("\x14\x01\xA8\xC0", 4), OctetOrder::Reversed), "192.168.1.20");
    EXPECT_EQ(KeyBytesToDotted(QByteArray("\x14\x01\xA8\xC0", 4), OctetOrder::Direct), "20.1.168.192");
    // Three bytes are no address. The answer is an empty text, not a partial one such as 20.1.168.
    EXPECT_EQ(KeyBytesToDotted(QByteArray("\x14\x01\xA8", 3), OctetOrder::Direct), "");
}

TEST(NetAddress, OnlyOctetsBecomeBytes) {
    // Each row breaks one rule: above 255, empty, not a digit, negative, too large with four
    // digits, and three octets in place of four.
    const QStringList bad[] = {{"256", "0", "0", "1"}, {"1", "", "0", "1"},     {"1", "a", "0", "1"},
                               {"1", "-1", "0", "1"},  {"1", "1000", "0", "1"}, {"1", "2", "3"}};
    for (const QStringList& o : bad) {
        // The buffer starts with a byte in it, so the emptiness check below proves that a refused
        // address also clears the output and leaves no old bytes to be sent.
        QByteArray bytes("x");
        EXPECT_FALSE(OctetsToKeyBytes(o, OctetOrder::Direct, bytes)) << o.join('.').toStdString();
        EXPECT_TRUE(bytes.isEmpty());
    }
    QByteArray bytes;
    // The edges that do pass: 0 and 255, leading zeros read as decimal (007 is 7), and a blank
    // before the digit.
    EXPECT_TRUE(OctetsToKeyBytes({"0", "255", "007", " 9"}, OctetOrder::Direct, bytes));
    // The length is given because the first byte is zero. Built from the literal alone, the array
    // would end there and be empty.
    EXPECT_EQ(bytes, QByteArray("\x00\xFF\x07\x09", 4));
}

TEST(NetAddress, DottedTextFillsTheEditsOnlyWhenWhole) {
    EXPECT_EQ(OctetsOfDotted("10.0.0.1"), QStringList({"10", "0", "0", "1"}));
    // A fifth part is dropped and the first four are kept, while fewer than four full parts give
    // nothing at all.
    EXPECT_EQ(OctetsOfDotted("1.2.3.4.5"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(OctetsOfDotted("1.2.3."), QStringList(4, QString())); // 6 characters
    EXPECT_EQ(OctetsOfDotted("10.0.0"), QStringList(4, QString()));
    EXPECT_EQ(OctetsOfDotted(""), QStringList(4, QString()));
    EXPECT_EQ(DottedOfOctets({"10", "0", "0", "1"}), "10.0.0.1");
}

TEST(NetAddress, MacTextAndGroups) {
    // Hex digits come out in upper case and each byte takes two of them, so a zero byte is 00.
    EXPECT_EQ(MacTextOfBytes(QByteArray("\x00\x1A\xb2\x03\xFF\x10", 6)), "00:1A:B2:03:FF:10");
    EXPECT_EQ(MacTextOfBytes(QByteArray("\x00\x1A", 2)), "");
    EXPECT_EQ(MacGroupsOfText("00:1A:B2:03:FF:10"), QStringList({"00", "1A", "B2", "03", "FF", "10"}));
    // A whole MAC text has 17 characters. These have 16, 18, 18 and 0. The third one splits into
    // six groups, 001A to 1, so the number of groups alone would not refuse it.
    for (const char* t : {"00:1A:B2:03:FF:1", "00:1A:B2:03:FF:10:", "001A:B2:03:FF:10:1", ""})
        EXPECT_EQ(MacGroupsOfText(QString::fromLatin1(t)), QStringList(6, QString())) << t;
    QByteArray bytes;
    // Typed groups are taken more loosely than a printer's text: lower case, a leading blank and a
    // single digit pass, so "3" becomes 03.
    EXPECT_TRUE(MacGroupsToBytes({"00", "1a", " B2", "3", "FF", "10"}, bytes));
    EXPECT_EQ(bytes, QByteArray("\x00\x1A\xB2\x03\xFF\x10", 6));
    // The refused groups hold a character that is no hex digit, nothing at all, and three digits,
    // which would not fit one byte.
    EXPECT_FALSE(MacGroupsToBytes({"00", "1G", "B2", "03", "FF", "10"}, bytes));
    EXPECT_FALSE(MacGroupsToBytes({"00", "", "B2", "03", "FF", "10"}, bytes));
    EXPECT_FALSE(MacGroupsToBytes({"00", "123", "B2", "03", "FF", "10"}, bytes));
}

namespace {
// Gives window tests a short way to reach a widget by its object name.
class NetWindow : public WindowTest {
protected:
    // The result is null when no child has both this name and this type, so a misspelt name or a
    // wrong type shows up at the first use of the pointer.
    template <class T> T* w(const QString& name) { return window->findChild<T*>(name); }
};
} // namespace

TEST_F(NetWindow, EveryAddressGroupGetsOneHelper) {
    // Twice, as two model changes arm the step twice.
    window->CreateIpInputHelpers();
    // The second call must find the helpers of the first and add none, which the count of exactly
    // one below checks.
    window->CreateIpInputHelpers();
    for (const char* group : {"txtIP", "txtSN", "txtGate", "txtWIP", "txtWSN", "txtWGate"}) {
        QLineEdit* first = w<QLineEdit>(QLatin1String(group) + QLatin1Char('1'));
        ASSERT_NE(first, nullptr) << group;
        // The helper is a direct child of the first edit of its group, so it is looked for there
        // and not in the whole window. Two helpers on one edit would both act on the same typing.
        EXPECT_EQ(first->findChildren<TIPInputHelper*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
            << group;
        // An octet has at most three digits, and the limit must hold on all four edits, not just
        // on the one that carries the helper.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(w<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i))->maxLength(), 3);
    }
    // The DNS edits have no helper of their own.
    EXPECT_TRUE(w<QLineEdit>("txtdns1")->findChildren<TIPInputHelper*>().isEmpty());
}

// ---------------------------------------------------------------- pages against the simulator

namespace {

// Runs the page functions without a window. Tests state the generation, the features and the model
// lists in a SettingsContext, and the simulated printer records what reaches it.
class IfPages : public SimPageTest {
protected:
    // Builds a context in which results can be recognised: a label's caption is its name after
    // "cap:", so a tally entry "cap:lblParity" tells which field was named, and a text is its key
    // in angle brackets.
    static SettingsContext context(int generation) {
        SettingsContext c = FixtureContext();
        c.generation = generation;
        for (const char* l : {"lblBaudRate",
                              "lblDataBits",
                              "lblParity",
                              "lblFlowControl",
                              "Label16",
                              "lblBTName",
                              "lblBtSimplePairing",
                              "lblBTPWD",
                              "lblBtSwitch",
                              "lblNetSwitch",
                              "lblDHCP",
                              "lblIP",
                              "lblSub",
                              "lblGate",
                              "lblDNS",
                              "lblIPMAC",
                              "lblPort",
                              "lblIPv6",
                              "lbV6SubnetLen",
                              "lblV6Gateway",
                              "lblBluetoothMultiCnnection"})
            c.captions[l] = QStringLiteral("cap:%1").arg(QLatin1String(l));
        for (const char* k : {"Lang_Word_Open2", "Lang_Word_Close2", "Lang_Word_Open3", "Lang_Word_Close3"})
            c.texts[k] = QStringLiteral("<%1>").arg(QLatin1String(k));
        c.texts["Lang_All_00010011_11"] = "EMPTY {0}";
        c.texts["Lang_All_00210127_11"] = "IP";
        c.texts["Lang_All_00210127_12"] = "MASK";
        c.texts["Lang_All_00210127_13"] = "GATE";
        // The value lists are built from the context itself, so the generation and the texts have
        // to be in place before this point. Filled earlier, the lists would hold the values or
        // captions of another state.
        const ValueListContext v = FixtureValueContext(c);
        using Id = TValueLists::Id;
        // Lists are stored by the numeric value of their id. Only the five filled here are ready
        // for use; a test that needs another one sets it itself, as the multi-connection test
        // does.
        ValueLists::FillParityList(v, &c.values[size_t(Id::Parity)]);
        ValueLists::FillFlowControlList(v, &c.values[size_t(Id::FlowControl)]);
        ValueLists::FillStopBitsList(v, &c.values[size_t(Id::StopBits)]);
        ValueLists::FillDhcpList(v, &c.values[size_t(Id::Dhcp)]);
        ValueLists::FillBtSimplePairingList(v, &c.values[size_t(Id::BtSimplePairing)]);
        return c;
    }
    // The last "setkey" of an id as raw bytes (empty when none went out).
    QByteArray sentKey(uint16_t id) const {
        // Later frames overwrite earlier ones, so the last write wins. An empty result can mean no
        // frame or a frame with an empty value; the callers compare with non-empty bytes, so
        // either fails.
        QByteArray value;
        for (const sim::Frame& f : printer->frames())
            if (f.kind == sim::Frame::Kind::Key && f.verb == "setkey" && f.id == id) value = f.value;
        return value;
    }
    // Names that are not listed are absent from the hash and so count as unchecked. A test thus
    // lists exactly the fields it wants written.
    static QHash<QString, bool> all(std::initializer_list<const char*> names) {
        QHash<QString, bool> flags;
        for (const char* n : names)
            flags[QString::fromLatin1(n)] = true;
        return flags;
    }
    // Sends a plan and returns the log once the traffic has settled. Nothing is cleared here, so a
    // test that compares the whole list has to call clearFrames() first. The tally is dropped;
    // tests that look at refused fields call SendWirePlan themselves.
    QStringList send(const WirePlan& plan) {
        WriteTally tally;
        SendWirePlan(plan, tally);
        settle();
        return log();
    }
};

// Only parity varies. All five write flags are on, so a field that stays out of the frames was
// held back by the context, not by the form.
Rs232Form serialForm(const QString& parity) {
    Rs232Form f{"19200", "7", parity, "RTS/CTS", "2", {}};
    for (const char* n : {"chkRwFlag_CommBaudRate", "chkRwFlag_CommDataBits", "chkRwFlag_CommParity",
                          "chkRwFlag_CommFlowControl", "chkRwFlag_CommStopBits"})
        f.flags[n] = true;
    return f;
}

} // namespace

TEST_F(IfPages, ParityGoesOutByTheOneTable) {
    // Captions of the list (fixture captions are their keys in brackets) and the English words.
    struct Case {
        const char* caption;
        int key;
        const char* word;
    } cases[] = {{"<cbbParityItem1>", 0, "none"},
                 {"<cbbParityItem2>", 1, "even"},
                 {"<cbbParityItem3>", 2, "odd"},
                 {"None", 0, "none"},
                 {"Even", 1, "even"},
                 {"Odd", 2, "odd"}};
    start(1, sim::SettingsProfile::Gen1);
    // Each caption goes out twice to the same simulated printer, with only the context's
    // generation changed: first as one key byte, then as a word. "<cbbParityItem3>" has to give
    // byte 2 and then "odd". The English words are accepted beside the list's captions.
    for (const Case& k : cases) {
        SettingsContext c = context(1);
        Give(c, {FTNNo_DataBits});
        printer->clearFrames();
        send(Rs232WritePlan(serialForm(k.caption), c));
        EXPECT_EQ(sentKey(0x6D), QByteArray(1, char(k.key))) << k.caption;
        // Switching the generation in place keeps the lists built for generation 1, so this also
        // shows that the word does not depend on refilling them.
        c.generation = 2;
        printer->clearFrames();
        EXPECT_TRUE(send(Rs232WritePlan(serialForm(k.caption), c))
                        .contains(QStringLiteral("setval com_parity ") + k.word))
            << k.caption << " " << log().join(" | ").toStdString();
    }
    // A caption of neither kind is named, not sent as "none".
    WriteTally tally;
    // The plan is sent with a tally of the test's own because the refusal is visible only there,
    // under the caption of the parity label.
    SendWirePlan(Rs232WritePlan(serialForm("Mark"), context(2)), tally);
    EXPECT_EQ(tally.notWritten(), QStringList({"cap:lblParity"}));
}

// Takes a value the whole way round: printer, reader, combo item, form, write plan and printer
// again. A table that differed between reading and writing would turn even into odd without any
// error.
TEST_F(IfPages, ParityReadThenWrittenKeepsItsValue) {
    QComboBox combo;
    for (int gen : {1, 2}) {
        for (int parity : {0, 1, 2}) {
            start(gen, gen == 1 ? sim::SettingsProfile::Gen1 : sim::SettingsProfile::Gen2Ordinary);
            const SettingsContext c = context(gen);
            TValueLists::FillComboFromList(&combo, c.valueList(TValueLists::Parity));
            // The value is set both as a key and as a text, so the same lines serve both
            // generations and the reader takes the form its generation asks for. The text is in
            // upper case to show that matching an answer ignores case.
            printer->setKey(0x6D, QByteArray(1, char(parity)));
            printer->setText("com_parity", ParityWord(parity).toUpper().toLatin1());
            ReadTally tally(" read error");
            const Rs232Values v = ReadRs232Values(c, tally);
            // The optional is tested with an assertion because the next line dereferences it.
            ASSERT_TRUE(v.parity);
            PickComboItem(&combo, *v.parity, *c.valueList(TValueLists::Parity));
            printer->clearFrames();
            send(Rs232WritePlan(serialForm(combo.currentText()), c));
            if (gen == 1)
                EXPECT_EQ(sentKey(0x6D), QByteArray(1, char(parity))) << parity;
            else
                EXPECT_TRUE(log().contains("setval com_parity " + ParityWord(parity))) << parity;
            // Called by hand so that the next round starts a fresh printer. The framework calls it
            // once more after the test body, so TearDown has to bear being repeated.
            TearDown();
        }
    }
}

TEST_F(IfPages, SerialReaderCountsAndSkipsAsTheModelSays) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    // Port type 1: nothing asked or sent, success.
    SettingsContext none = context(2);
    // The data bits feature is given as well, so the silence below is due to the port type and not
    // to a model that lacks serial features.
    Give(none, {FTNNo_Port_ComType1__N, FTNNo_DataBits});
    ReadTally t1(" read error");
    // In the results of these readers -1 stands for success and 0 for failure, so a page with
    // nothing to ask counts as read.
    EXPECT_EQ(ReadRs232Values(none, t1).result, -1);
    EXPECT_TRUE(send(Rs232WritePlan(serialForm("None"), none)).isEmpty());
    EXPECT_EQ(gParamReadCount.load(), 0);
    // The second list has no stop bits.
    SettingsContext second = context(2);
    second.secondListModel = true;
    ReadTally t2(" read error");
    // Leaving out the stop bits shows in three places: the count is 4, the value is unset, and the
    // command is not in the log. A field that was skipped but still counted would put the progress
    // out of step.
    const Rs232Values v = ReadRs232Values(second, t2);
    EXPECT_EQ(gParamReadCount.load(), 4);
    EXPECT_FALSE(v.stopBits);
    EXPECT_FALSE(log().join(' ').contains("com_stopbits"));
    EXPECT_EQ(v.baud->text, "9600");
    // Text writes are lower-cased; data and stop bits only with their feature.
    printer->clearFrames();
    SettingsContext plain = context(2);
    EXPECT_EQ(send(Rs232WritePlan(serialForm("Odd"), plain)),
              QStringList({"setval com_baud 19200", "setval com_parity odd", "setval com_flow rts/cts"}));
}

TEST_F(IfPages, BluetoothMacFillsTheEditsOnlyWhenWhole) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = context(2);
    Give(c, {FTNNo_Bluetooth_0_Mac});
    // The texts have 17, 16 and 18 characters. Only the first fills the edits; the others give six
    // empty texts and not the five groups that could be read.
    const std::pair<const char*, QStringList> cases[] = {
        {"00:1A:B2:03:FF:10", {"00", "1A", "B2", "03", "FF", "10"}},
        {"00:1A:B2:03:FF:1", QStringList(6, QString())},
        {"00:1A:B2:03:FF:100", QStringList(6, QString())},
    };
    for (const auto& [text, edits] : cases) {
        printer->setText("bt_mac", text);
        // The failure text is global and would carry over from one round to the next, so it is
        // emptied before each read whose failure is checked.
        gParamReadFailText.set({});
        ReadTally tally(" read error");
        const BluetoothValues v = ReadBluetoothValues(c, tally, nullptr);
        ASSERT_TRUE(v.mac);
        EXPECT_EQ(*v.mac, edits) << text;
        // A malformed MAC still counts as a successful read: the printer did answer, and the edits
        // are merely left empty.
        EXPECT_EQ(v.result, -1);
        EXPECT_TRUE(gParamReadFailText.get().isEmpty());
    }
    // By key: the six bytes as groups; no answer fails without a line.
    c.generation = 1;
    // Membership in this list makes a generation 1 context read the MAC by key. The simulator was
    // started with a generation 2 profile, so its key answers are turned on by hand.
    Put(c, {"BtMacKeyGen1"});
    printer->setAnswerKeys(true);
    printer->setKey(0x6B, QByteArray("\x00\x1A\xB2\x03\xFF\x10", 6));
    ReadTally tally(" read error");
    EXPECT_EQ(*ReadBluetoothValues(c, tally, nullptr).mac, QStringList({"00", "1A", "B2", "03", "FF", "10"}));
    printer->setKeyFault(0x6B, sim::Fault::silence());
    const BluetoothValues silent = ReadBluetoothValues(c, tally, nullptr);
    // The two signs of failure part here: the result is 0 while the failure text stays empty. Code
    // that looked at the text alone would take this read for a good one.
    EXPECT_EQ(silent.result, 0);
    EXPECT_TRUE(gParamReadFailText.get().isEmpty());
}

TEST_F(IfPages, PinReadAndWrite) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = context(1);
    Give(c, {FTNNo_Bluetooth_0_Pwd});
    // A silent key read counts and never fails.
    printer->setKeyFault(0x69, sim::Fault::silence());
    ReadTally tally(" read error");
    const BluetoothValues v = ReadBluetoothValues(c, tally, nullptr);
    // This differs from the MAC by key, where silence gives 0. An unanswered PIN key leaves the
    // result at success, so it does not spoil the rest of the page.
    EXPECT_EQ(v.result, -1);
    EXPECT_TRUE(gParamReadFailText.get().isEmpty());
    printer->clearFaults();
    // Written as typed, never empty; a PIN the printer cannot take is named.
    BluetoothForm f;
    f.flags = all({"chkRwFlag_BtPwd"});
    // The flag is on while the PIN is empty, so it is the empty text that holds the write back.
    f.pin = "";
    printer->clearFrames();
    EXPECT_TRUE(send(BluetoothWritePlan(f, c, nullptr)).isEmpty());
    f.pin = "aB12";
    // Upper and lower case are kept as typed, unlike the serial settings, which go out in lower
    // case.
    EXPECT_EQ(send(BluetoothWritePlan(f, c, nullptr)), QStringList({"setkey 0x69=aB12/32"}));
    c.generation = 2;
    printer->clearFrames();
    EXPECT_EQ(send(BluetoothWritePlan(f, c, nullptr)), QStringList({"setval bt_pwd aB12"}));
    // The three refusals are a blank inside, five characters where four pass, and a letter outside
    // ASCII. Each is reported under the PIN's caption, so the user learns that the field was not
    // written.
    for (const char* bad : {"12 3", "12345", "ü1"}) {
        f.pin = bad;
        WriteTally w;
        SendWirePlan(BluetoothWritePlan(f, c, nullptr), w);
        EXPECT_EQ(w.notWritten(), QStringList({"cap:lblBTPWD"})) << bad;
    }
    // A name that would break the frame is named, the rest goes out trimmed.
    Give(c, {FTNNo_Bluetooth_0_Name});
    BluetoothForm named;
    // The context now has both the PIN and the name feature. Only the name's flag is set, so no
    // PIN can appear in the tally or the frames.
    named.flags = all({"chkRwFlag_BtName"});
    // A quote and a control character are the two kinds refused. Blanks inside a name are allowed,
    // and below only the outer ones are cut off.
    for (const char* bad : {"my \"bt\"", "a\tb"}) {
        named.name = bad;
        WriteTally w;
        SendWirePlan(BluetoothWritePlan(named, c, nullptr), w);
        EXPECT_EQ(w.notWritten(), QStringList({"cap:lblBTName"})) << bad;
    }
    named.name = "  Label Desk 2 ";
    printer->clearFrames();
    EXPECT_EQ(send(BluetoothWritePlan(named, c, nullptr)), QStringList({"setval bt_name Label Desk 2"}));
    // A text printer's empty answer is a failure line.
    printer->setText("bt_pwd", "");
    ReadTally t2(" read error");
    // The name is read in the same pass and answers normally, so the list has to hold the PIN's
    // caption alone.
    EXPECT_EQ(ReadBluetoothValues(c, t2, nullptr).result, 0);
    EXPECT_EQ(t2.failures(), QStringList({"cap:lblBTPWD"}));
}

TEST_F(IfPages, AddressByteOrderOnReadAndWrite) {
    struct Case {
        const char* role; // the model's list
        bool gen1;
        QByteArray ipWire, maskWire, gateWire;
    } cases[] = {
        {"DirectByteOrderAddress", false, QByteArray("\x0A\x00\x00\x07", 4),
         QByteArray("\xFF\xFF\xFF\x00", 4), QByteArray("\x0A\x00\x00\x01", 4)},
        {"KeyOnly", false, QByteArray("\x07\x00\x00\x0A", 4), QByteArray("\x00\xFF\xFF\xFF", 4),
         QByteArray("\x01\x00\x00\x0A", 4)},
        {"", true, QByteArray("\x07\x00\x00\x0A", 4), QByteArray("\x00\xFF\xFF\xFF", 4),
         QByteArray("\x01\x00\x00\x0A", 4)},
        {"ParameterUnlock", true, QByteArray("\x07\x00\x00\x0A", 4), QByteArray("\xFF\xFF\xFF\x00", 4),
         QByteArray("\x0A\x00\x00\x01", 4)},
    };
    for (const Case& k : cases) {
        start(k.gen1 ? 1 : 2, k.gen1 ? sim::SettingsProfile::Gen1 : sim::SettingsProfile::Gen2Ordinary);
        SettingsContext c = context(k.gen1 ? 1 : 2);
        // An empty role stands for a model in none of the lists, and the context is then left as
        // it was built.
        if (*k.role) c.lists[k.role] = ",M-1,";
        printer->setAnswerKeys(true); // key models among text printers
        // Read: the wire bytes of the write table show the edits' order.
        printer->setKey(0x65, k.ipWire);
        printer->setKey(0x66, k.maskWire);
        printer->setKey(0x67, k.gateWire);
        ReadTally tally(" read error");
        const EthernetValues v = ReadEthernetValues(c, tally, nullptr);
        // value_or turns a field that was not read into an empty list. The comparison then fails
        // with the role's name in the message, where dereferencing an unset optional would be
        // undefined.
        EXPECT_EQ(v.ip.value_or(QStringList()), QStringList({"10", "0", "0", "7"})) << k.role;
        EXPECT_EQ(v.mask.value_or(QStringList()), QStringList({"255", "255", "255", "0"})) << k.role;
        EXPECT_EQ(v.gateway.value_or(QStringList()), QStringList({"10", "0", "0", "1"})) << k.role;
        // Write the same edits back: the same bytes.
        EthernetForm f;
        f.flags = all({"chkRwFlag_EthIp", "chkRwFlag_EthSubNetmask", "chkRwFlag_EthGateway"});
        // The chosen index equals the index of "off", so DHCP counts as off. Otherwise the plan
        // would hold the three addresses back.
        f.dhcpIndex = f.dhcpOffIndex = 1;
        f.ip = {"10", "0", "0", "7"};
        f.mask = {"255", "255", "255", "0"};
        f.gateway = {"10", "0", "0", "1"};
        printer->clearFrames();
        send(EthernetWritePlan(f, c, nullptr));
        EXPECT_EQ(sentKey(0x65), k.ipWire) << k.role;
        EXPECT_EQ(sentKey(0x66), k.maskWire) << k.role;
        EXPECT_EQ(sentKey(0x67), k.gateWire) << k.role;
        // Ends this round's printer, as the next row may start one with another profile.
        TearDown();
    }
}

TEST_F(IfPages, DhcpOnSendsNoAddress) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = context(2);
    EthernetForm f;
    f.flags =
        all({"chkRwFlag_EthDhcp", "chkRwFlag_EthIp", "chkRwFlag_EthSubNetmask", "chkRwFlag_EthGateway"});
    f.ip = {"10", "0", "0", "7"};
    f.mask = {"255", "255", "255", "0"};
    f.gateway = {"10", "0", "0", "1"};
    // "Off" is a position in the combo and not a fixed number, so the form carries it. Index 0
    // therefore means on in this test.
    f.dhcpOffIndex = 1;
    f.dhcpIndex = 0;
    // List entries have the form value=caption. The part after the sign is what the combo shows,
    // and the plan looks the value up again from it.
    f.dhcpCaption = c.valueList(TValueLists::Dhcp)->at(0).section('=', 1);
    EXPECT_EQ(send(EthernetWritePlan(f, c, nullptr)), QStringList({"setval eth_dhcp on"}));
    f.dhcpIndex = 1;
    f.dhcpCaption = c.valueList(TValueLists::Dhcp)->at(1).section('=', 1);
    printer->clearFrames();
    // The order matters in this comparison: DHCP is switched off first and the static addresses
    // follow.
    EXPECT_EQ(send(EthernetWritePlan(f, c, nullptr)),
              QStringList({"setval eth_dhcp off", "setval eth_ip 10.0.0.7", "setval eth_mask 255.255.255.0",
                           "setval eth_gateway 10.0.0.1"}));
    // An edit left empty keeps its group back; an octet beyond 255 is named.
    f.ip = {"10", "", "0", "7"};
    f.mask = {"255", "256", "255", "0"};
    WriteTally w;
    printer->clearFrames();
    SendWirePlan(EthernetWritePlan(f, c, nullptr), w);
    EXPECT_EQ(w.notWritten(), QStringList({"cap:lblSub"}));
    EXPECT_FALSE(log().join(' ').contains("eth_ip"));
}

TEST_F(IfPages, DnsAndPortOnlyOnGenerationOneWithTheirListsAndNeverAfterAFailedRead) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = context(1);
    Put(c, {"Dns", "PortModels"});
    printer->setKey(0x9D, QByteArray("\x01\x02\x03\x04", 4));
    // The low byte comes first: 0x8C is 140 and 0x23 is 35, and 35 * 256 + 140 = 9100.
    printer->setKey(0x88, QByteArray("\x8C\x23", 2)); // 9100
    ReadTally tally(" read error");
    const EthernetValues v = ReadEthernetValues(c, tally, nullptr);
    EXPECT_EQ(v.dns.value_or(QStringList()), QStringList({"4", "3", "2", "1"}));
    EXPECT_EQ(v.port.value_or("-"), "9100");
    EthernetForm f;
    f.dns = {"8", "8", "4", "4"};
    f.port = "9100";
    // Neither read nor typed: not written.
    printer->clearFrames();
    EXPECT_TRUE(send(EthernetWritePlan(f, c, nullptr)).isEmpty());
    // These two fields are written without a checkbox. Instead they need to be known, meaning read
    // or typed, so that a failed read cannot send the edits' leftover contents to the printer.
    f.dnsKnown = f.portKnown = true;
    send(EthernetWritePlan(f, c, nullptr));
    EXPECT_EQ(sentKey(0x9D), QByteArray("\x04\x04\x08\x08", 4));
    EXPECT_EQ(sentKey(0x88), QByteArray("\x8C\x23", 2));
    // A short port answer fails the field.
    printer->setKeyFault(0x88, sim::Fault::shortAnswer(1));
    ReadTally t2(" read error");
    EXPECT_FALSE(ReadEthernetValues(c, t2, nullptr).port);
    EXPECT_TRUE(t2.failures().contains("cap:lblPort"));
    printer->clearFaults();
    // Generation 2 outside the port list: neither asked nor written.
    SettingsContext text = context(2);
    Put(text, {"Dns"});
    printer->clearFrames();
    ReadTally t3(" read error");
    const EthernetValues v2 = ReadEthernetValues(text, t3, nullptr);
    EXPECT_FALSE(v2.dns);
    EXPECT_FALSE(v2.port);
    // The form still has both fields marked as known, so it is the context that holds them back.
    EXPECT_TRUE(send(EthernetWritePlan(f, text, nullptr)).filter("setkey").isEmpty());
}

TEST_F(IfPages, EmptyAddressAnswersAreFieldsNotReadInDebugModeToo) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = context(2);
    printer->setText("eth_ip", "");
    printer->setText("eth_gateway", "");
    // The printer keeps its empty answers for both rounds, so normal and debug mode have to give
    // the same result and the same two captions. The mask does answer and must not be listed.
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "normal");
        c.debug = debug;
        ReadTally t(" read error");
        const EthernetValues v = ReadEthernetValues(c, t, nullptr);
        EXPECT_EQ(v.result, 0);
        EXPECT_EQ(t.failures(), QStringList({"cap:lblIP", "cap:lblGate"}));
        EXPECT_TRUE(v.description.isEmpty()) << "no input-check text from a read";
        // A failed address still holds a value, four empty texts, so the edits are emptied and do
        // not go on showing the address of an earlier read.
        EXPECT_EQ(*v.ip, QStringList(4, QString()));
    }
}

TEST_F(IfPages, Ipv6ByGeneration) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = context(1);
    Put(c, {"IPv6"});
    ReadTally t1(" read error");
    const Ipv6Values v1 = ReadIpv6Values(c, t1);
    // "-" stands for unset, so this tells an empty address from one that was not returned. In
    // generation 1 the fields come back empty and all three are still counted.
    EXPECT_EQ(v1.address.value_or("-"), "");
    EXPECT_EQ(v1.gateway.value_or("-"), "");
    EXPECT_EQ(gParamReadCount.load(), 3);
    // The address is typed in upper case and expected in lower case below. All three flags are
    // set, so in generation 1 only the generation keeps the plan from sending.
    Ipv6Form f{"FE80::7", "64", "fe80::1", all({"CheckBox7", "CheckBox8", "CheckBox9"})};
    EXPECT_TRUE(send(Ipv6WritePlan(f, c)).isEmpty());
    c.generation = 2;
    ReadTally t2(" read error");
    EXPECT_EQ(ReadIpv6Values(c, t2).address.value_or("-"), "fe80::10");
    printer->clearFrames();
    EXPECT_EQ(send(Ipv6WritePlan(f, c)),
              QStringList({"setval eth_ip_v6 fe80::7", "setval eth_subnet_length_v6 64",
                           "setval eth_gateway_v6 fe80::1"}));
}

TEST_F(IfPages, DhcpByKeyTravelsAsOneOrZeroWhateverWordsTheListHolds) {
    // Generation 2 key models keep "on"/"off" in their list; generation 1 keeps the numbers.
    const struct {
        int gen;
        const char* role;
    } models[] = {{2, "KeyOnly"}, {2, "ParameterUnlock"}, {1, ""}};
    // The byte is the number 0 or 1, not the character. A list that holds "on" and "off" must
    // therefore be translated both ways, or its words would go out as the key's value.
    const std::pair<char, const char*> values[] = {{0, "<Lang_Word_Close3>"}, {1, "<Lang_Word_Open3>"}};
    for (const auto& m : models) {
        start(m.gen, m.gen == 1 ? sim::SettingsProfile::Gen1 : sim::SettingsProfile::Gen2Ordinary);
        SettingsContext c = context(m.gen);
        if (*m.role) c.lists[m.role] = ",M-1,";
        printer->setAnswerKeys(true);
        for (const auto& [byte, caption] : values) {
            printer->setKey(0x64, QByteArray(1, byte));
            ReadTally tally(" read error");
            EXPECT_EQ(ReadEthernetValues(c, tally, nullptr).dhcpCaption.value_or("-"), caption)
                << m.role << " " << int(byte);
            EthernetForm f;
            f.flags = all({"chkRwFlag_EthDhcp"});
            f.dhcpCaption = caption;
            printer->clearFrames();
            WriteTally w;
            SendWirePlan(EthernetWritePlan(f, c, nullptr), w);
            settle();
            // A caption that matched no list entry would be reported in the tally, so a clean
            // tally shows that the lookup worked before the byte is compared.
            EXPECT_TRUE(w.clean()) << m.role << " " << w.notWritten().join(", ").toStdString();
            EXPECT_EQ(sentKey(0x64), QByteArray(1, byte)) << m.role << " " << caption;
        }
        TearDown();
    }
}

TEST_F(IfPages, EthernetMacReadAndWrittenByTextAndByKey) {
    const QStringList shown = {"00", "1A", "B2", "03", "FF", "10"};
    const QByteArray bytes("\x00\x1A\xB2\x03\xFF\x10", 6);
    for (int gen : {2, 1}) {
        start(gen, gen == 1 ? sim::SettingsProfile::Gen1 : sim::SettingsProfile::Gen2Ordinary);
        const SettingsContext c = context(gen);
        // Both forms of the same address are set, so either generation finds its own and the
        // expected groups are the same.
        printer->setText("eth_mac", "00:1A:B2:03:FF:10");
        printer->setKey(0x71, bytes);
        ReadTally tally(" read error");
        EXPECT_EQ(ReadEthernetValues(c, tally, nullptr).mac.value_or(QStringList()), shown) << gen;
        EthernetForm f;
        f.flags = all({"chkRwFlag_EthMacAddr"});
        // The last group differs from the one read, so a plan that sent the old address back would
        // fail. The letters are in lower case: the text command passes them on as typed, while the
        // key turns them into bytes.
        f.mac = {"00", "1a", "b2", "03", "ff", "11"};
        // Locked edits send nothing, even with the flag checked.
        printer->clearFrames();
        // macEditable is off until a test sets it, and it outranks the write flag.
        EXPECT_TRUE(send(EthernetWritePlan(f, c, nullptr)).isEmpty()) << gen;
        f.macEditable = true;
        const QStringList sent = send(EthernetWritePlan(f, c, nullptr));
        if (gen == 1)
            EXPECT_EQ(sentKey(0x71), QByteArray("\x00\x1A\xB2\x03\xFF\x11", 6));
        else
            EXPECT_EQ(sent, QStringList({"setval eth_mac 00:1a:b2:03:ff:11"}));
        TearDown();
    }
}

TEST_F(IfPages, BluetoothMultiConnectionOnlyOnGenerationOneForItsModels) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = context(1);
    // The context helper does not fill this list, so it is given here. Each entry pairs the word
    // for the printer with the caption shown, so "Many" has to go out as "enable".
    c.values[size_t(TValueLists::BluetoothMultiConnection)] = QStringList({"enable=Many", "disable=One"});
    printer->setText("bt_multiconn", "disable");
    BluetoothForm f;
    f.multiConnCaption = "Many";
    // Outside the list: neither asked nor written.
    gParamReadCount = 0;
    ReadTally t1(" read error");
    EXPECT_FALSE(ReadBluetoothValues(c, t1, nullptr).multiConnCaption);
    // The count without the field is the yardstick. The same number after the model is listed
    // proves that reading the field is not counted.
    const int counted = gParamReadCount.load();
    EXPECT_TRUE(send(BluetoothWritePlan(f, c, nullptr)).isEmpty());
    // Listed: a text command in generation 1, the value as the list holds it, no flag, not counted.
    Put(c, {"MultiConnection"});
    gParamReadCount = 0;
    ReadTally t2(" read error");
    EXPECT_EQ(ReadBluetoothValues(c, t2, nullptr).multiConnCaption.value_or("-"), "One");
    EXPECT_EQ(gParamReadCount.load(), counted);
    printer->clearFrames();
    EXPECT_EQ(send(BluetoothWritePlan(f, c, nullptr)), QStringList({"setval bt_multiconn enable"}));
    // Generation 2: nothing.
    c.generation = 2;
    printer->clearFrames();
    ReadTally t3(" read error");
    EXPECT_FALSE(ReadBluetoothValues(c, t3, nullptr).multiConnCaption);
    EXPECT_TRUE(send(BluetoothWritePlan(f, c, nullptr)).isEmpty());
}

TEST_F(IfPages, Ipv6FieldsAreNamedByTheirLabels) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = context(2);
    Put(c, {"IPv6"});
    const std::pair<const char*, const char*> fields[] = {
        {"CheckBox7", "cap:lblIPv6"}, {"CheckBox8", "cap:lbV6SubnetLen"}, {"CheckBox9", "cap:lblV6Gateway"}};
    // One flag at a time gives a plan with a single entry. That ties each checkbox to its own
    // label, and the size is asserted before the entry is accessed.
    for (const auto& [flag, caption] : fields) {
        const WirePlan plan = Ipv6WritePlan(Ipv6Form{"fe80::7", "64", "fe80::1", all({flag})}, c);
        ASSERT_EQ(plan.size(), 1u) << flag;
        EXPECT_EQ(plan[0].caption, caption);
    }
}

// ---------------------------------------------------------------- the pages on the window

namespace {

// A model of the second page's list (its application touches no printer) with the features asked for.
QString modelWith(std::initializer_list<const char*> keys, bool (*extra)(const QString&) = nullptr) {
    // Takes the first model that has every feature in keys and passes the optional extra test.
    // Models of special groups are passed over, as are names that normalizing would change,
    // because the window would then work with another name than the test asked for.
    for (const QString& m : ListModels(LocalModelList("SecondPage"))) {
        if (InBinaryParamList(m) || InVersionQueryList(m) || FtnIsSupportedByModel(FTNNo_PortType1, m) ||
            ModelOccursIn(m, LocalModelList("ThreePort")) || NormalizeModelName(m, 1) != m)
            continue;
        bool all = true;
        for (const char* k : keys)
            all = all && FtnIsSupportedByModel(k, m);
        if (all && (!extra || extra(m))) return m;
    }
    // An empty name means that no model fits. use() turns that into a test failure instead of
    // going on with no model.
    return {};
}

// Drives the pages of the real window with a chosen model and a simulated printer, and offers the
// debug log as one block of bytes.
class NetPass : public NetWindow {
protected:
    SettingsPages& pages() { return *window->settingsPages; }
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }
    // The model has to be listed and picked and its port remembered before applyModel() runs.
    // Clearing the frames comes last, so traffic caused by the setup is not taken for that of the
    // test. A failed assertion leaves only this helper; the calling test runs on.
    void use(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        remember(model, "4", printer.portString());
        applyModel();
        printer.clearFrames();
    }
    // Joins the contents of all files below the marker folder, whatever they are called. A file
    // that cannot be opened is skipped, so a test that looks for something absent must first check
    // that the result is not empty.
    QByteArray debugLog() const {
        QByteArray all;
        QDirIterator it(markers.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
};

} // namespace

TEST_F(NetPass, DhcpChoiceEnablesTheTwelveAddressEditsAtOnce) {
    use(neitherListModel());
    QComboBox* dhcp = w<QComboBox>("cmbDHCP");
    ASSERT_EQ(dhcp->count(), 2);
    // Each isEnabled() adds 0 or 1, so three groups of four edits give 0 to 12. A count in between
    // would mean that only part of the edits followed the choice.
    auto enabled = [this] {
        int n = 0;
        for (const char* p : {"txtIP", "txtSN", "txtGate"})
            for (int i = 1; i <= 4; ++i)
                n += w<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i))->isEnabled();
        return n;
    };
    dhcp->setCurrentIndex(0);
    EXPECT_EQ(enabled(), 0);
    // The position of "off" comes from the global that the page uses, not from a number fixed
    // here. The count is taken straight after the change, with no wait for events.
    dhcp->setCurrentIndex(gDhcpOffIdx);
    EXPECT_EQ(enabled(), 12);
    dhcp->setCurrentIndex(0);
    EXPECT_EQ(enabled(), 0);
}

TEST_F(NetPass, BluetoothSwitchLocksNameAndPinOnlyForItsModels) {
    // Picks a model outside the dependency list, for which the switch must leave the other fields
    // alone.
    use(modelWith({},
                  [](const QString& m) { return !ModelOccursIn(m, LocalModelList("BtSwitchDependency")); }));
    QComboBox* sw = w<QComboBox>("cmbBtSwitch");
    sw->clear();
    sw->addItems({"on caption", "off caption"});
    sw->setCurrentIndex(1);
    // The handler is called directly, so the rule runs with "off" selected whatever signals the
    // refilling of the combo gave. Both edits have to stay enabled.
    pages().cmbBtSwitchChange();
    EXPECT_TRUE(w<QLineEdit>("txtBTName")->isEnabled());
    EXPECT_TRUE(w<QLineEdit>("txtBTPWD")->isEnabled());
}

// Only what the writer will send is judged before the port opens: a stale value it leaves alone stops no Set.
TEST_F(NetPass, AnOctetOrPortOutOfRangeStopsTheSetOnlyWhenItWouldBeSent) {
    const QString model = neitherListModel();
    // The row about DNS makes sense only if this model has none, so that is checked before
    // anything is set up.
    ASSERT_FALSE(ModelOccursIn(model, LocalModelList("Dns")));
    use(model);
    QComboBox* dhcp = w<QComboBox>("cmbDHCP");
    QCheckBox* gateFlag = w<QCheckBox>("chkRwFlag_EthGateway");
    ASSERT_TRUE(gateFlag->isChecked());
    // As a loaded value could arrive, past the validators; typed ones count as the user's.
    auto put = [this](const char* prefix, const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i) {
            QLineEdit* e = w<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1));
            e->setValidator(nullptr);
            e->setText(texts[i]);
        }
    };
    auto typed = [this](const char* edit, const QString& text) {
        QLineEdit* e = w<QLineEdit>(edit);
        e->setValidator(nullptr);
        e->setText(text);
        // setText() emits textChanged but not textEdited, and the latter is how the page learns
        // that the user typed something. It is emitted by hand; without it the port would count as
        // neither read nor typed.
        emit e->textEdited(text);
    };
    // The rows run in this order and share the widgets, so each builds on the state before it. The
    // 300 of the first row is still in the gateway when DHCP is on and when the flag is off, which
    // shows that a bad value is ignored there. The untyped port has to come before the typed ones.
    const struct {
        const char* name;
        std::function<void()> setUp;
        const char* refusedBy; // the label named in the box; nullptr: the Set goes ahead
    } rows[] = {
        {"static gateway",
         [&] {
             dhcp->setCurrentIndex(gDhcpOffIdx);
             put("txtGate", {"10", "0", "300", "1"});
         },
         "lblGate"},
        {"DHCP on", [&] { dhcp->setCurrentIndex(0); }, nullptr},
        {"gateway flag off",
         [&] {
             dhcp->setCurrentIndex(gDhcpOffIdx);
             gateFlag->setChecked(false);
         },
         nullptr},
        {"gateway not filled",
         [&] {
             gateFlag->setChecked(true);
             // With three edits empty the gateway counts as not filled, so the 300 in the third is
             // not judged. These texts stay for the later rows and keep the gateway out of them.
             put("txtGate", {"", "", "300", ""});
         },
         nullptr},
        {"DNS of a model without one",
         [&] {
             put("txtdns", {"300", "0", "0", "1"});
             typed("txtdns1", "300");
         },
         nullptr},
        {"port neither read nor typed",
         [&] {
             // From here on the remaining rows run as generation 1, where the port can be written
             // at all.
             ProtocolGen = 1;
             w<QLineEdit>("txtport")->setText("0");
         },
         nullptr},
        {"port 0 typed",
         [&] {
             ProtocolGen = 1;
             typed("txtport", "0");
         },
         "lblPort"},
        {"port 65536 typed",
         [&] {
             // 0 and 65536 lie just outside the valid ports 1 to 65535, one at each end.
             ProtocolGen = 1;
             typed("txtport", "65536");
         },
         "lblPort"},
    };
    for (const auto& row : rows) {
        row.setUp();
        rec.boxes.clear();
        printer.clearFrames();
        pages().SetParam(7);
        EXPECT_TRUE(settled());
        if (row.refusedBy) {
            // A refusal must come before anything reaches the printer. One box is expected, and it
            // has to name the label of the bad field.
            EXPECT_TRUE(printer.frames().empty()) << row.name;
            ASSERT_EQ(rec.boxes.size(), 1u) << row.name;
            EXPECT_TRUE(rec.boxes.front().text.contains(w<QLabel>(row.refusedBy)->text()))
                << row.name << ": " << rec.boxes.front().text.toStdString();
        } else {
            // The frames are synchronised first, so that the check does not look before the
            // simulator has recorded them.
            EXPECT_TRUE(SyncFrames(printer));
            EXPECT_FALSE(printer.frames().empty()) << row.name;
        }
    }
}

// The switch rule runs after every Bluetooth read, also when the switch itself is not asked.
TEST_F(NetPass, BluetoothReadAppliesTheSwitchRuleAlsoWhenTheSwitchIsNotAsked) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    // The model must depend on the switch, yet belong to neither of the other two groups.
    use(modelWith({}, [](const QString& m) {
        return ModelOccursIn(m, LocalModelList("BtSwitchDependency")) &&
               !ModelOccursIn(m, LocalModelList("ParameterUnlock")) &&
               !ModelOccursIn(m, LocalModelList("DeskGroup"));
    }));
    QComboBox* sw = w<QComboBox>("cmbBtSwitch");
    {
        // With signals blocked, filling the combo and choosing an item do not trigger the change
        // handler. The enabled state seen later can then come only from the read.
        const QSignalBlocker quiet(sw);
        sw->clear();
        sw->addItems({lang("Lang_Word_Open2"), lang("Lang_Word_Close2")});
    }
    // The sequence covers both directions, from on to off and back again. Index 0 is the "open"
    // caption, which unlocks the name and the PIN.
    for (int shown : {0, 1, 0}) {
        {
            const QSignalBlocker quiet(sw);
            sw->setCurrentIndex(shown);
        }
        w<QLineEdit>("txtBTName")->setEnabled(shown != 0); // the opposite of what the rule gives
        pages().readParam(6);
        EXPECT_TRUE(settled());
        EXPECT_EQ(w<QLineEdit>("txtBTName")->isEnabled(), shown == 0) << shown;
        EXPECT_EQ(w<QLineEdit>("txtBTPWD")->isEnabled(), shown == 0) << shown;
    }
}

TEST_F(NetPass, DebugLogHoldsNeitherThePinNorItsBytesAfterGetAndSet) {
    // Debug mode is turned on before the model is applied, so the connection, the Get and the Set
    // are all logged.
    gDebugAsked = gDebugAnswer = true;
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    printer.setText("bt_pwd", "4711");
    use(modelWith({FTNNo_Bluetooth_0_Pwd}));
    pages().btnGetClick();
    // The Get runs on after the click returns. The wait is asserted because the Set must not start
    // while a read pass could still overwrite the PIN typed below.
    ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, 30000));
    EXPECT_EQ(w<QLineEdit>("txtBTPWD")->text(), "4711");
    // The Set asks for confirmation in a dialog, which is accepted here so that the write goes
    // ahead.
    rec.onDialog([](QDialog&) { return int(QDialog::Accepted); });
    w<QLineEdit>("txtBTPWD")->setText("8a2z");
    pages().btnSetClick();
    EXPECT_TRUE(settled());
    EXPECT_TRUE(SyncFrames(printer));
    // Shows that the new PIN really went out. Without this and the check for a log with content, a
    // Set that did nothing would pass the search below.
    EXPECT_EQ(printer.text("bt_pwd"), "8a2z");
    const QByteArray log = debugLog();
    EXPECT_FALSE(log.isEmpty()) << "debug mode writes the log";
    for (const char* secret : {"4711", "8a2z"})
        EXPECT_FALSE(log.contains(secret)) << secret;
    // Nor the bytes of a hex trace: "34", "37", "31", "31" in a row.
    EXPECT_FALSE(QString::fromUtf8(log).contains(QRegularExpression(":34,\\d+:37,\\d+:31,\\d+:31")));
    // The same search for the second PIN: 8a2z is 38 61 32 7A in hex. The pattern allows a running
    // number between the bytes, which a plain search for the digits would miss.
    EXPECT_FALSE(QString::fromUtf8(log).contains(QRegularExpression(":38,\\d+:61,\\d+:32,\\d+:7A")));
}

TEST_F(IfPages, SwitchesGoThroughTheDeviceObjectInFactoryMode) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    TDevPrt dev;
    // The handle is copied at this moment, so start() has to come first.
    dev.Handle = gPrinterHandle.load();
    SettingsContext c = context(2);
    c.factory = true;
    Give(c, {FTNNo_Bluetooth_0_Switch_1, FTNNo_eth_Switch_1});
    printer->setText("bt_switch", "off");
    printer->setText("ethernet_switch", "off");
    printer->setText("eth_switch", "off"); // the device object picks the word by model
    ReadTally tally(" read error");
    EXPECT_EQ(ReadBluetoothValues(c, tally, &dev).switchCaption.value_or("-"), "<Lang_Word_Close2>");
    EXPECT_EQ(ReadEthernetValues(c, tally, &dev).switchCaption.value_or("-"), "<Lang_Word_Close3>");
    // Written back while shown and flagged; hidden combos send nothing.
    BluetoothForm bt;
    bt.switchCaption = "<Lang_Word_Open2>";
    bt.flags = all({"chkRwFlag_BtSwitch"});
    EthernetForm eth;
    eth.switchCaption = "<Lang_Word_Open3>";
    eth.flags = all({"chkRwFlag_EthSwitch"});
    printer->clearFrames();
    // The flags and captions are set, but both combos still count as hidden, and that alone is
    // enough to send nothing.
    EXPECT_TRUE(send(BluetoothWritePlan(bt, c, &dev)).isEmpty());
    EXPECT_TRUE(send(EthernetWritePlan(eth, c, &dev)).isEmpty());
    bt.switchVisible = eth.switchVisible = true;
    EXPECT_EQ(send(BluetoothWritePlan(bt, c, &dev)), QStringList({"setval bt_switch on"}));
    printer->clearFrames();
    const QStringList sent = send(EthernetWritePlan(eth, c, &dev));
    // The size is asserted before the first entry is used. Either word is accepted for the network
    // switch, as the choice between them depends on the model.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0] == "setval eth_switch on" || sent[0] == "setval ethernet_switch on")
        << sent[0].toStdString();
    // Outside factory mode the network switch is neither read nor counted.
    c.factory = false;
    // The count is set back because the factory mode reads above have added to it. Seven fields
    // remain once the switch is left out.
    gParamReadCount = 0;
    ReadTally t2(" read error");
    EXPECT_FALSE(ReadEthernetValues(c, t2, &dev).switchCaption);
    EXPECT_EQ(gParamReadCount.load(), 7);
}

TEST_F(NetPass, SerialCombosFollowTheGeneration) {
    use(neitherListModel());
    auto items = [this](const char* name) {
        QStringList out;
        QComboBox* combo = w<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };
    EXPECT_EQ(items("cbbStopBits"), QStringList({"1", "2"}));
    // Only the first two entries are compared, so a list with more of them passes as well.
    EXPECT_EQ(items("cmbFlowControl").mid(0, 2), QStringList({"RTS/CTS", "XON/XOFF"}));
    // Parity captions come from the list in generation 1: none, even, odd.
    ProtocolGen = 1;
    pages().FillParityCombo();
    EXPECT_EQ(items("cbbParity"),
              QStringList({lang("cbbParityItem1"), lang("cbbParityItem2"), lang("cbbParityItem3")}));
}
