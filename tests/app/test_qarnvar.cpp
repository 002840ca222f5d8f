// The application-state object: construction, settings store, per-model user
// settings, flags, filters, button grid and the progress text.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/FormByte2Str.h"
#include "app/UnsavedFile.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/CedQueue.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlGlobal.h"
#include "platform/FileLock.h"
#include "platform/FileReplace.h"
#include "printer/mdlDevPrt.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Two temporary folders stand in for the program folder and the user's data folder, so a test can
// list, damage and compare real files. Each TQarnVar is a local or a temporary in the test body
// and is therefore gone before the fixture's folders are. Message boxes are collected in rec,
// where a test can count them and read their text.
class QarnVarTest : public ::testing::Test {
protected:
    TQarnVar::Environment env(QStringList args = {"lablyn"}) {
        TQarnVar::Environment e;
        e.appFolder = app.path();
        e.userDataFolder = user.path();
        e.args = std::move(args);
        return e;
    }
    QString sysPm() const { return user.file("PrtConfig_SysPm.ini"); }
    // Every file below the folder, relative to it.
    static QStringList filesBelow(const QString& root) {
        QStringList out;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        // The iterator promises no order, and callers compare the result with a literal list, so
        // it is sorted here. Only files are listed: an empty folder left behind does not show.
        out.sort();
        return out;
    }
    TempDir app, user;
    RecordingNotifier rec;
};

} // namespace

