// What the user types is what the printer gets, on the window offscreen
// against the simulator: values the printer cannot take are refused by name,
// with what the field takes, before any connection; a Get names the fields it
// could not read in one box; no success after a failure.
#include "EventWait.h"
#include "ui_frm_SetTool.h"

#include "catalog/mdlFtnTable.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFunction.h"
#include "mainwindow/WindowFixture.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPages.h"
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
    const QString err = gErrTexts.ReadData;
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(rec.boxes[0].text, lang("readDataErrorTip") + "\r\n\r\n" + caption("lblSpeed") + err + "\r\n" +
                                     caption("lblIP") + err + "\r\n");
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
