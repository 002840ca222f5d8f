/*
 * Takes an exclusive flock on a file that other processes may replace by a rename, and reads the
 * stamps that show whether a file changed. The constructor opens or creates the file, polls for
 * the lock until the timeout, then checks that the path still names the locked file, starting over
 * if it does not. The descriptor carries the lock, so closing it is the release.
 */
#include "platform/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Device and inode together identify a file. A path that no longer exists counts as different.
bool sameFile(int fd, const QByteArray& path) {
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::stat(path.constData(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FileReplaceLock::FileReplaceLock(const QString& path, int timeoutMs) : m_path(path) {
    const QByteArray name = QFile::encodeName(path);
    m_error = ENOENT;
    if (name.isEmpty()) return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // O_EXCL makes success proof that this call created the file.
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const bool made = fd >= 0;
        // O_CREAT stays, as the file may vanish between the two opens.
        if (fd < 0 && errno == EEXIST) fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EACCES) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // read-only file
        if (fd < 0) {
            m_error = errno;
            return;
        }
        bool got = false;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                got = true;
                break;
            }
            m_error = errno;
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            // An interrupted try is reported as a busy lock too.
            m_error = EWOULDBLOCK;
            // Checked after a try, so even a timeout of 0 makes one attempt.
            if (clock.elapsed() >= timeoutMs) break;
            QThread::msleep(2);
        }
        if (!got) {
            ::close(fd);
            return;
        }
        if (sameFile(fd, name)) {
            m_fd = fd;
            m_error = 0;
            m_created = made;
            return;
        }
        // Replaced (or removed) while we waited: lock what the path names now.
        ::close(fd);
        m_error = EWOULDBLOCK;
        if (clock.elapsed() >= timeoutMs) return;
    }
}

FileReplaceLock::~FileReplaceLock() {
    if (m_fd >= 0) ::close(m_fd); // closing releases the lock
}

// Unlinks before closing, so a waiter that gets the lock next sees the path changed and retries.
void FileReplaceLock::removeCreated() {
    if (m_fd < 0 || !m_created) return;
    struct stat held {};
    // Still the empty file the lock made: nobody got to write it, as the lock was held.
    if (::fstat(m_fd, &held) == 0 && held.st_size == 0 && sameFile(m_fd, QFile::encodeName(m_path)))
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    // Keeps the destructor from closing the descriptor again.
    m_fd = -1;
    m_created = false;
}

FileStamp StatFile(const QString& path) {
    FileStamp s;
    struct stat st {};
    // A failed stat gives the default stamp, with exists false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = int64_t(st.st_size);
    // Widened before multiplying: 2 s and 5 ns give 2000000005.
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

int64_t FileClockNowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
