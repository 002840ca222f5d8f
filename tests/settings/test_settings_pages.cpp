// The settings pages on the main window, offscreen: read/write flags in each
// start mode, the page's choices and handlers, input validators, the unit
// switch, the clamps and the checks before a write.
#include "EventWait.h"
#include "SimSync.h"
#include "WindowExchanges.h"
#include "ui_frm_SetTool.h"

#include "SettingsFixture.h"
#include "app/ProtocolGeneration.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFunction.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/WindowFixture.h"
#include "settings/Emulation.h"
#include "settings/MainPage.h"
#include "settings/PageContract.h"
#include "settings/SettingsPages.h"
#include "settings/SpeedRules.h"
#include "settings/WirePlan.h"
#include "sim/SimSettings.h"
#include <QPlainTextEdit>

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

// The ways of starting the program that decide which write flags are visible.
enum class StartMode { Plain, Factory, Debug };

// Shared base of the page tests. The start mode has to be settled before the window is built, so
// derived fixtures set it in prepare() and then call the base version.
class Pages : public WindowTest {
protected:
    StartMode mode = StartMode::Plain;
    // Sets up what the program looks at when it starts: a command line switch for the factory
    // mode, two empty files in two folders for the debug mode. A plain start adds nothing.
    void prepare() override {
        if (mode == StartMode::Factory) gCommandLineArgs = {"lablyn", "-Factory"};
        if (mode == StartMode::Debug) {
            ASSERT_TRUE(QDir().mkpath(MarkerFolderPath()));
            markers.write("qq47316952841756/kvorn47316952841756.txt", "");
            app.write("q58203649175530.txt", "");
        }
    }
    // Finds a control by its object name. A wrong name or type is recorded as a failure and gives
    // nullptr, which callers use without asking, so a renamed control has to be renamed here as
    // well.
    template <class T> T* w(const QString& name) {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    SettingsPages& pages() { return *window->settingsPages; }
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }
    // Makes the model the only one on offer, picks it and then runs the base fixture's application
    // step. The base function is hidden by this one, hence the qualified call.
    void applyModel(const QString& model) {
        models({model});
        pick(model);
        WindowTest::applyModel();
    }
    // Tells whether a group of six MAC edits takes input, and insists that all six agree. With a
    // mixture both all and none end up false, which fails the check. An edit counts as editable
    // only if it is enabled and not read-only.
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
    // Hands the edit a focus-out event directly, so the test does not depend on where the focus
    // really is offscreen. sendEvent() delivers at once and does not take the event over, so a
    // local object will do.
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
        // The answer has to be waiting before the window starts, since the question comes up
        // during the start.
        rec.expect(MsgAnswer::Ok); // the debug-mode question
        Pages::prepare();
    }
};

// Flags a mode shows after start-up, and which flags start unchecked.
void expectFlags(Pages& t, TfrmSetTool* window, StartMode mode) {
    // Asserted, because the loop compares by position with the list of flag names.
    ASSERT_EQ(window->rwFlags->size(), 65u);
    for (size_t i = 0; i < window->rwFlags->size(); ++i) {
        QCheckBox* box = (*window->rwFlags)[i]->Check;
        ASSERT_NE(box, nullptr);
        const QString name = box->objectName();
        SCOPED_TRACE(name.toStdString());
        // Position matters as well as presence: the flag at each place must carry the name at the
        // same place in RwFlagNames().
        EXPECT_EQ(name, RwFlagNames()[int(i)]) << "list order";
        const bool eth = name == QLatin1String("chkRwFlag_EthMacAddr");
        // The start-up lays the second page out, which hides the heads of its rows.
        const bool secondPage = SecondPageRwFlagNames().contains(name);
        // In debug mode every flag shows except those of the second page, in factory mode only the
        // Ethernet MAC flag, and in a plain start none.
        const bool shown = (mode == StartMode::Debug && !secondPage) || (mode == StartMode::Factory && eth);
        EXPECT_EQ(!box->isHidden(), shown);
        // Every flag starts ticked but the Ethernet MAC one, whether it is visible or not, so
        // hidden flags still let their fields be written.
        EXPECT_EQ(box->isChecked(), !eth);
    }
    (void)t;
}

} // namespace

