// The settings pages on the main window, offscreen: read/write flags in each
// start mode, the page's choices and handlers, input validators, the unit
// switch, the clamps and the checks before a write.
#include "ui_frm_SetTool.h"

#include "SettingsFixture.h"
#include "core/mdlFunction.h"
#include "mainwindow/WindowFixture.h"
#include "settings/PageContract.h"
#include "settings/SettingsPages.h"
#include "settings/SpeedRules.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <thread>

namespace {

enum class StartMode { Plain, Factory, Debug };

class Pages : public WindowTest {
protected:
    StartMode mode = StartMode::Plain;
    void prepare() override {
        if (mode == StartMode::Factory) gCommandLineArgs = {"lablyn", "-Factory"};
        if (mode == StartMode::Debug) {
            ASSERT_TRUE(QDir().mkpath(MarkerFolderPath()));
            markers.write("qq47316952841756/kvorn47316952841756.txt", "");
            app.write("q58203649175530.txt", "");
        }
    }
    template <class T> T* w(const QString& name) {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    SettingsPages& pages() { return *window->settingsPages; }
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }
    void applyModel(const QString& model) {
        models({model});
        pick(model);
        window->ApplySelectedModel();
    }
    bool macEditable(const char* prefix) {
        bool all = true, none = true;
        for (int i = 1; i <= 6; ++i) {
            QLineEdit* e = w<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
            const bool editable = e->isEnabled() && !e->isReadOnly();
            all = all && editable;
            none = none && !editable;
        }
        EXPECT_TRUE(all || none) << prefix << " edits differ";
        return all;
    }
    void leave(QLineEdit* e) {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(e, &out);
    }
};

class FactoryPages : public Pages {
protected:
    void prepare() override {
        mode = StartMode::Factory;
        Pages::prepare();
    }
};

class DebugPages : public Pages {
protected:
    void prepare() override {
        mode = StartMode::Debug;
        rec.expect(MsgAnswer::Ok); // the debug-mode question
        Pages::prepare();
    }
};

// Flags a mode shows after start-up, and which flags start unchecked.
void expectFlags(Pages& t, TfrmSetTool* window, StartMode mode) {
    ASSERT_EQ(window->rwFlags->size(), 65u);
    for (size_t i = 0; i < window->rwFlags->size(); ++i) {
        QCheckBox* box = (*window->rwFlags)[i]->Check;
        ASSERT_NE(box, nullptr);
        const QString name = box->objectName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(name, RwFlagNames()[int(i)]) << "list order";
        const bool eth = name == QLatin1String("chkRwFlag_EthMacAddr");
        const bool shown = mode == StartMode::Debug || (mode == StartMode::Factory && eth);
        EXPECT_EQ(!box->isHidden(), shown);
        EXPECT_EQ(box->isChecked(), !eth);
    }
    (void)t;
}

} // namespace

TEST_F(Pages, PlainStartHidesEveryFlagAndLocksTheEthernetMac) {
    expectFlags(*this, window, StartMode::Plain);
    EXPECT_TRUE(macEditable("txtBT_MAC")) << "its flag was checked at start";
    EXPECT_FALSE(macEditable("txtIP_MAC"));
}

TEST_F(FactoryPages, OnlyTheEthernetMacFlagShowsAndUnlocksItsEdits) {
    expectFlags(*this, window, StartMode::Factory);
    EXPECT_FALSE(macEditable("txtIP_MAC"));
    w<QCheckBox>("chkRwFlag_EthMacAddr")->setChecked(true);
    EXPECT_TRUE(macEditable("txtIP_MAC"));
    // Any other flag sharing the handler leaves the MAC alone.
    w<QCheckBox>("chkRwFlag_EthIp")->setChecked(false);
    EXPECT_TRUE(macEditable("txtIP_MAC"));
}

TEST_F(DebugPages, EveryFlagShowsAndTheTestMenuLocksAndUnlocksBothMacGroups) {
    ASSERT_TRUE(gGlobalVar->DebugMode);
    expectFlags(*this, window, StartMode::Debug);
    auto* all = window->findChild<QAction*>("mitemRwFlagSelAllToY");
    auto* none = window->findChild<QAction*>("mitemRwFlagSelAllToN");
    ASSERT_TRUE(all && none);
    auto* test = window->findChild<QMenu*>("mitemTest_Menu");
    ASSERT_NE(test, nullptr);
    ASSERT_GE(test->actions().size(), 2);
    EXPECT_EQ(test->actions().constLast(), none) << "the two items end the test menu";
    EXPECT_EQ(test->actions()[test->actions().size() - 2], all);
    EXPECT_EQ(all->text(), QString::fromUtf8("测试-全选"));

    none->trigger();
    for (const auto& f : *window->rwFlags)
        EXPECT_FALSE(f->Check->isChecked()) << f->Check->objectName().toStdString();
    EXPECT_FALSE(macEditable("txtBT_MAC"));
    EXPECT_FALSE(macEditable("txtIP_MAC"));
    all->trigger();
    for (const auto& f : *window->rwFlags)
        EXPECT_TRUE(f->Check->isChecked()) << f->Check->objectName().toStdString();
    EXPECT_TRUE(macEditable("txtBT_MAC"));
    EXPECT_TRUE(macEditable("txtIP_MAC"));
}

