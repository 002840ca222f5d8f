// The Wi-Fi page's reader and writer against the simulator's frame log.
#include "SettingsFixture.h"
#include "SimPageFixture.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlGlobalFunc.h"
#include "settings/WifiPage.h"

#include <QLineEdit>

namespace {

using Id = TValueLists::Id;

// Builds the context the reader and the writer both take. The order matters: generation, roles and
// features go in first, because the value lists below are filled from a context made out of this
// one. A list filled earlier would not see them.
SettingsContext wifiContext(int generation, std::initializer_list<const char*> roles = {},
                            std::initializer_list<const char*> features = {}) {
    CreateGlobalFunc(); // the name's URL coding
    SettingsContext c = FixtureContext();
    c.generation = generation;
    Put(c, roles);
    Give(c, features);
    // Captions are their keys in angle brackets, as FixtureValueContext gives them.
    for (const char* k : {"Lang_Word_Open3", "Lang_Word_Close3", "Lang_Word_NeededY", "Lang_Word_NeededN",
                          "cmbWorkMode1", "cmbWorkMode2"})
        c.texts[k] = QStringLiteral("<%1>").arg(QLatin1String(k));
    // The placeholder takes the field's caption, so an over-long name gives "cap:lblWName TOO
    // LONG".
    c.texts["Lang_Wifi_TextTooLong"] = "%s TOO LONG";
    // Made once the settings above are in place. All four lists are filled from this one view, so
    // their captions agree with the texts set above.
    const ValueListContext v = FixtureValueContext(c);
    ValueLists::FillWifiModeList(v, &c.values[size_t(Id::WifiMode)]);
    ValueLists::FillWifiDhcpList(v, &c.values[size_t(Id::WifiDhcp)]);
    ValueLists::FillAcrossNetList(v, &c.values[size_t(Id::AcrossNet)]);
    ValueLists::FillSecretTypeList(v, &c.values[size_t(Id::SecretType)]);
    // The prefix makes a caption recognisable in failure lists and plan entries: a silent name
    // shows up as "cap:lblWName", which cannot be mistaken for a value or a list caption.
    for (const char* l : {"lblWSwitch", "lblWDHCP", "lblWName", "lblWPWD", "Label10", "lblWIP", "lblWSN",
                          "lblWGate", "lblWifiAP_PwdNeeded", "lblSecretType", "lblAcrossNet"})
        c.captions[l] = QStringLiteral("cap:%1").arg(QLatin1String(l));
    return c;
}

// Tests compare with these captions, not with numbers. By key the station is mode 2 and the access
// point mode 1.
const QString kStation = "<cmbWorkMode2>", kAccessPoint = "<cmbWorkMode1>";
const QString kDhcpOn = "<Lang_Word_Open3>", kDhcpOff = "<Lang_Word_Close3>";

// Fills the text and address fields and ticks the nine flags, so a frame missing after a write was
// held back by the mode, the DHCP choice, the model or an empty field, not by an unticked box. The
// captions of the switch, the password choice, the security type and roaming stay unset; tests
// that need them set them.
WifiForm fullForm(const QString& mode, const QString& dhcp) {
    WifiForm f;
    f.mode = mode;
    f.dhcp = dhcp;
    f.name = "office";
    f.key = "k1234567";
    f.ip = {"192", "168", "1", "2"};
    f.mask = {"255", "255", "0", "0"};
    f.gateway = {"192", "168", "1", "254"};
    for (const char* n : {"chkRwFlag_WifiSwitch", "chkRwFlag_WifiMode", "chkRwFlag_WifiName",
                          "chkRwFlag_WifiPwd", "chkRwFlag_WifiPwdNeeded", "chkRwFlag_WifiDhcp",
                          "chkRwFlag_WifiIp", "chkRwFlag_WifiSubNetmask", "chkRwFlag_WifiGateway"})
        f.flags[n] = true;
    return f;
}

// Runs the page's reader and writer directly, without a window. A test starts a simulated printer,
// calls read or write with a context, then looks at the frames or at the values the printer now
// holds.
class WifiPage : public SimPageTest {
protected:
    // Each read gets its own tally and overwrites the failure list, so a test sees the lines of
    // its latest read and none left from an earlier one.
    WifiValues read(const SettingsContext& c) {
        ReadTally tally(" read error");
        const WifiValues v = ReadWifiValues(c, tally, nullptr);
        failures = tally.failures();
        return v;
    }
    // Plans the whole form, sends the plan and fails the test if an entry was left unwritten. It
    // settles before returning, so that callers can look at the printer's frames and values
    // straight away.
    void write(const WifiForm& f, const SettingsContext& c) {
        WriteTally tally;
        SendWirePlan(WifiWritePlan(f, c), tally);
        EXPECT_TRUE(tally.clean()) << tally.notWritten().join(", ").toStdString();
        settle();
    }
    // "verb 0xID" of each key frame.
    QStringList keyIds() const {
        // Drops the values and the text frames, which leaves the order of the ids to compare.
        // Upper case is applied to the digits alone, so id 0x7c reads "0x7C" and the prefix stays
        // small.
        QStringList out;
        for (const sim::Frame& f : printer->frames())
            if (f.kind == sim::Frame::Kind::Key)
                out << QString::fromLatin1(f.verb) + " 0x" + QString::number(f.id, 16).toUpper();
        return out;
    }
    // Captions of the fields that the latest read reported as failed.
    QStringList failures;
};

} // namespace

