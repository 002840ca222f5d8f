// The second settings page: its rows by model, its reader and writer against
// the simulator's frame log, and the rows on the offscreen window.
#include "WindowExchanges.h"
#include "ui_frm_SetTool.h"

#include "SettingsFixture.h"
#include "SimPageFixture.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/WindowFixture.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"
#include "settings/SecondPage.h"
#include "settings/SettingsPages.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The heads of the rows: which rows, in order.
QStringList heads(const Page2Layout& l) {
    QStringList out;
    // Every row must hold at least its head, because first() on an empty list is undefined.
    for (const QStringList& r : l.rows)
        out << r.first();
    return out;
}

// Builds the context the reader and the writer tests share: generation, roles, value lists and
// captions. The simulator tests need the lists filled, since a select is compared by its caption
// and a caption is turned back into a wire value on writing. Roles that are not passed stay out,
// so a test names exactly the model lists it is about.
SettingsContext page2Context(int generation, std::initializer_list<const char*> roles) {
    SettingsContext c = FixtureContext();
    c.generation = generation;
    Put(c, roles);
    // The value context is made from c, so the generation and the roles have to be in c before
    // this line and before the lists are filled.
    const ValueListContext v = FixtureValueContext(c);
    using Id = TValueLists::Id;
    // Gives a pointer into c.values, indexed by the enum value. The lists are therefore filled in
    // place in the context that is returned.
    auto l = [&](Id id) { return &c.values[size_t(id)]; };
    ValueLists::FillPrintModeList(v, l(Id::PrintMode));
    ValueLists::FillRibandList(v, l(Id::Riband));
    ValueLists::FillDetectionSwitchList(v, l(Id::DetectionSwitch));
    ValueLists::FillCutterRetreatList(v, l(Id::CutterRetreat));
    ValueLists::FillPositioningModeList(v, l(Id::PositioningMode));
    ValueLists::FillLabelSwitchList(v, l(Id::LabelSwitch));
    ValueLists::FillRepeatLastLabelList(v, l(Id::RepeatLastLabel));
    ValueLists::FillConnectTypeList(v, l(Id::ConnectType));
    ValueLists::FillSensorGearList(v, l(Id::SensorGear));
    // The captions are made up from the label names, as in "cap:lblRiband". A failure line or a
    // refused write can then be traced to its label without any language file. A label that a test
    // expects in such a line has to be in this list.
    for (const char* label :
         {"lblPrintMode", "lblRiband", "lbl2BuzzerVolume", "lbl2HorizontalOffset", "lbl2VerticalOffset",
          "lblCutterRetreat", "lblPositioningMode", "lblLabelSwitch", "lblRFIDMilleage", "lbl2PaperHeight",
          "lblRepeatLastLabel", "lbl2PrintHeight"})
        c.captions[label] = QStringLiteral("cap:%1").arg(QLatin1String(label));
    return c;
}

} // namespace

