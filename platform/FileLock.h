#pragma once
// File locks and file identity for files that several processes read and
// rewrite: an advisory lock held across a read-modify-write that replaces the
// file, and a stamp that tells whether a file may have changed since it was read.
#include <QString>
#include <cstdint>

// Exclusive flock on the file itself, taken for a read-modify-write that
// saves by writing a new file and renaming it over the old one. A writer that
// waited on the replaced file finds that the path now names another file and
// locks that one instead. The file is created (empty) when missing. Waits at
// most timeoutMs for another holder.
class FileReplaceLock {
public:
    explicit FileReplaceLock(const QString& path, int timeoutMs = 10000);
    ~FileReplaceLock();
    FileReplaceLock(const FileReplaceLock&) = delete;
    FileReplaceLock& operator=(const FileReplaceLock&) = delete;

    bool locked() const { return m_fd >= 0; }
    // The lock made the file: it did not exist before. A write that then
    // fails removes it again (removeCreated), so no empty file stays behind.
    bool created() const { return m_created; }
    // Removes the file the lock made while it is still empty; the lock is released.
    void removeCreated();
    // Why the lock was not had: the system's error, EWOULDBLOCK when another holder kept it.
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    bool m_created = false;
    QString m_path;
};

// What the file system says about a file: which file it is and when it last changed.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0, changedNs = 0; // nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};
FileStamp StatFile(const QString& path);
// The wall clock, in the file system's terms (nanoseconds since the epoch).
int64_t FileClockNowNs();
