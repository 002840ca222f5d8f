// The ZPL and DPL pages' readers and writers against the simulator's frame log.
#include "SettingsFixture.h"
#include "SimPageFixture.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"
#include "settings/WirePlan.h"
#include "settings/ZplDplPage.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Checks the ZPL and DPL pages' readers and writers for both printer generations. The fixture
// supplies a context whose captions tell the fields apart and a ZPL form with its four fields
// flagged for writing. Reader cases start the simulator, read into a values struct and compare it,
// the read counter and the frame log. Writer cases build a WirePlan from a form and the context,
// then either inspect its operations or send it and compare the frames. The plain tests further
// down need no printer, since planning and refusing happen before anything is sent.
class ZplDpl : public SimPageTest {
protected:
    static SettingsContext context(int generation) {
        SettingsContext c = FixtureContext();
        c.generation = generation;
        for (const char* l : {"lblZPrintWidth", "lblZControlPrefix", "lblZFormatPrefix", "lblZDelimiterChar",
                              "lblDLabelWidth", "lblDControlCodes"})
            c.captions[l] = QStringLiteral("cap:%1").arg(QLatin1String(l));
        // The value context is built from c only once the generation and captions are in place.
        // The DPL writer case later looks up a control-codes caption in c, so the list has to be
        // filled here.
        const ValueListContext v = FixtureValueContext(c);
        ValueLists::FillDControlCodesList(v, &c.values[size_t(TValueLists::DControlCodes)]);
        return c;
    }
    // The blanks around the tilde make a trimmed prefix distinguishable from an untrimmed one, and
    // a width of 100 goes out as 800 in both generations.
    static ZplForm zplForm() {
        ZplForm f{"100", " ~ ", "^", ",", {}};
        for (const char* n : {"chkRwFlag_ZplZPrintWidth", "chkRwFlag_ZplZControlPrefix",
                              "chkRwFlag_ZplZFormatPrefix", "chkRwFlag_ZplZDelimiterChar"})
            f.flags[n] = true;
        return f;
    }
};

} // namespace

TEST_F(ZplDpl, SecondListModelCountsFourAsksNothingAndSendsNothing) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = context(2);
    c.secondListModel = true;
    ReadTally tally(" read error");
    const ZplValues v = ReadZplValues(c, tally);
    EXPECT_EQ(v.result, -1);
    EXPECT_EQ(gParamReadCount.load(), 4);
    WriteTally w;
    SendWirePlan(ZplWritePlan(zplForm(), c), w);
    // Checked once, after both the read and the write, so an empty log covers the two together.
    EXPECT_TRUE(log().isEmpty()) << log().join(" | ").toStdString();
}

TEST_F(ZplDpl, TextPrinterReadsTheFourWordsAndWritesPrefixesUntrimmedAndLowerCased) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    const SettingsContext c = context(2);
    ReadTally tally(" read error");
    const ZplValues v = ReadZplValues(c, tally);
    EXPECT_EQ(v.result, -1);
    // At about eight dots to the unit 812 dots come to roughly 101.5, so the expected 101 means
    // the fraction is cut, not rounded up.
    EXPECT_EQ(v.printWidth.value_or("-").toStdString(), "101") << "812 dots in the page unit";
    EXPECT_EQ(v.controlPrefix.value_or("-"), "~");
    EXPECT_EQ(v.delimiter.value_or("-"), ",");
    EXPECT_EQ(log(), QStringList({"getval print_width", "getval control_prefix", "getval format_prefix",
                                  "getval delimiter_char"}));
    // Drops the four getval frames, so that the indexes below count from the first write.
    printer->clearFrames();
    WriteTally w;
    SendWirePlan(ZplWritePlan(zplForm(), c), w);
    EXPECT_TRUE(w.clean());
    const QStringList frames = log(4);
    ASSERT_EQ(frames.size(), 4) << frames.join(" | ").toStdString();
    EXPECT_EQ(frames[0], "setval print_width 800");
    EXPECT_TRUE(frames[1].startsWith("setval control_prefix")) << frames[1].toStdString();
}

