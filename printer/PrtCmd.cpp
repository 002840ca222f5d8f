#include "printer/PrtCmd.h"

#include "core/Codepage.h"
#include "printer/mdlPrtPort.h"

namespace {

const QByteArray kCrLf("\r\n");

int writeFrame(const QByteArray& frame) {
    const int r = PrtWriteData(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()));
    gLastPortError = r;
    return r == 0 ? 0 : -1;
}

int readExist(uint8_t* buf, int size, int& got) {
    got = 0;
    const int r = PrtReadDataExist(buf, 0, size, 0, 0, got);
    gLastPortError = r;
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

// The pause before a read: the longest wait for the answer.
void answerPause(int ms) {
    PrtWaitAnswer(ms);
}

// Reading loop shared by the polls: up to `attempts` reads; pause `first` ms
// (`late` ms from attempt `lateFrom`), 1 ms once data came; ends at an empty
// read after data. `take` consumes each chunk and returns true to stop.
template <class Read, class Take>
void pollReads(int attempts, int chunk, int first, int late, int lateFrom, Read read, Take take) {
    std::vector<uint8_t> buf(size_t(chunk), 0);
    bool data = false;
    int pause = first;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (!data && attempt == lateFrom) pause = late;
        answerPause(pause);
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
    if (!OpenCurrentPort()) return -1;
    return writeFrame(frame);
}

} // namespace

// ---- frames ----

QByteArray TextPrefix() {
    return PrinterCmdWords()[1];
}

