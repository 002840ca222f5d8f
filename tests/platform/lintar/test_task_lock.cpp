// The cross-process printer task lock.
#include "platform/NamedLock.h"
#include "platform/lintar/Lintar.h"

#include "TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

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
