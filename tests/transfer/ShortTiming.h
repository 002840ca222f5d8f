#pragma once
// The transfers' waits cut short for tests on loopback.
#include "transfer/TransferTiming.h"

inline TransferTiming shortTiming() {
    TransferTiming t;
    t.pauseNetMs = t.pauseLptMs = t.pauseDlMs = t.pauseOtherMs = 20;
    t.blockReadIntervalMs = t.packetReadIntervalMs = t.startReadIntervalMs = 20;
    t.finishWaitMs = 10;
    t.sliceMs = 10;
    return t;
}