// Which id each two-id field takes follows the mode: read by the mode the
// printer answered, written by the mode the page shows.
TEST_F(WifiPage, StationAndAccessPointIdsOnReadAndWrite) {
    // Each row gives the mode number, its caption and the ids expected for it. The simulator holds
    // a different name under each name id, so the name read back also proves which id was used.
    const struct {
        uint8_t modeValue;
        QString caption;
        const char *name, *key, *ip, *mask, *gateway;
        QString nameRead;
    } rows[] = {
        {2, kStation, "0x7C", "0x7D", "0x81", "0x86", "0x85", "sim-net-sta"},
        {1, kAccessPoint, "0x7A", "0x7B", "0x80", "0x9B", "0x9A", "sim-net-ap"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        start(1, sim::SettingsProfile::Gen1);
        const SettingsContext c = wifiContext(1, {"WifiKeyAddress"});
        // Set before the read, since the answer to 0x78 decides which ids the later questions
        // carry.
        printer->setKey(0x78, QByteArray(1, char(r.modeValue)));
        const WifiValues v = read(c);
        // The comparison covers order as well as content: the mode has to be asked first, because
        // the name, key and address ids depend on it.
        EXPECT_EQ(keyIds(),
                  QStringList({"getkey 0x78", QString("getkey ") + r.name, QString("getkey ") + r.key,
                               "getkey 0x82", QString("getkey ") + r.ip, QString("getkey ") + r.mask,
                               QString("getkey ") + r.gateway, "getkey 0x93"}));
        EXPECT_EQ(v.modeCaption.value_or("-"), r.caption);
        EXPECT_EQ(v.name.value_or("-"), r.nameRead);
        // Eight questions went out, yet the counter stands at eleven. It is a fixed amount for the
        // page and not a count of frames.
        EXPECT_EQ(gParamReadCount.load(), 11);

        printer->clearFrames();
        write(fullForm(r.caption, kDhcpOff), c);
        // DHCP is off here so that the addresses are sent too. The writing order differs from the
        // reading order: mode, DHCP and addresses go first, name and key last.
        EXPECT_EQ(keyIds(), QStringList({"setkey 0x78", "setkey 0x82", QString("setkey ") + r.ip,
                                         QString("setkey ") + r.mask, QString("setkey ") + r.gateway,
                                         QString("setkey ") + r.name, QString("setkey ") + r.key}));
        EXPECT_EQ(printer->key(0x78), QByteArray(1, char(r.modeValue)));
        // Ends this row's printer so that start can run again for the next one. GoogleTest calls
        // TearDown once more after the test body, so it has to bear being called twice.
        TearDown();
        printer.reset();
    }
}

// Four-byte addresses: the Wi-Fi lists for the IP address and for mask and
// gateway, else the Ethernet page's rule (its direct list; for mask and
// gateway also the parameter-unlock models); every other model reverses.
TEST_F(WifiPage, AddressByteOrderOnReadAndWrite) {
    const QByteArray direct("\xC0\xA8\x01\x02", 4), reversed("\x02\x01\xA8\xC0", 4);
    const struct {
        const char* role;
        bool ipDirect, maskDirect;
    } rows[] = {
        {nullptr, false, false},
        {"WifiDirectByteOrderIp", true, false},
        {"WifiDirectByteOrderMask", false, true},
        {"DirectByteOrderAddress", true, true},
        {"ParameterUnlock", false, true},
    };
    // Each role is tried alone, which shows that the address and the mask are decided separately.
    // ParameterUnlock turns the mask direct but leaves the IP address reversed.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.role ? r.role : "no list");
        start(1, sim::SettingsProfile::Gen1);
        SettingsContext c = wifiContext(1, {"WifiKeyAddress"});
        if (r.role) Put(c, {r.role});
        // The same four bytes sit under both ids, so any difference between the two fields read
        // comes from the byte order rule and not from the data.
        printer->setKey(0x81, direct);
        printer->setKey(0x86, direct);
        const WifiValues v = read(c);
        const QStringList shown = {"192", "168", "1", "2"}, back = {"2", "1", "168", "192"};
        EXPECT_EQ(v.ip.value_or(QStringList()), r.ipDirect ? shown : back);
        EXPECT_EQ(v.mask.value_or(QStringList()), r.maskDirect ? shown : back);

        WifiForm f = fullForm(kStation, kDhcpOff);
        // With the mask equal to the address, the same two byte patterns serve to check both
        // writes.
        f.mask = f.ip;
        write(f, c);
        EXPECT_EQ(printer->key(0x81), r.ipDirect ? direct : reversed);
        EXPECT_EQ(printer->key(0x86), r.maskDirect ? direct : reversed);
        EXPECT_EQ(printer->key(0x85),
                  r.maskDirect ? QByteArray("\xC0\xA8\x01\xFE", 4) : QByteArray("\xFE\x01\xA8\xC0", 4));
        TearDown();
        printer.reset();
    }
}

