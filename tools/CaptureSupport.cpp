/*
 * Runs a capture's handler and turns a throw into a stop and an error box, with the text taken
 * before stop() can throw too. The trimming works inwards from both ends.
 */
#include "tools/CaptureSupport.h"

#include "core/SlotGuard.h"
#include "tools/ToolServices.h"

#include <cstdint>

void CaptureGuard(const std::function<void()>& handler, const std::function<void()>& stop) {
    try {
        handler();
    } catch (...) {
        const QString message = CurrentExceptionText(std::current_exception());
        try {
            stop();
        } catch (...) {
            // The box below still tells what went wrong.
        }
        ShowToolError(TagMessage(QString(), message));
    }
}

QByteArray TrimLowBytes(const QByteArray& text) {
    qsizetype from = 0, to = text.size();
    // The cast keeps bytes from 0x80 up, negative in a signed char, from counting as blanks;
    // all-blank input ends with from == to and gives an empty array.
    while (from < to && uint8_t(text[from]) <= 0x20)
        ++from;
    while (to > from && uint8_t(text[to - 1]) <= 0x20)
        --to;
    return text.mid(from, to - from);
}
