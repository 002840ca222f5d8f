/*
 * Lists the attached USB printers and makes the printer handle anew for the one confirmed. Each
 * show asks the port library for the devices and rebuilds gUsbDeviceList, from which the combo is
 * filled; confirming looks the chosen caption up in that same list to get the device path. The
 * list must therefore match the combo until the dialog closes. Results of both library calls go to
 * gLastPortError.
 */
#include "mainwindow/FormUsbPort.h"

#include "app/TValueLists.h"
#include "app/mdlQarnVar.h"
#include "core/Notifier.h"
#include "mainwindow/PortDialogCommon.h"
#include "mainwindow/PortStrings.h"
#include "libs/renvo/Renvo.h"
#include "printer/mdlDevPrt.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "ui_FormUsbPort.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>

QStringList gUsbDeviceList;
TForm21* Form21 = nullptr;

using namespace PortDialogCommon;

TForm21::TForm21(QWidget* parent) : TPortDialog(parent), ui(std::make_unique<Ui::TForm21>()) {
    ui->setupUi(this);
    ui->cbbUsbNO->setEditable(false);
    connect(ui->btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TForm21::~TForm21() = default;

void TForm21::FormShow() {
    ui->btnConfirm->setText(langText("_OK"));
    ui->btnCancel->setText(langText("_Cancel"));
    ui->lblUSBPort->setText(langText("FormETH_lblPort"));
    setWindowTitle(langText("lblUSBPortSet"));
    ApplyLanguageFont(this);
    InitUSBPort();
}

void TForm21::InitUSBPort() {
    char buffer[512] = {};
    int count = 0;
    const int r = GetUsbList(buffer, int(sizeof buffer), count);
    gLastPortError = r;
    // A failed query leaves the device list and the combo as they were.
    if (r != 0) return;
    // Keeps the length inside the buffer: a count of 600 becomes 512, and a negative one becomes
    // 0, since fromLocal8Bit takes a negative size as "up to the terminating null".
    const int used = std::clamp(count, 0, int(sizeof buffer));
    QString text = QString::fromLocal8Bit(buffer, used);
    text.replace(QLatin1String("\r\n"), QLatin1String(","));
    gUsbDeviceList.clear();
    for (const QString& part : text.split(',')) {
        if (!part.contains(QLatin1String("USBPRINT"))) continue;
        ShowBox(MsgIcon::Information, gMsgTitle, part);
        // The caption sits between the first and second backslash; a part
        // without them is its own caption.
        const QStringList pieces = part.split('\\');
        const QString caption = pieces.size() >= 2 ? pieces[1] : part;
        gUsbDeviceList << part + "=" + caption;
    }
    TValueLists::FillComboFromList(ui->cbbUsbNO, &gUsbDeviceList);
    QString current = gUsbPortString;
    // "USB,x" becomes "x", the form in which the list holds paths before the "=". Without a match
    // the first item is picked, or -1 when the combo is empty.
    if (current.startsWith(QLatin1String("USB,"))) current = current.mid(4);
    int pick = ui->cbbUsbNO->count() > 0 ? 0 : -1;
    for (int i = 0; i < gUsbDeviceList.size() && i < ui->cbbUsbNO->count(); ++i)
        if (gUsbDeviceList[i].section('=', 0, 0) == current) {
            pick = i;
            break;
        }
    ui->cbbUsbNO->setCurrentIndex(pick);
}

void TForm21::btnConfirmClick() {
    const QString caption = ui->cbbUsbNO->currentText();
    if (caption.isEmpty()) return;
    // Making the handle anew would pull it from under a job that holds the port.
    if (RefuseWhilePortHeld()) return;
    QString path;
    int found = 0;
    TValueLists::ValueOfCaption(caption, &gUsbDeviceList, path, found);
    // Without a match the string is the bare "USB", which names no device.
    gUsbPortString = found ? "USB," + path : QStringLiteral("USB");

    // The handle is made anew so that it binds to the chosen device.
    PrtLibDestroy();
    const int r = PrtLibCreate(QString::fromLatin1(kPrinterTaskLockName));
    gLastPortError = r;
    TDevPrt* dev = gQarnVar ? gQarnVar->DevPrt : nullptr;
    // The device object keeps its own copy of the handle, which must be renewed after the old one
    // is destroyed.
    if (dev) dev->Handle = gPrinterHandle.load();
    if (r != 0) {
        if (dev) dev->LibReady = 0;
        ShowBox(MsgIcon::Error, gErrTitle, gErrTexts.CreatePrinter + ":" + QString::number(r));
    } else if (dev) {
        dev->LibReady = 1;
    }
    ConfirmPortString(m_model, gUsbPortString);
    accept();
}