// DefaultSettings.ini gets its two paths here but no file: construction creates just three, and
// the list below would show a fourth. The Shipped paths use the same file names below the program
// folder, which has to stay empty.
TEST_F(QarnVarTest, ConstructionCreatesTheThreeFilesAndSetsNames) {
    TQarnVar q(env());
    // Every file the object writes is the user's; the program folder gets none.
    EXPECT_EQ(filesBelow(user.path()),
              QStringList({"PrtConfig_SysPm.ini", "PrtConfig_User.ini", "PrtInfo.ini"}));
    EXPECT_TRUE(filesBelow(app.path()).isEmpty());
    EXPECT_TRUE(user.read("PrtConfig_User.ini").isEmpty()); // created, never written
    EXPECT_EQ(q.DefaultSettingsPath, user.file("DefaultSettings.ini"));
    EXPECT_EQ(q.ShippedDefaultSettingsPath, app.file("DefaultSettings.ini"));
    EXPECT_EQ(q.PrtInfoPath, user.file("PrtInfo.ini"));
    EXPECT_EQ(q.ShippedPrtInfoPath, app.file("PrtInfo.ini"));
    EXPECT_EQ(q.SysPmPath, sysPm());
    EXPECT_EQ(q.HeadCloseListFile, "PrinterList_ZHeadClose.txt");
    EXPECT_EQ(QStringList({q.DailyNoticeSection, q.DailyNoticeKey, q.DiarySection, q.DiaryKeyDefPrt,
                           q.DiaryKeyDefLangId, q.DiaryKeyOtaDelay, q.DiaryOpenPortSection,
                           q.DiaryOpenPortResKey, q.DiaryPrtNameSection, q.DiaryPrtNameResKey}),
              QStringList({"__Is1", "__Is1Date", "T1", "DefPrt", "DefLangID", "DownFirmwareOtaDelay",
                           "PrtInfo_OpenPort", "OpenPortRes", "PrtInfo_PrtName", "Get_PrtName_Res"}));
    EXPECT_EQ(q.RangeAMax, 30);
    EXPECT_EQ(q.RangeBMax, 5000);
    EXPECT_EQ(q.PageLayoutStyle, 1);
    EXPECT_EQ(q.FileNameLimit, 31);
    ASSERT_NE(q.DevPrt, nullptr);
    EXPECT_EQ(q.DevPrt->PortString.get(), "USB");
    EXPECT_EQ(q.Values.PrintModeWords, QStringList{QString()});
    EXPECT_EQ(q.Values.PrintModeCaptions, QStringList{QString()});
    for (int i = 0; i < TValueLists::Count; ++i)
        EXPECT_TRUE(q.Values.List(TValueLists::Id(i))->isEmpty());
    for (const TSwitchWordGroup& g : q.SwitchWords) {
        EXPECT_EQ(g.OnWord, "enable");
        EXPECT_EQ(g.OffWord, "disable");
    }
    EXPECT_TRUE(q.GetPrtModelName().isEmpty());
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(QarnVarTest, EmptyStoreGetsItsDefaults) {
    user.write("PrtConfig_SysPm.ini", "");
    TQarnVar q(env());
    IniFile ini(sysPm());
    // The key list is checked first because an empty result for LastSelPrtName would not prove by
    // itself that its line was written. The list also fixes the order in which the defaults are
    // added.
    EXPECT_EQ(ini.keys("SysPm"), QStringList({"LastSelPrtName", "PFwVServiceUrlAddr", "CheckPrtFwVerWhenRun",
                                              "CheckPrtFwVerWhenSelPrt"}));
    EXPECT_EQ(ini.readString("SysPm", "LastSelPrtName"), "");
    EXPECT_EQ(ini.readString("SysPm", "PFwVServiceUrlAddr"), TQarnVar::BuiltInServiceUrl());
    EXPECT_TRUE(TQarnVar::BuiltInServiceUrl().endsWith("/portal/Zelto/getList"));
    EXPECT_EQ(ini.readString("SysPm", "CheckPrtFwVerWhenRun"), "0");
    EXPECT_EQ(ini.readString("SysPm", "CheckPrtFwVerWhenSelPrt"), "0");
    EXPECT_EQ(q.LastSelPrtName, "");
    EXPECT_EQ(q.CheckFwWhenRun, "0");
    EXPECT_EQ(q.CheckFwWhenSel, "0");
    EXPECT_EQ(q.ServiceUrl, TQarnVar::BuiltInServiceUrl());
}

TEST_F(QarnVarTest, FilledStoreKeepsItsValuesButNotAnotherServiceAddress) {
    user.write("PrtConfig_SysPm.ini", "[SysPm]\r\nLastSelPrtName=Brimor 804\r\nCheckPrtFwVerWhenRun=1\r\n"
                                      "PFwVServiceUrlAddr=http://203.0.113.9/evil\r\n"
                                      "[SysPm_LastPrtPort]\r\nBrimor 804_LastPrtPort=NET,192.0.2.1,9100\r\n");
    // The object reads the switches from the file but takes the service address from
    // BuiltInServiceUrl(), whatever the file says. Filling in defaults adds missing keys and
    // overwrites none: three of the four keys are present here, so their lines stay as they are.
    TQarnVar q(env());
    EXPECT_EQ(q.LastSelPrtName, "Brimor 804");
    EXPECT_EQ(q.CheckFwWhenRun, "1");
    EXPECT_EQ(q.CheckFwWhenSel, "0");
    EXPECT_EQ(q.ServiceUrl, TQarnVar::BuiltInServiceUrl());
    IniFile ini(sysPm());
    EXPECT_EQ(ini.readString("SysPm", "CheckPrtFwVerWhenRun"), "1");
    EXPECT_EQ(ini.readString("SysPm", "PFwVServiceUrlAddr"), "http://203.0.113.9/evil"); // kept, not used
    EXPECT_EQ(ini.readString("SysPm", "CheckPrtFwVerWhenSelPrt"), "0"); // only the missing key added
    QString key, value;
    TQarnVar::KeyLastPrtPort("Brimor 804", key);
    q.ReadSysPmValue("SysPm_LastPrtPort", key, value);
    EXPECT_EQ(value, "NET,192.0.2.1,9100");
}

TEST_F(QarnVarTest, StoreNamesInOtherLetterCaseKeepTheirValues) {
    user.write("PrtConfig_SysPm.ini",
               "[sysPM]\r\nlastselprtname=Brimor 804\r\nCHECKPRTFWVERWHENSELPRT=1\r\n");
    TQarnVar q(env());
    EXPECT_EQ(q.LastSelPrtName, "Brimor 804");
    EXPECT_EQ(q.CheckFwWhenSel, "1");
    EXPECT_EQ(q.CheckFwWhenRun, "0");
    IniFile ini(sysPm());
    EXPECT_EQ(ini.sections(), QStringList{"sysPM"}); // no second section
    // Names are matched without regard to letter case, so the two old keys count as present and
    // keep their spelling and their place; the two missing ones are added behind them. An exact
    // match would have added all four.
    EXPECT_EQ(ini.keys("SysPm"), QStringList({"lastselprtname", "CHECKPRTFWVERWHENSELPRT",
                                              "PFwVServiceUrlAddr", "CheckPrtFwVerWhenRun"}));
    EXPECT_EQ(ini.readString("SysPm", "LastSelPrtName"), "Brimor 804");
    EXPECT_EQ(ini.readString("SysPm", "CheckPrtFwVerWhenSelPrt"), "1");
}

TEST_F(QarnVarTest, StoreReadsAndWritesAndKeyForms) {
    TQarnVar q(env());
    QString k1, k2, k3;
    TQarnVar::KeyLastPrt("M 1", k1);
    TQarnVar::KeyLastPortTypeId("M 1", k2);
    TQarnVar::KeyLastPrtPort("M 1", k3);
    EXPECT_EQ(QStringList({k1, k2, k3}),
              QStringList({"M 1_LastPrt", "M 1_LastPortTypeId", "M 1_LastPrtPort"}));
    EXPECT_TRUE(q.WriteSysPmValue(q.SysPmPortSection, k2, "4"));
    // The reads hand their result over through the last argument, so it starts with a wrong text.
    // A read that finds no key has to clear it, or the caller would go on with the value of the
    // key asked for before.
    QString v = "stale";
    q.ReadSysPmValue("SysPm_LastPrtPort", k2, v);
    EXPECT_EQ(v, "4");
    q.ReadSysPmValue("SysPm_LastPrtPort", "missing", v);
    EXPECT_EQ(v, "");

    // A file deleted meanwhile is made again, empty.
    QFile::remove(user.file("PrtInfo.ini"));
    q.ReadPrtInfoStore("T1", "DefPrt", v);
    EXPECT_EQ(v, "");
    EXPECT_TRUE(QFileInfo::exists(user.file("PrtInfo.ini")));
    // A model name read from the printer reaches the file as one clean line.
    EXPECT_TRUE(q.WritePrtInfoStore("PrtInfo", "PrinterName", "Brimor\r\n[T1]\r\nDefPrt=x\x01"));
    q.ReadPrtInfoStore("PrtInfo", "PrinterName", v);
    // Line breaks and the control character are dropped and the rest is joined into one value. Had
    // the breaks survived, the text would have opened a section [T1] with a key DefPrt in the
    // diary, and the read that follows would return x.
    EXPECT_EQ(v, "Brimor[T1]DefPrt=x");
    q.ReadPrtInfoStore("T1", "DefPrt", v);
    EXPECT_EQ(v, "");
}

TEST_F(QarnVarTest, BaseProfileKeepsFilesInTheWorkingFolder) {
    TempDir work;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    {
        TQarnVar::Environment e = env();
        // An empty folder makes the paths bare file names, which are resolved against the working
        // folder. That is why the test moves there first, and why the object lives in an inner
        // block that ends before the old folder is restored.
        e.userDataFolder.clear();
        TQarnVar q(e);
        EXPECT_EQ(q.SysPmPath, "PrtConfig_SysPm.ini");
        q.SetPrtModelName("ABC");
        EXPECT_EQ(q.WriteUserCfg("DplModuleStyleA_Para1", "DplModuleStyleA", "1"), 0);
    }
    QDir::setCurrent(saved);
    // The per-model file lies right beside the stores here. With a user folder it goes to
    // UcByPrt/ABC below that folder, as PerModelUserSettingKeyAndFile shows.
    EXPECT_EQ(filesBelow(work.path()), QStringList({"PrtConfig_SysPm.ini", "PrtConfig_User.ini",
                                                    "PrtInfo.ini", "Uc__frmSysPara__DplModuleStyleA.ini"}));
}

TEST_F(QarnVarTest, MissingUserDataFolderIsReportedOnceAndDefaultsAreUsed) {
    TQarnVar::Environment e = env();
    // This names a folder below the user folder that was not made, so none of the three files can
    // be created in it. One box is expected for all of them, and the later read and the refused
    // write add no other.
    e.userDataFolder = user.path() + "gone/";
    rec.expect();
    TQarnVar q(e);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.contains("PrtConfig_SysPm.ini"));
    // The start-up firmware check still gets the defaults: the service address above all.
    EXPECT_EQ(q.LastSelPrtName, "");
    EXPECT_EQ(q.ServiceUrl, TQarnVar::BuiltInServiceUrl());
    EXPECT_EQ(q.CheckFwWhenRun, "0");
    EXPECT_EQ(q.CheckFwWhenSel, "0");
    QString v = "x";
    q.ReadSysPmValue("SysPm", "LastSelPrtName", v); // no second box
    EXPECT_EQ(v, "");
    EXPECT_FALSE(q.WriteSysPmValue("SysPm", "LastSelPrtName", "A"));
    EXPECT_EQ(rec.boxes.size(), 1u);
}

