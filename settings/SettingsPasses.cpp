// The settings pages' passes: the read-all pass (on its thread), the write-all
// pass and the groups' Read and Set buttons (on the window's thread).
#include "settings/SettingsPages.h"

#include "app/MainWindowContext.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "settings/Emulation.h"
#include "settings/MainPage.h"
#include "settings/PageContract.h"
#include "settings/ReadAllJob.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

namespace {

// The port of a write or group operation is closed on every way out.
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
    m_pages.installWriter("main", [this](WriteTally& t) { WriteMainPage(t); });
    m_pages.installReader("codepage", [this](const SettingsContext& c, ReadTally& t) {
        const CodePageValues v = ReadCodePageValues(c, c.codePageRead, t);
        return PageRead{v.result, {}, [this, v] { ApplyCodePageValues(v); }};
    });
    m_pages.installWriter("codepage", [this](WriteTally& t) { WriteCodePage(t); });
    m_pages.installReader("serialno", [this](const SettingsContext& ctx, ReadTally&) {
        PageRead r;
        if (!ctx.in(SpRole::SerialNumber)) return r;
        QString answer;
        int count = 0;
        GetValLogged(CmdWord("serial_no"), answer, count);
        if (!answer.isEmpty()) r.apply = [this, answer] { c<QLineEdit>("txtSN")->setText(answer); };
        return r;
    });
    m_pages.installWriter("serialno", [this](WriteTally& t) { WriteSerialNo(t); });
    m_pages.installReader("page2",
                          [this](const SettingsContext& c, ReadTally& t) { return readPage2(c, t); });
    m_pages.installWriter("page2", [this](WriteTally& t) { WritePage2(t); });
    m_pages.installReader("zpl", [this](const SettingsContext& c, ReadTally& t) { return readZpl(c, t); });
    m_pages.installWriter("zpl", [this](WriteTally& t) { WriteZplPage(t); });
    m_pages.installReader("dpl", [this](const SettingsContext& c, ReadTally& t) { return readDpl(c, t); });
    m_pages.installWriter("dpl", [this](WriteTally& t) { WriteDplPage(t); });
    installInterfacePages();
    m_pages.installReader("wifi", [this](const SettingsContext& c, ReadTally& t) { return readWifi(c, t); });
    m_pages.installWriter("wifi", [this](WriteTally& t) { WriteWifiPage(t); });

