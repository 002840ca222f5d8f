/*
 * Checks the feature lookup, which answers whether a model name is an entry of the comma-separated
 * list stored for a feature key. Keys, lists and sample names mostly come from the catalogue
 * itself, so a case rarely spells out a real model. One form of the lookup reads the shared
 * gFtnModel, which the fixture empties around each case; the other takes the model as an argument.
 * The last case covers name normalisation, where the alias table is applied first and an installed
 * mapping may then replace its result.
 */
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"

#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

const ModelCatalog& cat() {
    return ModelCatalog::instance();
}

// Restores the current feature model and the name mapping after each case.
class FeatureTable : public ::testing::Test {
protected:
    void SetUp() override { gFtnModel.set({}); }
    void TearDown() override {
        gFtnModel.set({});
        // The mapping installed by a case captures that case's locals by reference, so it must be
        // gone before another case normalises a name.
        SetModelNameTransform(nullptr);
    }
};

} // namespace

// With the empty model a key holds exactly when its list has an empty entry, which shows up in the
// text as two commas side by side.
TEST_F(FeatureTable, EmptyModelBeforeFirstApplication) {
    int yes = 0;
    for (const QString& k : FtnKeys()) {
        QString list;
        const bool has = FtnIsSupported(k, &list);
        yes += has;
        // The ribbon key hands out no list text, so it cannot be compared with its list. Its
        // answer still counts in the total.
        if (k != FTNNo_IsRibbon) {
            EXPECT_EQ(has, list.contains(",,")) << k.toStdString();
        }
    }
    // This pins the catalogue data: giving a list its first empty entry, or removing its last one,
    // moves the total.
    EXPECT_EQ(yes, 129);
}

TEST_F(FeatureTable, UnknownKeysAndOutList) {
    const QString member = ListModels(cat().list(FTNNo_BlType2)).first();
    struct Case {
        QString key;
        QString model;
        bool answer;
        bool listGiven;
    } cases[] = {
        {FTNNo_BlType2, member, true, true},
        {"ftnno_bltype2", member, false, false}, // keys compare case-sensitively
        {"FTNNo_NoSuchKey", member, false, false},
        {"", "", false, false},
        {FTNNo_BlType2, "no such model", false, true},
    };
    for (const Case& c : cases) {
        // The preset text shows whether the lookup writes the list at all. An unknown key clears
        // it, while a known key with an unknown model still delivers the full list.
        QString list = "stale";
        EXPECT_EQ(FtnIsSupportedByModel(c.key, c.model, &list), c.answer) << c.key.toStdString();
        EXPECT_EQ(list.isEmpty(), !c.listGiven) << c.key.toStdString();
        if (c.listGiven) {
            EXPECT_EQ(list, cat().list(c.key));
        }
    }
    EXPECT_TRUE(FtnIsSupportedByModel(FTNNo_BlType2, member)); // the out list is optional
}

TEST_F(FeatureTable, RibbonKeyAndModelFamily) {
    const QString ribbon = cat().list(FTNNo_IsRibbon);
    const QString member = ListModels(ribbon).last();
    QString list = "stale";
    EXPECT_TRUE(FtnIsSupportedByModel(FTNNo_IsRibbon, member, &list));
    // The ribbon key answers true yet leaves no list; the stale text is cleared all the same.
    EXPECT_TRUE(list.isEmpty());
    // The family model answers through a fresh family object.
    TFTNQuelmo family;
    EXPECT_EQ(family.GetName(), "Quelmo");
    EXPECT_EQ(family.IsRibbon(), ModelInList("Quelmo", ribbon));
    EXPECT_EQ(family.IsScreenFile(), ModelInList("Quelmo", cat().list(FTNNo_IsScreenFile)));
    // The comparisons above would also hold if both sides were true, so the expected value is
    // fixed here as false.
    EXPECT_FALSE(family.IsRibbon());
    EXPECT_FALSE(family.IsScreenFile());
    EXPECT_EQ(FtnIsSupportedByModel(FTNNo_IsRibbon, "Quelmo", &list), family.IsRibbon());
    // A fresh object before any name has both flags set.
    TFTNClass fresh;
    EXPECT_TRUE(fresh.GetName().isEmpty());
    EXPECT_TRUE(fresh.IsRibbon() && fresh.IsScreenFile());
    fresh.SetName(member);
    EXPECT_TRUE(fresh.IsRibbon());
}

