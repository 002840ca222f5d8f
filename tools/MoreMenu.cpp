/*
 * Connects the More menu's actions to their handlers and carries out what they ask. A printer item
 * fetches the device object in the click itself, where a missing one throws, and then hands its
 * work to MoreMenu::run. That shows the busy panel and starts a job which, except for draining the
 * input, opens a port session of its own, talks to the device and posts any result text for
 * display. The remaining items open windows, edit the settings store or fill in test values
 * without calling run. The globals gGlobalVar and gQarnVar may be null, so the code tests them
 * before use.
 */
#include "tools/MoreMenu.h"

#include "app/FormByte2Str.h"
#include "app/MainWindowContext.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormSet_Bt_svcmask.h"
#include "tools/FormTestMain.h"
#include "tools/PortStarters.h"
#include "tools/ToolBusyPanel.h"
#include "tools/ToolForms.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <memory>

namespace {

// The shared settings object decides when there is one; without it the answer comes from
// IsDebugMode().
bool debugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

// Like debugMode, works without the shared settings object by falling back on the tool's own
// message box.
void info(const QString& text) {
    if (gGlobalVar)
        gGlobalVar->ShowInfo(text);
    else
        ShowToolInfo(text);
}

// Throws instead of returning null, so callers can use the reference unchecked. Call it in the
// click, before a job starts: the error then passes up through the guard that connectItem or
// SetNetSwitch put around the handler.
TDevPrt& device() {
    if (!gQarnVar || !gQarnVar->DevPrt) throw LablynError(gErrTexts.OpenPort);
    return *gQarnVar->DevPrt;
}

// One "do" through the device object on its own port, on the menu's worker:
// the pause, the port closed, then the message (a write that did not go out
// says so instead).
void deviceDo(MoreMenu* menu, const QByteArray& word, int pauseMs, const QString& doneText) {
    // The job gets the bare pointer, so the device object has to outlive it. The word and the text
    // are captured by value because the caller's references are gone once the click returns.
    TDevPrt* d = &device();
    menu->run([d, word, pauseMs, doneText](const PortStage& job) {
        ToolSession port(ToolSession::Kind::Device);
        if (!port.ok()) return;
        // SendDo reports success as 1. The result is only kept here, so that the pause and the
        // close happen whether or not the write went out, and a message appears after the port is
        // closed.
        const bool sent = d->SendDo(word, false) == 1;
        if (pauseMs > 0) ToolPause(pauseMs);
        port.close(true);
        // An empty doneText makes success silent, as for the printer restart and the disk format;
        // a failed write is told in either case.
        if (!sent)
            ShowWriteFailed();
        else if (!doneText.isEmpty())
            job.post([doneText] { info(doneText); });
    });
}

// A value read through the device object on its own port, on the menu's
// worker, shown after the prefix. A failed read shows nothing; it goes to the
// debug log.
void showDeviceValue(MoreMenu* menu, int (TDevPrt::*get)(bool, QString&), const QString& prefix,
                     const char* what) {
    // Only the pointer `what` is captured, not its characters, so callers must pass a string
    // literal or something else that outlives the job.
    TDevPrt* d = &device();
    menu->run([d, get, prefix, what](const PortStage& job) {
        QString value;
        // Starts as a failure value; only a getter result of 1 counts as an answer.
        int result = -1;
        {
            // The inner block ends the session's lifetime before the result is logged or posted,
            // so no message is handed over while this session still exists.
            ToolSession port(ToolSession::Kind::Device);
            // Ends without a log line: the entry below is for a port that opened but gave no
            // answer.
            if (!port.ok()) return;
            result = (d->*get)(false, value);
        }
        if (result != 1) {
            WriteDebugLog(QStringLiteral("More menu: no answer to the %1 read").arg(QLatin1String(what)));
            return;
        }
        // The text is put together here and moved into the posted call, which therefore needs
        // nothing from the job once it has ended.
        job.post([text = prefix + value] { info(text); });
    });
}

} // namespace

