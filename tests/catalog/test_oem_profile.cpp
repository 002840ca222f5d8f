/*
 * Checks the edition profiles that NewOemProfile builds from a tool type, an edition key and a
 * build context. A table holds one row of expected settings per key, and one test compares every
 * row with a freshly built profile. The remaining tests cover the fallback for unknown keys, the
 * model and caption rules, and what the debug and real-mode flags of the context add. Profiles
 * carry their settings as soon as they are built, but the user-data folder is filled only by
 * InitEdition(), which works from the current folder.
 */
#include "TempDir.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlOemClass.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Profile = std::unique_ptr<TOemClass>;

// Display names "N<id>" so the tests see which id a name stands for.
class OemProfile : public ::testing::Test {
protected:
    // The lookup has to be in place before a profile is built, since the tests read OwnLangNames
    // straight after construction.
    void SetUp() override {
        SetOemLangDisplayNames([](const QString& id) { return "N" + id; });
    }
    void TearDown() override { SetOemLangDisplayNames(nullptr); }
    // Builds an edition of the "Zelto" tool type and takes ownership of the raw pointer. Both
    // flags go in through the context, so they have to be chosen before construction; tests of
    // other tool types call NewOemProfile themselves.
    static Profile make(const QString& key, bool debug = false, bool real = false) {
        OemBuildContext ctx;
        ctx.debugMode = debug;
        ctx.realModeMarker = real;
        return Profile(NewOemProfile("Zelto", key, ctx));
    }
};

// Gives the expected name list for a list of ids: "2052,1033" becomes "N2052,N1033". Empty parts
// are kept, so an empty string would give "N"; callers therefore pass a real list.
QString names(const QString& ids) {
    QStringList out;
    for (const QString& id : ids.split(','))
        out << "N" + id;
    return out.join(',');
}

// The expected settings of one edition key. The order of the rows matters too, because it is
// compared with the order of OemEditionKeys().
struct EditionCase {
    const char* key;
    const char* cls;
    // With an empty text the profile must not use its own ids, yet it still offers names, those of
    // 2052, 1028, 1033 and 1034.
    const char* ids; // "" : "LanguageIDList"
    // 0 gives caption and version, 1 can add the suffix in brackets, and 2 puts another text after
    // the version. CaptionStyles has an example of each.
    int caption;
    const char* suffix;
    const char* version;
    bool aboutShown;
    const char* logo;
    // The letters combine, as in "CBL". C and B switch something off, so without them the profile
    // value is 1; L and M switch something on, so without them it is 0.
    const char* other; // C: no CI, B: no about button, L: clear logo, M: alternative main window
    // 0 is a real expectation, an edition that offers no model at all. For -1 the test only asks
    // for more than one model.
    int models;        // -1: composed from the catalogue
    // When false, GetModelList() must stay empty even though OwnModelList may be filled;
    // OfferedModels() still works from the latter.
    bool ownGetModelList;
};

// L5 with 1041 added at the end. The order counts, since ids and names are compared as whole
// strings and some tests pick names by position.
const char* L6 = "2052,1028,1033,1034,1049,1041";
const char* L5 = "2052,1028,1033,1034,1049";

