// The Wi-Fi page on the window, offscreen, against the simulator: the key
// that is kept unless the user cleared it, the certificate button, the checks
// before Set and the debug log.
#include "EventWait.h"
#include "SimSync.h"
#include "ui_frm_SetTool.h"

#include "catalog/mdlFtnTable.h"
#include "core/IniFile.h"
#include "core/SecretProtector.h"
#include "mainwindow/WindowFixture.h"
#include "settings/SettingsPages.h"
#include "sim/SimSettings.h"
#include "tools/FrameWiFiSecret.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class WifiWindow : public WindowTest {
protected:
    SettingsPages& pages() { return *window->settingsPages; }
    template <class T> T* w(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    void use(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
        models({model});
        pick(model);
        remember(model, "4", printer.portString());
        applyModel();
        ASSERT_EQ(gPortString.get(), printer.portString());
        w<QCheckBox>("chkRwFlag_WifiPwd")->setChecked(true);
        printer.clearFrames();
    }
    void get() {
        pages().btnGetClick();
        ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, 20000));
        ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }, 30000));
    }
    // The group's Set; the key frames it sent ("wlan_key=<value>").
    QStringList setWifi() {
        printer.clearFrames();
        pages().SetParam(9);
        EXPECT_TRUE(settled());
        EXPECT_TRUE(SyncFrames(printer));
        QStringList keys;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text && f.verb == "setval" && f.word == "wlan_key")
                keys << "wlan_key=" + QString::fromLatin1(f.args.value(0));
        return keys;
    }
    // The user empties the key edit by hand.
    void clearKeyByHand() {
        QLineEdit* key = w<QLineEdit>("txtWPWD");
        key->setFocus();
        QTest::keyClick(key, Qt::Key_End);
        QTest::keyClicks(key, "x");
        while (!key->text().isEmpty())
            QTest::keyClick(key, Qt::Key_Backspace);
    }
};

} // namespace

// A key the printer kept to itself loads empty and is not written back; the
// user's own clearing is, until the page is filled again.
TEST_F(WifiWindow, EmptyKeyIsWrittenOnlyAfterTheUserClearedIt) {
    use(neitherListModel());
    sim::hideWifiKeys(printer);
    get();
    ASSERT_EQ(w<QComboBox>("cmbWifiMode")->currentText(), gQarnVar->Values.Context().tr("cmbWorkMode2"));
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "");
    EXPECT_EQ(setWifi(), QStringList()) << "untouched";

    clearKeyByHand();
    EXPECT_EQ(setWifi(), QStringList({"wlan_key="})) << "cleared by the user";
    EXPECT_EQ(setWifi(), QStringList({"wlan_key="})) << "still the user's choice";

    get();
    EXPECT_EQ(setWifi(), QStringList()) << "filled again by a Get";

    // A key typed goes out as typed; the flag still rules.
    QTest::keyClicks(w<QLineEdit>("txtWPWD"), "newkey-42");
    EXPECT_EQ(setWifi(), QStringList({"wlan_key=newkey-42"}));
    w<QCheckBox>("chkRwFlag_WifiPwd")->setChecked(false);
    clearKeyByHand();
    EXPECT_EQ(setWifi(), QStringList());
}

// A file that holds the key empty loads it empty: that is a fill, not a
// clearing. A file sealed under another user's key loads nothing at all.
TEST_F(WifiWindow, KeyLoadedEmptyIsNotWrittenAndAnotherUsersKeyRefusesTheFile) {
    setSecretProtector(std::make_shared<AesGcmSecretProtector>(local.file("keys/secret.key")));
    use(neitherListModel());
    get();
    const QString path = local.file("wifi.prt");
    ASSERT_TRUE(pages().paramFiles().SaveParamFile(path));

    setSecretProtector(std::make_shared<AesGcmSecretProtector>(local.file("other/secret.key")));
    clearKeyByHand();
    rec.expect();
    EXPECT_FALSE(pages().paramFiles().LoadParamFile(path));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains("_BTPWD")) << "the first sealed entry of the load";
    EXPECT_EQ(setWifi(), QStringList({"wlan_key="})) << "still the user's own clearing";

    setSecretProtector(std::make_shared<AesGcmSecretProtector>(local.file("keys/secret.key")));
    get();
    ASSERT_TRUE(IniFile::write(path, "ParaConfig", "_WPWD", ""));
    ASSERT_TRUE(pages().paramFiles().LoadParamFile(path));
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "");
    EXPECT_EQ(setWifi(), QStringList());
    setSecretProtector(nullptr);
}

