#include "tools/TfraRfidTest.h"

#include "ui_TfraRfidTest.h"

TfraRfidTest::TfraRfidTest(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::TfraRfidTest>()) {
    ui->setupUi(this);
}

TfraRfidTest::~TfraRfidTest() = default;

void TfraRfidTest::ApplyLanguage() {}