// clang-format off
const EditionCase kCases[] = {
    {"Zelto_Zelto", "TZeltoZelto", L6, 0, "", "V1.0.0.74", true, "qarn.png", "", -1, true},
    {"Zelto_ELKORA", "TZeltoElkora", L6, 0, "", "V1.0.0.0", true, "qarn.png", "", 5, true},
    {"Zelto_RAVELL", "TZeltoRavell", L5, 0, "", "V1.0.0.1", true, "qarn.png", "", 1, true},
    {"Zelto_FactoryIsN_Zelto", "TZeltoFactoryIsNZelto", L5, 0, "", "V1.0.0.1", true, "qarn.png", "", -1, true},
    {"Zelto_Hestor", "TZeltoHestor", "2052,1028,1033,1034,1049,1045,1046", 1, "", "V1.0.0.32", true, "qarn.png", "", -1, false},
    {"Zelto_Grevil", "TZeltoGrevil", L6, 0, "", "V1.0.0.0", true, "qarn.png", "", -1, false},
    {"Zelto_ULVARA", "TZeltoUlvara", "2052,1033,1049", 1, "", "V1.0.0.5", true, "qarn.png", "CB", 1, false},
    {"Zelto_KASTOR", "TZeltoKastor", "2052,1033,1049", 1, "", "V1.0.0.5", false, "qarn.png", "", 10, false},
    {"Zelto_QARN", "TZeltoQarn", L5, 0, "", "V1.0.0.5", false, "qarn.png", "", 12, false},
    {"Zelto_QARN_Esmir", "TZeltoQarn_Esmir", L5, 0, "", "V1.0.0.2", false, "qarn.png", "", 0, false},
    {"Zelto_lorvan", "TZeltoLorvan", L5, 1, "Lorvan", "V1.0.0.3", false, "qarn.png", "", -1, false},
    {"Zelto_PROJECT", "TZeltoProject01", L5, 2, "", "V1.0.0.0", true, "qarn.png", "", -1, true},
    {"Zelto_MIRVEL", "TZeltoMirvel", L5, 1, "MIRVEL INDUSTRIAL", "V1.0.0.3", false, "LGPic.png", "CBL", 1, true},
    {"Zelto_Kelvor", "TZeltoKelvor", "", 1, "KELVOR", "V1.0.0.1", false, "qarn.png", "M", -1, true},
    {"Zelto_OSTREL", "TZeltoKelvor", "", 1, "KELVOR", "V1.0.0.1", false, "qarn.png", "M", -1, true},
    {"Zelto_Jastin", "TZeltoJastin", L5, 1, "Jastin", "V1.0.0.1", false, "qarn.png", "", 1, true},
    {"Zelto_ILVANE", "TZeltoIlvane", L5, 1, "ILVANE", "V1.0.0.8", true, "LGPic.png", "CB", -1, true},
    {"Zelto_Falkor", "TZeltoFalkor", L5, 1, "FALKOR", "V1.0.0.6", false, "LGPic.png", "", -1, true},
    {"Zelto_Pavrin", "TZeltoPavrin", L5, 1, "Pavrin", "V1.0.0.1", false, "ImagePic.png", "", -1, true},
    {"Zelto_DELVAR_Neutral", "TZeltoDelvarNeutral", L5, 1, "", "V1.0.0.5", false, "ImagePic.png", "", -1, true},
    {"Zelto_CORSAN", "TZeltoCorsan", L5, 1, "CORSAN", "V1.0.0.4", false, "ImagePic.png", "", -1, true},
    {"Zelto_JORVEL", "TZeltoJorvel", L6, 0, "", "V1.0.0.3", true, "LGPic.png", "CB", 4, false},
    {"Zelto_ISKARA", "TZeltoIskara", L6, 0, "", "V1.0.0.0", true, "LGPic.png", "CB", 1, false},
    {"Zelto_HALVIK", "TZeltoHalvik", L6, 0, "", "V1.0.0.0", false, "LGPic.png", "CB", 1, false},
    {"Zelto_GORSEL", "TZeltoGorsel", L6, 0, "", "V1.0.0.0", true, "LGPic.png", "CB", 1, false},
    {"Zelto_QUESSOR", "TZeltoQuessor", L6, 0, "", "V1.0.0.2", true, "LGPic.png", "CB", 2, false},
    {"Zelto_BOSTIQ", "TZeltoBostiq", L6, 0, "", "V1.0.0.0", true, "LGPic.png", "CB", 2, false},
    {"Zelto_Neutral_OfPrinter", "TZeltoNeutralPrinter", L5, 1, "", "V1.0.0.0", false, "ImagePic.png", "", -1, true},
    {"Zelto_BELVAR", "TZeltoBelvar", L5, 0, "", "V1.0.0.0", false, "qarn.png", "", 1, false},
    {"Zelto_ALBRIN", "TZeltoAlbrin", L5, 0, "", "V1.0.0.1", false, "qarn.png", "", 2, false},
    {"Zelto_ZORAVA", "TZeltoZorava", L5, 0, "", "V1.0.0.0", false, "qarn.png", "", 1, false},
    {"Zelto_YSELIN", "TZeltoYselin", L6, 0, "", "V1.0.0.3", true, "LGPic.png", "CB", 1, false},
    {"Zelto_XARVO", "TZeltoXarvo", "1046,1033", 0, "", "V1.0.0.22", false, "qarn.png", "", 1, false},
    {"Zelto_WENDAL", "TZeltoWendal", "2052,1033", 0, "", "V1.0.0.4", true, "LGPic.png", "CB", 1, false},
    {"Zelto_CARVEL", "TZeltoCarvel", "2052,1033", 0, "", "V1.0.0.0", false, "LGPic.png", "", 1, false},
    {"Zelto_CARVELS", "TZeltoCarvelS", "2052,1033", 0, "", "V1.0.0.0", false, "LGPic.png", "", 1, false},
    {"Zelto_Common", "TZeltoCommon", "2052,1033", 0, "", "V1.0.0.2", false, "LGPic.png", "", 1, false},
    {"Zelto_ORVANE", "TZeltoOrvane", "2052,1033", 0, "", "V1.0.0.4", true, "LGPic.png", "CB", 2, false},
    {"Zelto_ORVANES", "TZeltoOrvaneS", "2052,1033,1049", 0, "", "V1.0.0.4", true, "LGPic.png", "C", 2, false},
    {"Zelto_NOLSEN", "TZeltoNolsen", "2052,1046,1033", 0, "", "V1.0.0.1", false, "LGPic.png", "", 1, false},
    {"Zelto_Lumira", "TZeltoLumira", "2052,1033", 0, "", "V1.0.0.0", true, "qarn.png", "", 4, false},
    {"Zelto_MARVIK", "TZeltoMarvik", "2052,1042,1033", 0, "", "V1.0.0.0", true, "LGPic.png", "", 2, false},
    {"Zelto_PELKOR", "TZeltoPelkor", "2052,1033", 0, "", "V1.0.0.2", false, "LGPic.png", "", 2, false},
    {"Zelto_QUORIN", "TZeltoQuorin", "2052,1033,1028,1049", 0, "", "V1.0.0.3", false, "LGPic.png", "", 5, false},
    {"Zelto_WENDALS", "TZeltoWendalS", "2052,1033", 0, "", "V1.0.0.3", true, "LGPic.png", "CB", 1, false},
    {"Zelto_TARNEL", "TZeltoTarnel", "2052,1033,1049", 0, "", "V1.0.0.1", false, "LGPic.png", "", 1, false},
    {"Zelto_SORVIK", "TZeltoSorvik", L6, 0, "", "V1.0.0.2", true, "LGPic.png", "CB", 2, false},
    {"Zelto_DUNMAR", "TZeltoDunmar", L6, 0, "", "V1.0.0.0", true, "LGPic.png", "CB", 1, false},
    {"Zelto_AMBREL", "TZeltoAmbrel", L6, 0, "", "V1.0.0.0", true, "LGPic.png", "B", 6, false},
    {"Zelto_FENWYN", "TZeltoFenwyn", "2052,1033,1034,1036,1045", 0, "", "V1.0.0.0", true, "LGPic.png", "CB", 4, false},
    {"Zelto_Vestin", "TZeltoVestin", "2052,1033", 0, "", "V1.0.0.1", true, "LGPic.png", "", 1, false},
};
// clang-format on

} // namespace

