// The shipped language files: every key the program shows has a text in all
// ten languages; and what one text table load costs.
#include "TempDir.h"
#include "app/mdlConstLangV.h"
#include "catalog/mdlFtnTable.h"
#include "core/IniFile.h"
#include "mainwindow/CaptionTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The build supplies the source folder as a string literal, which the compiler joins with the
// rest. The slash at the end is needed because file names are appended directly.
const QString kDataDir = QStringLiteral(LABLYN_SOURCE_DIR "/data/files/");
// The first id also picks the file whose keys the other nine are compared with.
const QStringList kIds = {"2052", "1033", "1028", "1036", "1034", "1049", "1041", "1046", "1042", "1045"};

// Table keys whose meaning nothing tells: they stay out of the files and read as empty.
const QStringList kUnknownTableKeys = {"Lang_Zelto_00010005_11", "Lang_Word_IntelligentVar_22"};

// Keys the program shows outside the table. Add the keys of each new window here
// and to data/lang_texts.txt.
const QStringList kShownKeys = {
    // common messages and boxes
    "_MSG_Title_Message",
    "_MSG_Title_Error",
    "_MSG_Title_Warn",
    "_Err_CreatePrinter",
    "_Err_OpenPort",
    "_Err_WriteData",
    "_Err_ReadData",
    "_Err_CheckSum",
    "_Err_InvailedNetValue",
    "_E_IC",
    "_E_ITW",
    "_OK",
    "_Cancel",
    "Lang_Word_Waiting",
    "msgASCIIFileName",
    // main window and language application
    "Caption",
    "cbbLanguageList",
    "LanguageIDList",
    "_FontName",
    "_FontSize",
    "_FontCharset",
    "lblCodepage", // the character-set row of the other-settings tab
    // numbered keys that the program shows
    "FrameRfidTest_lblReadLength",
    "FrameRfidTest_lblRfidLength",
    "FrameRfidTest_lblReadPower",
    "FrameRfidTest_lblWritePower",
    "FrameRfidTest_lblPosOffset",
    "Lang_Zelto_00010007_11",
    "Lang_All_00010002_11",
    "Lang_All_00010004_11",
    "Lang_All_00010005_11",
    "Lang_All_00010007_11",
    "Lang_All_00010008_11",
    "Lang_All_00010011_11",
    "Lang_All_00010014_11",
    "Lang_All_00010023_11",
    "Lang_All_00010024_11",
    "Lang_All_00210004_12",
    "Lang_All_00210007_11",
    "Lang_All_00210058_11",
    "Lang_All_00210067_12",
    "Lang_All_00210068_11",
    "Lang_All_00210069_11",
    "Lang_All_00210072_11",
    "Lang_All_00210073_11",
    "Lang_All_00210074_11",
    "Lang_All_00210075_11",
    "Lang_All_00210076_11",
    "Lang_All_00210077_11",
    "Lang_All_00210078_11",
    "Lang_All_00210079_11",
    "Lang_All_00210080_11",
    "Lang_All_00210080_55",
    "Lang_All_00210081_14",
    "Lang_All_00210082_11",
    "Lang_All_00210082_20",
    "Lang_All_00210082_21",
    "Lang_All_00210082_24",
    "Lang_All_00210086_11",
    "Lang_All_00210094_12",
    "Lang_All_00210116_11",
    "Lang_All_00210121_11",
    "Lang_All_00210127_11",
    "Lang_All_00210127_12",
    "Lang_All_00210127_13",
    "Lang_All_00210128_15",
    "Lang_All_00210171_12",
    "Lang_All_00210215_11",
    "Lang_All_00210215_13",
    "Lang_All_00210215_14",
    "Lang_All_00210216_12",
    "Lang_All_00210216_13",
    "Lang_All_00210216_18",
    "Lang_All_00210216_19",
    "Lang_All_00210216_20",
    "Lang_All_00210249_11",
    "Lang_All_00210275_11",
    "Lang_All_00210275_51",
    "Lang_All_00210295_11",
    "Lang_All_00210352_12",
    "Lang_All_00210352_13",
    "Lang_All_00210353_11",
    "Lang_All_00210353_12",
    "Lang_All_00210353_13",
    "Lang_All_00210353_14",
    // value lists of the settings controls
    "cmbAction6",
    "cmbAction7",
    "cmbPaperSensor2",
    "cmbPaperSensor3",
    "cmbPaperSensor4",
    "cmbSensorSelect2",
    "cmbSensorSelect3",
    "cmbSensorSelect4",
    "cmbZMediaPowerUp1",
    "cmbZMediaPowerUp2",
    "cmbZMediaPowerUp4",
    "lblC_Value_Ribbon_On",
    "lblC_Value_Ribbon_Off",
    "_Open",
    "_Close",
    "cmbThermalTransfer",
    "lblPositioningMode_Item1",
    "lblPositioningMode_Item2",
    "lblPositioningMode_Item3",
    "lbl_sensor_gear_Item1",
    "lbl_sensor_gear_Item2",
    "lblConnectType_Item1",
    "lblConnectType_Item2",
    "cbbParityItem1",
    "cbbParityItem2",
    "cbbParityItem3",
    "DoubleByte",
    "DoubleByte_Encoding",
    "btnCharSet_DoubleByte",
    "Unicode",
    "UTF8_Encoding",
    "btnCharSet_UTF8_Encoding",
    "cmbDControlCodes1",
    "cmbDControlCodes2",
    "cmbDControlCodes3",
    "cmbDControlCodes4",
    "Lang_Word_Open2",
    "Lang_Word_Close2",
    "Lang_Word_Open3",
    "Lang_Word_Close3",
    "Lang_Word_NeededY",
    "Lang_Word_NeededN",
    "cmbWorkMode1",
    "cmbWorkMode2",
    "cmbAction1",
    "cmbAction2",
    "cmbAction3",
    "cmbAction4",
    "cmbAction5",
    "Lang_All_00210353_15",
    "Lang_All_00210355_11",
    // what a value refused before Set takes
    "Lang_Word_ValueTakes",
    "Lang_Word_NotInCodePage",
    "Lang_Word_BtPwdChars",
    "Lang_Word_NeedsWorkMode",
    "Lang_Word_OneAsciiChar",
    "Lang_Word_HexByteValue",
    "Lang_Word_ValueAtLeast",
    // the tools' refusals and reports
    "Lang_Tool_PickListTitle",
    "Lang_Tool_PickListNotInCodePage",
    "Lang_Tool_PickListEmpty",
    "Lang_Tool_RtcNotATime",
    "Lang_Mes_LimitsUnreadable",
    "Lang_Mes_LimitsLineUnread",
    "Lang_Mes_LimitsNone",
    "Lang_Mes_LimitsReversed",
    "Lang_Wave_NoData",
    "Lang_Wave_Saved",
    // what a Get and a Set report
    "Lang_Get_NotRead",
    "Lang_Get_NotAValue",
    "Lang_Get_ListSeparator",
    "Lang_Set_LinkLostAt",
    "Lang_Set_StepUnlock",
    "Lang_Set_StepSave",
    "Lang_Set_StepRestart",
    "Lang_Set_NoAnswerFirst",
    "Lang_Set_AllSent",
    "Lang_Set_OthersSent",
    "Lang_Set_NothingToSend",
};