// The panel is built from w.window and w.find, so w must stay declared before m_busy in the class:
// members are initialised in declaration order.
MoreMenu::MoreMenu(MainWindowContext& context, QObject* parent)
    : QObject(parent), w(context),
      m_busy(new ToolBusyPanel(w.window, w.find<QLabel>(QStringLiteral("pnlWaiting")), ToolWorkJob(this),
                               this)) {
    connectItem("mitemResetPrinter", &MoreMenu::mitemResetPrinterClick);
    connectItem("mitemDownPaperRollKey", &MoreMenu::mitemDownPaperRollKeyClick);
    connectItem("mitemDownPaperRollKey_2", &MoreMenu::mitemDownPaperRollKey_2Click);
    connectItem("mitemDownCarbonBeltKey", &MoreMenu::mitemDownCarbonBeltKeyClick);
    connectItem("mitemDownCarbonBeltKey_2", &MoreMenu::mitemDownCarbonBeltKey_2Click);
    connectItem("mitemDownFonts_2", &MoreMenu::mitemDownFonts_2Click);
    connectItem("mitemDownFonts", &MoreMenu::mitemDownFontsClick);
    connectItem("mitemBt_enter_ota", &MoreMenu::mitemBt_enter_otaClick);
    connectItem("mitemBt_get_version", &MoreMenu::mitemBt_get_versionClick);
    connectItem("mitemBt_para_reset", &MoreMenu::mitemBt_para_resetClick);
    connectItem("mitembt_svcmask", &MoreMenu::mitembt_svcmaskClick);
    connectItem("mitemSet_bt_svcmask", &MoreMenu::mitemSet_bt_svcmaskClick);
    connectItem("mitemFrmTestMain", &MoreMenu::mitemFrmTestMainClick);
    connectItem("mitemGetPrtBasName", &MoreMenu::mitemGetPrtBasNameClick);
    connectItem("mitemSetDefPrt", &MoreMenu::mitemSetDefPrtClick);
    connectItem("mitemFrmByte2Str", &MoreMenu::mitemFrmByte2StrClick);
    connectItem("mitemFs_fatfs_format_disk", &MoreMenu::mitemFs_fatfs_format_diskClick);
    connectItem("mitemMFWidth", &MoreMenu::mitemMFWidthClick);
    connectItem("mitemTestInputData", &MoreMenu::mitemTestInputDataClick);
    connectItem("mitemClearReadBuffer_1", &MoreMenu::mitemClearReadBuffer_1Click);
    connectItem("mitemPaperWidth", &MoreMenu::mitemPaperWidthClick);
    connectItem("mitemNetSwitchGet", &MoreMenu::mitemNetSwitchGetClick);
    connectItem("mitemNetSwitchSetOn", &MoreMenu::mitemNetSwitchSetOnClick);
    connectItem("mitemNetSwitchSetOff", &MoreMenu::mitemNetSwitchSetOffClick);
    connectItem("mitemWSwitchGet", &MoreMenu::mitemWSwitchGetClick);
    connectItem("mitemWKeyRequireGet", &MoreMenu::mitemWKeyRequireGetClick);
    // The items that speak to the printer are greyed while any job holds the port.
    auto* starters = new PortStarters(this);
    // These are the items whose handlers reach run(). A new item that does so belongs in this list
    // as well, or it stays clickable while the port is held.
    for (const char* name :
         {"mitemResetPrinter", "mitemBt_enter_ota", "mitemBt_get_version", "mitemBt_para_reset",
          "mitembt_svcmask", "mitemFs_fatfs_format_disk", "mitemClearReadBuffer_1", "mitemPaperWidth",
          "mitemNetSwitchGet", "mitemNetSwitchSetOn", "mitemNetSwitchSetOff", "mitemWSwitchGet",
          "mitemWKeyRequireGet"})
        starters->add(w.find<QAction>(QString::fromLatin1(name)));
    // A dialog registered after the window was made lights its items up the
    // next time the menu opens.
    if (auto* more = w.find<QMenu>(QStringLiteral("PMenuMore")))
        connect(more, &QMenu::aboutToShow, this, [this] { UpdateDialogItems(); });
    // Sets the state for the start; without a PMenuMore menu this is the only update made from
    // here.
    UpdateDialogItems();
}

bool MoreMenu::run(std::function<void(const PortStage&)> work) {
    // Shown first: showing paints, and nothing may run in between once the port is held.
    m_busy->show(ToolText(QStringLiteral("Lang_Word_Waiting")));
    // The same panel is hidden from two places: by the callback given to the job, and below when
    // no job was started, since it was already shown by then.
    const bool started = RunToolWork(this, std::move(work), [this] { m_busy->hide(); });
    if (!started) m_busy->hide();
    return started;
}

// Binds one action to a member function through SlotGuard, so that an error thrown by a handler is
// met there with the item's place tag.
void MoreMenu::connectItem(const char* name, void (MoreMenu::*handler)()) {
    QAction* a = w.find<QAction>(QString::fromLatin1(name));
    // A menu without this action is accepted. The return comes before the count goes up, so a
    // missing item uses no number.
    if (!a) return;
    // The count is padded to two digits: the first item connected gets 20201104_120101, the tenth
    // 20201104_120110. The numbers follow the order of the connectItem calls, so inserting a call
    // or leaving out an action shifts the tags of those after it.
    const QString tag = QStringLiteral("20201104_1201%1").arg(++m_itemCount, 2, 10, QChar('0'));
    connect(a, &QAction::triggered, this,
            [this, handler, tag] { SlotGuard(tag, [&] { (this->*handler)(); }); });
}

