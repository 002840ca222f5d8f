// A 17-template offset read against the simulator: answer pauses that end
// once the answer is in, beside the same read with every pause taken in full.
#include "TempDir.h"
#include "app/mdlQarnVar.h"
#include "core/Notifier.h"
#include "core/mdlGlobal.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "tools/TemplateOffsetDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>

namespace {
// Counts boxes instead of showing them: a read that failed is no figure.
struct CountingNotifier : Notifier {
    // The request's own default button is the answer, so the caller goes on at once and no box
    // holds up the timing.
    MsgAnswer show(const MsgRequest& r) override {
        ++boxes;
        return r.defaultButton;
    }
    int execDialog(QDialog&) override { return 0; }
    int boxes = 0;
};

double reads(TemplateOffsetDialog& dlg, int count) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        dlg.btnGetClick();
        // Each read must finish before the next click; one that takes over 60 s ends the series
        // with -1 in place of a mean.
        if (!dlg.reader()->waitFinished(60000)) return -1;
    }
    return t.nsecsElapsed() / 1e6 / count;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CountingNotifier boxes;
    setNotifier(&boxes);
    TempDir dir;
    TQarnVar::Environment env;
    env.appFolder = dir.path();
    env.userDataFolder = dir.path();
    env.args = {"lablyn"};
    TQarnVar q(env);
    gQarnVar = &q;

    sim::PrinterSim printer("SIM-200", 2, sim::kBare);
    sim::loadDefaultState(printer);
    printer.setTextEndsWithNul(true);
    if (!printer.start(0)) return 1;
    gPortString = printer.portString();
    if (PrtLibCreate("RQ516") != 0) return 1;
    // The device object gets a copy of the shared handle, so this comes after PrtLibCreate has
    // succeeded.
    q.DevPrt->Handle = gPrinterHandle.load();
    q.DevPrt->LibReady = 1;
    q.DevPrt->PortString = printer.portString();

    {
        // The enclosing block destroys the dialog before the port library and the simulator are
        // shut down.
        TemplateOffsetDialog dlg(QStringLiteral("TForm12"));
        const OffsetCatalogue& c = dlg.catalogue();
        // Gives the templates differing offsets: i = 0 sends "-8;0", i = 9 sends "1;4". With 17
        // templates the first number runs from -8 to 8, so both signs and zero are read.
        for (int i = 0; i < c.templates.size(); ++i)
            printer.setTemplateOffset(c.templates[i].name.toLatin1(),
                                      QByteArray::number(i - 8) + ";" + QByteArray::number(i % 5));
        const int n = 3;
        const double quick = reads(dlg, n);
        SetFixedAnswerPauses(true);
        const double fixed = reads(dlg, n);
        SetFixedAnswerPauses(false);
        std::printf(
            "template-offset read, %d templates (NET loopback): %.0f ms; with the full pauses: %.0f ms; "
            "ratio %.2f\n",
            int(c.templates.size()), quick, fixed, quick / fixed);
        // The row shows what the last read with full pauses left, while the box count covers both
        // series.
        std::printf("last row read: X \"%s\", Y \"%s\"; boxes shown: %d\n",
                    qPrintable(dlg.rows.back().x->text()), qPrintable(dlg.rows.back().y->text()),
                    boxes.boxes);
    }
    PrtLibDestroy();
    printer.stop();
    // Both globals point at locals of main, so they are cleared before those are destroyed.
    gQarnVar = nullptr;
    setNotifier(nullptr);
    return 0;
}
