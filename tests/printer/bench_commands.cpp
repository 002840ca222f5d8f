// A sweep of 100 getval words and 100 getkey ids against the simulator, with
// answer pauses that end once the answer is complete, beside the same sweep
// with every pause taken in full: for answers that arrive whole, for answers
// in two pieces, and for text answers without their NUL.
#include "printer/KeyCmd.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr uint16_t kFirstId = 200, kEndId = 300;

struct Times {
    double getval = 0, getkey = 0;
    double total() const { return getval + getkey; }
};

Times sweep(const std::vector<QByteArray>& words) {
    Times times;
    QElapsedTimer t;
    t.start();
    for (const QByteArray& w : words) {
        QString a;
        int n = 0;
        GetValLogged(w, a, n);
    }
    times.getval = t.nsecsElapsed() / 1e6;
    t.restart();
    for (uint16_t id = kFirstId; id < kEndId; ++id) {
        uint8_t ok = 0;
        uint16_t v = 0;
        GetKeyWord(kvtWord, ok, 1, id, v, false);
    }
    times.getkey = t.nsecsElapsed() / 1e6;
    return times;
}

void row(const char* name, const std::vector<QByteArray>& words) {
    SetFixedAnswerPauses(false);
    const Times quick = sweep(words);
    SetFixedAnswerPauses(true);
    const Times fixed = sweep(words);
    SetFixedAnswerPauses(false);
    std::printf("%-34s %7.0f ms (getval %5.0f, getkey %5.0f); full pauses %7.0f ms; ratio %.2f\n", name,
                quick.total(), quick.getval, quick.getkey, fixed.total(), quick.total() / fixed.total());
}

} // namespace

int main() {
    sim::PrinterSim printer("SIM-200", 1, sim::kBare);
    sim::loadDefaultState(printer);
    for (uint16_t id = kFirstId; id < kEndId; ++id)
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

    std::printf("100 getval + 100 getkey on loopback; ratio = time / time with full pauses (goal <= 0.2 for "
                "answers that arrive whole)\n");
    printer.setTextEndsWithNul(true);
    row("answers whole:", words);

    // Every answer in two pieces, the second 5 ms after the first.
    for (const QByteArray& w : words)
        printer.setWordFault(w.mid(1, w.size() - 2), sim::Fault::splitAt(1, 5));
    for (uint16_t id = kFirstId; id < kEndId; ++id)
        printer.setKeyFault(id, sim::Fault::splitAt(1, 5));
    row("answers split, 5 ms gap:", words);
    printer.clearFaults();

    printer.setTextEndsWithNul(false);
    row("answers whole, text without NUL:", words);

    ClosePort();
    PrtLibDestroy();
    printer.stop();
    return 0;
}
