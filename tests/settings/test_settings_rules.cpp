// The settings pages' rules without a window: print speeds, protocol choice
// and wire values, unit conversions, clamps, checks before a write and the
// main page's change handlers.
#include "SettingsFixture.h"
#include "app/ValueLists.h"
#include "catalog/mdlFtnTable.h"
#include "settings/FieldProtocol.h"
#include "settings/MainPageChoices.h"
#include "settings/SpeedRules.h"
#include "settings/ValueChecks.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Both ends are included and the order is ascending: nums(2, 4) gives "2", "3", "4". With from
// above to, the loop does not run and the list is empty. The speed test compares whole lists, so
// order and text form count as much as the numbers.
QStringList nums(int from, int to) {
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QString::number(i);
    return l;
}

} // namespace

// Each row builds one context, asks speedsFor for its list and compares the whole of it. The "no
// rule" row fixes the fallback 2 to 4, so a row that should prove a rule needs a different
// expected list; rows that expect 2 to 4 again prove that a rule did not apply.
TEST(PrintSpeeds, RulesByModelNamesFeaturesAndResolution) {
    struct Case {
        const char* name;
        std::function<void(SettingsContext&)> setup;
        const char* dpi;
        QStringList speeds;
    } cases[] = {
        {"no rule", [](SettingsContext&) {}, "203", nums(2, 4)},
        {"no-dpi key", [](SettingsContext& c) { Give(c, {FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012}); },
         "600", nums(2, 12)},
        {"display copy in the no-dpi key list",
         [](SettingsContext& c) {
             // The feature is not given to the model here, so 2 to 12 can come only from finding
             // the display copy in the key's list. The entry has a comma on both sides, as in
             // ",Shown,".
             c.displayCopy = "Shown";
             c.featureLists[FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012] = ",Shown,";
         },
         "300", nums(2, 12)},
        {"speed type 1 at 203", [](SettingsContext& c) { Give(c, {FTNNo_SpeedType1}); }, "203", nums(4, 8)},
        {"speed type 1 at 300", [](SettingsContext& c) { Give(c, {FTNNo_SpeedType1}); }, "300", nums(3, 6)},
        {"speed type 1 at 600 falls through to the lists",
         [](SettingsContext& c) {
             // Type 1 gives 4 to 8 at 203 and 3 to 6 at 300 but has no answer for 600. The
             // expected 2 to 6 is neither of those nor the fallback 2 to 4, so it must come from
             // the N list.
             Give(c, {FTNNo_SpeedType1});
             Put(c, {"PrintSpeedModelsN"});
         },
         "600", nums(2, 6)},
        {"speed type 2 at 203", [](SettingsContext& c) { Give(c, {FTNNo_SpeedType2}); }, "203", nums(2, 8)},
        {"speed type 2 at 300 takes the lists",
         [](SettingsContext& c) {
             // Type 2 has its own range at 203 (2 to 8). At 300 the H list has to decide, hence 2
             // to 5.
             Give(c, {FTNNo_SpeedType2});
             Put(c, {"PrintSpeedModelsH"});
         },
         "300", nums(2, 5)},
        {"O at 203 drops 2 and 3", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsO"}); }, "203",
         nums(4, 8)},
        {"A with the display name in P",
         [](SettingsContext& c) {
             // The model is in A while the display name is in both P and Q. A alone gives 2 to 5
             // and Q raises it to 2 to 6, so the expected 2 to 8 shows that P is considered ahead
             // of Q.
             Put(c, {"PrintSpeedModelsA"});
             c.displayName = "Disp";
             Put(c, {"PrintSpeedModelsP", "PrintSpeedModelsQ"}, "Disp");
         },
         "203", nums(2, 8)},
        {"A with the display name in Q",
         [](SettingsContext& c) {
             Put(c, {"PrintSpeedModelsA"});
             c.displayName = "Disp";
             Put(c, {"PrintSpeedModelsQ"}, "Disp");
         },
         "203", nums(2, 6)},
        {"A alone", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsA"}); }, "203", nums(2, 5)},
        {"A before B",
         [](SettingsContext& c) {
             // B is put first on purpose: the result is still A's 2 to 5, so the precedence lies
             // in the rules and not in the order in which a test fills the lists.
             Put(c, {"PrintSpeedModelsB", "PrintSpeedModelsA"});
         },
         "203", nums(2, 5)},
        {"S at 203", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsS"}); }, "203", nums(2, 6)},
        {"T at 203", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsT"}); }, "203", nums(2, 10)},
        {"G at 203", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsG"}); }, "203", nums(2, 14)},
        {"G at 300 has no rule", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsG"}); }, "300",
         nums(2, 4)},
        {"U at 300", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsU"}); }, "300", nums(2, 6)},
        {"I needs the combo text too",
         [](SettingsContext& c) {
             // Only the model is in I, and the result stays at the fallback. The next row adds the
             // combo text to the same list and gets 2 to 6, so both names have to match.
             c.comboText = "Combo";
             Put(c, {"PrintSpeedModelsI"});
         },
         "300", nums(2, 4)},
        {"I with model and combo text",
         [](SettingsContext& c) {
             c.comboText = "Combo";
             Put(c, {"PrintSpeedModelsI"});
             Put(c, {"PrintSpeedModelsI"}, "Combo");
         },
         "300", nums(2, 6)},
        {"K by the combo text alone",
         [](SettingsContext& c) {
             // For K one match is enough: the combo text alone gives 2 to 8 here, and the model
             // alone gives the same in the next row.
             c.comboText = "Combo";
             Put(c, {"PrintSpeedModelsK"}, "Combo");
         },
         "300", nums(2, 8)},
        {"K by the model alone", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsK"}); }, "300",
         nums(2, 8)},
        {"V at 300 only 2 and 3", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsV"}); }, "300",
         nums(2, 3)},
        {"W at 600", [](SettingsContext& c) { Put(c, {"PrintSpeedModelsW"}); }, "600", nums(2, 8)},
        {"unknown resolution",
         [](SettingsContext& c) {
             // Both lists contain the model, and they would give 2 to 5 at 203 and 2 to 3 at 300.
             // At 150 neither applies and the fallback 2 to 4 is left.
             Put(c, {"PrintSpeedModelsA", "PrintSpeedModelsV"});
         },
         "150", nums(2, 4)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new context per row keeps list entries and names of one case from deciding the next
        // one.
        SettingsContext c = FixtureContext();
        // The resolution is set before the setup runs, so a setup could still replace it; the rows
        // here leave it alone.
        c.dpiText = k.dpi;
        k.setup(c);
        EXPECT_EQ(speedsFor(c), k.speeds);
    }
}

// The same context can give different answers under different page rules. The second key layout
// asks for keys on the main page but leaves the ZPL page at text, and the numeric switch that
// forces keys on the main page has no effect under the Wi-Fi rule.
TEST(FieldProtocol, TextOnlyWhenNoRuleAsksForKeys) {
    struct Case {
        const char* name;
        int gen;
        int numeric;
        const char* role;
        // Held by reference, so the rule object has to stay alive until the loop below has
        // finished.
        const ProtocolRule& rule;
        Wire wire;
    } cases[] = {
        {"gen 2 ordinary", 2, 0, nullptr, MainPageRule(), Wire::Text},
        {"gen 1", 1, 0, nullptr, MainPageRule(), Wire::Key},
        {"numeric switch", 2, 1, nullptr, MainPageRule(), Wire::Key},
        {"key-only model", 2, 0, SpRole::KeyOnly, MainPageRule(), Wire::Key},
        {"second key layout", 2, 0, SpRole::SecondKeyLayout, MainPageRule(), Wire::Key},
        {"second key layout on the ZPL page", 2, 0, SpRole::SecondKeyLayout, ZplDplRule(), Wire::Text},
        {"parameter unlock on Ethernet", 2, 0, SpRole::ParameterUnlock, EthernetRule(), Wire::Key},
        {"numeric switch on Wi-Fi", 2, 1, nullptr, WifiRule(), Wire::Text},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingsContext c = FixtureContext();
        c.generation = k.gen;
        c.numericSwitch = k.numeric;
        // A null role leaves the model out of the role lists, so that just the generation and the
        // numeric switch can matter.
        if (k.role) Put(c, {k.role});
        EXPECT_EQ(FieldProtocol(c, k.rule), k.wire);
    }
}

// The three parts of a field are its width in bytes, whether it is signed, and an optional table
// of language words. The rows test the edges: 256 does not fit one unsigned byte, 65535 fits two
// unsigned bytes but 32768 does not fit two signed ones, and -1 passes only where the field is
// signed.
TEST(WireValue, KeysTakeNumbersAndSwitchWordsInRangeTextPassesTheWord) {
    // The rows keep the address of this table, so it has to outlive them. It knows TSPL as 1 and
    // has no code for CPCL, which is why the CPCL row is refused rather than sent as some default.
    const auto& langs = PrinterLanguageCodes(true);
    struct Case {
        const char* value;
        WireField field;
        Wire wire;
        bool ok;
        qint64 number;
        const char* text;
    } cases[] = {
        {"1", {1, false, nullptr}, Wire::Key, true, 1, "1"},
        {"on", {1, false, nullptr}, Wire::Key, true, 1, "1"},
        {"OFF", {1, false, nullptr}, Wire::Key, true, 0, "0"},
        {"STA", {1, false, nullptr}, Wire::Key, true, 2, "2"},
        {"AP", {1, false, nullptr}, Wire::Key, true, 1, "1"},
        {"yes", {1, false, nullptr}, Wire::Key, true, 1, "1"},
        {"gap", {1, false, nullptr}, Wire::Key, true, 2, "2"},
        {"reflective", {1, false, nullptr}, Wire::Key, true, 2, "2"},
        {"calibration", {1, false, nullptr}, Wire::Key, true, 2, "2"},
        {"TSPL", {1, false, &langs}, Wire::Key, true, 1, "1"},
        {"CPCL", {1, false, &langs}, Wire::Key, false, 0, ""},
        {"maybe", {1, false, nullptr}, Wire::Key, false, 0, ""},
        {"1a", {1, false, nullptr}, Wire::Key, false, 0, ""},
        {"256", {1, false, nullptr}, Wire::Key, false, 0, ""},
        {"-1", {1, false, nullptr}, Wire::Key, false, 0, ""},
        {"-1", {2, true, nullptr}, Wire::Key, true, -1, "-1"},
        {"32768", {2, true, nullptr}, Wire::Key, false, 0, ""},
        {"65535", {2, false, nullptr}, Wire::Key, true, 65535, "65535"},
        {"115200", {4, false, nullptr}, Wire::Key, true, 115200, "115200"},
        {"", {1, false, nullptr}, Wire::Key, false, 0, ""},
        {"on", {1, false, nullptr}, Wire::Text, true, 0, "on"},
        {"black_mark", {1, false, nullptr}, Wire::Text, true, 0, "black_mark"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.value) + (k.wire == Wire::Key ? " key" : " text"));
        const WireValue v = ToWireValue(k.field, k.wire, k.value);
        EXPECT_EQ(v.ok, k.ok);
        // For a refused value just the refusal is checked; the number and text in such a row are
        // not compared.
        if (!k.ok) continue;
        // Text rows skip the number, because there the word itself is what goes out: "on" stays
        // "on", while the same word becomes 1 as a key.
        if (k.wire == Wire::Key) {
            EXPECT_EQ(v.number, k.number);
        }
        EXPECT_EQ(v.text, k.text);
    }
}

// Models that take keys on the main page even at generation 2 get word-valued
// lists there; every row of the page's lists must still become a key value.
TEST(WireValue, KeyOnlyAndSecondLayoutModelsGetOnlyKeyValuesAtGenerationTwo) {
    // The two role lists are simply joined, so a model in both is run twice, which costs time but
    // changes no result.
    QStringList models = ListModels(LocalModelList(SpRole::KeyOnly));
    const QStringList second = ListModels(LocalModelList(SpRole::SecondKeyLayout));
    models += second;
    // With no models the loop would run zero times and the test would pass without having checked
    // a single row.
    ASSERT_FALSE(models.isEmpty());
    for (const QString& model : models) {
        SCOPED_TRACE(model.toStdString());
        ValueListContext c;
        c.model = c.displayName = model;
        c.generation = 2;
        c.numericSwitch = 0;
        // This context does not come from the fixture: features are looked up for the real model,
        // so the lists are the ones that model would get. The lambda copies the name, so it does
        // not depend on the loop variable.
        c.hasFtn = [model](const QString& k) { return FtnIsSupportedByModel(k, model); };
        c.inList = CatalogueListTest;
        // Captions become the key in angle brackets. If a caption were taken for a row's value, it
        // would be neither a number nor a switch word and the check below would show it.
        c.text = [](const QString& k) { return "<" + k + ">"; };
        QStringList ribbon, powerUp, head, paper1, paper2, sensor1, sensor2, protocol;
        ValueLists::FillRibbonList(c, &ribbon);
        ValueLists::FillZMediaPowerUpList(c, &powerUp);
        ValueLists::FillZHeadCloseList(c, &head);
        // The paper and sensor lists are filled in both modes, since the rows of each have to
        // convert to a key.
        ValueLists::FillPaperSensorList(c, &paper1, 1);
        ValueLists::FillPaperSensorList(c, &paper2, 2);
        ValueLists::FillSensorSelectList(c, &sensor1, 1);
        ValueLists::FillSensorSelectList(c, &sensor2, 2);
        ValueLists::FillProtocolList(c, &protocol);
        // The protocol list is left out here because its words need a language table, which the
        // plain one-byte field below does not have.
        for (const QStringList* l : {&ribbon, &powerUp, &head, &paper1, &paper2, &sensor1, &sensor2})
            for (const QString& row : *l) {
                const QString value = ValueLists::LineValue(row);
                if (value.isEmpty()) continue; // a row without a value is never sent
                EXPECT_TRUE(ToWireValue({1, false, nullptr}, Wire::Key, value).ok) << row.toStdString();
            }
        // The table must fit the model: those of the second key layout use the one chosen with
        // true, the others the one chosen with false. With the wrong one, a valid language word
        // could be refused or get another layout's number.
        const WireField lang{1, false, &PrinterLanguageCodes(second.contains(model))};
        // Rows without a value are not skipped as they are above: each protocol row has to carry a
        // word or number that converts.
        for (const QString& row : protocol)
            EXPECT_TRUE(ToWireValue(lang, Wire::Key, ValueLists::LineValue(row)).ok) << row.toStdString();
    }
}

// The numbers follow from 8 dots per mm at 203, 11.8 at 300 and 23.6 at 600: 10 mm at 300 is 118
// dots. At 203 the way back cuts toward zero, so 13 dots (1.625 mm) give 1 and -13 give -1. Inches
// are not symmetric: 1.00 inch becomes 203 dots, but 203 dots pass through whole millimetres (25)
// and come back as 0.98.
TEST(UnitConversion, PageUnitAndDotsBothWays) {
    struct Case {
        const char* text;
        bool inch;
        const char* dpi;
        bool toDots; // BbB, else CcC
        const char* out;
    } cases[] = {
        {"10", false, "300", true, "118"},   {"118", false, "300", false, "10"},
        {"13", false, "203", false, "1"},    {"-13", false, "203", false, "-1"},
        {"1.00", true, "203", true, "203"},  {"10", false, "600", true, "236"},
        {"236", false, "600", false, "10"},  {"0.0625", false, "203", true, "0"}, // 0.5 dot: to the even 0
        {"0.1875", false, "203", true, "2"},                                      // 1.5 dots: to the even 2
        {"2.5", false, "300", true, "30"},                                        // 29.5 dots: to the even 30
        {"35.4", false, "300", false, "3"},                                       // 3.0 mm exactly
        {"53.1", false, "300", false, "4"},                                       // 4.5 mm: to the even 4
        {"203", true, "203", false, "0.98"},                                      // 25 mm
        {"", false, "300", true, ""},
    };
    // The whole table runs a second time under a locale with a decimal comma. The expected texts
    // stay the same, so neither reading "2.5" nor writing "0.98" may depend on the default locale.
    for (bool comma : {false, true}) {
        QLocale::setDefault(comma ? QLocale(QLocale::German) : QLocale::c());
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.text) + (k.toDots ? " to dots at " : " from dots at ") + k.dpi +
                         (k.inch ? " inch" : " mm") + (comma ? " (comma locale)" : ""));
            UnitRule u;
            u.inch = k.inch;
            u.dpi = k.dpi;
            QString out;
            // The return value tells whether the text could be converted. The empty text counts as
            // converted and stays empty, unlike "1a" below.
            EXPECT_TRUE(k.toDots ? BbB(k.text, u, out) : CcC(k.text, u, out));
            EXPECT_EQ(out, k.out);
        }
    }
    // The default locale is shared by the whole process, so it is put back before later tests run.
    // The loop uses EXPECT, which carries on after a failure; an ASSERT there would leave the test
    // early with the comma locale still set.
    QLocale::setDefault(QLocale::c());
    UnitRule u;
    QString out;
    EXPECT_FALSE(BbB("1,5", u, out)) << "only the point separates decimals";
    EXPECT_FALSE(BbB("1a", u, out));
    // With this set the text is passed through: "37" comes out as "37", with no resolution
    // applied.
    u.unchanged = true;
    EXPECT_TRUE(BbB("37", u, out));
    EXPECT_EQ(out, "37");
    // 25 / 25.4 is 0.984, written with two decimals. The other way 25.4 is rounded to whole
    // millimetres, so 1.00 inch gives "25"; a text that is no number is returned as it came.
    EXPECT_EQ(MillimetresToInches("25"), "0.98");
    EXPECT_EQ(InchesToMillimetres("1.00"), "25");
    EXPECT_EQ(InchesToMillimetres("x"), "x");
}

// ClampRangeFor picks a range from the edit's name and the context, and InRange accepts or refuses
// a text against it. Nothing is rewritten here: where "out" differs from a numeric "in", it names
// the limit that was crossed.
TEST(Clamp, RangesByFieldAndModel) {
    struct Case {
        const char* name;
        const char* edit;
        std::function<void(SettingsContext&)> setup;
        const char* in;
        const char* out;
    } cases[] = {
        {"empty is no value of the range", "txtport", {}, "", "0"},
        {"port 0 goes up to 1", "txtport", {}, "0", "1"},
        {"port too large", "txtport", {}, "70000", "65535"},
        {"density above the model's maximum", "txtDensity", [](SettingsContext& c) { c.densityMax = 15; },
         "20", "15"},
        {"label top below", "txtZLabelTop", {}, "-500", "-120"},
        {"tear-off of an exempt combo text", "txtTearOff",
         [](SettingsContext& c) { Put(c, {SpRole::TearOffExempt}); }, "9999", "9999"},
        {"wide tear-off at gen 1", "txtTearOff",
         [](SettingsContext& c) {
             // The model is in both tear-off lists. At generation 1 the wide range wins and 300 is
             // accepted; the next row keeps the lists but not this generation, and the limit drops
             // to 60.
             c.generation = 1;
             Put(c, {SpRole::WideTearOff, SpRole::NarrowTearOff});
         },
         "300", "300"},
        {"wide tear-off at gen 2 is narrow", "txtTearOff",
         [](SettingsContext& c) {
             Put(c, {SpRole::WideTearOff, SpRole::NarrowTearOff});
         },
         "300", "60"},
        {"long tear-off", "txtTearOff", [](SettingsContext& c) { Put(c, {SpRole::LongTearOff}); }, "-100",
         "-80"},
        {"other tear-off", "txtTearOff", {}, "121", "120"},
        {"serial-number offset wins over O4", "txt2HorizontalOffset",
         [](SettingsContext& c) {
             // The model is in both lists, and the limit 90 belongs to the serial-number rule,
             // which is asked first. The O4 range by itself reaches down to -832 horizontally, as
             // a later row shows.
             Put(c, {SpRole::SerialNumber, SpRole::OffsetO4});
         },
         "100", "90"},
        {"O1 before O2", "txt2HorizontalOffset",
         [](SettingsContext& c) {
             // O2 is put first, yet the limit is O1's 15, so the order of the rules decides and
             // not the order of filling.
             Put(c, {SpRole::OffsetO2, SpRole::OffsetO1});
         },
         "20", "15"},
        {"O4 horizontal", "txt2HorizontalOffset", [](SettingsContext& c) { Put(c, {SpRole::OffsetO4}); },
         "-900", "-832"},
        {"O4 vertical", "txt2VerticalOffset", [](SettingsContext& c) { Put(c, {SpRole::OffsetO4}); }, "-900",
         "-90"},
        {"vertical uses its own O2 list", "txt2VerticalOffset",
         [](SettingsContext& c) { Put(c, {SpRole::OffsetO2}); }, "40", "30"},
        {"decimal offset kept inside", "txt2HorizontalOffset", {}, "12.5", "12.5"},
        {"decimal heat time", "txt2HeatTime", {}, "150.5", "150"},
        {"paper height only empty to 0", "txt2PaperHeight", {}, "99999", "99999"},
        {"not a number stays", "txtZLeftPosition", {}, "-", "-"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingsContext c = FixtureContext();
        // Rows with {} hold an empty std::function, and calling one throws std::bad_function_call.
        if (k.setup) k.setup(c);
        const auto r = ClampRangeFor(k.edit, c);
        // The range is dereferenced below, so a missing one has to stop here. ASSERT leaves the
        // whole test, so the rows after it are not run.
        ASSERT_TRUE(r.has_value());
        // A value outside the range is refused; the case names the bound it passed.
        const QString inText = QString::fromLatin1(k.in), bound = QString::fromLatin1(k.out);
        bool number = false;
        const double in = inText.toDouble(&number);
        // These rows cross no limit: the text is no number, the range does not clamp, or "out"
        // repeats "in". A number must then be accepted and anything else refused, so "" and "-"
        // both expect false whatever their "out" says.
        if (!number || !r->clamp || bound == inText) {
            EXPECT_EQ(InRange(inText, *r), number);
            continue;
        }
        EXPECT_FALSE(InRange(inText, *r));
        // The side is worked out from the two numbers: 20 against 15 lies above, so 15 must be the
        // maximum; -500 against -120 lies below, so -120 must be the minimum.
        EXPECT_EQ(bound.toDouble(), in > bound.toDouble() ? r->max : r->min);
        // Limits belong to the range: 65535 is accepted as a port although 70000 is not.
        EXPECT_TRUE(InRange(bound, *r));
    }
    // An edit without a range rule gives an empty optional, which callers have to tell apart from
    // a range that accepts a value.
    EXPECT_FALSE(ClampRangeFor("txtBTName", FixtureContext()).has_value());
}

namespace {

// A form that passes the checks as it stands. Each case below spoils a few fields, so the message
// it gets can be traced to those fields; a new check that this form fails would break nearly the
// whole table.
PreSetForm goodForm() {
    PreSetForm f;
    f.maxLen = "100";
    f.density = "10";
    f.tearOff = "0";
    // Paper sensor 2 equals gapIdx and sensor 1 equals transmissiveIdx, the pairing that the gap
    // check asks for. Changing one of the two alone is enough to make that check fail.
    f.paperSensor = 2;
    f.sensorSelect = 1;
    f.gapIdx = 2;
    f.transmissiveIdx = 1;
    f.reflectiveIdx = 2;
    f.openCaption = "Open";
    f.apModeCaption = "AP";
    f.maxLenCaption = "Max";
    f.tearOffCaption = "Tear";
    f.densityCaption = "Dens";
    // The limits are texts that go into the message unchanged, as in "TAKES Max LOW..HIGH".
    f.maxLenRangeLow = "LOW";
    f.maxLenRangeHigh = "HIGH";
    return f;
}

} // namespace

TEST(PreSetChecks, FirstFailingCheckInOrderWithItsMessage) {
    struct Case {
        const char* name;
        std::function<void(PreSetForm&, SettingsContext&)> setup;
        const char* message; // empty: passes
    } cases[] = {
        {"all good", [](PreSetForm&, SettingsContext&) {}, ""},
        {"max length not a number with the key",
         [](PreSetForm& f, SettingsContext& c) {
             // Both fields are wrong, and the expected message is the one for the length, which
             // fixes that it is checked before the density.
             f.maxLen = "1.5";
             f.density = "x";
             Give(c, {FTNNo_ZdzccdfwType1});
         },
         "MAXLEN"},
        {"density not a number: named with its range",
         [](PreSetForm& f, SettingsContext&) { f.density = "1a"; }, "TAKES Dens 0..30"},
        {"density out of range: named with its range",
         [](PreSetForm& f, SettingsContext&) { f.density = "31"; }, "TAKES Dens 0..30"},
        {"reduced-settings model skips density",
         [](PreSetForm& f, SettingsContext& c) {
             f.density = "x";
             Put(c, {SpRole::ReducedSettings});
         },
         ""},
        {"gap needs transmissive",
         [](PreSetForm& f, SettingsContext& c) {
             Give(c, {FTNNo_PaperSensor_Check1});
             // Paper stays on the gap row while the sensor moves to the reflective one, so the
             // pairing no longer holds.
             f.sensorSelect = 2;
         },
         "GAP-TRANS"},
        {"continuous needs reflective",
         [](PreSetForm& f, SettingsContext& c) {
             Give(c, {FTNNo_PaperSensor_Check1});
             // The paper leaves the gap row but the sensor is still the transmissive one from the
             // good form, which this paper may not use.
             f.paperSensor = 0;
         },
         "BLACK-REFL"},
        {"PIN of two with blanks",
         [](PreSetForm& f, SettingsContext& c) {
             Give(c, {FTNNo_Bluetooth_0_Pwd});
             // Blanks do not count toward the length: after trimming two characters are left,
             // fewer than the four named in the message.
             f.btPwd = " 12 ";
         },
         "PIN 4"},
        {"both switches on",
         [](PreSetForm& f, SettingsContext& c) {
             Give(c, {FTNNo_NetOrWifiSwitchOn__Type1});
             // A switch counts as on when its text equals the caption "Open" and it is visible.
             // The next case shows one of the two alone, and the same texts pass.
             f.netSwitchVisible = f.wifiSwitchVisible = true;
             f.netSwitch = f.wifiSwitch = "Open";
         },
         "NET-WIFI"},
        {"both switches on, one hidden",
         [](PreSetForm& f, SettingsContext& c) {
             Give(c, {FTNNo_NetOrWifiSwitchOn__Type1});
             f.netSwitchVisible = true;
             f.netSwitch = f.wifiSwitch = "Open";
         },
         ""},
        {"Wi-Fi key of 7", [](PreSetForm& f, SettingsContext&) { f.wifiKey = "1234567"; }, "KEYMIN 8"},
        {"Wi-Fi key of 21", [](PreSetForm& f, SettingsContext&) { f.wifiKey = QString(21, 'k'); },
         "KEYMAX 20"},
        {"Wi-Fi key of 20 with blanks",
         [](PreSetForm& f, SettingsContext&) { f.wifiKey = "  " + QString(20, 'k'); }, ""},
        {"Wi-Fi key with no working mode",
         [](PreSetForm& f, SettingsContext&) {
             // Eight characters satisfy the minimum, so the length check does not answer first and
             // the missing working mode is what gets reported.
             f.wifiKey = "12345678";
             f.wifiModeShown = false;
             f.wifiKeyFlag = f.wifiKeyGoes = true;
             f.wifiKeyCaption = "Key";
             f.wifiModeCaption = "Mode";
         },
         "NEEDS Key Mode"},
        {"Wi-Fi name by key typed with no working mode",
         [](PreSetForm& f, SettingsContext&) {
             f.wifiModeShown = false;
             // The name is both flagged and due to be sent, so the missing mode is an error. The
             // next case leaves wifiNameGoes unset and passes, since a name that is not sent needs
             // no mode.
             f.wifiNameFlag = f.wifiNameByKey = f.wifiNameGoes = true;
             f.wifiNameCaption = "Name";
             f.wifiModeCaption = "Mode";
         },
         "NEEDS Name Mode"},
        {"Wi-Fi name by key never read nor typed: nothing goes, nothing to refuse",
         [](PreSetForm& f, SettingsContext&) {
             f.wifiModeShown = false;
             f.wifiNameFlag = f.wifiNameByKey = true;
         },
         ""},
        {"access point without the password choice",
         [](PreSetForm& f, SettingsContext& c) {
             Give(c, {FTNNo_wlan_key_require_1});
             // "AP" equals the access point caption of the good form. With this feature the
             // password choice must then have been made, and the good form makes none.
             f.wifiMode = "AP";
         },
         "CHOOSE KEYNEEDED"},
        {"PIN before the Wi-Fi key",
         [](PreSetForm& f, SettingsContext& c) {
             Give(c, {FTNNo_Bluetooth_0_Pwd});
             f.btPwd = "12";
             // This key is too short as well, but the PIN message is expected because the PIN is
             // checked first.
             f.wifiKey = "1";
         },
         "PIN 4"},
        {"tear-off not a number", [](PreSetForm& f, SettingsContext&) { f.tearOff = "-"; },
         "TAKES Tear -120..120"},
        {"tear-off out of range", [](PreSetForm& f, SettingsContext&) { f.tearOff = "121"; },
         "TAKES Tear -120..120"},
        {"tear-off of a flag left unchecked is not checked",
         [](PreSetForm& f, SettingsContext&) {
             f.tearOff = "-";
             // The text "-" is refused in an earlier case where the flag keeps its default;
             // cleared, the field is not looked at.
             f.tearOffFlag = false;
         },
         ""},
        {"tear-off of a never-written model",
         [](PreSetForm& f, SettingsContext& c) {
             f.tearOff = "-";
             Put(c, {SpRole::NoTearOffWrite});
         },
         ""},
        {"max length beyond a 16-bit word", [](PreSetForm& f, SettingsContext&) { f.maxLen = "5000"; },
         "TAKES Max LOW..HIGH"},
        {"max length in inches",
         [](PreSetForm& f, SettingsContext& c) {
             c.unitText = "Inch";
             f.maxLen = "2.50";
         },
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingsContext c = FixtureContext();
        // The good form is built anew for each row and must exist before the setup, which
        // overwrites parts of it.
        PreSetForm f = goodForm();
        k.setup(f, c);
        const PreSetResult r = CheckParamsBeforeSet(f, c);
        // An empty expected message stands for success, so ok and the message have to agree in
        // both directions.
        EXPECT_EQ(r.ok, QString(k.message).isEmpty());
        EXPECT_EQ(r.message, k.message);
    }
}

// The result carries the trimmed texts back so that the edits can show what was accepted. The
// checks use the trimmed form too: " ab12 " counts as four characters, and letters are allowed in
// it.
TEST(PreSetChecks, PinAndKeyAreTrimmedForTheirEdits) {
    SettingsContext c = FixtureContext();
    Give(c, {FTNNo_Bluetooth_0_Pwd});
    PreSetForm f = goodForm();
    f.btPwd = " ab12 ";
    f.wifiKey = " 12345678 ";
    const PreSetResult r = CheckParamsBeforeSet(f, c);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.btPwd, "ab12");
    EXPECT_EQ(r.wifiKey, "12345678");
}

// The model's list decides first, then generation, caption and value. For the first key list,
// value 10 at generation 1 shows the cutter choice and retreats to the first item; at generation 2
// the same value hides it without a retreat. The text list is the one group here that does not run
// the cutter type change, and the second key list behaves like a model in no list.
TEST(MainPageHandlers, PrintModeChangeByListAndGeneration) {
    using C = PrintModeEffect::Cutter;
    struct Case {
        const char* name;
        const char* role;
        int gen;
        const char* caption;
        const char* value;
        C cutter;
        bool retreat;
        bool change;
    } cases[] = {
        {"first key list, mode 5 at gen 1", SpRole::FirstCutterTypeKey, 1, "Rotary", "5", C::FirstItemLocked,
         true, true},
        {"first key list, mode 1 at gen 1", SpRole::FirstCutterTypeKey, 1, "Cutter", "1", C::FirstItemLocked,
         true, true},
        {"first key list, mode 10 at gen 1", SpRole::FirstCutterTypeKey, 1, "Choice", "10", C::Show, true,
         true},
        {"first key list, gen 2 hides", SpRole::FirstCutterTypeKey, 2, "Choice", "10", C::Hide, false, true},
        {"second key list is no case of its own", SpRole::SecondCutterTypeKey, 1, "Choice", "10",
         C::Invisible, false, true},
        {"text list, cutter caption", SpRole::TextCutterType, 2, "Cutter", "1", C::Show, false, false},
        {"text list, other caption", SpRole::TextCutterType, 2, "Tear", "2", C::Hide, false, false},
        {"cutter choice, 10", SpRole::CutterChoice, 2, "Choice", "10", C::Show, true, true},
        {"cutter choice, 2", SpRole::CutterChoice, 2, "Tear", "2", C::Hide, false, true},
        {"other model", nullptr, 1, "Choice", "10", C::Invisible, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingsContext c = FixtureContext();
        c.generation = k.gen;
        if (k.role) Put(c, {k.role});
        const PrintModeEffect e = PrintModeChangeEffect(c, k.caption, k.value);
        EXPECT_EQ(e.cutter, k.cutter);
        EXPECT_EQ(e.retreatToFirst, k.retreat);
        EXPECT_EQ(e.runCutterTypeChange, k.change);
    }
}

// The paper row decides which actions are enabled, and may also pick a sensor. Features can
// override a part of this: one keeps head close enabled on continuous paper, another limits it to
// continuous paper, a third leaves the sensor to the user.
TEST(MainPageHandlers, PaperSensorChangeEnablesActionsAndPicksTheSensor) {
    // Mode-1 lists: continuous 0, black mark 1, gap 2; auto 0, transmissive 1, reflective 2.
    struct Case {
        const char* name;
        // An initializer_list does not own its elements. They live as long as the cases array, so
        // a row must not be kept beyond it.
        std::initializer_list<const char*> keys;
        bool gapFollows;
        int selected;
        bool autoPick;
        bool head, power;
        // A row index, or -2 when the sensor selection is to be left as it is.
        int sensor;
    } cases[] = {
        {"gap picks transmissive", {}, false, 2, true, true, true, 1},
        {"continuous picks reflective and disables both", {}, false, 0, true, false, false, 2},
        {"black mark picks reflective", {}, false, 1, true, true, true, 2},
        {"always-enabled head close", {FTNNo_ZHeadClose_PaperS_1}, false, 0, true, true, false, 2},
        {"head close only on continuous",
         {FTNNo_ZHeadClose_PaperS_2_continuous_1},
         false,
         1,
         true,
         false,
         true,
         2},
        {"reader's change keeps the sensor", {}, false, 2, false, true, true, -2},
        {"own sensor choice", {FTNNo_SensorSelect_PaperS_1}, false, 2, true, true, true, -2},
        {"gap follows even for the reader", {}, true, 2, false, true, true, 1},
        {"gap follows: other row", {}, true, 1, false, true, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingsContext c = FixtureContext();
        for (const char* key : k.keys)
            c.features.insert(key);
        // For these models the sensor follows the paper even with autoPick false: row 2 gives
        // sensor 1 and row 1 gives sensor 2, where other models would get -2.
        if (k.gapFollows) Put(c, {SpRole::GapFollows});
        PaperSensorInput in;
        in.selected = k.selected;
        in.gapIdx = 2;
        in.continuousIdx = 0;
        in.transmissiveIdx = 1;
        in.reflectiveIdx = 2;
        in.autoPick = k.autoPick;
        const PaperSensorEffect e = PaperSensorChangeEffect(c, in);
        EXPECT_EQ(e.headCloseEnabled, k.head);
        EXPECT_EQ(e.powerUpEnabled, k.power);
        EXPECT_EQ(e.sensorSelect, k.sensor);
    }
    // A list without a continuous row never disables the actions.
    SettingsContext c = FixtureContext();
    PaperSensorInput in;
    // Nothing selected and no continuous row are both -1. A bare comparison of the two would match
    // and disable head close, so a missing row has to be ruled out first.
    in.selected = -1;
    in.continuousIdx = -1;
    EXPECT_TRUE(PaperSensorChangeEffect(c, in).headCloseEnabled);
}

// Arguments are texts, also for %d, and are used from left to right. "%%" becomes one percent sign
// and uses up no argument, so "x" still reaches the %s after it.
TEST(LangFormat, MarkersFilledInOrder) {
    EXPECT_EQ(FormatLangText("%s must be between %d and %d.", {"Speed", "1", "5"}),
              "Speed must be between 1 and 5.");
    EXPECT_EQ(FormatLangText("100%% of %s", {"x"}), "100% of x");
    // Surplus arguments are dropped, and in the next line a marker without an argument becomes
    // empty text, so a translation with a different number of markers still gives a readable
    // result.
    EXPECT_EQ(FormatLangText("no markers", {"x"}), "no markers");
    EXPECT_EQ(FormatLangText("%s and %s", {"only"}), "only and ");
}
