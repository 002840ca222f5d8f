#include "tools/TfraIntelligentVar.h"

#include "ui_TfraIntelligentVar.h"

TfraIntelligentVar::TfraIntelligentVar(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraIntelligentVar>()) {
    ui->setupUi(this);
    ui->edtValue->setMaxLength(16);
}

TfraIntelligentVar::~TfraIntelligentVar() = default;

void TfraIntelligentVar::SetVarNo(int varNo) {
    m_varNo = varNo;
    ui->lblVarNo->setText(QString::number(varNo));
}

QLineEdit* TfraIntelligentVar::ValueEdit() const {
    return ui->edtValue;
}

void TfraIntelligentVar::ApplyLanguage() {}
