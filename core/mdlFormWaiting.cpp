/*
 * Sets up a small frameless window that stays on top, with title and panel text from the current
 * language; call ApplyLanguage again after the language changes.
 */
#include "core/mdlFormWaiting.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "ui_mdlFormWaiting.h"

TfrmWaiting::TfrmWaiting(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::TfrmWaiting>()) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(170, 40);
    ApplyLanguage();
}

TfrmWaiting::~TfrmWaiting() = default;

void TfrmWaiting::ApplyLanguage() {
    const QString t = GetLangText(gLangFileName, gLangId, "Lang_Word_Waiting");
    setWindowTitle(t);
    m_ui->pnlA->setText(t);
}
