// The production test's 32 items against the simulator: the run as it goes,
// beside the same run with every answer pause taken in full and beside the
// pause schedule itself (100 ms, then 20 ms before and 1 ms after each reply).
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "tools/MesRun.h"
#include "tools/glo_MesGlobal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
class Passing : public MesOperator {
public:
    void AppendLine(const QString&) override {}
    int AskRetry(const QString&) override { return Ng; }
    int AskOperator(const QString&) override { return Pass; }
    bool Cancelled() const override { return false; }
};

double runs(int count, bool& allPassed) {
    QHash<QString, QString> limits;
    for (const MesLimitKey& k : kMesLimitKeys)
        limits.insert(QString::fromLatin1(k.key), QString::fromLatin1(k.def));
    limits["Mes_DeviceId"] = "BENCH-0001";
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        Passing op;
        MesRun run(op, {}, limits);
        allPassed &= run.Run() == MesRun::Outcome::Passed;
    }
    return t.nsecsElapsed() / 1e6 / count;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sim::PrinterSim printer("SIM-200", 2, sim::kBare);
    if (!printer.start(0)) return 1;
    gPortString = printer.portString();
    if (PrtLibCreate("RQ516") != 0) return 1;

    bool passed = true;
    const int n = 5;
    const double quick = runs(n, passed);
    SetFixedAnswerPauses(true);
    const double fixed = runs(n, passed);
    SetFixedAnswerPauses(false);
    const double schedule = 100 + 32 * (20 + 1);
    std::printf("production test, 32 items (NET loopback): %.0f ms a run; with the full pauses: %.0f ms; "
                "ratio %.2f\n",
                quick, fixed, quick / fixed);
    std::printf("the pause schedule alone: %.0f ms; ratio of the run to it %.2f; every run passed: %s\n",
                schedule, quick / schedule, passed ? "yes" : "no");
    PrtLibDestroy();
    printer.stop();
    return passed ? 0 : 1;
}