// Joins the keys shown outside the table, the table's file keys and those of the main window. The
// library keys are not added as a whole: one of them, such as Lang_All_00210355_11, is required
// because kShownKeys names it.
QStringList RequiredKeys() {
    QStringList keys = kShownKeys;
    for (const QString& k : TConstLangV::FileTextKeys())
        if (!kUnknownTableKeys.contains(k)) keys << k;
    // Everything the main window's language application reads.
    keys << LanguageApplicationKeys();
    // The three sources may overlap; one missing text should be reported once.
    keys.removeDuplicates();
    return keys;
}

// Key names of each section as written, in order (duplicates kept).
QMap<QString, QStringList> RawKeys(const QString& path) {
    // Reads the lines itself, because a lookup through IniFile gives one value per key and would
    // hide a key written twice.
    QFile f(path);
    // An EXPECT, since the ASSERT macros need a function returning void. If the file does not
    // open, the failure is recorded and the map stays empty.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QMap<QString, QStringList> out;
    QString section;
    // Accepts both kinds of line ending, so a file saved with plain line feeds gives the same
    // keys.
    for (const QString& line : IniFile::decodeText(f.readAll()).split(QRegularExpression("\r?\n"))) {
        const QString t = line.trimmed();
        // For "[2052]" the bracket is found at 5, so four characters from index 1 are taken:
        // "2052". Names are put in lower case, which makes two keys differing only in case count
        // as duplicates. A section that appears twice adds to the same list, so a key repeated
        // across both parts is found too. Comment lines and lines without an equals sign are
        // skipped.
        if (t.startsWith('['))
            section = t.mid(1, t.indexOf(']') - 1).toLower();
        else if (t.contains('=') && !t.startsWith(';'))
            out[section] << t.left(t.indexOf('=')).trimmed().toLower();
    }
    return out;
}

} // namespace

