/*
 * Reads and creates small owner-only files with raw POSIX calls, because the checks on owner and
 * mode work on an open descriptor. The calls form a path: make the folder, read the file, and on
 * Missing create it; a creator told Exists can read again, as the name was taken first. Failures
 * come back as a result value plus an optional text made from errno.
 */
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const QString& path, int code) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                        QString::fromLocal8Bit(std::strerror(code)));
}

bool fail(QString* error, const QString& path, int code) {
    if (error) *error = systemError(path, code);
    return false;
}

// One write may take only a part or be interrupted by a signal, so it repeats until nothing is
// left. The fsync puts the bytes on disk before the caller gives the file its real name.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return ::fsync(fd) == 0;
}

} // namespace

bool MakePrivateFolder(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path));
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    // mkpath returns no error code, and errno 0 would read as success in the text.
    if (!QDir().mkpath(parent)) return fail(error, parent, errno ? errno : EACCES);
    if (::mkdir(name.constData(), 0700) == 0) {
        // The umask may have taken more than it should; the owner keeps all three.
        if (::chmod(name.constData(), 0700) != 0) return fail(error, path, errno);
        return true;
    }
    // EEXIST also comes when a plain file has the name; the stat below turns that into ENOTDIR.
    if (errno != EEXIST) return fail(error, path, errno);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) return fail(error, path, errno);
    return S_ISDIR(st.st_mode) || fail(error, path, ENOTDIR);
}

PrivateRead ReadPrivateFile(const QString& path, QByteArray& bytes, QString* error) {
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return PrivateRead::Missing;
        fail(error, path, errno);
        return PrivateRead::Failed;
    }
    struct stat st {};
    int code = 0;
    // These look at the descriptor, so what is checked is what is read, even if the name is
    // replaced meanwhile. The mask 07177 holds the mode bits outside 0600: 0644 leaves 0044 and is
    // narrowed, 0400 leaves 0 and stays.
    if (::fstat(fd, &st) != 0)
        code = errno;
    else if (!S_ISREG(st.st_mode))
        code = EINVAL;
    else if (st.st_uid != ::geteuid())
        code = EPERM;
    else if ((st.st_mode & 07177) != 0 && ::fchmod(fd, 0600) != 0)
        code = errno;
    if (code == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) code = errno;
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    if (code != 0) {
        // A read that broke off midway must not pass for a short file.
        bytes.clear();
        fail(error, path, code);
        return PrivateRead::Failed;
    }
    return PrivateRead::Ok;
}

PrivateCreate CreatePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // A name of its own for each writer (mkostemp opens with O_CREAT|O_EXCL, mode 0600).
    QByteArray temp = name + ".new-XXXXXX";
    // Fills in the X's inside temp, which then names the file. It sits beside the target because
    // link and rename work within one file system.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(error, path, errno);
        return PrivateCreate::Failed;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes);
    // Saved now, since close and unlink may change errno.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        fail(error, path, writeError);
        return PrivateCreate::Failed;
    }
    // Neither call replaces an existing file: the first process to get there wins.
    int linked = ::link(temp.constData(), name.constData());
    int linkError = errno;
    if (linked != 0 && (linkError == EPERM || linkError == EOPNOTSUPP)) { // no hard links here
        linked = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE);
        linkError = errno;
    }
    ::unlink(temp.constData());
    if (linked == 0) return PrivateCreate::Created;
    if (linkError == EEXIST) return PrivateCreate::Exists;
    fail(error, path, linkError);
    return PrivateCreate::Failed;
}
