// The main window's port choice, protocol generation and print resolution.
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/PortDialogs.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "ui_PageCT.h"
#include "ui_PageFiles.h"
#include "ui_frm_SetTool.h"

#include <QAction>
#include <QMenu>

namespace {
QString langText(const char* key) {
    return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
}

// Models whose USB port is picked from the attached printers; none in the catalogue yet.
QString usbPickerModels() {
    return LocalModelList(QStringLiteral("UsbPicker"));
}
} // namespace

QString TfrmSetTool::PortTypeText(int id) const {
    return ::PortTypeText(id);
}

int TfrmSetTool::PortTypeIndexOfText(const QString& text) const {
    return ::PortTypeIndexOfText(text);
}

void TfrmSetTool::SelectPortTypeByText(const QString& text) {
    for (int i = 0; i < ui->cbbPortType->count(); ++i)
        if (ui->cbbPortType->itemText(i) == text) {
            ui->cbbPortType->setCurrentIndex(i);
            return;
        }
}

void TfrmSetTool::SavePortSettingForModel(const QString& model, int id) {
    ::SavePortSettingForModel(model, id);
}

void TfrmSetTool::PortTypeChanged() {
    QString display, base;
    GetCurModelNames(display, base);
    const QString type = ui->cbbPortType->currentText();
    const int id = PortTypeIndexOfText(type);
    SavePortSettingForModel(display, id);

    ui->btnPortSet->setEnabled(ui->cbbPortType->currentIndex() != 0);
    ui->btnPortSet->setText(langText("btnPortSet"));
    uiCT->chkSendAndRead->setChecked(id == kPortTypeCom);
    if (id == kPortTypeNone) return;
    if (id == kPortTypeUsb && !ModelOccursIn(CurrentPrtModel(), usbPickerModels()))
        ui->btnPortSet->setText(langText("Lang_AutoUSB"));
    else if (id == kPortTypeUsb)
        ui->btnPortSet->setEnabled(true);
    // The chosen type's port is the one in use, and the model's memory says so:
    // the type shown, the port opened and the port stored after a restart agree.
    const QString port = KeptPortString(id);
    SetCurrentPortString(port);
    SaveLastPrtPort(display, port);
    SetDevicePortType(id);
    if (gGlobalVar) gGlobalVar->ChosenPortType = id;
}

void TfrmSetTool::cbbPortTypeChange() {
    if (portChangeArmed) PortTypeChanged();
}

void TfrmSetTool::btnPortSetClick() {
    QString display, base;
    GetCurModelNames(display, base);
    CreatePortDialogs();
    TPortDialog* dialog = nullptr;
    switch (PortTypeIndexOfText(ui->cbbPortType->currentText())) {
    case kPortTypeUsb:
        if (!ModelOccursIn(CurrentPrtModel(), usbPickerModels())) return;
        Form21->SetModelKey(display);
        dialog = Form21;
        break;
    case kPortTypeCom:
        frmRS232Set->SetModelKey(display);
        dialog = frmRS232Set;
        break;
    case kPortTypeLpt:
        frmLPTSet->SetModelKey(display);
        dialog = frmLPTSet;
        break;
    case kPortTypeEth:
        frmNetSet->SetModelKey(display);
        dialog = frmNetSet;
        break;
    default:
        return;
    }
    dialog->SetOwnerWindow(this);
    // A cancelled dialog leaves the chosen type and its kept port in use.
    notifier().execDialog(*dialog);
}

void TfrmSetTool::mitemPortOpenClick() {
    // On the window's worker; refused at once, with the busy box, while a job holds the port.
    RunToolWork(this, [port = gPortString.get()](const PortStage&) { gLastPortError = PrtPortOpen(port); });
}

void TfrmSetTool::mitemPortCloseClick() {
    // Closing under a job would end it without its cancel: refused as well.
    RunToolWork(this, [](const PortStage&) { PrtPortClose(); });
}

void TfrmSetTool::ConnectPortControls() {
    connect(ui->cbbPortType, &QComboBox::currentIndexChanged, this,
            [this] { SlotGuard("20240611_100101", [this] { cbbPortTypeChange(); }); });
    connect(ui->btnPortSet, &QPushButton::clicked, this,
            [this] { SlotGuard("20240611_100102", [this] { btnPortSetClick(); }); });
    connect(ui->Combobox5, &QComboBox::activated, this,
            [this] { SlotGuard("20240611_100103", [this] { Combobox5Change(); }); });
    if (auto* open = findChild<QAction*>("mitemPortOpen"))
        connect(open, &QAction::triggered, this,
                [this] { SlotGuard("20240611_100104", [this] { mitemPortOpenClick(); }); });
    if (auto* close = findChild<QAction*>("mitemPortClose"))
        connect(close, &QAction::triggered, this,
                [this] { SlotGuard("20240611_100105", [this] { mitemPortCloseClick(); }); });
}

// ---------------------------------------------------------------- generation

int TfrmSetTool::DetectProtocolGen() {
    return ::DetectProtocolGen();
}

void TfrmSetTool::ShowDpiText(const QString& text) {
    DpiValue = ApplyDpiText(text);
    QComboBox* dpi = uiFiles->cmbDpi;
    int i = dpi->findText(text);
    if (i < 0) {
        dpi->addItem(text);
        i = dpi->count() - 1;
    }
    dpi->setCurrentIndex(i);
}
