#pragma once
// Applicator arm dialog of the function-test page.
#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QTimer;

namespace Ui {
class FormArmMode;
} // namespace Ui

// Applicator arm type and blow time.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;
    void FormCreate();
    void setParam();
    void CheckValue();
    QStringList ArmModeList; // "0=<caption>" .. "4=<caption>"
    std::unique_ptr<Ui::FormArmMode> ui;
};
