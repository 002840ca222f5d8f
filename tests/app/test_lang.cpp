// Language choice, language files, the text table and the language font.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/UnsavedFile.h"
#include "app/mdlConstLangV.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Decimal text, the form in which the index file's List holds the ids. The locale tables below
// give the same ids in hexadecimal: 2052 is 0x0804.
const QString kAllIds = "2052,1033,1028,1036,1034,1049,1041,1046,1042,1045";

// Holds the values of one index file. The constructor's defaults let a case name only the leading
// values it needs: {kAllIds, "1033", "", "1041"} skips firstId and sets savedId, and {} means ten
// languages with default 1033. The constructor must stay non-explicit for these brace lists to
// convert inside the case table.
struct IndexFile {
    IndexFile(QString l = kAllIds, QString d = "1033", QString f = {}, QString s = {})
        : list(std::move(l)), defaultId(std::move(d)), firstId(std::move(f)), savedId(std::move(s)) {}
    QString list, defaultId, firstId, savedId;
};

// Replaces the folder's index file with one built from f. The language names in Global cover three
// languages, which DisplayName's empty result for 1036 relies on.
void WriteIndex(const TempDir& d, const IndexFile& f) {
    QByteArray text = "[Global]\r\nLang_Word_CN=Chinese\r\nLang_Word_EN=English\r\nLang_Word_Bl=Polski\r\n"
                      "[LanguageCollect]\r\nList=" +
                      f.list.toUtf8() + "\r\nDefaultLanguageID=" + f.defaultId.toUtf8() +
                      "\r\nDefaultLanguageName=Default name\r\n";
    // The keys are left out altogether when the id is empty, so those cases cover a missing entry
    // and not an empty one.
    if (!f.firstId.isEmpty())
        text += "FirstLanguageID=" + f.firstId.toUtf8() + "\r\nFirstLanguageName=First name\r\n";
    // The spelling of these two keys is the one the program reads and writes; correcting it here
    // would make the saved choice invisible.
    if (!f.savedId.isEmpty())
        text += "SettingLanagueId=" + f.savedId.toUtf8() + "\r\nSettingLanagueName=Saved name\r\n";
    d.write("UtilityLanguage.ini", text);
}

// Passes in all that the choice depends on, so the result does not vary with the locale or
// arguments of the machine running the tests. userFolder keeps its default; tests that save a
// choice set it themselves.
TConstLangV::Environment Env(const TempDir& d, QStringList args, int systemId, bool debug = false) {
    TConstLangV::Environment env;
    env.args = args;
    env.systemLangId = systemId;
    env.systemLangName = "System name";
    env.debugMode = debug;
    env.appFolder = d.path();
    return env;
}

} // namespace

