// The settings pages' passes: the read-all pass, the write-all pass and the
// groups' Read and Set buttons. Each holds the printer port for its length and
// speaks to the printer on a worker; the window builds what goes out and
// applies what came back.
#include "settings/SettingsPages.h"

#include "app/MainWindowContext.h"
#include "app/PortGate.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "settings/Emulation.h"
#include "settings/MainPage.h"
#include "settings/PageContract.h"
#include "settings/ReadAllJob.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

namespace {

// The port of a group read is closed on every way out.
struct PortSession {
    ~PortSession() { ClosePort(); }
};

QString groupButton(int group, bool set) {
    return QStringLiteral("Button%1").arg(20 + 2 * group + (set ? 1 : 0));
}

} // namespace

void SettingsPages::installPages() {
    m_pages.installReader("main", [this](const SettingsContext& c, ReadTally& t) {
        const MainPageValues v = ReadMainPageValues(c, t);
        return PageRead{v.result, {}, [this, v] { ApplyMainPageValues(v); }};
    });
    m_pages.installWriter("main", [this] { return MainPagePlan(); });
    m_pages.installReader("codepage", [this](const SettingsContext& c, ReadTally& t) {
        const CodePageValues v = ReadCodePageValues(c, c.codePageRead, t);
        return PageRead{v.result, {}, [this, v] { ApplyCodePageValues(v); }};
    });
    m_pages.installWriter("codepage", [this] { return CodePagePlan(); });
    m_pages.installReader("serialno", [this](const SettingsContext& ctx, ReadTally&) {
        PageRead r;
        if (!ctx.in(SpRole::SerialNumber)) return r;
        QString answer;
        int count = 0;
        GetValLogged(CmdWord("serial_no"), answer, count);
        if (!answer.isEmpty()) r.apply = [this, answer] { c<QLineEdit>("txtSN")->setText(answer); };
        return r;
    });
    m_pages.installWriter("serialno", [this] { return SerialNoPlan(); });
    m_pages.installReader("page2",
                          [this](const SettingsContext& c, ReadTally& t) { return readPage2(c, t); });
    m_pages.installWriter("page2", [this] { return Page2Plan(); });
    m_pages.installReader("zpl", [this](const SettingsContext& c, ReadTally& t) { return readZpl(c, t); });
    m_pages.installWriter("zpl", [this] { return ZplPagePlan(); });
    m_pages.installReader("dpl", [this](const SettingsContext& c, ReadTally& t) { return readDpl(c, t); });
    m_pages.installWriter("dpl", [this] { return DplPagePlan(); });
    installInterfacePages();
    m_pages.installReader("wifi", [this](const SettingsContext& c, ReadTally& t) { return readWifi(c, t); });
    m_pages.installWriter("wifi", [this] { return WifiPagePlan(); });

    m_progress = new QTimer(this);
    m_progress->setInterval(100);
    connect(m_progress, &QTimer::timeout, this,
            [this] { c<QProgressBar>("pgbReading")->setValue(gParamReadCount.load()); });
    m_job = new ReadAllJob(this);
    m_portJob = new PortJob(this);
    connect(m_job, &ReadAllJob::finished, this, [this] {
        // The panel stays a second longer, then everything comes back.
        ParamReadDone = -1;
        QTimer::singleShot(1000, this, [this] { endPassPanel(); });
    });
    auto guard = [this](const char* tag, std::function<void()> f) {
        return [tag, f = std::move(f)] { SlotGuard(QString::fromLatin1(tag), f); };
    };
    connect(c<QPushButton>("btnGet"), &QPushButton::clicked, this,
            guard("20240701_180201", [this] { btnGetClick(); }));
    connect(c<QPushButton>("btnSet"), &QPushButton::clicked, this,
            guard("20240701_180202", [this] { btnSetClick(); }));
    connect(c<QPushButton>("btnReadCancel"), &QPushButton::clicked, this,
            guard("20240701_180203", [this] { btnReadCancelClick(); }));
    for (int group = 1; group <= 10; ++group) {
        connect(m_w.control<QPushButton>(groupButton(group, false)), &QPushButton::clicked, this,
                guard("20240701_180204", [this, group] { readParam(group); }));
        connect(m_w.control<QPushButton>(groupButton(group, true)), &QPushButton::clicked, this,
                guard("20240701_180205", [this, group] { SetParam(group); }));
    }
    c<QPushButton>("btnSet")->setEnabled(false); // until a Get or a loaded file
    // The starters of the pages' printer jobs are greyed while any job holds the port.
    m_gate = new PortGate(this);
    for (const char* name : {"btnGet", "btnSet", "page2BtnHeight", "btnPPLRead", "btnPPLSet"})
        m_gate->add(c<QPushButton>(name));
    for (int group = 1; group <= 10; ++group) {
        m_gate->add(m_w.control<QPushButton>(groupButton(group, false)));
        m_gate->add(m_w.control<QPushButton>(groupButton(group, true)));
    }
}

