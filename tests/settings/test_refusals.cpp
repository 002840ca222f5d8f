// What the user types is what the printer gets, on the window offscreen
// against the simulator: values the printer cannot take are refused by name,
// with what the field takes, before any connection; a Get names the fields it
// could not read in one box; no success after a failure.
#include "EventWait.h"
#include "ui_frm_SetTool.h"

#include "catalog/mdlFtnTable.h"
#include "core/IniFile.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFunction.h"
#include "mainwindow/WindowFixture.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPages.h"
#include "settings/ValueChecks.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "sim/SimSettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

class Refusals : public WindowTest {
protected:
    SettingsPages& pages() { return *window->settingsPages; }
    template <class T> T* w(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }
    QString caption(const char* label) { return w<QLabel>(label)->text(); }
    QString takes(const QString& field, const QString& low, const QString& high) {
        return FormatLangText(lang("Lang_Word_ValueTakes"), {field, low, high});
    }
    void use(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
        models({model});
        pick(model);
        remember(model, "4", printer.portString());
        applyModel();
        ASSERT_EQ(gPortString.get(), printer.portString());
        printer.clearFrames();
    }
    void get() {
        pages().btnGetClick();
        ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, 20000));
        ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }, 3000));
    }
    // A group's Set, to its end; the success form's text lands in `success`.
    void set(int group) {
        success.clear();
        rec.onDialog([this](QDialog& d) {
            if (auto* f = qobject_cast<TfrmFormMsgBox*>(&d))
                success = f->findChild<QPlainTextEdit*>("mmoInfo")->toPlainText();
            return int(QDialog::Accepted);
        });
        rec.boxes.clear();
        connections = printer.connectionsAccepted();
        printer.clearFrames();
        if (group == 0)
            pages().btnSetClick();
        else
            pages().SetParam(group);
        EXPECT_TRUE(settled());
        printer.waitFramesSettled(150, 3000);
    }
    bool connected() const { return printer.connectionsAccepted() != connections; }
    // The text frames "setval word value" that went out for a word.
    QStringList sent(const char* word) const {
        QStringList out;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text && f.verb == "setval" && f.word == word)
                out << QString::fromLatin1(f.args.value(0));
        return out;
    }
    void leave(QLineEdit* e) {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(e, &out);
    }
    QString success;
    int connections = 0;
};

class FactoryRefusals : public Refusals {
protected:
    void prepare() override { gCommandLineArgs = {"lablyn", "-Factory"}; }
};

class DebugRefusals : public Refusals {
protected:
    void prepare() override { gDebugAsked = gDebugAnswer = true; }
};

} // namespace