TEST_F(FeatureTable, EmptyGroupHoldsForNoModel) {
    // Each of these keys has the text "," as its whole list. That means no members, not a list
    // with an empty entry, which needs ",,".
    const char* empties[] = {FTNNo_btnMore_0,
                             FTNNo_tabComSet2_0,
                             FTNNo_PaperSensor_Cmb2,
                             FTNNo_ZHeadClose_PaperS_2_continuous_1,
                             FTNNo_ZMediaPowerUp_PaperS_2_continuous_1,
                             FTNNo_PaperWidth_1,
                             FTNNo_Zlj_Epl_GetAndSetIsY,
                             FTNNo_Zlj_Dpl_GetAndSetIsY,
                             FTNNo_SpeedType1,
                             FTNNo_GetSpace_SupportStyle__02_IsN,
                             FTNNo_Bluetooth_0_NameCode1,
                             FTNNo_DownloadFonts_0_PrtTestTxt1};
    QStringList models = ListModels(cat().list(FTNNo_Wmqyl));
    // Names made only of commas, or of nothing, could match the separators of a careless text
    // search, so they are tried beside the real models.
    models << ""
           << ","
           << ",,";
    for (const char* k : empties) {
        EXPECT_EQ(cat().list(k), ",") << k;
        for (const QString& m : models)
            EXPECT_FALSE(FtnIsSupportedByModel(k, m)) << k << " " << m.toStdString();
    }
}

TEST_F(FeatureTable, MembershipEdgeCases) {
    // The sample must contain a letter, because the second row changes its case to get a name that
    // differs from the listed one.
    const QString literal = ListModels(cat().list(FTNNo_HeatAdj_SupportStyle__02_IsN)).first();
    struct Case {
        QString model;
        bool member;
    } cases[] = {
        {literal, true},
        {literal.toUpper() == literal ? literal.toLower() : literal.toUpper(), false},
        {" " + literal, false},
        {literal + " ", false},
        {"", true}, // the list holds an empty entry
    };
    for (const Case& c : cases)
        EXPECT_EQ(FtnIsSupportedByModel(FTNNo_HeatAdj_SupportStyle__02_IsN, c.model), c.member)
            << c.model.toStdString();

    // No empty entry: the empty model is no member; "," has no member at all.
    EXPECT_FALSE(FtnIsSupportedByModel(FTNNo_RfidTest_SupportStyle__01_IsY, ""));
    EXPECT_FALSE(FtnIsSupportedByModel(FTNNo_PortType1, ""));
    EXPECT_FALSE(ModelInList("", ","));

    // Members through composition, also beside fragments with empty entries.
    const QString t5 = cat().constant("MemberT5");
    for (const char* k : {FTNNo_PortType1, FTNNo_Port_ETHType1__N, FTNNo_Port_ComType1__N,
                          FTNNo_Port_WifiType1__N, FTNNo_HLCD})
        EXPECT_TRUE(FtnIsSupportedByModel(k, t5)) << k;
    // The composed list keeps the empty entry of a fragment as well as the member checked above.
    EXPECT_TRUE(FtnIsSupportedByModel(FTNNo_HLCD, ""));
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(FtnIsSupportedByModel(FTNNo_Wmqyl, cat().constant(QString("MemberT%1").arg(i)))) << i;
    EXPECT_TRUE(FtnIsSupportedByModel(FTNNo_AutoTemp_Filter1, cat().constant("TypedAutoTemp", 1)));
    EXPECT_FALSE(FtnIsSupportedByModel(FTNNo_AutoTemp_Filter1, ""));

    // A tagged name and its plain name are different models.
    static const QRegularExpression first("^[0-9A-F]{32}_(.+)$");
    const QString t4 = cat().constant("MemberT4");
    // The capture is what follows the 32 hex digits and the underscore. It would be empty for an
    // untagged name, so MemberT4 has to carry a tag for the next checks to mean anything.
    const QString plain4 = first.match(t4).captured(1);
    EXPECT_TRUE(FtnIsSupportedByModel(FTNNo_SpeedType2, t4));
    EXPECT_FALSE(FtnIsSupportedByModel(FTNNo_SpeedType2, plain4));

    // Typed constants: the catalogue name (kind 1) is listed, the edition name (kind 0) is not.
    const QString ed = cat().constant("TypedAlias1", 0), catName = cat().constant("TypedAlias1", 1);
    // If both names were equal, the two counts below could not be above zero and zero at once.
    ASSERT_NE(ed, catName);
    int listsWithCat = 0, listsWithEd = 0;
    for (const QString& k : FtnKeys()) {
        listsWithCat += FtnIsSupportedByModel(k, catName);
        listsWithEd += FtnIsSupportedByModel(k, ed);
    }
    EXPECT_GT(listsWithCat, 0);
    EXPECT_EQ(listsWithEd, 0);
}

