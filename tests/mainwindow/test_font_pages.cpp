// The font-library pages on the real window: the frame beside the printer
// panel with the window's controls in its lock, and the inner-font panel, whose
// download ends before the window goes.
#include "EventWait.h"
#include "WindowFixture.h"
#include "printer/PauseScale.h"
#include "transfer/InnerFontPanel.h"
#include "transfer/TfraDownFontLib.h"

#include "ui_PageFont.h"
#include "ui_PageInnerFont.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
class FontPages : public WindowTest {
protected:
    void use(const QString& model) {
        gPortString = printer.portString();
        models({model});
        pick(model);
        window->Combobox5Change();
        EXPECT_TRUE(settled());
    }
};
} // namespace

TEST_F(FontPages, TheFrameFillsTheWindowBesideThePrinterPanelAndLocksItsControls) {
    use("TES-533 T");
    window->show();
    Ui::TfrmSetTool& ui = *window->ui;
    window->TBClick(ui.btnT_DownFontLib);
    TfraDownFontLib* frame = window->fontLibFrame;
    ASSERT_EQ(window->CurrentPage(), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(ui.btnT_DownFontLib->isChecked());
    const int left = ui.pnlPrinter->x() + ui.pnlPrinter->width();
    const int top = ui.pnlPrinter->y();
    EXPECT_EQ(frame->geometry(),
              QRect(left, top, ui.centralwidget->width() - left, ui.centralwidget->height() - top));
    EXPECT_FALSE(window->pnlInnerFont->isVisible());

    ui.pnlUtility->setEnabled(false); // disabled before: stays so
    frame->LockUi();
    for (QWidget* c : {static_cast<QWidget*>(ui.tlbUtility), static_cast<QWidget*>(ui.pnlPrinter),
                       static_cast<QWidget*>(ui.pnlUtility)})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    frame->UnlockUi();
    EXPECT_TRUE(ui.tlbUtility->isEnabled());
    EXPECT_TRUE(ui.pnlPrinter->isEnabled());
    EXPECT_FALSE(ui.pnlUtility->isEnabled());
}

TEST_F(FontPages, ClosingTheWindowEndsAnInnerFontDownload) {
    printer.setPackLength(1024);
    printer.pushTransferFault(sim::XferFault::silentAck(1)); // a printer that keeps the window waiting
    app.write("inner.bin", QByteArray(8 * 1024, 'f'));
    window->uiInnerFont->txtFileName1->setText(app.file("inner.bin"));
    gPortString = printer.portString();
    window->uiInnerFont->Button47->click();
    ASSERT_TRUE(window->innerFontPanel->Sending());
    ASSERT_TRUE(SpinUntil([&] { return printer.attempts(sim::DataRecord::Kind::Crc, 1) > 0; }));
    {
        // Waited out, the silent printer would hold the download for minutes.
        ScopedPauseScale longer(100 * 1000);
        Watchdog dog("closing the window during a download", 30000);
        delete window; // frees the port library: the download must have ended first
        window = nullptr;
    }
    for (const sim::Frame& f : printer.frames())
        EXPECT_NE(f.word, "reset_printer");
}

// The font memory the Font page offers follows the model: a model that keeps
// downloaded fonts in flash only is offered the flash entry alone, so a
// download names its font for flash ("E_").
TEST_F(FontPages, AFlashOnlyModelIsOfferedTheFlashMemoryAlone) {
    const QString ram = window->fontIdTexts[0], flash = window->fontIdTexts[1];
    ASSERT_FALSE(ram.isEmpty());
    ASSERT_NE(ram, flash);
    const struct {
        const char* model;
        QStringList items;
    } rows[] = {
        {"LUT-543 Mini", {flash}},
        {"TES-533 T", {ram, flash}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        ASSERT_EQ(FtnIsSupportedByModel(FTNNo_DownloadFonts_0_RE1, row.model), row.items.size() == 1);
        use(row.model);
        window->ApplyModelControls(36, 36); // the font memory's rule (the fixture records the rules)
        QComboBox* memory = window->uiFont->cmbFontID;
        QStringList items;
        for (int i = 0; i < memory->count(); ++i)
            items << memory->itemText(i);
        EXPECT_EQ(items, row.items);
        EXPECT_EQ(memory->currentText(), flash);
    }
}
