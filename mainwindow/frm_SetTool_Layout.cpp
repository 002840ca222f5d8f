// The main window's layout: the window's size on the screen, the pages' places,
// the toolbar's looks and the debug view of the controls' sizes.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool2.h"

#include "mainwindow/CaptionFit.h"

#include "app/DplControlCodes.h"
#include "app/PortGate.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "mainwindow/FilesSteps.h"
#include "mainwindow/PortDialogs.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/SettingsSteps.h"
#include "platform/TrimMemory.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlPrtPort.h"
#include "settings/FormSysPara.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"
#include "tools/ConsolePage.h"
#include "tools/DplConsoleButtons.h"
#include "tools/FactoryIdentity.h"
#include "tools/FirmwareCheckGroup.h"
#include "tools/FormCommandTest.h"
#include "tools/MoreMenu.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolForms.h"
#include "tools/WirelessDialogs.h"
#include "transfer/DownloadDialogs.h"
#include "transfer/DownloadPages.h"
#include "transfer/FirmwarePage.h"
#include "transfer/FormScreen.h"
#include "transfer/InnerFontPanel.h"
#include "transfer/ScreenFilePage.h"
#include "transfer/ScreenFileServices.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/TfraDownFontLib.h"
#include "transfer/TransferState.h"

#include "ui_PageCT.h"
#include "ui_PageConfig.h"
#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_PageFont.h"
#include "ui_PageInnerFont.h"
#include "ui_PagePDF.h"
#include "ui_PageRFID.h"
#include "ui_PageSystem.h"
#include "ui_PageTemplate.h"
#include "ui_PageTest.h"
#include "ui_frm_SetTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

void TfrmSetTool::ApplyBlueToolbarGlyphs() {
    const std::array<QPushButton*, 9> buttons = {
        ui->btnT2_Config, ui->btnT2_Fonts,       ui->btnT2_Files,  ui->btnT2_Test,       ui->btnT2_CT,
        ui->btnT2_DFU,    ui->btnT2_DownFontLib, ui->btnT2_System, ui->btnT2_DownloadCSV};
    for (int i = 0; i < int(buttons.size()) && i < imlTB_Blue.size(); ++i)
        buttons[i]->setIcon(imlTB_Blue[i]);
}

QToolButton* TfrmSetTool::ToolbarTwin(QAbstractButton* sideButton) const {
    const PageEntry* e = entryOf(sideButton);
    return e ? e->toolbar : nullptr;
}

void TfrmSetTool::SetTBBS(QToolButton* button) {
    // Setting the marks is no choice of a page.
    const bool marking = m_markingPage;
    m_markingPage = true;
    for (const auto& p : m_pages) {
        p.toolbar->setCheckable(true);
        p.toolbar->setChecked(p.toolbar == button);
        // The side bar marks the current page as well.
        p.side->setCheckable(true);
        p.side->setChecked(p.toolbar == button);
    }
    m_markingPage = marking;
}

namespace {
QRect gScreenAreaOverride;
} // namespace

void SetScreenAreaOverride(const QRect& area) {
    gScreenAreaOverride = area;
}

QRect TfrmSetTool::ScreenArea() const {
    if (!gScreenAreaOverride.isNull()) return gScreenAreaOverride;
    if (QScreen* s = screen()) return s->availableGeometry();
    return {};
}

void TfrmSetTool::LayoutMainWindow() {
    constexpr int kMinClientWidth = 842;
    // The window may not grow past the screen; what does not fit there is
    // narrowed to its captions, then wrapped.
    const QRect area = ScreenArea();
    const QSize frame = frameGeometry().size() - size();
    const int widest =
        area.isEmpty() ? QWIDGETSIZE_MAX : std::max(kMinClientWidth, area.width() - frame.width());

    // Both page bars have the height of the toolbar, in every language.
    const int barHeight = ui->tlbUtility->height();
    ui->pnlUtility->resize(ui->pnlUtility->width(), barHeight);
    ui->pnlPrinter->move(ui->pnlPrinter->x(), barHeight + 2);
    const int panelGrowth = LayoutPrinterPanel();
    const int barWidth = LayoutPageBar(widest, barHeight - 2);

    // The pages keep their width beside a printer panel that grew.
    int clientWidth = std::max(kMinClientWidth + panelGrowth, barWidth);
    // The settings tabs show every caption when the screen has the room.
    // A tab bar keeps the text widths it measured before the language's font
    // came; it measures again on a font change.
    QEvent fontChange(QEvent::FontChange);
    QCoreApplication::sendEvent(uiConfig->stbSS->tabBar(), &fontChange);
    const int tabsNeed = ui->pnlPrinter->geometry().right() + 1 + uiConfig->stbSS->x() +
                         uiConfig->stbSS->tabBar()->sizeHint().width() + 8;
    clientWidth = std::max(clientWidth, std::min(tabsNeed, widest));
    ui->tlbUtility->resize(clientWidth, barHeight);
    ui->pnlUtility->resize(clientWidth, barHeight);

    const int clientHeight = ui->pnlPrinter->y() + ui->pnlPrinter->height() + 6;
    if (windowSizeable)
        resize(clientWidth, clientHeight);
    else
        setFixedSize(clientWidth, clientHeight);
    PlaceWindowOnScreen(area, frame);
    LayoutPages(clientWidth);
}

