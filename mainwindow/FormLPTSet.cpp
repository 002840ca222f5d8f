/*
 * Offers the parallel ports in a combo box and turns the confirmed item into the port string.
 * Showing the dialog sets the captions, then presets the combo from the model's remembered port;
 * each index change refreshes the device note. The OK button stores the choice in gLptPortString
 * before ConfirmPortString gets it with the model, while an empty choice is refused and leaves
 * both alone.
 */
#include "mainwindow/FormLPTSet.h"

#include "mainwindow/PortDialogCommon.h"
#include "mainwindow/PortStrings.h"
#include "printer/mdlPrtPort.h"
#include "ui_FormLPTSet.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>

TfrmLPTSet* frmLPTSet = nullptr;

using namespace PortDialogCommon;

TfrmLPTSet::TfrmLPTSet(QWidget* parent) : TPortDialog(parent), ui(std::make_unique<Ui::TfrmLPTSet>()) {
    ui->setupUi(this);
    ui->cbbLPT->setEditable(false);
    connect(ui->cbbLPT, &QComboBox::currentIndexChanged, this, [this] { showDevice(); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmLPTSet::~TfrmLPTSet() = default;

bool TfrmLPTSet::AnyParallelPort() {
    for (int n = 1; n <= 4; ++n)
        if (QFileInfo::exists(ParallelDevicePath(n))) return true;
    return false;
}

// The device behind the chosen item, or the note that the machine has none.
void TfrmLPTSet::showDevice() {
    if (!AnyParallelPort()) {
        ui->lblLptDevice->setText(langText("FormLPT_NoPort"));
        return;
    }
    // The index plus one is the port number, so the items must stand in order from LPT1: index 2
    // asks for port 3.
    ShowDeviceNote(ui->lblLptDevice, ui->cbbLPT->currentIndex() + 1, ParallelDevicePath);
}

void TfrmLPTSet::FormShow() {
    setWindowTitle(langText("FormLPT_Caption"));
    ui->lblLPT->setText(langText("FormCOM_lblComNO"));
    ui->btnOK->setText(langText("FormCOM_btnOK"));
    ui->btnCancel->setText(langText("FormCOM_btnCancel"));
    ApplyLanguageFont(this);
    setFormIcon(this);
    const Remembered r = remembered(m_model);
    if (r.typeId == QLatin1String("3"))
        ui->cbbLPT->setCurrentIndex(indexOfText(ui->cbbLPT, r.port));
    else
        ui->cbbLPT->setCurrentIndex(indexOfText(ui->cbbLPT, QStringLiteral("LPT1")));
    // setCurrentIndex emits no change signal when the index stays the same, so the note is
    // refreshed here too.
    showDevice();
}

void TfrmLPTSet::btnOKClick() {
    const QString s = ui->cbbLPT->currentText().trimmed();
    if (s.isEmpty()) {
        Refuse(ui->cbbLPT, langText("Lang_PortChooseMissing").arg(CaptionText(ui->lblLPT)));
        return;
    }
    gLptPortString = s;
    ConfirmPortString(m_model, gLptPortString);
    accept();
}