// Checks each file on its own and then against the first one. Comparing the key sets finds a key
// missing from or left over in one language, while the reads at the end find a key that is present
// but has no text.
TEST(ShippedLanguageFiles, EveryShownKeyHasATextInAllTenLanguages) {
    const QStringList required = RequiredKeys();
    QSet<QString> firstKeys;
    for (const QString& id : kIds) {
        SCOPED_TRACE(id.toStdString());
        const QString path = kDataDir + "UtilityLanguage_" + id + ".ini";
        // An ASSERT ends the whole test here, so a missing file hides the results of the languages
        // after it.
        ASSERT_TRUE(QFileInfo::exists(path));
        const auto raw = RawKeys(path);
        ASSERT_EQ(raw.keys(), QStringList{id}); // one section, named by the id
        const QStringList keys = raw.value(id);
        // A set keeps one of each key, so it is smaller than the list exactly when some key occurs
        // twice.
        const QSet<QString> unique(keys.begin(), keys.end());
        EXPECT_EQ(unique.size(), keys.size()) << "duplicate key";
        // The first file becomes the reference. Equality works both ways: an extra key in a later
        // file fails just like a missing one.
        if (firstKeys.isEmpty()) firstKeys = unique;
        EXPECT_EQ(unique, firstKeys) << "the files differ in their keys";
        // One reader serves all the lookups in this language's file.
        IniFile file(path);
        for (const QString& key : required)
            EXPECT_FALSE(file.readString(id, key).isEmpty()) << key.toStdString();
    }
}

// The index file decides what a fresh installation offers and starts with, so its preset values
// matter as much as its texts.
TEST(ShippedLanguageFiles, IndexFileOffersTheTenLanguages) {
    const QString path = kDataDir + "UtilityLanguage.ini";
    IniFile index(path);
    const QString list = index.readString("LanguageCollect", "List");
    // Split at the commas so that whole ids are compared. The program itself searches List as a
    // substring and would accept 1033 inside 10334.
    for (const QString& id : kIds)
        EXPECT_TRUE(list.split(',').contains(id)) << id.toStdString();
    EXPECT_EQ(index.readString("LanguageCollect", "DefaultLanguageID"), "1033");
    // Both must ship empty: a saved or first language in this file takes precedence over the
    // command line and the system language, and would decide the start for everyone without a
    // choice of their own.
    EXPECT_TRUE(index.readString("LanguageCollect", "SettingLanagueId").isEmpty());
    EXPECT_TRUE(index.readString("LanguageCollect", "FirstLanguageID").isEmpty());
    // Each language's own key for its name must have a text in Global, or its display name would
    // be empty.
    for (const LanguageInfo& l : kLanguages)
        EXPECT_FALSE(index.readString("Global", l.nameKey).isEmpty()) << l.nameKey;
    for (const char* key : {"_Version", "_NoAbout", "_AppTitle", "AboutName"})
        EXPECT_FALSE(index.readString("Global", key).isEmpty()) << key;
    const auto raw = RawKeys(path);
    // Duplicates are counted within each section; the same key in two sections is allowed.
    for (const QString& section : raw.keys()) {
        const QStringList keys = raw.value(section);
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << section.toStdString();
    }
}

