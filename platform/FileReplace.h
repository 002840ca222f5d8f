#pragma once
// Writing a file so that a failure never costs what it held: a full disk, a
// quota or an I/O error leaves the old contents in place.
#include <QByteArray>
#include <QString>
#include <cerrno>

enum class FileReplaced { Written, Unchanged, Failed };

// Replaces the file's contents by these bytes. A file that already holds them
// is left alone (Unchanged). Otherwise the bytes go to a new file in the same
// folder; every write, the flush to disk and the close are checked, and only
// then is the new file renamed over the old one. On a failure the old file
// stays as it was, the new file is removed and error says why.
FileReplaced ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Creates the file with these bytes only when it does not exist: written and
// checked under a new name as above, then linked into place, so a file that
// is there (also one another process made meanwhile) stays as it is
// (Unchanged) and a failure leaves no file, not even an empty one.
FileReplaced CreateMissingFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Appends the bytes to the file (created when missing). On a failure the file
// is cut back to its old length, so no part of the bytes stays behind.
bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Test seam: the file system refuses a step of the writers above as a full
// disk does. From the nth call of the step on (counted from when the fault is
// set), every call fails with `code`; the write that meets the full disk first
// takes half of its bytes. Only the two writers above see the fault.
enum class FileStep { Write, Sync, Close, Rename };
struct FileFault {
    FileStep step = FileStep::Write;
    int nth = 1;
    int code = ENOSPC;
};
void SetFileFault(const FileFault& fault);
void ClearFileFault();