TEST_F(Pages, ModelApplicationFillsTheSpeedsUnselectedAndDisablesSet) {
    const QString model = neitherListModel();
    ASSERT_FALSE(model.isEmpty());
    w<QPushButton>("btnSet")->setEnabled(true);
    applyModel(model);
    QComboBox* speed = w<QComboBox>("cmbPrintSpeed");
    QStringList items;
    for (int i = 0; i < speed->count(); ++i)
        items << speed->itemText(i);
    EXPECT_EQ(items, speedsFor(pages().Context()));
    EXPECT_FALSE(items.isEmpty());
    EXPECT_EQ(speed->currentIndex(), -1);
    EXPECT_FALSE(w<QPushButton>("btnSet")->isEnabled());
    EXPECT_GT(w<QComboBox>("cmbZMediaPowerUp")->count(), 0);
    EXPECT_GT(w<QComboBox>("cmbPaperSensor")->count(), 0);
    EXPECT_EQ(w<QComboBox>("cmbHeatAdj")->count(), 21);
    EXPECT_TRUE(log.contains("FillPrintSpeedList")) << "the earlier steps still see the pages' steps";
}

TEST_F(Pages, SpeedListFromAReadingThreadIsRefilledOnTheWindowThread) {
    const QString model = neitherListModel();
    applyModel(model);
    QComboBox* speed = w<QComboBox>("cmbPrintSpeed");
    speed->clear();
    SettingsContext c = pages().Context();
    c.dpiText = "203";
    Put(c, {"PrintSpeedModelsG"});
    std::thread reader([&] { pages().FillPrintSpeedList(c); });
    reader.join();
    EXPECT_EQ(speed->count(), 0) << "nothing touched from the reading thread";
    QTRY_COMPARE_WITH_TIMEOUT(speed->count(), 13, 2000);
    EXPECT_EQ(speed->itemText(12), "14");
    EXPECT_EQ(speed->currentIndex(), -1);
}

TEST_F(Pages, PaperSensorHandlerPicksTheSensorOfTheFilledLists) {
    applyModel(neitherListModel());
    pages().FillPaperSensorCombo(1);
    pages().FillSensorSelectCombo(1);
    QComboBox* paper = w<QComboBox>("cmbPaperSensor");
    QComboBox* sensor = w<QComboBox>("cmbSensorSelect");
    ASSERT_GE(gPaperSensorGapIdx, 0);
    ASSERT_GE(gSensorSelectTransmissiveIdx, 0);
    paper->setCurrentIndex(gPaperSensorGapIdx);
    pages().cmbPaperSensorChange();
    EXPECT_EQ(sensor->currentIndex(), gSensorSelectTransmissiveIdx);
    // While the reader sets the paper sensor the printer's sensor choice stays.
    sensor->setCurrentIndex(0);
    pages().setPaperSensorAutoPick(false);
    pages().cmbPaperSensorChange();
    pages().setPaperSensorAutoPick(true);
    EXPECT_EQ(sensor->currentIndex(), 0);
}

TEST_F(Pages, PrintModeHandlerHidesTheCutterTypeAndResetsTheRetreat) {
    applyModel(neitherListModel());
    QComboBox* cutter = w<QComboBox>("cmbCutterType");
    QComboBox* retreat = w<QComboBox>("cmbCutterRetreat");
    retreat->addItems({"on", "off"});
    retreat->setCurrentIndex(1);
    cutter->show();
    pages().cmbZPrintModeChange();
    EXPECT_TRUE(cutter->isHidden());
    EXPECT_EQ(retreat->currentIndex(), 0);
}