TEST(ShippedLanguageFiles, IndexFileOffersCatalogueModels) {
    // Empty parts are skipped, so a comma at the end of the list does not count as a model without
    // a name.
    const QStringList models = IniFile::read(kDataDir + "UtilityLanguage.ini", "Global", "_PrinterList")
                                   .split(',', Qt::SkipEmptyParts);
    // Also protects the checks below, which would pass without testing anything if the list were
    // empty or its key renamed.
    EXPECT_GT(models.size(), 100);
    EXPECT_EQ(QSet<QString>(models.begin(), models.end()).size(), models.size());
    // Catalogue names, not the names editions give them.
    for (const QString& m : models)
        EXPECT_EQ(NormalizeModelName(m, 0), m) << m.toStdString();
}

// Goes through the same object the program uses, so it covers the routing to each file and the
// treatment of special entries on the shipped texts.
TEST(ShippedLanguageFiles, EveryLanguageLoadsItsOwnTexts) {
    QSet<QString> titles;
    for (const QString& id : kIds) {
        TConstLangV::Environment env;
        env.args = {"lablyn"};
        // No locale and no switch, so every object starts with the index file's default and
        // SetLanguageId alone selects the language under test.
        env.systemLangId = -1;
        env.appFolder = kDataDir;
        TConstLangV lang(env);
        lang.SetLanguageId(id);
        // Needed after the change of id: the table has to be filled again from the newly selected
        // language's file.
        lang.LoadTexts();
        EXPECT_EQ(lang.Text("Lang_Word_Space"), " ") << id.toStdString();
        // A 1 in the result would mean that the frame around the text in the file had not been
        // removed.
        EXPECT_FALSE(lang.Text("btnT_Fonts").contains('1')) << id.toStdString();
        titles << lang.Text("_MSG_Title_Warn");
    }
    // Ten titles are collected and a set drops equal ones. Eight leaves room for two coincidences
    // between languages but not for files that merely repeat one translation.
    EXPECT_GE(titles.size(), 8); // the languages are translated, not copies
}

// Prints the average cost of a load and sets no limit, so a slow machine does not make it fail.
TEST(ShippedLanguageFiles, LoadTextsBenchmark) {
    TConstLangV::Environment env;
    env.args = {"lablyn", "-CN"};
    env.systemLangId = -1;
    env.appFolder = kDataDir;
    // Built before the timer starts, so construction and the choice of language stay out of the
    // measurement.
    TConstLangV lang(env);
    constexpr int kRounds = 20;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRounds; ++i)
        lang.LoadTexts();
    // Nanoseconds to milliseconds, then per round: 40,000,000 ns in total is 40 ms, or 2 ms for
    // each of the 20 loads.
    const double ms = double(t.nsecsElapsed()) / 1e6 / kRounds;
    std::printf("LoadTexts with the shipped files: %.2f ms per load (%d keys)\n", ms,
                int(TConstLangV::FileTextKeys().size() + TConstLangV::LibraryTextKeys().size()));
    // Shows that the timed loads really read the Chinese file; a wrong folder would otherwise give
    // a fast and meaningless figure.
    EXPECT_EQ(lang.Text("_OK"), "确定");
}

// Reads the same path again after each kind of change, so a reader that holds on to earlier
// contents has to notice edits from outside, its own writes and the file's removal.
TEST(IniFileReads, EditsOnDiskAreSeenAndOwnWritesAreSeen) {
    TempDir d;
    const QString path = d.file("a.ini");
    d.write("a.ini", "[S]\r\nk=one\r\n");
    EXPECT_EQ(IniFile::read(path, "S", "k"), "one");
    // "one" and "two" have the same length, so the file size cannot give the edit away.
    d.write("a.ini", "[S]\r\nk=two\r\n"); // same size, written anew
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Both writes may fall within one tick of the file system's clock. Moving the time five
    // seconds ahead makes the difference certain; Qt needs the file open to set it.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(IniFile::read(path, "S", "k"), "two");
    // This time the size changes, and the file time is left as the write sets it, which can be
    // earlier than the one set above.
    d.write("a.ini", "[S]\r\nk=three\r\n");
    EXPECT_EQ(IniFile::read(path, "S", "k"), "three");
    // The write must show in the very next read, although no time passes between them.
    EXPECT_TRUE(IniFile::write(path, "S", "k", "four"));
    EXPECT_EQ(IniFile::read(path, "S", "k"), "four");
    // Once the file is gone the answer is empty, not the last value read.
    QFile::remove(path);
    EXPECT_EQ(IniFile::read(path, "S", "k"), "");
}
