// The main settings page's reader and writer against the simulator's frame log.
#include "RecordingNotifier.h"
#include "SettingsFixture.h"
#include "SimPageFixture.h"
#include "catalog/mdlFtnTable.h"
#include "printer/mdlPrtPort.h"
#include "settings/MainPage.h"
#include "settings/PageContract.h"
#include "settings/RwFlags.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"

#include <gtest/gtest.h>

namespace {

// Runs the page's reader and writer against a simulated printer and checks the exact frames
// exchanged. A test starts a printer profile, builds a context whose generation, model lists and
// numericSwitch choose between text commands and numbered keys, and fills the choice lists, which
// CaptionIn needs. Reading yields values plus a failure text and a count held in globals. Writing
// turns a form into a plan that SendWirePlan sends while a WriteTally collects refused or failed
// fields.
class MainPage : public SimPageTest {
protected:
    // A model of no list with the keys that show buzzer and reprint, started with "-Agent".
    SettingsContext ordinary(int generation) {
        SettingsContext c = FixtureContext();
        c.generation = generation;
        // A bare fixture context gives 12 reads; these entries and the agent setting below add
        // buzzer, reprint and mileage, which makes 15.
        Give(c, {FTNNo_Wmqyl, FTNNo_Wmqyl_Set, FTNNo_ReprintAfterError_SupportStyle__01_IsY});
        Put(c, {SpRole::MileageSwitch});
        c.agent = true;
        FillMainPageLists(c);
        return c;
    }
    MainPageForm everyFlag() {
        MainPageForm f;
        // A flag missing from f.flags counts as unchecked and its field is not sent, so a full
        // write needs these first 14 names.
        for (const QString& n : RwFlagNames().mid(0, 14))
            f.flags.insert(n, true);
        return f;
    }
};

} // namespace

TEST_F(MainPage, TextPrinterIsReadByWordsExceptTheMileageSwitch) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = ordinary(2);
    // This text is appended to the caption of a field that fails; with a line break it makes that
    // field's failure line.
    ReadTally tally(" read error");
    const MainPageValues v = ReadMainPageValues(c, tally);
    EXPECT_EQ(log(),
              (QStringList{"getval sw_ribbon", "getval print_mode", "getval max_length", "getval tear_off",
                           "getval sensor_select", "getval media_power_up", "getval head_close", "getval ppl",
                           "getval buzzer", "getval speed", "getval density", "getval media_sensor",
                           "getval reprint_after_error", "getkey 0x1DA", "getval heat_adj"}));
    // An unanswered request counts as well: 14 getval reads and the one getkey that fails.
    EXPECT_EQ(gParamReadCount.load(), 15);
    // Text printers do not answer the key: its line alone.
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(gParamReadFailText.get(), "cap:lblMilleageSwitch read error\r\n")
        << gParamReadFailText.get().toStdString();
    EXPECT_EQ(v.ribbonIndex, 0);
    EXPECT_EQ(v.printModeCaption, "<cmbAction2>"); // "tear"
    EXPECT_EQ(v.maxLen, "147");                    // 1180 dots at 203 dpi, remainder dropped
    EXPECT_EQ(v.tearOff, "-3");
    EXPECT_EQ(v.sensorSelectCaption, "<cmbSensorSelect3>");
    EXPECT_EQ(v.powerUpCaption, "<cmbZMediaPowerUp1>");
    EXPECT_EQ(v.headCloseCaption, "<cmbZMediaPowerUp2>");
    EXPECT_EQ(v.protocolCaption, "TSPL") << "the printer's TSC is shown as TSPL";
    EXPECT_EQ(v.buzzerIndex, 2);
    EXPECT_EQ(v.speed, "4");
    EXPECT_EQ(v.density, "8");
    EXPECT_EQ(v.paperSensorCaption, "<cmbPaperSensor2>");
    EXPECT_TRUE(v.paperSensorRead);
    EXPECT_EQ(v.reprintCaption, "<_Open>");
    EXPECT_EQ(v.heatAdj, "5");
}