void SettingsPages::endPassPanel() {
    if (ParamReadDone == 0) return; // a new pass has begun meanwhile
    // The pass's box is still open: the panel stays drawn behind it until it is answered.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, this, [this] { endPassPanel(); });
        return;
    }
    m_progress->stop();
    if (!m_portJob->active()) {
        c<QWidget>("pnlReading")->hide();
        c<QProgressBar>("pgbReading")->setRange(0, gParamReadMax);
    }
    setPassButtons(true);
}

void SettingsPages::setPassButtons(bool enabled) {
    c<QPushButton>("btnGet")->setEnabled(enabled);
    c<QPushButton>("btnSet")->setEnabled(enabled);
    for (int group = 1; group <= 10; ++group) {
        m_w.control<QPushButton>(groupButton(group, false))->setEnabled(enabled);
        m_w.control<QPushButton>(groupButton(group, true))->setEnabled(enabled);
    }
}

bool SettingsPages::ReadPassRunning() const {
    return ParamReadDone == 0;
}

bool SettingsPages::PageJobRunning() const {
    return m_portJob && m_portJob->active();
}

void SettingsPages::StopPasses() {
    if (m_job) m_job->stop();
    if (m_portJob) m_portJob->abandon();
}

QString SettingsPages::tabCaption(const QString& tab) const {
    auto* tabs = m_w.find<QTabWidget>(QStringLiteral("stbSS"));
    QWidget* page = m_w.find<QWidget>(tab);
    const int i = tabs && page ? tabs->indexOf(page) : -1;
    return i >= 0 ? tabs->tabText(i) : tab;
}

// ---------------------------------------------------------------- the pages' job panel

void SettingsPages::showJobPanel(bool cancellable) {
    c<QProgressBar>("pgbReading")->setRange(0, 0); // busy: these jobs count nothing
    showPassPanel();
    c<QPushButton>("btnReadCancel")->setEnabled(cancellable);
}

void SettingsPages::endPageJob() {
    c<QWidget>("pnlReading")->hide();
    c<QProgressBar>("pgbReading")->setRange(0, gParamReadMax);
    c<QPushButton>("btnReadCancel")->setEnabled(true);
    m_portJob->end();
}

bool SettingsPages::endPageJobFailed(const QString& error, const QString& breakDown) {
    endPageJob();
    if (!error.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, error);
        return true;
    }
    if (breakDown.isEmpty()) return false;
    showInfo(text(QStringLiteral("Lang_Word_BreakDown")) + " " + breakDown + " (ERRNO:20200303_100101)");
    return true;
}

// ---------------------------------------------------------------- read-all pass

void SettingsPages::btnGetClick() {
    // The pass holds the port from its first step, the model's query, on; it
    // is refused at once while a job (a pass too) holds it.
    if (!m_job->begin()) return;
    setPassButtons(false);
    ParamReadDone = 0;
    gParamReadCount = 0;
    // The panel at once, with Cancel; its bar counts once the pages are read.
    showJobPanel(true);
    // The chosen model (its printer query on a worker) and the connection
    // information; a failure of either does not stop Get.
    auto read = [this] {
        try {
            if (m_w.refreshConnectionInfo) m_w.refreshConnectionInfo();
        } catch (...) {
        }
        if (m_job->cancelled()) return m_job->abort();
        startReadPass();
    };
    if (!m_w.applySelectedModel) return read();
    try {
        m_w.applySelectedModel(m_job->portJob(), read);
    } catch (...) {
        read();
    }
}

// The panel centred on the window, Cancel live.
void SettingsPages::showPassPanel() {
    QWidget* panel = c<QWidget>("pnlReading");
    QWidget* window = m_w.window;
    c<QPushButton>("btnReadCancel")->setEnabled(true);
    panel->move((window->width() - panel->width()) / 2, (window->height() - panel->height()) / 2 - 50);
    panel->show();
    panel->raise();
}