// Every row is compared with a profile built for its key, without debug or real mode. Changing an
// edition, or adding one, means changing its row and, where affected, the two totals at the end.
TEST_F(OemProfile, EveryEditionKey) {
    QStringList keys;
    for (const EditionCase& c : kCases)
        keys << c.key;
    EXPECT_EQ(OemEditionKeys(), keys);
    QSet<QString> classes;
    // Collects both names of each typed constant and the entries of all lists. An edition may
    // offer only models found in this set, so a misspelt model name fails.
    const QSet<QString> catalogue = [] {
        QSet<QString> s;
        for (const auto& k : ModelCatalog::instance().constants())
            s << k.editionName << k.catalogueName;
        for (const auto& l : ModelCatalog::instance().lists())
            for (const QString& m : ListModels(l.text))
                s << m;
        return s;
    }();
    int secondLists = 0;
    for (const EditionCase& c : kCases) {
        // Adds the edition key to each failure message, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE(c.key);
        Profile p = make(c.key);
        classes << p->ClassName();
        const QString other = c.other;
        EXPECT_EQ(p->ClassName(), c.cls);
        EXPECT_EQ(p->UseOwnModelList, 1);
        EXPECT_EQ(p->OwnModelListOffered, 1);
        EXPECT_EQ(p->CheckModelList, 0);
        EXPECT_EQ(p->CheckLanguageList, 0);
        EXPECT_EQ(p->UseOwnLangNames, 1);
        if (QString(c.ids).isEmpty()) {
            EXPECT_EQ(p->UseOwnLangIds, 0);
            // The names are filled in although the profile's own ids are switched off.
            EXPECT_EQ(p->OwnLangNames, names("2052,1028,1033,1034"));
        } else {
            EXPECT_EQ(p->UseOwnLangIds, 1);
            EXPECT_EQ(p->OwnLangIds, c.ids);
            EXPECT_EQ(p->OwnLangNames, names(c.ids));
        }
        EXPECT_EQ(p->CaptionStyle, c.caption);
        EXPECT_EQ(p->CaptionSuffix, c.suffix);
        EXPECT_EQ(p->UseOwnVersion, 1);
        EXPECT_EQ(p->VersionText, c.version);
        EXPECT_EQ(p->AboutPanelSwitch, 1);
        EXPECT_EQ(p->AboutPanelVisible, c.aboutShown ? 1 : 0);
        EXPECT_EQ(p->LogoSwitch, 1);
        EXPECT_EQ(p->LogoFile, c.logo);
        EXPECT_EQ(p->CompanyIntroVisible, other.contains('C') ? 0 : 1);
        EXPECT_EQ(p->AboutButtonVisible, other.contains('B') ? 0 : 1);
        EXPECT_EQ(p->ClearLogoOnFailure, other.contains('L') ? 1 : 0);
        EXPECT_EQ(p->MainWindowSwitch, other.contains('M') ? 1 : 0);
        EXPECT_EQ(p->AboutNameSwitch, 1);
        EXPECT_EQ(p->AppTitleSwitch, 1);
        EXPECT_FALSE(p->AboutName.isEmpty());
        EXPECT_FALSE(p->AppTitle.isEmpty());
        for (int sw : {p->RightsLineSwitch, p->WebLineSwitch, p->MailLineSwitch, p->PhoneLineSwitch,
                       p->SeventhAboutSwitch})
            EXPECT_EQ(sw, 2);
        EXPECT_EQ(p->UseOwnSecondModelList, 1);
        // Without skipping empty parts, an empty text would split into one empty entry and fail
        // the check for none or four.
        const QStringList second = p->OwnSecondModelList.split(',', Qt::SkipEmptyParts);
        EXPECT_TRUE(second.isEmpty() || second.size() == 4);
        secondLists += second.size() == 4;

        // The argument stands for the list a caller would otherwise offer. Its words are no
        // catalogue names, so the check below catches them if they slip through.
        QStringList models = p->OfferedModels("ignored,when,own,list");
        if (c.models >= 0) {
            EXPECT_EQ(models.size(), c.models);
        } else {
            EXPECT_GT(models.size(), 1);
        }
        // removeDuplicates() returns how many entries it dropped and changes the list, so it comes
        // after the size checks.
        EXPECT_EQ(models.removeDuplicates(), 0);
        for (const QString& m : models)
            EXPECT_TRUE(catalogue.contains(m)) << m.toStdString();
        EXPECT_EQ(p->GetModelList(), c.ownGetModelList ? p->OwnModelList : QString());
    }
    // The table has 51 rows but 50 classes, because Zelto_Kelvor and Zelto_OSTREL share one.
    EXPECT_EQ(classes.size(), 50);
    // Counts the rows whose second model list has four entries; the others have none.
    EXPECT_EQ(secondLists, 20);
}