// A printer asked by words reports its troubles through the tally alone: the result is -1 when
// everything is answered and is still -1 when fields stay silent. The Eap role accounts for the
// last question, wlan_eap_mode.
TEST_F(WifiPage, TextPrinterReadsItsWordsCountsElevenAndNeverFailsThePass) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = wifiContext(2, {"Eap"});
    const WifiValues v = read(c);
    EXPECT_EQ(log(), QStringList({"getval wlan_mod", "getval wlan_ssid", "getval wlan_key",
                                  "getval wlan_dhcp", "getval wlan_ip", "getval wlan_mask",
                                  "getval wlan_gateway", "getval wlan_mac", "getval wlan_eap_mode"}));
    EXPECT_EQ(gParamReadCount.load(), 11);
    EXPECT_EQ(v.result, -1);
    EXPECT_EQ(v.modeCaption.value_or("-"), kStation);
    EXPECT_EQ(v.dhcpCaption.value_or("-"), kDhcpOff) << "the answer OFF is lower-cased";
    EXPECT_EQ(v.name.value_or("-"), "sim-net");
    EXPECT_EQ(v.ip.value_or(QStringList()), QStringList({"192", "0", "2", "20"}));
    EXPECT_EQ(v.mac.value_or(QStringList()), QStringList({"02", "00", "00", "00", "00", "02"}));
    EXPECT_EQ(v.secretTypeCaption.value_or("-"), "EAP-TLS");
    EXPECT_TRUE(failures.isEmpty());

    // Silent fields: lines for switch-less mode, name, key and DHCP; none for the addresses and the MAC.
    printer->clearFrames();
    for (const char* w : {"wlan_mod", "wlan_ssid", "wlan_key", "wlan_dhcp", "wlan_ip", "wlan_mac"})
        printer->setWordFault(w, sim::Fault::silence());
    // No new start comes between the two reads, so the counter is zeroed by hand; otherwise the
    // second read would add to the first one's eleven.
    gParamReadCount = 0;
    const WifiValues silent = read(c);
    EXPECT_EQ(failures, QStringList({"cap:lblWDHCP", "cap:lblWName", "cap:lblWPWD", "cap:Label10"}));
    EXPECT_EQ(silent.result, -1);
    EXPECT_EQ(gParamReadCount.load(), 11);
    // The fallback differs from four empty strings on purpose. It tells a field that was set to
    // empty, which clears the edits, from one that was never set.
    EXPECT_EQ(silent.ip.value_or(QStringList({"-"})), QStringList(4, QString())) << "the edits are emptied";
    EXPECT_EQ(silent.name.value_or("-"), "");
}

