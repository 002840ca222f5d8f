/*
 * Builds getkey and setkey records and exchanges them over the shared port. A getter checks the
 * value type, may open the port, sends one request and polls for the answer. A setter checks the
 * type, encodes the value and writes it once, leaving the opening of the port to its caller. Each
 * operation clears ok first and sets it to 1 only on success; callers should test ok, because the
 * same return value can mean success or failure.
 */
#include "printer/KeyCmd.h"
#include "libs/lintar/Lintar.h"

#include "core/Notifier.h"
#include "core/mdlGlobal.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"

#include <cstring>
#include <vector>

const KeyCmdPartsT& KeyCmdParts() {
    static const KeyCmdPartsT parts{"\r\n",
                                    QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7),
                                    "getkey",
                                    "setkey",
                                    "\"save_param_zone\"",
                                    "\"unlock_para\""};
    return parts;
}

// For setkey, value must be exactly length bytes long; a getkey record carries only the length
// wanted. Id 258 (0x0102) goes out as 02 01.
QByteArray KeyCommandFrame(bool set, uint8_t access, uint16_t id, uint8_t length, const QByteArray& value) {
    const KeyCmdPartsT& p = KeyCmdParts();
    QByteArray f = p.Prefix + (set ? p.SetKey : p.GetKey) + p.CrLf;
    f += char(access);
    f += char(id & 0xFF);
    f += char(id >> 8);
    f += char(length);
    if (set) f += value;
    return f;
}

namespace {

int writeRecord(const QByteArray& frame) {
    const int r = PrtWriteData(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()));
    gLastPortError = r;
    return r;
}

// The size is narrowed to the one-byte length field, so callers must keep value within 255 bytes.
// The setters differ in what they return for a written record, hence success; a failed write gives
// -1 with ok at 0.
int setRecord(uint8_t& ok, uint8_t access, uint16_t id, const QByteArray& value, int success) {
    ok = 0;
    if (writeRecord(KeyCommandFrame(true, access, id, uint8_t(value.size()), value)) != 0) return -1;
    ok = 1;
    return success;
}

// The low n bytes of v, lowest first: 0x1234 with n = 2 gives 34 12.
QByteArray le(uint32_t v, int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// Runs a getter's poll with the port handling its open flag asks for.
template <class Poll> int withPort(bool open, bool close, int initial, Poll poll) {
    // A failed open returns initial without polling; ok is still 0 from the getter.
    if (open && !KeyOpenCurrentPort()) return initial;
    const int r = poll();
    // Closes only a port opened here; one the caller already had open stays open.
    if (open && close) KeyClosePort();
    return r;
}

} // namespace

bool KeyOpenCurrentPort() {
    QString refused;
    if (RefusePortOpen(refused, true)) return false;
    const int r = PrtPortOpen(gPortString.get());
    gLastPortError = r;
    if (r == 0 || r == 5) return true;
    ShowBox(MsgIcon::Error, gErrTitle, gErrTexts.OpenPort + ":" + QString::number(r));
    return false;
}

void KeyClosePort() {
    PrtPortClose();
}

// The buffer must hold length bytes. A silent printer costs at most 11 waits of 20 ms and 4 of 100
// ms, 620 ms in all, besides the reads themselves.
int KeyAnswerPoll(uint8_t access, uint16_t id, uint8_t length, uint8_t* buffer) {
    // A late answer to an earlier getkey is not this value.
    PrtDiscardStaleInput(QByteArray("key ") + QByteArray::number(id));
    writeRecord(KeyCommandFrame(false, access, id, length));
    for (int attempt = 1; attempt <= 15; ++attempt) {
        // The first read ends the poll, so the pause waits for the whole value.
        PrtWaitAnswer(attempt >= 12 ? 100 : 20, AnswerEnd::byteCount(length));
        int got = 0;
        const int r = PrtReadDataExist(buffer, 0, length, 0, 0, got);
        gLastPortError = r;
        // Counts outside 1 to length are passed over and the polling goes on. A shorter answer is
        // returned as it is, so the caller must compare the count with the length it asked for.
        if (got > 0 && got <= length) return got;
    }
    return 0;
}

int GetKeyByte(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t& value, bool openPort) {
    ok = 0;
    // A wrong type, a failed open, silence and a good one-byte answer all return 1; only ok tells
    // them apart.
    if (type != kvtByte) return 1;
    return withPort(openPort, true, 1, [&] {
        // Reads into a copy, so value keeps its old content unless a byte came.
        uint8_t b = value;
        const int n = KeyAnswerPoll(access, id, 1, &b);
        if (n <= 0) return 1;
        value = b;
        ok = 1;
        return n;
    });
}

namespace {
int getWord(int type, uint8_t& ok, uint8_t access, uint16_t id, uint16_t& value, bool open) {
    ok = 0;
    if (type != kvtWord) return 1;
    return withPort(open, true, 1, [&] {
        // The answer 34 12 gives 0x1234; a lone 34 gives 0x0034 and returns 1, with ok still 0.
        uint8_t b[2] = {0, 0};
        const int n = KeyAnswerPoll(access, id, 2, b);
        if (n <= 0) return 1;
        // A one-byte answer is that byte (the missing high byte counts as 0),
        // but only a whole answer sets the ok flag.
        value = uint16_t(b[0] | (b[1] << 8));
        if (n >= 2) ok = 1;
        return n;
    });
}
} // namespace

