// A sweep of 100 getval words and 100 getkey ids against the simulator, with
// answer pauses that end once the answer is in, beside the same sweep with
// every pause taken in full.
#include "printer/KeyCmd.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {
double sweep(const std::vector<QByteArray>& words) {
    QElapsedTimer t;
    t.start();
    QElapsedTimer part;
    part.start();
    for (const QByteArray& w : words) {
        QString a;
        int n = 0;
        GetValLogged(w, a, n);
    }
    std::printf("  getval part: %.0f ms\n", part.nsecsElapsed() / 1e6);
    for (uint16_t id = 200; id < 300; ++id) {
        uint8_t ok = 0;
        uint16_t v = 0;
        GetKeyWord(kvtWord, ok, 1, id, v, false);
    }
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main() {
    sim::PrinterSim printer("SIM-200", 1);
    sim::loadDefaultState(printer);
    for (uint16_t id = 200; id < 300; ++id)
        printer.setKey(id, QByteArray("\x04\x00", 2));
    if (!printer.start(0)) return 1;
    std::vector<QByteArray> words;
    for (size_t i = 6; i < PrinterCmdWords().size() && words.size() < 100; ++i) {
        const QByteArray& w = PrinterCmdWords()[i];
        if (!w.startsWith('"') || w.count('"') != 2) continue; // one-word entries answer by their word
        printer.setText(w.mid(1, w.size() - 2), "value-" + QByteArray::number(int(i)));
        words.push_back(w);
    }
    gPortString = printer.portString();
    if (PrtLibCreate("RQ516") != 0 || !OpenCurrentPort()) return 1;

    const double quick = sweep(words);
    SetFixedAnswerPauses(true);
    const double fixed = sweep(words);
    SetFixedAnswerPauses(false);
    std::printf("100 getval + 100 getkey on loopback: %.0f ms; with full pauses: %.0f ms; ratio %.1fx\n",
                quick, fixed, fixed / quick);
    ClosePort();
    PrtLibDestroy();
    printer.stop();
    return 0;
}