// numericSwitch 1 outweighs generation 2, so thirteen fields go by key. Reprint and heat
// adjustment remain text commands in both directions.
TEST_F(MainPage, NumericSwitchTakesKeysExceptReprintAndHeatAdjustment) {
    start(1, sim::SettingsProfile::Gen1); // the printer answers keys; the program is at generation 2
    SettingsContext c = ordinary(2);
    c.numericSwitch = 1;
    Put(c, {"TsplModel"}); // the language the printer answers is one the page offers
    FillMainPageLists(c);
    ReadTally tally(" read error");
    const MainPageValues v = ReadMainPageValues(c, tally);
    EXPECT_EQ(log(), (QStringList{"getkey 0x139", "getkey 0x100", "getkey 0xD2", "getkey 0xD0",
                                  "getkey 0x1B2", "getkey 0xD1", "getkey 0xF1", "getkey 0x138",
                                  "getkey 0x194", "getkey 0xCA", "getkey 0xCB", "getkey 0xCE",
                                  "getval reprint_after_error", "getkey 0x1DA", "getval heat_adj"}));
    EXPECT_EQ(v.result, -1) << gParamReadFailText.get().toStdString();
    // Key 0xD0 carries 16 bits, so -3 travels as 65536 - 3 = 65533, the number the writer sends
    // below.
    EXPECT_EQ(v.tearOff, "-3") << "signed 16-bit";
    EXPECT_EQ(v.maxLen, "147");
    EXPECT_EQ(v.printModeCaption, "<cmbAction4>"); // mode 1
    EXPECT_TRUE(v.printModeByKey);

    // The writer goes the same way.
    printer->clearFrames();
    MainPageForm f = everyFlag();
    // The form holds captions as the page shows them. CaptionIn turns a wanted value into its
    // caption and the writer maps it back, here to 0x139=1.
    f.ribbon = CaptionIn(c, TValueLists::Ribbon, "1");
    f.printMode = CaptionIn(c, TValueLists::ZPrintMode, "2");
    // 148 mm times 8 dots per mm gives the 1184 sent to 0xD2; an unrounded 203 / 25.4 would give
    // 1183.
    f.maxLen = "148";
    f.tearOff = "-3";
    f.sensorSelect = CaptionIn(c, TValueLists::SensorSelect, "2");
    f.powerUp = CaptionIn(c, TValueLists::ZMediaPowerUp, "1");
    f.headClose = CaptionIn(c, TValueLists::ZHeadClose, "0");
    f.protocol = CaptionIn(c, TValueLists::Protocol, "1");
    f.speed = "5";
    f.speedIndex = 3;
    f.density = "9";
    f.paperSensor = CaptionIn(c, TValueLists::PaperSensor, "2");
    f.reprint = CaptionIn(c, TValueLists::ReprintAfterError, "on");
    f.mileage = CaptionIn(c, TValueLists::MileageSwitch, "1");
    f.heatAdj = "-5";
    // The buzzer takes two frames when written, 0x193=1 and then 0x194=3, while the reader asks
    // for 0x194 alone.
    f.buzzerIndex = 3;
    WriteTally w;
    SendWirePlan(MainPageWritePlan(f, c), w);
    EXPECT_TRUE(w.clean()) << w.notWritten().join(",").toStdString();
    // The writer does not follow the reader's order: paper sensor, sensor select and buzzer are
    // sent last, after heat adjustment.
    EXPECT_EQ(log(18), (QStringList{"setkey 0x139=1", "setkey 0x100=2", "setkey 0xD2=1184",
                                    "setkey 0xD0=65533", "setkey 0xD1=1", "setkey 0xF1=0", "setkey 0x138=1",
                                    "setkey 0xCA=5", "setkey 0xCB=9", "setval reprint_after_error on",
                                    "setkey 0x1DA=1", "setval heat_adj -5", "setkey 0xCE=2", "setkey 0x1B2=2",
                                    "setkey 0x193=1", "setkey 0x194=3"}));
}