TEST_F(WifiWindow, SecurityTypeShowsTheCertificateButtonWhichOpensTheDialogForIt) {
    use(neitherListModel());
    QComboBox* type = w<QComboBox>("cmbSecretType");
    QPushButton* button = w<QPushButton>("btnDownloadSecret");
    ASSERT_EQ(type->count(), 3);
    for (int i : {1, 0, 2}) {
        type->setCurrentIndex(i);
        emit type->activated(i);
        EXPECT_EQ(!button->isHidden(), i > 0) << i;
    }
    int mode = 0;
    rec.onDialog([&](QDialog& d) {
        if (auto* form = qobject_cast<TForm28*>(&d)) mode = form->ServerMode;
        return int(QDialog::Rejected);
    });
    const int before = rec.dialogsRun;
    button->click();
    EXPECT_EQ(rec.dialogsRun, before + 1);
    EXPECT_EQ(mode, 2);
    // The first type opens nothing, even when the button is reached.
    type->setCurrentIndex(0);
    pages().btnDownloadSecretClick();
    EXPECT_EQ(rec.dialogsRun, before + 1);
}

// The twelve address edits are editable exactly when the writer sends them:
// a station or an access point with DHCP off.
TEST_F(WifiWindow, ModeAndDhcpHandlersLockAndFreeTheTwelveAddressEdits) {
    use(neitherListModel());
    QComboBox* mode = w<QComboBox>("cmbWifiMode");
    QComboBox* dhcp = w<QComboBox>("cmbWifiDhcp");
    const auto ctx = gQarnVar->Values.Context();
    auto choose = [](QComboBox* combo, const QString& caption) {
        const int i = combo->findText(caption);
        ASSERT_GE(i, 0) << caption.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    };
    auto editsEnabled = [&] {
        int n = 0;
        for (const char* p : {"txtWIP", "txtWSN", "txtWGate"})
            for (int i = 1; i <= 4; ++i)
                n += window->findChild<QLineEdit*>(QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i))
                         ->isEnabled();
        return n;
    };
    const struct {
        const char *mode, *dhcp;
        int edits;
        bool dhcpEnabled;
    } rows[] = {
        {"cmbWorkMode2", "Lang_Word_Open3", 0, true},    {"cmbWorkMode2", "Lang_Word_Close3", 12, true},
        {"cmbWorkMode1", "Lang_Word_Close3", 12, false}, {"cmbWorkMode1", "Lang_Word_Open3", 0, false},
        {"cmbWorkMode2", "Lang_Word_Close3", 12, true},
    };
    for (const auto& r : rows) {
        choose(mode, ctx.tr(r.mode));
        choose(dhcp, ctx.tr(r.dhcp)); // an access point's DHCP as a read shows it
        EXPECT_EQ(editsEnabled(), r.edits) << r.mode << " " << r.dhcp;
        EXPECT_EQ(dhcp->isEnabled(), r.dhcpEnabled) << r.mode;
    }
    // No mode shown: nothing is written, nothing is editable.
    mode->setCurrentIndex(-1);
    pages().cmbWifiModeChange();
    EXPECT_EQ(editsEnabled(), 0);
    // The MAC is never written: its flag does not look live.
    EXPECT_FALSE(w<QCheckBox>("chkRwFlag_WifiMacAddr")->isEnabled());
}

