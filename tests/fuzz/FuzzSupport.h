#pragma once
// What every fuzz target shares: an offscreen application, a notifier that
// answers every box with its default button, a scratch folder in memory, and
// the input split into the parts a target needs.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

// Called first by every target; sets everything up once.
void FuzzSetUp();

// A folder of this process for the files a target writes (in memory when the
// machine has /dev/shm), with the trailing '/'.
QString FuzzDir();
// Writes the bytes to the named file of FuzzDir() and returns its path.
QString FuzzFile(const QString& name, const QByteArray& bytes);

// The input split at each "\n--\n" into at most `most` parts (the last takes
// the rest); missing parts are empty.
QList<QByteArray> FuzzParts(const uint8_t* data, size_t size, int most);

// Boxes shown since the last call (each target may look at them).
int FuzzBoxesShown();

// A property every input must keep; a broken one is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) FuzzFail(#cond, __FILE__, __LINE__);                                                    \
    } while (0)
[[noreturn]] void FuzzFail(const char* what, const char* file, int line);

// A printer on 127.0.0.1 that answers each request it receives with the next
// of the answers it was given, and closes the connection when it has none
// left (so that the program's reads end at once instead of waiting out every
// pause). FuzzPrinterStart() makes the port library and the current port
// string point at it.
void FuzzPrinterStart();
// The answers for the next requests, in order; drops any left over.
void FuzzPrinterAnswers(const QList<QByteArray>& answers);
// Requests received since the last call.
QList<QByteArray> FuzzPrinterRequests();