// On these models one list value is spread over three keys: mode 0x100, sub-mode 0x106 and cutter
// type 0xCD. The reader joins mode 1 and sub-mode 2 into list value 10, and the writer has to
// split it again.
TEST_F(MainPage, PrintModeRoundTripOfTheCutterTypeKeyModels) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = FixtureContext();
    c.generation = 1;
    Put(c, {SpRole::FirstCutterTypeKey, "PrintModeGroupA"});
    FillMainPageLists(c);
    ReadTally tally(" read error");
    const MainPageValues v = ReadMainPageValues(c, tally);
    const QString ten = CaptionIn(c, TValueLists::ZPrintMode, "10");
    // Stops if the list has no entry for 10; otherwise two empty captions could compare as equal.
    ASSERT_FALSE(ten.isEmpty());
    EXPECT_EQ(v.printModeCaption, ten) << "mode 1, sub-mode 2";
    EXPECT_EQ(v.cutterTypeIndex, 3);
    EXPECT_TRUE(v.retreatToFirst);
    EXPECT_EQ(log().mid(1, 3), (QStringList{"getkey 0x100", "getkey 0x106", "getkey 0xCD"}));

    // Value 10 is split into mode 1 and sub-mode 2 when a cutter type is chosen; with index -1 it
    // goes out whole, followed by zeros. Value 5 becomes mode 1, sub-mode 1, while 1 and 3 keep
    // their number with sub-mode 0. In these last three cases the chosen cutter type 2 is not
    // passed on and 0xCD is 0.
    struct Case {
        const char* value;
        int cutter;
        QStringList frames;
    } cases[] = {
        {"10", 3, {"setkey 0x100=1", "setkey 0x106=2", "setkey 0xCD=3"}},
        {"10", -1, {"setkey 0x100=10", "setkey 0x106=0", "setkey 0xCD=0"}},
        {"5", 2, {"setkey 0x100=1", "setkey 0x106=1", "setkey 0xCD=0"}},
        {"1", 2, {"setkey 0x100=1", "setkey 0x106=0", "setkey 0xCD=0"}},
        {"3", 2, {"setkey 0x100=3", "setkey 0x106=0", "setkey 0xCD=0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.value) + " cutter " + std::to_string(k.cutter));
        // Without this the log would still hold the frames of the read or of the previous case.
        printer->clearFrames();
        MainPageForm f;
        f.flags.insert("chkRwFlag_ZPrintMode", true);
        f.printMode = CaptionIn(c, TValueLists::ZPrintMode, k.value);
        f.cutterTypeIndex = k.cutter;
        WriteTally w;
        SendWirePlan(MainPageWritePlan(f, c), w);
        EXPECT_EQ(log(3), k.frames);
    }
}

// Here the print mode is a pair of keys, 0xD5 and 0x19A: (0, 1) is value 3, (0, 0) is 2, and 1 is
// written as (1, 0). The three writes also send 0x1B2=0 after the pair.
TEST_F(MainPage, PrintModeOfTheSecondKeyLayout) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = FixtureContext();
    c.generation = 1;
    Put(c, {SpRole::SecondKeyLayout});
    FillMainPageLists(c);
    struct Case {
        int a, b;
        const char* value;
    } reads[] = {{0, 1, "3"}, {0, 0, "2"}};
    for (const Case& k : reads) {
        SCOPED_TRACE(k.value);
        printer->setKey(0xD5, QByteArray(1, char(k.a)));
        printer->setKey(0x19A, QByteArray(1, char(k.b)));
        ReadTally tally(" e");
        EXPECT_EQ(ReadMainPageValues(c, tally).printModeCaption,
                  CaptionIn(c, TValueLists::ZPrintMode, k.value));
    }
    struct Write {
        const char* value;
        QStringList frames;
    } writes[] = {
        {"3", {"setkey 0xD5=0", "setkey 0x19A=1", "setkey 0x1B2=0"}},
        {"2", {"setkey 0xD5=0", "setkey 0x19A=0", "setkey 0x1B2=0"}},
        {"1", {"setkey 0xD5=1", "setkey 0x19A=0", "setkey 0x1B2=0"}},
    };
    for (const Write& k : writes) {
        SCOPED_TRACE(std::string("write ") + k.value);
        printer->clearFrames();
        MainPageForm f;
        f.flags.insert("chkRwFlag_ZPrintMode", true);
        f.printMode = CaptionIn(c, TValueLists::ZPrintMode, k.value);
        WriteTally w;
        SendWirePlan(MainPageWritePlan(f, c), w);
        EXPECT_EQ(log(3), k.frames);
    }
}