// Two keys lead to the same class, so their settings must agree. A change made for one of them
// also reaches the other.
TEST_F(OemProfile, OstrelIsKelvor) {
    Profile a = make("Zelto_Kelvor"), b = make("Zelto_OSTREL");
    EXPECT_EQ(a->ClassName(), b->ClassName());
    EXPECT_EQ(a->OwnModelList, b->OwnModelList);
    EXPECT_EQ(a->OwnLangNames, b->OwnLangNames);
    EXPECT_EQ(b->MainWindowSwitch, 1);
}

// Key and tool type must match exactly, including case and spaces: the edition is Zelto_lorvan, so
// "Zelto_Lorvan" does not find it. A miss gives a usable plain profile, not a null pointer.
TEST_F(OemProfile, UnknownKeysAndToolTypesGiveThePlainProfile) {
    struct Case {
        const char* tool;
        const char* key;
    } cases[] = {{"Zelto", "Zelto_Lorvan"}, {"Zelto", "zelto_zelto"}, {"Zelto", ""},
                 {"Zelto", "Zelto_Zelto "}, {"zelto", "Zelto_Zelto"}, {"", "Zelto_Zelto"},
                 {"Other", "Zelto_Kelvor"}};
    for (const Case& c : cases) {
        Profile p(NewOemProfile(c.tool, c.key, OemBuildContext{}));
        EXPECT_EQ(p->ClassName(), "TOemClass") << c.tool << "/" << c.key;
    }
    Profile p(NewOemProfile("Other", "x", OemBuildContext{}));
    // The plain profile's defaults.
    EXPECT_EQ(p->UseOwnModelList, 0);
    // The plain profile has five names but four ids, 1045 being the extra name. Code that pairs
    // the two lists by position must allow for that.
    EXPECT_EQ(p->OwnLangNames, names("2052,1028,1033,1034,1045"));
    EXPECT_EQ(p->OwnLangIds, "2052,1028,1033,1034");
    EXPECT_EQ(p->AboutPanelSwitch, 2);
    EXPECT_EQ(p->LogoFile, "qarn.png");
    EXPECT_EQ(p->MainWindowSwitch, 0);
    EXPECT_TRUE(p->GetModelList().isEmpty());
    p->InitEdition();
    EXPECT_TRUE(p->UserDataFolder.isEmpty()); // only editions have a user-data folder
    // Without an own model list, the caller's text is split at the commas and offered as it is.
    EXPECT_EQ(p->OfferedModels("m1,m2"), QStringList({"m1", "m2"}));
}