// Compares the heads as an ordered list with repeats, so a row that moves, doubles or drops out
// fails its case. Most cases put in one role to show what that role adds by itself; the pairs show
// that rows of several roles are appended and not merged, as with CheckBox5 appearing twice.
TEST(SecondPageLayout, RowsFollowTheModelListsAndTheGeneration) {
    struct Case {
        const char* what;
        int generation;
        std::initializer_list<const char*> roles;
        QStringList heads;
    };
    // These six rows are the base of two cases. With the print height role the same six come first
    // and CheckBox6 and CheckBox11 follow, which pins that height rows go at the end.
    const QStringList reduced = {"chkPrintMode", "chkRiband", "CheckBox1",
                                 "CheckBox2",    "CheckBox3", "CheckBox4"};
    // An empty list of heads means the role gives no row at that generation. Several roles appear
    // at the generation where they count and again at the one where they do not: CutterRetreatKey
    // and PageWidthKey give nothing at generation 2, and Gen1Offset gives two rows at 1 and none
    // at 2.
    const Case cases[] = {
        {"no list", 1, {}, {}},
        {"reduced, generation 1", 1, {SpRole::ReducedSettings}, reduced},
        {"reduced with print height",
         1,
         {SpRole::ReducedSettings, SpRole::PrintHeight},
         reduced + QStringList{"CheckBox6", "CheckBox11"}},
        {"serial number", 2, {SpRole::SerialNumber}, {"CheckBox14", "CheckBox3", "CheckBox14", "CheckBox15"}},
        {"text cutter type",
         2,
         {SpRole::TextCutterType},
         {"CheckBox3", "CheckBox4", "CheckBox19", "CheckBox24", "CheckBox25"}},
        {"cutter retreat by text, placed twice at generation 2",
         2,
         {SpRole::CutterRetreatText},
         {"CheckBox10", "CheckBox10"}},
        {"cutter retreat by text, once at generation 1", 1, {SpRole::CutterRetreatText}, {"CheckBox10"}},
        {"cutter retreat by key needs generation 1", 2, {SpRole::CutterRetreatKey}, {}},
        {"labeller at generation 2", 2, {SpRole::Labeller}, {"CheckBox17", "CheckBox23"}},
        {"page width by text and by key",
         1,
         {SpRole::PageWidthText1, SpRole::PageWidthKey},
         {"CheckBox5", "CheckBox5"}},
        {"page width by key needs generation 1", 2, {SpRole::PageWidthKey}, {}},
        {"generation-1 offsets", 1, {SpRole::Gen1Offset}, {"CheckBox3", "CheckBox4"}},
        {"generation-1 offsets at generation 2", 2, {SpRole::Gen1Offset}, {}},
        {"QR code", 1, {SpRole::QrCode}, {"CheckBox21", "CheckBox22"}},
        {"sensor gear", 2, {SpRole::SensorGear}, {"CheckBox26", "CheckBox27"}},
        {"second offset key", 2, {SpRole::SecondOffsetKey}, {"CheckBox3", "CheckBox14"}},
    };
    for (const Case& k : cases) {
        // A fresh context for each case keeps the roles of one case from adding rows to the next.
        SettingsContext c = FixtureContext();
        c.generation = k.generation;
        Put(c, k.roles);
        // EXPECT and not ASSERT, so one wrong case does not hide the others; the case's text tells
        // which one failed.
        EXPECT_EQ(heads(SecondPageLayout(c)), k.heads) << k.what;
    }
}

// Puts a model in two lists at once to see whose label texts end up last. Together the two give
// four pairs of label and text key, and the final pair shows which text the vertical offset label
// is left with.
TEST(SecondPageLayout, OffsetLabelsTakeTheTextsOfTheLastMatchingLayout) {
    SettingsContext c = FixtureContext();
    Put(c, {SpRole::TextCutterType, SpRole::SerialNumber});
    const Page2Layout l = SecondPageLayout(c);
    // The size has to be asserted first, because back() on an empty list is undefined.
    ASSERT_EQ(l.labelTexts.size(), 4u);
    EXPECT_EQ(l.labelTexts.back(),
              std::make_pair(QString("lbl2VerticalOffset"), QString("lblVerticalOffset")));
    // The customer code only in factory mode.
    SettingsContext r = FixtureContext();
    Put(r, {SpRole::ReducedSettings, SpRole::RfidMileage});
    EXPECT_FALSE(heads(SecondPageLayout(r)).contains("chkCustomerCode"));
    // Only the factory setting changes between the two checks, so the extra row can come from
    // nothing else.
    r.factory = true;
    EXPECT_TRUE(heads(SecondPageLayout(r)).contains("chkCustomerCode"));
}

