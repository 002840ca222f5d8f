#pragma once
// The printer's text protocol: "do", "setval" and "getval" frames written on
// the shared port, and the readers that collect their answers. Results: 0
// success, -1 failure; every library result lands in gLastPortError.
#include "libs/lintar/LintarTypes.h"
#include "printer/PrinterCmdWords.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Frames (word = a table entry with its quotes, see CmdWord()).
QByteArray TextPrefix();
QByteArray BuildDo(const QByteArray& word);
QByteArray BuildDoValue(const QByteArray& word, const QByteArray& value);
QByteArray BuildDo3(const QByteArray& word, const QByteArray& arg, const QByteArray& value);
QByteArray BuildDoCsv(const QByteArray& a, const QByteArray& b, const QByteArray& c);
QByteArray BuildSetVal(const QByteArray& word, const QByteArray& value);
QByteArray BuildGetVal(const QByteArray& word);
QByteArray BuildGetValArg(const QByteArray& word, const QByteArray& arg);
// Lower-cases only A to Z, as the printer expects.
QByteArray AsciiLower(const QByteArray& bytes);

// Senders on the port the caller opened.
int SendDo(const QByteArray& word);
int SendDoArgText(const QByteArray& word, const QByteArray& arg, const QString& value);
int SendSetVal(const QByteArray& word, const QByteArray& value);
inline int SendSetVal2(const QByteArray& w, const QByteArray& v) {
    return SendSetVal(w, v);
}
inline int SendSetValLogged(const QByteArray& w, const QByteArray& v) {
    return SendSetVal(w, v);
}
int SendSetValLower(const QByteArray& word, const QByteArray& value);
// Sends the line with CR LF (nothing for an empty line) and empties it; 0, or -1 when the write failed.
int SendRaw(QString& line);

// Senders that open the current port themselves and leave it open.
int SendDoLogged(const QByteArray& word);
int SendDoOpen(const QByteArray& word);
int SendDoValue(const QByteArray& word, const QByteArray& value);
int SendDo3(const QByteArray& word, const QByteArray& arg, const QByteArray& value);

// Queries. The answer is emptied first; an absent answer is empty / a count of 0.
void GetValLogged(const QByteArray& word, QString& answer, int& count);
void GetValLogged2(const QByteArray& word, QString& answer, int& count);
void GetVal(const QByteArray& word, QString& answer);
int GetValToBuf(const QByteArray& word, uint8_t* buffer, int size);
int GetValToBuf5(const QByteArray& word, uint8_t* buffer);
int GetValToBufOpen(const QByteArray& word, uint8_t* buffer, int size);
// The line with CR LF, then its text answer; 0, or -1 when the write failed.
int SendRawAndReadText(const QString& line, QString& answer);
// Writes the bytes, collects what comes back; `end` lets the first pause end
// once a reply that tells its own length is complete.
void TransactBytes(const QByteArray& bytes, QByteArray& answer, const AnswerEnd& end = AnswerEnd::unknown());

// Readers without a frame.
void ReadAllText(QString& answer);
// Bounds of ReadAllText on a printer that never stops sending.
inline constexpr int kReadAllMaxBytes = 64 * 1024;
inline constexpr int kReadAllMaxMs = 5000;
void ReadAllTextExist(QString& answer);
bool ReadExact(uint8_t* buffer, int count, int* got);

// The pause after a write before a fixed-size answer is read, by port kind:
// its length in ms for a port string and kind, and the wait itself, which
// ends early once the answer that `end` describes is pending.
int AnswerPauseAfterWrite(const QString& port, const QString& kind);
int WaitAfterWrite(const QString& kind = {}, const AnswerEnd& end = AnswerEnd::unknown());
// Polls a getval answer; pauseStays20 keeps the pause at 20 ms for all attempts.
void TextAnswerPoll(QString& answer, int& count, bool pauseStays20 = false);
