#include "mainwindow/FormNetSet.h"

#include "mainwindow/PortDialogCommon.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/TIPInputHelper.h"
#include "ui_FormNetSet.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>

TfrmNetSet* frmNetSet = nullptr;

using namespace PortDialogCommon;

TfrmNetSet::TfrmNetSet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmNetSet>()) {
    ui->setupUi(this);
    ipHelper = new TIPInputHelper(ui->txtIP1, ui->txtIP2, ui->txtIP3, ui->txtIP4);
    ipHelper->HookEdits();
    ui->edtSubnetMask->installEventFilter(this);
    connect(ui->btnIPOK, &QPushButton::clicked, this, [this] { btnIPOKClick(); });
    connect(ui->btnIPCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNetSet::~TfrmNetSet() = default;

bool TfrmNetSet::CheckImportNumber(QChar key) {
    return IsDigitOrBackspace(key);
}

bool TfrmNetSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->edtSubnetMask && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->text().isEmpty()) return false;
        const QChar key = k->key() == Qt::Key_Backspace ? QChar(8) : k->text().at(0);
        return !CheckImportNumber(key);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNetSet::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmNetSet::FormShow() {
    setWindowTitle(langText("FormETH_Caption"));
    ui->btnIPOK->setText(langText("FormCOM_btnOK"));
    ui->btnIPCancel->setText(langText("FormCOM_btnCancel"));
    ui->lblIP->setText(langText("lblIP"));
    ui->lblSubnetMask->setText(langText("FormETH_lblPort"));
    ApplyLanguageFont(this);
    setFormIcon(this);

    const Remembered r = remembered(m_model);
    if (r.typeId != QLatin1String("4")) return;
    const QStringList parts = r.port.split(',');
    if (parts.size() != 3) return;
    const QStringList octets = parts[1].split('.');
    // An address of another shape would fill the edits half; keep what they show.
    if (octets.size() != 4) return;
    ui->txtIP1->setText(octets[0]);
    ui->txtIP2->setText(octets[1]);
    ui->txtIP3->setText(octets[2]);
    ui->txtIP4->setText(octets[3]);
    ui->edtSubnetMask->setText(parts[2]);
}

void TfrmNetSet::btnIPOKClick() {
    gNetPortString = "NET," + ui->txtIP1->text() + "." + ui->txtIP2->text() + "." + ui->txtIP3->text() + "." +
                     ui->txtIP4->text() + "," + ui->edtSubnetMask->text().trimmed();
    ConfirmPortString(m_model, gNetPortString);
    accept();
}