// The two MAC groups follow their flags even though a plain start hides the flags: Bluetooth
// starts ticked and is open, Ethernet starts unticked and is locked.
TEST_F(Pages, PlainStartHidesEveryFlagAndLocksTheEthernetMac) {
    expectFlags(*this, window, StartMode::Plain);
    EXPECT_TRUE(macEditable("txtBT_MAC")) << "its flag was checked at start";
    EXPECT_FALSE(macEditable("txtIP_MAC"));
}

// Showing the flag does not unlock anything yet; the edits open when it is ticked.
TEST_F(FactoryPages, OnlyTheEthernetMacFlagShowsAndUnlocksItsEdits) {
    expectFlags(*this, window, StartMode::Factory);
    EXPECT_FALSE(macEditable("txtIP_MAC"));
    w<QCheckBox>("chkRwFlag_EthMacAddr")->setChecked(true);
    EXPECT_TRUE(macEditable("txtIP_MAC"));
    // Any other flag sharing the handler leaves the MAC alone.
    w<QCheckBox>("chkRwFlag_EthIp")->setChecked(false);
    EXPECT_TRUE(macEditable("txtIP_MAC"));
}

// The two menu items have to do more than tick boxes: the handlers behind the MAC flags must run
// too, so both groups of edits lock and unlock with them.
TEST_F(DebugPages, EveryFlagShowsAndTheTestMenuLocksAndUnlocksBothMacGroups) {
    ASSERT_TRUE(gGlobalVar->DebugMode);
    expectFlags(*this, window, StartMode::Debug);
    auto* all = window->findChild<QAction*>("mitemRwFlagSelAllToY");
    auto* none = window->findChild<QAction*>("mitemRwFlagSelAllToN");
    // Both items are used through their pointers below, so a missing one has to end the test here.
    ASSERT_TRUE(all && none);
    auto* test = window->findChild<QMenu*>("mitemTest_Menu");
    ASSERT_NE(test, nullptr);
    ASSERT_GE(test->actions().size(), 2);
    EXPECT_EQ(test->actions().constLast(), none) << "the two items end the test menu";
    EXPECT_EQ(test->actions()[test->actions().size() - 2], all);
    EXPECT_EQ(all->text(), QString::fromUtf8("测试-全选"));

    // Clearing comes first because most flags start ticked. Going to none and then to all makes
    // each flag change at least once.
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

// A new model fills the lists but chooses no speed, since the printer's own setting is not known
// yet.
TEST_F(Pages, ModelApplicationFillsTheSpeedsUnselectedAndDisablesSet) {
    const QString model = neitherListModel();
    ASSERT_FALSE(model.isEmpty());
    // Enabled by hand first, so finding it disabled afterwards proves that applying the model did
    // it.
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

// The reader works on its own thread, where widgets must not be touched. Filling the list from
// there has to be handed over to the window's thread, and the test catches both halves of that.
TEST_F(Pages, SpeedListFromAReadingThreadIsRefilledOnTheWindowThread) {
    const QString model = neitherListModel();
    applyModel(model);
    QComboBox* speed = w<QComboBox>("cmbPrintSpeed");
    speed->clear();
    SettingsContext c = pages().Context();
    // Resolution and role are forced on a copy of the context, so the expected list does not
    // depend on the model that was picked.
    c.dpiText = "203";
    Put(c, {"PrintSpeedModelsG"});
    // The lambda holds c by reference, which is fine because the thread is joined before c goes
    // away.
    std::thread reader([&] { pages().FillPrintSpeedList(c); });
    reader.join();
    // The hand-over is still waiting at this point, since the window's thread has not gone back to
    // its events.
    EXPECT_EQ(speed->count(), 0) << "nothing touched from the reading thread";
    // Waiting lets the events run, and the refill with them. The list has 13 entries, so the last
    // one is at index 12.
    ASSERT_TRUE(SpinUntil([&] { return speed->count() == 13; }, 30000)) << speed->count();
    EXPECT_EQ(speed->itemText(12), "14");
    EXPECT_EQ(speed->currentIndex(), -1);
}

// A choice of paper sensor moves the sensor choice along, but only while the automatic pick is on.
// Both states are tried with the same paper sensor.
TEST_F(Pages, PaperSensorHandlerPicksTheSensorOfTheFilledLists) {
    applyModel(neitherListModel());
    pages().FillPaperSensorCombo(1);
    pages().FillSensorSelectCombo(1);
    QComboBox* paper = w<QComboBox>("cmbPaperSensor");
    QComboBox* sensor = w<QComboBox>("cmbSensorSelect");
    // Both indexes go straight into combo boxes, where a negative one would clear the choice
    // instead of picking an entry.
    ASSERT_GE(gPaperSensorGapIdx, 0);
    ASSERT_GE(gSensorSelectTransmissiveIdx, 0);
    paper->setCurrentIndex(gPaperSensorGapIdx);
    pages().cmbPaperSensorChange();
    EXPECT_EQ(sensor->currentIndex(), gSensorSelectTransmissiveIdx);
    // While the reader sets the paper sensor the printer's sensor choice stays.
    sensor->setCurrentIndex(0);
    // Off only around the one call, as while the reader puts the printer's values in: otherwise
    // the pick would overwrite the sensor that was read.
    pages().setPaperSensorAutoPick(false);
    pages().cmbPaperSensorChange();
    pages().setPaperSensorAutoPick(true);
    EXPECT_EQ(sensor->currentIndex(), 0);
}

// Gives the retreat list two entries with the second chosen and shows the cutter type by hand, so
// both effects of the handler are visible as changes.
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

// Typing is judged key by key, so "1a2" loses only its letter. A paste is judged as one text, so
// "1a" loses everything. The fields differ in what they take.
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
    // This field takes letters as well as digits; only the hyphen is dropped.
    EXPECT_EQ(pin->text(), "ab12");

    QLineEdit* octet = w<QLineEdit>("txtIP1");
    w<QComboBox>("cmbDHCP")->setCurrentIndex(1); // static addresses: the edits take input
    ASSERT_TRUE(octet->isEnabled());
    QTest::keyClicks(octet, "25");
    // The 6 would make 256, above the highest value of an address part, so it is refused and 25
    // stays.
    QTest::keyClicks(octet, "6");
    EXPECT_EQ(octet->text(), "25");

    QLineEdit* len = w<QLineEdit>("txtMaxiMumLen");
    QTest::keyClicks(len, "1.25");
    EXPECT_EQ(len->text(), "125") << "no decimal point in millimetres";
    // The rule for lengths follows the unit: in millimetres the point is dropped and "1.25"
    // becomes "125", while in inches it is kept.
    w<QRadioButton>("rdoInch")->setChecked(true);
    len->clear();
    QTest::keyClicks(len, "1.25");
    EXPECT_EQ(len->text(), "1.25") << "inches can be typed";
    // Back to millimetres, because the unit is also held in a global that outlives this window.
    w<QRadioButton>("rdoMM")->setChecked(true);
}

// Switches to inches and back with a fraction, an empty edit, a negative number and a zero. Inches
// keep two decimals and millimetres none, so a round trip may change a value.
TEST_F(Pages, UnitSwitchConvertsTheFiveLengthsAndTheirLabels) {
    w<QRadioButton>("rdoMM")->setChecked(true);
    w<QLineEdit>("txtMaxiMumLen")->setText("25");
    w<QLineEdit>("txtZPrintWidth")->setText("");
    w<QLineEdit>("txtDLabelWidth")->setText("50.8");
    w<QLineEdit>("txtDColumnOffse")->setText("-12");
    w<QLineEdit>("txtDRowOffset")->setText("0");
    w<QRadioButton>("rdoInch")->setChecked(true);
    EXPECT_EQ(gUnitText, "Inch");
    // 25 / 25.4 is 0.984, shown as 0.98. In the same way -12 gives -0.47, while an empty edit
    // stays empty and does not turn into 0.00.
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "0.98");
    EXPECT_EQ(w<QLineEdit>("txtZPrintWidth")->text(), "");
    EXPECT_EQ(w<QLineEdit>("txtDLabelWidth")->text(), "2.00");
    EXPECT_EQ(w<QLineEdit>("txtDColumnOffse")->text(), "-0.47");
    EXPECT_EQ(w<QLineEdit>("txtDRowOffset")->text(), "0.00");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(w<QLabel>(QString("lblmm%1").arg(i))->text(), w<QRadioButton>("rdoInch")->text()) << i;
    // Clicking the button that is already chosen does not toggle it. A second conversion would
    // make 0.04 of the 0.98.
    w<QRadioButton>("rdoInch")->click(); // already chosen: nothing converts twice
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "0.98");
    w<QRadioButton>("rdoMM")->setChecked(true);
    EXPECT_EQ(gUnitText, "mm");
    // 0.98 * 25.4 is 24.89 and rounds back to 25, but 2.00 * 25.4 is 50.8 and becomes 51: the
    // fraction from the start is lost.
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "25");
    EXPECT_EQ(w<QLineEdit>("txtDLabelWidth")->text(), "51");
    EXPECT_EQ(w<QLabel>("lblmm3")->text(), w<QRadioButton>("rdoMM")->text());
}