// The toolbar, or the side bar of the languages whose captions are long, with
// its buttons as wide as their captions allow within `widest`; returns the
// bar's width.
int TfrmSetTool::LayoutPageBar(int widest, int buttonHeight) {
    struct SideWidths {
        const char* langs;
        std::array<int, 11>
            w; // Config, Fonts, Files, Test, CT, DFU, DownFontLib, DownPDF, DownloadCSV, DownRFID, System
    };
    static const SideWidths kWidths[] = {
        {",1041,1036,1046,1042,", {156, 144, 144, 120, 120, 120, 108, 108, 135, 108, 120}},
        {",1049,", {96, 96, 96, 120, 120, 92, 216, 120, 120, 120, 92}},
        {",1034,", {156, 96, 144, 120, 120, 72, 108, 108, 108, 108, 72}},
    };
    constexpr int kToolbarButtonWidth = 72;
    const std::array<QPushButton*, 11> side = {
        ui->btnT2_Config,      ui->btnT2_Fonts,    ui->btnT2_Files,       ui->btnT2_Test,
        ui->btnT2_CT,          ui->btnT2_DFU,      ui->btnT2_DownFontLib, ui->btnT2_DownPDF,
        ui->btnT2_DownloadCSV, ui->btnT2_DownRFID, ui->btnT2_System};
    // Toolbar or side bar by language.
    const SideWidths* widths = nullptr;
    for (const auto& w : kWidths)
        if (QString::fromLatin1(w.langs).contains("," + gLangId + ",")) widths = &w;
    ui->tlbUtility->setVisible(!widths);
    ui->pnlUtility->setVisible(widths);
    std::vector<QAbstractButton*> bar;
    std::vector<int> preferred;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        QAbstractButton* b = widths ? static_cast<QAbstractButton*>(side[i]) : m_pages[i].toolbar;
        UnwrapButtonCaption(b);
        if (b->isHidden()) continue;
        bar.push_back(b);
        preferred.push_back(widths ? widths->w[i] : kToolbarButtonWidth);
    }
    const int gap = widths ? 1 : 5;
    auto barWidth = [&](const std::vector<int>& w) {
        int sum = 0;
        for (int x : w)
            sum += x + gap;
        return sum;
    };
    auto needs = [&] {
        std::vector<int> w;
        for (QAbstractButton* b : bar)
            w.push_back(CaptionNeed(b));
        return w;
    };
    std::vector<int> w = needs();
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = std::max(w[i], preferred[i]);
    if (barWidth(w) > widest) w = needs();
    // Still too wide: the longest captions go onto two lines, one at a time.
    while (barWidth(w) > widest) {
        size_t longest = 0;
        for (size_t i = 1; i < w.size(); ++i)
            if (w[i] > w[longest]) longest = i;
        if (w.empty() || !WrapButtonCaption(bar[longest])) break;
        w = needs();
    }
    int x = 0;
    for (size_t i = 0; i < bar.size(); ++i) {
        bar[i]->setGeometry(x, 0, w[i], buttonHeight);
        x += w[i] + gap;
    }
    return x;
}

void TfrmSetTool::PlaceWindowOnScreen(const QRect& area, const QSize& frame) {
    // Centred the first time; later it keeps its place, inside the screen.
    if (!area.isEmpty()) {
        QPoint at = pos();
        if (!windowCentred) {
            windowCentred = true;
            at = area.center() - rect().center();
        }
        const QSize outer = size() + frame;
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
        move(at);
    }
}

