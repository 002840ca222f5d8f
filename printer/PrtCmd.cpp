/*
 * Builds the command frames, writes them to the shared port and polls for the answers. A write
 * ends in writeFrame; a query goes through writeQuery first, so that stale input is gone before
 * the frame leaves. The text readers then wait patiently until the first bytes come, read on
 * quickly, and take an empty read after data as the end of the answer. Success or failure travels
 * in gLastPortError, which each write and read here overwrites, so it speaks only for the latest
 * exchange. Except where a function calls OpenCurrentPort itself, the caller has to open the port
 * first.
 */
#include "printer/PrtCmd.h"
#include "libs/lintar/Lintar.h"

#include "core/Codepage.h"
#include "printer/mdlPrtPort.h"

#include <QElapsedTimer>

namespace {

const QByteArray kCrLf("\r\n");

int writeFrame(const QByteArray& frame) {
    const int r = PrtWriteData(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()));
    gLastPortError = r;
    return r == 0 ? 0 : -1;
}

// A frame that gets an answer: what is still pending belongs to an earlier
// query and must not become this one's answer.
int writeQuery(const QByteArray& frame) {
    PrtDiscardStaleInput(frame);
    return writeFrame(frame);
}

// A text reader that ended on a port error (the connection closed
// mid-answer) has no answer.
void emptyOnPortError(QString& answer) {
    // Judges by the last read alone, so it must run right after the polling loop, before another
    // exchange overwrites gLastPortError.
    if (gLastPortError != 0) answer.clear();
}

int readExist(uint8_t* buf, int size, int& got) {
    got = 0;
    const int r = PrtReadDataExist(buf, 0, size, 0, 0, got);
    gLastPortError = r;
    // Callers index the buffer by got, so a count outside 0 to size is turned into "nothing read";
    // the port's own result is still returned.
    if (got < 0 || got > size) got = 0;
    return r;
}

int readData(uint8_t* buf, int size, int& got) {
    got = 0;
    const int r = PrtReadData(buf, size, got);
    gLastPortError = r;
    if (got < 0 || got > size) got = 0;
    return r;
}

// The pause before a read: the longest wait for the answer. Until data has
// come it ends early only once the answer that `end` describes is pending;
// once data flows it is the plain 1 ms.
void answerPause(int ms, bool data, const AnswerEnd& end) {
    PrtWaitAnswer(ms, data ? AnswerEnd::unknown() : end);
}

// Reading loop shared by the polls: up to `attempts` reads; pause `first` ms
// (`late` ms from attempt `lateFrom`), 1 ms once data came; ends at an empty
// read after data. `take` consumes each chunk and returns true to stop.
template <class Read, class Take>
void pollReads(int attempts, int chunk, int first, int late, int lateFrom, const AnswerEnd& end, Read read,
               Take take) {
    std::vector<uint8_t> buf(size_t(chunk), 0);
    bool data = false;
    int pause = first;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Attempts count from 1. With 15, 20, 100 and 12, a silent printer costs 11 pauses of 20
        // ms and 4 of 100 ms, 620 ms at most. A lateFrom of 0 never matches and keeps the first
        // pause. The test of data stops the late pause from replacing the 1 ms one in mid-answer.
        if (!data && attempt == lateFrom) pause = late;
        answerPause(pause, data, end);
        int got = 0;
        read(buf.data(), chunk, got);
        if (got > 0) {
            data = true;
            pause = 1;
            if (take(buf.data(), got)) return;
        } else if (data) {
            return;
        }
    }
}

int openAndWrite(const QByteArray& frame) {
    // When the open fails nothing is written, and gLastPortError is not set by writeFrame.
    if (!OpenCurrentPort()) return -1;
    return writeFrame(frame);
}

} // namespace

// ---- frames ----

QByteArray TextPrefix() {
    // Relies on the table's order: the text prefix is its second entry.
    return PrinterCmdWords()[1];
}