TEST_F(ZplDpl, KeyPrinterSendsPrefixesAs32ByteTextKeysAndThePrintWidthAsAWord) {
    start(1, sim::SettingsProfile::Gen1);
    const SettingsContext c = context(1);
    ReadTally tally(" read error");
    const ZplValues v = ReadZplValues(c, tally);
    EXPECT_EQ(v.result, -1);
    EXPECT_FALSE(v.printWidth) << "the print width has no key read";
    EXPECT_EQ(v.formatPrefix.value_or("-"), "^");
    // Four fields are counted although only three getkey frames go out, because the counter also
    // moves for the print width, which is not asked.
    EXPECT_EQ(gParamReadCount.load(), 4);
    EXPECT_EQ(log(), QStringList({"getkey 0x13D", "getkey 0x13E", "getkey 0x13F"}));
    printer->clearFrames();
    ZplForm f = zplForm();
    // A capital letter is needed to see that this path keeps the case; the form's tilde could not
    // show it.
    f.controlPrefix = "A";
    WriteTally w;
    SendWirePlan(ZplWritePlan(f, c), w);
    EXPECT_EQ(log(4),
              QStringList({"setkey 0xCC=800", "setkey 0x13D=A/32", "setkey 0x13E=^/32", "setkey 0x13F=,/32"}))
        << "case kept, trimmed";
    int texts = 0;
    // The log shows only the value and its size, so the raw frames are measured too. The size
    // filter leaves out the print width, which is sent as a number.
    for (const sim::Frame& f : printer->frames())
        if (f.kind == sim::Frame::Kind::Key && f.value.size() == 32) {
            ++texts;
            // 51 is 7 bytes of prefix, 8 of "setkey" with CR LF, 4 of access, id and length, and
            // 32 of value.
            EXPECT_EQ(f.bytes.size(), 51) << "0x" << std::hex << f.id;
        }
    // Without this count the loop would also pass if no frame carried a 32-byte value.
    EXPECT_EQ(texts, 3);
}

TEST_F(ZplDpl, APrefixOfMoreThanOneCharacterIsRefusedAndNamed) {
    const SettingsContext c = context(2);
    // The é is a single QString character but two bytes in UTF-8, and it is refused, so length
    // alone does not decide. For the two blank texts the flag is not consulted; they are expected
    // to be absent from the plan.
    const std::pair<QString, bool> cases[] = {
        {"~", true}, {"ab", false}, {"é", false}, {" ", true}, {"\t", true}};
    for (const auto& [text, sent] : cases) {
        ZplForm f = zplForm();
        f.controlPrefix = text;
        const WirePlan plan = ZplWritePlan(f, c);
        bool refused = false, found = false;
        // The other flagged fields are in the same plan, so the operation is found by its caption
        // and not by position.
        for (const WireOp& op : plan)
            if (op.caption == "cap:lblZControlPrefix") {
                found = true;
                refused = op.kind == WireOp::Kind::Refused;
            }
        // Blank texts are not written at all.
        if (text.trimmed().isEmpty())
            EXPECT_FALSE(found);
        else
            EXPECT_EQ(!refused, sent) << text.toStdString();
    }
}

TEST_F(ZplDpl, DplReadCountsEveryFieldAndASilentKeyReadIsNoFailure) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = context(1);
    // The fault has to be in place before the read. The key then gets no answer at all, and the
    // reader must still return -1 with an empty failure list.
    printer->setKeyFault(0x145, sim::Fault::silence());
    ReadTally tally(" read error");
    const DplValues v = ReadDplValues(c, tally);
    EXPECT_EQ(v.result, -1);
    EXPECT_TRUE(tally.failures().isEmpty());
    EXPECT_EQ(gParamReadCount.load(), 4) << "label width, control codes, two offsets";
    EXPECT_FALSE(v.labelWidth) << "no label width at generation 1";
    for (const QString& f : log())
        EXPECT_FALSE(f.contains("label_width")) << f.toStdString();
}