// Leaving an edit neither corrects the text nor shows a message; the range is enforced when the
// values are about to be set.
TEST_F(Pages, LeavingAnEditKeepsTheTypedValueAndSetRefusesItWithTheRange) {
    rec.allowAll(false);
    applyModel(neitherListModel());
    gPortString = printer.portString();
    // The edits are filled one after another and keep their texts, so at the end three of them
    // hold these values at once. The density is the one whose message is expected.
    const struct {
        const char* edit;
        const char* typed;
    } rows[] = {{"txtport", ""}, {"txtport", "0"}, {"txt2BuzzerVolume", "7"}, {"txtDensity", "999"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.edit) + "=" + r.typed);
        QLineEdit* e = w<QLineEdit>(r.edit);
        e->setText(QString::fromLatin1(r.typed));
        leave(e);
        EXPECT_EQ(e->text(), r.typed) << "leaving an edit changes nothing";
    }
    EXPECT_TRUE(rec.boxes.empty());
    rec.expect();
    EXPECT_FALSE(pages().ValidateParamsBeforeSet());
    // One box and not several: the check stops at the first value it refuses.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text,
              FormatLangText(lang("Lang_Word_ValueTakes"),
                             {w<QLabel>("lblDensity")->text(), QString::number(gQarnVar->RangeAMin),
                              QString::number(gQarnVar->RangeAMax)}));
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "999");
    // The refusal came before any connection to the printer was opened.
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

