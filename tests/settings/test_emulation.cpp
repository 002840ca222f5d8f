// Printer language and code page: the rules, and the code-page tab's reader
// and writer against the simulator.
#include "RecordingNotifier.h"
#include "SettingsFixture.h"
#include "SimPageFixture.h"
#include "app/ProtocolGeneration.h"
#include "app/ValueLists.h"
#include "printer/mdlPrtPort.h"
#include "settings/Emulation.h"
#include "settings/MainPage.h"
#include "settings/PageContract.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"

#include <gtest/gtest.h>

// The same number means different languages in the two layouts: 1 is zpl in the first and tspl in
// the second. A code without an entry, such as 6, or 0 and -1 in the second layout, gives back the
// caller's third argument.
TEST(PrinterLanguage, CodesByLayout) {
    struct Case {
        int code;
        bool second;
        const char* language;
    } cases[] = {
        {0, false, "auto"}, {1, false, "zpl"},  {2, false, "epl"}, {3, false, "dpl"},  {4, false, "tspl"},
        {5, false, "cpcl"}, {6, false, "keep"}, {0, true, "keep"}, {1, true, "tspl"},  {2, true, "zpl"},
        {3, true, "epl"},   {4, true, "dpl"},   {5, true, "keep"}, {-1, true, "keep"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.code) + (k.second ? " second layout" : ""));
        SettingsContext c = FixtureContext();
        if (k.second) Put(c, {SpRole::SecondKeyLayout});
        EXPECT_EQ(LanguageOfCode(c, k.code, "keep"), k.language);
    }
    // The answer is trimmed, and the printer's name TSC is turned into the program's tspl.
    EXPECT_EQ(LanguageOfAnswer(" TSC "), "tspl");
    EXPECT_EQ(LanguageOfAnswer("ZPL"), "zpl");
}

// The page says TSPL where the printer says TSC. Towards the page names are also put in capitals;
// towards the printer just TSPL is replaced, so "tsc" passes as it is.
TEST(PrinterLanguage, NamesBetweenPageAndPrinter) {
    SettingsContext c = FixtureContext();
    struct Case {
        const char* in;
        const char* toUi;
        const char* toPrinter;
    } cases[] = {{"TSC", "TSPL", "TSC"}, {"tsc", "TSPL", "tsc"},   {"TSPL", "TSPL", "TSC"},
                 {"epl", "EPL", "EPL"},  {"AUTO", "AUTO", "AUTO"}, {"", "", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.in);
        EXPECT_EQ(PrinterToUiLanguageName(c, k.in), k.toUi);
        EXPECT_EQ(UiToPrinterLanguageName(c, k.in), k.toPrinter);
    }
    // The word "ppl" is set with.
    EXPECT_EQ(PrinterLanguageWord(c, "TSPL"), "tsc");
    EXPECT_EQ(PrinterLanguageWord(c, "TSC"), "tsc");
    EXPECT_EQ(PrinterLanguageWord(c, "ZPL"), "zpl");
    // The role changes the word for the name TSC alone; TSPL still gives "tsc".
    Put(c, {"TsplWord"});
    EXPECT_EQ(PrinterLanguageWord(c, "TSC"), "tspl");
    EXPECT_EQ(PrinterLanguageWord(c, "TSPL"), "tsc");
}

