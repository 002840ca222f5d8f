/*
 * Gives the window default answers about the rest of the program. State comes from gQarnVar, or
 * partly from plain globals while that is null, and page calls go on to the window's own
 * controllers. NewShellHooks asks the factory only when it is called, so a factory has to be set
 * before the window is constructed.
 */
#include "mainwindow/ShellHooks.h"

#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlGlobal.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/ScreenFilePage.h"
#include "transfer/TfraDownFontLib.h"

namespace {
ShellHooksFactory gFactory;
} // namespace

bool TShellHooks::FactoryMode() const {
    // The global counts the other way round: gNotFactory at 0 means factory mode.
    return gQarnVar ? gQarnVar->FactoryMode : gNotFactory == 0;
}

QString TShellHooks::CurrentModel() const {
    return gQarnVar ? gQarnVar->GetPrtModelName() : gFtnModel.get();
}

void TShellHooks::KeepEditionKey(const QString& oemCo) {
    if (gQarnVar) gQarnVar->OemCo = oemCo;
}

void TShellHooks::RegisterIoCallbacks() {
    if (gQarnVar) gQarnVar->RegisterIoCallbacks();
}

int TShellHooks::CreatePrinter(const QString& name) {
    return PrtLibCreate(name);
}

// The device object keeps its own copy of the shared handle.
void TShellHooks::SetDeviceLibReady(bool ready) {
    if (!gQarnVar || !gQarnVar->DevPrt) return;
    // The handle is read at this moment and later changes of gPrinterHandle are not followed, so
    // call this again after one.
    gQarnVar->DevPrt->Handle = gPrinterHandle.load();
    gQarnVar->DevPrt->LibReady = ready ? 1 : 0;
}

TfraDownFontLib* TShellHooks::NewFontLibFrame() {
    // A new frame on each call, with no parent passed; placing it is left to the caller.
    return new TfraDownFontLib;
}
TfraDownFirmware* TShellHooks::NewFirmwareFrame() {
    return new TfraDownFirmware;
}
TfraRfidTest* TShellHooks::NewRfidTestFrame() {
    return new TfraRfidTest;
}
TfraIntelligentVar* TShellHooks::NewIntelligentVarFrame() {
    return new TfraIntelligentVar;
}

void TShellHooks::GetPPl() {
    // The window makes its hooks before its file page, so a call in between finds a null pointer
    // and does nothing.
    if (w.filesPage) w.filesPage->GetPPl();
}

void TShellHooks::InitFileTypeDefault(bool refresh) {
    if (w.filesPage) w.filesPage->InitFileTypeDefault(refresh);
}

void TShellHooks::SelectCurrentFontId() {
    if (w.filesPage) w.filesPage->SelectCurrentFontId();
}

void TShellHooks::ComboBox1Change() {
    if (w.screenFilePage) w.screenFilePage->ComboBox1Change();
}

void TShellHooks::mitemDownFontLibClick() {
    w.mitemDownFontLibClick();
}

// The connection refresh is the window's own.
void TShellHooks::OnStartupTimer() {
    w.OnStartupTimer();
}

void SetShellHooksFactory(ShellHooksFactory factory) {
    gFactory = std::move(factory);
}

std::unique_ptr<TShellHooks> NewShellHooks(TfrmSetTool& window) {
    if (gFactory) return gFactory(window);
    return std::make_unique<TShellHooks>(window);
}

QString ShellModelList(const QString& role) {
    return LocalModelList(role);
}