// The rows fix the order of precedence: saved choice, first language, command line, system
// language, then the default when the id is not offered. Debug mode passes over the command line
// and the system language but keeps a saved choice.
TEST(LanguageChoice, PrecedenceTable) {
    struct Case {
        const char* what;
        QStringList args;
        int systemId;
        bool debug;
        IndexFile index;
        const char* id;
        const char* name;
    };
    // Just the program name. A switch counts only directly after it, at index 1.
    const QStringList none = {"lablyn"};
    // The expected name shows which path was taken. A switch changes the id but leaves the
    // system's name, while falling to the default brings the default's name. For example 0x540A is
    // 21514, which is not folded to Spanish: with the usual list it ends at 1033 with "Default
    // name", and with 21514 added to List it stays with "System name". In the substring row,
    // "10334" contains "1033", so 1033 counts as offered and keeps "System name".
    const Case cases[] = {
        {"system language", none, 0x0804, false, {}, "2052", "System name"},
        {"command line over system", {"lablyn", "-RU"}, 0x0409, false, {}, "1049", "System name"},
        {"every switch: -BL", {"lablyn", "-BL"}, 0x0409, false, {}, "1045", "System name"},
        {"first language over command line",
         {"lablyn", "-EN"},
         0x0409,
         false,
         {kAllIds, "1033", "1042"},
         "1042",
         "First name"},
        {"saved choice over command line",
         {"lablyn", "-EN"},
         0x0409,
         false,
         {kAllIds, "1033", "", "1041"},
         "1041",
         "Saved name"},
        {"saved choice over first language",
         none,
         0x0409,
         false,
         {kAllIds, "1033", "1042", "1045"},
         "1045",
         "Saved name"},
        {"lower-case switch ignored", {"lablyn", "-en"}, 0x0411, false, {}, "1041", "System name"},
        {"switch as second argument ignored",
         {"lablyn", "-Tested", "-EN"},
         0x0412,
         false,
         {},
         "1042",
         "System name"},
        {"French has no switch", {"lablyn", "-FR"}, 0x0419, false, {}, "1049", "System name"},
        {"Spanish (Mexico) folds to 1034", none, 0x080A, false, {}, "1034", "System name"},
        {"Spanish (Puerto Rico) folds to 1034", none, 0x500A, false, {}, "1034", "System name"},
        {"Spanish (United States) stays itself", none, 0x540A, false, {}, "1033", "Default name"},
        {"Spanish (United States) when listed",
         none,
         0x540A,
         false,
         {kAllIds + ",21514"},
         "21514",
         "System name"},
        {"Portuguese (Portugal) folds to 1046", none, 0x0816, false, {}, "1046", "System name"},
        {"Chinese (Hong Kong) folds to 1028", none, 0x0C04, false, {}, "1028", "System name"},
        {"Chinese (Macao) folds to 1028", none, 0x1404, false, {}, "1028", "System name"},
        {"unknown locale falls to default", none, -1, false, {}, "1033", "Default name"},
        {"switch not offered falls to default",
         {"lablyn", "-JP"},
         0x0804,
         false,
         {"2052,1033"},
         "1033",
         "Default name"},
        {"List searched as a substring", none, 0x0409, false, {"10334"}, "1033", "System name"},
        {"debug mode starts in Russian", {"lablyn", "-EN"}, 0x0409, true, {}, "1049", "System name"},
        {"debug mode without Russian starts in Chinese",
         none,
         0x0409,
         true,
         {"1033"},
         "2052",
         "Default name"},
        {"debug mode keeps a saved choice",
         none,
         0x0409,
         true,
         {kAllIds, "1033", "", "1046"},
         "1046",
         "Saved name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps a first or saved language of one row from deciding the
        // next.
        TempDir d;
        WriteIndex(d, c.index);
        TConstLangV lang(Env(d, c.args, c.systemId, c.debug));
        QString name;
        EXPECT_EQ(lang.ChooseLanguage(&name), QString(c.id));
        EXPECT_EQ(name, QString(c.name));
        // The id returned and the object's current language have to agree after the choice, or
        // texts would load in another language than the one chosen.
        EXPECT_EQ(lang.CurrentLangId, QString(c.id));
    }
}

// Separates two states of one object: the start-up decision, fixed for its lifetime, and
// CurrentLangId, which follows SetLanguageId.
TEST(LanguageChoice, DecidedOnceAndNotMovedByALanguageChange) {
    TempDir d, user;
    WriteIndex(d, {});
    // Kept as bytes, so that even a rewrite of the shipped file with equal values but another
    // layout would be noticed below.
    const QByteArray shipped = d.read("UtilityLanguage.ini");
    TConstLangV::Environment env = Env(d, {"lablyn", "-CN"}, 0x0409);
    env.userFolder = user.path() + "Lablyn/"; // made on the first save
    TConstLangV lang(env);
    EXPECT_EQ(lang.GetCommandLineLanguage(), "2052");
    lang.SetLanguageId("1045");
    EXPECT_TRUE(lang.SaveLanguageChoice("1045", "Polski"));
    // Still the answer to -CN, although 1045 has since been set and saved.
    EXPECT_EQ(lang.ChooseLanguage(), "2052");
    EXPECT_EQ(lang.GetCommandLineLanguage(), "2052");
    EXPECT_EQ(lang.CurrentLangId, "1045");
    // The choice is the user's: the shipped index file stays as installed.
    EXPECT_EQ(d.read("UtilityLanguage.ini"), shipped);
    EXPECT_EQ(IniFile::read(env.userFolder + "UtilityLanguage.ini", "LanguageCollect", "SettingLanagueId"),
              "1045");
    // The next start takes the saved choice; the rest of the section is still the shipped one.
    TConstLangV next(env);
    // The environment still carries -CN, so this also shows a choice from the user's folder
    // beating the command line. The constructor alone sets CurrentLangId; no call of
    // ChooseLanguage is needed.
    EXPECT_EQ(next.CurrentLangId, "1045");
    EXPECT_EQ(next.ReadCollectValue("List"), kAllIds);
}

TEST(LanguageChoice, UserChoiceWinsOverAnOldChoiceInTheShippedFileAndAFailedSaveIsReported) {
    TempDir d, user;
    WriteIndex(d, IndexFile(kAllIds, "1033", {}, "1041")); // written there by an older version
    TConstLangV::Environment env = Env(d, {"lablyn"}, 0x0409);
    env.userFolder = user.path();
    // Each temporary object stands for a new start of the program that reads the files afresh.
    EXPECT_EQ(TConstLangV(env).CurrentLangId, "1041");
    ASSERT_TRUE(TConstLangV(env).SaveLanguageChoice("1049", "Russian"));
    EXPECT_EQ(TConstLangV(env).CurrentLangId, "1049");

    // A per-user folder that cannot be made (a file stands in its way).
    user.write("blocked", "x");
    // The file "blocked" already has this name, so no folder can be created there and the save has
    // to fail.
    env.userFolder = user.path() + "blocked/";
    RecordingNotifier rec;
    rec.expect();
    TConstLangV lang(env);
    EXPECT_FALSE(lang.SaveLanguageChoice("1045", "Polski"));
    // An ASSERT, because the next lines index boxes[0] and must not run on an empty list.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.contains("blocked")) << rec.boxes[0].text.toStdString();
    EXPECT_FALSE(lang.SaveLanguageChoice("1045", "Polski")) << "reported once, no second box";
    EXPECT_EQ(rec.boxes.size(), 1u);
}

// Lets the save fail at two different steps, the write and the rename, and expects the earlier
// file to survive both byte for byte.
TEST(LanguageChoice, AFullDiskKeepsTheOldChoiceWhole) {
    TempDir d, user;
    WriteIndex(d, {});
    TConstLangV::Environment env = Env(d, {"lablyn"}, 0x0409);
    env.userFolder = user.path();
    ASSERT_TRUE(TConstLangV(env).SaveLanguageChoice("1049", "Russian"));
    const QByteArray old = user.read("UtilityLanguage.ini");
    RecordingNotifier rec;
    TConstLangV lang(env);
    for (const FileFault& f : {FileFault{FileStep::Write, 1, ENOSPC}, FileFault{FileStep::Rename, 1, EIO}}) {
        // Failures are reported once, and that memory would otherwise carry over from the first
        // round into the second. With the reset, each of the two rounds shows one box, which makes
        // the total of two checked after the loop.
        ResetUnsavedFileReports();
        SetFileFault(f);
        rec.expect();
        EXPECT_FALSE(lang.SaveLanguageChoice("1045", "Polski"));
        EXPECT_FALSE(lang.SaveLanguageChoice("1041", "Japanese")) << "no second box";
        // Cleared before the folder is examined, so that the fault cannot affect later file work
        // in this test or in the tests that follow.
        ClearFileFault();
        EXPECT_EQ(user.read("UtilityLanguage.ini"), old);
        // The index file being the sole entry shows that a failed save leaves no temporary file
        // behind.
        EXPECT_EQ(QDir(user.path()).entryList(QDir::Files), QStringList{"UtilityLanguage.ini"});
    }
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_TRUE(rec.boxes[0].text.contains("UtilityLanguage.ini"));
    EXPECT_EQ(TConstLangV(env).CurrentLangId, "1049");
}

// Without an index file there is neither a List nor a default, so even -EN leads to an empty id
// and empty texts. Debug mode still ends at 2052, since its fallback needs no entry in List.
TEST(LanguageChoice, MissingIndexFileGivesEmptyLanguage) {
    TempDir d;
    TConstLangV lang(Env(d, {"lablyn", "-EN"}, 0x0409));
    EXPECT_EQ(lang.CurrentLangId, "");
    EXPECT_EQ(lang.Text("_MSG_Title_Error"), "");
    TConstLangV debug(Env(d, {"lablyn"}, 0x0409, true));
    EXPECT_EQ(debug.CurrentLangId, "2052");
}

// Covers the two steps from a locale to a language id: the table lookup, then the folding of
// regional variants. For example pt_PT gives 0x0816, which folds to 1046, the id the shipped list
// offers for Portuguese. A locale outside the table, such as sw_KE, gives -1.
TEST(LanguageChoice, SystemLocaleTable) {
    const std::pair<const char*, int> cases[] = {
        {"zh_CN", 0x0804}, {"en_US", 0x0409}, {"zh_TW", 0x0404}, {"fr_FR", 0x040C}, {"es_ES", 0x0C0A},
        {"ru_RU", 0x0419}, {"ja_JP", 0x0411}, {"pt_BR", 0x0416}, {"ko_KR", 0x0412}, {"pl_PL", 0x0415},
        {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_PR", 0x500A}, {"es_US", 0x540A}, {"pt_PT", 0x0816},
        {"zh_HK", 0x0C04}, {"zh_MO", 0x1404}, {"en_GB", 0x0809}, {"sw_KE", -1},
    };
    for (const auto& [name, id] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LocaleToLanguageId(QLocale(QString::fromLatin1(name))), id);
    }
    // Ids without a fold come back unchanged, -1 included, so an unknown locale still reaches the
    // default language.
    const std::pair<int, int> folds[] = {{0x040A, 1034},   {0x0C0A, 1034},   {0x500A, 1034},
                                         {0x540A, 0x540A}, {0x0816, 1046},   {0x0C04, 1028},
                                         {0x1404, 1028},   {0x0804, 0x0804}, {-1, -1}};
    for (const auto& [id, mapped] : folds)
        EXPECT_EQ(MapSystemLanguageId(id), mapped) << id;
}

// A read goes to a language's own file only if three things hold: the file asked for is the index
// file, the section is the current language id, and that id is one of the ten. Otherwise the file
// named is used.
TEST(LanguageFiles, ResolveRouting) {
    TempDir d;
    // 1031 is missing from List on purpose: the unknown system id -1 leads to the default, which
    // is taken although it is not listed.
    WriteIndex(d, {kAllIds, "1031"});
    // Writes the index file back with one more section at its end, as this language has no file of
    // its own.
    d.write("UtilityLanguage.ini", d.read("UtilityLanguage.ini") + "[1031]\r\nLang_Word_Success=Erfolg\r\n");
    d.write("UtilityLanguage_2052.ini", "[2052]\r\nLang_Word_Success=成功\r\n");
    TConstLangV lang(Env(d, {"lablyn"}, -1));
    ASSERT_EQ(lang.CurrentLangId, "1031");
    const QString index = d.file("UtilityLanguage.ini");
    // An id outside the ten reads the index file's own section.
    EXPECT_EQ(lang.ResolveLanguageFile("UtilityLanguage.ini", "1031"), index);
    EXPECT_EQ(lang.Text("Lang_Word_Success"), "Erfolg");
    // From here on 2052 is the current id, which the redirection expected below depends on; 1033
    // is one of the ten too but stays with the index file.
    lang.SetLanguageId("2052");
    EXPECT_EQ(lang.ResolveLanguageFile("UtilityLanguage.ini", "2052"), d.file("UtilityLanguage_2052.ini"));
    EXPECT_EQ(lang.ResolveLanguageFile("UtilityLanguage.ini", "Global"), index);
    EXPECT_EQ(lang.ResolveLanguageFile("UtilityLanguage.ini", "1033"), index); // not the current id
    EXPECT_EQ(lang.ResolveLanguageFile("Other.ini", "2052"), d.file("Other.ini"));
    // The same files by their full paths, as the window's state object holds the index file.
    EXPECT_EQ(lang.ResolveLanguageFile(index, "2052"), d.file("UtilityLanguage_2052.ini"));
    EXPECT_EQ(lang.ResolveLanguageFile(index, "Global"), index);
    EXPECT_EQ(lang.ReadText(index, "2052", "Lang_Word_Success"), "成功");
    EXPECT_EQ(lang.ReadCurrentText("Lang_Word_Success"), "成功");
    EXPECT_EQ(lang.ReadText("UtilityLanguage.ini", "Global", "Lang_Word_CN"), "Chinese");
    // The names come from the index file's Global section. It has none for 1036, which gives an
    // empty name and not the id.
    EXPECT_EQ(lang.DisplayName("1045"), "Polski");
    EXPECT_EQ(lang.DisplayName("1036"), "");
}

// Some entries carry a 1 at each end that is not part of the text: "1 1" must load as a single
// blank, and "1  Fonts  1" as "Fonts" with the blanks inside the frame dropped as well.
TEST(LanguageTexts, SpecialEntriesAndFixedWords) {
    TempDir d;
    WriteIndex(d, {});
    d.write("UtilityLanguage_1033.ini",
            "[1033]\r\nLang_Word_Space=1 1\r\nbtnT_Fonts=1  Fonts  1\r\n"
            "Lang_All_00210058_11={0} MB of {3} MB\r\n_MSG_Title_Error=Error\r\n");
    TConstLangV lang(Env(d, {"lablyn"}, 0x0409));
    EXPECT_EQ(lang.Text("Lang_Word_Space"), " ");
    EXPECT_EQ(lang.Text("btnT_Fonts"), "Fonts");
    EXPECT_EQ(lang.Text("_MSG_Title_Error"), "Error");
    EXPECT_EQ(lang.Text("Lang_All_00210058_11"), "{0} MB of {3} MB");
    // The placeholders come through unfilled; putting in the numbers is left to the caller.
    EXPECT_EQ(lang.TransferProgressTemplate(), "{0} MB of {3} MB");
    // Neither caption is in the language file written above, so these words do not depend on it.
    EXPECT_EQ(lang.OnCaption(), "ON");
    EXPECT_EQ(lang.OffCaption(), "OFF");
}

// Guards the key lists against accidental edits. Whoever adds or removes a key has to change the
// size here as well.
TEST(LanguageTexts, KeyListsHaveTheirSizes) {
    EXPECT_EQ(TConstLangV::FileTextKeys().size(), 118);
    QStringList fileKeys = TConstLangV::FileTextKeys();
    // removeDuplicates works in place and returns how many entries it removed, so 0 means every
    // key is unique. That is also why the constant library list is copied before the call below.
    EXPECT_EQ(fileKeys.removeDuplicates(), 0);
    const QStringList& lib = TConstLangV::LibraryTextKeys();
    EXPECT_EQ(lib.size(), 607);
    QStringList copy = lib;
    EXPECT_EQ(copy.removeDuplicates(), 0);
    for (const char* k : {"Lang_All_00010001_11", "Lang_All_00010026_33", "Lang_All_00210080_76",
                          "Lang_All_00210129_51", "Lang_All_00210167_71", "Lang_All_00210355_11",
                          "Lang_Zelto_00010012_11", "FrameRfidTest_lblPosOffset"})
        EXPECT_TRUE(lib.contains(k)) << k;
    for (const char* k :
         {"Lang_All_00010016_11", "Lang_All_00210167_11", "Lang_All_00210179_11", "Lang_All_00210314_11"})
        EXPECT_FALSE(lib.contains(k)) << k;
}

// Loading a second language must empty the entries it lacks. If only the keys found were
// overwritten, Chinese texts would remain between the English ones.
TEST(LanguageTexts, LanguageChangeReplacesEveryEntry) {
    TempDir d;
    WriteIndex(d, {});
    d.write("UtilityLanguage_2052.ini",
            "[2052]\r\nLang_Word_Success=成功\r\nLang_Word_Timeout=超时\r\n"
            "Lang_All_00210127_11=IP 地址\r\nFrameRfidTest_lblReadPower=读取功率\r\n");
    d.write("UtilityLanguage_1033.ini", "[1033]\r\nLang_Word_Success=Success\r\n");
    TConstLangV lang(Env(d, {"lablyn", "-CN"}, 0x0409));
    ASSERT_EQ(lang.Text("Lang_Word_Timeout"), "超时");
    ASSERT_EQ(lang.Text("Lang_All_00210127_11"), "IP 地址");
    // The new id has to be set before the two loading calls, because they read the texts of the
    // current language.
    lang.SetLanguageId("1033");
    lang.ApplyDllLanguage();
    lang.LoadTexts();
    EXPECT_EQ(lang.Text("Lang_Word_Success"), "Success");
    EXPECT_EQ(lang.Text("Lang_Word_Timeout"), "");
    EXPECT_EQ(lang.Text("Lang_All_00210127_11"), "");
    EXPECT_EQ(lang.Text("FrameRfidTest_lblReadPower"), "");
}

// GetLangText takes its folder and current language from globals, not from a TConstLangV object,
// yet it must route reads to the language's own file in the same way.
TEST(LanguageTexts, GetLangTextReadsTheCurrentLanguage) {
    TempDir d;
    WriteIndex(d, {});
    d.write("UtilityLanguage_1036.ini", "[1036]\r\n_OK=D'accord\r\n");
    // A decoy: the index file gets the same section and key, so reading the wrong file gives a
    // wrong text instead of an empty one.
    d.write("UtilityLanguage.ini", d.read("UtilityLanguage.ini") + "[1036]\r\n_OK=wrong file\r\n");
    const QString dir = gLangDir, file = gLangFileName, id = gLangId;
    gLangDir = d.path();
    gLangFileName = "UtilityLanguage.ini";
    gLangId = "1036";
    EXPECT_EQ(GetLangText(gLangFileName, gLangId, "_OK"), "D'accord");
    EXPECT_EQ(GetLangText(gLangFileName, "Global", "Lang_Word_EN"), "English");
    // 1031 has neither a file nor a section here, and the answer is empty rather than a text of
    // the previous language.
    gLangId = "1031";
    EXPECT_EQ(GetLangText(gLangFileName, gLangId, "_OK"), "");
    // The globals outlive this test. The checks above are EXPECTs, which do not leave the function
    // on failure, so the old values are put back in either case.
    gLangDir = dir;
    gLangFileName = file;
    gLangId = id;
}

TEST(LanguageFont, AppliesToControlsButNotToLblUnit) {
    // The font settings are globals shared with other tests; they are restored after the loop.
    const QString saved[3] = {gLangFontName, gLangFontSize, gLangFontCharset};
    struct Case {
        const char* size;
        int expectedSize;
    };
    // An empty, non-numeric or non-positive size leaves the size as it is.
    for (const Case& c : {Case{"17", 17}, Case{"abc", 11}, Case{"", 11}, Case{"-3", 11}}) {
        SCOPED_TRACE(c.size);
        QWidget form;
        auto* lblUnit = new QLabel("unit", &form);
        lblUnit->setObjectName("lblUnit");
        auto* lblName = new QLabel("name", &form);
        lblName->setObjectName("lblName");
        auto* btnSave = new QPushButton("save", &form);
        btnSave->setObjectName("btnSave");
        auto* spnCount = new QSpinBox(&form); // not a kind that takes the font
        spnCount->setObjectName("spnCount");
        // Gives the form a known 11 points, which its children inherit. An expected 11 below
        // therefore means that the size was left alone.
        QFont base = form.font();
        base.setPointSize(11);
        form.setFont(base);
        // Taken before the language font is applied, since the default family differs between
        // machines.
        const QString unitFamily = lblUnit->font().family();

        gLangFontName = "DejaVu Serif";
        gLangFontSize = c.size;
        gLangFontCharset = "134";
        ApplyLanguageFont(&form);
        EXPECT_EQ(form.font().pointSize(), c.expectedSize);
        EXPECT_EQ(lblName->font().pointSize(), c.expectedSize);
        EXPECT_EQ(btnSave->font().pointSize(), c.expectedSize);
        // family() returns the name that was asked for, so the check does not need this font to be
        // installed.
        EXPECT_EQ(btnSave->font().family(), "DejaVu Serif");
        // A child without a font of its own follows the form, which has just gone to 17 points in
        // the first case. That the unit label and the spin box stay at 11 shows that skipping them
        // is not enough: they must also be kept from inheriting the change.
        EXPECT_EQ(lblUnit->font().pointSize(), 11);
        EXPECT_EQ(lblUnit->font().family(), unitFamily);
        EXPECT_EQ(spnCount->font().pointSize(), 11);
    }
    gLangFontName = saved[0];
    gLangFontSize = saved[1];
    gLangFontCharset = saved[2];
}
