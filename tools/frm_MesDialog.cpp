/*
 * Shows the judging dialog: its message field, Retry and NG buttons go to the base class, while
 * the pass click is connected here.
 */
#include "tools/frm_MesDialog.h"

#include "tools/ToolServices.h"

#include "ui_frm_MesDialog.h"

TfrmMesDialog::TfrmMesDialog(QWidget* owner)
    : TMesAnswerDialog(owner), ui(std::make_unique<Ui::TfrmMesDialog>()) {
    ui->setupUi(this);
    bind(ui->memMessage, ui->btn_Mes_Retry, ui->btn_Mes_Ng);
    ui->btn_Mes_Pass->setText(ToolText(QStringLiteral("btn_Mes_Press")));
    connect(ui->btn_Mes_Pass, &QPushButton::clicked, this, [this] { btn_Mes_PassClick(); });
}

TfrmMesDialog::~TfrmMesDialog() = default;
