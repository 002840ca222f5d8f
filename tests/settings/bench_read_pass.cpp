// Figures, not a test: a read of the main page against the simulator with the
// answer pauses that end on a complete answer, against the fixed schedule.
#include "SettingsFixture.h"
#include "printer/mdlPrtPort.h"
#include "settings/MainPage.h"
#include "settings/PageContract.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Returns the mean time of one page read in milliseconds. A failed field is reported on stderr,
// but its round still counts, so figures printed next to such a message are not comparable.
double readMs(const SettingsContext& c, int rounds) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i) {
        ReadTally tally(QStringLiteral(" e"));
        const MainPageValues v = ReadMainPageValues(c, tally);
        // -1 means that no field failed.
        if (v.result != -1)
            std::fprintf(stderr, "a field failed: %s\n", qPrintable(gParamReadFailText.get()));
    }
    // Nanoseconds to milliseconds, then per round: 90,000,000 ns over 3 rounds is 30 ms.
    return double(clock.nsecsElapsed()) / 1e6 / rounds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = 3;
    struct Row {
        int generation;
        bool nul; // text answers end with a NUL
    } rows[] = {{2, true}, {2, false}, {1, false}};
    for (const Row& row : rows) {
        const int generation = row.generation;
        sim::PrinterSim printer("SIM-200", generation, sim::kBare);
        printer.setTextEndsWithNul(row.nul);
        sim::loadDefaultState(printer);
        sim::loadSettingsPrinter(printer, generation == 1 ? sim::SettingsProfile::Gen1
                                                          : sim::SettingsProfile::Gen2Ordinary);
        if (!printer.start(0) || PrtLibCreate("RQ516") != 0) return 1;
        gPortString = printer.portString();
        if (!OpenCurrentPort()) return 1;
        SettingsContext c = FixtureContext();
        // Has to come before the lists are filled, since one of them is chosen by generation; the
        // fixture starts with 2.
        c.generation = generation;
        FillMainPageLists(c);
        // The switch is global to the process, so it is set before each measurement and put back
        // afterwards for the next row.
        SetFixedAnswerPauses(false);
        const double adaptive = readMs(c, rounds);
        SetFixedAnswerPauses(true);
        const double fixed = readMs(c, rounds);
        SetFixedAnswerPauses(false);
        // The goal is printed, not enforced: 40 ms against 200 ms gives 0.200 and meets it, but
        // the exit code is 0 either way.
        std::printf("main page, generation %d%s: %.1f ms adaptive, %.1f ms fixed, ratio %.3f (goal <= 0.2)\n",
                    generation,
                    generation == 2 ? (row.nul ? ", text ends with NUL" : ", text without NUL") : "",
                    adaptive, fixed, fixed > 0 ? adaptive / fixed : 0.0);
        ClosePort();
        PrtLibDestroy();
        printer.stop();
    }
    return 0;
}
