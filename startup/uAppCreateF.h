#pragma once
// Start-up and shut-down of the program: the singletons in their fixed order.
#include "core/mdlGlobal.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Fills gCommandLineArgs; called before QApplication removes its own arguments.
void CaptureCommandLine(int argc, char** argv);

void ParseCommandLineSwitches();

// The steps of start-up and shut-down. The default table calls the real
// singletons; tests replace steps to record the order.
struct AppLifecycle {
    std::function<void()> createGlobalFunc;
    std::function<void()> createConstVar;
    std::function<void()> parseCommandLineSwitches;
    std::function<bool()> debugMarkerExists;
    std::function<bool(const QString&)> askWarn;
    std::function<void(bool asked, bool answer)> createGlobalVar;
    std::function<void()> createConstLangV;
    std::function<void()> createOemProfile;
    std::function<void()> createWaitingForm;
    std::function<void()> createGlobalCmdsVar;
    std::function<void()> createQarnVar;
    std::function<QWidget*()> createMainForm;
    std::function<void()> createPortForms;

    std::function<void()> freeCommandsForm;
    std::function<void()> freeTestMainForm;
    std::function<void()> freeQarnVar;
    std::function<void()> freeConstLangV;
    std::function<void()> freeGlobalCmdsVar;
    std::function<void()> freeGlobalVar;
    std::function<void()> freeGlobalFunc;
    std::function<void()> freeConstVar;
    std::function<void()> deleteDebugLogLock;
};

AppLifecycle DefaultLifecycle();
AppLifecycle& CurrentLifecycle();

// Start-up steps 3 to 12; returns the main window. Throws on a failed step.
QWidget* RunStartup(AppLifecycle& lc);
// The program-wide shut-down. Every step runs; afterwards the first failure is
// thrown as "ERRNO:20200909_102701," + its message.
void FreeGlobalObjects();
void FreeGlobalObjects(AppLifecycle& lc);

// The main block after QApplication exists: start-up, event loop, exit code.
int RunApplication();
