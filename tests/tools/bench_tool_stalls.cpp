// The window thread while the tools talk to a printer that answers slowly or
// not at all: each operation runs as the window starts it, and a 1 ms timer on
// the window thread measures the longest time the window did not run its
// events. The goal is at most about 100 ms for every operation.
#include "TempDir.h"
#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "tools/ConsoleEngine.h"
#include "tools/FirmwareCheck.h"
#include "tools/FormCheckVer.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"
#include "tools/Unit5.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Runs start(), then the event loop until done() (or 60 s); the longest gap
// between two ticks of a 1 ms timer on the window thread, and the whole time.
struct Figures {
    double longestStallMs = 0, totalMs = 0;
    bool ended = false;
};
Figures measure(const std::function<void()>& start, const std::function<bool()>& done) {
    Figures f;
    QElapsedTimer clock, since;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        f.longestStallMs = std::max(f.longestStallMs, since.nsecsElapsed() / 1e6);
        since.restart();
    });
    beat.start();
    clock.start();
    since.start();
    start(); // the handler itself counts: it runs on the window thread
    f.longestStallMs = std::max(f.longestStallMs, since.nsecsElapsed() / 1e6);
    since.restart();
    while (!(f.ended = done()) && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.totalMs = clock.nsecsElapsed() / 1e6;
    return f;
}

void print(const char* what, const Figures& f) {
    std::printf("%-58s longest window stall %7.1f ms   whole %7.0f ms%s\n", what, f.longestStallMs, f.totalMs,
                f.ended ? "" : "   (did not end)");
}

bool idle() {
    return PortJob::activeJobs() == 0;
}

class NoLookup : public FirmwareLookup {
public:
    bool Granted() override { return true; }
    bool Find(const QString&, const QString&, QString&, QString&) override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempDir dir;
    const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
    for (const QString& f : data.entryList(QDir::Files))
        QFile::copy(data.filePath(f), dir.file(f));
    SetAppFolderOverride(dir.path());
    gAppDir = gLangDir = dir.path();
    gLangFileName = QStringLiteral("UtilityLanguage.ini");
    gLangId = QStringLiteral("1033");
    LoadCommonMessages();
    TConstLangV::Environment le;
    le.args = {"lablyn", "-EN"};
    le.appFolder = dir.path();
    TConstLangV lang(le);
    lang.SetLanguageIniName();
    lang.SetLanguageId(QStringLiteral("1033"));
    lang.LoadTexts();
    gConstLangV = &lang;
    TQarnVar::Environment env;
    env.appFolder = env.userDataFolder = dir.path();
    env.args = {"lablyn"};
    TQarnVar q(env);
    gQarnVar = &q;
    q.SetPrtModelName(QStringLiteral("SIM-200"));
    gFtnModel.set(QStringLiteral("SIM-200"));
    ProtocolGen = 2;
    // Boxes are counted, not shown.
    struct Quiet : Notifier {
        MsgAnswer show(const MsgRequest& r) override { return r.defaultButton; }
        int execDialog(QDialog&) override { return 0; }
    } quiet;
    setNotifier(&quiet);

    sim::PrinterSim printer("SIM-200", 2, sim::kBare);
    sim::loadDefaultState(printer);
    if (!printer.start(0)) return 1;
    gPortString = printer.portString();
    if (PrtLibCreate("RQ516") != 0) return 1;
    printer.setRawQuietGap(40);

    // The command console: a send with read-back and a repeated run of three, the printer silent.
    QTimer sendTimer;
    ConsoleEngine::Hooks hooks;
    hooks.readBack = [] { return true; };
    hooks.stopCount = [] { return std::optional<int>(3); };
    ConsoleEngine page(ConsoleEngine::Flavor::Page, &sendTimer, hooks);
    print("console send with read-back, silent printer", measure([&] { page.SendOnce("PING", 16); },
                                                                 [&] { return !page.busy(); }));
    print("console repeat, 3 ticks with read-back, silent printer",
          measure([&] { page.StartRepeat("PING", 100, 16); }, [&] { return !page.busy(); }));
    QTimer dialogTimer;
    ConsoleEngine dialog(ConsoleEngine::Flavor::Dialog, &dialogTimer, hooks);
    print("raw command dialog send with read-back, silent printer",
          measure([&] { dialog.SendOnce("PING", 16); }, [&] { return !dialog.busy(); }));

    // The identity dialog's reading, answered and silent.
    {
        TForm5 form;
        print("identity dialog reading, printer answering", measure([&] { form.FormShow(); }, idle));
    }
    for (const char* word : {"printer", "model", "company", "sw_ether", "sw_com", "printer_name", "lcd_model"})
        printer.setWordFault(word, sim::Fault::silence());
    {
        TForm5 form;
        print("identity dialog reading, silent printer", measure([&] { form.FormShow(); }, idle));
    }

    // The version check: the read, then the look-up.
    NoLookup lookup;
    SetFirmwareLookup(&lookup);
    printer.setWordFault("version", sim::Fault::silence());
    {
        TfrmCheckVer check;
        print("firmware version check, silent printer",
              measure([&] { check.btnCheckPrtFwVerClick(); }, [&] { return !check.busy(); }));
    }
    printer.clearFaults();
    {
        TfrmCheckVer check;
        print("firmware version check, printer answering",
              measure([&] { check.btnCheckPrtFwVerClick(); }, [&] { return !check.busy(); }));
    }
    SetFirmwareLookup(nullptr);

    PrtLibDestroy();
    printer.stop();
    setNotifier(nullptr);
    gQarnVar = nullptr;
    gConstLangV = nullptr;
    SetAppFolderOverride({});
    return 0;
}
