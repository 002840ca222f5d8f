// The factory identity: read and write plans by model list and generation,
// the dialog against the simulator, and the production-line button.
#include "DialogFixture.h"
#include "EventWait.h"
#include "WindowExchanges.h"
#include "app/ProtocolGeneration.h"
#include "printer/PortHolder.h"
#include "tools/FactoryIdentity.h"
#include "tools/IdentityPlan.h"
#include "tools/PickList.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <functional>

namespace {

// A factory model with the printer-name row and no list of its own.
IdentityFacts baseFacts(int generation) {
    // The plan tests start from these four facts and then switch on just the flags that a row is
    // about. The expected command lists therefore count on the remaining flags of IdentityFacts
    // starting out false.
    IdentityFacts f;
    f.generation = generation;
    f.access = 0;
    f.printerNameFeature = true;
    return f;
}

// Ticks each row and gives it a non-empty value, so a row absent from a plan is absent because of
// the facts and not because of the input. Tests change one thing in a copy of this.
IdentityInput fullInput() {
    IdentityInput in;
    in.modelName = {"M-1", true};
    in.maker = {"ACME", true};
    in.printerName = {"Desk", true};
    in.headMaker = {"Heads", true};
    in.screenName = {"LCD", true};
    in.assetNumber = {"A-1", true};
    in.deviceName = {"Dev", true};
    in.screenType = {"RTP", true};
    in.headModel = {"XC", true};
    // The lists map a number to a shown name, and the plan sends the number: "RTP" is found in
    // "1=RTP" and goes out as `setkey 476 01`, "XC" is found in "4=XC" and goes out as `setval
    // tph_model 4`.
    in.screenTypeList = {"0=ILVANE", "1=RTP"};
    in.headTypeList = {"3=ROHM_203", "4=XC"};
    // The two switches differ on purpose of the check: if a plan mixed them up, the text form
    // would read off/on and the mask 02 instead of 01.
    in.ethEnabled = true;
    in.comEnabled = false;
    return in;
}

class IdentityPlans : public DialogFixture {};

class IdentityDialog : public DialogFixture {
protected:
    explicit IdentityDialog(int generation = 2) : DialogFixture(generation) {}
    // Assigns ProtocolGen after the model is set, so the generation named by the test holds
    // whatever useModel does to it. Call this before building the dialog, because the rows are
    // laid out in its constructor.
    void useIdentityModel(const QString& model, int generation) {
        useModel(model);
        ProtocolGen = generation;
    }
    // Uses EXPECT because the ASSERT macros return void and cannot stand in a function that
    // returns a pointer. A missing widget is reported by its name, and the caller still receives
    // the null.
    template <class T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QComboBox* combo(QWidget& w, const char* name) { return child<QComboBox>(w, name); }
    static void tick(QWidget& w, const char* name, bool on = true) {
        child<QCheckBox>(w, name)->setChecked(on);
    }
    // Selects an entry even when no list file holds it, so tests can pick a value without first
    // writing the file.
    static void choose(QComboBox* c, const QString& text) { SelectOrAddSorted(c, text); }
};

// TEST_F builds its fixture without arguments, so a test that needs a generation 1 setup needs a
// class of its own to pass the 1 on.
class IdentityDialogGen1 : public IdentityDialog {
protected:
    IdentityDialogGen1() : IdentityDialog(1) {}
};

// Looks a model up by its properties instead of naming one, so the tests keep to the model lists.
// Models in IdentityKeyIdentity are left out because they are read by key even under generation 2
// (`getkey 3` in the read plans), which would not match the text commands expected here.
QString modelWhere(const std::function<bool(const QString&)>& fits) {
    return FirstModel([&](const QString& m) { return fits(m) && !InRole("IdentityKeyIdentity", m); });
}
bool hasFeature(const char* key, const QString& model) {
    return FtnIsSupportedByModel(QString::fromLatin1(key), model);
}

} // namespace

// ---- plans ----