QByteArray AsciiLower(const QByteArray& bytes) {
    // Works on bytes, independent of the locale: codepage bytes above 0x7F pass unchanged.
    QByteArray out = bytes;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

QByteArray BuildDo(const QByteArray& word) {
    // The word brings its own quotes, so none are added here; values, in the builders below, get
    // theirs from the builder.
    return TextPrefix() + "do " + word + kCrLf;
}

QByteArray BuildDoValue(const QByteArray& word, const QByteArray& value) {
    return TextPrefix() + "do " + word + " \"" + value + "\"" + kCrLf;
}

QByteArray BuildDo3(const QByteArray& word, const QByteArray& arg, const QByteArray& value) {
    // Unlike value, arg goes in as it is: a caller that wants it quoted passes the quotes along.
    return TextPrefix() + "do " + word + " " + arg + " \"" + value + "\"" + kCrLf;
}

QByteArray BuildDoCsv(const QByteArray& a, const QByteArray& b, const QByteArray& c) {
    // The list ends with a comma too: a, b and c give "do a,b,c,".
    return TextPrefix() + "do " + a + "," + b + "," + c + "," + kCrLf;
}

QByteArray BuildSetVal(const QByteArray& word, const QByteArray& value) {
    return TextPrefix() + "setval " + word + " \"" + value + "\"" + kCrLf;
}

QByteArray BuildGetVal(const QByteArray& word) {
    return TextPrefix() + "getval " + word + kCrLf;
}

QByteArray BuildGetValArg(const QByteArray& word, const QByteArray& arg) {
    return TextPrefix() + "getval " + word + " \"" + arg + "\"" + kCrLf;
}

// ---- senders ----

int SendDo(const QByteArray& word) {
    return writeFrame(BuildDo(word));
}

int SendDoArgText(const QByteArray& word, const QByteArray& arg, const QString& value) {
    return writeFrame(BuildDo3(word, arg, Codepage::toAnsi(value)));
}

int SendSetVal(const QByteArray& word, const QByteArray& value) {
    return writeFrame(BuildSetVal(word, value));
}

int SendSetValLower(const QByteArray& word, const QByteArray& value) {
    // Only the value is lowered; the word is sent as the table spells it.
    return writeFrame(BuildSetVal(word, AsciiLower(value)));
}

namespace {} // namespace

int SendRaw(QString& line) {
    const int r = line.isEmpty() ? 0 : writeFrame(Codepage::toAnsi(line) + kCrLf);
    // Emptied even when the write failed, so a caller that wants to repeat the line keeps its own
    // copy.
    line.clear();
    return r;
}

int SendDoLogged(const QByteArray& word) {
    return openAndWrite(BuildDo(word));
}
int SendDoOpen(const QByteArray& word) {
    return openAndWrite(BuildDo(word));
}
int SendDoValue(const QByteArray& word, const QByteArray& value) {
    return openAndWrite(BuildDoValue(word, value));
}
int SendDo3(const QByteArray& word, const QByteArray& arg, const QByteArray& value) {
    return openAndWrite(BuildDo3(word, arg, value));
}

// ---- queries ----

void TextAnswerPoll(QString& answer, int& count, bool pauseStays20) {
    // count is the size of the last read, not of the whole answer: "ab" with its NUL in one read
    // leaves 3, while "ab" followed by an empty read leaves 0. The answer is appended to, so
    // callers empty it first.
    count = 0;
    uint8_t buf[128];
    int pause = 20;
    bool data = false;
    bool nul = false;
    for (int attempt = 0; attempt < 15 && !nul;) {
        // attempt is still zero-based here, so the longer pause starts with the twelfth read.
        // Silence lasts up to 620 ms, or 300 ms when the pause stays at 20.
        if (attempt == 11 && !data && !pauseStays20) pause = 100;
        ++attempt;
        answerPause(pause, data, AnswerEnd::nulMark());
        int got = 0;
        readExist(buf, int(sizeof buf), got);
        count = got;
        if (got > 0) {
            for (int i = 0; i < got; ++i) {
                if (buf[i] == 0)
                    nul = true; // ends the reading; the rest of this read still counts
                else
                    answer += QChar(buf[i]);
            }
            pause = 1;
            data = true;
        } else if (data) {
            break;
        }
    }
    emptyOnPortError(answer);
}

namespace {
void getValLogged(const QByteArray& word, QString& answer, int& count, bool stays20) {
    answer.clear();
    count = 0;
    const QByteArray frame = BuildGetVal(word);
    if (writeQuery(frame) != 0) {
        // One retry on a fresh open: the port may have dropped since the caller opened it.
        if (!OpenCurrentPort()) return;
        writeQuery(frame);
    }
    TextAnswerPoll(answer, count, stays20);
}
} // namespace

void GetValLogged(const QByteArray& word, QString& answer, int& count) {
    getValLogged(word, answer, count, false);
}
void GetValLogged2(const QByteArray& word, QString& answer, int& count) {
    getValLogged(word, answer, count, true);
}

void GetVal(const QByteArray& word, QString& answer) {
    answer.clear();
    writeQuery(BuildGetVal(word));
    // The lambda never asks to stop, so the reading ends at an empty read after data or after 15
    // attempts.
    pollReads(15, 128, 20, 100, 12, AnswerEnd::nulMark(), readExist, [&](const uint8_t* d, int n) {
        for (int i = 0; i < n; ++i)
            if (d[i] != 0) answer += QChar(d[i]); // a NUL is skipped, the reading goes on
        return false;
    });
    emptyOnPortError(answer);
}

int GetValToBuf(const QByteArray& word, uint8_t* buffer, int size) {
    writeQuery(BuildGetVal(word));
    // The query is sent and waited for even without a buffer; only the read is left out.
    WaitAfterWrite({}, AnswerEnd::byteCount(buffer ? size : 0));
    if (!buffer || size <= 0) return 0;
    int got = 0;
    // One read only: a short answer returns fewer bytes than size, and -1 stands for a port error.
    if (readData(buffer, size, got) != 0) return -1;
    return got;
}

int GetValToBuf5(const QByteArray& word, uint8_t* buffer) {
    return GetValToBuf(word, buffer, 5);
}

int GetValToBufOpen(const QByteArray& word, uint8_t* buffer, int size) {
    if (!OpenCurrentPort()) return 0;
    return GetValToBuf(word, buffer, size);
}

int SendRawAndReadText(const QString& line, QString& answer) {
    answer.clear();
    // An empty line writes nothing and discards nothing, yet the poll still runs and collects
    // whatever is pending, for up to 300 ms of silence.
    const int written = line.isEmpty() ? 0 : writeQuery(Codepage::toAnsi(line) + kCrLf);
    pollReads(15, 512, 20, 20, 0, AnswerEnd::unknown(), readData, [&](const uint8_t* d, int n) {
        answer += Codepage::fromAnsi(QByteArray(reinterpret_cast<const char*>(d), n));
        return false;
    });
    emptyOnPortError(answer);
    return written;
}

void TransactBytes(const QByteArray& bytes, QByteArray& answer, const AnswerEnd& end) {
    answer.clear();
    // A failed write returns at once with an empty answer instead of sitting through the poll.
    if (writeQuery(bytes) != 0) return;
    pollReads(15, 128, 20, 100, 12, end, readExist, [&](const uint8_t* d, int n) {
        answer.append(reinterpret_cast<const char*>(d), n);
        return false;
    });
    if (gLastPortError != 0) answer.clear(); // cut off by a port error: no answer
}

// ---- readers ----

void ReadAllText(QString& answer) {
    answer.clear();
    uint8_t buf[256];
    QElapsedTimer clock;
    clock.start();
    int empty = 0;
    int bytes = 0;
    bool data = false;
    int pause = 1;
    while (empty < 15) {
        // Silence costs 11 pauses of 1 ms and 4 of 100 ms, about 411 ms, before the loop gives up.
        if (!data && empty >= 11) pause = 100;
        answerPause(pause, data, AnswerEnd::nulMark());
        int got = 0;
        readData(buf, int(sizeof buf), got);
        if (got > 0) {
            for (int i = 0; i < got && buf[i] != 0; ++i)
                answer += QChar(buf[i]);
            data = true;
            pause = 1;
            // A printer that never stops sending must not hold the caller forever.
            bytes += got;
            // Checked after the chunk is added, so the total may pass the byte limit by up to 255.
            // The bytes behind a NUL count as well, though they are not kept.
            if (bytes >= kReadAllMaxBytes || clock.elapsed() >= kReadAllMaxMs) break;
        } else {
            if (data) break;
            ++empty;
        }
    }
    emptyOnPortError(answer);
}

void ReadAllTextExist(QString& answer) {
    answer.clear();
    pollReads(15, 512, 20, 100, 12, AnswerEnd::nulMark(), readExist, [&](const uint8_t* d, int n) {
        // A NUL cuts off only the rest of its own chunk: "AB", NUL, "C" and then a chunk "D" give
        // "ABD", where GetVal would give "ABCD".
        for (int i = 0; i < n && d[i] != 0; ++i)
            answer += QChar(d[i]);
        return false;
    });
    emptyOnPortError(answer);
}

bool ReadExact(uint8_t* buffer, int count, int* got) {
    if (!buffer || count <= 0 || !got) {
        if (got) *got = 0;
        return false;
    }
    int total = 0;
    int empty = 0;
    while (total < count && empty < 15) {
        // Silence is waited out in growing steps: 5 of 20 ms, 6 of 100 ms and 4 of 200 ms, 1500 ms
        // in all. Each read with data sets empty back to 0, and so the pause to 20 ms.
        PrtWaitAnswer(empty < 5 ? 20 : empty < 11 ? 100 : 200, AnswerEnd::byteCount(count - total));
        int n = 0;
        readExist(buffer + total, count - total, n);
        if (n > 0) {
            total += n;
            empty = 0;
        } else {
            if (total > 0) break;
            ++empty;
        }
    }
    *got = total;
    // True means at least one byte, not all of them: 3 of 8 bytes followed by an empty read give
    // true with *got at 3, so callers compare *got with count.
    return total > 0;
}

int AnswerPauseAfterWrite(const QString& port, const QString& kind) {
    // The port decides before the kind: "DL" shortens the pause to 20 ms only on a port that
    // starts with neither NET nor LPT.
    if (port.left(3) == "NET") return 250;
    if (port.left(3) == "LPT") return 300;
    if (kind == "DL") return 20;
    return 50;
}

int WaitAfterWrite(const QString& kind, const AnswerEnd& end) {
    const int ms = AnswerPauseAfterWrite(gPortString.get(), kind);
    PrtWaitAnswer(ms, end);
    // Returns the longest pause allowed, not the time spent, which may be shorter.
    return ms;
}