// Tries the density and both limits of the Wi-Fi key, one fault at a time, then a good key. Each
// fault has to give its own message, and no case may connect.
TEST_F(Pages, ChecksBeforeAWriteStopAtTheFirstFailureWithoutTouchingThePrinter) {
    rec.allowAll(false);
    applyModel(neitherListModel());
    gPortString = printer.portString();
    // Starts from values that pass, with both lengths empty, so each case is stopped by its own
    // fault alone.
    w<QLineEdit>("txtDensity")->setText(QString::number(gQarnVar->RangeAMin));
    w<QLineEdit>("txtMaxiMumLen")->setText("");
    w<QLineEdit>("txtTearOff")->setText("");
    struct Case {
        const char* name;
        const char* density;
        const char* key;
        QString message;
    } cases[] = {
        {"density with a letter", "1a", "",
         FormatLangText(lang("Lang_Word_ValueTakes"),
                        {w<QLabel>("lblDensity")->text(), QString::number(gQarnVar->RangeAMin),
                         QString::number(gQarnVar->RangeAMax)})},
        {"Wi-Fi key of 7", "", " 1234567 ", FormatLangText(lang("Lang_Word_WifiPwdLenMin"), {"8"})},
        {"Wi-Fi key of 21", "", "123456789012345678901",
         FormatLangText(lang("Lang_Word_WifiPwdLenMax"), {"20"})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An empty density in the table means "use a good one", which also repairs the text the
        // case before left behind.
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
        // Guards the comparison above: two empty texts would be equal too if the language entry
        // were not found.
        EXPECT_FALSE(k.message.isEmpty());
    }
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "123456789012345678901");
    // A good key goes out to the working mode shown.
    QComboBox* mode = w<QComboBox>("cmbWifiMode");
    // findText() gives -1 for a text that is not there, and the next line catches that before the
    // key is checked.
    mode->setCurrentIndex(mode->findText(gQarnVar->Values.Context().tr("cmbWorkMode2")));
    ASSERT_GE(mode->currentIndex(), 0);
    // Eight characters after trimming is the shortest key accepted, and the trimmed text replaces
    // the typed one in the edit.
    w<QLineEdit>("txtWPWD")->setText(" 12345678 ");
    rec.boxes.clear();
    EXPECT_TRUE(pages().ValidateParamsBeforeSet());
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "12345678") << "the key is trimmed in its edit";
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