TEST_F(ZplDpl, DplWriterNeverSendsOffsetsAndSkipsTheNoDplModels) {
    SettingsContext c = context(2);
    // All four fields are flagged, the offsets included, so their absence from the plans comes
    // from the writers and not from an unchecked flag.
    DplForm f{"100",
              CaptionIn(c, TValueLists::DControlCodes, "alternate"),
              {{"chkRwFlag_DplDControlCodes", true},
               {"chkRwFlag_DplDLabelWidth", true},
               {"chkRwFlag_DplDColumnOffset", true},
               {"chkRwFlag_DplDRowOffset", true}}};
    // Stops here if the lookup found no caption, since the plan checks below would then fail for a
    // misleading reason.
    ASSERT_FALSE(f.controlCodes.isEmpty());
    WirePlan plan = DplControlCodesPlan(f, c);
    const WirePlan width = DplLabelWidthPlan(f, c);
    plan.insert(plan.end(), width.begin(), width.end());
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].word, "control_codes");
    EXPECT_EQ(plan[0].text, "alternate");
    EXPECT_EQ(plan[1].word, "label_width");
    // The form stays the same and only the context changes, so the empty plans show that the
    // function number alone stops both writers.
    Give(c, {FTNNo_GetParaDpl_SupportStyle__02_IsN});
    EXPECT_TRUE(DplControlCodesPlan(f, c).empty());
    EXPECT_TRUE(DplLabelWidthPlan(f, c).empty());
}

TEST(DplUserCodes, EmptyCodesAreSkippedBadOnesNamedGoodOnesSentByGeneration) {
    const TDplUserCode& soh = DplUserCodes()[0];
    const TDplUserCode& stx = DplUserCodes()[1];
    SettingsContext c = FixtureContext();
    c.texts[soh.nameKey] = "SOH";
    c.texts[stx.nameKey] = "STX";
    // The custom argument is left out here, and the empty SOH code yields no operation; the single
    // one left is the refusal of "zz", which is not hex.
    WirePlan plan = DplUserCodesPlan({{&soh, ""}, {&stx, "zz"}}, c);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].kind, WireOp::Kind::Refused);
    EXPECT_EQ(plan[0].caption, "STX");
    plan = DplUserCodesPlan({{&soh, "0d"}}, c);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].word, soh.word);
    EXPECT_EQ(plan[0].text, "0D");
    // From here the code is read as decimal and sent by key: "31" becomes the number 31, not 0x31,
    // which would be 49.
    c.generation = 1;
    plan = DplUserCodesPlan({{&soh, "31"}}, c);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].kind, WireOp::Kind::SetKey);
    EXPECT_EQ(plan[0].id, soh.paramId);
    EXPECT_EQ(plan[0].number, 31);
}

// With the custom set the rows are shown: an empty code would leave the
// printer's own in place, so it is refused by name; hidden rows are skipped.
// A text value the language's code page cannot hold is planned as refused,
// named by its field, whatever the language; never as "?" on the wire.
TEST(WirePlans, TextsTheCodePageLacksArePlannedAsRefusedByName) {
    // gLangId is global and decides what the planners accept, so the old value is kept to be put
    // back after the loop.
    const QString saved = gLangId;
    // The verdict depends on language and text together: "Café" passes for 1033 and is refused for
    // 1049, while the omega is refused for 1033 and passes for 2052.
    const struct {
        const char* lang;
        const char* text;
        bool refused;
    } rows[] = {
        {"1033", "Caf\u00e9", false},          {"1033", "\u03a9mega", true},
        {"1033", "\u6253\u5370", true},        {"2052", "\u6253\u5370\u03a9", false},
        {"1049", "\u0416\u0443\u043a", false}, {"1049", "Caf\u00e9", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.lang) + " " + r.text);
        gLangId = QString::fromLatin1(r.lang);
        const QString text = QString::fromUtf8(r.text);
        WirePlan plan;
        // A plain text that fits each language, to show that a refusal touches only its own
        // operation and not the whole plan.
        PlanSetVal(plan, "Name", "bt_name", "plain");
        PlanSetVal(plan, "Text", "wlan_ssid", text, false);
        PlanSetKeyText(plan, "Key", 0x7C, text, 32, 1);
        ASSERT_EQ(plan.size(), 3u);
        EXPECT_EQ(plan[0].kind, WireOp::Kind::SetVal);
        EXPECT_EQ(plan[1].kind, r.refused ? WireOp::Kind::Refused : WireOp::Kind::SetVal);
        EXPECT_EQ(plan[2].kind, r.refused ? WireOp::Kind::Refused : WireOp::Kind::SetKeyText);
        // Both "Text" and "Key" are refused in the refused rows; the earlier one in the plan is
        // the one named.
        EXPECT_EQ(FirstOutsideCodePage(plan), r.refused ? "Text" : "");
    }
    gLangId = saved;
}

