// Files on a disk that refuses a write: every writer keeps the old file whole,
// leaves no temporary file behind and says why; a file that would not change
// is not written at all.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "platform/FileLock.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, just like an empty one, so a test that relies on
// the bytes must first know that the file is there.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fault set by SetFileFault lives outside the fixture. TearDown clears it even when an ASSERT
// leaves a test early, so it cannot reach the next test.
class FullDisk : public ::testing::Test {
protected:
    void TearDown() override { ClearFileFault(); }
    // Hidden files are listed too, so a temporary file whose name starts with a dot still counts
    // as left behind. QDir sorts by name by default, which lets the tests compare whole lists.
    QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    TempDir dir;
};

// The writers' values are chosen against this text: M-300 is a change, M-200 is none.
const QByteArray kOld = "[SysPm]\r\nLastSelPrtName=M-200\r\nCheckPrtFwVerWhenRun=1\r\n";

struct Writer {
    const char* name;
    std::function<bool(const QString& path, QString* why)> write;
};

// Each entry really changes kOld: a new value, two added keys, a key erased, other contents. An
// entry that changed nothing would succeed under a fault and break the test that expects a
// refusal.
const Writer kWriters[] = {
    {"IniFile::write",
     [](const QString& p, QString* why) {
         return IniFile::write(p, "SysPm", "LastSelPrtName", "M-300", why);
     }},
    {"IniFile::writeStrings",
     [](const QString& p, QString* why) {
         IniFile ini(p);
         // The result is held back because lastError() has to be read after the call and before
         // ini goes out of scope.
         const bool ok = ini.writeStrings("SysPm", {{"A", "1"}, {"B", "2"}});
         *why = ini.lastError();
         return ok;
     }},
    {"IniFile::eraseKey",
     [](const QString& p, QString* why) {
         IniFile ini(p);
         const bool ok = ini.eraseKey("SysPm", "CheckPrtFwVerWhenRun");
         *why = ini.lastError();
         return ok;
     }},
    {"WriteFileAtomically",
     [](const QString& p, QString* why) { return WriteFileAtomically(p, "new", why); }},
};

// Where the disk gives out: in the write (it takes half, then nothing), the
// flush to disk, the close, the rename.
const FileFault kFaults[] = {
    {FileStep::Write, 1, ENOSPC},
    {FileStep::Sync, 1, EIO},
    {FileStep::Close, 1, EDQUOT},
    {FileStep::Rename, 1, ENOSPC},
};

// There is no default case, so a compiler that checks enum switches can point out a step added to
// FileStep but not here.
const char* stepName(FileStep s) {
    switch (s) {
    case FileStep::Write:
        return "write";
    case FileStep::Sync:
        return "sync";
    case FileStep::Close:
        return "close";
    case FileStep::Rename:
        return "rename";
    }
    return "?";
}

} // namespace

TEST_F(FullDisk, EveryWriterKeepsTheOldFileAndRemovesItsTemporaryFile) {
    // The extra comment line lets the byte comparison notice a file that was put back from its
    // parsed keys alone.
    const QByteArray old = kOld + "; a comment that stays\r\n";
    for (const Writer& w : kWriters) {
        for (const FileFault& f : kFaults) {
            SCOPED_TRACE(std::string(w.name) + " refused at " + stepName(f.step) + " " +
                         std::to_string(f.nth));
            // Each round ends with a write that succeeds, so the old contents are laid down again,
            // and before the fault is set.
            dir.write("store.ini", old);
            SetFileFault(f);
            QString why;
            EXPECT_FALSE(w.write(dir.file("store.ini"), &why));
            // Cleared before the retry below, which has to succeed.
            ClearFileFault();
            EXPECT_EQ(dir.read("store.ini"), old);
            EXPECT_EQ(names(), QStringList{"store.ini"});
            if (QString(w.name).startsWith("IniFile") || QString(w.name) == "WriteFileAtomically") {
                // The reason must hold the system's own text for the injected code. For the close
                // fault that is the text of EDQUOT, so a fixed "disk full" message would not pass.
                EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(f.code)))) << why.toStdString();
            }
            // The same write goes through once the disk has room again.
            EXPECT_TRUE(w.write(dir.file("store.ini"), &why)) << why.toStdString();
            // Different bytes show that the retry really wrote and did not merely report success.
            EXPECT_NE(dir.read("store.ini"), old);
        }
    }
}