TEST_F(QarnVarTest, DiaryReadsTheUsersKeysFirstThenTheShippedOnes) {
    app.write("PrtInfo.ini",
              "[T1]\r\nDefPrt=Shipped model\r\nDefLangID=1049\r\nDownFirmwareOtaDelay=7000\r\n");
    const QByteArray shipped = app.read("PrtInfo.ini");
    TQarnVar q(env());
    // One row for each state of a key in the user's diary: absent, filled, and present but empty.
    // The presence of the key decides, not its text: DownFirmwareOtaDelay is written as an empty
    // value and reads back empty, although the shipped file says 7000.
    struct Row {
        const char* key;
        const char* own; // nullptr: not in the user's diary
        const char* read;
    } rows[] = {{"DefPrt", nullptr, "Shipped model"},
                {"DefLangID", "1033", "1033"},
                {"DownFirmwareOtaDelay", "", ""}};
    for (const Row& r : rows) {
        if (r.own) {
            ASSERT_TRUE(q.WritePrtInfoStore("T1", r.key, r.own));
        }
        QString v = "stale";
        q.ReadPrtInfoStore("T1", r.key, v);
        EXPECT_EQ(v, r.read) << r.key;
    }
    EXPECT_EQ(app.read("PrtInfo.ini"), shipped);
}

TEST_F(QarnVarTest, FailedWritesAreReportedOnceAndABoxOnlyForTheUsersChoices) {
    TQarnVar q(env());
    // A folder standing where the file should be: no write can succeed, not even as root.
    ASSERT_TRUE(QFile::remove(user.file("PrtInfo.ini")));
    ASSERT_TRUE(QDir(user.path()).mkdir("PrtInfo.ini"));
    ASSERT_TRUE(QFile::remove(sysPm()));
    ASSERT_TRUE(QDir(user.path()).mkdir("PrtConfig_SysPm.ini"));
    // The diary write reports its failure by the result alone. The same failure for the settings
    // store below also shows a box, since that file holds what the user chose.
    EXPECT_FALSE(q.WritePrtInfoStore("PrtInfo", "PrtName", "x"));
    EXPECT_TRUE(rec.boxes.empty()) << "the diary is no choice of the user";
    rec.expect();
    EXPECT_FALSE(q.WriteSysPmValue("SysPm", "LastSelPrtName", "A"));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.contains("PrtConfig_SysPm.ini"));
    EXPECT_FALSE(q.WriteSysPmValue("SysPm_LastPrtPort", "A_LastPrtPort", "USB"));
    EXPECT_EQ(rec.boxes.size(), 1u) << "once per file";
}

