// The printer panel's information read against the simulator: answer pauses
// that end once the answer is in, beside the same read with every pause taken
// in full.
#include "TempDir.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/ToolJob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <cstdio>

namespace {
// Mean time of one read in milliseconds, or -1 as soon as one has not finished within 30 s. The
// click starts the panel's job, and waiting for it here keeps two reads from overlapping.
double reads(PrinterInfoPanel& panel, QPushButton* button, int count) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        button->click();
        if (!panel.job().waitFinished(30000)) return -1;
    }
    // Nanoseconds to milliseconds, then per read: 1,500,000,000 ns over 5 reads gives 300.
    return t.nsecsElapsed() / 1e6 / count;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempDir dir;
    TQarnVar::Environment env;
    env.appFolder = dir.path();
    env.userDataFolder = dir.path();
    env.args = {"lablyn"};
    TQarnVar q(env);
    gQarnVar = &q;
    // A generation-1 model with every counter: version, serial key, cutter and mileage.
    QString model;
    // The loop does not stop at a match, so the last model that fits is taken.
    for (const QString& m : ListModels(LocalModelList("BinaryParameter")))
        if (FtnIsSupportedByModel(FTNNo_CutTimes, m)) model = m;
    // Without a match the first model of the list serves; value(0) gives an empty string when the
    // list is empty.
    if (model.isEmpty()) model = ListModels(LocalModelList("BinaryParameter")).value(0);
    q.SetPrtModelName(model);
    gFtnModel.set(model);

    sim::PrinterSim printer("SIM-200", 1, sim::kBare);
    sim::loadDefaultState(printer);
    if (!printer.start(0)) return 1;
    gPortString = printer.portString();
    if (PrtLibCreate("RQ516") != 0) return 1;

    QWidget window;
    PrinterPanelControls c;
    c.window = &window;
    c.pnlWaiting = new QLabel(&window);
    c.btnGetState = new QPushButton(&window);
    c.REStatus = new QTextEdit(&window);
    c.btnGetPrinterInfo = new QPushButton(&window);
    // The array holds the addresses of the pointers, so each pass fills a field of c itself.
    for (QLineEdit** e : {&c.txtVersion, &c.edtPFwCurrVer, &c.txtNO, &c.txtCutTimes1, &c.txtMileage1})
        *e = new QLineEdit(&window);
    c.Button11 = new QPushButton(&window);
    auto* panel = new PrinterInfoPanel(c, &window);

    const int n = 5;
    const double quick = reads(*panel, c.btnGetPrinterInfo, n);
    // Same panel and simulator as before, only the pauses differ: 200 ms against 800 ms would
    // print a ratio of 0.25.
    SetFixedAnswerPauses(true);
    const double fixed = reads(*panel, c.btnGetPrinterInfo, n);
    SetFixedAnswerPauses(false);
    std::printf("printer information read (%s, NET loopback): %.0f ms; with the full pauses: %.0f ms; "
                "ratio %.2f\n",
                qPrintable(model), quick, fixed, quick / fixed);
    std::printf("read: version \"%s\", serial \"%s\", cutter \"%s\", mileage \"%s\"\n",
                qPrintable(c.txtVersion->text()), qPrintable(c.txtNO->text()),
                qPrintable(c.txtCutTimes1->text()), qPrintable(c.txtMileage1->text()));
    // Deleted by hand while the port library, the simulator and q are still there; left to window,
    // it would outlive the first two being shut down.
    delete panel;
    PrtLibDestroy();
    printer.stop();
    gQarnVar = nullptr;
    return 0;
}
