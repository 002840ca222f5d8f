#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex gFaultMutex;
std::optional<FileFault> gFault;
int gFaultCalls = 0; // calls of the fault's step since the fault was set

enum class Injected { None, Half, Fail };

// Whether this call of the step meets the test's full disk.
Injected injected(FileStep step, int& code) {
    std::lock_guard g(gFaultMutex);
    if (!gFault || gFault->step != step) return Injected::None;
    if (++gFaultCalls < gFault->nth) return Injected::None;
    code = gFault->code;
    return step == FileStep::Write && gFaultCalls == gFault->nth ? Injected::Half : Injected::Fail;
}

bool fail(QString* error, const QString& path, int code) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                              QString::fromLocal8Bit(std::strerror(code)));
    return false;
}

// 0 when every byte was taken, else the error.
int writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    int fault = 0;
    while (left > 0) {
        qsizetype ask = left;
        const Injected inj = injected(FileStep::Write, fault);
        if (inj == Injected::Fail || (inj == Injected::Half && left < 2)) return fault;
        if (inj == Injected::Half) ask = left / 2; // what still fitted on the disk
        const ssize_t n = ::write(fd, p, size_t(ask));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

int syncFile(int fd) {
    int code = 0;
    if (injected(FileStep::Sync, code) != Injected::None) return code;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The descriptor is closed in every case; the result is the close's error.
int closeFile(int fd) {
    int code = 0;
    const bool refused = injected(FileStep::Close, code) != Injected::None;
    if (::close(fd) != 0 && errno != EINTR && !refused) code = errno;
    return code;
}

int renameFile(const QByteArray& from, const QByteArray& to) {
    int code = 0;
    if (injected(FileStep::Rename, code) != Injected::None) return code;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

bool holds(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(bytes.size() + 1) == bytes;
}

// The rename reaches the disk with the folder's own entry; a folder that
// cannot be flushed (some file systems refuse) still holds the new file.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::atomic<unsigned> gTempCounter{0};

} // namespace

FileReplaced ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error) {
    if (path.isEmpty()) {
        fail(error, path, ENOENT);
        return FileReplaced::Failed;
    }
    // A link keeps pointing where it did: the file it names is the one replaced.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const QByteArray name = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(name.constData(), &old) == 0;
    if (existed) {
        if (S_ISDIR(old.st_mode)) {
            fail(error, target, EISDIR);
            return FileReplaced::Failed;
        }
        if (S_ISREG(old.st_mode) && old.st_size == bytes.size() && holds(target, bytes))
            return FileReplaced::Unchanged;
        // A file its owner made read-only stays as it is.
        if (::access(name.constData(), W_OK) != 0) {
            fail(error, target, errno);
            return FileReplaced::Failed;
        }
    }
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = name + ".new-" + QByteArray::number(qint64(::getpid())) + "-" +
               QByteArray::number(gTempCounter.fetch_add(1));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        fail(error, target, errno);
        return FileReplaced::Failed;
    }
    int code = 0;
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) code = errno; // the old file's rights
    if (code == 0) code = writeAll(fd, bytes);
    if (code == 0) code = syncFile(fd);
    const int closed = closeFile(fd);
    if (code == 0) code = closed;
    if (code == 0) code = renameFile(temp, name);
    if (code != 0) {
        ::unlink(temp.constData());
        fail(error, target, code);
        return FileReplaced::Failed;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return FileReplaced::Written;
}

FileReplaced CreateMissingFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat old {};
    if (name.isEmpty()) {
        fail(error, path, ENOENT);
        return FileReplaced::Failed;
    }
    if (::lstat(name.constData(), &old) == 0) return FileReplaced::Unchanged;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = name + ".new-" + QByteArray::number(qint64(::getpid())) + "-" +
               QByteArray::number(gTempCounter.fetch_add(1));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        fail(error, path, errno);
        return FileReplaced::Failed;
    }
    int code = writeAll(fd, bytes);
    if (code == 0) code = syncFile(fd);
    const int closed = closeFile(fd);
    if (code == 0) code = closed;
    bool there = false;
    if (code == 0) {
        // The link never replaces a file: one made meanwhile by someone else stays.
        if (injected(FileStep::Rename, code) == Injected::None &&
            ::link(temp.constData(), name.constData()) != 0) {
            code = errno;
            there = code == EEXIST;
            // A file system without links: the rename, while the name is still free.
            if ((code == EPERM || code == EOPNOTSUPP) && ::lstat(name.constData(), &old) != 0)
                code = renameFile(temp, name);
        }
    }
    ::unlink(temp.constData());
    if (there) return FileReplaced::Unchanged;
    if (code != 0) {
        fail(error, path, code);
        return FileReplaced::Failed;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return FileReplaced::Written;
}

bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error, path, errno);
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    int code = sized ? 0 : errno;
    if (code == 0) code = writeAll(fd, bytes);
    const int closed = closeFile(fd);
    if (code == 0) code = closed;
    if (code == 0) return true;
    // What did fit is taken back: the file ends where it ended before. A cut
    // that fails too leaves nothing more to try; the first error is the one told.
    [[maybe_unused]] const bool cut = sized && ::truncate(name.constData(), st.st_size) == 0;
    return fail(error, path, code);
}

void SetFileFault(const FileFault& fault) {
    std::lock_guard g(gFaultMutex);
    gFault = fault;
    gFaultCalls = 0;
}

void ClearFileFault() {
    std::lock_guard g(gFaultMutex);
    gFault.reset();
    gFaultCalls = 0;
}
