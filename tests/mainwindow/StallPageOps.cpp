/*
 * Builds the benchmark rows that click a toolbar button of the main window and wait for the page's
 * printer reads to end. Each row holds a factory; calling it starts a WindowHost with a suitable
 * model applied, then returns a Run whose callbacks click the button and test for the end. The
 * callbacks share ownership of the host, so the window lasts as long as the run. The host changes
 * process-wide state when built and puts it back when destroyed, so two hosts must not overlap.
 */
#include "StallPageOps.h"

#include "PageReadModels.h"

#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "startup/uAppCreateF.h"
#include "ui_frm_SetTool.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

using stall::Context;
using stall::Operation;
using stall::Printer;
using stall::Run;

bool portFree() {
    return !PortHolder::instance().held();
}

// The main window started from a program folder of the shipped data files,
// with `model` applied and the simulator as its port; gone with the run.
struct WindowHost {
    QTemporaryDir app, local, markers;
    stall::QuietNotifier quiet;
    Notifier* previous = nullptr;
    TfrmSetTool* window = nullptr;

    WindowHost(const Context& c, const QString& model) {
        previous = setNotifier(&quiet);
        const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
        for (const QString& f : data.entryList(QDir::Files))
            QFile::copy(data.filePath(f), app.filePath(f));
        // The folder overrides, the environment variable and the arguments must be in place before
        // RunStartup, so that the start-up works on the temporary folders.
        SetAppFolderOverride(app.path());
        SetMarkerRoot(markers.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        gCommandLineArgs = {"lablyn"};
        gNotFactory = 1;
        if (gPrinterHandle.load()) PrtLibDestroy(); // the start-up creates its own
        window = qobject_cast<TfrmSetTool*>(RunStartup(CurrentLifecycle()));
        // Without a main window the host stays usable: button() gives null and a run's done test
        // is true at once.
        if (!window) return;
        window->startupTimer->stop();
        const QString port = c.printer.portString();
        // Written before ApplySelectedModel below, because applying a model opens the port
        // remembered for it.
        gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", model + "_LastPortTypeId", "4");
        gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", model + "_LastPrtPort", port);
        window->ui->Combobox5->clear();
        window->ui->Combobox5->addItem(model);
        window->ui->Combobox5->setCurrentIndex(0);
        window->ApplySelectedModel();
        window->show();
        QEventLoop loop;
        QTimer poll;
        // Checked every 5 ms inside a running event loop, so the model change can finish on
        // events. The wait ends after 60 s at the latest, whatever the state then.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (portFree() && !window->ModelChangeRunning()) loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ~WindowHost() {
        // The window goes before the global objects it works with; the temporary folders are
        // members and go after this whole body.
        delete window;
        if (gGlobalVar) FreeGlobalObjects();
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        // Must happen here: quiet is a member and is destroyed right after this body.
        setNotifier(previous);
        // The printer object the other rows use.
        if (!gPrinterHandle.load()) PrtLibCreate(QStringLiteral("RQ516"));
    }
    QToolButton* button(const char* name) const {
        return window ? window->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
    }
};

// A click on the page's toolbar button; done once its reads have ended and
// the port is free. With `leaveAfterMs` the user leaves for the settings page
// while the reads still run.
std::function<Run(Context&)> pageSwitch(const char* button, PageModel kind, int leaveAfterMs = 0) {
    return [button, kind, leaveAfterMs](Context& c) {
        // The window starts and the model is applied while the factory runs, so r.start holds
        // nothing but the click.
        auto host = std::make_shared<WindowHost>(c, PageModelOf(kind));
        QToolButton* page = host->button(button);
        QToolButton* config = host->button("btnT_Config");
        Run r;
        r.start = [page] {
            if (page) page->click();
        };
        // Both tests are needed, as a job may still hold the port when no page read is running.
        r.done = [host] { return !host->window || (!host->window->PageReadsRunning() && portFree()); };
        // With 200, cancel clicks btnT_Config and cancelAfterMs is 200; with the default 0 no
        // cancel is set.
        if (leaveAfterMs > 0) {
            r.cancel = [config] { config->click(); };
            r.cancelAfterMs = leaveAfterMs;
        }
        // The start callback holds a bare button pointer, which stays valid only while the host
        // lives.
        r.keep = host;
        return r;
    };
}

} // namespace

// Only factories are stored, so making the list opens no window. Seven rows name three printers
// and the last names one, which gives 7 x 3 + 1 = 22 pairs.
QList<Operation> PageSwitchStallOperations() {
    const QList<Printer> all{Printer::Silent, Printer::Slow, Printer::Fast};
    return {
        {"page switch: Files (main window)", all, pageSwitch("btnT_Files", PageModel::PrinterLanguage)},
        {"page switch: Fonts (main window)", all, pageSwitch("btnT_Fonts", PageModel::PrinterLanguage)},
        {"page switch: CSV (main window)", all, pageSwitch("btnT_DownloadCSV", PageModel::VersionQuery)},
        {"page switch: PDF (main window)", all, pageSwitch("btnT_DownPDF", PageModel::VersionQuery)},
        {"page switch: RFID (main window)", all, pageSwitch("btnT_DownloadRFID", PageModel::VersionQuery)},
        {"page switch: firmware (main window)", all, pageSwitch("btnT_DFU", PageModel::VersionQuery)},
        {"page switch: font library (main window)", all,
         pageSwitch("btnT_DownFontLib", PageModel::VersionQuery)},
        {"page switch: Files, left after 0.2 s (main window)",
         {Printer::Silent},
         pageSwitch("btnT_Files", PageModel::PrinterLanguage, 200)},
    };
}