// A Bluetooth name the language's code page cannot carry, or a PIN the printer
// cannot take, is refused by name before any connection; good ones go out as entered.
TEST_F(Refusals, BluetoothNameOrPinThePrinterCannotTakeIsRefusedBeforeAnyConnection) {
    use(PlainModelWhere([](const QString& m) {
        return FtnIsSupportedByModel(FTNNo_Bluetooth_0_Name, m) &&
               FtnIsSupportedByModel(FTNNo_Bluetooth_0_Pwd, m) &&
               !ModelInList(m, LocalModelList(SpRole::ReducedSettings)) &&
               !ModelInList(m, LocalModelList(SpRole::ParameterUnlock));
    }));
    const struct {
        QString name, pin;
        const char* refusedLabel; // nullptr: goes out
        const char* message;
    } rows[] = {
        {QString::fromUtf8("打印机-Принтер"), "", "lblBTName", "Lang_Word_NotInCodePage"},
        {QString::fromUtf8("Büro-1"), "", nullptr, nullptr},
        {"", QString::fromUtf8("пин1"), "lblBTPWD", "Lang_Word_BtPwdChars"},
        {"", QString::fromUtf8("1２34"), "lblBTPWD", "Lang_Word_BtPwdChars"},
        {"", "ab12", nullptr, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE((r.name + "|" + r.pin).toStdString());
        w<QLineEdit>("txtBTName")->setText(r.name); // as a file could bring them
        w<QLineEdit>("txtBTPWD")->setText(r.pin);
        set(6);
        if (r.refusedLabel) {
            EXPECT_FALSE(connected());
            EXPECT_TRUE(printer.frames().empty());
            ASSERT_EQ(rec.boxes.size(), 1u);
            EXPECT_EQ(rec.boxes[0].text, FormatLangText(lang(r.message), {caption(r.refusedLabel)}));
            EXPECT_TRUE(success.isEmpty());
        } else {
            EXPECT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();
            if (!r.name.isEmpty()) {
                EXPECT_EQ(sent("bt_name"), QStringList({QString::fromLatin1(QByteArray("B\xFCro-1"))}));
            }
            if (!r.pin.isEmpty()) {
                EXPECT_EQ(sent("bt_pwd"), QStringList({r.pin}));
            }
            EXPECT_FALSE(success.isEmpty());
        }
    }
}

// Leaving an edit keeps what was typed; Set refuses a value out of its range,
// naming the field and the range, and sends nothing.
TEST_F(Refusals, OutOfRangeValueIsRefusedWithItsRangeAndNothingGoesOut) {
    use(neitherListModel());
    get();
    const QString low = QString::number(gQarnVar->RangeAMin), high = QString::number(gQarnVar->RangeAMax);
    const QString unit = w<QLabel>("lblmm1")->text();
    const struct {
        const char* edit;
        QString typed;
        QString message; // empty: goes out
    } rows[] = {
        {"txtDensity", QString::number(gQarnVar->RangeAMax + 1), takes(caption("lblDensity"), low, high)},
        {"txtDensity", "999", takes(caption("lblDensity"), low, high)},
        {"txtTearOff", "121", takes(caption("lblZTearOff"), "-120", "120")},
        {"txtMaxiMumLen", "99999", takes(caption("lblMaximumLen"), "-4096", "4095 " + unit)},
        {"txtDensity", high, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.edit) + "=" + r.typed.toStdString());
        get(); // every row from the printer's own values
        QLineEdit* e = w<QLineEdit>(r.edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, r.typed);
        leave(e);
        EXPECT_EQ(e->text(), r.typed) << "leaving the edit changes nothing";
        set(1);
        if (!r.message.isEmpty()) {
            EXPECT_FALSE(connected());
            ASSERT_EQ(rec.boxes.size(), 1u);
            EXPECT_EQ(rec.boxes[0].text, r.message);
            EXPECT_TRUE(success.isEmpty());
        } else {
            EXPECT_TRUE(rec.boxes.empty());
            EXPECT_EQ(sent("density"), QStringList({r.typed}));
        }
    }
}

// A key typed while no working mode is shown is refused naming the mode.
TEST_F(Refusals, WifiKeyWithNoWorkingModeIsRefusedNamingTheMode) {
    use(neitherListModel());
    get();
    w<QCheckBox>("chkRwFlag_WifiPwd")->setChecked(true);
    QComboBox* mode = w<QComboBox>("cmbWifiMode");
    mode->setCurrentIndex(-1);
    pages().cmbWifiModeChange();
    QLineEdit* key = w<QLineEdit>("txtWPWD");
    key->setFocus();
    key->selectAll();
    QTest::keyClicks(key, "newkey-42");
    set(9);
    EXPECT_FALSE(connected());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text,
              FormatLangText(lang("Lang_Word_NeedsWorkMode"), {caption("lblWPWD"), caption("lblWDHCP")}));
    // With a mode the key goes out.
    mode->setCurrentIndex(mode->findText(gQarnVar->Values.Context().tr("cmbWorkMode2")));
    set(9);
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(sent("wlan_key"), QStringList({"newkey-42"}));
}

// A network name the printer did not give is not written back empty; the
// user's own clearing is.
TEST_F(Refusals, WifiNameNotReadIsNotBlankedOnThePrinter) {
    use(neitherListModel());
    w<QCheckBox>("chkRwFlag_WifiName")->setChecked(true);
    printer.setWordFault("wlan_ssid", sim::Fault::wrong(QByteArray(1, '\0'))); // an empty answer
    get();
    EXPECT_EQ(w<QLineEdit>("txtWName")->text(), "");
    set(9);
    EXPECT_EQ(sent("wlan_ssid"), QStringList()) << "never read: the printer keeps its name";

    QLineEdit* name = w<QLineEdit>("txtWName");
    name->setFocus();
    QTest::keyClicks(name, "x");
    QTest::keyClick(name, Qt::Key_Backspace);
    set(9);
    EXPECT_EQ(sent("wlan_ssid"), QStringList({""})) << "cleared by the user";
}

