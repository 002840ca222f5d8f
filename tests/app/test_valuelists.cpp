// Value lists: look-ups, the numeric rule, code pages and every fill by the
// model groups, generations, languages and editions that change them.
#include "app/CodePageLists.h"
#include "app/TValueLists.h"
#include "app/ValueLists.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/IniFile.h"

#include <QComboBox>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using namespace ValueLists;

namespace {

// A context whose captions name their key ("<key>") and whose model lists and
// features are exactly what the test says.
struct Fake {
    // The defaults describe a model in no group and with no feature, in the generation that takes
    // words, so a test sets only what its case is about.
    QString model = QStringLiteral("M");
    QString display;
    int gen = 2;
    int numericSwitch = 0;
    bool factory = false;
    QString edition;
    QString lang = QStringLiteral("1033");
    QSet<QString> roles;    // roles the current model is in
    QSet<QString> features; // features the current model has
    QString autoSetting;
    QSet<QString> displayRoles;

    ValueListContext ctx() const {
        ValueListContext c;
        c.model = model;
        c.displayName = display;
        c.generation = gen;
        c.numericSwitch = numericSwitch;
        c.factory = factory;
        c.editionKey = edition;
        c.langId = lang;
        // The callbacks get copies, not references to the Fake, so a context may outlive the
        // temporary it came from, as in Fake().ctx(), and does not follow later changes. A test
        // that changes its Fake has to call ctx() again.
        const QSet<QString> f = features, r = roles, d = displayRoles;
        const QString m = model, dn = display;
        c.hasFtn = [f](const QString& k) { return f.contains(k); };
        // A name is in a group only when it is the current model or the display name, each with
        // its own set of roles. The isEmpty() test keeps an empty name from matching a display
        // name that was not set.
        c.inList = [r, d, m, dn](const QString& name, const QString& role) {
            if (name == m && r.contains(role)) return true;
            return !dn.isEmpty() && name == dn && d.contains(role);
        };
        c.text = [](const QString& k) { return "<" + k + ">"; };
        c.langName = [](const QString& k) { return "name:" + k; };
        const QString s = autoSetting;
        c.autoSupportSetting = [s] { return s; };
        return c;
    }
};

QStringList fill(void (*f)(const ValueListContext&, QStringList*), const Fake& fk) {
    // The row put in first is missing from the expected results, which proves that a fill replaces
    // the list rather than adding to it.
    QStringList l{"stale=row"};
    f(fk.ctx(), &l);
    return l;
}

} // namespace

// ---------------------------------------------------------------- machinery

TEST(ValueLists, NumericRuleTable) {
    // Three things make the rule numeric: generation 1, a model in one of the two numeric-value
    // groups, or the switch at exactly 1. One of them is enough. Other groups do not count:
    // generation 2 with the gap-only group stays with words.
    struct Case {
        int gen;
        const char* role;
        int sw;
        bool numeric;
    } cases[] = {
        {2, nullptr, 0, false},
        {0, nullptr, 0, false},
        {1, nullptr, 0, true},
        {2, VlRole::NumericValue, 0, true},
        {2, VlRole::NumericValueSingle, 0, true},
        {2, nullptr, 1, true},
        {2, nullptr, 2, false}, // only the value 1 turns the switch on
        {2, VlRole::GapOnlyGroup, 0, false},
    };
    for (const Case& k : cases) {
        Fake f;
        f.gen = k.gen;
        f.numericSwitch = k.sw;
        if (k.role) f.roles << k.role;
        SCOPED_TRACE(testing::Message()
                     << "gen " << k.gen << " role " << (k.role ? k.role : "-") << " sw " << k.sw);
        const ValueListContext c = f.ctx();
        EXPECT_EQ(NumericRule(c), k.numeric);
        // The eight getters have to follow the same rule, or one setting would be given as a
        // number and the next as a word. The Wi-Fi modes are 1 and 2, not 1 and 0, so they cannot
        // borrow the values of on and off.
        const QStringList got = {GetOnToken(c),         GetOffToken(c),        GetOnValue(c),
                                 GetOffValue(c),        GetOnToken2(c),        GetOffToken2(c),
                                 GetWifiModeApValue(c), GetWifiModeStaValue(c)};
        const QStringList want = k.numeric ? QStringList{"1", "0", "1", "0", "1", "0", "1", "2"}
                                           : QStringList{"on", "off", "on", "off", "on", "off", "AP", "STA"};
        EXPECT_EQ(got, want);
    }
}

TEST(ValueLists, CaptionOfValueModesAndFirstMatch) {
    // Mode 1 ignores letter case; modes 0 and 2 do not find ON. The first matching row wins, so on
    // gives Open and not Second. An empty value is a real value here and finds the row that begins
    // with the equals sign.
    const QStringList l = {"on=Open", "off=Close", "on=Second", "=Empty value", "a=b=c"};
    struct Case {
        const char* value;
        int mode;
        int found;
        const char* caption;
    } cases[] = {
        {"on", 0, 1, "Open"},      {"ON", 0, 0, ""},   {"ON", 1, 1, "Open"},
        {"Off", 1, 1, "Close"},    {"ON", 2, 0, ""},   {"x", 1, 0, ""},
        {"", 0, 1, "Empty value"}, {"a", 0, 1, "b=c"}, // the value ends at the first "="
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.value << " mode " << k.mode);
        QString caption = "old";
        int found = 7;
        CaptionOfValue(k.value, &l, caption, k.mode, found);
        EXPECT_EQ(found, k.found);
        EXPECT_EQ(caption, QString::fromUtf8(k.caption));
    }
    QString caption = "old";
    int found = 7;
    CaptionOfValue("on", nullptr, caption, 0, found);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(caption.isEmpty());
}

TEST(ValueLists, ValueOfCaptionExactFirstMatchAndNeverEmpty) {
    // This direction treats the empty text differently: the first row has an empty caption, yet an
    // empty caption is not found, so a combo box with nothing selected does not turn into the
    // value 1. Gap gives 2 from the first of two equal captions, and letter case and a trailing
    // blank count.
    const QStringList l = {"1=", "2=Gap", "3=Gap", "4=gap"};
    struct Case {
        const char* caption;
        int found;
        const char* value;
    } cases[] = {{"Gap", 1, "2"}, {"gap", 1, "4"}, {"GAP", 0, ""}, {"", 0, ""}, {"Gap ", 0, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caption);
        QString value = "old";
        int found = 7;
        ValueOfCaption(k.caption, &l, value, found);
        EXPECT_EQ(found, k.found);
        EXPECT_EQ(value, QString::fromUtf8(k.value));
    }
    QString value = "old";
    int found = 7;
    ValueOfCaption("Gap", nullptr, value, found);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(value.isEmpty());
}

