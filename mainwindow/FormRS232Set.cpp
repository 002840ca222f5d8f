#include "mainwindow/FormRS232Set.h"

#include "core/DebugLog.h"
#include "mainwindow/PortDialogCommon.h"
#include "mainwindow/PortStrings.h"
#include "printer/mdlPrtPort.h"
#include "ui_FormRS232Set.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>

TfrmRS232Set* frmRS232Set = nullptr;

using namespace PortDialogCommon;

TfrmRS232Set::TfrmRS232Set(QWidget* parent) : TPortDialog(parent), ui(std::make_unique<Ui::TfrmRS232Set>()) {
    ui->setupUi(this);
    for (int n = 1; n <= 256; ++n)
        ui->cbbComNO->addItem(QStringLiteral("COM%1").arg(n));
    QComboBox* combos[6] = {ui->cbbComNO,  ui->cbbBaudRate, ui->cbbDataBits,
                            ui->cbbParity, ui->cbbStopBits, ui->cbbFlowControl};
    for (int i = 0; i < 6; ++i) {
        combos[i]->setEditable(false);
        combos[i]->setCurrentIndex(m_chosen[size_t(i)]);
        // Only the operator's choices are remembered, not the presets.
        connect(combos[i], &QComboBox::activated, this,
                [this, i](int index) { m_chosen[size_t(i)] = index; });
    }
    connect(ui->cbbComNO, &QComboBox::currentIndexChanged, this, [this] { showDevice(); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmRS232Set::~TfrmRS232Set() = default;

// Marks the COM numbers whose device is present on this machine, as the port
// library maps them (ComPorts.ini beside the program, else /dev/ttyS{n-1}).
void TfrmRS232Set::showDevice() {
    ShowDeviceNote(ui->lblComDevice, ui->cbbComNO->currentIndex() + 1, SerialDevicePath);
}

void TfrmRS232Set::FormShow() {
    setWindowTitle(langText("FormCOM_Caption"));
    ui->lblComNO->setText(langText("FormCOM_lblComNO"));
    ui->lblFlowControl->setText(langText("FormCOM_lblFlowControl"));
    ui->btnOK->setText(langText("FormCOM_btnOK"));
    ui->btnCancel->setText(langText("FormCOM_btnCancel"));
    ui->lblDataBits->setText(langText("lblDataBits"));
    ui->lblBaudRate->setText(langText("lblBaudRate"));
    ui->lblStopBits->setText(langText("lblStopBits"));
    ui->lblParity->setText(langText("lblParity"));
    ApplyLanguageFont(this);
    setFormIcon(this);

    for (int n = 1; n <= ui->cbbComNO->count(); ++n) {
        const QString path = SerialDevicePath(n);
        ui->cbbComNO->setItemData(n - 1, QFileInfo::exists(path) ? QVariant(path) : QVariant(),
                                  Qt::ToolTipRole);
    }

    const Remembered r = remembered(m_model);
    if (r.typeId == QLatin1String("2")) {
        const QStringList p = r.port.split(',');
        if (p.size() == 6) {
            auto letter = [](const QString& l, const char* a, const char* b, const char* c) -> QString {
                if (l == QLatin1String("n")) return QString::fromLatin1(a);
                if (l == QLatin1String("o") || l == QLatin1String("c")) return QString::fromLatin1(b);
                if (l == QLatin1String("e") || l == QLatin1String("x")) return QString::fromLatin1(c);
                return {};
            };
            ui->cbbComNO->setCurrentIndex(indexOfText(ui->cbbComNO, p[0]));
            ui->cbbBaudRate->setCurrentIndex(indexOfText(ui->cbbBaudRate, p[1]));
            ui->cbbParity->setCurrentIndex(indexOfText(ui->cbbParity, letter(p[2], "None", "Odd", "Even")));
            ui->cbbDataBits->setCurrentIndex(indexOfText(ui->cbbDataBits, p[3]));
            ui->cbbStopBits->setCurrentIndex(indexOfText(ui->cbbStopBits, p[4]));
            ui->cbbFlowControl->setCurrentIndex(
                indexOfText(ui->cbbFlowControl, letter(p[5], "None", "RTS/CTS", "Xon/Xoff")));
        }
    } else {
        QComboBox* combos[6] = {ui->cbbComNO,  ui->cbbBaudRate, ui->cbbDataBits,
                                ui->cbbParity, ui->cbbStopBits, ui->cbbFlowControl};
        for (int i = 0; i < 6; ++i)
            combos[i]->setCurrentIndex(m_chosen[size_t(i)]);
    }
    showDevice();
}

// A cancelled choice is no choice: the next show without a remembered
// serial port offers the choices made before it.
void TfrmRS232Set::KeepShown() {
    TPortDialog::KeepShown();
    m_chosenShown = m_chosen;
}

void TfrmRS232Set::RestoreShown() {
    TPortDialog::RestoreShown();
    m_chosen = m_chosenShown;
}

QString TfrmRS232Set::BuildPortString() const {
    if (ui->cbbComNO->currentText().isEmpty() || ui->cbbBaudRate->currentText().isEmpty()) return {};
    QString s = ui->cbbComNO->currentText().remove(':') + "," + ui->cbbBaudRate->currentText();
    const QString parity = ui->cbbParity->currentText();
    if (!parity.isEmpty()) s += parity == "None" ? ",n" : parity == "Odd" ? ",o" : ",e";
    if (!ui->cbbDataBits->currentText().isEmpty()) s += "," + ui->cbbDataBits->currentText();
    if (!ui->cbbStopBits->currentText().isEmpty()) s += "," + ui->cbbStopBits->currentText();
    const QString flow = ui->cbbFlowControl->currentText();
    if (!flow.isEmpty()) s += flow == "None" ? ",n" : flow == "RTS/CTS" ? ",c" : ",x";
    return s;
}

void TfrmRS232Set::btnOKClick() {
    // Without a port and a baud rate there is no serial port to name.
    if (ui->cbbComNO->currentIndex() < 0) {
        Refuse(ui->cbbComNO, langText("Lang_PortChooseMissing").arg(CaptionText(ui->lblComNO)));
        return;
    }
    if (ui->cbbBaudRate->currentIndex() < 0) {
        Refuse(ui->cbbBaudRate, langText("Lang_PortChooseMissing").arg(CaptionText(ui->lblBaudRate)));
        return;
    }
    const QString s = BuildPortString();
    if (s.isEmpty()) return;
    gComPortString = s;
    ConfirmPortString(m_model, gComPortString);
    accept();
}