QByteArray AsciiLower(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

QByteArray BuildDo(const QByteArray& word) {
    return TextPrefix() + "do " + word + kCrLf;
}

QByteArray BuildDoValue(const QByteArray& word, const QByteArray& value) {
    return TextPrefix() + "do " + word + " \"" + value + "\"" + kCrLf;
}

QByteArray BuildDo3(const QByteArray& word, const QByteArray& arg, const QByteArray& value) {
    return TextPrefix() + "do " + word + " " + arg + " \"" + value + "\"" + kCrLf;
}

QByteArray BuildDoCsv(const QByteArray& a, const QByteArray& b, const QByteArray& c) {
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

int SendDoArgValue(const QByteArray& word, const QByteArray& arg, const QByteArray& value) {
    return writeFrame(BuildDo3(word, arg, value));
}

int SendDoArgText(const QByteArray& word, const QByteArray& arg, const QString& value) {
    return writeFrame(BuildDo3(word, arg, Codepage::toAnsi(value)));
}

int SendSetVal(const QByteArray& word, const QByteArray& value) {
    return writeFrame(BuildSetVal(word, value));
}

int SendSetValLower(const QByteArray& word, const QByteArray& value) {
    return writeFrame(BuildSetVal(word, AsciiLower(value)));
}

namespace {
int setValAndRead(const QByteArray& frame, uint8_t* buffer, int size) {
    if (writeFrame(frame) != 0) return -1;
    WaitAfterWrite();
    if (!buffer || size <= 0) return 0;
    int got = 0;
    readData(buffer, size, got);
    return got;
}
} // namespace

int SetValTextAndRead(const QByteArray& word, const QString& value, uint8_t* buffer, int size) {
    return setValAndRead(BuildSetVal(word, Codepage::toAnsi(value)), buffer, size);
}

int SetValLowerAndRead(const QByteArray& word, const QByteArray& value, uint8_t* buffer, int size) {
    return setValAndRead(BuildSetVal(word, AsciiLower(value)), buffer, size);
}

void SendRaw(QString& line) {
    if (!line.isEmpty()) writeFrame(Codepage::toAnsi(line) + kCrLf);
    line.clear();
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
    count = 0;
    uint8_t buf[128];
    int pause = 20;
    bool data = false;
    for (int attempt = 0; attempt < 15;) {
        if (attempt == 11 && !data && !pauseStays20) pause = 100;
        ++attempt;
        answerPause(pause);
        int got = 0;
        readExist(buf, int(sizeof buf), got);
        count = got;
        if (got > 0) {
            bool nul = false;
            for (int i = 0; i < got; ++i) {
                if (buf[i] == 0)
                    nul = true;
                else
                    answer += QChar(buf[i]);
            }
            pause = 1;
            data = true;
            if (nul) return;
        } else if (data) {
            return;
        }
    }
}

namespace {
void getValLogged(const QByteArray& word, QString& answer, int& count, bool stays20) {
    answer.clear();
    count = 0;
    const QByteArray frame = BuildGetVal(word);
    if (writeFrame(frame) != 0) {
        // One retry on a fresh open: the port may have dropped since the caller opened it.
        if (!OpenCurrentPort()) return;
        writeFrame(frame);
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
    writeFrame(BuildGetVal(word));
    pollReads(15, 128, 20, 100, 12, readExist, [&](const uint8_t* d, int n) {
        for (int i = 0; i < n; ++i)
            if (d[i] != 0) answer += QChar(d[i]); // a NUL is skipped, the reading goes on
        return false;
    });
    if (gLastPortError != 0) answer.clear();
}

void GetValAnsi(const QByteArray& word, QString& answer) {
    answer.clear();
    writeFrame(BuildGetVal(word));
    pollReads(15, 512, 30, 30, 0, readExist, [&](const uint8_t* d, int n) {
        answer += Codepage::fromAnsi(QByteArray(reinterpret_cast<const char*>(d), n));
        return false;
    });
}

void GetValUntilNul(const QByteArray& word, QString& answer) {
    answer.clear();
    writeFrame(BuildGetVal(word));
    uint8_t buf[128];
    for (int i = 0; i < 3; ++i) {
        int got = 0;
        readData(buf, int(sizeof buf), got);
        for (int k = 0; k < got; ++k) {
            if (buf[k] == 0) return;
            answer += QChar(buf[k]);
        }
    }
}

int GetValToBuf(const QByteArray& word, uint8_t* buffer, int size) {
    writeFrame(BuildGetVal(word));
    WaitAfterWrite();
    if (!buffer || size <= 0) return 0;
    int got = 0;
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

int GetValArgToBuf(const QByteArray& word, const QByteArray& arg, uint8_t* buffer) {
    if (!OpenCurrentPort()) return 0;
    writeFrame(BuildGetValArg(word, arg));
    WaitAfterWrite();
    int got = 0;
    const int r = buffer ? readData(buffer, 5, got) : 0;
    ClosePortDelayed();
    return r != 0 ? -1 : got;
}

void SendRawAndReadText(const QString& line, QString& answer) {
    answer.clear();
    if (!line.isEmpty()) writeFrame(Codepage::toAnsi(line) + kCrLf);
    pollReads(15, 512, 20, 20, 0, readData, [&](const uint8_t* d, int n) {
        answer += Codepage::fromAnsi(QByteArray(reinterpret_cast<const char*>(d), n));
        return false;
    });
}

void TransactBytes(const QByteArray& bytes, QByteArray& answer) {
    answer.clear();
    if (writeFrame(bytes) != 0) return;
    pollReads(15, 128, 20, 100, 12, readExist, [&](const uint8_t* d, int n) {
        answer.append(reinterpret_cast<const char*>(d), n);
        return false;
    });
}

// ---- readers ----

void ReadAllText(QString& answer) {
    answer.clear();
    uint8_t buf[256];
    int empty = 0;
    bool data = false;
    int pause = 1;
    while (empty < 15) {
        if (!data && empty >= 11) pause = 100;
        answerPause(pause);
        int got = 0;
        readData(buf, int(sizeof buf), got);
        if (got > 0) {
            for (int i = 0; i < got && buf[i] != 0; ++i)
                answer += QChar(buf[i]);
            data = true;
            pause = 1;
        } else {
            if (data) return;
            ++empty;
        }
    }
}

void ReadAllTextExist(QString& answer) {
    answer.clear();
    pollReads(15, 512, 20, 100, 12, readExist, [&](const uint8_t* d, int n) {
        for (int i = 0; i < n && d[i] != 0; ++i)
            answer += QChar(d[i]);
        return false;
    });
}

bool ReadExact(uint8_t* buffer, int count, int* got) {
    if (!buffer || count <= 0 || !got) {
        if (got) *got = 0;
        return false;
    }
    int total = 0;
    int empty = 0;
    while (total < count && empty < 15) {
        answerPause(empty < 5 ? 20 : empty < 11 ? 100 : 200);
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
    return total > 0;
}

int WaitAfterWrite(const QString& kind) {
    const QString port = gPortString.get();
    int ms = 50;
    if (port.left(3) == "NET")
        ms = 250;
    else if (port.left(3) == "LPT")
        ms = 300;
    else if (kind == "DL")
        ms = 20;
    answerPause(ms);
    return ms;
}