TEST(ValueLists, ParallelLookups) {
    const QStringList words = {"tear", "peel", "tear"}, caps = {"Tear", "Peel", "Other"};
    QString r = "old";
    LookupParallel("peel", words, caps, r);
    EXPECT_EQ(r, "Peel");
    LookupParallel("tear", words, caps, r);
    EXPECT_EQ(r, "Tear");
    LookupParallel("cutter", words, caps, r);
    EXPECT_TRUE(r.isEmpty());
    // Other stands at index 2 of the captions, and index 2 of the words is tear. The way back goes
    // by position, so it works although the word tear alone leads to the caption Tear at index 0.
    LookupParallelReverse("Other", words, caps, r);
    EXPECT_EQ(r, "tear");
    LookupParallelReverse("peel", words, caps, r); // searches the captions only
    EXPECT_TRUE(r.isEmpty());
    // Arrays of unequal length never index past the shorter one.
    LookupParallel("tear", words, QStringList{}, r);
    EXPECT_TRUE(r.isEmpty());
    LookupParallelReverse("x", QStringList{}, QStringList{"x"}, r);
    EXPECT_TRUE(r.isEmpty());
}

TEST(ValueLists, ComboOperations) {
    QComboBox combo;
    const QStringList l = {"1=One", "2=Two", "=Blank"};
    FillComboFromList(&combo, &l);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "One");
    EXPECT_EQ(combo.itemText(2), "Blank");
    // Qt selects the first row when it is added to an empty box, so the fill has to take that
    // selection back. Otherwise the box would show a setting that nobody chose.
    EXPECT_EQ(combo.currentIndex(), -1); // filled, nothing selected yet

    EXPECT_TRUE(SelectComboText(&combo, "Two"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FALSE(SelectComboText(&combo, "two"));
    EXPECT_EQ(combo.currentIndex(), 1); // selection kept

    // A null list and an empty one are different: null leaves the box as it is, empty clears it.
    FillComboFromList(&combo, nullptr); // nil list: untouched
    EXPECT_EQ(combo.count(), 3);
    const QStringList empty;
    FillComboFromList(&combo, &empty);
    EXPECT_EQ(combo.count(), 0);

    FillComboFromArray(&combo, {"a", "b"});
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "b");
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(ValueLists, NilListIsLeftAlone) {
    // -5 is a position that none of the fills tested here stores, so finding it unchanged shows
    // that the fill returned before it touched the positions. They still belong to a list filled
    // earlier, and a reset would make them wrong for it.
    gDhcpOffIdx = -5;
    gPaperSensorGapIdx = -5;
    const ValueListContext c = Fake().ctx();
    FillDhcpList(c, nullptr);
    FillPaperSensorList(c, nullptr, 2);
    FillProtocolList(c, nullptr);
    EXPECT_FALSE(FillCountryCodePageList(c, nullptr));
    EXPECT_EQ(gDhcpOffIdx, -5);
    EXPECT_EQ(gPaperSensorGapIdx, -5);
}

// ---------------------------------------------------------------- code pages

TEST(CodePageLists, CountsFirstAndLastLines) {
    struct Case {
        const char* name;
        QStringList lines;
        int count;
        const char* first;
        const char* last;
    };
    auto lines = [](const auto& a) {
        QStringList l;
        for (const char* s : a)
            l << QString::fromUtf8(s);
        return l;
    };
    const Case cases[] = {
        {"plain", lines(kCodePageList), 75, "1=CP_437", "UTF-8=CP_UTF8"},
        {"A", lines(kCountryCodePageA), 43, "1=1 : U.S.A, Standard Europe : CP_437",
         "87=87 : 87 : CP_LATVIAN"},
        {"B", lines(kCountryCodePageB), 24, "DOS437=CP_437", "UTF16LE=CP_UTF16L"},
        {"C", lines(kCountryCodePageC), 50, "0=0 : USA : COUNTRY_USA", "51=51 : UTF-16LE : CP_UTF16L"},
        {"D", lines(kCountryCodePageD), 123, "0=0 : INVALID : CP_INVALID", "10011=10011 : 949 : CP_EUC"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(k.lines.size(), k.count);
        EXPECT_EQ(k.lines.first(), QString::fromUtf8(k.first));
        EXPECT_EQ(k.lines.last(), QString::fromUtf8(k.last));
        QSet<QString> values;
        for (const QString& l : k.lines) {
            EXPECT_TRUE(l.contains('=')) << l.toStdString();
            EXPECT_EQ(l, l.trimmed());
            // The look-ups stop at the first match, so a value that stood twice would show the
            // caption of the earlier line only. Blanks at either end would make an exact
            // comparison fail.
            values.insert(LineValue(l));
        }
        EXPECT_EQ(values.size(), k.count) << "a value appears twice";
    }
    // Entries kept exactly as the printers list them.
    const QStringList a = lines(kCountryCodePageA), d = lines(kCountryCodePageD);
    EXPECT_TRUE(a.contains("5=5 : 5 : P_755"));
    EXPECT_TRUE(a.contains("77=77 : Thai Character Code 11,  TIS11 : CP_THAI11"));
    EXPECT_TRUE(a.contains("22=22 : Canadian/French : P_863"));
    EXPECT_TRUE(d.contains("75=75 : TCVN3_C: CP_TCVN3_C"));
    EXPECT_TRUE(d.contains("28=28 : CP869 2 : CP_869"));
    EXPECT_EQ(d.indexOf("4996=4996 : STAR_NORMAL : CP_STAR_NORMAL"), 106);
}

TEST(CodePageLists, CountryVariantByGroupAndGeneration) {
    // Without a group the variant is A in both generations tried, and DosCodePageGroup gets B. The
    // exclusion group depends on the generation: 2 gives C with 50 lines, 1 gives D with 123, and
    // 0 gives none.
    struct Case {
        const char* role;
        int gen;
        bool ok;
        int count;
        const char* first;
    } cases[] = {
        {nullptr, 0, true, 43, "1=1 : U.S.A, Standard Europe : CP_437"},
        {nullptr, 1, true, 43, "1=1 : U.S.A, Standard Europe : CP_437"},
        {VlRole::DosCodePageGroup, 2, true, 24, "DOS437=CP_437"},
        {VlRole::CountryCodePageExclusion, 2, true, 50, "0=0 : USA : COUNTRY_USA"},
        {VlRole::CountryCodePageExclusion, 1, true, 123, "0=0 : INVALID : CP_INVALID"},
        {VlRole::CountryCodePageExclusion, 0, false, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.role ? k.role : "-") << " gen " << k.gen);
        Fake f;
        f.gen = k.gen;
        if (k.role) f.roles << k.role;
        // When no variant fits, the result is false and the list is empty as well: the pages of
        // the model chosen before must not stay on offer.
        QStringList l{"1=previous model's page"};
        EXPECT_EQ(FillCountryCodePageList(f.ctx(), &l), k.ok);
        ASSERT_EQ(l.size(), k.count);
        if (k.count) {
            EXPECT_EQ(l.first(), QString::fromUtf8(k.first));
        }
    }
    QStringList plain;
    FillCodePageList(Fake().ctx(), &plain);
    EXPECT_EQ(plain.size(), 75);
}

// ---------------------------------------------------------------- media, print mode, head

TEST(ValueListFills, PaperSensorVariantsAndPositions) {
    // The fill also records at which rows gap and continuous stand, since the rows and their order
    // differ by model; -1 means the row is missing. In mode 1 the features are ignored, and a
    // gap-only model gets one row in either mode. When two features are set the later one decides:
    // Cmb1 with Cmb3 gives the rows of Cmb3, so the gap position is -1 and the continuous one is
    // 1.
    struct Case {
        const char* name;
        const char* role;
        int mode;
        QStringList features;
        int gen;
        QStringList rows;
        int gapIdx, contIdx;
    };
    const QString gap = "<cmbPaperSensor2>", black = "<cmbPaperSensor3>", cont = "<cmbPaperSensor4>",
                  fourth = "<Lang_All_00210094_12>";
    const Case cases[] = {
        {"mode 1 ignores features",
         nullptr,
         1,
         {FTNNo_PaperSensor_Cmb1, FTNNo_PaperSensor_Cmb3},
         2,
         {"continuous=" + cont, "black_mark=" + black, "gap=" + gap},
         2,
         0},
        {"mode 2 no feature",
         nullptr,
         2,
         {},
         2,
         {"continuous=" + cont, "black_mark=" + black, "gap=" + gap},
         2,
         0},
        {"gap only", VlRole::GapOnlyGroup, 2, {FTNNo_PaperSensor_Cmb3}, 2, {"gap=" + gap}, 0, -1},
        {"gap only mode 1", VlRole::GapOnlyGroup, 1, {}, 1, {"2=" + gap}, 0, -1},
        {"cmb1", nullptr, 2, {FTNNo_PaperSensor_Cmb1}, 2, {"gap=" + gap, "continuous=" + cont}, 0, 1},
        {"cmb2 numeric",
         nullptr,
         2,
         {FTNNo_PaperSensor_Cmb2},
         1,
         {"2=" + gap, "0=" + cont, "2=" + fourth},
         0,
         1},
        {"cmb2 words",
         nullptr,
         2,
         {FTNNo_PaperSensor_Cmb2},
         2,
         {"gap=" + gap, "continuous=" + cont, "=" + fourth},
         0,
         1},
        {"last feature wins",
         nullptr,
         2,
         {FTNNo_PaperSensor_Cmb1, FTNNo_PaperSensor_Cmb3},
         2,
         {"black_mark=" + black, "continuous=" + cont, "=" + fourth},
         -1,
         1},
        {"numeric-value model",
         VlRole::NumericValue,
         2,
         {},
         2,
         {"1=" + black, "0=" + cont, "2=" + fourth},
         -1,
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fake f;
        f.gen = k.gen;
        if (k.role) f.roles << k.role;
        for (const QString& ft : k.features)
            f.features << ft;
        QStringList l{"stale=row"};
        gPaperSensorGapIdx = gPaperSensorContinuousIdx = 99;
        FillPaperSensorList(f.ctx(), &l, k.mode);
        EXPECT_EQ(l, k.rows);
        EXPECT_EQ(gPaperSensorGapIdx, k.gapIdx);
        EXPECT_EQ(gPaperSensorContinuousIdx, k.contIdx);
        // Every recorded position points at the row it names.
        if (gPaperSensorGapIdx >= 0) {
            EXPECT_EQ(LineCaption(l.at(gPaperSensorGapIdx)), gap);
        }
        if (gPaperSensorContinuousIdx >= 0) {
            EXPECT_EQ(LineCaption(l.at(gPaperSensorContinuousIdx)), cont);
        }
    }
}

TEST(ValueListFills, PaperSensorDuplicateNumericValues) {
    // Generation 1 gives the values 2, 0 and 2 for gap, continuous and the fourth caption, so two
    // rows share one value. The fourth caption converts to 2, but 2 converts back to the gap
    // caption because the first match wins. A stored 2 therefore shows as gap, whichever of the
    // two rows was picked.
    Fake f;
    f.gen = 1;
    f.features << FTNNo_PaperSensor_Cmb2;
    QStringList l;
    FillPaperSensorList(f.ctx(), &l, 2);
    QString v, cap;
    int found = 0;
    ValueOfCaption("<Lang_All_00210094_12>", &l, v, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(v, "2");
    CaptionOfValue("2", &l, cap, 0, found);
    EXPECT_EQ(cap, "<cmbPaperSensor2>");
}

TEST(ValueListFills, SensorSelectVariantsAndPositions) {
    // One row is left when the type1 feature and mode 2 come together, or when the model is in the
    // gap-only group, in mode 1 too. Type1 in mode 1 still gives all three. With the single row
    // the position of transmissive moves from 1 to 0, and that of reflective becomes -1.
    struct Case {
        const char* name;
        const char* role;
        int mode;
        bool type1;
        int gen;
        QStringList rows;
        int trans, refl;
    } cases[] = {
        {"full",
         nullptr,
         2,
         false,
         2,
         {"auto=<cmbSensorSelect2>", "transmissive=<cmbSensorSelect3>", "reflective=<cmbSensorSelect4>"},
         1,
         2},
        {"full numeric",
         nullptr,
         1,
         true,
         1,
         {"0=<cmbSensorSelect2>", "1=<cmbSensorSelect3>", "2=<cmbSensorSelect4>"},
         1,
         2},
        {"type1 mode 2", nullptr, 2, true, 2, {"transmissive=<cmbSensorSelect3>"}, 0, -1},
        {"gap only", VlRole::GapOnlyGroup, 1, false, 2, {"transmissive=<cmbSensorSelect3>"}, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fake f;
        f.gen = k.gen;
        if (k.role) f.roles << k.role;
        if (k.type1) f.features << FTNNo_SensorSelect_Type1;
        QStringList l;
        FillSensorSelectList(f.ctx(), &l, k.mode);
        EXPECT_EQ(l, k.rows);
        EXPECT_EQ(gSensorSelectTransmissiveIdx, k.trans);
        EXPECT_EQ(gSensorSelectReflectiveIdx, k.refl);
    }
}

TEST(ValueListFills, ZPrintModeByGroup) {
    // Where a model is in two groups, A wins over B and DeskAndZplOnly over C. A and B offer the
    // same five rows with 5 and 10 swapped, so the comparison has to cover the order and not just
    // the contents. Group C is the one that adds 6, at the end.
    const QString cut = "1=<cmbAction4>", rot = "5=<cmbAction6>", ten = "10=<cmbAction7>",
                  tear = "2=<cmbAction2>", peel = "3=<cmbAction3>", six = "6=<cmbAction5>";
    struct Case {
        QStringList roles;
        QStringList rows;
    };
    const Case cases[] = {
        {{}, {cut, tear, peel}},
        {{VlRole::PrintModeGroupA, VlRole::PrintModeGroupB}, {cut, rot, ten, tear, peel}}, // A wins
        {{VlRole::PrintModeGroupB}, {cut, ten, rot, tear, peel}},
        {{VlRole::PrintModeGroupC}, {cut, rot, tear, peel, six}},
        {{VlRole::LargeGroup}, {cut, rot, tear, peel}},
        {{VlRole::NumericValue}, {cut, rot, tear, peel}},
        {{VlRole::DeskAndZplOnly}, {tear}},
        {{VlRole::PrintModeGroupC, VlRole::DeskAndZplOnly}, {tear}},
        {{VlRole::PeelOnlyModel}, {tear, peel}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.roles.join(",").toStdString());
        Fake f;
        for (const QString& r : k.roles)
            f.roles << r;
        EXPECT_EQ(fill(FillZPrintModeList, f), k.rows);
    }
}

TEST(ValueListFills, RotaryCaptionDependsOnTraditionalChinese) {
    Fake f;
    f.roles << VlRole::LargeGroup;
    for (const char* lang : {"1033", "2052", "1041", "1046"}) {
        f.lang = lang;
        EXPECT_EQ(fill(FillZPrintModeList, f).at(1), "5=<cmbAction6>") << lang;
    }
    f.lang = "1028";
    // For language 1028 the caption is a fixed text instead of a look-up by key; the value 5
    // stays. The other Chinese, 2052, takes its caption by key like the rest.
    EXPECT_EQ(fill(FillZPrintModeList, f).at(1), QStringLiteral("5=旋刀裁切"));
}

TEST(ValueListFills, PrintModeWordsAndCaptions) {
    // Words and captions are parallel lists joined by position, so both must get the same entries
    // in the same order. The cases settle what wins: the gap-only group over type1, type2 over the
    // peel-only model, the peel-only and four-mode models over type3, and type3 over type4. Roll
    // and recycle are added behind the three modes of type1.
    const QString t = "<cmbAction2>", p = "<cmbAction3>", c = "<cmbAction4>", r = "<cmbAction6>",
                  rc = "<cmbAction5>", n = "<cmbAction1>";
    struct Case {
        const char* name;
        QStringList roles, features;
        QStringList words, caps;
    };
    const Case cases[] = {
        {"gap only beats features", {VlRole::GapOnlyGroup}, {FTNNo_BlType1}, {"tear"}, {t}},
        {"type1", {}, {FTNNo_BlType1}, {"tear", "peel", "cutter"}, {t, p, c}},
        {"type1 roll and recycle",
         {VlRole::RecycleGroup},
         {FTNNo_BlType1, FTNNo_BlType__ContainsCutter_Roll},
         {"tear", "peel", "cutter", "roll_cutter", "recycle"},
         {t, p, c, r, rc}},
        {"type2", {VlRole::PeelOnlyModel}, {FTNNo_BlType2}, {"tear", "cutter"}, {t, c}},
        {"peel only", {VlRole::PeelOnlyModel}, {FTNNo_BlType3}, {"peel"}, {p}},
        {"four modes",
         {VlRole::FourModeModel},
         {FTNNo_BlType3},
         {"tear", "peel", "cutter", "roll_cutter"},
         {t, p, c, r}},
        {"type3",
         {},
         {FTNNo_BlType3, FTNNo_BlType4},
         {"tear", "peel", "cutter", "roll_cutter", "none"},
         {t, p, c, r, n}},
        {"type4", {}, {FTNNo_BlType4}, {"tear", "peel", "roll_cutter"}, {t, p, r}},
        {"otherwise", {}, {}, {"tear", "peel", "cutter"}, {t, p, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fake f;
        for (const QString& x : k.roles)
            f.roles << x;
        for (const QString& x : k.features)
            f.features << x;
        QStringList words{"", "old"}, caps{""};
        BuildBlTypeLists(f.ctx(), words, caps);
        EXPECT_EQ(words, k.words);
        EXPECT_EQ(caps, k.caps);
    }
}

TEST(ValueListFills, RibbonByRuleFeatureAndLanguage) {
    // The numeric rule comes first, then the feature, then the language. The first row meets all
    // three and gets numbers; the second meets the last two and gets the single row. Language 1046
    // changes the captions only, not the values.
    struct Case {
        const char* name;
        int gen;
        bool cmb1;
        const char* lang;
        QStringList rows;
    } cases[] = {
        {"numeric", 1, true, "1046", {"1=ON", "0=OFF"}},
        {"cmb1", 2, true, "1046", {"on=<Lang_Word_Open3>"}},
        {"portuguese", 2, false, "1046", {"on=<lblC_Value_Ribbon_On>", "off=<lblC_Value_Ribbon_Off>"}},
        {"english", 2, false, "1033", {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fake f;
        f.gen = k.gen;
        f.lang = k.lang;
        if (k.cmb1) f.features << FTNNo_IsRibbon_Cmb1;
        EXPECT_EQ(fill(FillRibbonList, f), k.rows);
    }
}

TEST(ValueListFills, PowerUpAndHeadCloseActions) {
    // Both fills have to give the same rows, so one set of expectations serves for the two. With
    // the numeric switch and the feature set together the calibration row is gone, and feed and
    // none become 1 and 0.
    for (auto fn : {FillZMediaPowerUpList, FillZHeadCloseList}) {
        Fake f;
        EXPECT_EQ(fill(fn, f), (QStringList{"feed=<cmbZMediaPowerUp1>", "calibration=<cmbZMediaPowerUp2>",
                                            "none=<cmbZMediaPowerUp4>"}));
        f.numericSwitch = 1;
        f.features << FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN;
        EXPECT_EQ(fill(fn, f), (QStringList{"1=<cmbZMediaPowerUp1>", "0=<cmbZMediaPowerUp4>"}));
    }
}

TEST(ValueListFills, FixedListsAndRotation) {
    QStringList l{"stale"};
    const ValueListContext c = Fake().ctx();
    // This list is ruled by its third argument and not by the numeric rule: under the same context
    // 2 gives numbers and 1 gives words.
    FillReprintAfterErrorList(c, &l, 2);
    EXPECT_EQ(l, (QStringList{"1=<_Open>", "0=<_Close>"}));
    FillReprintAfterErrorList(c, &l, 1);
    EXPECT_EQ(l, (QStringList{"on=<_Open>", "off=<_Close>"}));

    struct Case {
        void (*fn)(const ValueListContext&, QStringList*);
        QStringList rows;
    };
    // The values follow no common pattern, so they cannot be carried over from one list to
    // another: FillAcrossNetList has 1 for open, FillBtSimplePairingList has 0 for open and 1 for
    // close. FillProtocolAutoSupportList begins with an empty row for no setting made; its other
    // values, 1 and 2, are the settings that FillProtocolList reacts to.
    const Case cases[] = {
        {FillPrintModeList, {"1=<cmbThermalTransfer>"}},
        {FillRibandList, {"1=ON", "0=OFF"}},
        {FillCutterRetreatList, {"1=ON", "0=OFF"}},
        {FillDetectionSwitchList, {"1=ON", "0=OFF"}},
        {FillLabelSwitchList, {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"}},
        {FillRepeatLastLabelList, {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"}},
        {FillPositioningModeList,
         {"0=<lblPositioningMode_Item3>", "1=<lblPositioningMode_Item1>", "2=<lblPositioningMode_Item2>"}},
        {FillSensorGearList, {"0=<lbl_sensor_gear_Item1>", "1=<lbl_sensor_gear_Item2>"}},
        {FillConnectTypeList, {"0=<lblConnectType_Item1>", "1=<lblConnectType_Item2>"}},
        {FillMileageSwitchList, {"0=<Lang_Word_Close2>", "1=<Lang_Word_Open2>"}},
        {FillScreenTypeList, {"0=ILVANE", "1=RTP"}},
        {FillHeadTypeList, {"3=ROHM_203", "4=XC", "15=ROHM_300_15", "21=ROHM_300_21"}},
        {FillParityList, {"0=<cbbParityItem1>", "1=<cbbParityItem2>", "2=<cbbParityItem3>"}},
        {FillStopBitsList, {"1=1", "2=2"}},
        {FillBtSimplePairingList, {"0=<Lang_Word_Open2>", "1=<Lang_Word_Close2>"}},
        {FillAcrossNetList, {"1=<Lang_Word_Open3>", "0=<Lang_Word_Close3>"}},
        {FillCheckFwVerWhenRunList, {"1=<Lang_All_00010004_11>", "0=<Lang_All_00010005_11>"}},
        {FillCheckFwVerWhenSelPrtList, {"1=<Lang_All_00010004_11>", "0=<Lang_All_00010005_11>"}},
        {FillDplModuleSwitchList,
         {"0=<Lang_All_00210295_11>", "1=<Lang_All_00010004_11>", "2=<Lang_All_00010005_11>"}},
        {FillDplModuleStyleList, {"0=<Lang_All_00210295_11>", "1=<Lang_All_00210352_12>"}},
        {FillProtocolAutoSupportList, {"=", "1=<Lang_All_00010004_11>", "2=<Lang_All_00010005_11>"}},
        {FillDisplayLangList, {"0=name:Lang_Word_EN", "7=name:Lang_Word_CN", "3=name:Lang_Word_Fy"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fill(cases[i].fn, Fake()), cases[i].rows);
        // The key-protocol generation leaves these lists as they are.
        Fake g;
        g.gen = 1;
        EXPECT_EQ(fill(cases[i].fn, g), cases[i].rows);
    }

    Fake f;
    // Without a group the list is empty, so there is nothing to choose. The roles add up in f: at
    // the last check the model is in both groups, and NumericRotationGroup wins, giving 0 to 3 in
    // place of the other four numbers. The captions and their order stay the same.
    EXPECT_TRUE(fill(FillRotationList, f).isEmpty());
    f.roles << VlRole::NumericValue;
    EXPECT_EQ(fill(FillRotationList, f), (QStringList{"78=0°", "82=90°", "84=180°", "76=270°"}));
    f.roles << VlRole::NumericRotationGroup;
    EXPECT_EQ(fill(FillRotationList, f), (QStringList{"0=0°", "1=90°", "2=180°", "3=270°"}));
}

// ---------------------------------------------------------------- interface pages

TEST(ValueListFills, FlowControl) {
    Fake f;
    EXPECT_EQ(fill(FillFlowControlList, f), (QStringList{"4=RTS/CTS", "1=XON/XOFF"}));
    f.roles << VlRole::NoFlowControlGroup;
    EXPECT_EQ(fill(FillFlowControlList, f), (QStringList{"0=NONE", "4=RTS/CTS", "1=XON/XOFF"}));
}

TEST(ValueListFills, SwitchListsFollowTheNumericRule) {
    // Each list is filled once with words and once with numbers. The second fill is switched by
    // numericSwitch alone, still in generation 2, which shows that these lists ask the rule and
    // not the generation. Captions and order are the same both times, so a row position keeps its
    // meaning when the values change.
    struct Case {
        void (*fn)(const ValueListContext&, QStringList*);
        QStringList words, numbers;
    };
    const Case cases[] = {
        {FillBtSwitchList,
         {"on=<Lang_Word_Open2>", "off=<Lang_Word_Close2>"},
         {"1=<Lang_Word_Open2>", "0=<Lang_Word_Close2>"}},
        {FillNetSwitchList,
         {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"},
         {"1=<Lang_Word_Open3>", "0=<Lang_Word_Close3>"}},
        {FillWifiSwitchList,
         {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"},
         {"1=<Lang_Word_Open3>", "0=<Lang_Word_Close3>"}},
        {FillWifiDhcpList,
         {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"},
         {"1=<Lang_Word_Open3>", "0=<Lang_Word_Close3>"}},
        {FillDhcpList,
         {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"},
         {"1=<Lang_Word_Open3>", "0=<Lang_Word_Close3>"}},
        {FillWifiApPwdNeededList,
         {"YES=<Lang_Word_NeededY>", "NO=<Lang_Word_NeededN>"},
         {"1=<Lang_Word_NeededY>", "0=<Lang_Word_NeededN>"}},
        {FillWifiModeList,
         {"AP=<cmbWorkMode1>", "STA=<cmbWorkMode2>"},
         {"1=<cmbWorkMode1>", "2=<cmbWorkMode2>"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Fake f;
        EXPECT_EQ(fill(cases[i].fn, f), cases[i].words);
        f.numericSwitch = 1; // generation 2 with the numeric switch on
        EXPECT_EQ(fill(cases[i].fn, f), cases[i].numbers);
    }
}

TEST(ValueListFills, DhcpCaptionsByEditionAndLanguage) {
    // The special captions need both the edition and language 1046; either one alone gives the
    // usual texts. The values stay on and off, so only the display changes.
    struct Case {
        const char* edition;
        const char* lang;
        QStringList rows;
    } cases[] = {
        {"Zelto_XARVO", "1046", {QStringLiteral("on=Dinâmico"), QStringLiteral("off=Estático")}},
        {"Zelto_XARVO", "1033", {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"}},
        {"", "1046", {"on=<Lang_Word_Open3>", "off=<Lang_Word_Close3>"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.edition << " " << k.lang);
        Fake f;
        f.edition = k.edition;
        f.lang = k.lang;
        gDhcpOffIdx = -1;
        EXPECT_EQ(fill(FillDhcpList, f), k.rows);
        EXPECT_EQ(gDhcpOffIdx, 1);
    }
}

TEST(ValueListFills, SecretTypeFollowsGenerationOnly) {
    Fake f;
    // The switch is set on purpose: it turns the lists in SwitchListsFollowTheNumericRule to
    // numbers, but here the words stay until the generation is 1.
    f.numericSwitch = 1;
    EXPECT_EQ(fill(FillSecretTypeList, f), (QStringList{"off=Personal", "tls=EAP-TLS", "peap=EAP-PEAP"}));
    f.gen = 1;
    EXPECT_EQ(fill(FillSecretTypeList, f), (QStringList{"0=Personal", "1=EAP-TLS", "2=EAP-PEAP"}));
}

TEST(ValueListFills, SwitchOfferTests) {
    // Outside factory mode the desk group gets the Bluetooth switch and nothing else is offered;
    // in factory mode that same group gets none. The other switches need factory mode, and then a
    // group or a feature is enough. NetworkSwitch brings both network switches, whereas the two
    // network features bring only their own.
    struct Case {
        bool factory;
        const char* role;
        const char* feature;
        bool bt, net, wifi;
    } cases[] = {
        {false, nullptr, nullptr, false, false, false},
        {false, VlRole::DeskGroup, nullptr, true, false, false},
        {false, VlRole::BluetoothOffer, FTNNo_Bluetooth_0_Switch_1, false, false, false},
        {false, VlRole::NetworkSwitch, FTNNo_eth_Switch_1, false, false, false},
        {true, VlRole::DeskGroup, nullptr, false, false, false},
        {true, VlRole::BluetoothOffer, nullptr, true, false, false},
        {true, nullptr, FTNNo_Bluetooth_0_Switch_1, true, false, false},
        {true, VlRole::NetworkSwitch, nullptr, false, true, true},
        {true, nullptr, FTNNo_eth_Switch_1, false, true, false},
        {true, nullptr, FTNNo_wlan_Switch_1, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.factory << " " << (k.role ? k.role : "-") << " " << (k.feature ? k.feature : "-"));
        Fake f;
        f.factory = k.factory;
        if (k.role) f.roles << k.role;
        if (k.feature) f.features << k.feature;
        const ValueListContext c = f.ctx();
        EXPECT_EQ(ShowBtSwitch(c), k.bt);
        EXPECT_EQ(ShowNetSwitch(c), k.net);
        EXPECT_EQ(ShowWifiSwitch(c), k.wifi);
    }
}

// ---------------------------------------------------------------- printer languages

TEST(ValueListFills, ProtocolList) {
    struct Case {
        const char* name;
        QString model = QStringLiteral("M");
        int gen = 2;
        int sw = 0;
        QStringList roles, features;
        QString setting;
        QStringList rows;
    };
    // A language has no fixed number. With the switch on, ZPL, EPL and DPL are 1, 2 and 3; for a
    // numeric-value model they are 2, 3 and 4; for a fixed-language one TSPL is 1 and ZPL is 2. A
    // number can therefore be converted only through the list that was filled for the current
    // model.
    const Case cases[] = {
        {"plain words", "M", 2, 0, {}, {}, "", {"AUTO=AUTO", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"switch gives numbers", "M", 2, 1, {}, {}, "", {"0=AUTO", "1=ZPL", "3=DPL", "2=EPL"}},
        {"numeric-value model numbers",
         "M",
         2,
         0,
         {VlRole::NumericValue},
         {},
         "",
         {"0=AUTO", "2=ZPL", "4=DPL", "3=EPL"}},
        {"type1 alone", "M", 2, 0, {}, {FTNNo_ZljType1}, "", {"TSPL=TSPL", "EPL=EPL", "ZPL=ZPL"}},
        {"type2", "M", 1, 0, {}, {FTNNo_ZljType2}, "", {"1=ZPL"}},
        {"zpl only",
         "M",
         2,
         0,
         {VlRole::ZplOnlyModel},
         {FTNNo_ZljType1, FTNNo_Zlj_Dpl_GetAndSetIsY, FTNNo_Zlj_Auto_GetAndSetIsY},
         "",
         {"ZPL=ZPL"}},
        {"auto setting 2",
         "M",
         2,
         0,
         {},
         {FTNNo_ProtocolType_Auto_Support__01_IsY},
         "2",
         {"ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"auto setting 1",
         "M",
         2,
         0,
         {},
         {FTNNo_ProtocolType_Auto_Support__01_IsY},
         "1",
         {"AUTO=AUTO*", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"gen1 no automatic", "M", 1, 0, {VlRole::NoAutomaticGroup}, {}, "", {"1=ZPL", "3=DPL", "2=EPL"}},
        {"gen2 no automatic",
         "M",
         2,
         0,
         {VlRole::NoAutomaticGroup},
         {},
         "",
         {"AUTO=AUTO", "ZPL=ZPL", "DPL=DPL", "EPL=EPL"}},
        {"gen1 automatic twice",
         "M",
         1,
         0,
         {VlRole::Gen1AutomaticGroup},
         {},
         "",
         {"0=AUTO", "0=AUTO", "1=ZPL", "3=DPL", "2=EPL"}},
        {"cpcl large tspl",
         "M",
         2,
         0,
         {VlRole::CpclGroup, VlRole::LargeGroup, VlRole::TsplModel},
         {},
         "",
         {"AUTO=AUTO", "5=CPCL", "ZPL=ZPL", "DPL=DPL", "TSPL=TSPL"}},
        {"fixed language",
         "M",
         1,
         0,
         {VlRole::FixedLanguage, VlRole::NumericValue},
         {},
         "",
         {"1=TSPL", "2=ZPL"}},
        {"default type off",
         "M",
         2,
         0,
         {},
         {FTNNo_ZljType_UseDefTypeIsN, FTNNo_Zlj_Dpl_GetAndSetIsY},
         "",
         {"DPL=DPL"}},
        {"additions after fixed set",
         "M",
         1,
         0,
         {},
         {FTNNo_ZljType2, FTNNo_Zlj_Auto_GetAndSetIsY, FTNNo_Zlj_Tspl_GetAndSetIsY,
          FTNNo_Zlj_Epl_GetAndSetIsY},
         "",
         {"1=ZPL", "0=AUTO", "4=TSPL", "EPL=EPL"}},
        {"no language twice",
         "M",
         2,
         0,
         {},
         {FTNNo_ZljType1, FTNNo_Zlj_Zpl_GetAndSetIsY, FTNNo_Zlj_Epl_GetAndSetIsY},
         "",
         {"TSPL=TSPL", "EPL=EPL", "ZPL=ZPL"}},
        {"empty model",
         "",
         2,
         0,
         {},
         {FTNNo_ProtocolType_Auto_Support__01_IsY},
         "2",
         {"ZPL=ZPL", "DPL=DPL", "EPL=EPL", "AUTO=AUTO"}},
    };
    // Some features set the base rows, others add a language behind them: type2 with three
    // additions gives ZPL, then AUTO, TSPL and EPL. A language already listed is not added again,
    // so type1 with ZPL and EPL added keeps its three rows. A ZPL-only model gets one row although
    // its features speak for more, and with the default set turned off only the addition remains.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fake f;
        // Where the model supports the automatic choice, the setting decides: 2 removes AUTO and 1
        // marks its caption with a star. With an empty model name the setting 2 has no such
        // effect, and AUTO stands last.
        f.model = k.model;
        f.gen = k.gen;
        f.numericSwitch = k.sw;
        for (const QString& x : k.roles)
            f.roles << x;
        for (const QString& x : k.features)
            f.features << x;
        f.autoSetting = k.setting;
        EXPECT_EQ(fill(FillProtocolList, f), k.rows);
    }
}

TEST(ValueListFills, ProtocolAutomaticByDefaultDisplayName) {
    Fake f;
    // No setting is made yet. The model supports the automatic choice but is not in the group that
    // has it by default, so AUTO is missing and ZPL comes first. That group is looked up by the
    // display name, not the model name, which is why displayRoles is filled below.
    f.features << FTNNo_ProtocolType_Auto_Support__01_IsY;
    f.display = "Shown";
    EXPECT_EQ(fill(FillProtocolList, f).first(), "ZPL=ZPL");
    f.displayRoles << VlRole::AutomaticByDefaultDisplayNames;
    EXPECT_EQ(fill(FillProtocolList, f).first(), "AUTO=AUTO*");
    f.autoSetting = "2"; // a made setting beats the default
    EXPECT_EQ(fill(FillProtocolList, f).first(), "ZPL=ZPL");
}

TEST(ValueListFills, CharacterSetCaptionsByLanguageAndEdition) {
    // Language 1046 has its own pair of captions and wins over the edition, whose pair shows for
    // 1041. The values 0 and 1 do not change.
    struct Case {
        const char* edition;
        const char* lang;
        const char* dbcs;
        const char* utf8;
    } cases[] = {
        {"", "1033", "<DoubleByte_Encoding>", "<UTF8_Encoding>"},
        {"", "1046", "<btnCharSet_DoubleByte>", "<btnCharSet_UTF8_Encoding>"},
        {"", "1041", "<DoubleByte_Encoding>", "<UTF8_Encoding>"},
        {"Zelto_YSELIN", "1041", "<DoubleByte>", "<Unicode>"},
        {"Zelto_YSELIN", "1046", "<btnCharSet_DoubleByte>", "<btnCharSet_UTF8_Encoding>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.edition << " " << k.lang);
        Fake f;
        f.edition = k.edition;
        f.lang = k.lang;
        EXPECT_EQ(fill(FillCharSetList, f), (QStringList{QString("0=") + k.dbcs, QString("1=") + k.utf8}));
    }
}

TEST(ValueListFills, FileLoadMethodsFromTemplate) {
    ValueListContext c = Fake().ctx();
    // Only this one text exists, so the six captions have to be built from it: the place in braces
    // is replaced by a running number, a colon and the name of the encoding. The running number is
    // not the value. The rows count from 1 to 6, but their values are 0, 1, 3, 4, 5 and 6, so the
    // row shown as 2 has the value 1.
    c.text = [](const QString& k) { return k == "Lang_All_00210275_51" ? QString("Way {[0]}") : QString(); };
    QStringList l;
    FillFileLoadMethodList(c, &l);
    EXPECT_EQ(l, (QStringList{"0=Way 1:ANSI", "1=Way 2:UTF-8", "3=Way 3:CP866", "4=Way 4:CP855",
                              "5=Way 5:Windows-1251", "6=Way 6:Shift-JIS"}));
}

TEST(ValueListFills, DplControlCodes) {
    Fake f;
    EXPECT_EQ(fill(FillDControlCodesList, f),
              (QStringList{"standard=<cmbDControlCodes1>", "alternate=<cmbDControlCodes2>",
                           "alternate-2=<cmbDControlCodes3>"}));
    f.features << FTNNo_DplControlCodes_ValueSome__01_custom_IsY;
    f.numericSwitch = 1; // this list follows the generation alone
    EXPECT_EQ(fill(FillDControlCodesList, f).last(), "custom=<cmbDControlCodes4>");
    f.gen = 1;
    // The custom row has the number 4, not the 3 that its position suggests, so a value cannot be
    // worked out from the row index.
    EXPECT_EQ(fill(FillDControlCodesList, f),
              (QStringList{"0=<cmbDControlCodes1>", "1=<cmbDControlCodes2>", "2=<cmbDControlCodes3>",
                           "4=<cmbDControlCodes4>"}));
}

// ---------------------------------------------------------------- the holder

TEST(TValueListsHolder, StartsEmptyAndFillsFromItsContext) {
    Fake f;
    f.gen = 1;
    // The callback holds f by reference, in contrast to the copies inside ctx(), so the change of
    // generation below reaches the next fill without a new holder. For the same reason f has to
    // outlive v.
    TValueLists v([&f] { return f.ctx(); });
    for (int i = 0; i < TValueLists::Count; ++i)
        EXPECT_TRUE(v.List(TValueLists::Id(i))->isEmpty()) << i;
    EXPECT_EQ(v.PrintModeWords, QStringList{QString()});
    EXPECT_EQ(v.PrintModeCaptions, QStringList{QString()});

    v.FillDhcpList(v.List(TValueLists::Dhcp));
    EXPECT_EQ(*v.List(TValueLists::Dhcp), (QStringList{"1=<Lang_Word_Open3>", "0=<Lang_Word_Close3>"}));
    f.gen = 2; // the context is taken at each fill
    v.FillDhcpList(v.List(TValueLists::Dhcp));
    EXPECT_EQ(v.List(TValueLists::Dhcp)->first(), "on=<Lang_Word_Open3>");
    QString s;
    v.GetWifiModeStaValue(s);
    EXPECT_EQ(s, "STA");

    v.BuildBlTypeLists();
    EXPECT_EQ(v.PrintModeWords, (QStringList{"tear", "peel", "cutter"}));
}

TEST(TValueListsHolder, ProgramContextUsesTheCatalogue) {
    // A model of the catalogue's gap-only group gets the single gap row.
    const QStringList gapOnly = ListModels(LocalModelList(VlRole::GapOnlyGroup));
    ASSERT_FALSE(gapOnly.isEmpty());
    ValueListContext c = TValueLists::ProgramContext();
    c.model = gapOnly.first();
    QStringList l;
    FillPaperSensorList(c, &l, 2);
    EXPECT_EQ(l.size(), 1);
    EXPECT_EQ(gPaperSensorGapIdx, 0);

    // A name the catalogue does not know is in no group and takes the general way with three rows,
    // rather than failing or giving an empty list.
    c.model = QStringLiteral("No such model");
    FillPaperSensorList(c, &l, 2);
    EXPECT_EQ(l.size(), 3);
}

// With the shipped language files every list shows a caption for each row and
// no two rows of a list look alike, so a caption always converts to its own row.
TEST(ValueListFills, ShippedTextsGiveDistinctCaptions) {
    using Fill = void (*)(const ValueListContext&, QStringList*);
    // A fill belongs here only if each of its rows has a caption. FillProtocolAutoSupportList, for
    // one, cannot be listed, because its first row has an empty one. The sensor fills take a mode
    // as well and do not fit this function type, so they are checked separately below.
    const Fill fills[] = {FillZPrintModeList,      FillRibbonList,
                          FillZMediaPowerUpList,   FillPrintModeList,
                          FillLabelSwitchList,     FillPositioningModeList,
                          FillSensorGearList,      FillConnectTypeList,
                          FillMileageSwitchList,   FillParityList,
                          FillBtSwitchList,        FillBtSimplePairingList,
                          FillNetSwitchList,       FillDhcpList,
                          FillWifiApPwdNeededList, FillWifiModeList,
                          FillCharSetList,         FillFileLoadMethodList,
                          FillDControlCodesList,   FillCheckFwVerWhenRunList,
                          FillDplModuleSwitchList, FillDplModuleStyleList};
    for (const char* lang :
         {"2052", "1033", "1028", "1036", "1034", "1049", "1041", "1046", "1042", "1045"}) {
        SCOPED_TRACE(lang);
        const IniFile ini(QStringLiteral(LABLYN_SOURCE_DIR "/data/files/UtilityLanguage_") + lang + ".ini");
        for (const char* edition : {"", "Zelto_YSELIN", "Zelto_XARVO"}) {
            // The roles matter to FillZPrintModeList: group C brings the row with the value 6,
            // group A the one with the value 10, and a model in no group has neither. With ten
            // languages and three editions that makes 90 runs.
            for (const QStringList& roles : {QStringList{}, QStringList{VlRole::PrintModeGroupC},
                                             QStringList{VlRole::PrintModeGroupA}}) {
                Fake f;
                f.lang = lang;
                f.edition = edition;
                for (const QString& r : roles)
                    f.roles << r;
                f.features << FTNNo_DplControlCodes_ValueSome__01_custom_IsY;
                ValueListContext c = f.ctx();
                // The real texts replace the captions made from the key, which differ by
                // themselves and would prove nothing. The callback keeps a reference to ini, which
                // lives for the whole pass of its language.
                c.text = [&ini, lang](const QString& k) { return ini.readString(lang, k); };
                auto check = [&](const QStringList& l, int i) {
                    QSet<QString> seen;
                    for (const QString& row : l) {
                        const QString cap = LineCaption(row);
                        EXPECT_FALSE(cap.trimmed().isEmpty()) << i << " " << row.toStdString();
                        // ValueOfCaption returns the first match, so the second of two rows with
                        // the same caption would be stored with the value of the first. The number
                        // printed tells which list failed: an index into fills, 101 and 102 for
                        // the sensor selection, 200 and 201 for the paper sensor, 300 for the
                        // print modes.
                        EXPECT_FALSE(seen.contains(cap)) << i << " " << row.toStdString();
                        seen.insert(cap);
                    }
                };
                for (size_t i = 0; i < std::size(fills); ++i) {
                    QStringList l;
                    fills[i](c, &l);
                    check(l, int(i));
                }
                QStringList l;
                for (int mode : {1, 2}) {
                    FillSensorSelectList(c, &l, mode);
                    check(l, 100 + mode);
                }
                f.features << FTNNo_PaperSensor_Cmb2;
                // c holds the features as they were when ctx() ran, so adding one to f alone would
                // change nothing; the callback is replaced to carry the new set.
                c.hasFtn = [feats = f.features](const QString& k) { return feats.contains(k); };
                FillPaperSensorList(c, &l, 2);
                check(l, 200);
                FillPaperSensorList(c, &l, 1);
                check(l, 201);
                QStringList words, caps;
                f.features << FTNNo_BlType1 << FTNNo_BlType__ContainsCutter_Roll;
                f.roles << VlRole::RecycleGroup;
                // The groups have changed too, so the whole context is made again. That brings
                // back the made-up captions, and the real texts have to be hooked in once more.
                c = f.ctx();
                c.text = [&ini, lang](const QString& k) { return ini.readString(lang, k); };
                BuildBlTypeLists(c, words, caps);
                // check() takes the caption from rows of the form value=caption, so the bare
                // captions get a dummy value in front.
                QStringList asRows;
                for (const QString& cap : caps)
                    asRows << "x=" + cap;
                check(asRows, 300);
            }
        }
    }
}