namespace {

// Runs the page's reader and writer straight against the simulator, with no window. Each test
// starts the simulator with a settings profile, builds a context, and compares the simulator's log
// with the exact exchanges it expects.
class SecondPageSim : public SimPageTest {
protected:
    // Sends a plan and leaves only its frames in the log, since the reads made earlier in the test
    // are cleared first. The caller passes the number of frames it expects; 0 skips the wait. A
    // shortfall is not reported here but shows when the caller compares the log. A plan with a
    // refused write does not belong here, because the tally must come out with nothing unwritten.
    void send(const WirePlan& plan, size_t frames) {
        printer->clearFrames();
        WriteTally w;
        SendWirePlan(plan, w);
        EXPECT_TRUE(w.clean()) << w.notWritten().join(",").toStdString();
        // Writes may still be on their way when the sender returns, so the log is complete only
        // after this wait.
        if (frames) printer->waitForFrames(frames, 20000);
    }
    // Ticks the write flags these tests use, so that a field missing from a plan is missing for
    // another reason than its flag. Fields without a flag are governed by known instead, which
    // this form leaves empty.
    static Page2Form allFlags() {
        Page2Form f;
        for (const char* n : {"chkPrintMode", "chkRiband", "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                              "CheckBox5", "CheckBox10", "CheckBox11", "CheckBox13"})
            f.flags[n] = true;
        return f;
    }
};

} // namespace

// The read count has to come to 22 even when the model is in no list and nothing is asked. The
// count therefore follows the page's fields and not the exchanges made.
TEST_F(SecondPageSim, EveryModelCountsTwentyTwoAndAModelInNoListAsksNothing) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    for (int gen : {1, 2}) {
        // The counter is global and adds up over reads; without this reset the second generation
        // would end at 44.
        gParamReadCount = 0;
        const SettingsContext c = page2Context(gen, {});
        ReadTally tally(" read error");
        const Page2Values v = ReadPage2Values(c, tally);
        // The result is -1 when the page was read without a failure that counts, and 0 when such a
        // field failed.
        EXPECT_EQ(v.result, -1);
        EXPECT_EQ(gParamReadCount.load(), 22);
        EXPECT_TRUE(v.texts.isEmpty() && v.selects.isEmpty());
        // Flags and texts are both filled in, so an empty plan can be due only to the model's
        // missing roles.
        Page2Form f = allFlags();
        f.texts = {{"txt2HorizontalOffset", "3"}, {"txt2PageWidth", "50"}};
        EXPECT_TRUE(Page2WritePlan(f, c).empty());
    }
    // Checked after the loop, so it covers both generations: neither the reads nor the plans
    // reached the printer.
    EXPECT_TRUE(log().isEmpty()) << log().join(" | ").toStdString();
}

// Follows one model through a whole round: read by key, show as captions and signed numbers, write
// back, then leave out two unflagged fields. The values are chosen so that each conversion is seen
// in both directions.
TEST_F(SecondPageSim, ReducedModelAtGenerationOneReadsAndWritesByKeyWithSignedOffsets) {
    start(1, sim::SettingsProfile::Gen1);
    const SettingsContext c = page2Context(1, {SpRole::ReducedSettings});
    ReadTally tally(" read error");
    const Page2Values v = ReadPage2Values(c, tally);
    EXPECT_EQ(v.result, -1);
    // Seven keys for six rows, in the order the page asks. The whole log is compared, so an added
    // or reordered read fails here.
    EXPECT_EQ(log(), QStringList({"getkey 0x139", "getkey 0x1BC", "getkey 0xF2", "getkey 0xCB",
                                  "getkey 0x194", "getkey 0x13C", "getkey 0x13B"}));
    // The word 0xFFFB is 65531; from 32768 up, 65536 is taken off, which gives -5. The vertical
    // offset of 7 is below that limit and stays as it is.
    EXPECT_EQ(v.texts.value("txt2HorizontalOffset"), "-5") << "0xFFFB is a signed word";
    EXPECT_EQ(v.texts.value("txt2VerticalOffset"), "7");
    EXPECT_EQ(v.texts.value("txtl2Density"), "8");
    // A select carries the caption from the list and not the printer's answer, so the raw "1" is
    // looked up here too.
    EXPECT_EQ(v.selects.value("cmbPrintMode"), CaptionIn(c, TValueLists::PrintMode, "1"));

    Page2Form f = allFlags();
    // Reuses the caption that was just read, so the print mode makes the full way from key value
    // to caption and back to 1. The detection switch gets a caption that has no entry and the
    // buzzer an empty text, to show that both drop out quietly instead of being refused.
    f.texts = {{"cmbPrintMode", v.selects.value("cmbPrintMode")},
               {"cmbRiband", CaptionIn(c, TValueLists::Riband, "0")},
               {"cmbDetectionSwitch", "not in the list"},
               {"txtl2Density", "3"},
               {"txt2BuzzerVolume", ""},
               {"txt2HorizontalOffset", "-5"},
               {"txt2VerticalOffset", "12"}};
    // Seven fields are filled in and two of them send nothing, which leaves 5 frames. The offset
    // -5 goes out as 65536 - 5 = 65531.
    send(Page2WritePlan(f, c), 5);
    EXPECT_EQ(log(), QStringList({"setkey 0x139=1", "setkey 0x1BC=0", "setkey 0xCB=3", "setkey 0x13C=65531",
                                  "setkey 0x13B=12"}))
        << "a caption not in its list and an empty edit send nothing";
    // Clears the flags of the horizontal offset (key 0x13C) and of the ribbon (key 0x1BC). Only
    // the plan is examined afterwards, so nothing more is sent.
    f.flags["CheckBox3"] = f.flags["chkRiband"] = false;
    const WirePlan unflagged = Page2WritePlan(f, c);
    for (const WireOp& op : unflagged)
        EXPECT_TRUE(op.id != 0x13C && op.id != 0x1BC) << op.id;
}

// Silences one key at a time and looks at two separate outcomes: whether the page's result turns
// to 0, and whether a line is added to the failure text. The two do not go together, so a change
// to one must not be assumed to carry the other with it.
TEST_F(SecondPageSim, FailedReadsCountOnlyForTheFieldsThatFailThePage) {
    start(1, sim::SettingsProfile::Gen1);
    const SettingsContext c = page2Context(1, {SpRole::ReducedSettings});
    struct Case {
        uint16_t id;
        int result;
        const char* line; // nullptr: silent
    };
    // The buzzer fails the page and is reported, the print mode is reported but leaves the result
    // at -1, and the density and the horizontal offset fail without a trace in either.
    const Case cases[] = {{0x194, 0, "cap:lbl2BuzzerVolume"},
                          {0x139, -1, "cap:lblPrintMode"},
                          {0xCB, -1, nullptr},
                          {0x13C, -1, nullptr}};
    for (const Case& k : cases) {
        printer->setKeyFault(k.id, sim::Fault::silence());
        // The failure text is global and would still hold the line of the case before.
        gParamReadFailText.set({});
        ReadTally tally(" read error");
        const Page2Values v = ReadPage2Values(c, tally);
        EXPECT_EQ(v.result, k.result) << k.id;
        // A line is the field's caption, then the ending given to the tally, then a line break, as
        // in "cap:lblPrintMode read error\r\n".
        EXPECT_EQ(gParamReadFailText.get(), k.line ? QString(k.line) + " read error\r\n" : QString()) << k.id;
        // Lifts the silence again, so the next case has one silent key and not two.
        printer->clearFaults();
    }
}

// Offsets of this model go by text word, where a negative number travels as its 16-bit complement.
// The test reads such values, writes them back, and mixes in a depth that goes by key although the
// printer speaks text.
TEST_F(SecondPageSim, DemoStarAnswersAboveTenThousandAreNegativeAndNegativesGoOutAsComplements) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = page2Context(2, {SpRole::TextCutterType});
    ReadTally tally(" read error");
    const Page2Values v = ReadPage2Values(c, tally);
    // The answer 65531 is above 10000, so 65536 is taken off and -5 is shown; the answer 12 is
    // below and is shown unchanged.
    EXPECT_EQ(v.texts.value("txt2HorizontalOffset"), "-5") << "65531";
    EXPECT_EQ(v.texts.value("txt2VerticalOffset"), "12");
    EXPECT_EQ(v.texts.value("txtBlackMarkDetectDepth"), "-10") << "signed word by key on a text printer";
    EXPECT_EQ(v.texts.value("txtLabelDetectDepth"), "12");

