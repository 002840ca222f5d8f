#include "transfer/TfraDownFirmware.h"

#include "ui_TfraDownFirmware.h"

TfraDownFirmware::TfraDownFirmware(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraDownFirmware>()) {
    ui->setupUi(this);
}

TfraDownFirmware::~TfraDownFirmware() = default;

void TfraDownFirmware::ApplyLanguage() {}

void TfraDownFirmware::StopThread() {}

void TfraDownFirmware::RefreshFileLabel() {
    ui->lblFileName->update();
}