// Blanks alone, trimmed by the checks before Set, are the user's clearing of the key.
TEST_F(WifiWindow, KeyTypedAsBlanksClearsItAndATypedKeyGoesOutTrimmed) {
    use(neitherListModel());
    get();
    QLineEdit* key = w<QLineEdit>("txtWPWD");
    ASSERT_EQ(key->text(), "sim-key-0001");
    const std::pair<const char*, const char*> rows[] = {{"   ", "wlan_key="},
                                                        {"  newkey-42 ", "wlan_key=newkey-42"}};
    for (const auto& [typed, sent] : rows) {
        key->setFocus();
        key->selectAll();
        QTest::keyClicks(key, typed);
        EXPECT_EQ(setWifi(), QStringList({sent})) << "'" << typed << "'";
    }
}

// The key edit takes printable ASCII, typed or pasted; a paste with anything else is dropped whole.
TEST_F(WifiWindow, KeyEditTakesPrintableAsciiTypedOrPasted) {
    use(neitherListModel());
    QLineEdit* key = w<QLineEdit>("txtWPWD");
    const struct {
        bool pasted;
        QString text, shown;
    } rows[] = {
        {false, "Ab1 -_!~", "Ab1 -_!~"},
        {false, QString::fromUtf8("aé1"), "a1"},
        {true, "pass word {8}", "pass word {8}"},
        {true, QString::fromUtf8("naïve-key"), ""},
        {true, "ab\tcdefgh", ""},
        {true, QStringLiteral("abcdefg") + QChar(0x7F), ""},
    };
    for (const auto& r : rows) {
        key->clear();
        key->setFocus();
        if (r.pasted)
            key->insert(r.text);
        else
            for (QChar ch : r.text) // one key event per character, as a keyboard sends it
                QTest::sendKeyEvent(QTest::Click, key, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(key->text(), r.shown) << (r.pasted ? "pasted " : "typed ") << r.text.toStdString();
    }
}

// A name the language's code page cannot carry is refused before any connection; a coded one goes ahead.
TEST_F(WifiWindow, NameOutsideTheCodePageIsRefusedBeforeAnyConnection) {
    const QString name = QString::fromUtf8("Büro 网络");
    const struct {
        bool coded;
        bool refused;
    } rows[] = {{false, true}, {true, false}};
    for (const auto& r : rows) {
        const QString model = PlainModelWhere([&](const QString& m) {
            return FtnIsSupportedByModel(FTNNo_wlan_WifiNameCode_1, m) == r.coded &&
                   !FtnIsSupportedByModel(FTNNo_wlan_WifiNameCode_2, m) &&
                   !FtnIsSupportedByModel(FTNNo_Port_WifiType1__N, m);
        });
        use(model);
        w<QCheckBox>("chkRwFlag_WifiName")->setChecked(true);
        QComboBox* mode = w<QComboBox>("cmbWifiMode");
        mode->setCurrentIndex(mode->findText(gQarnVar->Values.Context().tr("cmbWorkMode2")));
        w<QLineEdit>("txtWName")->setText(name); // as a file could bring it
        const int connections = printer.connectionsAccepted();
        rec.boxes.clear();
        pages().SetParam(9);
        EXPECT_TRUE(settled());
        EXPECT_TRUE(SyncFrames(printer));
        EXPECT_EQ(printer.connectionsAccepted() == connections, r.refused) << model.toStdString();
        const bool named =
            !rec.boxes.empty() && rec.boxes.front().text.contains(w<QLabel>("lblWName")->text());
        EXPECT_EQ(named, r.refused) << (rec.boxes.empty() ? std::string()
                                                          : rec.boxes.front().text.toStdString());
    }
}

// By key the coded name must fit its 32 bytes: Set refuses it before any connection.
TEST_F(WifiWindow, CodedNameTooLongForItsKeyIsRefusedBeforeAnyConnection) {
    const QString model = PlainModelWhere([](const QString& m) {
        return FtnIsSupportedByModel(FTNNo_wlan_WifiNameCode_1, m) &&
               !FtnIsSupportedByModel(FTNNo_wlan_WifiNameCode_2, m) &&
               !FtnIsSupportedByModel(FTNNo_Port_WifiType1__N, m);
    });
    use(model);
    ProtocolGen = 1; // a key printer
    w<QCheckBox>("chkRwFlag_WifiName")->setChecked(true);
    QComboBox* mode = w<QComboBox>("cmbWifiMode");
    mode->setCurrentIndex(mode->findText(gQarnVar->Values.Context().tr("cmbWorkMode2")));
    w<QLineEdit>("txtWName")->setText(QString(30, 'a') + "&"); // "%26": 33 bytes
    const int connections = printer.connectionsAccepted();
    const size_t boxes = rec.boxes.size();
    pages().SetParam(9);
    EXPECT_TRUE(settled());
    EXPECT_EQ(printer.connectionsAccepted(), connections);
    ASSERT_EQ(rec.boxes.size(), boxes + 1);
    EXPECT_TRUE(rec.boxes.back().text.contains(w<QLabel>("lblWName")->text()))
        << rec.boxes.back().text.toStdString();
    EXPECT_TRUE(printer.frames().empty());
}

class WifiDebugWindow : public WifiWindow {
protected:
    void prepare() override { gDebugAsked = gDebugAnswer = true; }
    QByteArray logs() {
        QByteArray all;
        QDirIterator it(markers.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
};

TEST_F(WifiDebugWindow, DebugModeLogHoldsNoKey) {
    use(neitherListModel());
    get();
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "sim-key-0001");
    QLineEdit* key = w<QLineEdit>("txtWPWD");
    key->setText("typed-key-77");
    EXPECT_EQ(setWifi(), QStringList({"wlan_key=typed-key-77"}));
    key->setText("");
    setWifi(); // the skipped key is logged without a value
    const QByteArray log = logs();
    EXPECT_FALSE(log.isEmpty()) << "debug mode keeps a log";
    EXPECT_FALSE(log.contains("sim-key-0001"));
    EXPECT_FALSE(log.contains("typed-key-77"));
    EXPECT_TRUE(log.contains("Wi-Fi key")) << log.toStdString();
}

// The group's Read fills the page from a text printer.
TEST_F(WifiWindow, GroupReadFillsThePage) {
    use(neitherListModel());
    pages().readParam(9);
    EXPECT_TRUE(settled());
    const auto ctx = gQarnVar->Values.Context();
    EXPECT_EQ(w<QComboBox>("cmbWifiMode")->currentText(), ctx.tr("cmbWorkMode2"));
    EXPECT_EQ(w<QComboBox>("cmbWifiDhcp")->currentText(), ctx.tr("Lang_Word_Close3"));
    EXPECT_EQ(w<QLineEdit>("txtWName")->text(), "sim-net");
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "sim-key-0001");
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->echoMode(), QLineEdit::PasswordEchoOnEdit);
    const char* ip[] = {"192", "0", "2", "20"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("txtWIP%1").arg(i + 1))->text(), ip[i]);
    EXPECT_EQ(window->findChild<QLineEdit*>("txtWMAC6")->text(), "02");
    EXPECT_TRUE(window->findChild<QLineEdit*>("txtWIP1")->isEnabled()) << "a station with DHCP off";
}

class WifiFactoryWindow : public WifiWindow {
protected:
    void prepare() override { gCommandLineArgs = {"lablyn", "-Factory"}; }
};

// In factory mode the switch is read and written through the device object.
TEST_F(WifiFactoryWindow, SwitchGoesThroughTheDeviceObject) {
    const QString model = PlainModelWhere([](const QString& m) {
        return FtnIsSupportedByModel(FTNNo_wlan_Switch_1, m) &&
               !FtnIsSupportedByModel(FTNNo_Port_WifiType1__N, m);
    });
    use(model);
    printer.setText("wlan_switch", "off");
    pages().readParam(9);
    EXPECT_TRUE(settled());
    const auto ctx = gQarnVar->Values.Context();
    EXPECT_EQ(w<QComboBox>("cmbWSwitch")->currentText(), ctx.tr("Lang_Word_Close3"));
    QComboBox* sw = w<QComboBox>("cmbWSwitch");
    sw->setCurrentIndex(sw->findText(ctx.tr("Lang_Word_Open3")));
    w<QCheckBox>("chkRwFlag_WifiSwitch")->setChecked(true);
    setWifi();
    EXPECT_EQ(printer.text("wlan_switch"), "on");
}
