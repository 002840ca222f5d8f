/*
 * Builds a small dialog around one Bluetooth button and sizes the window from the shared button
 * grid. The grid in gQarnVar is reset, filled with the supported button and then copied, so the
 * copy holds the rows really used.
 */
#include "tools/FormAdvancedSettings.h"

#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/Notifier.h"
#include "tools/FormSet_Bt_1.h"
#include "tools/ToolServices.h"

#include "ui_FormAdvancedSettings.h"

TfrmAdvancedSettings::TfrmAdvancedSettings(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormAdvancedSettings>()) {
    ui->setupUi(this);
    connect(ui->btnSetBTFunction, &QPushButton::clicked, this,
            [this] { ToolGuard(QStringLiteral("20240710_370101"), [this] { btnSetBTFunctionClick(); }); });
    FormCreate();
}

TfrmAdvancedSettings::~TfrmAdvancedSettings() = default;

void TfrmAdvancedSettings::FormCreate() {
    setWindowTitle(ToolText(QStringLiteral("Lang_Word_AdvancedS1")));
    QPushButton* bt = ui->btnSetBTFunction;
    bt->setText(ToolText(QStringLiteral("Lang_Word_SetBTFunction")));
    TButtonGrid grid;
    if (gQarnVar) {
        gQarnVar->ResetButtonGrid();
        if (FtnIsSupported(QString::fromLatin1(FTNNo_Bluetooth_0_SetBTFun))) {
            bt->show();
            gQarnVar->PlaceGridButton(bt);
        } else {
            // A hidden button is not placed, so it takes no grid cell.
            bt->hide();
        }
        grid = gQarnVar->ButtonGrid;
    } else {
        bt->hide();
    }
    // The client area holds three columns of buttons and the rows in use.
    const int rows = grid.RowsUsed;
    // Two gaps separate three columns. With buttons 100 by 30, three columns, HGap 10 and
    // FourthMargin 15 the width is 300 + 20 + 30 = 350; two rows with TopMargin 12 and VGap 8 give
    // 60 + 24 + 8 = 92.
    const int width = bt->width() * grid.Columns + 2 * grid.HGap + grid.FourthMargin * 2;
    const int height = bt->height() * rows + 2 * grid.TopMargin + grid.VGap * (rows - 1);
    ui->pnlA->setGeometry(0, 0, width, height);
    setFixedSize(width, height);
}

void TfrmAdvancedSettings::btnSetBTFunctionClick() {
    TfrmSet_Bt_1 dialog;
    notifier().execDialog(dialog);
}