int GetKeyWord(int type, uint8_t& ok, uint8_t access, uint16_t id, uint16_t& value, bool openPort) {
    return getWord(type, ok, access, id, value, openPort);
}

int GetKeyWordRaw(int type, uint8_t& ok, uint8_t access, uint16_t id, uint16_t& value, bool) {
    // The caller's open flag is ignored: this variant neither opens nor closes the port.
    return getWord(type, ok, access, id, value, false);
}

int GetKeyDwordEx(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t* buffer4, bool openPort) {
    ok = 0;
    if (type != kvtDword || !buffer4) return 1;
    return withPort(openPort, true, 1, [&] {
        uint8_t b[4] = {0, 0, 0, 0};
        const int n = KeyAnswerPoll(access, id, 4, b);
        if (n <= 0) return 1;
        if (n >= 2) {
            // Copies just the bytes that came: after two, the last two of buffer4 keep their old
            // content, so a caller that needs all four must check the returned count.
            std::memcpy(buffer4, b, size_t(n));
            ok = 1;
        }
        return n;
    });
}

void GetKeyText(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t length, QString& text, bool) {
    ok = 0;
    if (type != kvtText || length == 0) return;
    std::vector<uint8_t> buf(length, 0);
    const int n = KeyAnswerPoll(access, id, length, buf.data());
    // Appends to text without clearing it, so the caller passes an empty string to get the value
    // alone. Zero bytes are skipped, which removes the padding.
    for (int i = 0; i < n; ++i)
        if (buf[size_t(i)] != 0) text += QChar(buf[size_t(i)]);
    if (n > 0) ok = 1;
}

int GetKeyBlock(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t length, uint8_t* buffer,
                bool openPort) {
    ok = 0;
    if (type != kvtBlock || !buffer || length == 0) return 1;
    return withPort(openPort, true, 1, [&] {
        std::vector<uint8_t> b(length, 0);
        const int n = KeyAnswerPoll(access, id, length, b.data());
        if (n <= 0) return 1;
        // A partial answer returns its count but leaves the caller's buffer untouched.
        if (n == length) {
            std::memcpy(buffer, b.data(), size_t(n));
            ok = 1;
        }
        return n;
    });
}

int SetKeyByte(int type, uint8_t& ok, uint8_t access, uint16_t id, int value) {
    ok = 0;
    // The 0 for a wrong type is also the result of a written record here; ok separates the two.
    if (type != kvtByte) return 0;
    if (value < 0 || value > 255) return -1; // never send a silently truncated value
    return setRecord(ok, access, id, le(uint32_t(value), 1), 0);
}

int SetKeyWord(int type, uint8_t& ok, uint8_t access, uint16_t id, uint16_t value) {
    ok = 0;
    if (type != kvtWord) return 0;
    return setRecord(ok, access, id, le(value, 2), 1);
}

int SetKeyDword(int type, uint8_t& ok, uint8_t access, uint16_t id, uint32_t value) {
    ok = 0;
    if (type != kvtDword) return 0;
    return setRecord(ok, access, id, le(value, 4), 1);
}

int SetKeyDwordEx(int type, uint8_t& ok, uint8_t access, uint16_t id, const QByteArray& bytes4) {
    ok = 0;
    if (type != kvtDword) return 0;
    // The bytes go out in the order given, cut or zero-padded to four.
    QByteArray v = bytes4.left(4);
    v.resize(4, '\0');
    return setRecord(ok, access, id, v, 0);
}

int SetKeyText(int type, uint8_t& ok, uint8_t access, uint16_t id, const QByteArray& text, uint8_t length,
               bool lower) {
    ok = 0;
    if (type != kvtText) return 0;
    // Cut first, then padded: "AB" with length 5 becomes 41 42 00 00 00, while a text of length
    // bytes or more goes out without a closing zero.
    QByteArray v = (lower ? AsciiLower(text) : text).left(length);
    v.resize(length, '\0');
    return setRecord(ok, access, id, v, 0);
}

int SetKeyBlock(int type, uint8_t& ok, uint8_t access, uint16_t id, const QByteArray& bytes) {
    ok = 0;
    if (type != kvtBlock) return 0;
    if (bytes.size() > 255) return -1; // the length field is one byte
    return setRecord(ok, access, id, bytes, 0);
}

int SendDoCmd(int type, uint8_t& ok, const QByteArray& word, bool openPort) {
    ok = 0;
    if (type != kvtWord) return 0;
    if (openPort && !KeyOpenCurrentPort()) return 0;
    const KeyCmdPartsT& p = KeyCmdParts();
    const int r = writeRecord(p.Prefix + "do " + word + p.CrLf);
    // Closed before r is judged, so a failed write does not leave the port open.
    if (openPort) KeyClosePort();
    if (r != 0) return -1;
    ok = 1;
    return 0;
}