namespace {

// A model that takes keys without being asked, with no port rule of its own.
QString gen1Model() {
    // Takes the first model that is in the binary list and free of everything that would change
    // its handling: port rules, a name that gets normalised, the second key layout and numeric
    // values.
    for (const QString& m : ListModels(LocalModelList("BinaryParameter")))
        if (!FtnIsSupportedByModel(FTNNo_PortType1, m) && !ModelOccursIn(m, LocalModelList("ThreePort")) &&
            NormalizeModelName(m, 1) == m && !ModelInList(m, LocalModelList(SpRole::SecondKeyLayout)) &&
            !ModelInList(m, LocalModelList("NumericValue")))
            return m;
    // The caller has to check for an empty name, which means no model passed all the conditions.
    return {};
}

// Frames of a simulator as short texts, keys with their access byte, once
// all are in (the last ones, a save or a reset, get no answer).
QStringList frameLog(const sim::PrinterSim& p) {
    // Waits until the simulator has taken in everything sent so far. This puts a marker word of
    // its own among the frames, which the loop leaves out.
    EXPECT_TRUE(SyncFrames(p));
    QStringList out;
    for (const sim::Frame& f : p.frames()) {
        if (f.word == kSyncWord) continue;
        // A key frame reads like "setkey 0x138=1 a0". Only the first byte of the value is shown
        // and an empty value counts as 0, so this log suits one-byte settings and not words.
        if (f.kind == sim::Frame::Kind::Key) {
            QString s = QString::fromLatin1(f.verb) + " 0x" + QString::number(f.id, 16).toUpper();
            if (f.verb == "setkey")
                s += "=" + QString::number(f.value.isEmpty() ? 0 : uint8_t(f.value.at(0)));
            out << s + QStringLiteral(" a%1").arg(f.access);
        } else if (f.kind == sim::Frame::Kind::Text) {
            // A text frame is its verb, its word and its arguments with blanks between, as in
            // "setval ppl zpl". Frames of other kinds are left out.
            QString s = QString::fromLatin1(f.verb) + " " + QString::fromLatin1(f.word);
            for (const QByteArray& a : f.args)
                s += " " + QString::fromLatin1(a);
            out << s;
        }
    }
    return out;
}

} // namespace

// Lists that depend on the model must match what their sources give for the current context, not
// merely be filled.
TEST_F(Pages, ModelApplicationFillsRibbonLanguageAndCodePageLists) {
    applyModel(neitherListModel());
    QComboBox* protocol = w<QComboBox>("cmbProtocol");
    EXPECT_GT(protocol->count(), 0);
    EXPECT_EQ(protocol->currentIndex(), 0);
    EXPECT_FALSE(w<QLabel>("Label7")->text().isEmpty()) << "the language's density range is shown";
    EXPECT_EQ(w<QComboBox>("cmbRibbon")->count(), gQarnVar->Values.List(TValueLists::Ribbon)->size());
    EXPECT_GT(w<QComboBox>("cmbCodepage")->count(), 0);
    EXPECT_EQ(*window->codePageList, CodePageListFor(pages().Context()));
}