    Page2Form f = allFlags();
    // One value to convert, one out of range and one that is not yet known. The first two give an
    // operation each; the depth gives none, although it has a text.
    f.texts = {
        {"txt2HorizontalOffset", "-5"}, {"txt2VerticalOffset", "40000"}, {"txtLabelDetectDepth", "-3"}};
    const WirePlan plan = Page2WritePlan(f, c);
    // Asserted because the next lines index into the plan.
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].word, "demo_star_x");
    EXPECT_EQ(plan[0].text, "65531");
    // A value out of range does not vanish from the plan: it keeps its place as a refused
    // operation with the field's caption, so the sender can name what was not written.
    EXPECT_EQ(plan[1].kind, WireOp::Kind::Refused) << "outside -32768..32767";
    EXPECT_EQ(plan[1].caption, "cap:lbl2VerticalOffset");
    // The depth has no flag: it goes out once known.
    f.texts["txt2VerticalOffset"] = "";
    // With the vertical offset emptied its refused operation is gone, which the helper needs for a
    // clean tally. Two writes remain: the horizontal offset by word, and the depth by key as 65536
    // - 3 = 65533.
    f.known = {"txtLabelDetectDepth"};
    send(Page2WritePlan(f, c), 2);
    EXPECT_EQ(log(), QStringList({"setval demo_star_x 65531", "setkey 0x10B=65533"}));
}