// The writer sends DHCP for a station and for an access point with DHCP off;
// the addresses only with DHCP off.
TEST_F(WifiPage, DhcpAndAddressesFollowModeAndDhcp) {
    // An access point with DHCP on gets neither DHCP nor addresses, and a form without a mode gets
    // nothing of either, even with DHCP off.
    const struct {
        QString mode, dhcp;
        bool dhcpSent, addressesSent;
    } rows[] = {
        {kStation, kDhcpOn, true, false},      {kStation, kDhcpOff, true, true},
        {kAccessPoint, kDhcpOn, false, false}, {kAccessPoint, kDhcpOff, true, true},
        {QString(), kDhcpOff, false, false},
    };
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = wifiContext(2);
    for (const auto& r : rows) {
        SCOPED_TRACE((r.mode + " " + r.dhcp).toStdString());
        // One printer serves all rows, so the log is emptied before each write; a frame left from
        // the previous row would satisfy the checks below.
        printer->clearFrames();
        write(fullForm(r.mode, r.dhcp), c);
        const QStringList frames = log();
        EXPECT_EQ(frames.contains("setval wlan_dhcp on") || frames.contains("setval wlan_dhcp off"),
                  r.dhcpSent)
            << frames.join(" | ").toStdString();
        // By word an address goes as dotted text in the order shown. The context has no byte order
        // role, and still nothing is reversed.
        EXPECT_EQ(frames.contains("setval wlan_ip 192.168.1.2"), r.addressesSent);
        EXPECT_EQ(frames.contains("setval wlan_mask 255.255.0.0"), r.addressesSent);
        EXPECT_EQ(frames.contains("setval wlan_gateway 192.168.1.254"), r.addressesSent);
        EXPECT_EQ(frames.contains("setval wlan_key k1234567"), !r.mode.isEmpty()) << "the key needs a mode";
    }
}