TEST_F(IdentityPlans, WritesByModelListAndGeneration) {
    // Each row alters the base facts and gives the whole plan in sending order. The comparison is
    // exact, so an added, missing or moved command fails the row; save and reset have to stay the
    // last two.
    const struct {
        const char* name;
        std::function<void(IdentityFacts&)> facts;
        QStringList plan;
    } rows[] = {
        {"generation 1, every row",
         [](IdentityFacts& f) {
             // With access 0 under generation 1 the plan opens with the unlock. The switches
             // travel together as one four-byte value under key 501: Ethernet on sets bit 0,
             // serial off leaves bit 1 clear, which gives 01 00 00 00.
             f.generation = 1;
             f.screenType = f.screenNameKey = f.asset = true;
         },
         {"keydo unlock_para", "setkey 258 \"Heads\"", "setkey 476 01", "setkey 11 \"LCD\"",
          "setkey 6 \"A-1\"", "setkey 166 \"Dev\"", "setkey 3 \"ACME\"", "setkey 4 \"Desk\"",
          "setkey 8 \"M-1\"", "setkey 501 01 00 00 00", "keydo save_param_zone", "do reset_printer"}},
        {"generation 2, swapped names",
         [](IdentityFacts& f) { f.swappedName = f.noHeadMaker = f.headModel = f.screenNameText = true; },
         {"setval lcd_model LCD", "setval tph_model 4", "setval company ACME", "setval model Desk",
          "setval printer M-1", "setval sw_ether on", "setval sw_com off", "keydo save_param_zone",
          "do reset_printer"}},
        {"generation 2, fixed model: names by key, switches by text, no model name",
         [](IdentityFacts& f) { f.fixedModel = true; },
         {"setkey 3 \"ACME\"", "setkey 4 \"Desk\"", "setval sw_ether on", "setval sw_com off",
          "keydo save_param_zone", "do reset_printer"}},
        {"generation 2, short model",
         [](IdentityFacts& f) { f.shortModel = f.printerWord = true; },
         {"setval company ACME", "setval model Desk", "setval printer M-1", "setval eth_switch on",
          "setval sw_com off", "keydo save_param_zone", "do reset_printer"}},
        {"generation 2, printer-name word with the numeric switch",
         [](IdentityFacts& f) { f.printerNameWord = f.printerWord = f.numericMode = true; },
         {"setkey 3 \"ACME\"", "setkey 4 \"Desk\"", "setval printer M-1", "setval sw_ether on",
          "setval sw_com off", "keydo save_param_zone", "do reset_printer"}},
        {"generation 2, unlock feature, no switches, no printer-name row",
         [](IdentityFacts& f) {
             // Without a printer-name row the model name takes over the word `model`: M-1 goes out
             // as `setval model M-1`, where the rows above send Desk under `model` and M-1 under
             // `printer`. With both switches missing, no switch command is left.
             f.unlockFeature = f.noEthSwitch = f.noComSwitch = true;
             f.printerNameFeature = false;
         },
         {"keydo unlock_para", "setval company ACME", "setval model M-1", "keydo save_param_zone",
          "do reset_printer"}},
        {"generation 1 without the serial switch still sends the mask",
         [](IdentityFacts& f) {
             // Differs from the first row in access as well: with 1 instead of 0 there is no
             // `unlock_para` at the front. The mask is one value for both switches, so it is still
             // needed for Ethernet when the serial switch is missing.
             f.generation = 1;
             f.noHeadMaker = f.noComSwitch = true;
             f.access = 1;
         },
         {"setkey 3 \"ACME\"", "setkey 4 \"Desk\"", "setkey 8 \"M-1\"", "setkey 501 01 00 00 00",
          "keydo save_param_zone", "do reset_printer"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Fresh facts for each row, so that flags set by one row cannot leak into the next.
        IdentityFacts f = baseFacts(2);
        r.facts(f);
        const IdentityWritePlan p = PlanIdentityWrite(f, fullInput());
        // Checked ahead of the steps, so that an unexpected refusal prints its reason next to the
        // mismatch in the plan.
        EXPECT_TRUE(p.refusal.isEmpty()) << p.refusal.toStdString();
        EXPECT_EQ(DescribeExchanges(p.steps), r.plan);
    }
}

TEST_F(IdentityPlans, OnlyTickedRowsAreWrittenAndTheMaskHoldsBitsZeroAndOne) {
    IdentityInput in = fullInput();
    // Only the ticks are cleared and the texts stay, which shows that the tick decides whether a
    // row is written, not whether it has a value.
    for (IdentityInput::Row* r : {&in.modelName, &in.maker, &in.printerName, &in.headMaker, &in.screenName,
                                  &in.assetNumber, &in.deviceName, &in.screenType, &in.headModel})
        r->ticked = false;
    IdentityFacts f = baseFacts(1);
    f.screenType = f.asset = f.screenNameKey = true;
    // Bit 0 is Ethernet and bit 1 is serial, so both on is 1 + 2 = 03.
    const struct {
        bool eth, com;
        const char* mask;
    } masks[] = {{false, false, "00"}, {true, false, "01"}, {false, true, "02"}, {true, true, "03"}};
    for (const auto& m : masks) {
        in.ethEnabled = m.eth;
        in.comEnabled = m.com;
        // The switches have no tick in the input. Even with no row ticked, a generation 1 write
        // unlocks, sends the mask, saves and resets the printer.
        EXPECT_EQ(DescribeExchanges(PlanIdentityWrite(f, in).steps),
                  QStringList({"keydo unlock_para", QStringLiteral("setkey 501 %1 00 00 00").arg(m.mask),
                               "keydo save_param_zone", "do reset_printer"}));
    }
}

TEST_F(IdentityPlans, ValuesThatWouldBeCutOrBreakAFrameAreRefusedBeforeAnyTraffic) {
    // One byte per letter, so this is one byte over the limit of 32 that applies to values sent by
    // key.
    const QString long33(33, 'x');
    const struct {
        const char* name;
        int generation;
        std::function<void(IdentityInput&)> input;
        // An empty refusal means that the input must be accepted. The same 33 letters appear twice
        // below: refused by key under generation 1, accepted as text under generation 2.
        QString refusal;
    } rows[] = {
        {"ticked empty printer name", 2, [](IdentityInput& in) { in.printerName.text.clear(); },
         QString::fromUtf8("打印机名称不能为空！")},
        {"33 bytes by key", 1, [&](IdentityInput& in) { in.maker.text = long33; },
         FillFirst(t("Lang_Tool_ValueTooLong"), {t("lblFactoryName"), "32"})},
        {"a quote in a text frame", 2, [](IdentityInput& in) { in.modelName.text = "M\"1"; },
         t("lblModelName") + "\r\n" + t("Lang_Tool_BadFrameText")},
        {"33 bytes as text go whole", 2, [&](IdentityInput& in) { in.maker.text = long33; }, {}},
        {"a maker the code page lacks letters of, as text", 2,
         [](IdentityInput& in) { in.maker.text = QString::fromUtf8("Ωmega"); },
         FillFirst(t("Lang_Word_NotInCodePage"), t("lblFactoryName"))},
        {"a model name the code page lacks letters of, by key", 1,
         [](IdentityInput& in) { in.modelName.text = QString::fromUtf8("打印机"); },
         FillFirst(t("Lang_Word_NotInCodePage"), t("lblModelName"))},
        {"a printer name the code page lacks letters of, as text", 2,
         [](IdentityInput& in) { in.printerName.text = QString::fromUtf8("Desk-Ω"); },
         FillFirst(t("Lang_Word_NotInCodePage"), t("lblPrinterName"))},
        {"letters of the code page go out",
         2,
         [](IdentityInput& in) { in.maker.text = QString::fromUtf8("Café"); },
         {}},
        {"unticked empty printer name",
         2,
         [](IdentityInput& in) {
             // Same empty name as in the first row, but unticked: a row that is not written is not
             // checked for being empty.
             in.printerName.text.clear();
             in.printerName.ticked = false;
         },
         {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IdentityInput in = fullInput();
        r.input(in);
        const IdentityWritePlan p = PlanIdentityWrite(baseFacts(r.generation), in);
        EXPECT_EQ(p.refusal, r.refusal);
        // A refusal and steps exclude each other. One bad value empties the whole plan, so the
        // printer cannot end up with only part of the values.
        EXPECT_EQ(p.steps.isEmpty(), !r.refusal.isEmpty());
    }
    // The limit counts bytes of the code page: 17 Chinese characters are 34 bytes.
    gLangId = "2052";
    IdentityInput in = fullInput();
    in.maker.text = QString(17, QChar(0x5317));
    EXPECT_FALSE(PlanIdentityWrite(baseFacts(1), in).refusal.isEmpty());
    // 16 characters of two bytes each are exactly 32 bytes, and the limit itself is still allowed.
    in.maker.text = QString(16, QChar(0x5317));
    EXPECT_TRUE(PlanIdentityWrite(baseFacts(1), in).refusal.isEmpty());
    // gLangId is a global, so it is put back by hand. The checks above are EXPECTs, which do not
    // leave the test early, so this line is reached even if one of them fails.
    gLangId = "1033";
}

TEST_F(IdentityPlans, ReadsByModelListAndGeneration) {
    // The order of the reads counts too, since the model name and the maker come first and a
    // failure there ends the reading.
    const struct {
        const char* name;
        std::function<void(IdentityFacts&)> facts;
        QStringList plan;
    } rows[] = {
        {"generation 1, every row",
         [](IdentityFacts& f) {
             // The same keys as in the generation 1 write, but in another order: the model name
             // (8) leads here, while the write begins with the head maker (258).
             f.generation = 1;
             f.screenType = f.screenNameKey = f.asset = true;
         },
         {"getkey 8", "getkey 258", "getkey 3", "getkey 6", "getkey 166", "getkey 476", "getkey 4",
          "getkey 11", "getkey 501"}},
        {"generation 2, swapped names",
         [](IdentityFacts& f) { f.swappedName = f.noHeadMaker = f.headModel = f.screenNameText = true; },
         {"getval printer", "getval company", "getval model", "getval lcd_model", "getval tph_model",
          "getval sw_ether", "getval sw_com"}},
        {"generation 2, fixed model: switches from the key mask",
         [](IdentityFacts& f) {
             // Reading and writing take opposite ways for a fixed model. The names are read as
             // text but written by key, and the switches are read from the mask under key 501 but
             // written as `setval sw_ether` and `setval sw_com`.
             f.fixedModel = true;
             f.printerNameFeature = false;
         },
         {"getval model", "getval company", "getval printer", "getkey 501"}},
        {"generation 2, short model",
         [](IdentityFacts& f) { f.shortModel = f.printerWord = true; },
         {"getval printer", "getval company", "getval model", "getval eth_switch", "getval sw_com"}},
        {"key identity under generation 2, model name not read, no printer-name row",
         [](IdentityFacts& f) {
             // Key identity overrides generation 2 for the maker, so it is read with `getkey 3`
             // and not `getval company`. With the model name, the printer name and both switches
             // gone, that is the only read left.
             f.keyIdentity = f.modelNameNotRead = true;
             f.printerNameFeature = false;
             f.noEthSwitch = f.noComSwitch = true;
         },
         {"getkey 3"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IdentityFacts f = baseFacts(2);
        r.facts(f);
        EXPECT_EQ(DescribeExchanges(PlanIdentityRead(f)), r.plan);
    }
    // Looks at the handling of the answers, which the command texts above do not show. Index 2 is
    // the printer name and index 3 the first switch.
    IdentityFacts f = baseFacts(2);
    f.shortModel = true;
    const QVector<IdentityExchange> plan = PlanIdentityRead(f);
    EXPECT_EQ(plan[2].dropLast, 4);
    EXPECT_TRUE(plan[3].lower);
    // The first two reads end the reading when they fail; the printer name does not. The dialog
    // tests below show both cases from the user's side.
    EXPECT_TRUE(plan[0].stopsRead && plan[1].stopsRead && !plan[2].stopsRead);
}

// ---- the dialog reading ----

TEST_F(IdentityDialog, AShortModelShowsThePrinterNameWithoutItsLastFourCharacters) {
    // The model must have the printer-name row, or the shortened name would have no place to
    // appear. Fixed models are left out because their plan reads other words.
    const QString model = modelWhere([](const QString& m) {
        return InRole("IdentityShortModel", m) && hasFeature(FTNNo_PrtModel_0, m) &&
               !InRole("IdentityFixedModel", m);
    });
    useIdentityModel(model, 2);
    const struct {
        QByteArray answer;
        QString shown;
    } rows[] = {{"ABCDEFGHI", "ABCDE"}, {"ABCDE", "A"}, {"ABCD", ""}, {"AB", ""}};
    // Nine characters leave five and five leave one. With exactly four nothing is left, and two
    // characters must also give an empty name instead of a negative length.
    for (const auto& r : rows) {
        printer.setText("model", r.answer);
        printer.clearFrames();
        // A new dialog for each answer, because the printer is read on FormShow and an entry added
        // for an earlier answer would otherwise still be in the list.
        TForm5 dlg;
        dlg.FormShow();
        // The reading runs on a worker, so the widgets hold the answers only once it has settled.
        ASSERT_TRUE(settled());
        EXPECT_EQ(combo(dlg, "ComboBox2")->currentText(), r.shown) << r.answer.constData();
        EXPECT_EQ(combo(dlg, "ComboBox1")->currentText(), "SIM Labels");
        EXPECT_EQ(lines(), QStringList({"getval printer", "getval company", "getval model",
                                        "getval eth_switch", "getval sw_com"}));
    }
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(IdentityDialog, TheModelNameIsFoundIgnoringCaseOtherListsCompareExactly) {
    useIdentityModel("SIM-200", 2);
    // "sim-200" is accepted as the answer SIM-200, so no entry is added and the spelling of the
    // file is shown. The maker file differs from its answer by case as well, but there the answer
    // becomes a second entry.
    app.write("PrinterList_ZHeadClose.txt", "sim-200\r\n\r\nOther\r\n");
    app.write("Manufacturer.txt", "sim labels\r\n");
    TForm5 dlg;
    dlg.FormShow();
    ASSERT_TRUE(settled());
    QComboBox* models = combo(dlg, "cmbZHeadClose");
    EXPECT_EQ(models->count(), 2) << "empty lines are left out";
    EXPECT_EQ(models->currentText(), "sim-200");
    QComboBox* makers = combo(dlg, "ComboBox1");
    EXPECT_EQ(makers->count(), 2);
    EXPECT_EQ(makers->currentText(), "SIM Labels") << "a new, selected entry";
    // Index 1 stands for on and 0 for off; the simulator answers Ethernet on and serial off here.
    EXPECT_EQ(dlg.EthIndex(), 1);
    EXPECT_EQ(dlg.ComIndex(), 0);
}

TEST_F(IdentityDialog, SilenceDisconnectOrGarbageAtTheFirstReadsStopTheReadingInBoundedTime) {
    useIdentityModel("SIM-200", 2);
    const struct {
        const char* name;
        QByteArray word;
        sim::Fault fault;
        QStringList frames;
    } rows[] = {
        {"silent model", "model", sim::Fault::silence(), {"getval model"}},
        {"garbled model", "model", sim::Fault::wrong("\x01\x02\xFF"), {"getval model"}},
        {"maker cut off", "company", sim::Fault::disconnect(), {"getval model", "getval company"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this, the fault of the previous row would still be in force: a silent `model`
        // would keep the third row from ever reaching `company`.
        printer.clearFaults();
        printer.setWordFault(r.word, r.fault);
        printer.clearFrames();
        rec.boxes.clear();
        rec.expect();
        TForm5 dlg;
        dlg.FormShow();
        ASSERT_TRUE(settled(60000)) << "the reading ends on its own";
        EXPECT_EQ(boxTexts(), QStringList{t("_Err_ReadData")});
        // The simulator records frames on its own time, so wait for the expected number before
        // comparing. The exact comparison that follows then shows that nothing was asked after the
        // failed read.
        ASSERT_TRUE(printer.waitForFrames(size_t(r.frames.size()), 20000));
        EXPECT_EQ(lines(), r.frames);
        EXPECT_EQ(dlg.EthIndex(), 0) << "the switches keep their first choice";
    }
}

TEST_F(IdentityDialogGen1, AReadFillsEveryRowAndKeepsTheAssetValuesOnce) {
    const QString model = modelWhere([](const QString& m) {
        return InRole("IdentityAsset", m) && hasFeature(FTNNo_PrtModel_0, m) &&
               !InRole("IdentityFixedModel", m);
    });
    useIdentityModel(model, 1);
    // Key 0x01F5 is 501. In the first byte, 0xFE, bit 0 is clear and bit 1 is set. The remaining
    // bits are ones to show that they do not affect the two switches.
    printer.setKey(0x01F5, QByteArray("\xFE\xFF\xFF\xFF", 4)); // serial on, Ethernet off
    // The second dialog reads the same values again, with the files of the first round in place.
    // The file checks after the loop would show a doubled line if a known value were added once
    // more.
    for (int round = 0; round < 2; ++round) {
        TForm5 dlg;
        dlg.FormShow();
        ASSERT_TRUE(settled());
        EXPECT_EQ(combo(dlg, "cmbZHeadClose")->currentText(), "SIM-200");
        EXPECT_EQ(combo(dlg, "ComboBox1")->currentText(), "SIM Labels");
        EXPECT_EQ(combo(dlg, "ComboBox2")->currentText(), "SIM Desk");
        EXPECT_EQ(combo(dlg, "cmbAssetNumber")->currentText(), "A-0001");
        EXPECT_EQ(combo(dlg, "cmbDeviceName")->currentText(), "Line 1");
        // The model is chosen by its asset role only, so it may or may not have a head maker row;
        // the dialog's own facts decide whether there is something to check.
        if (dlg.Facts().headMakerRow()) {
            EXPECT_EQ(combo(dlg, "ComboBox3")->currentText(), "SIM Heads");
        }
        EXPECT_EQ(dlg.EthIndex(), 0);
        EXPECT_EQ(dlg.ComIndex(), 1);
    }
    EXPECT_EQ(app.read("AssetNumber.txt"), QByteArray("A-0001\r\n"));
    EXPECT_EQ(app.read("DeviceName.txt"), QByteArray("Line 1\r\n"));
    EXPECT_TRUE(rec.boxes.empty());

    // A short key answer is no value: the reading stops there.
    printer.setKeyFault(0x0008, sim::Fault::shortAnswer(5));
    printer.clearFrames();
    rec.expect();
    TForm5 dlg;
    dlg.FormShow();
    ASSERT_TRUE(settled());
    EXPECT_EQ(boxTexts(), QStringList{t("_Err_ReadData")});
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    // Key 8 is the model name, the first read of the plan, so its failure leaves a single frame.
    EXPECT_EQ(lines(), QStringList{"getkey 8 1"});
}

TEST_F(IdentityDialog, TheReadingRunsOnAWorkerAndSetWaitsForIt) {
    // The last read meets a silent printer: the dialog is live while it waits.
    useIdentityModel("SIM-200", 2);
    printer.setWordFault("sw_com", sim::Fault::silence());
    TForm5 dlg;
    dlg.FormShow();
    EXPECT_TRUE(dlg.busy());
    EXPECT_FALSE(child<QWidget>(dlg, "btnIPOK")->isEnabled()) << "Set waits for the reading";
    bool ran = false, busyMeanwhile = false;
    // The queued call runs only when the event loop turns. If the reading blocked the window, the
    // call would come after its end and find busy() false, so the value is taken inside the call
    // and checked later.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            busyMeanwhile = dlg.busy();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(SpinUntil([&] { return ran; }));
    EXPECT_TRUE(busyMeanwhile) << "the window waited for the printer";
    ASSERT_TRUE(settled());
    EXPECT_TRUE(child<QWidget>(dlg, "btnIPOK")->isEnabled());
    EXPECT_EQ(combo(dlg, "ComboBox1")->currentText(), "SIM Labels");
    EXPECT_EQ(dlg.EthIndex(), 1);
    EXPECT_TRUE(rec.boxes.empty()) << "the switches' answers are not examined";
    // The port must be free again after the reading, even though its last answer never came.
    EXPECT_FALSE(PortHolder::instance().held());

    // Closing during the reading ends it: nothing is read after the close.
    printer.clearFrames();
    {
        TForm5 closing;
        closing.FormShow();
        closing.reject(); // returns at once; the dialog's end waits for the reading to stop
    }
    // Counted after the block, when the destructor has waited for the worker. From here on one
    // more frame would mean that a read outlived its dialog, so the wait for it has to time out.
    const size_t after = printer.frames().size();
    EXPECT_FALSE(printer.waitForFrames(after + 1, 300));
    EXPECT_FALSE(PortHolder::instance().held());
}

TEST_F(IdentityDialog, AFailedPrinterNameReadIsReportedAndTheReadingGoesOn) {
    // Leaves out the roles and features that would add, drop or reword a read, so that the
    // sequence after the printer name is exactly the two switches.
    const QString model = modelWhere([](const QString& m) {
        return hasFeature(FTNNo_PrtModel_0, m) && InRole("IdentityPrinterNameWord", m) &&
               !InRole("IdentityFixedModel", m) && !InRole("IdentityShortModel", m) &&
               !InRole("IdentityScreenType", m) && !InRole("IdentityScreenNameText", m) &&
               !InRole("IdentityAsset", m) && !hasFeature(FTNNo_SW_Eth_SupportStyle__01_IsN, m) &&
               !hasFeature(FTNNo_SW_Com_SupportStyle__01_IsN, m);
    });
    useIdentityModel(model, 2);
    printer.setWordFault("printer_name", sim::Fault::silence());
    rec.expect();
    TForm5 dlg;
    dlg.FormShow();
    ASSERT_TRUE(settled());
    EXPECT_EQ(boxTexts(), QStringList{t("_Err_ReadData")});
    // The first two frames are the model name and the maker. What matters is that both switches
    // are still asked for after the silent `printer_name`.
    EXPECT_EQ(lines().mid(2), QStringList({"getval printer_name", "getval sw_ether", "getval sw_com"}));
}

TEST_F(IdentityDialog, ChoosingAHeadCloseModelTurnsBothSwitchesOn) {
    useIdentityModel("SIM-200", 2);
    const QString headClose = FirstModel([](const QString& m) { return hasFeature(FTNNo_ZHeadClose, m); });
    const QString plain = FirstModel([](const QString& m) { return !hasFeature(FTNNo_ZHeadClose, m); });
    TForm5 dlg;
    QComboBox* models = combo(dlg, "cmbZHeadClose");
    // The dialog is never shown in this test, so no list is loaded from the printer; both names
    // are added by hand and the change handler is called directly.
    models->addItems({headClose, plain});
    models->setCurrentText(headClose);
    dlg.cmbZHeadCloseChange();
    EXPECT_EQ(dlg.EthIndex(), 1);
    EXPECT_EQ(dlg.ComIndex(), 1);
    models->setCurrentText(plain);
    dlg.cmbZHeadCloseChange();
    // Choosing a model without the feature sets both switches back to off; they do not keep the on
    // state of the model chosen before.
    EXPECT_EQ(dlg.EthIndex(), 0);
    EXPECT_EQ(dlg.ComIndex(), 0);
}

TEST_F(IdentityDialog, RowsFollowTheModel) {
    const QString fixed = modelWhere([](const QString& m) { return InRole("IdentityFixedModel", m); });
    useIdentityModel(fixed, 2);
    TForm5 dlg;
    // The dialog is not shown here, so isVisible() would be false for its children in either case.
    // isHidden() tells whether the row itself was hidden.
    EXPECT_TRUE(child<QWidget>(dlg, "cmbZHeadClose")->isHidden());
    EXPECT_TRUE(child<QWidget>(dlg, "txtSupport_PrtModelB")->isHidden());
    EXPECT_TRUE(child<QWidget>(dlg, "ComboBox3")->isHidden()) << "no head maker under generation 2";
    // Ticked and locked: the user cannot take the Ethernet switch out of a write, which fits the
    // plans, where the switches go out even with no row ticked.
    EXPECT_TRUE(child<QCheckBox>(dlg, "chkSW_Eth")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dlg, "chkSW_Eth")->isEnabled());

    const QString noSwitch =
        modelWhere([](const QString& m) { return hasFeature(FTNNo_SW_Eth_SupportStyle__01_IsN, m); });
    useIdentityModel(noSwitch, 1);
    TForm5 other;
    EXPECT_TRUE(child<QWidget>(other, "gpbSW_Eth")->isHidden());
    EXPECT_FALSE(child<QWidget>(other, "cmbZHeadClose")->isHidden());
    EXPECT_EQ(other.windowTitle(), t("lblSetPrinterParameters"));
}

TEST_F(IdentityDialog, EnteringAListReloadsItAndDropsTheChoice) {
    useIdentityModel("SIM-200", 2);
    TForm5 dlg;
    QComboBox* screens = combo(dlg, "ComboBox4");
    choose(screens, "From printer");
    dlg.ComboBox4Enter(); // no file: the list stays
    EXPECT_EQ(screens->currentText(), "From printer");
    // The empty line is dropped and the rest sorted, so S2, S1 becomes S1, S2. "From printer"
    // disappears because it is not in the file.
    app.write("ScreenName.txt", "\r\nS2\r\nS1\r\n");
    dlg.ComboBox4Enter();
    EXPECT_EQ(screens->count(), 2);
    EXPECT_EQ(screens->itemText(0), "S1");
    EXPECT_EQ(screens->currentIndex(), -1);

    // The same empty line that the screen names drop counts as one entry in the list of head
    // makers.
    app.write("HeadFactory.txt", "\r\n");
    dlg.ComboBox3Enter();
    EXPECT_EQ(combo(dlg, "ComboBox3")->count(), 1) << "the head makers show the empty line";

    rec.expect();
    // No maker is chosen yet, and printer names are kept per maker, so entering the list can only
    // ask for one.
    dlg.ComboBox2Enter();
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("选择打印机名称之前,请先选择厂家名称!")});
    app.write("PrinterList.ini", "[ACME]\r\nPL=\r\n");
    choose(combo(dlg, "ComboBox1"), "ACME");
    dlg.ComboBox1Change();
    EXPECT_EQ(combo(dlg, "ComboBox2")->count(), 1) << "an empty value is one empty entry";
    dlg.ComboBox2Enter();
    // The count is still the one box from before: with ACME chosen, entering the list no longer
    // asks for a maker.
    EXPECT_EQ(rec.boxes.size(), 1u);
}

TEST_F(IdentityDialog, EditButtonsOpenTheEditorOnTheirListAndReload) {
    useIdentityModel("SIM-200", 2);
    TForm5 dlg;
    choose(combo(dlg, "ComboBox1"), "ACME");
    std::vector<std::pair<PickListKind, QString>> opened;
    // Prepares the handler for the next dialog that opens: it types the entry, confirms and notes
    // which list was edited. The entry is captured by value because the handler runs after this
    // function has returned; a reference to the parameter would dangle.
    auto editorAdds = [&](const QString& entry) {
        rec.onDialog([&, entry](QDialog& d) {
            // The cast is to a reference, so a dialog of another type throws std::bad_cast instead
            // of being edited by mistake.
            auto& editor = dynamic_cast<TForm4&>(d);
            editor.FormShow();
            opened.emplace_back(editor.ListKind(), editor.windowTitle());
            editor.findChild<QLineEdit*>("Edit1")->setText(entry);
            editor.btnIPOKClick();
            return int(QDialog::Accepted);
        });
    };
    editorAdds("Ombrel");
    dlg.btnZHeadCloseClick();
    EXPECT_EQ(combo(dlg, "cmbZHeadClose")->itemText(0), "Ombrel");
    editorAdds("P1");
    dlg.Button3Click();
    EXPECT_EQ(combo(dlg, "ComboBox2")->itemText(0), "P1");
    editorAdds("Maker 2");
    dlg.Button1Click();
    // ACME was only chosen in the combo box and never stored as a maker, so the reload leaves
    // "Maker 2" alone. The maker choice goes with it, and the printer names are emptied too.
    EXPECT_EQ(combo(dlg, "ComboBox1")->count(), 1);
    EXPECT_EQ(combo(dlg, "ComboBox2")->count(), 0);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].first, PickListKind::ModelNames);
    EXPECT_EQ(opened[1].first, PickListKind::PrinterNames);
    EXPECT_EQ(opened[1].second, FillFirst(t("Lang_Tool_PickListTitle"), t("lblPrinterName")));
    EXPECT_EQ(opened[2].first, PickListKind::Makers);
    // Only the combo box was emptied. The name added while ACME was chosen is still stored under
    // that maker.
    EXPECT_EQ(PickLists::Current().printerNames("ACME"), QStringList{"P1"});
}

// The model name the printer gave stays in the list, and chosen, whatever an
// edit of the list file did: a Set after it writes that name, not nothing.
TEST_F(IdentityDialog, TheModelNameReadStaysChosenAfterTheListIsEdited) {
    useIdentityModel("SIM-200", 2);
    app.write("PrinterList_ZHeadClose.txt", "Other\r\n");
    TForm5 dlg;
    dlg.FormShow();
    ASSERT_TRUE(settled());
    QComboBox* models = combo(dlg, "cmbZHeadClose");
    const QString read = models->currentText();
    ASSERT_FALSE(read.isEmpty());
    ASSERT_NE(read, "Other");
    // Sorted, "Ombrel" comes before the name that was read and "Zeta" after it. The first moves
    // its position and the second does not, so keeping the choice by index would fail.
    for (const char* entry : {"Ombrel", "Zeta"}) {
        SCOPED_TRACE(entry);
        rec.onDialog([entry](QDialog& d) {
            auto& editor = dynamic_cast<TForm4&>(d);
            editor.FormShow();
            editor.findChild<QLineEdit*>("Edit1")->setText(entry);
            editor.btnIPOKClick();
            return int(QDialog::Accepted);
        });
        dlg.btnZHeadCloseClick();
        EXPECT_EQ(models->currentText(), read);
        EXPECT_GE(models->findText(read), 0);
        EXPECT_GE(models->findText(entry), 0);
        EXPECT_EQ(dlg.Input().modelName.text, read);
    }
    // The name that was read lives only in the combo box; the edits must not write it to the list
    // file.
    EXPECT_EQ(PickLists::Current().lines(PickListKind::ModelNames), QStringList({"Ombrel", "Other", "Zeta"}));
    EXPECT_TRUE(rec.boxes.empty());
}

// ---- the dialog writing ----

TEST_F(IdentityDialog, SetWritesTheTickedRowsSavesRestartsAndSaysSo) {
    useIdentityModel("SIM-200", 2);
    TForm5 dlg;
    choose(combo(dlg, "cmbZHeadClose"), "M-1");
    choose(combo(dlg, "ComboBox1"), "ACME");
    // chkPrtName belongs to the model name and CheckBox1 to the maker. The switches need no tick.
    tick(dlg, "chkPrtName");
    tick(dlg, "CheckBox1");
    dlg.SetEthIndex(1);
    dlg.SetComIndex(0);
    // A value that the write has to change, so the check for 0 below shows that the port state was
    // really updated.
    gPortOpen = -1;
    rec.expect();
    dlg.btnIPOKClick();
    ASSERT_TRUE(settled());
    // These are frames as the simulator names them, hence `do save_param_zone` where a plan is
    // described with `keydo`. The model name goes to the word `model`, as in the plan without a
    // printer-name row.
    EXPECT_EQ(lines(6), QStringList({"setval company ACME", "setval model M-1", "setval sw_ether on",
                                     "setval sw_com off", "do save_param_zone", "do reset_printer"}));
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("设置成功！")});
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
    EXPECT_TRUE(dlg.FSetDone);
    EXPECT_EQ(gPortOpen, 0);
    EXPECT_EQ(printer.text("company"), "ACME");
}

TEST_F(IdentityDialogGen1, KeysGoAsThirtyTwoBytesWithTheFactoryAccessByte) {
    // This gives the 0 that follows the key number in the expected `setkey` frames, and with it
    // the unlock that leads the write.
    gNotFactory = 0;
    useIdentityModel("SIM-200", 1);
    TForm5 dlg;
    choose(combo(dlg, "ComboBox1"), "ACME");
    tick(dlg, "CheckBox1");
    dlg.SetEthIndex(1);
    dlg.SetComIndex(1);
    rec.expect();
    dlg.btnIPOKClick();
    ASSERT_TRUE(settled());
    // ACME is 4 bytes, and 28 zero bytes fill it up to 32.
    const QString acme = "41 43 4d 45" + QString(" 00").repeated(28);
    EXPECT_EQ(lines(5), QStringList({"do unlock_para", "setkey 3 0 " + acme, "setkey 501 0 03 00 00 00",
                                     "do save_param_zone", "do reset_printer"}));
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("设置成功！")});
}

