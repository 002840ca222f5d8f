#include "transfer/TfraDownFontLib.h"

#include "ui_TfraDownFontLib.h"

TfraDownFontLib::TfraDownFontLib(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraDownFontLib>()) {
    ui->setupUi(this);
}

TfraDownFontLib::~TfraDownFontLib() = default;

void TfraDownFontLib::ApplyLanguage() {}

void TfraDownFontLib::CreateProgressForm() {
    if (m_progressFormCreated) return;
    m_progressFormCreated = true;
}

void TfraDownFontLib::StopType2Download() {}

void TfraDownFontLib::StopType1Thread() {}

void TfraDownFontLib::ReleaseProgressForm() {
    m_progressFormCreated = false;
}