// One box for a Get, naming every field not read after the tip; a read
// raises no input-check box.
TEST_F(Refusals, GetNamesTheFieldsNotReadInOneBox) {
    use(neitherListModel());
    printer.setWordFault("speed", sim::Fault::silence());
    printer.setText("eth_ip", "");
    rec.boxes.clear();
    get();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(rec.boxes[0].text,
              lang("readDataErrorTip") + "\r\n\r\n" +
                  FormatLangText(lang("Lang_Get_NotRead"),
                                 {caption("lblSpeed") + lang("Lang_Get_ListSeparator") + caption("lblIP")}));
}

TEST_F(DebugRefusals, GetInDebugModeShowsOneBoxAndNoInputCheck) {
    use(PlainModelWhere([](const QString& m) {
        return !FtnIsSupportedByModel(FTNNo_GetParaDpl_SupportStyle__02_IsN, m) &&
               !ModelInList(m, LocalModelList("NoDplRead")) &&
               !ModelInList(m, LocalModelList(SpRole::NoPrintWidth)) &&
               !ModelInList(m, LocalModelList("SecondFamily"));
    }));
    printer.setText("eth_ip", "");
    printer.setWordFault("label_width", sim::Fault::wrong(QByteArray(1, '\0')));
    rec.boxes.clear();
    rec.onDialog([](QDialog&) { return int(QDialog::Accepted); }); // the model's debug note
    get();
    ASSERT_EQ(rec.boxes.size(), 1u) << rec.boxes.back().text.toStdString();
    const QString text = rec.boxes[0].text;
    EXPECT_TRUE(text.contains(caption("lblDLabelWidth"))) << text.toStdString();
    EXPECT_TRUE(text.contains(caption("lblIP"))) << text.toStdString();
}

// Default settings that cannot be stored show their box and no success after it.
TEST_F(FactoryRefusals, DefaultSettingsNotStoredShowNoSuccess) {
    use(neitherListModel());
    get();
    ASSERT_TRUE(QDir().mkpath(gQarnVar->DefaultSettingsPath)); // a folder where the file would go
    set(1);
    EXPECT_TRUE(sent("density").size() == 1);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(success.isEmpty()) << success.toStdString();

    QDir(gQarnVar->DefaultSettingsPath).removeRecursively();
    set(1);
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_FALSE(success.isEmpty()) << "stored: the success form";
}

// A paste holding a character the field refuses is refused whole; typed keys stay filtered.
TEST_F(Refusals, PasteWithACharacterTheFieldRefusesLeavesTheFieldUnchanged) {
    use(PlainModelWhere([](const QString& m) {
        return FtnIsSupportedByModel(QString::fromLatin1(DplUserCodes()[0].featureKey), m) &&
               !ModelInList(m, LocalModelList(SpRole::ReducedSettings));
    }));
    QLineEdit* soh = pages().dynamicParaRows().SohValue;
    ASSERT_NE(soh, nullptr);
    const struct {
        const char* edit;
        const char* pasted;
        const char* shown;
    } rows[] = {
        {"txtMaxiMumLen", "12.5", "7"}, {"txtMaxiMumLen", "12,5", "7"}, {"txtMaxiMumLen", "1.5e3", "7"},
        {"txtDensity", "1.5e3", "7"},   {"txtport", "91 00", "7"},      {"txt2HeatTime", "12,5", "7"},
        {"txtDensity", "12", "712"},    {nullptr, "1G", "7"},           {nullptr, "0x", "7"},
        {nullptr, "e", "7E"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.edit ? r.edit : "SOH code") + " <- " + r.pasted);
        QLineEdit* e = r.edit ? w<QLineEdit>(r.edit) : soh; // the DPL codes' keys are filtered one by one
        e->setText("7");
        e->setFocus();
        e->end(false);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(r.pasted));
        e->paste();
        EXPECT_EQ(e->text(), r.shown);
    }
    QLineEdit* len = w<QLineEdit>("txtMaxiMumLen");
    len->clear();
    QTest::keyClicks(len, "12.5");
    EXPECT_EQ(len->text(), "125") << "typed keys are filtered one by one";
    soh->clear();
    QTest::keyClicks(soh, "x1g");
    EXPECT_EQ(soh->text(), "1");
}