TEST(PrinterLanguage, DensityRangeAndItsLabel) {
    struct Case {
        const char* name;
        const char* language;
        std::function<void(SettingsContext&)> setup;
        bool set;
        int max;
        const char* label;
    } cases[] = {
        {"ZPL", "ZPL", {}, true, 30, "0 to 30"},
        {"EPL", "EPL", {}, true, 15, "0 to 15"},
        {"TSPL with the to-word", "TSPL", [](SettingsContext& c) { c.texts["lbl_to"] = "bis"; }, true, 15,
         "0 bis 15"},
        {"Russian one-model ZPL", "ZPL",
         [](SettingsContext& c) {
             // With this language and the role together the function supplies a label but no
             // range, so the caller must keep the limits it has. The role alone, in the English
             // row below, changes nothing.
             c.langId = "1049";
             Put(c, {"OneModelRange"});
         },
         false, 0, "30 максимум"},
        {"Russian one-model EPL", "EPL",
         [](SettingsContext& c) {
             c.langId = "1049";
             Put(c, {"OneModelRange"});
         },
         false, 0, "15 максимум"},
        {"one-model list in English", "TSPL", [](SettingsContext& c) { Put(c, {"OneModelRange"}); }, true, 15,
         "0 to 15"},
        {"AUTO narrow at gen 1", "AUTO",
         [](SettingsContext& c) {
             // The same two roles stand in the next row at generation 2, where the maximum is 30
             // instead of 15: the narrow range depends on the generation too.
             c.generation = 1;
             Put(c, {"NarrowAutoRange", "PrintSpeedModelsT"});
         },
         true, 15, "0 to 15"},
        {"AUTO narrow at gen 2 takes T", "AUTO",
         [](SettingsContext& c) {
             Put(c, {"NarrowAutoRange", "PrintSpeedModelsT"});
         },
         true, 30, "0 to 30"},
        {"DPL as ZPL", "DPL", {}, true, 30, "0 to 30"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingsContext c = FixtureContext();
        // Rows without a setup hold an empty std::function, and calling one would throw.
        if (k.setup) k.setup(c);
        const ProtocolRange r = ProtocolRangeFor(c, k.language);
        EXPECT_EQ(r.setRange, k.set);
        // Without a range the maximum has no meaning, so it is not compared.
        if (k.set) {
            EXPECT_EQ(r.max, k.max);
        }
        EXPECT_EQ(r.label, QString::fromUtf8(k.label));
    }
}

TEST(PrinterLanguage, ResolutionFigures) {
    EXPECT_EQ(ResolutionFiguresFor("300").dotsPerMm, 12);
    // 1248 dots at 12 per mm is a width of 104 mm.
    EXPECT_EQ(ResolutionFiguresFor("300").maxImageWidthDots, 1248);
    EXPECT_EQ(ResolutionFiguresFor("203").maxImageWidthDots, 864);
    EXPECT_EQ(ResolutionFiguresFor("600").dotsPerMm, 8);
}

namespace {

// Turns a plan into lines of text, so that one comparison covers the number of steps, their order
// and their contents. An empty plan becomes an empty list.
QStringList describe(const WirePlan& plan) {
    QStringList out;
    for (const WireOp& op : plan) {
        switch (op.kind) {
        case WireOp::Kind::SetVal:
            // The text is shown as the plan holds it, before the sender lower-cases it. That is
            // why "UTF-8" appears in capitals and the mark stands on the steps whose case is kept.
            out << QStringLiteral("setval %1 %2%3")
                       .arg(QLatin1String(op.word), op.text, op.lower ? "" : " (as is)");
            break;
        case WireOp::Kind::SetKey:
            // The id is printed in hexadecimal and the value in decimal, as in "setkey
            // 0x142=1252".
            out << QStringLiteral("setkey 0x%1=%2").arg(op.id, 0, 16).arg(op.number);
            break;
        case WireOp::Kind::SetKeyText:
        case WireOp::Kind::SetKeyBytes:
        case WireOp::Kind::Call:
            // These kinds show their id and width but not their contents, so a wrong value of the
            // right size would not be noticed here.
            out << QStringLiteral("setkey 0x%1 (%2 bytes)").arg(op.id, 0, 16).arg(op.width);
            break;
        case WireOp::Kind::Refused:
            // A refused value stays in the plan as a step of its own, which carries the field's
            // caption for the message.
            out << "refused " + op.caption;
            break;
        case WireOp::Kind::Do:
            out << "do " + QString::fromLatin1(op.word);
            break;
        }
    }
    return out;
}

} // namespace

TEST(CodePage, WritePlanByModel) {
    struct Case {
        const char* name;
        std::function<void(SettingsContext&)> setup;
        const char* caption;
        QStringList plan;
    } cases[] = {
        {"text: the list value", {}, "CP_1252", {"setval code_page 1252"}},
        {"text: UTF-8 goes lower-cased by the sender", {}, "CP_UTF8", {"setval code_page UTF-8"}},
        {"caption not in the list", {}, "CP_NONE", {}},
        {"key list at gen 1",
         [](SettingsContext& c) {
             // The role takes effect together with generation 1. The value then goes out as a
             // number under key 0x142 and not as text.
             c.generation = 1;
             Put(c, {"CodePageKey"});
         },
         "CP_1252",
         {"setkey 0x142=1252"}},
        {"key list at gen 1: a value that is no number is refused",
         [](SettingsContext& c) {
             // The list value for this caption is "UTF-8", which cannot be sent as a number, so
             // the plan reports the field instead of writing anything.
             c.generation = 1;
             Put(c, {"CodePageKey"});
         },
         "CP_UTF8",
         {"refused Code page"}},
        {"second layout by key at gen 2",
         [](SettingsContext& c) { Put(c, {SpRole::SecondKeyLayout}); },
         "CP_437",
         {"setkey 0x142=437"}},
        {"colon caption: the part after the colon, as it is",
         [](SettingsContext& c) { Put(c, {"ColonCaptionCodePage"}); },
         "9 : Multilingual : P_850",
         {"setval code_page Multilingual : P_850 (as is)"}},
        {"colon caption without a colon",
         [](SettingsContext& c) { Put(c, {"ColonCaptionCodePage"}); },
         "CP_1252",
         {}},
    };
    // Rows are "value=caption". With the colon role the value 9 of the last row is ignored, and
    // what follows the first colon of its caption is sent.
    const QStringList list = {"437=CP_437", "1252=CP_1252", "UTF-8=CP_UTF8", "9=9 : Multilingual : P_850"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SettingsContext c = FixtureContext();
        if (k.setup) k.setup(c);
        EXPECT_EQ(describe(CodePageWritePlan(c, list, k.caption, "Code page")), k.plan);
    }
    // The cut is at the first colon and the blank after it goes too; later colons stay. Without a
    // colon the result is empty, which gives the empty plan of the last row above.
    EXPECT_EQ(TextAfterColon("1 : USA : X"), "USA : X");
    EXPECT_EQ(TextAfterColon("none"), "");
}

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class CodePageSim : public SimPageTest {
protected:
};

} // namespace

