// The tools the main window hosts: the RFID and variable frames, the font
// library's lock of the window and the interface lock.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool2.h"

#include "mainwindow/CaptionFit.h"

#include "app/DplControlCodes.h"
#include "app/PortGate.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "mainwindow/FilesSteps.h"
#include "mainwindow/PortDialogs.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/SettingsSteps.h"
#include "platform/TrimMemory.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlPrtPort.h"
#include "settings/FormSysPara.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"
#include "tools/ConsolePage.h"
#include "tools/DplConsoleButtons.h"
#include "tools/FactoryIdentity.h"
#include "tools/FirmwareCheckGroup.h"
#include "tools/FormCommandTest.h"
#include "tools/MoreMenu.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolForms.h"
#include "tools/WirelessDialogs.h"
#include "transfer/DownloadDialogs.h"
#include "transfer/DownloadPages.h"
#include "transfer/FirmwarePage.h"
#include "transfer/FormScreen.h"
#include "transfer/InnerFontPanel.h"
#include "transfer/ScreenFilePage.h"
#include "transfer/ScreenFileServices.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/TfraDownFontLib.h"
#include "transfer/TransferState.h"

#include "ui_PageCT.h"
#include "ui_PageConfig.h"
#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_PageFont.h"
#include "ui_PageInnerFont.h"
#include "ui_PagePDF.h"
#include "ui_PageRFID.h"
#include "ui_PageSystem.h"
#include "ui_PageTemplate.h"
#include "ui_PageTest.h"
#include "ui_frm_SetTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Forwards without a null check, so dplConsole must already be set when this is called.
void TfrmSetTool::UpdateDplConsoleButtons() {
    dplConsole->UpdateDplConsoleButtons();
}

// The vector holds plain pointers, so dropping it alone would not delete the frames; each one is
// deleted here first. A null vector means there is nothing to free, which makes a second call
// harmless.
void TfrmSetTool::FreeIntelligentVarFrames() {
    if (!intelligentVarFrames) return;
    auto& frames = *intelligentVarFrames;
    // Works from the back, so each pop_back takes off just the pointer that was deleted and moves
    // no others.
    while (!frames.empty()) {
        delete frames.back();
        frames.pop_back();
    }
    intelligentVarFrames.reset();
}

// The member is cleared before the delete, so code that runs during the frame's destruction finds
// null instead of a half-destroyed frame. With no frame the delete does nothing.
void TfrmSetTool::FreeRfidTestFrame() {
    TfraRfidTest* f = rfidTestFrame;
    rfidTestFrame = nullptr;
    delete f;
}

// Copies the calibrate button's size as it is at this moment; a later resize of that button needs
// another call.
void TfrmSetTool::SizeRfidTestButton() {
    uiTest->btnRfidTest->resize(uiTest->btnCalibrateSensor->width(), uiTest->btnCalibrateSensor->height());
}

// Puts the frame into the RFID tab through a layout without margins. The layout belongs to the
// tab, and adding the frame makes it a child of the tab too.
void TfrmSetTool::CreateRfidTestFrame() {
    rfidTestFrame = hooks().NewRfidTestFrame();
    // The page's layout sizes the frame's place; the frame fills it.
    auto* fill = new QVBoxLayout(uiTest->tabRfidTest);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(rfidTestFrame);
    // A child added to a parent that is already visible stays hidden until it is shown.
    rfidTestFrame->show();
}

// Builds ten frames numbered 1 to 10 and stacks them in the scroll box. Frames of an earlier call
// are not deleted here, so FreeIntelligentVarFrames has to come first.
void TfrmSetTool::CreateIntelligentVarFrames() {
    intelligentVarFrames = std::make_unique<std::vector<TfraIntelligentVar*>>();
    QWidget* box = uiConfig->sboxIntelligentVar->widget();
    for (int k = 1; k <= 10; ++k) {
        TfraIntelligentVar* f = hooks().NewIntelligentVarFrame();
        f->SetVarNo(k);
        // setParent leaves the frame hidden, hence the show() in the second loop.
        f->setParent(box);
        intelligentVarFrames->push_back(f);
    }
    // The first frame's height sets the spacing for all. With a height of 100 the step is 104: the
    // frames start at y = 8, 112 and so on to 944.
    const int step = intelligentVarFrames->front()->height() + 4;
    for (int i = 0; i < 10; ++i) {
        TfraIntelligentVar* f = (*intelligentVarFrames)[i];
        f->move(4, i * step + 8);
        f->show();
    }
    // Same example: the box becomes 1048 high and the last frame ends at 1044, which leaves 4
    // pixels below it. The width stays.
    box->resize(box->width(), 10 * step + 8);
}

// Hands the three controls to the font library frame with their present enabled state; without a
// frame nothing happens. isEnabled() is also false when only a parent is disabled.
void TfrmSetTool::FontLibLockUi() {
    if (!fontLibFrame) return;
    for (QWidget* c : std::initializer_list<QWidget*>{ui->tlbUtility, ui->pnlUtility, ui->pnlPrinter})
        fontLibFrame->AddLockedControl(c, c->isEnabled());
}

// This and the next three methods pass the call on to lockedControls and silently do nothing while
// it is null, so a caller cannot tell whether the lock took place.
void TfrmSetTool::AddLockedControl(QWidget* control, bool enabled) {
    if (lockedControls) lockedControls->AddLockedControl(control, enabled);
}

void TfrmSetTool::ClearLockedControls() {
    if (lockedControls) lockedControls->ClearLockedControls();
}

void TfrmSetTool::LockInterface() {
    if (lockedControls) lockedControls->LockInterface();
}

void TfrmSetTool::UnlockInterface() {
    if (lockedControls) lockedControls->UnlockInterface();
}

// Goes through UnlockInterface, so a click with no lockedControls is harmless.
void TfrmSetTool::btnUnlockIFaceClick() {
    UnlockInterface();
}