TEST_F(IdentityDialog, AWriteThatFailsSaysWhichValueAndIsNoSuccess) {
    useIdentityModel("SIM-200", 2);
    TForm5 dlg;
    choose(combo(dlg, "cmbZHeadClose"), "M-1");
    choose(combo(dlg, "ComboBox1"), "ACME");
    tick(dlg, "chkPrtName");
    tick(dlg, "CheckBox1");
    // The port is open on a line the printer has since dropped: the first write fails.
    {
        const UnnotedExchanges test;
        // Opens the port ahead of the dialog and has the simulator reset the connection when it
        // gets the ping. The program then still takes the port for open, so Set passes the opening
        // and fails on its first write.
        ASSERT_EQ(PrtPortOpen(gPortString), 0);
        printer.pushFault(sim::Fault::reset());
        const QByteArray ping("PING\r\n");
        ASSERT_EQ(PrtWriteData(reinterpret_cast<const uint8_t*>(ping.constData()), int(ping.size())), 0);
    }
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    ASSERT_TRUE(printer.waitConnectionsEnded(20000)); // the reset is sent
    // Removes the ping, so the check for no frames below sees only what Set sent.
    printer.clearFrames();
    rec.expect();
    dlg.btnIPOKClick();
    ASSERT_TRUE(settled());
    // The maker is the first value of the plan, so it is the one named; nothing after it is tried.
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("设置失败！") + "\r\n" + t("lblFactoryName")});
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(printer.frames().empty()) << lines().join(" | ").toStdString();
    EXPECT_TRUE(dlg.FSetDone) << "the port was open";
    EXPECT_EQ(gPortOpen, 0);
}

