#pragma once
// Files that only their owner may read, for keys the program keeps per user:
// a folder of mode 0700 holding files of mode 0600. Symbolic links and files
// of another owner are refused, so nobody else can slip a key in.
#include <QByteArray>
#include <QString>

// Creates the folder when missing: its parents as usual, the folder itself 0700.
bool MakePrivateFolder(const QString& path, QString* error);

enum class PrivateRead { Ok, Missing, Failed };
// Reads the whole file. A file with wider rights than 0600 is brought back to 0600.
PrivateRead ReadPrivateFile(const QString& path, QByteArray& bytes, QString* error);

enum class PrivateCreate { Created, Exists, Failed };
// Creates the file with these bytes and mode 0600, only when it does not exist:
// written under a temporary name opened with O_CREAT|O_EXCL and linked into
// place, so another process sees no file or the whole file, never a part.
PrivateCreate CreatePrivateFile(const QString& path, const QByteArray& bytes, QString* error);