TEST_F(CodePageSim, Utf8WrittenLowerCaseReadsBackAsItsCaption) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = FixtureContext();
    Put(c, {"DosCodePageGroup"});
    FillMainPageLists(c);
    const QStringList list = CodePageListFor(c);
    QString utf;
    // The caption is looked up by its value, so the test does not depend on how the list words it.
    for (const QString& row : list)
        if (ValueLists::LineValue(row) == "UTF-8") utf = ValueLists::LineCaption(row);
    ASSERT_FALSE(utf.isEmpty());
    WriteTally w;
    SendWirePlan(CodePageWritePlan(c, list, utf, "cap"), w);
    // The write returns without an answer from the printer, so the stored text may be checked only
    // after the frame has arrived.
    ASSERT_TRUE(printer->waitForFrames(1, 20000));
    EXPECT_EQ(printer->text("code_page"), "utf-8");
    ReadTally t(" e");
    const CodePageValues v = ReadCodePageValues(c, true, t);
    // The printer now holds "utf-8" while the list row says "UTF-8"; the reader has to match them
    // without regard to case or the page would lose its selection.
    EXPECT_EQ(v.caption, utf);
    EXPECT_EQ(v.result, -1);
    EXPECT_EQ(v.dpiText, "203");
    EXPECT_EQ(gParamReadCount.load(), 2) << "resolution and code page";
}

TEST_F(CodePageSim, KeyReadFailureIsTheOnlyReportedOne) {
    start(1, sim::SettingsProfile::Gen1);
    SettingsContext c = FixtureContext();
    c.generation = 1;
    Put(c, {"CodePageKey", "NoResolutionRead"});
    FillMainPageLists(c);
    // This text is put after the caption of a failed field, which gives the message checked below.
    ReadTally t(" read error");
    CodePageValues v = ReadCodePageValues(c, true, t);
    // The key delivers the number 38, and the caption comes from the list, so the read also
    // depends on the list built for generation 1.
    EXPECT_EQ(v.caption, "38 : Latin : CP_1252") << "code 38 of the generation-1 list";
    EXPECT_FALSE(v.dpiText.has_value()) << "no resolution for this model";
    // Silences this key alone. The result then goes from -1, no failure, to 0.
    printer->setKeyFault(0x142, sim::Fault::silence());
    v = ReadCodePageValues(c, true, t);
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(gParamReadFailText.get(), "cap:edtlbl_Codepage read error\r\n");
    // Switched off for the model: nothing asked, nothing refilled.
    printer->clearFrames();
    v = ReadCodePageValues(c, false, t);
    EXPECT_FALSE(v.refill);
    // That nothing was sent can be shown only by waiting, so a passing run spends the full 100 ms
    // here.
    EXPECT_FALSE(printer->waitForFrames(1, 100));
}

TEST_F(CodePageSim, RibbonLengthNeedsTheWholeAnswer) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = FixtureContext();
    c.factory = true;
    Put(c, {SpRole::TextCutterType});
    ReadTally t(" e");
    // The second argument is false, so the code page is left out, yet the ribbon length is still
    // read: it depends on factory mode and the model's role.
    EXPECT_EQ(ReadCodePageValues(c, false, t).ribbonLength, "4321");
    // An answer cut to 55 bytes yields no length at all, not one built from the part that came.
    printer->setWordFault("nfc_ribbon_info", sim::Fault::shortAnswer(55));
    EXPECT_FALSE(ReadCodePageValues(c, false, t).ribbonLength.has_value());
    EXPECT_TRUE(gParamReadFailText.get().isEmpty()) << "the ribbon length never reports";
    c.factory = false;
    // Drops the frames of the two reads above, which did ask for the ribbon word.
    printer->clearFrames();
    ReadCodePageValues(c, false, t);
    for (const sim::Frame& f : printer->frames())
        EXPECT_NE(f.word, "nfc_ribbon_info") << "factory mode only";
}

TEST_F(CodePageSim, ColonCaptionSelectsByThePartAfterTheColon) {
    start(2, sim::SettingsProfile::Gen2Ordinary);
    SettingsContext c = FixtureContext();
    Put(c, {"ColonCaptionCodePage"});
    printer->setText("code_page", "Multilingual : P_850");
    ReadTally t(" e");
    // The printer's answer is already the part after the colon and is kept whole. Cutting it again
    // at its own colon would leave "P_850", which matches no caption's remainder.
    EXPECT_EQ(ReadCodePageValues(c, true, t).afterColon, "Multilingual : P_850");
    printer->setText("code_page", "");
    // No value at all, as opposed to an empty one, tells the page to keep its present selection.
    EXPECT_FALSE(ReadCodePageValues(c, true, t).afterColon.has_value()) << "an empty answer changes nothing";
}