void SettingsPages::startReadPass() {
    WriteDebugLog(QString());
    if (m_devData) m_devData->Init();
    setPassButtons(false);
    ParamReadDone = 0;
    // The bar counts up to 60 fields for good once a long-read model was read.
    const SettingsContext ctx = Context();
    if (ctx.in(QStringLiteral("LongRead"))) gParamReadMax = 60;
    auto* bar = c<QProgressBar>("pgbReading");
    bar->setRange(0, gParamReadMax);
    bar->setValue(0);
    gParamReadCount = 0;
    // The panel, centred on the window, and the reading thread.
    showPassPanel();
    m_progress->start();
    ReadAllJob::Setup setup;
    setup.context = ctx;
    setup.pages = m_pages.readOrder();
    setup.fillSpeeds = [this](const SettingsContext& c) { FillPrintSpeedList(c); };
    if (m_job->start(std::move(setup))) return;
    // Nothing was read (the port was taken meanwhile: its box is shown).
    m_job->abort();
}

void SettingsPages::btnReadCancelClick() {
    if (m_job->running())
        m_job->cancel();
    else
        m_portJob->cancel();
}

// ---------------------------------------------------------------- write-all pass and groups

namespace {

// Unlock, save and reset of the passes, by the model's keys and lists.
bool needsUnlock(const SettingsContext& c) {
    return (c.has(QString::fromLatin1(FTNNo_DO_unlock_para__01_IsY)) || c.in(SpRole::ParameterUnlock) ||
            c.generation == 1) &&
           c.access == 0;
}

bool needsSave(const SettingsContext& c) {
    return c.has(QString::fromLatin1(FTNNo_DO_DO_save_param_zone__01_IsY)) || c.in(SpRole::ParameterUnlock) ||
           c.generation == 1;
}

} // namespace

// What a write (the whole pass or one group) carries from stage to stage.
struct SettingsPages::WriteRun {
    int group = 0; // 0: the whole pass
    // The opening stage.
    QString openError;
    bool opened = false;
    bool answered = true;
    bool noGeneration = false;
    QString dpiText;
    // Built on the window's thread from the pages.
    SettingsContext ctx;
    WirePlan unlock;
    std::vector<std::pair<QString, WirePlan>> pages; // tab caption, its frames
    QString unlockCaption, saveCaption, resetCaption;
    // The writing stage.
    WriteTally written;
};

void SettingsPages::WriteAllPages() {
    // Refused at once while a job (the read pass too) holds the port.
    if (RefuseWhilePortHeld()) return;
    // The checks, before the port is asked for.
    if (!ValidateParamsBeforeSet()) return;
    startWrite(0);
}

void SettingsPages::SetParam(int group) {
    if (RefuseWhilePortHeld()) return;
    const SettingsPage* page = m_pages.group(group);
    if (!page) return;
    // The checks that belong to the page, before anything is sent.
    static const unsigned checks[] = {0,
                                      MainPageChecks,
                                      Page2Checks,
                                      ZplChecks,
                                      DplChecks,
                                      0,
                                      BluetoothChecks,
                                      SwitchChecks | AddressChecks,
                                      0,
                                      SwitchChecks | WifiKeyChecks,
                                      0};
    const unsigned wanted = withoutUnwrittenPages(checks[group], true);
    if (wanted && !validate(wanted)) return;
    if (!textsFitCodePage(group)) return;
    startWrite(group);
}

void SettingsPages::startWrite(int group) {
    if (!m_portJob->begin()) return;
    showJobPanel(true);
    auto run = std::make_shared<WriteRun>();
    run->group = group;
    // On the worker: the port, then generation and resolution afresh.
    m_portJob->run(
        QStringLiteral("20240801_460201"),
        [run, refresh = m_w.refreshProtocolGenAndDpi](const PortStage& stage) {
            if (!OpenCurrentPortEx(run->openError, false)) return;
            run->opened = true;
            run->answered = !refresh || refresh(run->dpiText);
            run->noGeneration = ProtocolGen == 0;
            if (run->noGeneration || stage.cancelled()) {
                ClosePort();
                run->opened = false;
            }
        },
        [this, run] { writePages(run); });
}

