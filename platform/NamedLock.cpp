#include "platform/NamedLock.h"

#include <QDir>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString NamedLock::lockFolder() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
    return dir;
}

NamedLock::NamedLock(const QString& name) {
    QString safe = name;
    safe.replace(QRegularExpression("[^A-Za-z0-9_.-]"), "_");
    m_path = lockFolder() + "/" + safe + ".lock";
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
