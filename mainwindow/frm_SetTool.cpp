#include "mainwindow/frm_SetTool.h"

#include "app/Notifier.h"
#include "app/SlotGuard.h"
#include "app/mdlGlobal.h"
#include "app/uAppCreateF.h"

TfrmSetTool* frmSetTool = nullptr;

TfrmSetTool::TfrmSetTool(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmSetTool");
    resize(1024, 700);
}

TfrmSetTool::~TfrmSetTool() {
    if (frmSetTool == this) frmSetTool = nullptr;
    try {
        FreeGlobalObjects();
    } catch (...) {
        // The window is going away; report and carry on with the rest.
        ShowBox(MsgIcon::Error, gErrTitle,
                TaggedText(CurrentExceptionText(std::current_exception()), "20200909_102702"));
    }
}

QWidget* CreateMainForm() {
    frmSetTool = new TfrmSetTool;
    return frmSetTool;
}

void CreatePortForms() {}
