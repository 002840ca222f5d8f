/*
 * Sets up the form and hands its message field and two buttons to the base class.
 */
#include "tools/frm_MesError.h"

#include "ui_frm_MesError.h"

TfrmMesError::TfrmMesError(QWidget* owner)
    : TMesAnswerDialog(owner), ui(std::make_unique<Ui::TfrmMesError>()) {
    ui->setupUi(this);
    bind(ui->memMessage, ui->btn_Mes_Retry, ui->btn_Mes_Ng);
}

TfrmMesError::~TfrmMesError() = default;