// Silence and a short answer are both read failures: the field stays without a value, its caption
// gets a line, and the reader goes on to the next field.
TEST_F(MainPage, SilentIdsGiveFailureLinesInReaderOrderAndStillCount) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = FixtureContext();
    c.generation = 1;
    Put(c, {"TsplModel"}); // the language the printer answers is one the page offers
    FillMainPageLists(c);
    // The faults are set for 0xCE, 0xD2 and 0x139, yet the failure lines come out the other way
    // round, in the order of reading.
    printer->setKeyFault(0xCE, sim::Fault::silence());
    printer->setKeyFault(0xD2, sim::Fault::silence());
    printer->setKeyFault(0x139, sim::Fault::shortAnswer(0));
    ReadTally tally(" read error");
    const MainPageValues v = ReadMainPageValues(c, tally);
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(gParamReadFailText.get(),
              "cap:lblRibbon read error\r\ncap:lblMaximumLen read error\r\ncap:lblPaperSensor read error\r\n")
        << gParamReadFailText.get().toStdString();
    EXPECT_EQ(gParamReadCount.load(), 12) << "ribbon to heat adjustment without buzzer, reprint and mileage";
    EXPECT_FALSE(v.ribbonIndex.has_value());
    EXPECT_FALSE(v.maxLen.has_value());
    EXPECT_FALSE(v.paperSensorRead);
    EXPECT_EQ(v.density, "8") << "fields after a failure are still read";
}