TEST_F(FeatureTable, CurrentModelDecides) {
    const char* key = FTNNo_RfidTest_SupportStyle__01_IsY; // no empty entry
    const QString member = ListModels(cat().list(key)).first();
    // SetUp emptied the model, so this is the answer before a model is chosen.
    EXPECT_FALSE(FtnIsSupported(key));
    gFtnModel.set(member);
    EXPECT_TRUE(FtnIsSupported(key));
    gFtnModel.set("not a model");
    EXPECT_FALSE(FtnIsSupported(key));
}

// Both names are in the list, so a reader must get a true answer whichever one is current. A torn
// or half-written name would either differ from both or fail the lookup.
TEST_F(FeatureTable, WorkerThreadsReadWhileModelChanges) {
    const QString a = ListModels(cat().list(FTNNo_Wmqyl)).first();
    const QString b = ListModels(cat().list(FTNNo_Wmqyl)).last();
    gFtnModel.set(a); // the readers must never see anything but a or b
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const QString m = gFtnModel.get();
                if (m != a && m != b) ++wrong;
                // The lookup reads the model again by itself, and it may have changed since the
                // line above. That is harmless here because a and b are both members.
                if (!FtnIsSupported(FTNNo_Wmqyl)) ++wrong;
            }
        });
    // Starts with b at i = 0 and ends with a at i = 1999.
    for (int i = 0; i < 2000; ++i)
        gFtnModel.set(i % 2 ? a : b);
    // The readers loop until this is set, so it has to come before the joins.
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(FeatureTable, NormalizeModelName) {
    for (const auto& [edition, catalogue] : cat().aliasTable())
        EXPECT_EQ(NormalizeModelName(edition, 1), catalogue);
    const QString plain = ListModels(cat().list(FTNNo_BlType2)).first();
    // None of these is an edition name in the alias table, so they come back unchanged. The
    // lower-cased edition name shows that the alias lookup is case-sensitive.
    for (const QString& n :
         {plain, QString(), QString("unknown model"), cat().aliasTable().first().first.toLower()})
        EXPECT_EQ(NormalizeModelName(n, 2), n);

    // The command library's mapping replaces the result only on success with another name.
    const QString edition = cat().aliasTable().first().first, catalogue = cat().aliasTable().first().second;
    // In the second row the mapping writes "Mapped 1" but reports false, so the written name is
    // ignored and the alias result stays.
    struct Case {
        bool flag;
        QString answer;
        QString expected;
    } cases[] = {
        {true, "Mapped 1", "Mapped 1"},
        {false, "Mapped 1", catalogue},
        {true, catalogue, catalogue},
    };
    for (const Case& c : cases) {
        QString asked;
        SetModelNameTransform([&](const QString& name, QString* out) {
            asked = name;
            *out = c.answer;
            return c.flag;
        });
        EXPECT_EQ(NormalizeModelName(edition, 1), c.expected);
        EXPECT_EQ(asked, catalogue); // the library sees the alias result
    }
}
