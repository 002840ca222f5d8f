/*
 * Small dialog that lets the user pick a tool type and an OEM name, which ShowTestCfg hands back
 * after it closes. Both results start empty and are set together, so empty texts mean that nothing
 * was chosen.
 */
#include "app/FormTestCfg.h"

#include "core/Notifier.h"
#include "ui_FormTestCfg.h"

#include <QEvent>

TfrmTestCfg::TfrmTestCfg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TfrmTestCfg>()) {
    m_ui->setupUi(this);
    ResultToolType.clear();
    ResultOemCo.clear();
    m_ui->pagecA->setCurrentWidget(m_ui->tabsA);
    m_ui->cmbOemCo->setCurrentIndex(0);
    m_ui->cmbToolType->setCurrentIndex(0);
    connect(m_ui->btnChangeA, &QPushButton::clicked, this, [this] { btnChangeAClick(); });
    connect(m_ui->btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Mouse events of a scrolling text box arrive at its viewport, so the filter is installed
    // there.
    m_ui->mmoA->viewport()->installEventFilter(this);
    // Ticks once a second from construction on.
    tmCloseF.setInterval(1000);
    connect(&tmCloseF, &QTimer::timeout, this, [this] { tmCloseFTimer(); });
    tmCloseF.start();
}

TfrmTestCfg::~TfrmTestCfg() = default;

bool TfrmTestCfg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) mmoADblClick();
    return QDialog::eventFilter(watched, e);
}

void TfrmTestCfg::btnChangeAClick() {
    const QString tool = m_ui->cmbToolType->currentText();
    const QString oem = m_ui->cmbOemCo->currentText();
    // With either text empty the dialog still closes, but the results stay empty.
    if (!tool.isEmpty() && !oem.isEmpty()) {
        ResultToolType = tool;
        ResultOemCo = oem;
    }
    close();
}

void ShowTestCfg(QString& toolType, QString& oemCo) {
    TfrmTestCfg dlg;
    // Results are read only after the dialog has ended.
    notifier().execDialog(dlg);
    toolType = dlg.ResultToolType;
    oemCo = dlg.ResultOemCo;
}
