/*
 * Wraps the service-mask frame in a dialog of its own, which ShowFormSetBtSvcmask() builds on the
 * stack and runs until it closes.
 */
#include "tools/FormSet_Bt_svcmask.h"

#include "core/Notifier.h"
#include "tools/FrameSet_Bt_svcmask.h"
#include "tools/ToolServices.h"

#include "ui_FormSet_Bt_svcmask.h"

#include <QVBoxLayout>

TfrmSet_Bt_svcmask::TfrmSet_Bt_svcmask(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormSet_Bt_svcmask>()) {
    ui->setupUi(this);
    frame = new TfraSet_Bt_svcmask(this);
    // Without the layout the frame would not follow the dialog's size.
    ui->layForm->addWidget(frame);
    setWindowTitle(ToolText(QStringLiteral("Lang_Word_Set")) + ToolText(QStringLiteral("Lang_Word_svcmask")));
}

TfrmSet_Bt_svcmask::~TfrmSet_Bt_svcmask() = default;

void ShowFormSetBtSvcmask() {
    TfrmSet_Bt_svcmask dialog;
    notifier().execDialog(dialog);
}
