#pragma once
// The display-language dialog of the factory: shows and sets the language of
// the printer's own display (key 0x01D3 under generation 1, the device
// object's text value otherwise).
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmDisplayLang;
}

class TfrmDisplayLang : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDisplayLang(QWidget* parent = nullptr);
    ~TfrmDisplayLang() override;

    void FormCreate();
    void ApplyLanguage();
    void ShowCurrent();
    // The printer value of the chosen language; false (with the message) when
    // nothing of the list is chosen.
    bool CheckSelection(QString& value);
    void btnSetClick();

private:
    std::unique_ptr<Ui::TfrmDisplayLang> ui;
};
