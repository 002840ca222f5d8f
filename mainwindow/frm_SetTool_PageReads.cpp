// The printer reads that opening a page makes: on a worker that holds the
// port, behind the busy panel, with the page already in front and the window
// live; what they find is applied here once the port is given back.
#include "mainwindow/frm_SetTool.h"

#include "app/DplControlCodes.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/Notifier.h"
#include "core/mdlGlobal.h"
#include "mainwindow/PageReads.h"
#include "printer/PortJob.h"

#include "ui_frm_SetTool.h"

#include <memory>
#include <utility>

namespace {
QString busyText() {
    const QString key = QStringLiteral("Lang_Word_WaitReadPrtBasicInfo");
    if (!gConstLangV) return {};
    const QString t = gConstLangV->Text(key);
    return t.isEmpty() ? gConstLangV->ReadCurrentText(key) : t;
}
} // namespace

bool TfrmSetTool::fontLibraryPage() const {
    // The models of the inner-font list (and no model) get the inner-font panel.
    const QString model = m_hooks->CurrentModel();
    return !model.isEmpty() && !ModelInList(model, ShellModelList(QStringLiteral("InnerFont")));
}

std::optional<ReadingPage> TfrmSetTool::readingPageOf(QToolButton* button) const {
    const std::pair<QToolButton*, ReadingPage> pages[] = {
        {ui->btnT_Files, ReadingPage::Files},
        {ui->btnT_Fonts, ReadingPage::Fonts},
        {ui->btnT_DownloadCSV, ReadingPage::Csv},
        {ui->btnT_DownPDF, ReadingPage::Pdf},
        {ui->btnT_DownloadRFID, ReadingPage::Rfid},
        {ui->btnT_DFU, ReadingPage::Firmware},
        {ui->btnT_DownFontLib, ReadingPage::FontLibrary},
    };
    for (const auto& [b, page] : pages)
        if (b == button) {
            if (page == ReadingPage::FontLibrary && !fontLibraryPage()) return std::nullopt;
            return page;
        }
    return std::nullopt;
}

bool TfrmSetTool::PageReadsRunning() const {
    return pageJob && pageJob->active();
}

void TfrmSetTool::startPageReads(QToolButton* button, bool quiet) {
    const QString model = hooks().CurrentModel();
    const std::optional<ReadingPage> page = readingPageOf(button);
    const PageReadPlan plan = page ? PlanPageReads(*page, model) : PageReadPlan{};
    if (pageJob->active()) {
        // The reads under way serve the same page shown again.
        if (button == m_readsButton && !pageJob->cancelled()) return;
        // Another page is in front: what the earlier reads find is dropped,
        // and this page's reads follow once they have let the port go.
        pageJob->cancel();
        m_nextReads = plan.any() ? button : nullptr;
        return;
    }
    if (!plan.any()) return;
    // A port held by another job: its busy box, and the page stays without its reads.
    if (!pageJob->begin(quiet)) return;
    m_readsButton = button;
    try {
        PageReadInput in;
        in.model = model;
        in.settings = settingsPages->Context();
        in.language = gPrinterLanguage;
        in.codes = DplControlCodes();
        auto result = std::make_shared<PageReadResult>();
        if (gGlobalVar) gGlobalVar->ShowBusyPanel(this, ui->pnlWaiting, 430, busyText(), false);
        pageJob->run(
            QStringLiteral("20241217_490101"),
            [plan, in, result](const PortStage& stage) { RunPageReads(plan, in, *result, stage.stopFlag()); },
            [this, plan, result] { pageReadsEnded(plan, *result); });
    } catch (...) {
        // Nothing started: the port goes back at once.
        m_readsButton = nullptr;
        if (gGlobalVar) gGlobalVar->HideBusyPanel();
        pageJob->end();
        throw;
    }
}

void TfrmSetTool::pageReadsEnded(const PageReadPlan& plan, const PageReadResult& r) {
    const bool dropped = pageJob->cancelled();
    QToolButton* next = std::exchange(m_nextReads, nullptr);
    m_readsButton = nullptr;
    // Hidden before any box (that of a read that failed comes as the port is given back).
    if (gGlobalVar) gGlobalVar->HideBusyPanel();
    pageJob->end();
    if (dropped) {
        if (next) startPageReads(next, true);
        return;
    }
    // A port that did not open: its box; the generation and the figures stay as they were.
    if (!r.opened) return ShowBox(MsgIcon::Error, gErrTitle, r.openError);
    if (plan.space && filesPage) filesPage->ShowSpace(r.space);
    if (plan.printerLanguage) applyPrinterLanguageRead(r.language, r.codes);
    if (plan.templateButtons && filesPage &&
        ModelInList(hooks().CurrentModel(), ShellModelList(QStringLiteral("TemplateLanguage"))))
        filesPage->InitTemplateEnable();
    if (plan.resolution) ShowDpiText(r.dpiText);
}

void TfrmSetTool::applyPrinterLanguageRead(const std::optional<QString>& language,
                                           const TDplControlCodes& codes) {
    const DplControlCodesReadAhead ahead(codes);
    struct Restore {
        MainWindowContext& c;
        std::function<void()> kept;
        ~Restore() { c.readEmulation = kept; }
    } restore{pageContext, pageContext.readEmulation};
    pageContext.readEmulation = [this, language] { settingsPages->ApplyEmulation(language); };
    hooks().GetPPl();
}
