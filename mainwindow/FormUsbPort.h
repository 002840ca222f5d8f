#pragma once
// The USB picker: one of the attached USB printers, as "USB,<device path>".
#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TForm21;
} // namespace Ui

// The attached USB printers as "path=caption" lines, rebuilt by each show.
extern QStringList gUsbDeviceList;

class TForm21 : public QDialog {
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);
    ~TForm21() override;
    std::unique_ptr<Ui::TForm21> ui;

    void SetModelKey(const QString& model) { m_model = model; }
    QString ModelKey() const { return m_model; }
    void FormShow();
    void InitUSBPort();
    void btnConfirmClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_model;
};

// Created once at start-up (CreatePortDialogs).
extern TForm21* Form21;
