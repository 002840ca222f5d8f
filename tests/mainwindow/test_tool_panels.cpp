// The tools that the window hosts: the printer panel's reads and the
// console's DPL buttons, on the real window against the simulator.
#include "WindowFixture.h"
#include "app/mdlConstLangV.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/ToolJob.h"

#include "ui_PageCT.h"
#include "ui_PageDFU.h"

#include <QPushButton>
#include <QTextEdit>

namespace {
class ToolPanels : public WindowTest {};
} // namespace

TEST_F(ToolPanels, PrinterPanelReadsIntoTheWindowsControls) {
    const QString model = neitherListModel();
    ASSERT_FALSE(model.isEmpty());
    models({model});
    pick(model);
    window->Combobox5Change();
    gPortString = printer.portString();
    printer.setText("version", "V7.7.7");

    Ui::TfrmSetTool& ui = *window->ui;
    ui.btnGetState->click();
    ASSERT_TRUE(window->printerInfo->job().waitFinished(10000));
    EXPECT_EQ(ui.REStatus->toPlainText(), gConstLangV->ReadCurrentText("PState0"));
    EXPECT_FALSE(ui.REStatus->toPlainText().isEmpty());

    ui.btnGetPrinterInfo->click();
    ASSERT_TRUE(window->printerInfo->job().waitFinished(10000));
    EXPECT_EQ(ui.txtVersion->text(), "V7.7.7");
    EXPECT_EQ(window->uiDFU->edtPFwCurrVer->text(), "V7.7.7");
    EXPECT_EQ(ui.txtNO->text(), "SIM0000001");
    EXPECT_TRUE(ui.btnGetPrinterInfo->isEnabled());
    EXPECT_TRUE(ui.pnlWaiting->isHidden());
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(ToolPanels, DplConsoleButtonsStayHiddenThroughModelAndLanguage) {
    Ui::PageCT& ct = *window->uiCT;
    const QList<QPushButton*> buttons = {ct.btnSOH,     ct.btnSTX,      ct.btnCR,        ct.btnESC,
                                         ct.btnCountBy, ct.btnStandard, ct.btnAlternate, ct.btnAlternate2};
    window->show();
    window->TBClick(window->ui->btnT_CT);
    for (QPushButton* b : buttons)
        b->show();
    const QString model = neitherListModel();
    models({model});
    pick(model);
    window->Combobox5Change();
    for (QPushButton* b : buttons)
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    for (QPushButton* b : buttons)
        b->show();
    window->ApplyLanguage();
    for (QPushButton* b : buttons)
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
}
