#include "mainwindow/ShellHooks.h"

#include "app/mdlGlobal.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/CmdsIoCallbacks.h"
#include "printer/mdlPrtPort.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/TfraDownFontLib.h"

namespace {
ShellHooksFactory gFactory;
QString gEditionKey;
bool gDeviceLibReady = false;
} // namespace

bool TShellHooks::FactoryMode() const {
    return gNotFactory == 0;
}

QString TShellHooks::CurrentModel() const {
    return gFtnModel.get();
}

void TShellHooks::KeepEditionKey(const QString& oemCo) {
    gEditionKey = oemCo;
}

void TShellHooks::RegisterIoCallbacks() {
    ::RegisterIoCallbacks();
}

int TShellHooks::CreatePrinter(const QString& name) {
    return PrtLibCreate(name);
}

void TShellHooks::SetDeviceLibReady(bool ready) {
    gDeviceLibReady = ready;
}

TfraDownFontLib* TShellHooks::NewFontLibFrame() {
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

// Until the Files page continues on the open port, the port is not held.
void TShellHooks::OnFilesPageTimer() {
    CloseCurrentPort();
}

// Until the built-in font-library page lands, its panel stands in.
void TShellHooks::mitemDownFontLibClick() {
    w.ShowFontLibPage();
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