// A generation 2 model with this role mixes both ways of talking: the positioning mode stays on
// key 0x120 while the label switch uses a text word. Both reading and writing have to keep that
// split.
TEST_F(SecondPageSim, ALabellerAtGenerationTwoKeepsItsPositioningModeByKey) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = page2Context(2, {SpRole::Labeller});
    ReadTally tally(" read error");
    const Page2Values v = ReadPage2Values(c, tally);
    EXPECT_EQ(log(), QStringList({"getkey 0x120", "getval labeller_enable"}));
    EXPECT_EQ(v.selects.value("cmbPositioningMode"), CaptionIn(c, TValueLists::PositioningMode, "1"));
    EXPECT_EQ(v.selects.value("cmbLabelSwitch"), CaptionIn(c, TValueLists::LabelSwitch, "on"));

    Page2Form f; // no flags: these fields have none
    f.texts = {{"cmbPositioningMode", CaptionIn(c, TValueLists::PositioningMode, "2")},
               {"cmbLabelSwitch", CaptionIn(c, TValueLists::LabelSwitch, "off")}};
    EXPECT_TRUE(Page2WritePlan(f, c).empty()) << "neither read nor chosen since the layout";
    // These fields have no flag to tick, so being listed as known is what lets them out. The same
    // texts gave an empty plan one step earlier.
    f.known = {"cmbPositioningMode", "cmbLabelSwitch"};
    send(Page2WritePlan(f, c), 2);
    EXPECT_EQ(log(), QStringList({"setkey 0x120=2", "setval labeller_enable off"}));
}

// Reads the page twice, first with good answers and then with two different troubles at once: an
// answer that fits no entry and a word that gets no answer. Only the second may fail the page.
TEST_F(SecondPageSim, SerialNumberModelReadsItsWordsAndAFailedPaperHeightFailsThePage) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = page2Context(2, {SpRole::SerialNumber});
    ReadTally tally(" read error");
    Page2Values v = ReadPage2Values(c, tally);
    EXPECT_EQ(v.result, -1);
    // At 203 dpi the page counts 8 dots to the millimetre, so 400 / 8 = 50.
    EXPECT_EQ(v.texts.value("txt2PaperHeight"), "50") << "400 dots at 203 dpi";
    EXPECT_EQ(v.texts.value("txt2HorizontalOffset"), "16");
    EXPECT_EQ(v.texts.value("txt2VerticalOffset"), "-8");
    EXPECT_EQ(v.selects.value("cmblRepeatLastLabel"), CaptionIn(c, TValueLists::RepeatLastLabel, "on"));
    printer->setText("print_last_label", "maybe");
    printer->setWordFault("paper_height", sim::Fault::silence());
    // Clears what earlier reads left in the global text, so the comparison below sees one line
    // only.
    gParamReadFailText.set({});
    ReadTally again(" read error");
    v = ReadPage2Values(c, again);
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(gParamReadFailText.get(), "cap:lbl2PaperHeight read error\r\n");
    // The key has to be present with an empty value. That tells "read, but not in the list" apart
    // from "not read", and the window clears its selection only for the first.
    EXPECT_TRUE(v.selects.contains("cmblRepeatLastLabel"));
    EXPECT_EQ(v.selects.value("cmblRepeatLastLabel"), "") << "an answer not in the list selects nothing";
}

