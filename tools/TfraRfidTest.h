#pragma once
// The RFID test frame. The shell hosts it on the test page; the tools fill it in.
#include <QFrame>
#include <memory>

namespace Ui {
class TfraRfidTest;
}

class TfraRfidTest : public QFrame {
    Q_OBJECT
public:
    explicit TfraRfidTest(QWidget* parent = nullptr);
    ~TfraRfidTest() override;

    void ApplyLanguage();

private:
    std::unique_ptr<Ui::TfraRfidTest> ui;
};