// By key mode and DHCP come as numbers, also where the lists hold words
// (generation 2 unlock models: AP/STA, on/off): the read selects their
// captions, and writing those back sends the same numbers.
TEST_F(WifiPage, ModeAndDhcpByKeySelectTheirCaptionsWhateverWordsTheListsHold) {
    const struct {
        int generation;
        const char* role;
    } models[] = {{2, "ParameterUnlock"}, {1, nullptr}};
    // An access point with DHCP on is left out: the writer sends no DHCP for it, so the value
    // flipped below would never be put back.
    const struct {
        uint8_t mode, dhcp;
        QString modeCaption, dhcpCaption;
    } rows[] = {
        {1, 0, kAccessPoint, kDhcpOff},
        {2, 1, kStation, kDhcpOn},
        {2, 0, kStation, kDhcpOff},
    };
    for (const auto& m : models) {
        start(m.generation,
              m.generation == 1 ? sim::SettingsProfile::Gen1 : sim::SettingsProfile::Gen2Ordinary);
        SettingsContext c = wifiContext(m.generation);
        if (m.role) Put(c, {m.role});
        // Lets the generation 2 printer answer key questions as well, which this test needs to
        // take the key path on both models.
        printer->setAnswerKeys(true);
        for (const auto& r : rows) {
            SCOPED_TRACE(
                QString("gen %1, mode %2, DHCP %3").arg(m.generation).arg(r.mode).arg(r.dhcp).toStdString());
            printer->setKey(0x78, QByteArray(1, char(r.mode)));
            printer->setKey(0x82, QByteArray(1, char(r.dhcp)));
            printer->clearFrames();
            const WifiValues v = read(c);
            // Makes sure the mode really was asked by key. The right captions from a read by word
            // would prove nothing here.
            EXPECT_TRUE(log().contains("getkey 0x78")) << log().join(" | ").toStdString();
            EXPECT_EQ(v.modeCaption.value_or("-"), r.modeCaption);
            EXPECT_EQ(v.dhcpCaption.value_or("-"), r.dhcpCaption);

            // Turns both stored values to their opposites, mode 1 to 2 and DHCP 0 to 1 or the
            // reverse. The checks after the write then pass only if both numbers were really sent,
            // not because the old ones were still there.
            printer->setKey(0x78, QByteArray(1, char(3 - r.mode)));
            printer->setKey(0x82, QByteArray(1, char(1 - r.dhcp)));
            // A caption the read failed to find becomes an empty string here. An empty mode sends
            // no DHCP, so the mistake also shows in the checks of the stored values.
            WifiForm f = fullForm(v.modeCaption.value_or(QString()), v.dhcpCaption.value_or(QString()));
            write(f, c);
            EXPECT_EQ(printer->key(0x78), QByteArray(1, char(r.mode)));
            EXPECT_EQ(printer->key(0x82), QByteArray(1, char(r.dhcp)));
        }
        TearDown();
        printer.reset();
    }
}

// Models with name coding 1 (and not 2) keep the name as URL-encoded UTF-8.
TEST_F(WifiPage, CodedNameGoesOutPercentEncodedAndReadsBackDecoded) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const QString name = QString::fromUtf8("Büro 中");
    const SettingsContext coded = wifiContext(2, {}, {FTNNo_wlan_WifiNameCode_1});
    WifiForm f = fullForm(kStation, kDhcpOn);
    f.name = name;
    write(f, coded);
    // Traced: "ü" is the bytes C3 BC and becomes %C3%BC, the blank becomes a plus sign, and the
    // last character is E4 B8 AD and becomes %E4%B8%AD. Plain letters stay as they are.
    EXPECT_TRUE(log().contains("setval wlan_ssid B%C3%BCro+%E4%B8%AD")) << log().join(" | ").toStdString();
    EXPECT_EQ(printer->text("wlan_ssid"), "B%C3%BCro+%E4%B8%AD");
    printer->clearFrames();
    EXPECT_EQ(read(coded).name.value_or("-"), name);

    // Coding 2 as well: the name goes as entered.
    const SettingsContext both = wifiContext(2, {}, {FTNNo_wlan_WifiNameCode_1, FTNNo_wlan_WifiNameCode_2});
    // The blank is the telling character: a coded name would carry a plus sign in its place.
    f.name = "Cafe 1";
    printer->clearFrames();
    write(f, both);
    EXPECT_TRUE(log().contains("setval wlan_ssid Cafe 1"));
}