// Can be called at any time and works both ways: an item is also disabled again if its window is
// no longer registered.
void MoreMenu::UpdateDialogItems() {
    const bool keys = DialogRegistered(QString::fromLatin1(kKeyDownloadDialog));
    // mitemDownFonts_2 belongs here because it opens the key download window in mode 1;
    // mitemDownFonts has a window of its own and is tested separately below.
    for (const char* name : {"mitemDownPaperRollKey", "mitemDownPaperRollKey_2", "mitemDownCarbonBeltKey",
                             "mitemDownCarbonBeltKey_2", "mitemDownFonts_2"})
        if (QAction* a = w.find<QAction>(QString::fromLatin1(name))) a->setEnabled(keys);
    if (QAction* a = w.find<QAction>(QStringLiteral("mitemDownFonts")))
        a->setEnabled(DialogRegistered(QString::fromLatin1(kFontDownloadDialog)));
}

// ---- printer restart and downloads ---------------------------------------------

void MoreMenu::mitemResetPrinterClick() {
    deviceDo(this, device().WResetPrinter, 0, QString());
}

// Creates a fresh window for each call, sets its mode and only then runs it. The unique_ptr
// deletes the window on return and also when the mode cannot be set and the error is thrown.
void MoreMenu::OpenKeyDownloadForm(int mode) {
    std::unique_ptr<QDialog> dialog(CreateRegisteredDialog(QString::fromLatin1(kKeyDownloadDialog)));
    // The items are disabled while the window is unregistered, so this covers a call that comes by
    // another way.
    if (!dialog) {
        WriteDebugLog(QStringLiteral("More menu: the key download window is not in this build"));
        return;
    }
    // The window takes its mode through its invokable SetDownloadType(int).
    if (!QMetaObject::invokeMethod(dialog.get(), "SetDownloadType", Qt::DirectConnection, Q_ARG(int, mode)))
        throw LablynError(QStringLiteral("The key download window takes no download type."));
    notifier().execDialog(*dialog);
}

void MoreMenu::mitemDownFontsClick() {
    if (!RunRegisteredDialog(QString::fromLatin1(kFontDownloadDialog)))
        WriteDebugLog(QStringLiteral("More menu: the font download window is not in this build"));
}

// ---- Bluetooth -----------------------------------------------------------------

void MoreMenu::mitemBt_enter_otaClick() {
    // The port stays open for 100 ms after the word before it is closed; the parameter reset below
    // does the same.
    deviceDo(this, device().WBtEnterOta, 100, ToolText(QStringLiteral("Lang_EnterOTAUpdate")));
}

void MoreMenu::mitemBt_para_resetClick() {
    deviceDo(this, device().WBtParaReset, 100, ToolText(QStringLiteral("Lang_bt_ParaReseted")));
}

void MoreMenu::mitemBt_get_versionClick() {
    // The window's own message table comes first; no table, or an empty text in it, leads to
    // ToolText.
    QString prefix =
        w.messageTexts ? w.messageTexts->value(QStringLiteral("Lang_Word_bt_version")) : QString();
    if (prefix.isEmpty()) prefix = ToolText(QStringLiteral("Lang_Word_bt_version"));
    showDeviceValue(this, &TDevPrt::GetBtVersion, prefix, "Bluetooth version");
}

void MoreMenu::mitembt_svcmaskClick() {
    showDeviceValue(this, &TDevPrt::GetBtSvcMask,
                    ToolText(QStringLiteral("Lang_Word_svcmask")) +
                        ToolText(QStringLiteral("Lang_Word_Colon")),
                    "service mask");
}

void MoreMenu::mitemSet_bt_svcmaskClick() {
    ShowFormSetBtSvcmask();
}

// ---- Test submenu --------------------------------------------------------------

void MoreMenu::mitemFrmTestMainClick() {
    EnsureTestMainForm();
    // The form may still be null after the call above; the click then does nothing.
    if (gTestMainForm) gTestMainForm->show();
}

void MoreMenu::mitemGetPrtBasNameClick() {
    // curModelNames is a callback that may be unset; it fills both names through its reference
    // parameters.
    if (!debugMode() || !w.curModelNames) return;
    QString display, base;
    w.curModelNames(display, base);
    info("Test - PrtDefName:" + display + ",PrtBasName:" + base);
}

void MoreMenu::mitemSetDefPrtClick() {
    if (!gQarnVar) return;
    QString current, typed;
    // The stored name is read first so that the input box can offer it; a cancelled box leaves the
    // store as it was.
    gQarnVar->ReadPrtInfoStore(QStringLiteral("T1"), QStringLiteral("DefPrt"), current);
    if (!DebugWindows::AskText(QStringLiteral("Please Input ModelName"), QStringLiteral("ModelName:"),
                               current, typed))
        return;
    gQarnVar->WritePrtInfoStore(QStringLiteral("T1"), QStringLiteral("DefPrt"),
                                typed); // reports a failure itself
}