TEST(DplUserCodes, AnEmptyCodeOfTheCustomSetIsRefusedByName) {
    const TDplUserCode& cr = DplUserCodes()[2];
    const struct {
        const char* text;
        bool custom;
        int generation;
        std::optional<WireOp::Kind> op; // none: nothing planned
    } rows[] = {
        {"", true, 2, WireOp::Kind::Refused},  {" ", true, 2, WireOp::Kind::Refused},
        {"", true, 1, WireOp::Kind::Refused},  {"", false, 2, std::nullopt},
        {"0d", true, 2, WireOp::Kind::SetVal}, {"13", true, 1, WireOp::Kind::SetKey},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string("<") + r.text + "> custom " + std::to_string(r.custom) + " gen " +
                     std::to_string(r.generation));
        SettingsContext c = FixtureContext();
        c.generation = r.generation;
        c.texts[cr.nameKey] = "CR";
        const WirePlan plan = DplUserCodesPlan({{&cr, r.text}}, c, r.custom);
        // Has to hold before plan[0] is touched; the row without the custom set expects an empty
        // plan.
        ASSERT_EQ(plan.size(), r.op ? 1u : 0u);
        if (r.op) {
            EXPECT_EQ(plan[0].kind, *r.op);
            EXPECT_EQ(plan[0].caption, "CR");
        }
        // The check made without a plan must agree with the planner. An empty optional never
        // equals Refused, so the row with nothing planned expects no name.
        EXPECT_EQ(DplRefusedUserCode({{&cr, r.text}}, c, r.custom),
                  r.op == WireOp::Kind::Refused ? "CR" : "");
    }
}

TEST(DplUserCodes, GenerationOneTakesDecimalBytesTextTakesOneOrTwoHexDigits) {
    // Generation 1 accepts 0 to 255 without a sign, generation 2 one or two hex digits, so "1F"
    // changes its verdict with the generation and "100" is too long for the second. Empty text is
    // no valid code here, although the planner skips it when the set is not custom.
    const std::tuple<const char*, int, bool> cases[] = {
        {"31", 1, true},  {"255", 1, true}, {"256", 1, false}, {"-1", 1, false},
        {"1F", 1, false}, {"1F", 2, true},  {"0d", 2, true},   {"100", 2, false},
        {"", 2, false},   {"G1", 2, false}, {"+1", 2, false},  {"", 1, false}};
    for (const auto& [text, gen, ok] : cases)
        EXPECT_EQ(IsDplUserCode(text, gen), ok) << text << " gen " << gen;
}

TEST_F(ZplDpl, TheFieldNamedBeforeThePortOpensIsOneItsWriterWouldRefuse) {
    struct Case {
        const char* what;
        const char* prefix;
        bool flag, secondList;
        const char* refused;
    };
    // The same "ab" is refused only when the writer would send it: an unchecked flag or a
    // second-list model yields no name, so a field that is not written cannot hold up the others.
    const Case zpl[] = {{"two characters", "ab", true, false, "cap:lblZControlPrefix"},
                        {"one character", " ~ ", true, false, ""},
                        {"flag left unchecked", "ab", false, false, ""},
                        {"second-list model", "ab", true, true, ""}};
    for (const Case& k : zpl) {
        SettingsContext c = context(2);
        c.secondListModel = k.secondList;
        ZplForm f = zplForm();
        f.controlPrefix = k.prefix;
        f.flags["chkRwFlag_ZplZControlPrefix"] = k.flag;
        EXPECT_EQ(ZplRefusedPrefix(f, c), k.refused) << k.what;
    }
    const TDplUserCode& stx = DplUserCodes()[1];
    struct Code {
        const char* text;
        int generation;
        bool skipped;
        bool refused;
    };
    // The last row repeats the bad "zz" on a model whose DPL writers plan nothing, and no name is
    // expected.
    const Code codes[] = {{"zz", 2, false, true},  {"1F", 2, false, false}, {"1F", 1, false, true},
                          {"31", 1, false, false}, {"", 2, false, false},   {"zz", 2, true, false}};
    for (const Code& k : codes) {
        SettingsContext c = context(k.generation);
        c.texts[stx.nameKey] = "STX";
        if (k.skipped) Give(c, {FTNNo_GetParaDpl_SupportStyle__02_IsN});
        EXPECT_EQ(DplRefusedUserCode({{&stx, k.text}}, c), k.refused ? "STX" : "")
            << k.text << " gen " << k.generation;
    }
}