TEST_F(IdentityDialog, NoPortOrARefusedValueMeansNoTrafficAndNoRefresh) {
    const QString model = modelWhere(
        [](const QString& m) { return hasFeature(FTNNo_PrtModel_0, m) && !InRole("IdentityFixedModel", m); });
    useIdentityModel(model, 2);
    TForm5 dlg;
    // Taken after the dialog is built, so both attempts below are measured against the same
    // starting count.
    const int connections = printer.connectionsAccepted();
    tick(dlg, "CheckBox2"); // printer name ticked, none chosen
    rec.expect();
    dlg.btnIPOKClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("打印机名称不能为空！")});
    expectNoTraffic(connections);
    EXPECT_FALSE(dlg.FSetDone);

    // With the row unticked the empty name is no longer an obstacle, so the second attempt gets
    // past the check and fails at the port instead.
    tick(dlg, "CheckBox2", false);
    printer.setRefuseConnections(true);
    rec.boxes.clear();
    rec.expect();
    dlg.btnIPOKClick();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    // Only the start is compared, because the message may go on after the general text.
    EXPECT_TRUE(rec.boxes[0].text.startsWith(t("_Err_OpenPort"))) << rec.boxes[0].text.toStdString();
    expectNoTraffic(connections);
    EXPECT_FALSE(dlg.FSetDone);
}

