#include "platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder that only this user can write: a real folder (not a link), ours,
// with no rights for group or others.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Makes the folder (0700) when missing; a folder of ours with wider rights is
// narrowed. Anything else (another owner, a link, a file) is refused.
bool makePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    if (isPrivateFolder(path)) return true;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return ::chmod(path.constData(), 0700) == 0 && isPrivateFolder(path);
}

} // namespace

QString NamedLock::lockFolder() {
    // Lock files of another user must never block ours, and nobody else may
    // plant or remove ours: they live in a folder only this user can write.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(QFile::encodeName(runtime))) return runtime;
    const QString uid = QString::number(::geteuid());
    const QString inTemp = QDir::tempPath() + "/lablyn-locks-" + uid;
    if (makePrivateFolder(inTemp)) return inTemp;
    // The name in the temporary folder is taken by someone else.
    const QString cache = QDir::homePath() + "/.cache";
    QDir().mkpath(cache);
    const QString inHome = cache + "/lablyn-locks-" + uid;
    if (makePrivateFolder(inHome)) return inHome;
    return {};
}

NamedLock::NamedLock(const QString& name) {
    QString safe = name;
    safe.replace(QRegularExpression("[^A-Za-z0-9_.-]"), "_");
    const QString folder = lockFolder();
    if (folder.isEmpty()) return; // no safe place: not valid, never shared with others
    m_path = folder + "/" + safe + ".lock";
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

NamedLock::~NamedLock() {
    if (m_fd >= 0) ::close(m_fd);
}

void NamedLock::lock() {
    m_mutex.lock();
    if (m_fd >= 0)
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

bool NamedLock::tryLock() {
    if (!m_mutex.try_lock()) return false;
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_mutex.unlock();
        return false;
    }
    return true;
}

void NamedLock::unlock() {
    if (m_fd >= 0) ::flock(m_fd, LOCK_UN);
    m_mutex.unlock();
}
