#pragma once
// The dialog around the service-mask frame.
#include <QDialog>
#include <memory>

class TfraSet_Bt_svcmask;

namespace Ui {
class FormSet_Bt_svcmask;
} // namespace Ui

class TfrmSet_Bt_svcmask : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSet_Bt_svcmask(QWidget* owner = nullptr);
    ~TfrmSet_Bt_svcmask() override;
    TfraSet_Bt_svcmask* frame = nullptr; // owned by the dialog
    std::unique_ptr<Ui::FormSet_Bt_svcmask> ui;
};

// Creates the service-mask dialog, runs it modally and frees it.
void ShowFormSetBtSvcmask();