// The pages beside the printer panel, at the client's width, and their captions fitted.
void TfrmSetTool::LayoutPages(int clientWidth) {
    const int left = ui->pnlPrinter->x() + ui->pnlPrinter->width();
    const int top = ui->pnlPrinter->y();
    for (QWidget* p : std::initializer_list<QWidget*>{pnlTest, pnlConfig, pnlCT, pnlSystem, pnlFiles, pnlFont,
                                                      pnlPDF, pnlRFID, pnlTemplate, pnlInnerFont, pnlDFU})
        p->setGeometry(left, top, clientWidth - left, p->height());
    QTabWidget* stb = uiConfig->stbSS;
    stb->resize(pnlConfig->width() - stb->x(), stb->height());
    for (QWidget* box : std::initializer_list<QWidget*>{uiConfig->sboxIntelligentVar, uiConfig->sboxDPL})
        box->resize(stb->width() - 2 * box->x() - 8, box->height());
    ui->pnlReading->move(left, top);
    if (fontLibFrame) fontLibFrame->setGeometry(left, top, clientWidth - left, fontLibFrame->height());
    ShowComponentSize();
    // No caption of the printer panel or a page is cut; tabs that find no room
    // scroll rather than shorten their captions.
    for (QTabWidget* tabs : std::initializer_list<QTabWidget*>{uiConfig->stbSS, uiCT->tabCommandPages}) {
        tabs->setElideMode(Qt::ElideNone);
        tabs->setUsesScrollButtons(true);
    }
    FitCaptions(ui->pnlPrinter);
    for (QWidget* p : std::initializer_list<QWidget*>{pnlTest, pnlConfig, pnlCT, pnlSystem, pnlFiles, pnlFont,
                                                      pnlPDF, pnlRFID, pnlTemplate, pnlInnerFont, pnlDFU})
        FitCaptionsWhenShown(p);
    if (fontLibFrame) FitCaptionsWhenShown(fontLibFrame);
}

void TfrmSetTool::ShowComponentSize() {
    // Download rows: download button 20 from the edge, chooser 10 left of it, path up to the chooser.
    auto alignRow = [](QWidget* page, QWidget* edit, QWidget* chooser, QWidget* download, int edge) {
        download->resize(std::max(download->width(), CaptionNeed(download)), download->height());
        download->move(page->width() - edge - download->width(), download->y());
        chooser->move(download->x() - 10 - chooser->width(), chooser->y());
        edit->resize(chooser->x() - 10 - edit->x(), edit->height());
    };
    alignRow(pnlFiles, uiFiles->txtFilePath, uiFiles->Button7, uiFiles->btnDLFile, 20);
    alignRow(pnlFont, uiFont->txtFilePath_F, uiFont->Button2, uiFont->btnDLFont, 20);
    alignRow(pnlPDF, uiPDF->txtFilePath_PDF, uiPDF->Button46, uiPDF->btnDLPDF, 20);
    alignRow(pnlTemplate, uiTemplate->txtFilePath_CSV, uiTemplate->Button48, uiTemplate->btnDowmloadCSV, 20);
    alignRow(pnlRFID, uiRFID->txtFilePath_RFID, uiRFID->Button51, uiRFID->btnDLRFID, 20);
    uiFiles->lblSpace_File->resize(pnlFiles->width() - 2 * uiFiles->lblSpace_File->x(),
                                   uiFiles->lblSpace_File->height());
    // The font list takes seven tenths of the page, its buttons one column as
    // wide as the widest caption, centred in the rest; the list gives way
    // where the column needs more.
    {
        Ui::PageFont& f = *uiFont;
        const std::initializer_list<QPushButton*> column = {f.btnGetAllFont, f.btnDeleteCurFont,
                                                            f.btnDeleteAllFont, f.btnTestFont};
        int width = 0;
        for (QPushButton* b : column) {
            if (!b->property("formWidth").isValid()) b->setProperty("formWidth", b->width());
            width = std::max({width, b->property("formWidth").toInt(), CaptionNeed(b)});
        }
        constexpr int kMargin = 10;
        int listWidth = pnlFont->width() * 7 / 10;
        listWidth -= std::max(0, width + 2 * kMargin - (pnlFont->width() - f.lvFonts->x() - listWidth));
        f.lvFonts->resize(listWidth, f.lvFonts->height());
        const int restLeft = f.lvFonts->x() + listWidth;
        const int x = restLeft + (pnlFont->width() - restLeft - width) / 2;
        for (QPushButton* b : column)
            b->setGeometry(x, b->y(), width, b->height());
    }
    // Console: command pages from left 6 with five eighths of the width; side controls 10 to their right.
    Ui::PageCT& c = *uiCT;
    const int pagesWidth = pnlCT->width() * 5 / 8;
    c.tabCommandPages->setGeometry(6, c.tabCommandPages->y(), pagesWidth, c.tabCommandPages->height());
    c.txtLoadFileName->setGeometry(6, c.txtLoadFileName->y(), pagesWidth, c.txtLoadFileName->height());
    c.btnReadData->move(6 + pagesWidth - c.btnReadData->width(), c.btnReadData->y());
    c.txtReadData->setGeometry(6, c.txtReadData->y(), c.btnReadData->x() - 6 - 6, c.txtReadData->height());
    const int sideLeft = 6 + pagesWidth + 10;
    for (QWidget* side : std::initializer_list<QWidget*>{
             c.edtlbl_FileLoadMethod, c.cmbFileLoadMethod, c.btnLoadFile, c.chkRecycle, c.Edit3,
             c.chkReconnectAfterDct, c.lblRecycleTimes, c.lblRecycleTerTime, c.txtSleepTime, c.chkSendAndRead,
             c.lblReadDataLen, c.txtReadLen, c.lblSendTip})
        side->setGeometry(sideLeft, side->y(), std::min(side->width(), pnlCT->width() - 6 - sideLeft),
                          side->height());
    // Unit labels 5 pixels after their edits.
    const std::pair<QWidget*, QWidget*> units[] = {
        {c.Edit3, c.lblCount}, {c.txtSleepTime, c.Label4}, {c.chkSendAndRead, c.lblSendAndRead}};
    for (const auto& [edit, unit] : units)
        unit->move(edit->x() + edit->width() + 5, unit->y());
    const int rest = pnlCT->width() - sideLeft;
    // The three buttons as wide as their captions; clear and send share a row when they fit.
    constexpr int kButtonWidth = 100, kApart = 6;
    for (QPushButton* b : {c.btnClearCurTab, c.btnSend, c.btnClearAllTab})
        b->resize(std::min(std::max(kButtonWidth, CaptionNeed(b)), rest - kApart), b->height());
    const int pair = c.btnClearCurTab->width() + kApart + c.btnSend->width();
    if (pair <= rest - kApart) {
        const int x0 = sideLeft + (rest - pair) / 2;
        c.btnClearCurTab->move(x0, c.btnClearCurTab->y());
        c.btnSend->move(x0 + c.btnClearCurTab->width() + kApart, c.btnClearCurTab->y());
        c.btnClearAllTab->move(sideLeft + (rest - c.btnClearAllTab->width()) / 2,
                               c.btnClearCurTab->y() + c.btnClearCurTab->height() + kApart);
    } else {
        const int step = c.btnClearCurTab->height() + kApart;
        int y = c.btnClearCurTab->y();
        for (QPushButton* b : {c.btnClearCurTab, c.btnSend, c.btnClearAllTab}) {
            b->move(sideLeft + (rest - b->width()) / 2, y);
            y += step;
        }
    }
}

