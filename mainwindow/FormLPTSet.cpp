#include "mainwindow/FormLPTSet.h"

#include "mainwindow/PortDialogCommon.h"
#include "mainwindow/PortStrings.h"
#include "ui_FormLPTSet.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>

TfrmLPTSet* frmLPTSet = nullptr;

using namespace PortDialogCommon;

TfrmLPTSet::TfrmLPTSet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmLPTSet>()) {
    ui->setupUi(this);
    ui->cbbLPT->setEditable(false);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmLPTSet::~TfrmLPTSet() = default;

void TfrmLPTSet::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmLPTSet::FormShow() {
    setWindowTitle(langText("FormLPT_Caption"));
    ui->btnOK->setText(langText("FormCOM_btnOK"));
    ui->btnCancel->setText(langText("FormCOM_btnCancel"));
    ApplyLanguageFont(this);
    setFormIcon(this);
    const Remembered r = remembered(m_model);
    if (r.typeId == QLatin1String("3"))
        ui->cbbLPT->setCurrentIndex(indexOfText(ui->cbbLPT, r.port));
    else
        ui->cbbLPT->setCurrentIndex(indexOfText(ui->cbbLPT, QStringLiteral("LPT1")));
}

void TfrmLPTSet::btnOKClick() {
    const QString s = ui->cbbLPT->currentText().trimmed();
    if (s.isEmpty()) return; // no parallel port chosen
    gLptPortString = s;
    ConfirmPortString(m_model, gLptPortString);
    accept();
}