void SettingsPages::writePages(const std::shared_ptr<WriteRun>& run) {
    if (!run->dpiText.isEmpty() && m_w.showDpiText) m_w.showDpiText(run->dpiText);
    if (!run->opened) {
        endPageJob();
        if (!run->openError.isEmpty())
            ShowBox(MsgIcon::Error, gErrTitle, run->openError);
        else if (run->noGeneration)
            ShowBox(MsgIcon::Error, gErrTitle, text(QStringLiteral("FormDownloadFont_ErrIO")));
        return; // cancelled before anything was written: nothing to report
    }
    // What goes out (unlock and pages), taken from the pages now, with the generation just learnt.
    const SettingsContext ctx = Context();
    run->ctx = ctx;
    if (run->group == 0) {
        for (const SettingsPage* page : m_pages.writeOrder())
            if (page->write && page->inWritePass(ctx))
                run->pages.emplace_back(tabCaption(page->tab), page->write());
    } else if (const SettingsPage* page = m_pages.group(run->group)) {
        if (page->write && page->groupWrites(ctx))
            run->pages.emplace_back(tabCaption(page->tab), page->write());
    }
    // A Set that would send no field says so and sends nothing, not even the restart.
    bool anyFrame = false;
    for (const auto& [tab, plan] : run->pages)
        anyFrame = anyFrame || !plan.empty();
    if (!anyFrame) {
        m_portJob->run(
            QStringLiteral("20240801_460208"), [](const PortStage&) { ClosePort(); },
            [this] {
                endPageJob();
                showInfo(text(QStringLiteral("Lang_Set_NothingToSend")));
            });
        return;
    }
    // The steps around the pages are named by what they are, should the link go at one of them.
    run->unlockCaption = text(QStringLiteral("Lang_Set_StepUnlock"));
    run->saveCaption = text(QStringLiteral("Lang_Set_StepSave"));
    run->resetCaption = text(QStringLiteral("Lang_Set_StepRestart"));
    if (needsUnlock(ctx)) PlanDo(run->unlock, KeyCmdParts().UnlockPara, run->unlockCaption);
    // A write is not broken off half way: the printer would keep half a setting.
    c<QPushButton>("btnReadCancel")->setEnabled(false);
    m_portJob->run(
        QStringLiteral("20240801_460202"),
        [run](const PortStage&) {
            const SettingsContext& c = run->ctx;
            // One tally through unlock, pages, save and restart: after a lost
            // link nothing more goes out, and the field it was lost at is named.
            WriteTally& written = run->written;
            SendWirePlan(run->unlock, written);
            for (const auto& [tab, plan] : run->pages)
                SendWirePlan(plan, written);
            // Save, and the drain after it where the model wants one.
            if (needsSave(c)) {
                WirePlan plan;
                PlanDo(plan, KeyCmdParts().SaveParamZone, run->saveCaption);
                SendWirePlan(plan, written);
            }
            if (c.has(QString::fromLatin1(FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY)) &&
                !written.linkLost())
                DrainInput();
            // Reset, then the reply a key printer leaves.
            WirePlan reset;
            PlanDo(reset, CmdWord("reset_printer"), run->resetCaption);
            SendWirePlan(reset, written);
            QThread::msleep(10);
            if (c.generation == 1 && !written.linkLost()) DrainPrinterReply();
            ClosePort();
        },
        [this, run] {
            endPageJob();
            finishWrite(*run);
        });
}

QString SettingsPages::writeReport(const WriteTally& tally) const {
    QStringList lines;
    const QString err = text(QStringLiteral("_Err_WriteData"));
    for (const QString& caption : tally.refusedFields())
        lines << caption + QStringLiteral(": ") + err;
    if (tally.linkLost()) {
        lines << FormatLangText(text(QStringLiteral("Lang_Set_LinkLostAt")), {tally.lostAt()});
        if (!tally.linkReason().isEmpty()) lines << tally.linkReason();
    }
    return lines.join(QStringLiteral("\r\n"));
}

void SettingsPages::finishWrite(const WriteRun& run) {
    const SettingsContext& ctx = run.ctx;
    // Default settings in factory mode, not for the serial-number model. When
    // they could not be stored, their box has said so: no success follows it.
    bool stored = true;
    if (ctx.factory && !ctx.in(SpRole::SerialNumber)) {
        QString display, base;
        if (m_w.curModelNames) m_w.curModelNames(display, base);
        stored = SaveDefaultSettings(display);
    }
    // Success only when every field and step went out, to a printer that answered before them.
    if (run.written.clean() && run.answered) {
        if (!stored) return;
        QString message = text(QStringLiteral("msgSSC"));
        if (!ctx.has(QString::fromLatin1(FTNNo_SetSuccTipType1)))
            message += QStringLiteral("\r\n") + text(QStringLiteral("msgSRP"));
        if (gGlobalVar) gGlobalVar->ShowMessageForm(message, 113, 396);
        return;
    }
    // What failed, and only that: a late answer before the writes is no failed send.
    QString report = writeReport(run.written);
    if (!run.answered) {
        QStringList lines{text(QStringLiteral("Lang_Set_NoAnswerFirst"))};
        if (!run.written.linkLost())
            lines << text(run.written.clean() ? QStringLiteral("Lang_Set_AllSent")
                                              : QStringLiteral("Lang_Set_OthersSent"));
        if (!report.isEmpty()) lines.prepend(report);
        report = lines.join(QStringLiteral("\r\n"));
    }
    ShowBox(MsgIcon::Error, gErrTitle, report);
}

