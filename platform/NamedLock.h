#pragma once
// A lock shared by the threads of this process and by every other process
// that uses the same name: a process mutex plus flock on a lock file in the
// runtime folder.
#include <QString>
#include <mutex>

class NamedLock {
public:
    explicit NamedLock(const QString& name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    bool valid() const { return m_fd >= 0; }
    void lock();    // waits without a time limit
    bool tryLock(); // false when another holder has it
    void unlock();
    const QString& path() const { return m_path; }

    // Folder of the lock files, writable by this user only: $XDG_RUNTIME_DIR
    // when it is such a folder, else one of ours in the temporary folder (or,
    // when that name is taken, below ~/.cache). Empty when none can be had.
    static QString lockFolder();

private:
    std::mutex m_mutex;
    int m_fd = -1;
    QString m_path;
};