// By key the name must fit 32 bytes once coded: refused before any connection, never cut.
TEST_F(WifiPage, KeyNameLongerThan32BytesOnceCodedIsRefused) {
    const SettingsContext coded = wifiContext(1, {}, {FTNNo_wlan_WifiNameCode_1});
    // Twenty-nine letters leave exactly three bytes of the 32, the room that one percent-coded
    // byte takes.
    const QString a29(29, 'a');
    const struct {
        QString name;
        bool fits;
    } rows[] = {
        {QString(32, 'a'), true},
        {a29 + "&", true},                              // "&" is "%26": 32 bytes
        {a29 + "a&", false},                            // 33 bytes
        {a29.left(27) + QString::fromUtf8("é"), false}, // "%C3%A9": 33 bytes
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        // The last argument says whether the name is going to be written; the result is the
        // message to show, or empty when the name may go.
        const QString tip = WifiNameTooLong(coded, r.name, kStation, true);
        EXPECT_EQ(tip.isEmpty(), r.fits) << tip.toStdString();
        if (!r.fits) {
            EXPECT_EQ(tip, "cap:lblWName TOO LONG");
        }
        EXPECT_TRUE(WifiNameTooLong(coded, r.name, kStation, false).isEmpty()) << "not written: not checked";
        EXPECT_TRUE(WifiNameTooLong(wifiContext(2, {}, {FTNNo_wlan_WifiNameCode_1}), r.name, kStation, true)
                        .isEmpty())
            << "the text form has no 32-byte field";
    }
    // The plan never cuts it either.
    WifiForm f = fullForm(kStation, kDhcpOn);
    // Thirty letters and "&" make 30 + 3 = 33 coded bytes, one too many.
    f.name = a29 + "a&";
    const WirePlan plan = WifiWritePlan(f, coded);
    // Starts false, so a plan with no entry at all for the name fails the test just as a cut or
    // accepted name would.
    bool refused = false;
    for (const WireOp& op : plan)
        if (op.caption == "cap:lblWName") refused = op.kind == WireOp::Kind::Refused;
    EXPECT_TRUE(refused);
}

// Seventeen characters are six pairs and five separators. An answer one short, one long or empty
// clears all six edits instead of filling some of them, and it adds no failure line.
TEST_F(WifiPage, OnlyA17CharacterMacFillsTheEdits) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = wifiContext(2);
    const struct {
        QByteArray answer;
        QStringList edits;
    } rows[] = {
        {"0A:1B:2C:3D:4E:5F", {"0A", "1B", "2C", "3D", "4E", "5F"}},
        {"0A:1B:2C:3D:4E:5", QStringList(6, QString())},
        {"0A:1B:2C:3D:4E:5F0", QStringList(6, QString())},
        {"", QStringList(6, QString())},
    };
    for (const auto& r : rows) {
        printer->setText("wlan_mac", r.answer);
        EXPECT_EQ(read(c).mac.value_or(QStringList()), r.edits) << r.answer.toStdString();
        EXPECT_TRUE(failures.isEmpty());
    }
    // The MAC-less models ask nothing.
    printer->clearFrames();
    // The feature comes from the context alone; the printer still holds a MAC, so the missing
    // question is the reader's own choice.
    read(wifiContext(2, {}, {FTNNo_WifiMacAddr_SupportStyle__02_IsN}));
    EXPECT_FALSE(log().contains("getval wlan_mac"));
}