// With the write taking half, about 2500 of the 5000 bytes are down when it fails. The empty
// listing covers both the final name and any temporary name.
TEST_F(FullDisk, ANewFileThatDoesNotFitIsNotLeftHalfWritten) {
    SetFileFault({FileStep::Write, 1, ENOSPC});
    EXPECT_FALSE(WriteFileAtomically(dir.file("new.bin"), QByteArray(5000, 'x')));
    EXPECT_TRUE(names().isEmpty()) << names().join(',').toStdString();
}

// A file that did not exist and could not be written is not left behind,
// not even empty: a later read must not take an empty file for a saved one.
TEST_F(FullDisk, ANewFileThatCannotBeWrittenLeavesNoFile) {
    const Writer writers[] = {
        {"IniFile::write",
         [](const QString& p, QString* why) { return IniFile::write(p, "Para", "Speed", "4", why); }},
        {"IniFile::writeStrings fresh",
         [](const QString& p, QString* why) {
             IniFile ini(p);
             // The last argument asks for a file that holds this section alone, whatever was there
             // before.
             const bool ok = ini.writeStrings("Para", {{"Speed", "4"}, {"Density", "8"}}, true);
             *why = ini.lastError();
             return ok;
         }},
        {"CreateFileIfMissing", [](const QString& p, QString* why) { return CreateFileIfMissing(p, why); }},
    };
    for (const Writer& w : writers) {
        for (const FileFault& f : kFaults) {
            // Creating an empty file writes nothing that a write step could refuse.
            if (QString(w.name) == "CreateFileIfMissing" && f.step == FileStep::Write) continue;
            SCOPED_TRACE(std::string(w.name) + " refused at " + stepName(f.step));
            SetFileFault(f);
            QString why;
            EXPECT_FALSE(w.write(dir.file("new.ini"), &why));
            ClearFileFault();
            EXPECT_TRUE(names().isEmpty()) << names().join(',').toStdString();
            EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(f.code)))) << why.toStdString();
            EXPECT_TRUE(w.write(dir.file("new.ini"), &why)) << why.toStdString();
            EXPECT_EQ(names(), QStringList{"new.ini"});
            // The next round needs a missing file again. With the file still there
            // CreateFileIfMissing would return true despite the fault.
            QFile::remove(dir.file("new.ini"));
        }
    }
}

// Creating a file that is there (also one made by another writer) keeps it as it is.
TEST_F(FullDisk, CreatingAFileThatIsThereKeepsIt) {
    dir.write("store.ini", kOld);
    const FileStamp before = StatFile(dir.file("store.ini"));
    // This fault makes a real creation fail, so the success below means that nothing had to be
    // synced.
    SetFileFault({FileStep::Sync, 1, EIO});
    EXPECT_TRUE(CreateFileIfMissing(dir.file("store.ini")));
    ClearFileFault();
    // The offered contents differ from the file's, yet the answer is Unchanged: what counts is
    // that the file exists, not what it holds.
    EXPECT_EQ(CreateMissingFile(dir.file("store.ini"), "other"), FileReplaced::Unchanged);
    EXPECT_EQ(dir.read("store.ini"), kOld);
    EXPECT_EQ(StatFile(dir.file("store.ini")), before);
    EXPECT_EQ(CreateMissingFile(dir.file("made.ini"), "made"), FileReplaced::Written);
    EXPECT_EQ(dir.read("made.ini"), "made");
    EXPECT_EQ(names(), QStringList({"made.ini", "store.ini"}));
}

TEST_F(FullDisk, AppendsAreTakenBackWhole) {
    // A failed append must restore the file's earlier length. The close fault is the harder case,
    // because it comes after the write step has gone through.
    for (const FileFault& f : {FileFault{FileStep::Write, 1, ENOSPC}, FileFault{FileStep::Close, 1, EIO}}) {
        SCOPED_TRACE(std::string(stepName(f.step)) + " " + std::to_string(f.nth));
        dir.write("dump.bin", "kept\r\n");
        SetFileFault(f);
        QString why;
        EXPECT_FALSE(AppendToFile(dir.file("dump.bin"), QByteArray(9000, 'r'), &why));
        ClearFileFault();
        // Just the 6 bytes from before remain, with none of the 9000 appended ones.
        EXPECT_EQ(dir.read("dump.bin"), "kept\r\n");
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(dir.file("dump.bin")))) << why.toStdString();
    }
}