// The height has its own plan, apart from the page's other fields, because it is sent by its own
// button. Flag and generation 1 are both required.
TEST(SecondPageHeight, PrintHeightGoesOutOnlyAtGenerationOneWithItsFlag) {
    SettingsContext c = page2Context(1, {SpRole::PrintHeight});
    WirePlan plan = Page2HeightPlan("10", true, c);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].word, "print_height");
    EXPECT_EQ(plan[0].text, "80") << "10 mm at 203 dpi";
    EXPECT_TRUE(Page2HeightPlan("10", false, c).empty());
    // A text that is no number gives a refused operation and not an empty plan, so the caller can
    // tell bad input from nothing to send.
    EXPECT_EQ(Page2HeightPlan("x", true, c).at(0).kind, WireOp::Kind::Refused);
    // The role, the flag and the text stay as they were, so the generation alone empties the plan.
    c.generation = 2;
    EXPECT_TRUE(Page2HeightPlan("10", true, c).empty()) << "a text command, yet generation 1 only";
}

namespace {

// Drives the page on the real window: a test picks a model, has the tab laid out, and then looks
// at the controls or presses the button.
class SecondPageWindow : public WindowTest {
protected:
    SettingsPages& pages() { return *window->settingsPages; }
    QWidget* tab() { return window->findChild<QWidget*>(QStringLiteral("tabComSet2")); }
    // Lists the controls the layout left showing. isHidden() looks at a control's own state, while
    // isVisible() would also be false whenever the tab or the window is not on screen. Only direct
    // children count, so the inner parts of a combo box do not add to the number.
    QList<QWidget*> shown() {
        QList<QWidget*> out;
        for (QWidget* w : tab()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isHidden()) out << w;
        return out;
    }
    // Makes the model current and lays the page out for it. The generation is set after the pick
    // and right before the layout, so the layout works with the value asked for. A failed ASSERT
    // here leaves this helper only; the test itself goes on.
    void choose(const QString& model, int generation) {
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        gQarnVar->SetPrtModelName(model);
        ProtocolGen = generation;
        pages().BuildBasicSettings2Page();
    }
    // A model of the role in no other list the page looks at.
    static QString onlyIn(const char* role) {
        // Kept by hand: a list that the page begins to look at has to be added here, or a picked
        // model may bring rows the test does not expect. The role asked for may be in the table,
        // since the loop skips it. For "SecondPage", which is not in it, every entry has to be
        // free of the model.
        static const char* others[] = {SpRole::ReducedSettings,
                                       SpRole::TextCutterType,
                                       SpRole::SecondKeyLayout,
                                       SpRole::PageWidthText1,
                                       SpRole::PageWidthText2,
                                       SpRole::PageWidthKey,
                                       SpRole::SerialNumber,
                                       SpRole::CutterChoice,
                                       SpRole::SecondOffsetKey,
                                       SpRole::Gen1Offset,
                                       SpRole::OffsetInUnits,
                                       SpRole::CutterRetreatKey,
                                       SpRole::CutterRetreatText,
                                       SpRole::HeatTime,
                                       "ConnectType",
                                       SpRole::QrCode,
                                       SpRole::SensorGear,
                                       SpRole::Labeller,
                                       SpRole::PrintHeight,
                                       SpRole::RfidMileage};
        for (const QString& m : ListModels(LocalModelList(role))) {
            bool alone = true;
            // qstrcmp compares the texts; comparing the pointers would not reliably recognise the
            // role's own entry.
            for (const char* o : others)
                if (qstrcmp(o, role) != 0 && ModelInList(m, LocalModelList(o))) alone = false;
            if (alone) return m;
        }
        // No model stands alone in this role. The empty name makes the ASSERT in choose() fail.
        return {};
    }
};

} // namespace

