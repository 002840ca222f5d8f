#include "mainwindow/FormNetSet.h"

#include "core/mdlFunction.h"
#include "mainwindow/PortDialogCommon.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/TIPInputHelper.h"
#include "printer/mdlPrtPort.h"
#include "ui_FormNetSet.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

TfrmNetSet* frmNetSet = nullptr;

using namespace PortDialogCommon;

TfrmNetSet::TfrmNetSet(QWidget* parent) : TPortDialog(parent), ui(std::make_unique<Ui::TfrmNetSet>()) {
    ui->setupUi(this);
    ipHelper = new TIPInputHelper(ui->txtIP1, ui->txtIP2, ui->txtIP3, ui->txtIP4);
    ipHelper->HookEdits();
    // A paste is held to the keys' rule: one character they refuse refuses it whole.
    for (QLineEdit* e : {ui->txtIP1, ui->txtIP2, ui->txtIP3, ui->txtIP4, ui->edtSubnetMask})
        AcceptDigitsOnly(e, e->maxLength());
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
        // Esc, Enter and the other keys without a typed character belong to the dialog.
        if (!IsTypedKey(*k)) return false;
        const QChar key = k->key() == Qt::Key_Backspace ? QChar(8) : k->text().at(0);
        return !CheckImportNumber(key);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNetSet::FormShow() {
    setWindowTitle(langText("FormETH_Caption"));
    ui->btnIPOK->setText(langText("FormCOM_btnOK"));
    ui->btnIPCancel->setText(langText("FormCOM_btnCancel"));
    ui->lblIP->setText(langText("lblIP"));
    ui->lblSubnetMask->setText(langText("FormETH_lblPort"));
    ApplyLanguageFont(this);
    setFormIcon(this);

    // The model's remembered network port; else the network port in use (the
    // port type was changed to ETH and its dialog not yet confirmed).
    const Remembered r = remembered(m_model);
    if (r.typeId == QLatin1String("4") && preset(r.port)) return;
    preset(gPortString.get());
}

bool TfrmNetSet::preset(const QString& port) {
    const QStringList parts = port.split(',');
    if (parts.size() != 3 || parts[0] != QLatin1String("NET")) return false;
    const QStringList octets = parts[1].split('.');
    // An address of another shape would fill the edits half, and a part longer
    // than its edit would be cut; keep what they show.
    if (octets.size() != 4 || parts[2].size() > ui->edtSubnetMask->maxLength()) return false;
    for (const QString& o : octets)
        if (o.size() > ui->txtIP1->maxLength()) return false;
    ui->txtIP1->setText(octets[0]);
    ui->txtIP2->setText(octets[1]);
    ui->txtIP3->setText(octets[2]);
    ui->txtIP4->setText(octets[3]);
    ui->edtSubnetMask->setText(parts[2]);
    return true;
}

bool TfrmNetSet::CheckFields() {
    const std::array<QLineEdit*, 4> octets = {ui->txtIP1, ui->txtIP2, ui->txtIP3, ui->txtIP4};
    for (int i = 0; i < 4; ++i) {
        const int v = DecimalValue(octets[size_t(i)]->text().trimmed());
        if (v < 0 || v > 255) {
            Refuse(octets[size_t(i)],
                   langText("FormETH_ErrOctet").arg(CaptionText(ui->lblIP), QString::number(i + 1)));
            return false;
        }
    }
    const int port = DecimalValue(ui->edtSubnetMask->text().trimmed());
    if (port < 1 || port > 65535) {
        Refuse(ui->edtSubnetMask, langText("FormETH_ErrPort").arg(CaptionText(ui->lblSubnetMask)));
        return false;
    }
    return true;
}

void TfrmNetSet::btnIPOKClick() {
    // A refused address is not kept: the current port stays what it was.
    if (!CheckFields()) return;
    gNetPortString = "NET," + ui->txtIP1->text().trimmed() + "." + ui->txtIP2->text().trimmed() + "." +
                     ui->txtIP3->text().trimmed() + "." + ui->txtIP4->text().trimmed() + "," +
                     ui->edtSubnetMask->text().trimmed();
    ConfirmPortString(m_model, gNetPortString);
    accept();
}
