#include "mainwindow/FormRS232Set.h"

#include "core/DebugLog.h"
#include "mainwindow/CaptionFit.h"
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
    for (int i = 0; i < ui->cbbParity->count(); ++i)
        m_parityDesign << ui->cbbParity->itemText(i);
    m_flowNoneDesign = ui->cbbFlowControl->itemText(0);
    // Their items change with the language; the dialog's layout gives them the widest.
    for (QComboBox* c : {ui->cbbParity, ui->cbbFlowControl})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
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

// The language's text of the key; the form's own where the language has none.
QString TfrmRS232Set::textOr(const char* key, const QString& design) {
    const QString t = langText(key);
    return t.isEmpty() ? design : t;
}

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
    // Parity and flow items in the language: the port string takes their places, not their words.
    const char* parityKeys[] = {"cbbParityItem1", "cbbParityItem3", "cbbParityItem2", "FormCOM_ParityMark",
                                "FormCOM_ParitySpace"};
    for (int i = 0; i < ui->cbbParity->count() && i < int(std::size(parityKeys)); ++i)
        ui->cbbParity->setItemText(i, textOr(parityKeys[i], m_parityDesign.value(i)));
    ui->cbbFlowControl->setItemText(0, textOr("FormCOM_FlowNone", m_flowNoneDesign));
    ApplyLanguageFont(this);
    // Wide enough for the language's longest item, measured as the caption pass measures.
    for (QComboBox* c : {ui->cbbParity, ui->cbbFlowControl})
        c->setMinimumWidth(CaptionNeed(c));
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
            // The letter names the item's place: None, then Odd or RTS/CTS, then Even or Xon/Xoff.
            auto place = [](const QString& l) {
                if (l == QLatin1String("n")) return 0;
                if (l == QLatin1String("o") || l == QLatin1String("c")) return 1;
                if (l == QLatin1String("e") || l == QLatin1String("x")) return 2;
                return -1;
            };
            ui->cbbComNO->setCurrentIndex(indexOfText(ui->cbbComNO, p[0]));
            ui->cbbBaudRate->setCurrentIndex(indexOfText(ui->cbbBaudRate, p[1]));
            ui->cbbParity->setCurrentIndex(place(p[2]));
            ui->cbbDataBits->setCurrentIndex(indexOfText(ui->cbbDataBits, p[3]));
            ui->cbbStopBits->setCurrentIndex(indexOfText(ui->cbbStopBits, p[4]));
            ui->cbbFlowControl->setCurrentIndex(place(p[5]));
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
    // Parity and flow by the item's place: their captions are the language's.
    const int parity = ui->cbbParity->currentIndex();
    if (parity >= 0) s += parity == 0 ? ",n" : parity == 1 ? ",o" : ",e";
    if (!ui->cbbDataBits->currentText().isEmpty()) s += "," + ui->cbbDataBits->currentText();
    if (!ui->cbbStopBits->currentText().isEmpty()) s += "," + ui->cbbStopBits->currentText();
    const int flow = ui->cbbFlowControl->currentIndex();
    if (flow >= 0) s += flow == 0 ? ",n" : flow == 1 ? ",c" : ",x";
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