// Lays out two models one after the other in the same window. The second has to end with nothing
// showing, which proves that a layout also hides the rows of the one before.
TEST_F(SecondPageWindow, AReducedModelAtGenerationOneGetsSixRowsAndAModelInNoListAnEmptyTab) {
    choose(onlyIn(SpRole::ReducedSettings), 1);
    // One line for each row: its label, its input and its unit label. The two selects have no
    // unit, so their third name is null and is skipped.
    const char* rows[][3] = {{"lblPrintMode", "cmbPrintMode", nullptr},
                             {"lblRiband", "cmbRiband", nullptr},
                             {"lbl2Density", "txtl2Density", "Label24"},
                             {"lbl2BuzzerVolume", "txt2BuzzerVolume", "Label28"},
                             {"lbl2HorizontalOffset", "txt2HorizontalOffset", "Label30"},
                             {"lbl2VerticalOffset", "txt2VerticalOffset", "Label32"}};
    int count = 0;
    for (int n = 0; n < 6; ++n)
        for (int i = 0; i < 3; ++i) {
            if (!rows[n][i]) continue;
            QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(rows[n][i]));
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->isHidden()) << rows[n][i];
            // The three columns start at x 18, 222 and 331, and the rows are 25 apart from y 10.
            // The density label, in row 2, therefore stands at (18, 60).
            EXPECT_EQ(w->pos(), QPoint(i == 0 ? 18 : i == 1 ? 222 : 331, 10 + 25 * n)) << rows[n][i];
            ++count;
        }
    // Two rows of two controls and four rows of three make 16. An equal number means nothing else
    // on the tab is showing.
    EXPECT_EQ(shown().size(), count) << "heads and every other control hidden";
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("chkPrintMode"))->isHidden());

    choose(onlyIn("SecondPage"), 2);
    QStringList left;
    for (QWidget* w : shown())
        left << w->objectName();
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
}

// A field without a flag may be written only after it was read or chosen. Here values are applied
// as if read, one write goes out, and a new layout then has to block the same write again.
TEST_F(SecondPageWindow, ReadValuesCountAsKnownAndAModelChangeForgetsThem) {
    AllowWindowThreadExchanges(
        "the test writes the page on its own thread through the page's window-side call");
    choose(onlyIn(SpRole::TextCutterType), 2);
    Page2Values v;
    v.texts["txtLabelDetectDepth"] = "7";
    // An empty select must clear the choice, so the combo box ends at index -1.
    v.selects["cmbRotation"] = "";
    pages().ApplyPage2Values(v);
    auto* depth = window->findChild<QLineEdit*>(QStringLiteral("txtLabelDetectDepth"));
    EXPECT_EQ(depth->text(), "7");
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("cmbRotation"))->currentIndex(), -1);
    // Known now: a write sends it.
    gPortString = printer.portString();
    // The printer library's handle is global to the process, so it is created only when an earlier
    // test has not done so.
    if (!gPrinterHandle.load()) {
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    }
    ASSERT_TRUE(OpenCurrentPort());
    WriteTally tally;
    pages().WritePage2(tally);
    EXPECT_TRUE(tally.clean());
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(printer.frames().back().id, 0x10B);
    // Picks the same model again. The edit may keep its "7", but the layout forgets that it was
    // known, so the second write has nothing to send.
    choose(onlyIn(SpRole::TextCutterType), 2);
    printer.clearFrames();
    WriteTally after;
    pages().WritePage2(after);
    ClosePort();
    EXPECT_TRUE(printer.frames().empty()) << "the same edit text is not written after a new layout";
}

