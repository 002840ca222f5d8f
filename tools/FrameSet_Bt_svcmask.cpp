#include "tools/FrameSet_Bt_svcmask.h"

#include "app/mdlQarnVar.h"
#include "printer/FrameValue.h"
#include "printer/mdlDevPrt.h"
#include "tools/FormSet_Bt_1.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FrameSet_Bt_svcmask.h"

#include <memory>
#include <optional>

TfraSet_Bt_svcmask::TfraSet_Bt_svcmask(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrameSet_Bt_svcmask>()) {
    ui->setupUi(this);
    ui->lblbt_svcmask->setText(ToolText(QStringLiteral("Lang_Word_svcmask")));
    ui->btnSetbt_svcmask->setText(ToolText(QStringLiteral("btnSet")));
    ui->btnGetbt_svcmask->setText(ToolText(QStringLiteral("btnGet")));
    SvcMaskInvalidText = ToolText(QStringLiteral("Lang_bt_svcmask_IsNotValid"));
    const QString tag = QStringLiteral("20190918_130901");
    connect(ui->btnGetbt_svcmask, &QPushButton::clicked, this, [this, tag] {
        ToolGuard(
            tag, [this] { btnGetbt_svcmaskClick(); }, true);
    });
    connect(ui->btnSetbt_svcmask, &QPushButton::clicked, this, [this, tag] {
        ToolGuard(
            tag, [this] { btnSetbt_svcmaskClick(); }, true);
    });
}

TfraSet_Bt_svcmask::~TfraSet_Bt_svcmask() = default;

void TfraSet_Bt_svcmask::btnGetbt_svcmaskClick() {
    // Read on the frame's worker; the edit shows the mask when it is in.
    auto value = std::make_shared<std::optional<QString>>();
    RunToolWork(
        this,
        [value](const PortStage&) {
            ToolSession port(ToolSession::Kind::Device);
            if (!port.ok()) return;
            QString mask;
            if (gQarnVar->DevPrt->GetBtSvcMask(false, mask) == 1) *value = mask;
        },
        [this, value] {
            if (value->has_value()) ui->edtbt_svcmask->setText(**value);
        });
}

void TfraSet_Bt_svcmask::btnSetbt_svcmaskClick() {
    const QString mask = ui->edtbt_svcmask->text().trimmed();
    if (mask.size() != 4) {
        ShowToolInfo(SvcMaskInvalidText);
        return;
    }
    if (!IsFrameValue(mask)) {
        ShowToolInfo(FrameValueRefusal(ui->lblbt_svcmask->text()));
        return;
    }
    RunToolWork(this, [mask](const PortStage&) {
        ToolSession port(ToolSession::Kind::Device);
        if (!port.ok()) return; // nothing goes out on a port that did not open
        TDevPrt* d = gQarnVar->DevPrt;
        const bool sent = SendBtSvcMask(mask) && d->SendDo(d->WResetPrinter, false) == 1;
        port.close();
        if (sent)
            ShowToolInfo(SuccessText());
        else
            ShowWriteFailed();
    });
}
