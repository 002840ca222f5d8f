#pragma once
// The transfers' waits cut short for tests on loopback. The reads of an
// answer stop at the answer, so their windows stay wide for a busy machine;
// only a printer that keeps silent waits them out.
#include "transfer/TransferTiming.h"

inline TransferTiming shortTiming() {
    TransferTiming t;
    t.pauseNetMs = t.pauseLptMs = t.pauseDlMs = t.pauseOtherMs = 500; // answer waits: they end at the answer
    t.blockReadIntervalMs = t.packetReadIntervalMs = 400;
    t.startReadIntervalMs = 1000;
    t.finishWaitMs = 10;
    t.sliceMs = 10;
    t.lateLookMs = 300; // only names a missing answer: a silent printer is waited out
    return t;
}
