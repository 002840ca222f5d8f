#pragma once
// The Bluetooth service mask on its own: read it, or write it and restart the printer.
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class FrameSet_Bt_svcmask;
} // namespace Ui

class TfraSet_Bt_svcmask : public QWidget {
    Q_OBJECT
public:
    explicit TfraSet_Bt_svcmask(QWidget* parent = nullptr);
    ~TfraSet_Bt_svcmask() override;
    void btnGetbt_svcmaskClick();
    void btnSetbt_svcmaskClick();
    QString SvcMaskInvalidText; // read when the frame is created
    std::unique_ptr<Ui::FrameSet_Bt_svcmask> ui;
};