// What a group read carries from stage to stage.
struct SettingsPages::GroupRead {
    QString error;
    bool opened = false;
    QString dpiText;
    bool read = false;
    PageRead page;
};

void SettingsPages::readParam(int group) {
    const SettingsPage* page = m_pages.group(group);
    if (!page) return;
    if (!m_portJob->begin()) return;
    // The panel first: the window stays live, and Cancel reaches the job.
    showJobPanel(true);
    ClearParamReadFailures();
    auto run = std::make_shared<GroupRead>();
    const bool detectAgain = group == 2 || group == 6 || group == 7 || group == 10;
    // On the worker: the port, generation and resolution, and for some groups the generation again.
    m_portJob->run(
        QStringLiteral("20240801_460203"),
        [run, detectAgain, refresh = m_w.refreshProtocolGenAndDpi,
         detect = m_w.detectProtocolGen](const PortStage& stage) {
            if (!OpenCurrentPortEx(run->error, false)) return;
            run->opened = true;
            if (refresh) refresh(run->dpiText);
            if (detectAgain && detect && !stage.cancelled()) detect();
        },
        [this, run, page, group, detectAgain] {
            if (!run->dpiText.isEmpty() && m_w.showDpiText) m_w.showDpiText(run->dpiText);
            if (!run->opened) {
                endPageJob();
                ShowBox(MsgIcon::Error, gErrTitle, run->error);
                return;
            }
            auto read = [this, run, page, group] { readGroupPage(run, page, group); };
            // The other groups apply the chosen model; its printer query is a stage of this job.
            if (detectAgain || !m_w.applySelectedModel || m_portJob->cancelled()) return read();
            try {
                m_w.applySelectedModel(m_portJob, read);
            } catch (...) {
                read();
            }
        });
}

void SettingsPages::readGroupPage(const std::shared_ptr<GroupRead>& run, const SettingsPage* page,
                                  int group) {
    const SettingsContext ctx = Context();
    run->opened = false;
    m_portJob->run(
        QStringLiteral("20240801_460204"),
        [this, run, page, group, ctx](const PortStage& stage) {
            // The port is made sure of again (the model's query closed it).
            if (stage.cancelled()) {
                ClosePort();
                return;
            }
            if (!OpenCurrentPortEx(run->error, false)) return;
            run->opened = true;
            PortSession port; // closed on every way out
            if (group == 1) FillPrintSpeedList(ctx);
            if (!page->read || !page->groupReads(ctx)) return;
            ReadTally tally(ctx.text(QStringLiteral("_Err_ReadData")), stage.stopFlag());
            tally.lookForLateAnswers(ctx.text(QStringLiteral("Lang_Read_Late")), kLateAnswerLookMs);
            run->page = page->read(ctx, tally);
            if (run->page.apply) stage.post(run->page.apply);
            run->read = !stage.cancelled();
        },
        [this, run, page] {
            endPageJob();
            if (!run->error.isEmpty()) {
                ShowBox(MsgIcon::Error, gErrTitle, run->error);
                return;
            }
            // A cancelled read shows no box; the fields read so far stay.
            if (!run->read || run->page.result != 0) return;
            if (page->groupShowsFailures) ShowBox(MsgIcon::Error, gErrTitle, ParamReadReport(Context()));
        });
}

// ---------------------------------------------------------------- serial number

WirePlan SettingsPages::SerialNoPlan() const {
    const SettingsContext ctx = Context();
    if (!ctx.listHas(SpRole::SerialNumber, ctx.comboText)) return {};
    const QString sn = c<QLineEdit>("txtSN")->text();
    if (sn.isEmpty()) return {};
    WirePlan plan;
    PlanSetVal(plan, ctx.caption(QStringLiteral("lblSN")), "serial_no", sn);
    return plan;
}