// Reads a simulated printer into the window, then writes the window's contents back. The second
// half builds its plan from the controls, so a value that was shown wrongly would also go out
// wrongly.
TEST_F(Pages, MainPageReadShowsThePrintersValues) {
    AllowWindowThreadExchanges("the test runs the page's reader and write plan on its own thread, as the "
                               "Get and Set passes run them on their worker");
    applyModel(neitherListModel());
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    SetCurrentPortString(printer.portString());
    pages().FillPrintSpeedList();
    ASSERT_TRUE(OpenCurrentPort());
    // The count and the failures are global, so what earlier reads left has to be cleared first.
    gParamReadCount = 0;
    ClearParamReadFailures();
    const SettingsContext ctx = pages().Context();
    ReadTally readTally(ctx.text(QStringLiteral("_Err_ReadData")));
    const MainPageValues v = ReadMainPageValues(ctx, readTally);
    pages().ApplyMainPageValues(v);
    CloseCurrentPort();
    EXPECT_GT(gParamReadCount.load(), 10);
    // Both have to agree: -1 exactly when no failure was noted.
    EXPECT_EQ(v.result == -1, readTally.failures().isEmpty());
    EXPECT_EQ(w<QComboBox>("cmbRibbon")->currentIndex(), 0);
    EXPECT_EQ(w<QComboBox>("cmbPrintSpeed")->currentText(), "4");
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "8");
    EXPECT_EQ(w<QLineEdit>("txtTearOff")->text(), "-3");
    // The printer holds the length in dots; at 8 dots to the millimetre 1176 / 8 = 147, and
    // writing it back gives 1176 again.
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "147");
    EXPECT_TRUE(pages().paperSensorAutoPick()) << "back on after the reader's paper-sensor change";

    // Writing the page back sends the same values.
    printer.clearFrames();
    ASSERT_TRUE(OpenCurrentPort());
    WriteTally tally;
    SendWirePlan(pages().MainPagePlan(), tally);
    CloseCurrentPort();
    EXPECT_TRUE(tally.clean()) << tally.notWritten().join(", ").toStdString();
    const QStringList frames = frameLog(printer);
    // Looks for single entries and not the whole log, because the page's plan holds other settings
    // besides these.
    EXPECT_TRUE(frames.contains("setval density 8")) << frames.join(" | ").toStdString();
    EXPECT_TRUE(frames.contains("setval speed 4"));
    EXPECT_TRUE(frames.contains("setval tear_off -3"));
    EXPECT_TRUE(frames.contains("setval max_length 1176")) << "147 mm at 203 dpi";
}

// A text printer gets the language as a word. The reset has to come last, since it restarts the
// printer.
TEST_F(Pages, LanguageSetOfATextPrinterSendsItsWordThenResets) {
    applyModel(neitherListModel());
    ASSERT_EQ(ProtocolGen, 2);
    SetCurrentPortString(printer.portString());
    ASSERT_TRUE(TValueLists::SelectComboText(w<QComboBox>("cmbProtocol"), "ZPL"));
    // Filled in by the dialog handler, which holds them by reference, so they have to live until
    // the work has settled.
    QString shown;
    int minH = 0, minW = 0;
    rec.onDialog([&](QDialog& d) {
        auto* f = qobject_cast<TfrmFormMsgBox*>(&d);
        // Other dialogs are accepted as well, but only the message form gives its text and its
        // smallest size.
        if (f) {
            shown = f->findChild<QPlainTextEdit*>("mmoInfo")->toPlainText();
            minH = f->MinHeight;
            minW = f->MinWidth;
        }
        return int(QDialog::Accepted);
    });
    pages().btnPPLSetClick();
    ASSERT_TRUE(settled());
    QStringList expected = {"setval ppl zpl"};
    // Saving is a step of its own that only some models support, so the expected log follows the
    // same model rule.
    if (FtnIsSupportedByModel(FTNNo_DO_DO_save_param_zone__01_IsY, gQarnVar->GetPrtModelName()))
        expected << "do save_param_zone";
    expected << "do reset_printer";
    EXPECT_EQ(frameLog(printer), expected);
    EXPECT_EQ(gPrinterLanguage, "zpl");
    EXPECT_EQ(shown, lang("msgSSC") + "\n" + lang("msgSRP"));
    EXPECT_EQ(minH, 113);
    EXPECT_EQ(minW, 396);
    EXPECT_TRUE(rec.boxes.empty());
}

