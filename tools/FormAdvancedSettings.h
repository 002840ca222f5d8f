#pragma once
// A small panel of function buttons for the printer's modules; today the
// Bluetooth functions.
#include <QDialog>
#include <memory>

namespace Ui {
class FormAdvancedSettings;
} // namespace Ui

class TfrmAdvancedSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdvancedSettings(QWidget* owner = nullptr);
    ~TfrmAdvancedSettings() override;
    // Captions, and the buttons the model offers placed on the button grid.
    void FormCreate();
    void btnSetBTFunctionClick();
    std::unique_ptr<Ui::FormAdvancedSettings> ui;
};