TEST_F(Pages, ValidatorsRefuseTypedAndPastedLettersInNumberFields) {
    QLineEdit* density = w<QLineEdit>("txtDensity");
    density->clear();
    QTest::keyClicks(density, "1a2");
    EXPECT_EQ(density->text(), "12");
    QGuiApplication::clipboard()->setText("1a");
    density->clear();
    density->paste();
    EXPECT_EQ(density->text(), "") << "a paste is refused whole";

    QLineEdit* pin = w<QLineEdit>("txtBTPWD");
    QTest::keyClicks(pin, "ab1-2c");
    EXPECT_EQ(pin->text(), "ab12");

    QLineEdit* octet = w<QLineEdit>("txtIP1");
    QTest::keyClicks(octet, "25");
    QTest::keyClicks(octet, "6");
    EXPECT_EQ(octet->text(), "25");

    QLineEdit* len = w<QLineEdit>("txtMaxiMumLen");
    QTest::keyClicks(len, "1.25");
    EXPECT_EQ(len->text(), "125") << "no decimal point in millimetres";
    w<QRadioButton>("rdoInch")->setChecked(true);
    len->clear();
    QTest::keyClicks(len, "1.25");
    EXPECT_EQ(len->text(), "1.25") << "inches can be typed";
    w<QRadioButton>("rdoMM")->setChecked(true);
}

TEST_F(Pages, UnitSwitchConvertsTheFiveLengthsAndTheirLabels) {
    w<QRadioButton>("rdoMM")->setChecked(true);
    w<QLineEdit>("txtMaxiMumLen")->setText("25");
    w<QLineEdit>("txtZPrintWidth")->setText("");
    w<QLineEdit>("txtDLabelWidth")->setText("50.8");
    w<QLineEdit>("txtDColumnOffse")->setText("-12");
    w<QLineEdit>("txtDRowOffset")->setText("0");
    w<QRadioButton>("rdoInch")->setChecked(true);
    EXPECT_EQ(gUnitText, "Inch");
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "0.98");
    EXPECT_EQ(w<QLineEdit>("txtZPrintWidth")->text(), "");
    EXPECT_EQ(w<QLineEdit>("txtDLabelWidth")->text(), "2.00");
    EXPECT_EQ(w<QLineEdit>("txtDColumnOffse")->text(), "-0.47");
    EXPECT_EQ(w<QLineEdit>("txtDRowOffset")->text(), "0.00");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(w<QLabel>(QString("lblmm%1").arg(i))->text(), w<QRadioButton>("rdoInch")->text()) << i;
    w<QRadioButton>("rdoInch")->click(); // already chosen: nothing converts twice
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "0.98");
    w<QRadioButton>("rdoMM")->setChecked(true);
    EXPECT_EQ(gUnitText, "mm");
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "25");
    EXPECT_EQ(w<QLineEdit>("txtDLabelWidth")->text(), "51");
    EXPECT_EQ(w<QLabel>("lblmm3")->text(), w<QRadioButton>("rdoMM")->text());
}

TEST_F(Pages, LeavingAnEditClampsItSilently) {
    applyModel(neitherListModel());
    QLineEdit* port = w<QLineEdit>("txtport");
    port->setText("");
    leave(port);
    EXPECT_EQ(port->text(), "0");
    leave(port);
    EXPECT_EQ(port->text(), "1");
    QLineEdit* buzzer = w<QLineEdit>("txt2BuzzerVolume");
    buzzer->setText("7");
    leave(buzzer);
    EXPECT_EQ(buzzer->text(), "3");
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Pages, ChecksBeforeAWriteStopAtTheFirstFailureWithoutTouchingThePrinter) {
    rec.allowAll(false);
    applyModel(neitherListModel());
    gPortString = printer.portString();
    w<QLineEdit>("txtDensity")->setText(QString::number(gQarnVar->RangeAMin));
    w<QLineEdit>("txtMaxiMumLen")->setText("");
    w<QLineEdit>("txtTearOff")->setText("");
    struct Case {
        const char* name;
        const char* density;
        const char* key;
        QString message;
    } cases[] = {
        {"density with a letter", "1a", "", lang("Lang_Density_Range")},
        {"Wi-Fi key of 7", "", " 1234567 ", FormatLangText(lang("Lang_Word_WifiPwdLenMin"), {"8"})},
        {"Wi-Fi key of 21", "", "123456789012345678901",
         FormatLangText(lang("Lang_Word_WifiPwdLenMax"), {"20"})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (*k.density)
            w<QLineEdit>("txtDensity")->setText(k.density);
        else
            w<QLineEdit>("txtDensity")->setText(QString::number(gQarnVar->RangeAMin));
        w<QLineEdit>("txtWPWD")->setText(k.key);
        rec.boxes.clear();
        rec.expect();
        EXPECT_FALSE(pages().ValidateParamsBeforeSet());
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
        EXPECT_EQ(rec.boxes[0].text, k.message);
        EXPECT_FALSE(k.message.isEmpty());
    }
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "123456789012345678901");
    w<QLineEdit>("txtWPWD")->setText(" 12345678 ");
    rec.boxes.clear();
    EXPECT_TRUE(pages().ValidateParamsBeforeSet());
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "12345678") << "the key is trimmed in its edit";
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}
