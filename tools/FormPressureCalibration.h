#pragma once
// Pressure calibration dialog of the function-test page.
#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QTimer;

namespace Ui {
class FormPressureCalibration;
} // namespace Ui

// Pressure calibration of the applicator: X and Y 0 to 1, Z 100 to 400.
class TlblPressureX : public QDialog {
    Q_OBJECT
public:
    explicit TlblPressureX(QWidget* owner = nullptr);
    ~TlblPressureX() override;
    void FormCreate();
    void btnSetClick();
    // Empty becomes "0", then the edit's range clamps it; throws on a text that is no number.
    void CheckValue(QLineEdit* edit);
    std::unique_ptr<Ui::FormPressureCalibration> ui;
};