// Each case fills its own context and form and names the frames they produce; an empty plan means
// the field is held back. The fixture context starts at generation 2, so a case that sets no
// generation goes by text unless a model list decides otherwise.
TEST_F(MainPage, WriterConditions) {
    struct Case {
        const char* name;
        std::function<void(SettingsContext&, MainPageForm&)> setup;
        QStringList plan; // expected frames
    } cases[] = {
        {"key power-up needs a known paper sensor",
         [](SettingsContext& c, MainPageForm& f) {
             c.generation = 1;
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_ZMediaPowerUp", true);
             f.powerUp = CaptionIn(c, TValueLists::ZMediaPowerUp, "1");
             // This is no caption of the paper sensor list, so no sensor value is found for it and
             // the power-up key is withheld.
             f.paperSensor = "unknown";
         },
         {}},
        {"key head close not for paper sensor value 0",
         [](SettingsContext& c, MainPageForm& f) {
             c.generation = 1;
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_ZHeadClose", true);
             f.headClose = CaptionIn(c, TValueLists::ZHeadClose, "1");
             // Sensor value 0 withholds the head-close key; with value 2, in the next case, the
             // same head-close choice is sent.
             f.paperSensor = CaptionIn(c, TValueLists::PaperSensor, "0");
         },
         {}},
        {"key head close with paper sensor 2",
         [](SettingsContext& c, MainPageForm& f) {
             c.generation = 1;
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_ZHeadClose", true);
             f.headClose = CaptionIn(c, TValueLists::ZHeadClose, "1");
             f.paperSensor = CaptionIn(c, TValueLists::PaperSensor, "2");
         },
         {"setkey 0xF1=1"}},
        {"text cutter list: no paper sensor at power-up item 1 and paper item 0",
         [](SettingsContext& c, MainPageForm& f) {
             Put(c, {SpRole::TextCutterType});
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_PaperSensor", true);
             f.paperSensor = CaptionIn(c, TValueLists::PaperSensor, "continuous");
             f.paperSensorIndex = 0;
             // Both indexes count: power-up item 1 with paper item 0 withholds media_sensor, while
             // power-up item 0 in the next case lets the same caption through.
             f.powerUpIndex = 1;
         },
         {}},
        {"text cutter list: paper sensor otherwise",
         [](SettingsContext& c, MainPageForm& f) {
             Put(c, {SpRole::TextCutterType});
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_PaperSensor", true);
             f.paperSensor = CaptionIn(c, TValueLists::PaperSensor, "continuous");
             f.paperSensorIndex = 0;
             f.powerUpIndex = 0;
         },
         {"setval media_sensor continuous"}},
        {"reduced-settings model sends nothing",
         [](SettingsContext& c, MainPageForm& f) {
             Put(c, {SpRole::ReducedSettings});
             FillMainPageLists(c);
             // The flags are checked and three fields hold values, so it is the model list that
             // stops the frames, not an empty form.
             for (const QString& n : RwFlagNames().mid(0, 14))
                 f.flags.insert(n, true);
             f.ribbon = CaptionIn(c, TValueLists::Ribbon, "on");
             f.density = "8";
             f.heatAdj = "0";
         },
         {}},
        {"key-only model at gen 2 sends ribbon on as a number",
         [](SettingsContext& c, MainPageForm& f) {
             Put(c, {SpRole::KeyOnly});
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_Ribbon", true);
             f.ribbon = CaptionIn(c, TValueLists::Ribbon, "on");
         },
         {"setkey 0x139=1"}},
        {"text maximum length not for the serial-number model",
         [](SettingsContext& c, MainPageForm& f) {
             Put(c, {SpRole::SerialNumber});
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_MaxiMumLen", true);
             f.maxLen = "10";
         },
         {}},
        {"tear-off in units, inch",
         [](SettingsContext& c, MainPageForm& f) {
             Put(c, {SpRole::TearOffInUnits});
             c.unitText = "Inch";
             c.dpiText = "300";
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_TearOff", true);
             // 0.10 inch at 300 dots per inch is 30 dots.
             f.tearOff = "0.10";
         },
         {"setval tear_off 30"}},
        {"the printer language goes by its printer name",
         [](SettingsContext& c, MainPageForm& f) {
             Give(c, {FTNNo_Zlj_Tspl_GetAndSetIsY});
             FillMainPageLists(c);
             f.flags.insert("chkRwFlag_Protocol", true);
             f.protocol = "TSPL";
         },
         {"setval ppl tsc"}},
        {"unchecked flag sends nothing",
         [](SettingsContext& c, MainPageForm& f) {
             FillMainPageLists(c);
             f.density = "8";
         },
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        start(1, sim::SettingsProfile::Gen1);
        SettingsContext c = FixtureContext();
        MainPageForm f;
        k.setup(c, f);
        WriteTally w;
        SendWirePlan(MainPageWritePlan(f, c), w);
        // A withheld field is not a failure, so the tally stays clean even where nothing is sent.
        EXPECT_TRUE(w.clean());
        EXPECT_EQ(log(k.plan.size()), k.plan);
        // Googletest calls TearDown once per test, but this loop starts a printer per case, so the
        // running one is taken down before the next start. The framework's own call still follows
        // at the end.
        TearDown();
        printer.reset();
    }
}

// Values are refused field by field before sending: 1a is no number and 300 exceeds 255, the most
// one byte holds. Both captions are noted, the speed still goes out, and the link does not count
// as lost.
TEST_F(MainPage, RefusedValueIsNamedAndTheOthersGoOut) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = FixtureContext();
    c.generation = 1;
    FillMainPageLists(c);
    MainPageForm f;
    f.flags.insert("chkRwFlag_MaxiMumLen", true);
    f.flags.insert("chkRwFlag_Density", true);
    f.maxLen = "1a";
    f.density = "300"; // above one byte
    f.flags.insert("chkRwFlag_Speed", true);
    f.speed = "4";
    f.speedIndex = 2;
    WriteTally w;
    SendWirePlan(MainPageWritePlan(f, c), w);
    EXPECT_EQ(w.notWritten(), (QStringList{"cap:lblMaximumLen", "cap:lblDensity"}));
    EXPECT_FALSE(w.linkLost());
    EXPECT_EQ(log(1), QStringList{"setkey 0xCA=4"});
}

// Unlike a refused value, a failed send marks the link as lost and ends the plan. A field that was
// not tried is not listed in notWritten.
TEST_F(MainPage, FailedSendNamesTheFieldAndSendsNothingMore) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = FixtureContext();
    c.generation = 1;
    FillMainPageLists(c);
    MainPageForm f;
    f.flags.insert("chkRwFlag_Density", true);
    f.flags.insert("chkRwFlag_Speed", true);
    f.density = "8";
    f.speed = "4";
    f.speedIndex = 2;
    // Closed before the plan is sent, so its first frame fails. That is the speed, although the
    // density flag was set first.
    ClosePort(); // the link is gone
    WriteTally w;
    SendWirePlan(MainPageWritePlan(f, c), w);
    EXPECT_TRUE(w.linkLost());
    EXPECT_EQ(w.notWritten(), QStringList{"cap:lblSpeed"}) << "speed comes first; density is not tried";
    EXPECT_FALSE(printer->waitForFrames(1, 200));
}