void MoreMenu::mitemFrmByte2StrClick() {
    if (!gQarnVar) return;
    // Made on the first click and kept in gQarnVar, so later clicks show the same window; raise()
    // brings it forward if it was already open behind others.
    if (!gQarnVar->DebugDialog) gQarnVar->DebugDialog = new TfrmByte2Str;
    gQarnVar->DebugDialog->show();
    gQarnVar->DebugDialog->raise();
}

void MoreMenu::mitemFs_fatfs_format_diskClick() {
    deviceDo(this, device().WFormatDisk, 0, QString());
}

void MoreMenu::mitemMFWidthClick() {
    DebugWindows::ShowMessageForm(QString::number(w.window ? w.window->width() : 0));
}

void MoreMenu::mitemTestInputDataClick() {
    if (!debugMode()) return;
    const struct {
        const char* prefix;
        const char* address;
    } rows[] = {{"txtWIP", "192.168.1.144"}, {"txtWSN", "255.255.255.0"}, {"txtWGate", "192.168.1.1"}};
    // Each address is spread over four edits numbered from 1: for txtWIP the first part goes to
    // txtWIP1 and the fourth to txtWIP4. The loop indexes four parts unchecked, so every address
    // in the table needs exactly three dots.
    for (const auto& row : rows) {
        const QStringList parts = QString::fromLatin1(row.address).split('.');
        for (int i = 0; i < 4; ++i)
            w.control<QLineEdit>(QString::fromLatin1(row.prefix) + QString::number(i + 1))->setText(parts[i]);
    }
}

// Goes through run() although it opens no session, so that the draining does not overlap another
// job on the port.
void MoreMenu::mitemClearReadBuffer_1Click() {
    // On the port as it is: nothing is opened for it.
    run([](const PortStage&) { DrainInput(); });
}

// With an empty prefix the box shows the bare value, as for the three switch and key reads below.
void MoreMenu::mitemPaperWidthClick() {
    showDeviceValue(this, &TDevPrt::GetPaperWidth, QString(), "paper width");
}

void MoreMenu::mitemNetSwitchGetClick() {
    showDeviceValue(this, &TDevPrt::GetEthSwitch, QString(), "Ethernet switch");
}

void MoreMenu::mitemWSwitchGetClick() {
    showDeviceValue(this, &TDevPrt::GetWlanSwitch, QString(), "Wi-Fi switch");
}

void MoreMenu::mitemWKeyRequireGetClick() {
    showDeviceValue(this, &TDevPrt::GetWlanKeyRequire, QString(), "Wi-Fi key requirement");
}

// Writes the Ethernet switch and then restarts the printer in one job. There are two guards
// because the outer one covers only the click, up to the start of the job; errors inside the job
// are thrown later and need the inner one.
void MoreMenu::SetNetSwitch(bool on) {
    ToolGuard(
        QStringLiteral("20191121_180401"),
        [this, on] {
            TDevPrt* d = &device();
            // Read once in the click and captured, so the job keeps to one protocol from start to
            // end.
            const bool keys = TDevPrt::UsesKeyProtocol();
            run([d, on, keys](const PortStage& job) {
                // A failure is told in an information box with the place tag, as the menu's own.
                ToolGuard(
                    QStringLiteral("20191121_180401"),
                    [&] {
                        ToolSession port(ToolSession::Kind::Device);
                        if (!port.ok()) return;
                        // The two setters report success differently, SetEthSwitch with 1 and
                        // SetVal with 0; both are brought to this one flag.
                        bool written = false;
                        if (keys) {
                            // The key takes the number; the switch words are text-protocol words.
                            written =
                                d->SetEthSwitch(false, on ? QStringLiteral("1") : QStringLiteral("0")) == 1;
                        } else {
                            // The same frame as the typed setter's, with the write's result kept.
                            written = d->SetVal(d->EthSwitchWord(),
                                                on ? QStringLiteral("on") : QStringLiteral("off")) == 0;
                        }
                        // A failed switch write leaves here, so the printer is not restarted for a
                        // setting that did not go out.
                        if (!written) throw LablynError(gErrTexts.WriteData);
                        // Success is posted only after the restart word has gone out too; it means
                        // that both writes were sent, not that the printer confirmed the new
                        // state.
                        if (d->SendDo(d->WResetPrinter, false) != 1) throw LablynError(gErrTexts.WriteData);
                        job.post([] { info(SuccessText()); });
                        port.close(true);
                    },
                    true);
            });
        },
        true);
}

// ---- handlers bound to no control --------------------------------------------------