TEST_F(FullDisk, TheDebugLogKeepsItsLinesWholeAndTellsOnce) {
    RecordingNotifier rec;
    // The failure is told once per run, so a report made by an earlier test would otherwise keep
    // the box from coming here.
    ResetLogFailureReport();
    ASSERT_TRUE(AppendLogLine(dir.path(), "first"));
    // The log's full name is found by pattern. With no match value(0) gives an empty QFileInfo,
    // whose empty path stops the test at the next line.
    const QString log = QDir(dir.path()).entryInfoList({"logfile*.log"}).value(0).filePath();
    ASSERT_FALSE(log.isEmpty());
    const QByteArray before = readAll(log);
    SetFileFault({FileStep::Write, 1, ENOSPC});
    rec.expect();
    EXPECT_FALSE(AppendLogLine(dir.path(), QString(4000, 'x')));
    // A second refusal while the fault is still set: the line is lost again, but no second box may
    // follow.
    EXPECT_FALSE(AppendLogLine(dir.path(), "second"));
    ClearFileFault();
    EXPECT_EQ(readAll(log), before);
    // The box comes when the window thread is free, and only one for the run.
    ASSERT_TRUE(SpinUntil([&] { return !rec.boxes.empty(); }));
    EXPECT_TRUE(AppendLogLine(dir.path(), "third"));
    // Lets a second box that might be queued come up before the boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.contains(QDir::toNativeSeparators(log))) << rec.boxes[0].text.toStdString();
    EXPECT_TRUE(rec.boxes[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
}

// A write that changes nothing leaves the file alone: same file, same time
// stamps, and not even a full disk can make it fail.
TEST_F(FullDisk, AFileThatWouldNotChangeIsNotWritten) {
    dir.write("store.ini", kOld);
    dir.write("list.txt", "a\r\nb\r\n");
    const FileStamp store = StatFile(dir.file("store.ini"));
    const FileStamp list = StatFile(dir.file("list.txt"));
    // Any attempt to write would now fail, so each success below means that no write was tried.
    SetFileFault({FileStep::Write, 1, ENOSPC});
    EXPECT_TRUE(IniFile::write(dir.file("store.ini"), "SysPm", "LastSelPrtName", "M-200"));
    // Section and key match without regard to ASCII case. As the value is already 1, the different
    // spelling alone causes no write.
    EXPECT_TRUE(IniFile::write(dir.file("store.ini"), "sysPM", "checkprtfwverwhenrun", "1"));
    EXPECT_TRUE(IniFile(dir.file("store.ini")).writeStrings("SysPm", {{"LastSelPrtName", "M-200"}}));
    // Erasing a key that is not there succeeds, since the file already is as asked.
    EXPECT_TRUE(IniFile(dir.file("store.ini")).eraseKey("SysPm", "NotThere"));
    EXPECT_TRUE(WriteFileAtomically(dir.file("list.txt"), "a\r\nb\r\n"));
    EXPECT_EQ(StatFile(dir.file("store.ini")), store);
    EXPECT_EQ(StatFile(dir.file("list.txt")), list);
    // A real change still meets the full disk.
    EXPECT_FALSE(IniFile::write(dir.file("store.ini"), "SysPm", "LastSelPrtName", "M-201"));
}

TEST_F(FullDisk, AReplacedFileKeepsItsRightsAndItsLink) {
    dir.write("target.ini", kOld);
    // Rights for the owner alone are usually narrower than those of a newly created file, so a
    // replacement with default rights would show.
    ASSERT_TRUE(QFile::setPermissions(dir.file("target.ini"), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(dir.file("target.ini"), dir.file("link.ini")));
    // The write goes through the link. Renaming a new file over the link's own name would turn it
    // into a plain file and leave the target old.
    ASSERT_TRUE(IniFile::write(dir.file("link.ini"), "SysPm", "LastSelPrtName", "M-300"));
    EXPECT_TRUE(QFileInfo(dir.file("link.ini")).isSymLink());
    EXPECT_EQ(IniFile::read(dir.file("target.ini"), "SysPm", "LastSelPrtName"), "M-300");
    // Qt also reports the current user's rights in separate User flags. The mask drops them, so
    // that only owner, group and others are compared.
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(dir.file("target.ini")) & everyone, QFile::ReadOwner | QFile::WriteOwner);
    // The link and its target; a link to a file is listed as a file too.
    EXPECT_EQ(names().size(), 2);
}
