#pragma once
// The configuration-text dialog: asks the printer for its configuration
// report (do "disp_configuration"), shows it and saves it as a text file.
#include <QDialog>
#include <memory>

namespace Ui {
class TForm26;
}

class TForm26 : public QDialog {
    Q_OBJECT
public:
    explicit TForm26(QWidget* parent = nullptr);
    ~TForm26() override;

    void FormShow();
    void btnReadClick();
    void btnSaveClick();
    // The memo's text and CR LF, in the system ANSI code page, replacing the
    // file whole; false (the file untouched) when it cannot be written.
    bool SaveMemoToFile(const QString& fileName, QString* error = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm26> ui;
};
