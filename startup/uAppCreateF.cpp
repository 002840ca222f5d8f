/*
 * Takes the program from its captured arguments to its exit code through a table of replaceable
 * step functions. RunApplication gets the table from CurrentLifecycle; RunStartup calls the create
 * steps, and FreeGlobalObjects the free steps, through the hook left with SetProgramShutdown or
 * directly after a failed start. CaptureCommandLine has to run first, because
 * ParseCommandLineSwitches reads the list it fills. The steps share global singletons, so their
 * order matters: createOemProfile, for one, dereferences the gGlobalVar that an earlier step
 * makes.
 */
#include "startup/uAppCreateF.h"

#include "app/mdlConstLangV.h"
#include "app/mdlGlobalCmdsVar.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "mainwindow/CaptionFit.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/TConstVar.h"
#include "tools/ToolForms.h"
#include "tools/frm_MesMain.h"

#include <QApplication>
#include <QWidget>
#include <memory>

void CaptureCommandLine(int argc, char** argv) {
    gCommandLineArgs.clear();
    for (int i = 0; i < argc; ++i)
        gCommandLineArgs << QString::fromLocal8Bit(argv[i]);
}

// The log lock is made even when there are no arguments. Only the first argument after the program
// name counts, in exact case; anything else changes nothing.
void ParseCommandLineSwitches() {
    if (!DebugLogLockInitialised()) InitDebugLogLock();
    if (gCommandLineArgs.size() < 2) return;
    const QString& first = gCommandLineArgs[1];
    if (first == "-Factory")
        gNotFactory = 0;
    else if (first == "-Tested")
        gTestedRun = 1;
}

// The lambdas look up gGlobalFunc and gGlobalVar when the step runs, so the table can be built
// before those objects exist.
AppLifecycle DefaultLifecycle() {
    AppLifecycle lc;
    lc.createGlobalFunc = CreateGlobalFunc;
    lc.createConstVar = CreateConstVar;
    lc.parseCommandLineSwitches = ParseCommandLineSwitches;
    lc.debugMarkerExists = [] { return DebugMarkerExists(); };
    lc.askWarn = [](const QString& text) { return gGlobalFunc->AskWarn(text); };
    lc.createGlobalVar = CreateGlobalVar;
    lc.createConstLangV = CreateConstLangV;
    lc.createOemProfile = [] {
        gGlobalVar->CreateOemProfile(gGlobalVar->ToolType, gGlobalVar->OemCo);
        gToolType = gGlobalVar->ToolType;
        gOemCo = gGlobalVar->OemCo;
    };
    lc.createWaitingForm = [] { gGlobalVar->CreateWaitingForm(); };
    lc.createGlobalCmdsVar = CreateGlobalCmdsVar;
    lc.createQarnVar = CreateQarnVar;
    lc.createMainForm = CreateMainForm;
    lc.createPortForms = CreatePortForms;

    lc.freeCommandsForm = FreeCommandsForm;
    lc.freeTestMainForm = FreeTestMainForm;
    lc.freeQarnVar = FreeQarnVar;
    lc.freeConstLangV = FreeConstLangV;
    lc.freeGlobalCmdsVar = FreeGlobalCmdsVar;
    lc.freeGlobalVar = FreeGlobalVar;
    lc.freeGlobalFunc = FreeGlobalFunc;
    lc.freeConstVar = FreeConstVar;
    lc.deleteDebugLogLock = DeleteDebugLogLock;
    return lc;
}

namespace {
// Built on first use and then shared by start-up and shut-down, so a step replaced through
// CurrentLifecycle holds for both.
std::unique_ptr<AppLifecycle> gLifecycle;
}

AppLifecycle& CurrentLifecycle() {
    if (!gLifecycle) gLifecycle = std::make_unique<AppLifecycle>(DefaultLifecycle());
    return *gLifecycle;
}

QWidget* RunStartup(AppLifecycle& lc) {
    lc.createGlobalFunc();
    lc.createConstVar();
    lc.parseCommandLineSwitches();
    // The question needs gGlobalFunc, made two steps earlier. Its answer goes both to
    // createGlobalVar and to the debug globals, which stay untouched when there is no marker.
    if (lc.debugMarkerExists()) {
        const bool ok = lc.askWarn("Enter DMode?");
        lc.createGlobalVar(true, ok);
        gDebugAnswer = ok;
        gDebugAsked = true;
    } else {
        lc.createGlobalVar(false, false);
    }
    lc.createConstLangV();
    lc.createOemProfile();
    lc.createWaitingForm();
    lc.createGlobalCmdsVar();
    lc.createQarnVar();
    // No caption of a window the program opens is cut, in any language.
    FitCaptionsOfEveryShownWindow();
    // Windows of the tools that the pages open by name.
    RegisterDialog(QStringLiteral("TfrmMesMain"), [] { return new TfrmMesMain(); });
    // Transfers write their trace to the debug Test window through core.
    SetTestWindowLog([](const QString& text) { TestMainLog(text); });
    // The main window runs the program-wide shut-down as it goes.
    SetProgramShutdown([] { FreeGlobalObjects(); });
    QWidget* main = lc.createMainForm();
    lc.createPortForms();
    return main;
}

// If the second and fifth steps throw, the other seven still run and the second one's text is
// reported.
void FreeGlobalObjects(AppLifecycle& lc) {
    QString firstFailure;
    bool failed = false;
    auto step = [&](const std::function<void()>& f) {
        try {
            // An empty step is skipped; calling it would throw and count as a failure.
            if (f) f();
        } catch (...) {
            if (!failed) firstFailure = CurrentExceptionText(std::current_exception());
            failed = true;
        }
    };
    // The windows go before the singletons, and the log lock goes last.
    step(lc.freeCommandsForm);
    step(lc.freeTestMainForm);
    step(lc.freeQarnVar);
    step(lc.freeConstLangV);
    step(lc.freeGlobalCmdsVar);
    step(lc.freeGlobalVar);
    step(lc.freeGlobalFunc);
    step(lc.freeConstVar);
    step(lc.deleteDebugLogLock);
    if (failed) throw LablynError(TagMessage("20200909_102701", firstFailure));
}

void FreeGlobalObjects() {
    FreeGlobalObjects(CurrentLifecycle());
}

int RunApplication() {
    QApplication::setApplicationDisplayName(QString());
    std::unique_ptr<QWidget> main;
    try {
        main.reset(RunStartup(CurrentLifecycle()));
    } catch (...) {
        ShowBox(MsgIcon::Error, "Lablyn",
                TaggedText("Start-up failed: " + CurrentExceptionText(std::current_exception()),
                           "20200909_102703"));
        // The start-up failure has already been shown, so a further one while freeing the partly
        // built objects is swallowed.
        try {
            FreeGlobalObjects();
        } catch (...) {
        }
        return 1;
    }
    // A start-up that yields no window ends here, as there would be nothing to close to leave the
    // event loop.
    if (!main) return 1;
    main->show();
    const int rc = QApplication::exec();
    main.reset(); // its destruction runs the shut-down
    return rc;
}
