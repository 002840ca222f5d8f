#pragma once
// Advanced calibration dialog of the function-test page.
#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QTimer;

namespace Ui {
class FormAdvC;
} // namespace Ui

// Advanced calibration: paper length and gap length in millimetres.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* owner = nullptr);
    ~TForm3() override;
    void FormShow();
    void btnSetClick();
    std::unique_ptr<Ui::FormAdvC> ui;

protected:
    void showEvent(QShowEvent* event) override;
};
