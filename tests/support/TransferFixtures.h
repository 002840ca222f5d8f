#pragma once
// Small fixtures of the transfer tests: recognisable file contents, 32-bit
// little-endian fields, and transfer waits short enough for a test.
#include "transfer/TransferTiming.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <gtest/gtest.h>

// size bytes of a pattern that repeats only every 256 bytes.
inline QByteArray TestPattern(int size, int seed = 3, int step = 13) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * step + seed) & 0xFF);
    return b;
}

inline QByteArray Le32(uint32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// Every pause of the firmware transfers cut to a few milliseconds. The reads
// of an answer stop at the answer, so their windows stay wide for a busy
// machine (a second or more); only a printer that keeps silent waits them out.
inline TransferTiming FastFirmwareTiming() {
    TransferTiming t;
    t.pauseNetMs = t.pauseLptMs = t.pauseDlMs = t.pauseOtherMs = 500; // answer waits: they end at the answer
    t.sliceMs = 10;
    t.firmwareStartIntervalMs = 300;
    t.enterOtaWaitMs = 40;
    t.otaPacketIntervalMs = 400;
    t.unansweredPacketPauseMs = 5;
    t.packLengthIntervalMs = 200;
    t.otaDelayMs = 60;
    t.reopenIntervalMs = 50;
    t.afterNoticeMs = 10;
    t.otaAnswerStepMs = 100;
    t.lastAnswerFirstMs = 100;
    t.lastAnswerIntervalMs = 100;
    t.waitTextMs = 10;
    t.dfuPauseMs = 200;
    t.verdictIntervalMs = 500;
    t.lateLookMs = 200; // only names a missing answer: a silent printer is waited out
    return t;
}

// Progress as the window sees it: the reports are coalesced, so the window
// gets some of the ones the worker made, in their order, and always the last.
template <class T>::testing::AssertionResult CoalescedFrom(const QList<T>& seen, const QList<T>& made) {
    if (seen.isEmpty() != made.isEmpty()) return ::testing::AssertionFailure() << "one of them is empty";
    if (seen.isEmpty()) return ::testing::AssertionSuccess();
    if (seen.back() != made.back()) return ::testing::AssertionFailure() << "the last report differs";
    qsizetype at = 0;
    for (const T& v : seen) {
        while (at < made.size() && made[at] != v)
            ++at;
        if (at == made.size()) return ::testing::AssertionFailure() << "a report out of order or never made";
        ++at;
    }
    return ::testing::AssertionSuccess();
}