// A text the language's code page cannot hold is refused by name before any
// connection, in the whole pass and in a group's Set; the same field with a
// text the code page holds goes out.
TEST_F(FactoryRefusals, TextOutsideTheCodePageIsRefusedByNameBeforeAnyConnection) {
    const QString serialModel = LocalModelList("SerialNumber").split(',', Qt::SkipEmptyParts).value(0);
    const QString outside = QString::fromUtf8("SN-Ωmega-打印机");
    const struct {
        QString model;
        int group; // 0: the whole pass
        const char* edit;
        const char* label;
        const char* word;
        QString good;
        QByteArray sent; // the good text as the printer gets it
        bool wifi;       // the key needs its flag and a working mode
    } rows[] = {
        {serialModel, 0, "txtSN", "lblSN", "serial_no", "AB12cd", "ab12cd", false},
        {neitherListModel(), 9, "txtWPWD", "lblWPWD", "wlan_key", QString::fromUtf8("Café-key-9"),
         "Caf\xE9-key-9", true},
        {neitherListModel(), 0, "txtWPWD", "lblWPWD", "wlan_key", "key-12345", "key-12345", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.edit) + " group " + std::to_string(r.group));
        use(r.model);
        get();
        if (r.wifi) {
            w<QCheckBox>("chkRwFlag_WifiPwd")->setChecked(true);
            QComboBox* mode = w<QComboBox>("cmbWifiMode");
            mode->setCurrentIndex(mode->findText(gQarnVar->Values.Context().tr("cmbWorkMode2")));
        }
        w<QLineEdit>(r.edit)->setText(outside); // as the printer or a file could bring it
        set(r.group);
        EXPECT_FALSE(connected());
        EXPECT_TRUE(printer.frames().empty());
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, FormatLangText(lang("Lang_Word_NotInCodePage"), {caption(r.label)}));
        EXPECT_TRUE(success.isEmpty());
        EXPECT_EQ(w<QLineEdit>(r.edit)->text(), outside);

        w<QLineEdit>(r.edit)->setText(r.good);
        set(r.group);
        EXPECT_EQ(sent(r.word), QStringList({QString::fromLatin1(r.sent)}));
        EXPECT_FALSE(success.isEmpty());
    }
}

// The custom control-code set shows the user codes: one left empty is refused
// by name before any connection instead of leaving the printer's code as it
// was; with another set the hidden rows are not written.
TEST_F(Refusals, AnEmptyUserCodeOfTheCustomSetIsRefusedByName) {
    const TDplUserCode& cr = DplUserCodes()[2];
    use(PlainModelWhere([&](const QString& m) {
        return FtnIsSupportedByModel(QString::fromLatin1(cr.featureKey), m) &&
               FtnIsSupportedByModel(FTNNo_DplControlCodes_ValueSome__01_custom_IsY, m) &&
               !FtnIsSupportedByModel(FTNNo_GetParaDpl_SupportStyle__02_IsN, m) &&
               !ModelInList(m, LocalModelList("NoDplRead")) &&
               !ModelInList(m, LocalModelList("SecondFamily")) &&
               !ModelInList(m, LocalModelList(SpRole::ReducedSettings)) &&
               !ModelInList(m, LocalModelList(SpRole::SerialNumber));
    }));
    get();
    TObj_Ult_DynamicParaManage& user = pages().dynamicParaRows();
    QLineEdit* crValue = user.CrValue;
    ASSERT_NE(crValue, nullptr);
    const QString crCaption = lang(cr.nameKey);
    const struct {
        const char* set; // caption key of the control-code set
        QString code;
        bool refused;
        QStringList sent; // the CR code's frames
    } rows[] = {
        {"cmbDControlCodes4", "", true, {}},
        {"cmbDControlCodes4", "   ", true, {}},
        {"cmbDControlCodes4", "0d", false, {"0d"}},
        {"cmbDControlCodes1", "", false, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.set) + " <" + r.code.toStdString() + ">");
        QComboBox* codes = w<QComboBox>("cmbDControlCodes");
        codes->setCurrentIndex(codes->findText(lang(r.set)));
        ASSERT_GE(codes->currentIndex(), 0);
        for (QLineEdit* e : {user.SohValue, user.StxValue, user.CntbyValue})
            if (e) e->setText("01"); // the other codes as the printer could hold them
        crValue->setText(r.code);
        set(4);
        EXPECT_EQ(sent(cr.word), r.sent);
        if (r.refused) {
            EXPECT_FALSE(connected());
            ASSERT_EQ(rec.boxes.size(), 1u);
            EXPECT_EQ(rec.boxes[0].text, FormatLangText(lang("Lang_Word_HexByteValue"), {crCaption}));
            EXPECT_TRUE(success.isEmpty());
        } else {
            EXPECT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();
            EXPECT_FALSE(success.isEmpty());
        }
    }
}

