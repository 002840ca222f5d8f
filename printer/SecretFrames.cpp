/*
 * Finds the byte ranges of a frame that hold passwords or keys and prints the frame as hex with
 * those bytes masked. Two scans run over the same buffer, one for text commands and one for binary
 * key records, and both append to one list, so spans may overlap and are not sorted. The hex dump
 * folds the list into one flag per byte, where overlap and order no longer matter.
 */
#include "printer/SecretFrames.h"

#include "core/DebugLog.h"
#include "printer/KeyCmd.h"

namespace {

// Entries must be lower case, because they are looked up in a lower-cased copy of the frame.
const char* const kSecretWords[] = {"bt_pwd", "wlan_key", "wifi_client_key", "wifiapkey", "wifistakey"};

QByteArray asciiLower(QByteArray b) {
    for (char& c : b)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return b;
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Text frames: the word (quoted or bare, any case), then its value up to CR or LF.
void textSpans(const QByteArray& bytes, std::vector<ByteSpan>& spans) {
    const QByteArray lower = asciiLower(bytes);
    for (const char* word : kSecretWords) {
        const QByteArray w(word);
        for (qsizetype at = lower.indexOf(w); at >= 0; at = lower.indexOf(w, at + 1)) {
            const qsizetype after = at + w.size();
            // An underscore counts as part of a word, so "wlan_key" does not match inside
            // "wlan_key_require" and that setting stays readable.
            if (at > 0 && isWordChar(lower[at - 1])) continue;
            if (after < lower.size() && isWordChar(lower[after])) continue;
            qsizetype v = after;
            // Steps over the closing quote of a quoted word, so that the span starts after it.
            if (v < lower.size() && lower[v] == '"') ++v;
            const qsizetype begin = v;
            while (v < lower.size() && lower[v] != '\r' && lower[v] != '\n')
                ++v;
            // Blanks and quotes alone are no value (a "getval" of the word).
            bool value = false;
            for (qsizetype i = begin; i < v; ++i)
                if (lower[i] != ' ' && lower[i] != '"') value = true;
            if (value) spans.push_back({int(begin), int(v)});
        }
    }
}

// Key records: "setkey" CR LF, access, id (low byte first), length, value.
void keySpans(const QByteArray& bytes, std::vector<ByteSpan>& spans) {
    const KeyCmdPartsT& p = KeyCmdParts();
    const QByteArray head = p.SetKey + p.CrLf;
    for (qsizetype at = bytes.indexOf(head); at >= 0; at = bytes.indexOf(head, at + 1)) {
        const qsizetype rec = at + head.size();
        // Access, two id bytes and the length must all be present; a record cut before that has no
        // value bytes to mask.
        if (rec + 4 > bytes.size()) continue;
        // The bytes 38 01 give 0x38 | 0x01 << 8 = 0x138.
        const unsigned id = uint8_t(bytes[rec + 1]) | (unsigned(uint8_t(bytes[rec + 2])) << 8);
        if (!IsSecretKeyId(id)) continue;
        const qsizetype begin = rec + 4;
        // The length byte may promise more than the buffer holds, so the span stops at the
        // buffer's end and a cut-off value is still masked.
        const qsizetype end = std::min<qsizetype>(bytes.size(), begin + uint8_t(bytes[rec + 3]));
        if (end > begin) spans.push_back({int(begin), int(end)});
    }
}

} // namespace

std::vector<ByteSpan> SecretSpans(const QByteArray& bytes) {
    std::vector<ByteSpan> spans;
    textSpans(bytes, spans);
    keySpans(bytes, spans);
    return spans;
}

QString TraceFrameHex(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0) return {};
    const QByteArray frame(reinterpret_cast<const char*>(bytes), count);
    std::vector<bool> secret(size_t(count), false);
    // Both scans keep their spans inside the frame, so the flags can be indexed without a further
    // check.
    for (const ByteSpan& s : SecretSpans(frame))
        for (int i = s.begin; i < s.end; ++i)
            secret[size_t(i)] = true;
    QString line;
    for (int i = 0; i < count; ++i) {
        // The bytes 1B 41 print as ",0:1B,1:41", and as ",0:1B,1:**" when the second one is
        // secret.
        line += QLatin1Char(',') + QString::number(i) + QLatin1Char(':');
        line += secret[size_t(i)] ? QStringLiteral("**")
                                  : QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return line;
}