// An empty key goes out only when the user emptied the edit; a key is never logged.
TEST_F(WifiPage, EmptyKeyIsSentOnlyWhenTheUserClearedIt) {
    // The last column is the log line. For generation 1 it shows the length, 32 bytes, in place of
    // the content; for generation 2 the line ends in a blank because the value after it is empty.
    const struct {
        int generation;
        bool cleared;
        QString expected; // the key frame, empty: none
    } rows[] = {
        {2, false, {}},
        {2, true, "setval wlan_key "},
        {1, false, {}},
        {1, true, "setkey 0x7D=/32"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(QString("%1 %2").arg(r.generation).arg(r.cleared).toStdString());
        start(r.generation,
              r.generation == 1 ? sim::SettingsProfile::Gen1 : sim::SettingsProfile::Gen2Ordinary);
        WifiForm f = fullForm(kStation, kDhcpOn);
        f.key.clear();
        // The password flag stays ticked in all rows, so keyCleared alone decides whether the
        // empty key is sent.
        f.keyCleared = r.cleared;
        write(f, wifiContext(r.generation));
        QStringList keyFrames;
        // Looks for both forms of the key, by word and by the station's id, so that a frame in the
        // wrong protocol shows up as well.
        for (const QString& s : log())
            if (s.startsWith("setval wlan_key") || s.startsWith("setkey 0x7D")) keyFrames << s;
        EXPECT_EQ(keyFrames, r.expected.isEmpty() ? QStringList() : QStringList({r.expected}));
        if (r.cleared && r.generation == 1) {
            // Clearing by key overwrites the whole field with 32 zero bytes, so nothing of an
            // older, longer key remains.
            EXPECT_EQ(printer->key(0x7D), QByteArray(32, '\0'));
        }
        TearDown();
        printer.reset();
    }
}

// The switch and the password choice go as the device object sends them:
// by key a word of the list becomes its number, never the word itself.
TEST_F(WifiPage, SwitchAndPasswordChoiceByKeyGoAsNumbers) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = wifiContext(2, {"KeyOnly", "NetworkSwitch"}, {FTNNo_wlan_key_require_1});
    c.factory = true;
    WifiForm f = fullForm(kAccessPoint, kDhcpOn);
    f.switchCaption = kDhcpOn; // the switch list's on caption
    f.pwdNeeded = "<Lang_Word_NeededY>";
    f.pwdNeededVisible = true;
    // The switch and the password choice go by key here while the mode goes by word, so this
    // printer has to take both kinds of frame.
    printer->setAnswerKeys(true);
    write(f, c);
    const QStringList frames = log();
    EXPECT_TRUE(frames.contains("setkey 0x84=1")) << frames.join(" | ").toStdString();
    EXPECT_TRUE(frames.contains("setkey 0x79=1"));
    EXPECT_TRUE(frames.contains("setval wlan_mod AP")) << "the mode keeps the page's own protocol";

    // Text printers get the words; the password choice only in access-point mode while shown.
    printer->clearFrames();
    // The same form without the KeyOnly role: what went as 1 and 1 now goes as "on" and "YES". The
    // context is built anew, so the factory mark has to be set again.
    c = wifiContext(2, {"NetworkSwitch"}, {FTNNo_wlan_key_require_1});
    c.factory = true;
    write(f, c);
    EXPECT_TRUE(log().contains("setval wlan_switch on"));
    EXPECT_TRUE(log().contains("setval wlan_key_require YES"));
    // Each pair breaks one of the two conditions, a station with the choice shown and an access
    // point with it hidden. Either one is enough to hold the choice back.
    for (const auto& [mode, shown] : {std::pair{kStation, true}, std::pair{kAccessPoint, false}}) {
        printer->clearFrames();
        f.mode = mode;
        f.pwdNeededVisible = shown;
        write(f, c);
        EXPECT_FALSE(log().join(" ").contains("wlan_key_require"));
    }
}

// Even on a key printer the roaming switch is asked and set by word, while the security type uses
// key 0x9F.
TEST_F(WifiPage, GenerationOneSecurityTypeAndRoamingSwitch) {
    start(1, sim::SettingsProfile::Gen1);
    const SettingsContext c = wifiContext(1, {"SecurityKey", "Roaming"});
    const WifiValues v = read(c);
    EXPECT_TRUE(log().contains("getkey 0x9F"));
    EXPECT_TRUE(log().contains("getval wifi_check_switch"));
    EXPECT_EQ(v.secretTypeCaption.value_or("-"), "EAP-TLS");
    EXPECT_EQ(v.roamingCaption.value_or("-"), kDhcpOn);
    printer->clearFrames();
    WifiForm f = fullForm(kStation, kDhcpOn);
    f.secretType = "EAP-PEAP";
    // The form carries the caption and its place in the list; the number sent equals that place,
    // 2.
    f.secretTypeIndex = 2;
    f.roaming = kDhcpOff;
    write(f, c);
    EXPECT_TRUE(log().contains("setkey 0x9F=2")) << log().join(" | ").toStdString();
    // Roaming off goes out as "0", not as the word "off" that DHCP uses on text printers.
    EXPECT_TRUE(log().contains("setval wifi_check_switch 0"));
    // A silent security key is a failure line; a model outside both lists asks nothing.
    printer->clearFrames();
    printer->setKeyFault(0x9F, sim::Fault::silence());
    read(c);
    EXPECT_TRUE(failures.contains("cap:lblSecretType"));
}