// ---- the production-line button ----

TEST_F(IdentityDialog, TheButtonRefreshesTheWindowOnlyAfterAWrite) {
    useIdentityModel("SIM-200", 2);
    int refreshed = 0;
    FactoryIdentityControls controls;
    controls.refreshConnectionInfo = [&] { ++refreshed; };
    FactoryIdentity button(controls, nullptr);
    // The run without a write comes first, so the counter goes from 0 to 1; in the other order the
    // run without a write could not be checked against 0.
    for (const bool written : {false, true}) {
        pauses.clear();
        rec.onDialog([&](QDialog& d) {
            auto& form = dynamic_cast<TForm5&>(d);
            gPortOpen = -1; // held open for others meanwhile
            // FSetDone is how the dialog tells the button that it has written. The result code is
            // Accepted in both rounds, so the refresh must depend on this flag and not on the
            // code.
            form.FSetDone = written;
            return int(QDialog::Accepted);
        });
        button.Button9Click();
        // The button may still be at work when Button9Click returns, so the port, the counter and
        // the pauses are read only after busy() has ended.
        ASSERT_TRUE(SpinUntil([&] { return !button.busy(); }));
        EXPECT_EQ(gPortOpen, 0);
        EXPECT_EQ(refreshed, written ? 1 : 0);
        // The pause of 1000 belongs to the refresh after a write; without a write there must be
        // none.
        EXPECT_EQ(pauses, written ? std::vector<int>{1000} : std::vector<int>{});
    }
}

