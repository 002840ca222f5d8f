// The tools that the window hosts: the printer panel's reads and the
// console's DPL buttons, on the real window against the simulator.
#include "WindowFixture.h"
#include "app/mdlConstLangV.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/ControlChange.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/TestPage.h"
#include "tools/ToolJob.h"

#include "ui_PageCT.h"
#include "ui_PageDFU.h"

#include <QPushButton>
#include <QTextEdit>

namespace {
// Drives the real window by clicks and direct handler calls, then reads back the state of its
// widgets. A model change goes the same way in each test: fill the model list, pick an entry, call
// Combobox5Change and wait until the window has settled. Only then are the controls compared with
// what that model should show.
class ToolPanels : public WindowTest {};
} // namespace

TEST_F(ToolPanels, PrinterPanelReadsIntoTheWindowsControls) {
    const QString model = neitherListModel();
    ASSERT_FALSE(model.isEmpty());
    models({model});
    pick(model);
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    // Points the program's global port at the simulator before the first click, since the panel's
    // reads go out through it.
    gPortString = printer.portString();
    printer.setText("version", "V7.7.7");

    Ui::TfrmSetTool& ui = *window->ui;
    ui.btnGetState->click();
    // The click only starts a job. Without this wait the checks below would see the controls
    // before the answer has filled them.
    ASSERT_TRUE(window->printerInfo->job().waitFinished(10000));
    EXPECT_EQ(ui.REStatus->toPlainText(), gConstLangV->ReadCurrentText("PState0"));
    // The comparison above would also pass if the language text were missing and both sides were
    // empty.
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
    // isVisible is true only when every parent is shown too, so without the window and this page
    // open the checks below would pass for nothing.
    window->show();
    window->TBClick(window->ui->btnT_CT);
    for (QPushButton* b : buttons)
        b->show();
    const QString model = neitherListModel();
    models({model});
    pick(model);
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    for (QPushButton* b : buttons)
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    // Shown once more, so that ApplyLanguage itself has to hide them and the earlier model change
    // cannot account for the result.
    for (QPushButton* b : buttons)
        b->show();
    window->ApplyLanguage();
    for (QPushButton* b : buttons)
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
}

TEST_F(ToolPanels, TestPageLaidOutOnTheWindowForTheModel) {
    ControlApplier applier(window);
    for (const QString& name : TestPageButtons() + QStringList{"Button9"})
        EXPECT_TRUE(applier.exists(name)) << name.toStdString();
    const QString station = ListModels(LocalModelList("StationModel")).value(0);
    const QString other = neitherListModel();
    models({station, other});
    pick(station);
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    // The shown buttons fill the grid in order, two a row, none left over from an earlier model.
    QList<QWidget*> shownButtons;
    for (const QString& name : TestPageButtons())
        if (auto* b = window->findChild<QWidget*>(name); b && !b->isHidden()) shownButtons << b;
    // Three buttons are the fewest that reach a second row.
    ASSERT_GE(shownButtons.size(), 3);
    // Sorting by y, then x gives reading order, so index i names a grid cell: i = 3 is the right
    // column of the second row, at x = 46 + width and y = 17 + row.
    std::sort(shownButtons.begin(), shownButtons.end(),
              [](QWidget* a, QWidget* b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
    const int row = window->testGrid.rowHeight + window->testGrid.rowGap;
    for (int i = 0; i < shownButtons.size(); ++i) {
        EXPECT_EQ(shownButtons[i]->pos(),
                  QPoint(i % 2 ? 2 * 23 + shownButtons[i]->width() : 23, 17 + (i / 2) * row))
            << shownButtons[i]->objectName().toStdString();
    }
    EXPECT_EQ(window->testGrid.nextIndex, shownButtons.size());
    QWidget* contents = window->findChild<QWidget*>("sboxTestContents");
    EXPECT_GE(contents->height(), shownButtons.last()->geometry().bottom());
    EXPECT_FALSE(window->findChild<QWidget*>("btnPrintLast")->isHidden());
    // btnPrintLast was visible a moment ago, so its check below proves that the change of model
    // hides it.
    pick(other);
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    for (const char* gone :
         {"btnMesTest", "btnLabelTest1", "btnLabelTest2", "btnLightprint", "btnPrintLast", "Button3"})
        EXPECT_TRUE(window->findChild<QWidget*>(gone)->isHidden()) << gone;
    EXPECT_TRUE(window->findChild<QWidget*>("btnPrintTestWaveData")->isHidden());
}
