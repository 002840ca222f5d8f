#pragma once
// Secret values inside printer frames (the Bluetooth PIN, the Wi-Fi keys):
// where they sit, so that a trace or a log can show the frame without them.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct ByteSpan {
    int begin = 0, end = 0; // [begin, end)
};

// The spans of secret values in a run of frames: the value of a text frame
// whose word is secret (after the word, up to CR LF) and the value bytes of a
// "setkey" record of a secret id. Several frames in one buffer are all looked at.
std::vector<ByteSpan> SecretSpans(const QByteArray& bytes);
// The write trace's data part: ",i:HH" per byte, "**" in place of a secret byte.
QString TraceFrameHex(const uint8_t* bytes, int count);
