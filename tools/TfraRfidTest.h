#pragma once
// The RFID test frame on the test page: the RFID module's read power, write
// power and position offset, its calibration and a tag read. Each button opens
// the device object's port, does its command and closes it again.
#include <QFrame>
#include <functional>
#include <memory>

namespace Ui {
class TfraRfidTest;
}
class QLineEdit;

class TfraRfidTest : public QFrame {
    Q_OBJECT
public:
    explicit TfraRfidTest(QWidget* parent = nullptr);
    ~TfraRfidTest() override;

    void ApplyLanguage();

    void btnCalibrateClick();
    void btnReadPower_GetClick();
    void btnReadPower_SetClick();
    void btnWritePower_GetClick();
    void btnWritePower_SetClick();
    void btnPosOffset_GetClick();
    void btnPosOffset_SetClick();
    void btnRfid_GetClick();
    void edtRfidChange();
    // On leaving one of the four number edits.
    void CheckValue(QLineEdit* edit);

private:
    enum class Range { Power, Offset, ReadLength };
    void readValue(QLineEdit* edit, const QByteArray& word);
    void setValue(QLineEdit* edit, const QByteArray& word, bool power);
    void run(const char* handler, const std::function<void()>& action);

    std::unique_ptr<Ui::TfraRfidTest> ui;
};