int TfrmSetTool::LayoutPrinterPanel() {
    // Each information row shows its whole caption on one line beside a field of
    // the form's width: a long caption widens the panel rather than wrap itself
    // or squeeze the field (a version needs its room).
    constexpr int kPanelWidth = 216, kLeft = 8, kCaption = 62, kField = 128, kGap = 2;
    const std::pair<QLabel*, QLineEdit*> rows[] = {{ui->lblVersion, ui->txtVersion},
                                                   {ui->lblNO, ui->txtNO},
                                                   {ui->lblCutTimes, ui->txtCutTimes1},
                                                   {ui->lblPrtL, ui->txtMileage1}};
    // A caption above its field (the serial-number models) has the panel's width.
    auto besideItsField = [](const QWidget* label, const QWidget* field) {
        return std::abs(label->geometry().center().y() - field->geometry().center().y()) <=
               label->height() / 2;
    };
    int caption = kCaption;
    for (const auto& [label, field] : rows)
        if (!label->isHidden() && besideItsField(label, field))
            caption = std::max(caption, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    for (const auto& [label, field] : rows) {
        if (besideItsField(label, field)) {
            label->setGeometry(kLeft, label->y(), caption, label->height());
            field->setGeometry(kLeft + caption + kGap, field->y(), kField, field->height());
        } else {
            label->setGeometry(kLeft, label->y(), field->geometry().right() + 1 - kLeft, label->height());
        }
    }
    int growth = caption - kCaption;
    // The information buttons side by side with their whole captions (the factory's Set beside Get).
    if (!ui->Button11->isHidden()) {
        const int row = std::max(ui->btnGetPrinterInfo->width(), CaptionNeed(ui->btnGetPrinterInfo)) + 4 +
                        std::max(ui->Button11->width(), CaptionNeed(ui->Button11));
        growth = std::max(growth, ui->btnGetPrinterInfo->x() + row - (kLeft + kCaption + kGap + kField));
    }
    ui->pnlPrinter->resize(kPanelWidth + growth, ui->pnlPrinter->height());
    for (QWidget* box : std::initializer_list<QWidget*>{ui->grpPort, ui->grbPrinterInfo, ui->grbPrinterState})
        box->resize(ui->pnlPrinter->width() - 2 * box->x(), box->height());
    return growth;
}