// The store as the program leaves it after some use: every port remembered,
// the service address and the check switches.
const QByteArray kUsedStore = "[SysPm]\r\nLastSelPrtName=Brimor 804\r\n"
                              "PFwVServiceUrlAddr=https://update.lablyn.example/portal/Zelto/getList\r\n"
                              "CheckPrtFwVerWhenRun=1\r\nCheckPrtFwVerWhenSelPrt=1\r\n\r\n"
                              "[SysPm_LastPrtPort]\r\nBrimor 804_LastPrt=Brimor 804\r\n"
                              "Brimor 804_LastPortTypeId=4\r\nBrimor 804_LastPrtPort=NET,192.0.2.1,9100\r\n"
                              "M-200_LastPrt=M-200\r\nM-200_LastPortTypeId=2\r\n"
                              "M-200_LastPrtPort=COM1,115200,N,8,1\r\n";

// The used store holds all four keys of SysPm, so a start has no default to add. The write calls
// must compare with the stored value before they touch the file: they return true for a value that
// already stands there, even while writing fails.
TEST_F(QarnVarTest, AStartThatChangesNothingWritesNothing) {
    user.write("PrtConfig_SysPm.ini", kUsedStore);
    TQarnVar(env()).WriteSysPmValue("SysPm", "LastSelPrtName", "Brimor 804"); // the first start made the rest
    const QStringList names = {"PrtConfig_SysPm.ini", "PrtConfig_User.ini", "PrtInfo.ini"};
    std::vector<FileStamp> before;
    for (const QString& n : names)
        before.push_back(StatFile(user.file(n)));
    {
        // Not one byte may be written: a full disk would refuse it.
        SetFileFault({FileStep::Write, 1, ENOSPC});
        TQarnVar q(env());
        EXPECT_EQ(q.LastSelPrtName, "Brimor 804");
        // The model and its port chosen again, as the start-up selection does.
        EXPECT_TRUE(q.WriteSysPmValue("SysPm", "LastSelPrtName", "Brimor 804"));
        EXPECT_TRUE(q.WriteSysPmValue(q.SysPmPortSection, "Brimor 804_LastPrtPort", "NET,192.0.2.1,9100"));
        ClearFileFault();
    }
    // A file rewritten with the same bytes would pass a comparison of contents, so the stamps are
    // compared as well.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(StatFile(user.file(names[int(i)])), before[i]) << names[int(i)].toStdString();
    EXPECT_EQ(user.read("PrtConfig_SysPm.ini"), kUsedStore);
    EXPECT_TRUE(rec.boxes.empty());
}

