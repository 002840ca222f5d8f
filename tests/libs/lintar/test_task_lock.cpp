// The cross-process printer task lock.
#include "platform/NamedLock.h"
#include "libs/lintar/Lintar.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Lock files go to a folder of this test only.
class TaskLock : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_old); }
    TempDir dir;
    QByteArray m_old;
};
} // namespace

TEST_F(TaskLock, TakenOnceReleasedOnce) {
    const PrinterTaskLock a = TryLockPrinterTask("RQ516");
    ASSERT_NE(a, 0);
    EXPECT_EQ(TryLockPrinterTask("RQ516"), 0); // also excludes this process
    EXPECT_NE(TryLockPrinterTask("other"), 0);
    EXPECT_EQ(UnLockPrinterTask("other-name", a), LT_ERR_LOCK_HANDLE);
    EXPECT_EQ(UnLockPrinterTask("RQ516", a), LT_OK);
    EXPECT_EQ(UnLockPrinterTask("RQ516", a), LT_ERR_LOCK_HANDLE);
    EXPECT_EQ(UnLockPrinterTask("RQ516", 0), LT_OK);
    const PrinterTaskLock b = TryLockPrinterTask("RQ516");
    EXPECT_NE(b, 0);
    EXPECT_EQ(UnLockPrinterTask("RQ516", b), LT_OK);
}

TEST_F(TaskLock, HeldBySecondProcess) {
    const QString path = NamedLock("RQ516").path();
    ASSERT_TRUE(path.startsWith(dir.path()));
    QProcess holder;
    // -F: the command runs in the flock process itself, so killing it frees the lock.
    holder.start("flock", {"-F", path, "sh", "-c", "echo held; exec sleep 30"});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    EXPECT_EQ(TryLockPrinterTask("RQ516"), 0);
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    const PrinterTaskLock l = TryLockPrinterTask("RQ516");
    EXPECT_NE(l, 0);
    EXPECT_EQ(UnLockPrinterTask("RQ516", l), LT_OK);
}

namespace {

// Sets or clears an environment variable for the scope of a test.
class EnvScope {
public:
    EnvScope(const char* name, const QString& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~EnvScope() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

bool onlyOwnerCanWrite(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

// Lock files never live where another user can plant, hold or remove them.
TEST(TaskLockFolder, WritableByTheUserOnlyWhateverTheEnvironment) {
    TempDir shared, privateDir, home;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0); // like /tmp
    const QString sharedPath = shared.path().chopped(1);
    const EnvScope tmp("TMPDIR", sharedPath), homeVar("HOME", home.path().chopped(1));
    const struct {
        const char* what;
        QString runtime; // null: unset
    } cases[] = {
        {"no runtime folder", QString()},
        {"runtime folder writable by everybody", sharedPath},
        {"runtime folder that does not exist", shared.path() + "gone"},
        {"private runtime folder", privateDir.path().chopped(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvScope runtime("XDG_RUNTIME_DIR", c.runtime);
        const QString folder = NamedLock::lockFolder();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_NE(folder, sharedPath);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(onlyOwnerCanWrite(folder)) << folder.toStdString();
        const QString lockFile = NamedLock("RQ516").path();
        EXPECT_TRUE(lockFile.startsWith(folder + "/")) << lockFile.toStdString();
        EXPECT_TRUE(onlyOwnerCanWrite(lockFile));

        // A lock file in the shared folder, held by someone else, blocks nothing.
        QProcess holder;
        holder.start("flock", {"-F", shared.path() + "RQ516.lock", "sh", "-c", "echo held; exec sleep 30"});
        ASSERT_TRUE(holder.waitForReadyRead(5000));
        const PrinterTaskLock l = TryLockPrinterTask("RQ516");
        EXPECT_NE(l, 0);
        EXPECT_EQ(UnLockPrinterTask("RQ516", l), LT_OK);
        holder.kill();
        ASSERT_TRUE(holder.waitForFinished(5000));
    }
    if (::geteuid() == 0) {
        // The folder's name in the shared folder taken by another user: ours goes elsewhere.
        const EnvScope runtime("XDG_RUNTIME_DIR", QString());
        const QString taken = shared.path() + "lablyn-locks-" + QString::number(::geteuid());
        QDir(taken).removeRecursively(); // ours from the cases above
        ASSERT_TRUE(QDir().mkdir(taken));
        ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
        const QString folder = NamedLock::lockFolder();
        EXPECT_FALSE(folder.startsWith(taken)) << folder.toStdString();
        EXPECT_TRUE(onlyOwnerCanWrite(folder));
        ::chown(QFile::encodeName(taken).constData(), ::geteuid(), ::getegid());
    }
}
