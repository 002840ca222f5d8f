// Loopback figures for the port library: WriteData + ReadDataExist round
// trips against the simulator, and the cost of DrainInput on a silent port.
#include "libs/lintar/Lintar.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <QElapsedTimer>
#include <cstdio>

// Starts a simulator in the same process, opens the port library on it over loopback and prints
// mean times for round trips, drains, empty reads, timed reads and discards. The round trips come
// first and take each answer whole, so that the later loops meet a silent port. A failed start,
// open or round-trip read ends the run with 1.
int main() {
    sim::PrinterSim printer{sim::kBare};
    if (!printer.start(0)) return 1;
    printer.setRawAnswer("ping", "pong");
    if (PrtLibCreate("RQ516") != 0 || PrtPortOpen(printer.portString()) != 0) return 1;

    const QByteArray ping("ping\r\n");
    const int rounds = 5000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) {
        PrtWriteData(reinterpret_cast<const uint8_t*>(ping.constData()), ping.size());
        uint8_t buf[16];
        int total = 0;
        // TCP may deliver the four bytes of "pong" in pieces, so reading goes on at offset total
        // until all are in; a leftover byte would spoil the next round.
        while (total < 4) {
            int got = 0;
            if (PrtReadDataExist(buf, total, 4 - total, 0, 0, got) != 0) return 1;
            total += got;
        }
    }
    const double secs = t.nsecsElapsed() / 1e9;
    std::printf("round trips: %d in %.3f s = %.0f per second, %.1f us each\n", rounds, secs, rounds / secs,
                secs / rounds * 1e6);

    const int drains = 200;
    t.restart();
    for (int i = 0; i < drains; ++i)
        DrainInput();
    std::printf("DrainInput on a silent port: %.2f ms each\n", t.nsecsElapsed() / 1e6 / drains);

    // What a silent port costs the readers (the tests check only what they return).
    const int reads = 200;
    t.restart();
    for (int i = 0; i < reads; ++i) {
        uint8_t buf[16];
        int got = 0;
        PrtReadData(buf, sizeof buf, got);
    }
    std::printf("ReadData with nothing pending: %.2f ms each (bound %d ms)\n", t.nsecsElapsed() / 1e6 / reads,
                kReadWaitMs);
    t.restart();
    // Ten rounds suffice: at up to 150 ms each they take 1.5 s, where 200 would take 30 s.
    for (int i = 0; i < 10; ++i) {
        uint8_t buf[4];
        int got = 0;
        PrtReadDataTimeout(buf, 4, got, 3, 50);
    }
    std::printf("PrtReadDataTimeout, 3 attempts 50 ms apart: %.1f ms each (bound 150 ms)\n",
                t.nsecsElapsed() / 1e6 / 10);
    t.restart();
    for (int i = 0; i < reads; ++i)
        PrtDiscardStaleInput();
    std::printf("Discarding stale input: %.3f ms each\n", t.nsecsElapsed() / 1e6 / reads);

    PrtPortClose();
    PrtLibDestroy();
    printer.stop();
    return 0;
}