TEST_F(IdentityDialog, ASilentVersionQueryModelIsTakenForGenerationOne) {
    const QString model = FirstModel([](const QString& m) { return InRole("VersionQuery", m); });
    useIdentityModel(model, 2);
    FactoryIdentity button(FactoryIdentityControls{}, nullptr);
    // The dialog is turned away at once, since only the version query made by the button matters
    // here.
    rec.onDialog([](QDialog&) { return int(QDialog::Rejected); });
    button.Button9Click();
    ASSERT_TRUE(SpinUntil([&] { return !button.busy(); }));
    EXPECT_EQ(ProtocolGen, 2) << "the simulator answers V10";

    // The query now gets no answer. The generation must drop to 1, although it was 2 after the run
    // before.
    printer.setWordFault("printer_version", sim::Fault::silence());
    rec.onDialog([](QDialog&) { return int(QDialog::Rejected); });
    button.Button9Click();
    ASSERT_TRUE(SpinUntil([&] { return !button.busy(); }));
    EXPECT_EQ(ProtocolGen, 1);

    // Set back to 2 so that the 1 expected below can only come from the refused connection and is
    // not left over from the silent query.
    ProtocolGen = 2;
    printer.setRefuseConnections(true);
    rec.onDialog([](QDialog&) { return int(QDialog::Rejected); });
    button.Button9Click();
    ASSERT_TRUE(SpinUntil([&] { return !button.busy(); }));
    EXPECT_EQ(ProtocolGen, 1);
    EXPECT_TRUE(rec.boxes.empty()) << "the dialog reports the port, not the opener";
}