// A key printer needs its parameters unlocked before the setting and a save after it. The language
// itself goes out as the number 1 on key 0x138 instead of a word.
TEST_F(FactoryPages, LanguageSetOfAKeyPrinterUnlocksSavesAndResets) {
    const QString model = gen1Model();
    ASSERT_FALSE(model.isEmpty());
    applyModel(model);
    ASSERT_EQ(ProtocolGen, 1);
    sim::PrinterSim keys("SIM-200", 1, sim::kBare);
    // The defaults go in first and the settings profile on top of them; the other way round the
    // defaults could cover the profile's values.
    sim::loadDefaultState(keys);
    sim::loadSettingsPrinter(keys, sim::SettingsProfile::Gen1);
    ASSERT_TRUE(keys.start(0));
    SetCurrentPortString(keys.portString());
    ASSERT_TRUE(TValueLists::SelectComboText(w<QComboBox>("cmbProtocol"), "ZPL"));
    rec.onDialog([](QDialog&) { return int(QDialog::Accepted); });
    pages().btnPPLSetClick();
    ASSERT_TRUE(settled());
    // The whole log is compared, because the order is the point: a setting sent before the unlock
    // or after the save would fail here.
    EXPECT_EQ(frameLog(keys),
              (QStringList{"do unlock_para", "setkey 0x138=1 a0", "do save_param_zone", "do reset_printer"}));
    EXPECT_EQ(gPrinterLanguage, "zpl");
    keys.stop();
}

// Reading the language also sets the limits that depend on it and on the resolution. The second
// half shows what is left when the printer stays silent.
TEST_F(Pages, LanguageReadOfAThreeHundredDotPrinter) {
    const QString model = gen1Model();
    applyModel(model);
    sim::PrinterSim keys("SIM-200", 1, sim::kBare);
    sim::loadDefaultState(keys);
    sim::loadSettingsPrinter(keys, sim::SettingsProfile::Gen1);
    keys.setKey(0x138, QByteArray(1, char(2))); // EPL
    ASSERT_TRUE(keys.start(0));
    SetCurrentPortString(keys.portString());
    window->ShowDpiText("300"); // as a page switch shows the resolution it read
    ASSERT_EQ(gDpiText, "300");
    // Cleared beforehand, so the width seen afterwards must come from this read.
    gMaxImageWidthDots = 0;
    pages().btnPPLReadClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(gPrinterLanguage, "epl");
    EXPECT_EQ(w<QComboBox>("cmbProtocol")->currentText(), "EPL");
    // 300 dpi is taken as 12 dots to the millimetre, and the width of 1248 dots is 104 mm at that
    // density.
    EXPECT_EQ(gDotsPerMm, 12);
    EXPECT_EQ(gMaxImageWidthDots, 1248);
    EXPECT_EQ(gQarnVar->RangeAMax, 15);
    // A printer that does not answer leaves the language and refuses wide pictures.
    keys.setKeyFault(0x138, sim::Fault::silence());
    // Without an answer the language stays as last read, but the width falls to 0 and does not
    // keep the 1248 of the read before.
    pages().btnPPLReadClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(gPrinterLanguage, "epl");
    EXPECT_EQ(gMaxImageWidthDots, 0);
    keys.stop();
}