// Goes through the button's four outcomes on one window: sent, held back by the flag, held back by
// the generation, and sent once the generation allows it. The message box has to tell success only
// in the two cases where a frame reached the printer.
TEST_F(SecondPageWindow, PrintHeightButtonReportsSuccessOnlyAfterTheHeightWentOut) {
    const QString model = onlyIn(SpRole::PrintHeight);
    ASSERT_FALSE(model.isEmpty());
    SetCurrentPortString(printer.portString());
    choose(model, 1);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("page2BtnHeight"));
    EXPECT_TRUE(button->isEnabled());
    window->findChild<QLineEdit*>(QStringLiteral("txt2PrintHeight"))->setText("10");
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox11"))->setChecked(true);
    rec.boxes.clear();
    printer.clearFrames();
    button->click();
    // The click's work has to be over before the boxes and frames are looked at.
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(printer.frames().back().word, "print_height");
    // Asserted because the next line takes the first argument.
    ASSERT_EQ(printer.frames().back().args.size(), 1);
    EXPECT_EQ(printer.frames().back().args[0], "80") << "10 mm at 203 dpi";
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
    EXPECT_TRUE(button->isEnabled());

    // Nothing can go out without the flag: no success.
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox11"))->setChecked(false);
    rec.boxes.clear();
    printer.clearFrames();
    button->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(printer.frames().empty());

    // Laid out at generation 2, where nothing goes out: refused without the port.
    choose(model, 2);
    // Flag and height are filled in again, so the generation is the only reason left for a
    // refusal.
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox11"))->setChecked(true);
    window->findChild<QLineEdit*>(QStringLiteral("txt2PrintHeight"))->setText("10");
    rec.boxes.clear();
    printer.clearFrames();
    button->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(printer.frames().empty());
    EXPECT_TRUE(button->isEnabled());
    // A generation-1 printer learned after that layout takes the height.
    ProtocolGen = 1;
    // The page is not laid out again and only the global generation has changed, so the button has
    // to look at it when it is pressed and not keep the one from the layout.
    rec.boxes.clear();
    button->click();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(printer.frames().back().word, "print_height");
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
}

// The limits 0 and 165 both belong to the range. A refused value must not even cause a connection,
// so the test counts the connections besides the frames.
TEST_F(SecondPageWindow, PrintHeightOutsideItsRangeIsRefusedBeforeThePortOpens) {
    const QString model = onlyIn(SpRole::PrintHeight);
    ASSERT_FALSE(model.isEmpty());
    SetCurrentPortString(printer.portString());
    choose(model, 1);
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox11"))->setChecked(true);
    // The refusal is put together from the language file in the same way as the page does it, so
    // the test holds in whatever language is loaded.
    const QString refused = FormatLangText(GetLangText(gLangFileName, gLangId, "Lang_Word_ValueTakes"),
                                           {pages().Context().caption("lbl2PrintHeight"), "0", "165"});
    // 165 is the highest value that goes out, as 165 * 8 = 1320 dots, and 166 is the first one
    // refused. 0 is sent as a real height, while an empty edit is refused and not taken as 0.
    const struct {
        const char* typed;
        const char* sent; // nullptr: refused
    } rows[] = {{"166", nullptr}, {"", nullptr}, {"999", nullptr}, {"165", "1320"}, {"0", "0"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        window->findChild<QLineEdit*>(QStringLiteral("txt2PrintHeight"))
            ->setText(QString::fromLatin1(r.typed));
        // Taken anew for each row, because the accepted rows open connections of their own and
        // raise the count.
        const int before = printer.connectionsAccepted();
        rec.boxes.clear();
        printer.clearFrames();
        window->findChild<QPushButton*>(QStringLiteral("page2BtnHeight"))->click();
        ASSERT_TRUE(settled());
        ASSERT_EQ(rec.boxes.size(), 1u);
        if (!r.sent) {
            EXPECT_EQ(rec.boxes[0].text, refused);
            EXPECT_EQ(printer.connectionsAccepted(), before) << "no connection at all";
            EXPECT_TRUE(printer.frames().empty());
            continue;
        }
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
        ASSERT_TRUE(printer.waitForFrames(1, 2000));
        EXPECT_EQ(printer.frames().back().word, "print_height");
        ASSERT_EQ(printer.frames().back().args.size(), 1);
        EXPECT_EQ(printer.frames().back().args[0], r.sent);
    }
}
