#pragma once
// The USB picker: one of the attached USB printers, as "USB,<device path>".
#include "mainwindow/PortDialog.h"

#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TForm21;
} // namespace Ui

// The attached USB printers as "path=caption" lines, rebuilt by each show.
extern QStringList gUsbDeviceList;

class TForm21 : public TPortDialog {
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);
    ~TForm21() override;
    std::unique_ptr<Ui::TForm21> ui;

    void FormShow() override;
    void InitUSBPort();
    void btnConfirmClick();
};

// Created once at start-up (CreatePortDialogs).
extern TForm21* Form21;