TEST_F(WifiPage, ModelWithoutWifiReadsAndWritesNothing) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = wifiContext(2, {}, {FTNNo_Port_WifiType1__N});
    EXPECT_EQ(read(c).result, -1);
    // DHCP off would normally let the addresses go too, so the empty log shows that the model
    // alone stops the whole form, and that the read before it asked nothing.
    write(fullForm(kStation, kDhcpOff), c);
    EXPECT_TRUE(log().isEmpty()) << log().join(" | ").toStdString();
}

// The sets are nested: letters and digits, then printable ASCII, then anything. A blank passes the
// second but not the first, and a tab passes just the last.
TEST(WifiName, CharacterSetsFollowTheNameCoding) {
    const struct {
        QString text;
        bool any, ascii, alnum;
    } rows[] = {
        {"Office42", true, true, true},
        {"My net", true, true, false},
        {"a&b~", true, true, false},
        {QString::fromUtf8("Büro"), true, false, false},
        {QString(QChar(9)), true, false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(WifiNameAccepts(r.text, WifiNameChars::Any), r.any) << r.text.toStdString();
        EXPECT_EQ(WifiNameAccepts(r.text, WifiNameChars::Ascii), r.ascii) << r.text.toStdString();
        EXPECT_EQ(WifiNameAccepts(r.text, WifiNameChars::Alnum), r.alnum) << r.text.toStdString();
    }
    // With no coding the narrowest set applies, coding 1 widens it to ASCII, and coding 2 on top
    // of it lifts the limit.
    EXPECT_EQ(WifiNameCharsOf(wifiContext(2)), WifiNameChars::Alnum);
    EXPECT_EQ(WifiNameCharsOf(wifiContext(2, {}, {FTNNo_wlan_WifiNameCode_1})), WifiNameChars::Ascii);
    EXPECT_EQ(WifiNameCharsOf(wifiContext(2, {}, {FTNNo_wlan_WifiNameCode_1, FTNNo_wlan_WifiNameCode_2})),
              WifiNameChars::Any);
    // The edit's filter refuses a paste as well as a key.
    QLineEdit edit;
    // The validator asks a function for the set on each check, so the set can change with the
    // model. The edit is its parent and deletes it; setValidator itself takes no ownership.
    edit.setValidator(new WifiNameValidator([] { return WifiNameChars::Alnum; }, &edit));
    // One blank refuses the whole insertion; the good letters around it are not kept.
    edit.insert("ab c");
    EXPECT_EQ(edit.text(), "");
    edit.insert("abc");
    EXPECT_EQ(edit.text(), "abc");
    // A name read from the printer with refused characters stays editable; no new one comes in.
    edit.setText("My net");
    edit.end(false);
    edit.insert("2");
    EXPECT_EQ(edit.text(), "My net2");
    // The text already holds a blank, yet a second one is refused.
    edit.insert(" ");
    EXPECT_EQ(edit.text(), "My net2");
    // Takes away the "2", then the "M" from the front. The remaining text still holds a refused
    // blank, and deleting has to work all the same.
    edit.backspace();
    edit.home(false);
    edit.del();
    EXPECT_EQ(edit.text(), "y net");
    // In "y net" position 2 lies just behind the blank, so the backspace removes exactly that
    // character.
    edit.setCursorPosition(2);
    edit.backspace(); // the blank may go
    edit.insert("_");
    EXPECT_EQ(edit.text(), "ynet");
}