// A paste longer than the field takes is refused whole, never cut to fit and
// sent; what the field holds can still be shortened, and every hint of a
// length says the length the field takes, in every language.
namespace {
const char* const kLanguageIds[] = {"1033", "2052", "1028", "1036", "1034",
                                    "1049", "1041", "1046", "1042", "1045"};
// A key's text in the language file of a language other than the current one.
QString languageText(const char* id, const char* key) {
    const QString name = QString::fromLatin1(id);
    return IniFile::read(gLangDir + "UtilityLanguage_" + name + ".ini", name, QString::fromLatin1(key));
}
} // namespace

TEST_F(Refusals, APasteTooLongForItsFieldIsRefusedWholeAndHintsSayTheLength) {
    use(neitherListModel());
    const struct {
        const char* edit;
        const char* before;
        QString pasted;
        QString shown;
    } rows[] = {
        {"txtBTPWD", "", "Sekr3tPIN7", ""},
        {"txtBTPWD", "12", "abc", "12"},
        {"txtBTPWD", "12", "ab", "12ab"},
        {"txtBTPWD", "", "ab1", "ab1"},
        {"txtBTName", "", QString(17, 'n'), ""},
        {"txtBTName", "", QString(16, 'n'), QString(16, 'n')},
        {"txtWName", "home", QString(29, 'w'), "home"},
        {"txtWName", "home", QString(28, 'w'), "home" + QString(28, 'w')},
        {"txtSN", "", QString(33, 's'), ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.edit) + " <- " + r.pasted.toStdString());
        QLineEdit* e = w<QLineEdit>(r.edit);
        e->setText(QString::fromLatin1(r.before));
        e->setFocus();
        e->end(false);
        QGuiApplication::clipboard()->setText(r.pasted);
        e->paste();
        EXPECT_EQ(e->text(), r.shown);
    }
    // A fifth character typed is refused; a longer PIN the printer gave is shown whole and can be shortened.
    QLineEdit* pin = w<QLineEdit>("txtBTPWD");
    pin->clear();
    QTest::keyClicks(pin, "abcde"); // (the first key of an edit clears what a PIN edit showed)
    EXPECT_EQ(pin->text(), "abcd");
    pin->setText("abcdef");
    EXPECT_EQ(pin->text(), "abcdef");
    pin->end(false);
    QTest::keyClick(pin, Qt::Key_Backspace);
    EXPECT_EQ(pin->text(), "abcde");

    const struct {
        const char* hint;
        const char* edit;
        int length;
    } hints[] = {
        {"lblBTPWDLen", "txtBTPWD", 4}, {"lblBTNameLen", "txtBTName", 16}, {"lblWNameLen", "txtWName", 32}};
    for (const auto& h : hints) {
        EXPECT_EQ(CharLimitOf(w<QLineEdit>(h.edit)), h.length) << h.edit;
        for (const char* id : kLanguageIds) {
            const QString text = languageText(id, h.hint);
            static const QRegularExpression number(QStringLiteral("[0-9]+"));
            QStringList numbers;
            for (auto it = number.globalMatch(text); it.hasNext();)
                numbers << it.next().captured();
            EXPECT_EQ(numbers, QStringList{QString::number(h.length)}) << h.hint << " " << id;
        }
    }
    // The Wi-Fi key's hint gives both ends of what Set takes.
    for (const char* id : kLanguageIds) {
        const QString text = languageText(id, "lblWPWDLen");
        EXPECT_TRUE(text.contains("8") && text.contains(QString::number(kWifiKeyMaxChars))) << id;
    }
}