    m_progress = new QTimer(this);
    m_progress->setInterval(100);
    connect(m_progress, &QTimer::timeout, this,
            [this] { c<QProgressBar>("pgbReading")->setValue(gParamReadCount.load()); });
    m_job = new ReadAllJob(this);
    connect(m_job, &ReadAllJob::finished, this, [this] {
        // 16. The panel stays a second longer, then everything comes back.
        ParamReadDone = -1;
        QTimer::singleShot(1000, this, [this] {
            if (ParamReadDone == 0) return; // a new pass has begun meanwhile
            m_progress->stop();
            c<QWidget>("pnlReading")->hide();
            setPassButtons(true);
        });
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

void SettingsPages::StopPasses() {
    if (m_job) m_job->stop();
}

QString SettingsPages::tabCaption(const QString& tab) const {
    auto* tabs = m_w.find<QTabWidget>(QStringLiteral("stbSS"));
    QWidget* page = m_w.find<QWidget>(tab);
    const int i = tabs && page ? tabs->indexOf(page) : -1;
    return i >= 0 ? tabs->tabText(i) : tab;
}

// ---------------------------------------------------------------- read-all pass

void SettingsPages::btnGetClick() {
    if (ReadPassRunning()) return;
    // A download holds the port: one box now, not one from every step that would open it.
    QString busy;
    if (RefusePortOpen(busy, true)) return;
    // 1. The chosen model and the connection information; a failure does not stop Get.
    try {
        if (m_w.applySelectedModel) m_w.applySelectedModel();
        if (m_w.refreshConnectionInfo) m_w.refreshConnectionInfo();
    } catch (...) {
    }
    // 2.-4.
    WriteDebugLog(QString());
    if (m_devData) m_devData->Init();
    setPassButtons(false);
    ParamReadDone = 0;
    // 5.
    const SettingsContext ctx = Context();
    if (ctx.in(QStringLiteral("LongRead"))) gParamReadMax = 60;
    auto* bar = c<QProgressBar>("pgbReading");
    bar->setMaximum(gParamReadMax);
    bar->setValue(0);
    gParamReadCount = 0;
    // 6. The panel, centred on the window, and the reading thread.
    QWidget* panel = c<QWidget>("pnlReading");
    QWidget* window = m_w.window;
    panel->move((window->width() - panel->width()) / 2, (window->height() - panel->height()) / 2 - 50);
    panel->show();
    panel->raise();
    m_progress->start();
    ReadAllJob::Setup setup;
    setup.context = ctx;
    setup.pages = m_pages.readOrder();
    setup.fillSpeeds = [this](const SettingsContext& c) { FillPrintSpeedList(c); };
    m_job->start(std::move(setup));
}

void SettingsPages::btnReadCancelClick() {
    m_job->cancel();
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

std::optional<SettingsContext> SettingsPages::beginWrite(WriteTally& tally) {
    const bool answered = !m_w.refreshProtocolGenAndDpi || m_w.refreshProtocolGenAndDpi();
    if (ProtocolGen == 0) {
        ShowBox(MsgIcon::Error, gErrTitle, text(QStringLiteral("FormDownloadFont_ErrIO")));
        return std::nullopt;
    }
    // Writes get no answer: a printer that did not answer the query just
    // before them cannot be said to have taken them. They still go out.
    m_writeUnanswered = !answered;
    SettingsContext ctx = Context();
    if (needsUnlock(ctx)) {
        WirePlan unlock;
        PlanDo(unlock, KeyCmdParts().UnlockPara);
        SendWirePlan(unlock, tally);
    }
    return ctx;
}

void SettingsPages::WriteAllPages() {
    if (ReadPassRunning()) return;
    // 1., 2.
    if (!ValidateParamsBeforeSet()) return;
    if (!OpenCurrentPortChecked()) return;
    PortSession port;
    // 3. to 5.
    WriteTally tally;
    const std::optional<SettingsContext> opened = beginWrite(tally);
    if (!opened) return;
    const SettingsContext& ctx = *opened;
    // 6. The writers in their order; after a lost link the pages left are named.
    QStringList notWritten;
    for (const SettingsPage* page : m_pages.writeOrder()) {
        if (!page->write || !page->inWritePass(ctx)) continue;
        if (tally.linkLost()) {
            notWritten << tabCaption(page->tab);
            continue;
        }
        page->write(tally);
    }
    finishWrite(ctx, tally, notWritten);
}

void SettingsPages::finishWrite(const SettingsContext& ctx, const WriteTally& written,
                                const QStringList& pagesNotWritten) {
    WriteTally tally = written;
    // 7., 8.
    bool saveFailed = false;
    if (needsSave(ctx) && !tally.linkLost()) {
        WriteTally save;
        WirePlan plan;
        PlanDo(plan, KeyCmdParts().SaveParamZone);
        SendWirePlan(plan, save);
        saveFailed = !save.clean();
        if (saveFailed) tally.sendFailed(QString());
    }
    if (ctx.has(QString::fromLatin1(FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY))) DrainInput();
    // 9. Default settings in factory mode, not for the serial-number model.
    if (ctx.factory && !ctx.in(SpRole::SerialNumber)) {
        QString display, base;
        if (m_w.curModelNames) m_w.curModelNames(display, base);
        SaveDefaultSettings(display);
    }
    // 10.
    bool resetFailed = false;
    if (!tally.linkLost()) {
        WriteTally reset;
        WirePlan plan;
        PlanDo(plan, CmdWord("reset_printer"));
        SendWirePlan(plan, reset);
        resetFailed = !reset.clean();
    }
    QThread::msleep(10);
    if (ctx.generation == 1) DrainPrinterReply();
    ClosePort();
    // 11. Success only when every field and step went out.
    const QString err = text(QStringLiteral("_Err_WriteData"));
    if (written.clean() && pagesNotWritten.isEmpty() && !saveFailed && !resetFailed && !m_writeUnanswered) {
        QString message = text(QStringLiteral("msgSSC"));
        if (!ctx.has(QString::fromLatin1(FTNNo_SetSuccTipType1)))
            message += QStringLiteral("\r\n") + text(QStringLiteral("msgSRP"));
        if (gGlobalVar) gGlobalVar->ShowMessageForm(message, 113, 396);
        return;
    }
    QString report;
    for (const QString& caption : written.notWritten())
        report += caption + err + QStringLiteral("\r\n");
    for (const QString& page : pagesNotWritten)
        report += page + err + QStringLiteral("\r\n");
    if (saveFailed) report += err + QStringLiteral("\r\n");
    if (resetFailed || m_writeUnanswered) report += err + QStringLiteral("\r\n");
    ShowBox(MsgIcon::Error, gErrTitle, report);
}

void SettingsPages::SetParam(int group) {
    if (ReadPassRunning()) return;
    const SettingsPage* page = m_pages.group(group);
    if (!page) return;
    // The checks that belong to the page, before anything is sent.
    static const unsigned checks[] = {0,
                                      MainPageChecks,
                                      0,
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
    // 1., 2.
    if (!OpenCurrentPort()) return;
    PortSession port;
    // 3., 4.
    WriteTally tally;
    const std::optional<SettingsContext> opened = beginWrite(tally);
    if (!opened) return;
    const SettingsContext& ctx = *opened;
    QStringList notWritten;
    if (page->write && page->groupWrites(ctx)) {
        if (tally.linkLost())
            notWritten << tabCaption(page->tab);
        else
            page->write(tally);
    }
    // 5.
    finishWrite(ctx, tally, notWritten);
}

void SettingsPages::readParam(int group) {
    if (ReadPassRunning()) return;
    const SettingsPage* page = m_pages.group(group);
    if (!page) return;
    // 1., 2.
    if (!OpenCurrentPort()) return;
    if (m_w.refreshProtocolGenAndDpi) m_w.refreshProtocolGenAndDpi();
    // 3.
    QWidget* window = m_w.window;
    auto* busy = m_w.find<QLabel>(QStringLiteral("pnlWaiting"));
    if (gGlobalVar)
        gGlobalVar->ShowBusyPanel(window, busy, 430, text(QStringLiteral("Lang_Word_WaitReadPrtBasicInfo")));
    struct HideBusy {
        ~HideBusy() {
            if (gGlobalVar) gGlobalVar->HideBusyPanel();
        }
    } hide;
    gParamReadFailText.set({});
    // 4.
    if (group == 2 || group == 6 || group == 7 || group == 10) {
        if (m_w.detectProtocolGen) m_w.detectProtocolGen();
    } else if (m_w.applySelectedModel) {
        m_w.applySelectedModel();
    }
    // 5.
    QString error;
    if (!OpenCurrentPortEx(error, true)) return;
    PortSession port;
    // 6.
    const SettingsContext ctx = Context();
    if (group == 1) FillPrintSpeedList(ctx);
    if (!page->read || !page->groupReads(ctx)) return;
    ReadTally tally(ctx.text(QStringLiteral("_Err_ReadData")));
    PageRead r = page->read(ctx, tally);
    if (r.apply) r.apply();
    if (r.result != 0) return;
    if (page->counts == SettingsPage::Counts::DebugBox && ctx.debug) {
        if (gGlobalVar) gGlobalVar->ShowTestError(r.description);
    } else if (page->groupShowsFailures) {
        ShowBox(MsgIcon::Error, gErrTitle, gParamReadFailText.get());
    }
}

// ---------------------------------------------------------------- serial number

void SettingsPages::ReadSerialNo() {
    const SettingsContext ctx = Context();
    ReadTally tally{QString()};
    const SettingsPage* page = m_pages.page(QStringLiteral("serialno"));
    PageRead r = page->read(ctx, tally);
    if (r.apply) r.apply();
}

void SettingsPages::WriteSerialNo(WriteTally& tally) {
    const SettingsContext ctx = Context();
    if (!ctx.listHas(SpRole::SerialNumber, ctx.comboText)) return;
    const QString sn = c<QLineEdit>("txtSN")->text();
    if (sn.isEmpty()) return;
    WirePlan plan;
    PlanSetVal(plan, ctx.caption(QStringLiteral("lblSN")), "serial_no", sn);
    SendWirePlan(plan, tally);
}