// A full disk under the user folder: no file loses a byte, and the user
// hears of each file that kept the old values once.
TEST_F(QarnVarTest, AFullDiskKeepsEveryFileAndTellsOnce) {
    const QByteArray diary = "[T1]\r\nDefLangID=1033\r\n";
    user.write("PrtConfig_SysPm.ini", kUsedStore);
    user.write("PrtInfo.ini", diary);
    TQarnVar q(env());
    q.SetPrtModelName("M-200");
    ASSERT_EQ(q.WriteUserCfg("ProtocolType_Auto_Support_Para1", "ProtocolType_Auto_Support", "1"), 0);
    QString folder;
    q.GetUserCfgFolder(folder);
    const QString cfg = folder + "Uc__frmSysPara__ProtocolType_Auto_Support.ini";
    QFile cfgFile(cfg);
    ASSERT_TRUE(cfgFile.open(QIODevice::ReadOnly));
    const QByteArray userCfg = cfgFile.readAll();
    cfgFile.close();

    // The fault strikes once while the bytes are written and once when they are flushed to disk.
    // Surviving the second takes more than checking the write: the old contents may be given up
    // only after the new ones are known to be on disk.
    for (const FileFault& f : {FileFault{FileStep::Write, 1, ENOSPC}, FileFault{FileStep::Sync, 1, ENOSPC}}) {
        // Reports are remembered per file beyond one pass of the loop, so without this the second
        // fault would bring no box.
        ResetUnsavedFileReports();
        rec.boxes.clear();
        SetFileFault(f);
        rec.expect();
        EXPECT_FALSE(q.WriteSysPmValue("SysPm", "LastSelPrtName", "M-200"));
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
        EXPECT_TRUE(rec.boxes[0].text.contains("PrtConfig_SysPm.ini"));
        EXPECT_TRUE(rec.boxes[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << rec.boxes[0].text.toStdString();
        EXPECT_FALSE(q.WriteSysPmValue(q.SysPmPortSection, "M-200_LastPrtPort", "USB"));
        EXPECT_EQ(rec.boxes.size(), 1u) << "once per file";
        EXPECT_FALSE(q.WritePrtInfoStore("PrtInfo", "PrtName", "M-200"));
        EXPECT_EQ(rec.boxes.size(), 1u) << "the diary is no choice of the user";
        rec.expect();
        // The result is 0 although the value was not stored, the same as after a good write, so a
        // caller cannot learn of the failure from it; the box tells the user. This is another file
        // than the store, so it gets a box of its own.
        EXPECT_EQ(q.WriteUserCfg("ProtocolType_Auto_Support_Para1", "ProtocolType_Auto_Support", "0"), 0);
        ASSERT_EQ(rec.boxes.size(), 2u);
        EXPECT_TRUE(rec.boxes[1].text.contains("Uc__frmSysPara__ProtocolType_Auto_Support.ini"));
        ClearFileFault();
        EXPECT_EQ(user.read("PrtConfig_SysPm.ini"), kUsedStore);
        EXPECT_EQ(user.read("PrtInfo.ini"), diary);
        ASSERT_TRUE(cfgFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(cfgFile.readAll(), userCfg);
        cfgFile.close();
        // The three stores and the one per-model file. A fifth would mean that the failed save
        // left a partial copy behind.
        EXPECT_EQ(filesBelow(user.path()).size(), 4) << filesBelow(user.path()).join(',').toStdString();
    }
}

TEST_F(QarnVarTest, DefaultsThatCannotBeAddedAtStartAreToldAndTheStoreStays) {
    const QByteArray old = "[SysPm]\r\nLastSelPrtName=Brimor 804\r\n";
    user.write("PrtConfig_SysPm.ini", old);
    // These two are made beforehand so that the store is the one file the start has to write;
    // their creation should not be what meets the fault.
    user.write("PrtInfo.ini", "");
    user.write("PrtConfig_User.ini", "");
    SetFileFault({FileStep::Write, 1, ENOSPC});
    rec.expect();
    TQarnVar q(env());
    ClearFileFault();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains("PrtConfig_SysPm.ini"));
    EXPECT_EQ(user.read("PrtConfig_SysPm.ini"), old);
    // A value that is present in the file is still used: falling back on defaults is decided key
    // by key, not for the store as a whole.
    EXPECT_EQ(q.LastSelPrtName, "Brimor 804");
    // The keys that could not be added count with their defaults for this run.
    EXPECT_EQ(q.CheckFwWhenRun, "0");
    EXPECT_EQ(q.CheckFwWhenSel, "0");
    EXPECT_EQ(q.ServiceUrl, TQarnVar::BuiltInServiceUrl());
}

TEST_F(QarnVarTest, PerModelUserSettingKeyAndFile) {
    // The model name is filled up with underscores to 60 characters, here 3 letters and 57
    // underscores. That is a minimum width: the name of 70 letters gets no filler and loses
    // nothing, so two long names that differ only at the end still have different keys.
    EXPECT_EQ(TQarnVar::UserCfgKey("ABC", "ProtocolType_Auto_Support_Para1"),
              "(ABC" + QString(57, '_') +
                  "){FTN999} - (frmSysPara) - ProtocolType_Auto_Support_Para1_CfgValue");
    const QString longName(70, 'L');
    EXPECT_TRUE(TQarnVar::UserCfgKey(longName, "K").startsWith("(" + longName + "){FTN999}")); // not cut

    TQarnVar q(env());
    q.SetPrtModelName("ABC");
    QString v = "stale";
    EXPECT_EQ(q.ReadUserCfg("ProtocolType_Auto_Support_Para1", "ProtocolType_Auto_Support", v), 0);
    EXPECT_EQ(v, "");
    const QString file = user.file("UcByPrt/ABC/Uc__frmSysPara__ProtocolType_Auto_Support.ini");
    EXPECT_TRUE(QFileInfo::exists(file)); // created on reading too
    EXPECT_EQ(q.WriteUserCfg("ProtocolType_Auto_Support_Para1", "ProtocolType_Auto_Support", "1"), 0);
    EXPECT_EQ(
        IniFile::read(file, "UserConfig", TQarnVar::UserCfgKey("ABC", "ProtocolType_Auto_Support_Para1")),
        "1");
    q.ReadUserCfg("ProtocolType_Auto_Support_Para1", "ProtocolType_Auto_Support", v);
    EXPECT_EQ(v, "1");
    // Another model has its own folder and value.
    q.SetPrtModelName("XYZ");
    q.ReadUserCfg("ProtocolType_Auto_Support_Para1", "ProtocolType_Auto_Support", v);
    EXPECT_EQ(v, "");
}

TEST_F(QarnVarTest, ModelNamesStayInsideTheUserSettingsFolder) {
    TQarnVar q(env());
    // model is the name as set, keyModel what is left of it inside the key. The key keeps slashes
    // and dots and loses only the line break, which would end its line in the file. The folder
    // name is made separately by SafeFolderName, so the two forms can differ for one model.
    struct Case {
        QString model, keyModel;
    } cases[] = {
        {"../../escape", "../../escape"}, {"A/B", "A/B"}, {"..", ".."},
        {"C\\..\\D", "C\\..\\D"},         {"E\nF", "EF"}, // a line break cannot stand in a key
    };
    const QString root = QFileInfo(user.path() + "UcByPrt").absoluteFilePath();
    for (const Case& c : cases) {
        const std::string m = c.model.toStdString();
        q.SetPrtModelName(c.model);
        QString folder;
        q.GetUserCfgFolder(folder);
        // canonicalFilePath() resolves .. and links, so a folder that only looks as if it lay
        // below the root is found out. It is empty for a path that does not exist, so
        // GetUserCfgFolder must have created the folder. The slash in the comparison keeps a
        // neighbour such as UcByPrt2 from matching.
        const QString canon = QFileInfo(folder).canonicalFilePath();
        EXPECT_TRUE(canon.startsWith(QFileInfo(root).canonicalFilePath() + "/")) << m;
        EXPECT_EQ(q.WriteUserCfg("K1", "S", "v" + c.keyModel), 0);
        QString v;
        q.ReadUserCfg("K1", "S", v);
        EXPECT_EQ(v, "v" + c.keyModel) << m;
        EXPECT_EQ(IniFile::read(folder + "Uc__frmSysPara__S.ini", "UserConfig",
                                TQarnVar::UserCfgKey(c.keyModel, "K1")),
                  "v" + c.keyModel)
            << m;
    }
    for (const QString& f : filesBelow(user.path()))
        EXPECT_TRUE(f.startsWith("PrtConfig_") || f == "PrtInfo.ini" || f.startsWith("UcByPrt/"))
            << f.toStdString();
    EXPECT_EQ(TQarnVar::SafeFolderName("A/B"), "A_B");
    EXPECT_EQ(TQarnVar::SafeFolderName(".."), "__");
    EXPECT_EQ(TQarnVar::SafeFolderName("Hennik 341 (S)"), "Hennik 341 (S)");
}

TEST_F(QarnVarTest, CommandLineFlags) {
    // Just the first argument after the program name counts, and its letter case matters. Hence
    // -EN in front hides -Factory, and -Agent before -Factory gives the agent alone.
    struct Case {
        QStringList args;
        bool factory, agent;
    } cases[] = {
        {{"lablyn"}, false, false},
        {{"lablyn", "-Factory"}, true, false},
        {{"lablyn", "-factory"}, false, false},
        {{"lablyn", "-EN", "-Factory"}, false, false},
        {{"lablyn", "-Agent"}, false, true},
        {{"lablyn", "-Agent", "-Factory"}, false, true},
        {{"lablyn", "-AGENT"}, false, false},
    };
    for (const Case& c : cases) {
        TQarnVar q(env(c.args));
        EXPECT_EQ(q.FactoryMode, c.factory) << c.args.join(' ').toStdString();
        EXPECT_EQ(q.AgentMode, c.agent) << c.args.join(' ').toStdString();
    }
}

TEST(QarnVarFilters, KeyFilterTables) {
    // The table takes the edges of the accepted ranges and the characters next to them: slash and
    // colon around the digits, @ and G around A to F, the backquote and g around a to f. Code 8 is
    // backspace, which has to pass or a typed entry could not be corrected. The full-width digit
    // is one that QChar::isDigit() accepts, so that test would be too wide here.
    struct Case {
        char16_t key;
        bool hex;
    } cases[] = {
        {8, true},    {'0', true},  {'9', true},  {'A', true},  {'F', true},   {'G', false},
        {'Z', false}, {'a', true},  {'f', true},  {'g', false}, {'z', false},  {' ', false},
        {'-', false}, {'/', false}, {':', false}, {'@', false}, {'[', false},  {'`', false},
        {'{', false}, {127, false}, {13, false},  {0, false},   {u'é', false}, {u'１', false},
    };
    for (const Case& c : cases) {
        const QChar k(c.key);
        EXPECT_EQ(TQarnVar::IsHexKey(k), c.hex) << int(c.key);
    }
}

TEST_F(QarnVarTest, SwitchWordsLookUpTheFirstGroupOnly) {
    TQarnVar q(env());
    EXPECT_EQ(q.SwitchWordToCaption("enable"), ""); // captions not set yet
    q.SwitchWords[0].OnCaption = "Open";
    q.SwitchWords[0].OffCaption = "Close";
    // The second group gets words and captions of its own, so that the empty results for An and on
    // below prove that it is not searched, rather than that it is unset.
    q.SwitchWords[1] = {"on", "off", "An", "Aus"};
    QString w = "stale";
    q.CaptionToSwitchWord("Open", w);
    EXPECT_EQ(w, "enable");
    q.CaptionToSwitchWord("Close", w);
    EXPECT_EQ(w, "disable");
    q.CaptionToSwitchWord("open", w); // exact
    EXPECT_EQ(w, "");
    q.CaptionToSwitchWord("An", w);
    EXPECT_EQ(w, "");
    EXPECT_EQ(q.SwitchWordToCaption("enable"), "Open");
    EXPECT_EQ(q.SwitchWordToCaption("disable"), "Close");
    EXPECT_EQ(q.SwitchWordToCaption("on"), "");
}

TEST_F(QarnVarTest, PlaceGridButtonSequence) {
    TQarnVar q(env());
    // After n buttons the result is n / 3 rounded down, rows is n / 3 rounded up, and next is the
    // remainder. For the sixth button 6 / 3 = 2 is returned, 2 rows are used and column 0 comes
    // next. The result is thus the row index of the next button, which is already one further when
    // a row has just been filled.
    struct Step {
        int left, top, result, rows, next;
    } steps[] = {
        {6, 6, 0, 1, 1},   {96, 6, 0, 1, 2},   {186, 6, 1, 1, 0}, {6, 42, 1, 2, 1},
        {96, 42, 1, 2, 2}, {186, 42, 2, 2, 0}, {6, 78, 2, 3, 1},
    };
    QPushButton b;
    b.resize(84, 30); // lefts 6, width + 12, 2 * width + 18; second row at height + 12
    for (const Step& s : steps) {
        EXPECT_EQ(q.PlaceGridButton(&b), s.result);
        EXPECT_EQ(b.x(), s.left);
        EXPECT_EQ(b.y(), s.top);
        EXPECT_EQ(q.ButtonGrid.RowsUsed, s.rows);
        EXPECT_EQ(q.ButtonGrid.NextColumn, s.next);
    }
    // The position is kept in the object between calls, so filling another area has to start with
    // a reset. Without it the next button would land at left 96, top 78, beside the seventh.
    q.ResetButtonGrid();
    EXPECT_EQ(q.ButtonGrid.Count, 0);
    EXPECT_EQ(q.ButtonGrid.Columns, 3);
    EXPECT_EQ(q.ButtonGrid.FourthMargin, 6);
    EXPECT_EQ(q.PlaceGridButton(&b), 0);
    EXPECT_EQ(b.pos(), QPoint(6, 6));
}

TEST_F(QarnVarTest, TransferProgressFromTheLanguageTemplate) {
    app.write("UtilityLanguage.ini", "[LanguageCollect]\r\nList=1033\r\nDefaultLanguageID=1033\r\n");
    app.write("UtilityLanguage_1033.ini",
              "[1033]\r\nLang_All_00210058_11={0}M {1}K {2}B of {3}M {4}K {5}B\r\n");
    TConstLangV::Environment le;
    le.args = {"lablyn"};
    le.systemLangId = 0x0409;
    le.appFolder = app.path();
    TConstLangV lang(le);
    TConstLangV* saved = gConstLangV;
    gConstLangV = &lang;
    TQarnVar q(env());
    // Words come from the language file and id the object was given.
    app.write("UtilityLanguage_1033.ini", app.read("UtilityLanguage_1033.ini") + "Lang_Word_Open=Open\r\n");
    EXPECT_EQ(q.GetLangWord("Lang_Word_Open"), ""); // no file and id copied in yet
    q.LangFile = "UtilityLanguage.ini";
    q.LangId = "1033";
    EXPECT_EQ(q.GetLangWord("Lang_Word_Open"), "Open");
    EXPECT_EQ(q.GetLangWord("Lang_Word_Missing"), "");
    QString v;
    q.ReadLangValue("UtilityLanguage.ini", "LanguageCollect", v, "DefaultLanguageID");
    EXPECT_EQ(v, "1033");
    gConstLangV = saved;
    // Places 0 to 2 are M, K and B of the first number, 3 to 5 those of the second. 2049 is 0 M, 2
    // K and 1 B, and 7 is 7 B, so the places 2, 1, 0, 0, 5 give 1, 2, 0, 0, 7. A template may
    // change their order, repeat them or leave some out.
    EXPECT_EQ(TQarnVar::FormatProgressTemplate("{2}{1}{0}{0}{5}", 2049, 7), "12007");
}

TEST_F(QarnVarTest, FeatureTestsAndUnknownKeys) {
    TQarnVar q(env());
    QString list = "stale";
    const QString saved = gFtnModel.get();
    gFtnModel.set("Brimor 804");
    EXPECT_FALSE(q.HasFtn("FTNNo_NoSuchKey", list));
    EXPECT_EQ(list, "");
    // The current feature model and a named model give the table's answer and list.
    QString expected;
    // HasFtn takes its model from gFtnModel, so its answer is compared with the table asked for
    // the same model by name. The check for a filled list below rules out that two empty lists
    // were found equal.
    const bool has = FtnIsSupportedByModel(FTNNo_eth_Switch_CmdType2, "Brimor 804", &expected);
    EXPECT_EQ(q.HasFtn(FTNNo_eth_Switch_CmdType2, list), has);
    EXPECT_EQ(list, expected);
    EXPECT_FALSE(list.isEmpty());
    gFtnModel.set(saved);
}

TEST_F(QarnVarTest, CreateAndFreeTheGlobalOnce) {
    ASSERT_EQ(gQarnVar, nullptr);
    FreeQarnVar(); // nothing to free
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(user.path()));
    SetAppFolderOverride(app.path());
    CreateQarnVar();
    TQarnVar* first = gQarnVar;
    ASSERT_NE(first, nullptr);
    CreateQarnVar();
    EXPECT_EQ(gQarnVar, first);
    EXPECT_EQ(first->ShippedPrtInfoPath, app.file("PrtInfo.ini"));
    FreeQarnVar();
    EXPECT_EQ(gQarnVar, nullptr);
    SetAppFolderOverride({});
    QDir::setCurrent(saved);
}

TEST_F(QarnVarTest, OwnsTheCommandLibraryQueueForItsLifetime) {
    {
        TQarnVar q(env());
        // The object publishes its queue when it is made and withdraws it when it is destroyed.
        // Posting after that returns false instead of reaching a queue that is gone.
        ASSERT_NE(q.CedQueue, nullptr);
        EXPECT_EQ(CurrentCedQueue(), q.CedQueue);
        EXPECT_TRUE(PostToCedQueue(2, 1, 10, 20, {"a", "b", "c", "d", "e", "f", "g"}));
        EXPECT_EQ(q.CedQueue->Count(), 1);
        // Without the command library both start-up duties do nothing.
        q.RegisterIoCallbacks();
        q.QueryFirmwareVersion();
    }
    EXPECT_EQ(CurrentCedQueue(), nullptr);
    EXPECT_FALSE(PostToCedQueue(2, 1, 10, 20, {}));
}

TEST_F(QarnVarTest, PrinterListFromTheIndexOrTheEditionsOwnList) {
    TempDir lang, markers, local;
    lang.write("UtilityLanguage.ini", "[Global]\r\n_PrinterList=Brimor 804,Hennik 176,\r\n");
    const QString savedDir = gLangDir, savedFile = gLangFileName;
    gLangDir = lang.path();
    gLangFileName = "UtilityLanguage.ini";
    TQarnVar q(env());
    QStringList list;
    QString langList, editionList;
    q.GetPrinterList(list, langList, editionList); // no global state: the index list
    EXPECT_EQ(langList, "Brimor 804,Hennik 176,");
    // The trailing comma of the index line is kept as an empty last entry, so a caller gets three
    // entries for two models.
    EXPECT_EQ(list, QStringList({"Brimor 804", "Hennik 176", ""}));
    EXPECT_EQ(editionList, "");

    SetAppFolderOverride(app.path());
    SetMarkerRoot(markers.path());
    qputenv("LOCALAPPDATA", local.path().toUtf8());
    app.write("Option.ini", "[Option]\r\nToolType=T\r\nOemCo=O\r\n");
    CreateGlobalVar(false, false);
    gGlobalVar->OemProfile = new TOemClass();
    gGlobalVar->OemProfile->OwnModelList = "Quonta 734";
    // Once the global state exists, both texts are filled, and UseOwnModelList only decides which
    // of them is split into list. That is why editionList already has the edition's model here
    // while list still follows the index.
    q.GetPrinterList(list, langList, editionList); // switch off: still the index list
    EXPECT_EQ(list.value(0), "Brimor 804");
    EXPECT_EQ(editionList, "Quonta 734");
    gGlobalVar->OemProfile->UseOwnModelList = 1;
    q.GetPrinterList(list, langList, editionList);
    EXPECT_EQ(list, QStringList({"Quonta 734"}));
    EXPECT_EQ(langList, "Brimor 804,Hennik 176,");
    // The plain profile keeps its store in the per-user folder, not the working folder.
    EXPECT_EQ(TQarnVar::CurrentEnvironment().userDataFolder, gGlobalVar->UserFolder);
    EXPECT_TRUE(gGlobalVar->UserFolder.startsWith(local.path()));
    FreeGlobalVar();
    SetAppFolderOverride({});
    SetMarkerRoot({});
    qunsetenv("LOCALAPPDATA");
    gLangDir = savedDir;
    gLangFileName = savedFile;
}

TEST_F(QarnVarTest, DialogBorderAndOwnedDebugDialog) {
    QWidget w;
    w.resize(300, 200);
    TQarnVar::SetDialogBorder(&w);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.minimumSize(), QSize(300, 200));
    EXPECT_EQ(w.maximumSize(), QSize(300, 200));

    // QPointer turns null when its object is deleted, which lets the test see that destroying the
    // TQarnVar also deletes the dialog put into its DebugDialog.
    QPointer<TfrmByte2Str> dialog;
    {
        TQarnVar q(env());
        q.DebugDialog = new TfrmByte2Str();
        dialog = q.DebugDialog;
    }
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(QarnVarTest, ValueListsSeeTheCurrentModelAndGeneration) {
    TQarnVar q(env({"lablyn", "-Factory"}));
    q.SetPrtModelName("Model X");
    q.SetPrtDisplayName("Display X");
    const int saved = ProtocolGen.load();
    ProtocolGen = 1;
    // The context is a snapshot: c keeps generation 1 after the change below, so code that should
    // follow the printer has to ask for a new one.
    const ValueListContext c = q.Values.Context();
    EXPECT_EQ(c.model, "Model X");
    EXPECT_EQ(c.displayName, "Display X");
    EXPECT_EQ(c.generation, 1);
    EXPECT_TRUE(c.factory);
    ProtocolGen = 2;
    EXPECT_EQ(q.Values.Context().generation, 2); // taken fresh at every fill
    ProtocolGen = saved;
}