TEST_F(OemProfile, ModelComboRules) {
    Profile esmir = make("Zelto_QARN_Esmir");
    // The edition uses its own list and that list is empty, so nothing is offered. It does not
    // fall back on the caller's models.
    EXPECT_TRUE(esmir->OfferedModels("m1,m2").isEmpty());
    Profile p(NewOemProfile("", "", OemBuildContext{}));
    p->OwnModelList = "a,b";
    // Both switches count only at exactly 1. Any other "use" value, such as 2 or -1, gives the
    // caller's list; with "use" at 1, an "offered" value of 0 or 2 gives nothing.
    struct Case {
        int use, offered;
        QStringList expected;
    } cases[] = {{1, 1, {"a", "b"}}, {1, 0, {}}, {0, 1, {"m1"}}, {2, 1, {"m1"}}, {-1, 1, {"m1"}}, {1, 2, {}}};
    for (const Case& c : cases) {
        p->UseOwnModelList = c.use;
        p->OwnModelListOffered = c.offered;
        EXPECT_EQ(p->OfferedModels("m1"), c.expected) << c.use << "/" << c.offered;
    }
}

// The leading text does not follow from the caption number alone: ULVARA and CORSAN both have 1,
// but one starts with "Cap" and the other with "Word". An empty suffix leaves out the brackets, as
// ULVARA shows.
TEST_F(OemProfile, CaptionStyles) {
    TOemClass::CaptionTexts t{"Cap", "Part", "Word", "V9", false};
    struct Case {
        const char* key;
        const char* title;
    } cases[] = {
        {"Zelto_PROJECT", "Cap V1.0.0.0 Part"},    {"Zelto_Zelto", "Cap V1.0.0.74"},
        {"Zelto_ULVARA", "Cap V1.0.0.5"},          {"Zelto_lorvan", "Cap V1.0.0.3 (Lorvan)"},
        {"Zelto_DELVAR_Neutral", "Word V1.0.0.5"}, {"Zelto_CORSAN", "Word V1.0.0.4 (CORSAN)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make(c.key)->MainCaption(t), c.title) << c.key;
    Profile plain(NewOemProfile("", "", OemBuildContext{}));
    EXPECT_EQ(plain->MainCaption(t), "Cap V9"); // no own version: the index file's
    Profile kelvor = make("Zelto_OSTREL");
    // The debug caption ends with these two values in brackets, so the test sets them by hand.
    kelvor->ToolType = "Zelto";
    kelvor->OemCo = "Zelto_OSTREL";
    // The same texts served the checks above, which expect no debug addition, so this is switched
    // on last.
    t.debugMode = true;
    EXPECT_EQ(kelvor->MainCaption(t), "Cap V1.0.0.1 (KELVOR) (Zelto Zelto_OSTREL)");
}

// Debug mode can add a remark in Chinese to a language name and can append further names. Which of
// the two happens differs by edition, so single positions are checked.
TEST_F(OemProfile, DebugModeLanguageNames) {
    const QString ru = QString::fromUtf8("(备注:俄语)"), jp = QString::fromUtf8("(备注:日语)"),
                  fr = QString::fromUtf8("(备注:法语)"), cn = QString::fromUtf8("(备注:简体中文)"),
                  pl = QString::fromUtf8("(备注:波兰语)"), es = QString::fromUtf8("(备注:西班牙语)");
    // This edition has the five ids of L5. Debug mode appends names for 1041 and 1036, so
    // positions 5 and 6 have a name but no id.
    Profile ravell = make("Zelto_RAVELL", true);
    const QStringList r = ravell->OwnLangNames.split(',');
    EXPECT_EQ(r.size(), 7); // seven names for five ids
    EXPECT_EQ(ravell->OwnLangIds.split(',').size(), 5);
    EXPECT_EQ(r[0], "N2052" + cn);
    EXPECT_EQ(r[5], "N1041" + jp);
    EXPECT_EQ(r[6], "N1036" + fr);

    const QStringList elkora = make("Zelto_ELKORA", true)->OwnLangNames.split(',');
    // Six names of its own plus two appended ones. The size is asserted first because the next
    // lines index into the list.
    ASSERT_EQ(elkora.size(), 8);
    EXPECT_EQ(elkora[5], "N1041"); // its own Japanese name stays plain
    EXPECT_EQ(elkora[6], "N1041" + jp);

    // Here nothing is appended and only the last of the three names gets a remark.
    EXPECT_EQ(make("Zelto_KASTOR", true)->OwnLangNames, "N2052,N1033,N1049" + ru);
    EXPECT_EQ(make("Zelto_YSELIN", true)->OwnLangNames.split(',')[5], "N1041" + ru);
    EXPECT_EQ(make("Zelto_Hestor", true)->OwnLangNames.split(',')[5], "N1045" + pl);
    EXPECT_EQ(make("Zelto_lorvan", true)->OwnLangNames.split(',')[3], "N1034" + es);
    // This edition's names are the same with and without debug mode.
    EXPECT_EQ(make("Zelto_Vestin", true)->OwnLangNames, "N2052,N1033");

    Profile kelvor = make("Zelto_Kelvor", true);
    // Outside debug mode this edition has four names.
    EXPECT_EQ(kelvor->OwnLangNames.split(',').size(), 7);
    // Debug mode also adds one model to the offered list.
    EXPECT_EQ(kelvor->OfferedModels("").size(), make("Zelto_Kelvor")->OfferedModels("").size() + 1);
}

// The real-mode marker adds four test models to these two editions, on top of the models they
// offer without it.
TEST_F(OemProfile, RealModeTestModels) {
    for (const char* key : {"Zelto_Grevil", "Zelto_Hestor"}) {
        const QStringList plain = make(key)->OfferedModels(""),
                          real = make(key, false, true)->OfferedModels("");
        EXPECT_EQ(real.size(), plain.size() + 4) << key;
        EXPECT_TRUE(real.contains("--test--")) << key;
    }
    // Other editions may ignore the marker; this one offers the same models either way.
    EXPECT_EQ(make("Zelto_Zelto", false, true)->OfferedModels(""), make("Zelto_Zelto")->OfferedModels(""));
}

TEST_F(OemProfile, UserDataFolderFollowsTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is put back at the end, before the
    // temporary folders are removed.
    const QString saved = QDir::currentPath();
    TempDir a, b;
    Profile p = make("Zelto_Zelto");
    // The profile already exists when the folder changes. The path checked below therefore shows
    // that InitEdition() resolves the folder, not the constructor.
    ASSERT_TRUE(QDir::setCurrent(a.path()));
    p->InitEdition();
    // currentPath() has no trailing slash for such a folder, so the text adds the separator
    // itself.
    EXPECT_EQ(p->UserDataFolder, QDir::currentPath() + "/Config/OcUserData/");
    EXPECT_TRUE(QDir(p->UserDataFolder).exists());

    // "Config" taken by a file: nothing created, the path is kept, nothing thrown.
    ASSERT_TRUE(QDir::setCurrent(b.path()));
    // An empty file named "Config" makes it impossible to create a folder below that name.
    QFile f(b.file("Config"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Profile q = make("Zelto_Zelto");
    q->InitEdition();
    EXPECT_EQ(q->UserDataFolder, QDir::currentPath() + "/Config/OcUserData/");
    EXPECT_FALSE(QDir(q->UserDataFolder).exists());
    QDir::setCurrent(saved);
}
