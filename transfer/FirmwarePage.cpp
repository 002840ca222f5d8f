/*
 * Drives the firmware group and the environment image of the main window. A click on the download
 * button goes to the type-1 update thread or to startFirmware, which may first read the printer's
 * version on m_task; sendFirmware then asks the user if needed, has BuildFirmwareJob describe the
 * transfer and hands it to m_xfer. The environment image is built here and sent by its own thread.
 * These transfers lock the window before they start, and the handler of their end unlocks it; a
 * start that fails has to unlock it on the spot. m_xferActive and m_dfu's running state decide
 * whether the download button starts or cancels.
 */
#include "transfer/FirmwarePage.h"
#include "transfer/TransferStarters.h"

#include "app/FirmwareVersion.h"
#include "app/MainWindowContext.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/XferPackets.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/FirmwareFormats.h"
#include "transfer/OpenDialog.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Without gQarnVar the model comes from gFtnModel, so the model lists can still be consulted.
QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : gFtnModel.get();
}

bool inList(const char* role, const QString& model) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

// Looks at direct children only, so a control of the same name deeper in the group is not picked
// up. Throwing makes the constructor fail with a clear text instead of leaving a null pointer for
// a later click.
template <class T> T* childOf(QWidget* parent, const char* name) {
    T* c = parent->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!c) throw LablynError(QStringLiteral("The firmware group has no control \"%1\".").arg(name));
    return c;
}

// Rounds up, so that a small file does not show as 0: 1 and 1024 bytes give 1, 1025 gives 2.
// Kilobytes also keep large sizes within the int a progress bar takes.
int kb(qint64 bytes) {
    return int((bytes + 1023) / 1024);
}

// Reads the first four bytes, lowest first: 00 20 00 00 gives 8192. The caller must make sure that
// there are four.
uint32_t le32(const QByteArray& b) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[i]);
    return v;
}

// Hides the firmware group's own controls while the OTA frame covers them.
class FrameWatch : public QObject {
public:
    FrameWatch(QObject* parent, std::function<void(bool)> shown)
        : QObject(parent), m_shown(std::move(shown)) {}
    // The ToParent events come when the frame itself is shown or hidden, even while its parent is
    // not visible, so the group's controls are right before the page is opened. The event is
    // passed on, not swallowed.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ShowToParent) m_shown(true);
        if (e->type() == QEvent::HideToParent) m_shown(false);
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void(bool)> m_shown;
};

} // namespace

// The controls are fetched before the signals are connected, since the handlers use them without
// testing for null.
FirmwarePage::FirmwarePage(const MainWindowContext& w, QObject* owner)
    : QObject(owner), m_task(new PortTask(this)) {
    c.window = w.window;
    c.tlbUtility = w.control<QWidget>("tlbUtility");
    c.pnlUtility = w.control<QWidget>("pnlUtility");
    c.pnlPrinter = w.control<QWidget>("pnlPrinter");
    c.grpDownloadEnvVar = w.control<QWidget>("grpDownloadEnvVar");
    c.grpDownScreenFile = w.control<QWidget>("grpDownScreenFile");
    c.btnSwtToTstPgm = w.control<QWidget>("btnSwtToTstPgm");
    c.grpDownDFU = w.control<QWidget>("grpDownDFU");
    c.txtFileName = childOf<QLineEdit>(c.grpDownDFU, "txtFileName");
    c.btnSF = childOf<QPushButton>(c.grpDownDFU, "btnSF");
    c.btnDownload = childOf<QPushButton>(c.grpDownDFU, "btnDownload");
    c.proDFU = childOf<QProgressBar>(c.grpDownDFU, "proDFU");
    c.lblProgressInfo = childOf<QLabel>(c.grpDownDFU, "lblProgressInfo");
    c.Button49 = childOf<QPushButton>(c.grpDownDFU, "Button49");
    c.Button42 = childOf<QPushButton>(c.grpDownDFU, "Button42");
    c.cmbEnvVar = childOf<QComboBox>(c.grpDownloadEnvVar, "cmbEnvVar");
    c.btnEnvVar = childOf<QPushButton>(c.grpDownloadEnvVar, "btnEnvVar");
    c.Timer4 = w.control<QTimer>("Timer4");

    // While any job holds the port the starters are greyed; the running transfer's button cancels it.
    m_starters = new TransferStarters(this, [this](QWidget* w) {
        return w == m_task->cancelButton() ||
               (w == c.btnDownload && (m_xferActive || (m_dfu && m_dfu->Running())));
    });
    m_starters->add({c.btnDownload, c.Button49, c.btnEnvVar, c.btnSwtToTstPgm});
    // Wraps a click handler. A click that m_task takes as its own cancel stops there; without that
    // test the same click would go on to start new work. The tag is handed to SlotGuard with the
    // handler.
    auto guarded = [this](QPushButton* b, const char* tag, void (FirmwarePage::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, b, tag, fn] {
            if (m_task->cancelledBy(b)) return;
            SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); });
        });
    };
    guarded(c.btnSF, "20190916_183901", &FirmwarePage::btnSFClick);
    guarded(c.btnDownload, "20190916_184001", &FirmwarePage::btnDownloadClick);
    guarded(c.Button49, "20190916_184101", &FirmwarePage::Button49Click);
    guarded(c.Button42, "20190916_184201", &FirmwarePage::Button42Click);
    guarded(c.btnEnvVar, "20190913_162101", &FirmwarePage::btnEnvVarClick);
    // The control is held as a plain QWidget because it is mostly just enabled and disabled; it
    // gets a click handler only if it really is a push button.
    if (auto* b = qobject_cast<QPushButton*>(c.btnSwtToTstPgm))
        guarded(b, "20200601_142101", &FirmwarePage::btnSwtToTstPgmClick);
    connect(c.Timer4, &QTimer::timeout, this,
            [this] { SlotGuard("20190916_184301", [this] { Timer4Timer(); }); });
    connect(&m_xfer, &TransferWorker::progress, this,
            [this](qint64 bytes, qint64 total, int, double, int) { onXferProgress(bytes, total); });
    connect(&m_xfer, &TransferWorker::finished, this, [this](TransferOutcome o, const QString& m) {
        SlotGuard("20190916_184401", [&] { onXferFinished(o, m); });
    });
}

FirmwarePage::~FirmwarePage() {
    // The window's controls go with the window: nothing more is shown.
    disconnect(&m_xfer, nullptr, this, nullptr);
    m_xfer.Cancel();
    // Deleted by hand although it is a child of this object: QObject would delete it only after
    // the members of this class are gone, and its callbacks use them.
    delete m_task;
    for (FirmwareThread* t : std::initializer_list<FirmwareThread*>{m_dfu, m_env})
        if (t) {
            // Cut off first, so that a signal sent while the thread object is being deleted cannot
            // reach a half-destroyed page.
            disconnect(t, nullptr, this, nullptr);
            delete t;
        }
}

// The flag is shared because both functions passed to start() may run after this method has
// returned: the first writes it, the second reads it to choose the box. A result of -1 from the
// sender counts as failure.
void FirmwarePage::btnSwtToTstPgmClick() {
    if (RefuseWhilePortHeld()) return;
    // The printer restarts into its test program: the port is left as the sender left it.
    auto sent = std::make_shared<bool>(false);
    m_task->setView(nullptr);
    m_task->start([sent](const PortStage&) { *sent = SendDoLogged(CmdWord("switch_test")) != -1; },
                  [sent] {
                      if (*sent)
                          ShowBox(MsgIcon::Information, gMsgTitle, CurrentLangText("msgSRP"));
                      else
                          ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_Err_WriteData"));
                  });
}

// The port task goes first because the completion it holds can start m_xfer; in the opposite order
// a transfer could begin after m_xfer had already been stopped.
void FirmwarePage::StopAll() {
    m_task->stopAndWait();
    m_xfer.StopAndWait();
    StopDfuType1Thread();
    if (m_env) m_env->StopThread();
}

// Null without gQarnVar; the code that starts a thread tests for it before Start().
TDevPrt* FirmwarePage::device() const {
    return gQarnVar ? gQarnVar->DevPrt : nullptr;
}

FirmwareProgressView FirmwarePage::view() const {
    return {c.lblProgressInfo, c.proDFU};
}

// Covers the three transfers but not m_task, so a version read in progress does not count here.
bool FirmwarePage::Running() const {
    return m_xferActive || (m_dfu && m_dfu->Running()) || (m_env && m_env->Running());
}

// The caption also tells what a click does, so a change of language must keep the cancel text
// while a firmware transfer runs.
void FirmwarePage::ApplyLanguage() {
    const bool firmware = m_xferActive || (m_dfu && m_dfu->Running());
    c.btnDownload->setText(firmware ? CurrentLangText("msgCC") : CurrentLangText("msgDFU"));
}

// ---- the firmware group ----

void FirmwarePage::btnSFClick() {
    if (!dlgOpen) { // the window's shared open dialog, made on first use
        dlgOpen = c.window->findChild<QFileDialog*>(QStringLiteral("dlgOpen"), Qt::FindDirectChildrenOnly);
        if (!dlgOpen) dlgOpen = new QFileDialog(c.window);
        dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    }
    // An empty path leaves the earlier choice and the progress display untouched.
    const QString path =
        RunOpenDialog(*dlgOpen, QStringLiteral("*.zip;*.ext4;*.img;*.bin|*.zip;*.ext4;*.img;*.bin|"));
    if (path.isEmpty()) return;
    c.txtFileName->setText(QDir::toNativeSeparators(path));
    c.proDFU->hide();
    c.lblProgressInfo->hide();
    c.btnDownload->setEnabled(true);
}

// Start and cancel in one. Type-1 models branch off first, because StartDfuType1 has its own way
// of telling a start from a cancel.
void FirmwarePage::btnDownloadClick() {
    const QString model = currentModel();
    if (FtnIsSupportedByModel(FTNNo_DownloadDFUType1, model) || inList("DfuType1", model)) {
        StartDfuType1();
        return;
    }
    c.btnDownload->setCursor(Qt::WaitCursor);
    // Takes the wait cursor off the button on every way out, including an exception.
    struct Restore {
        QPushButton* b;
        ~Restore() { b->unsetCursor(); }
    } restore{c.btnDownload};
    WriteDebugLog(QString());
    WriteDebugLog(QStringLiteral("Action:btnDownloadClick,Step:...,Res:..."));
    // The window stays locked at this point; onXferFinished unlocks it when the worker reports its
    // end.
    if (m_xferActive) {
        FirmwareAbort = -1;
        c.btnDownload->setText(CurrentLangText("msgDFU"));
        m_xfer.Cancel(); // the sender hears it between the pieces of its write; the port is closed then
        return;
    }
    startFirmware(QDir::fromNativeSeparators(c.txtFileName->text().trimmed()));
}

// Models outside the "VersionCheck" list go straight to sendFirmware with `checked` false, which
// skips the question.
void FirmwarePage::startFirmware(const QString& path) {
    const QString model = currentModel();
    // A missing or empty file is said, not passed over in silence.
    if (!FileCanBeSent(path)) return;
    if (RefuseWhilePortHeld()) return;
    if (!inList("VersionCheck", model)) return sendFirmware(path, {}, false);
    // The printer's version first, on a worker; the question and the transfer follow.
    auto version = std::make_shared<QString>();
    // The download button serves as the view of the version read.
    m_task->setView(c.btnDownload);
    m_task->start(
        [version, model](const PortStage&) {
            QString error;
            // If the port does not open, the version stays empty and the completion still calls
            // sendFirmware; CompareFirmwareVersions then has only the file's side to judge by.
            if (!OpenCurrentPortEx(error, false)) return;
            DrainInput();
            *version = ReadFirmwareVersion(model); // refreshes the generation as well
            // The port is given back before the completion runs, so the transfer does not meet a
            // port still held by the version read.
            ClosePort();
            gPortOpen = 0;
        },
        [this, path, version] { sendFirmware(path, *version, true); });
}

void FirmwarePage::sendFirmware(const QString& path, const QString& version, bool checked) {
    const QString model = currentModel();
    if (checked) {
        // The answer defaults to No, and anything but Yes ends here, before a job exists or the
        // window is locked.
        const VersionQuestion q = CompareFirmwareVersions(version, path);
        if (q.ask) {
            const QString question =
                CurrentLangText("VersionInfo").replace("{0}", q.printerDigits).replace("{1}", q.fileDigits);
            const QString text =
                (q.older ? CurrentLangText("_Err_Version_Worn") : CurrentLangText("_Err_Version_Unkonwn")) +
                "\r\n" + question;
            if (AskBox(MsgIcon::Question, gMsgTitle, text, MsgButtons::YesNo, MsgAnswer::No) !=
                MsgAnswer::Yes)
                return;
        }
    }
    // The plan is filled in only now because reading the version may have changed ProtocolGen,
    // which decides between packets and the raw stream.
    FirmwarePlan plan;
    plan.path = path;
    plan.ota = ProtocolGen == 1 || inList("OtaFamily", model);
    plan.enterOta = inList("EnterOta", model);
    plan.unanswered = gAltFirmwareFlow;
    plan.patient = inList("PatientAnswer", model);
    plan.generation1 = ProtocolGen == 1;
    TransferJob job;
    if (!BuildFirmwareJob(plan, Timing, job)) return;
    job.closeHeldOpenFirst = true; // on the worker: a port held open for others is closed first
    // Clears the -1 that an earlier cancel left behind.
    FirmwareAbort = 0;
    LockFirmwareUi();
    // The size is read before std::move(job) below takes the job away. The lower bound of 1
    // matters because a QProgressBar whose range is 0 to 0 shows a busy animation instead of a
    // position.
    c.proDFU->setMaximum(std::max(1, kb(job.state.gXferData.Size())));
    c.proDFU->show();
    c.lblProgressInfo->show();
    m_xferActive = true; // before the start: the holder's change finds btnDownload as its cancel
    // If the worker does not start, no finished signal can be relied on, so the flag falls back to
    // false and the window is unlocked here.
    m_xferActive = m_xfer.Start(std::move(job));
    if (!m_xferActive) UnlockFirmwareUi();
}

// Turns the plan into a complete job for the worker: the open file, the texts, the timing and a
// `prepare` function holding the dialogue before the data. On false the user has been told of a
// refused name, and the job must not be started.
bool BuildFirmwareJob(const FirmwarePlan& plan, const TransferTiming& t, TransferJob& job) {
    if (!OpenTransferFile(job.state.gXferData, plan.path)) return false;
    const QString name = QFileInfo(plan.path).fileName();
    QByteArray request;
    if (!plan.ota) {
        QString refused;
        // Built before anything is sent, so a name the request cannot carry is refused without
        // touching the printer.
        request = BuildFirmwareStartRequest(name, job.state.gXferData.Size(), &refused);
        if (request.isEmpty()) {
            ShowBox(MsgIcon::Error, gErrTitle,
                    CurrentLangText("Lang_Fw_NameRefused").replace("{0}", refused));
            return false;
        }
    }
    job.state.gXferFileName = name;
    // The starting size. The packet route replaces it in `prepare`; the raw route keeps it, so
    // 20000 bytes make blocks of 8192, 8192 and 3616.
    job.state.gXferBlockSize = 8192;
    job.countRule = TransferState::CountRule::RoundUp;
    job.atLeastOneBlock = false;
    job.finishWait = false;
    job.trailer = kFirmwareEnd;
    job.timing = t;
    job.texts = XferTexts::Load();
    job.texts.errIO = CurrentLangText("msgUF") + "\r\n" + CurrentLangText("msgRP");
    job.texts.success = CurrentLangText("msgUS") + "\r\n" +
                        (plan.generation1 ? CurrentLangText("msgSRP") : CurrentLangText("msgARP"));
    // These texts are looked up now and copied into the `prepare` functions, which run after this
    // method has returned.
    const QString notReady = CurrentLangText("msgPNR");
    const QString badSize = CurrentLangText("Lang_Xfer_BadBlockSize");
    const QString ioFailed = job.texts.errIO;
    WriteDebugLog(QStringLiteral("Action:FileOpen,Step:...,Res:...,file:") + plan.path);
    WriteDebugLog(
        QStringLiteral("Action:FileSeek,Step:...,Res:...,FileLen:%1").arg(job.state.gXferData.Size()));
    if (plan.ota) {
        // Only these two values of the plan are copied into the function. Capturing by [=] also
        // copies `t`, although it is a reference here, so the function does not depend on the
        // caller's object.
        const bool enterOta = plan.enterOta, unanswered = plan.unanswered;
        job.format = TransferJob::Format::CrcPackets;
        job.packetHeader = PacketHeader("ota");
        // Printers that do not answer get a pause per packet and no reads; the others get no
        // pause, because the wait for their answer sets the pace.
        job.packetPauseMs = unanswered ? t.unansweredPacketPauseMs : 0;
        job.readTries = unanswered ? 0 : t.otaPacketReads;
        job.readGroups =
            plan.patient ? t.patientRounds : 1; // rounds of reads for the printers that answer late
        job.readIntervalMs = t.otaPacketIntervalMs;
        // Order matters: the command to enter the update mode, the wait, then the size, and only
        // then Start(), which needs the size to count the packets.
        job.prepare = [=](XferExchange& x, TransferState& s, QString& message) {
            if (enterOta) {
                if (!x.Write(BuildDo(CmdWord("enter_ota")))) {
                    message = ioFailed;
                    return false;
                }
                if (!x.Pause(t.enterOtaWaitMs)) return false;
            }
            // 65536 applies to printers that do not answer and so cannot be asked. The others
            // begin with 8192, which also stands when the request cannot be written or the answer
            // is not exactly 4 bytes.
            uint32_t b = 65536;
            if (!unanswered) {
                b = 8192;
                if (x.Write(BuildGetVal(CmdWord("pack_length")))) {
                    if (!x.Wait(t.Pause(gPortString.get(), {}), AnswerEnd::exactly(4))) return false;
                    const QByteArray a = x.Read(4, 1, 0);
                    // Unlike QueryPackLength of the OTA thread there is no rounding to 1024: an
                    // answer of 5000 stays 5000.
                    if (a.size() == 4) b = le32(a); // taken unchanged
                }
            }
            // The number comes from the printer, so it is checked before it is narrowed to 32
            // signed bits and used to cut the file.
            if (!UsablePacketSize(b)) {
                message = QString(badSize).replace("{0}", QString::number(b));
                return false;
            }
            return s.Start(int32_t(b), TransferState::CountRule::RoundUp);
        };
    } else {
        job.format = TransferJob::Format::Raw;
        job.checkLink = true; // nothing answers the stream: a dropped link shows only on the port
        // Sends the start request and lets the stream begin only when FirmwareStartErrorTag finds
        // nothing to complain about.
        job.prepare = [=](XferExchange& x, TransferState&, QString& message) {
            WriteDebugLog(QString::fromUtf8("Action:写数据到下位机,Step:...,Res:...,Data:") +
                          QString::fromLatin1(request));
            if (!x.Write(request)) {
                message = ioFailed;
                return false;
            }
            QByteArray answer;
            // Stops at the first read that brings something. If all tries stay silent, `answer` is
            // empty and the tag still names an error, so silence never counts as consent.
            for (int i = 0; i < t.firmwareStartReads && answer.isEmpty(); ++i) {
                if (!x.Wait(t.firmwareStartIntervalMs, AnswerEnd::textUpTo(kFirmwareStartAnswerMax, 33)))
                    return false;
                answer = x.Read(kFirmwareStartAnswerMax, 1, 0);
            }
            const QString tag = FirmwareStartErrorTag(answer);
            if (tag.isEmpty()) return true;
            // The tag is added to the "not ready" text so that the user's report tells silence
            // from a wrong answer.
            message = notReady + tag;
            return false;
        };
    }
    return true;
}

// Bar and text use the same rounding, so at the end both reach the total: 1025 of 1025 bytes show
// as 2 of 2.
void FirmwarePage::onXferProgress(qint64 bytes, qint64 total) {
    c.proDFU->setMaximum(std::max(1, kb(total)));
    c.proDFU->setValue(kb(bytes));
    c.lblProgressInfo->setText(CurrentLangText("ProgressInfo")
                                   .replace("{0}", QString::number(kb(bytes)))
                                   .replace("{1}", QString::number(kb(total))));
}

// The flag and the window are released before a box appears, so a box left open does not keep the
// window locked. After a failure the label stays with the last amounts, while unlocking has set
// the bar back to 0.
void FirmwarePage::onXferFinished(TransferOutcome outcome, const QString& message) {
    m_xferActive = false;
    UnlockFirmwareUi();
    switch (outcome) {
    case TransferOutcome::Succeeded:
        c.proDFU->hide();
        c.lblProgressInfo->hide();
        ShowBox(MsgIcon::Information, gMsgTitle, message);
        break;
    case TransferOutcome::Cancelled:
        c.proDFU->setValue(0);
        c.proDFU->hide();
        c.lblProgressInfo->hide();
        ShowBox(MsgIcon::Warning, gMsgTitle, CurrentLangText("msgUF") + "\r\n" + CurrentLangText("msgRP"));
        break;
    case TransferOutcome::Failed:
        ShowBox(MsgIcon::Error, gErrTitle, message);
        break;
    }
}

// Starts or cancels like the download button, then lets Timer4 repeat the download.
void FirmwarePage::Button49Click() {
    btnDownloadClick();
    c.Timer4->start();
}

// The caption itself is the on/off state, so it must stay the literal "AutoTest" and not be
// translated. Turning it off stops only the timer; a transfer already running goes on.
void FirmwarePage::Button42Click() {
    if (c.Button42->text() == QLatin1String("AutoTest")) {
        c.Button42->setText(QStringLiteral("Stop"));
        c.Timer4->start();
        if (screenFileDownload) screenFileDownload();
    } else {
        c.Button42->setText(QStringLiteral("AutoTest"));
        c.Timer4->stop();
    }
}

void FirmwarePage::Timer4Timer() {
    // Another round only once the last one has ended: a tick must never cancel it.
    if (!Busy()) btnDownloadClick();
}

// ---- locking the window ----

void FirmwarePage::setCursors(std::initializer_list<QWidget*> widgets, bool wait) {
    // The cursor is removed, not put back to an earlier one, so each widget falls back to what its
    // parent shows.
    for (QWidget* w : widgets) {
        if (wait)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
}

// The firmware group is left out on purpose of use: its download button must stay clickable as the
// cancel of a running transfer.
void FirmwarePage::lockWindow(bool lock) {
    for (QWidget* w : {c.tlbUtility, c.pnlUtility, c.pnlPrinter, c.grpDownloadEnvVar, c.grpDownScreenFile,
                       c.btnSwtToTstPgm})
        w->setEnabled(!lock);
}

// For the transfer of the OTA frame: it locks the same parts but leaves the group's own button,
// bar and label alone.
void FirmwarePage::FirmwareFrameLockUi() {
    lockWindow(true);
    setCursors({c.window, c.grpDownloadEnvVar, c.grpDownScreenFile}, true);
}

void FirmwarePage::FirmwareFrameUnlockUi() {
    lockWindow(false);
    setCursors({c.grpDownloadEnvVar, c.grpDownScreenFile, c.window}, false);
}

// repaint() draws at once instead of waiting for the event loop, so the old amount and text are
// gone before the start continues.
void FirmwarePage::LockFirmwareUi() {
    lockWindow(true);
    c.btnDownload->setText(CurrentLangText("msgCC"));
    c.proDFU->setValue(0);
    c.proDFU->repaint();
    c.lblProgressInfo->clear();
    c.lblProgressInfo->repaint();
    setCursors({c.window, c.btnDownload, c.grpDownloadEnvVar, c.grpDownScreenFile, c.grpDownDFU}, true);
}

// Called at the end of a run and after a failed start. The label keeps its text, which lets a last
// message stay readable.
void FirmwarePage::UnlockFirmwareUi() {
    lockWindow(false);
    c.btnDownload->setText(CurrentLangText("msgDFU"));
    c.proDFU->setValue(0);
    c.proDFU->repaint();
    setCursors({c.grpDownloadEnvVar, c.grpDownScreenFile, c.grpDownDFU, c.btnDownload, c.window}, false);
}

void FirmwarePage::AttachFirmwareFrame(QWidget* frame) {
    m_frame = frame;
    if (!frame) return;
    // The filter is installed before the hide() below, so that a change made by that call passes
    // through it too. The watcher is owned by this page.
    frame->installEventFilter(new FrameWatch(this, [this](bool shown) {
        for (QWidget* w : std::initializer_list<QWidget*>{c.txtFileName, c.btnSF, c.btnDownload})
            w->setVisible(!shown);
        // Hidden with the frame's arrival but not shown again when it leaves; the next transfer
        // shows them itself.
        if (shown) {
            c.proDFU->hide();
            c.lblProgressInfo->hide();
        }
    }));
    // Hidden until a model that updates through it is applied: never shown by
    // default over the group's own controls.
    frame->hide();
}

// ---- the type-1 device firmware update ----

void FirmwarePage::StartDfuType1() {
    try {
        // A click during a run means cancel. The text is written after the stop, so that messages
        // from the ending run do not overwrite it.
        if (m_dfu && m_dfu->Running()) {
            StopDfuType1Thread(); // its end unlocks the window
            c.lblProgressInfo->setText(CurrentLangText("Lang_All_00210080_55")
                                           .replace("{0}", CurrentLangText("Lang_All_00210080_11")) +
                                       GetFailureDetailText());
            c.lblProgressInfo->repaint();
            return;
        }
        // Ends what is left of an earlier run before the same thread object is given new values.
        if (m_dfu) StopDfuType1Thread();
        LockFirmwareUi();
        // Created and connected once, then reused; connecting again for each run would deliver
        // every signal several times.
        if (!m_dfu) {
            m_dfu = new TDFUType1Thread(this);
            connect(m_dfu, &FirmwareThread::text, this, &FirmwarePage::DfuType1Text);
            connect(m_dfu, &FirmwareThread::labelVisible, this, &FirmwarePage::DfuType1LabelVisible);
            connect(m_dfu, &FirmwareThread::progress, this, &FirmwarePage::DfuType1Progress);
            connect(m_dfu, &FirmwareThread::progressMax, this, &FirmwarePage::DfuType1ProgressMax);
            connect(m_dfu, &FirmwareThread::operation, this, &FirmwarePage::DfuType1Operation);
            connect(m_dfu, &FirmwareThread::terminated, this, &FirmwarePage::DfuType1Terminated);
        }
        m_dfu->FileName = QDir::fromNativeSeparators(c.txtFileName->text().trimmed());
        m_dfu->Device = device();
        m_dfu->Timing = Timing;
        // The file, device and timing are set before Start() because the run works with them. With
        // no device Start() is not even called, and either failure undoes the lock here.
        if (!m_dfu->Device || !m_dfu->Start()) UnlockFirmwareUi();
        m_starters->refresh(); // the running update's button is its cancel
    } catch (...) {
        ShowBox(MsgIcon::Error, gErrTitle,
                CurrentLangText("Lang_Word_BreakDown") + " " +
                    CurrentExceptionText(std::current_exception()) + "(ERRNO:20190916_184001)");
    }
}

void FirmwarePage::StopDfuType1Thread() {
    if (m_dfu) m_dfu->StopThread();
}

// Unlocks after a run, whether it succeeded, failed or was stopped.
void FirmwarePage::DfuType1Terminated() {
    UnlockFirmwareUi();
}

// This and the next four slots pass the thread's signals on to the label and bar through a view
// made for the call.
void FirmwarePage::DfuType1Text(const QString& text) {
    view().Text(text);
}
void FirmwarePage::DfuType1LabelVisible(bool visible) {
    view().LabelVisible(visible);
}
void FirmwarePage::DfuType1Progress(int position) {
    view().Progress(position);
}
void FirmwarePage::DfuType1ProgressMax(int maximum) {
    view().ProgressMax(maximum);
}
void FirmwarePage::DfuType1Operation(const QString& name, const QStringList& values) {
    view().Operation(name, values);
}

QString FirmwarePage::GetFailureDetailText() const {
    return CurrentLangText("msgRP");
}

// ---- the environment image ----

bool FirmwarePage::BuildEnvImage(const QString& typed, QByteArray& buffer, QString& error, bool showError) {
    // An empty `error` is the mark of success, so every failure below must set a text. Exceptions
    // are turned into one as well and do not leave this method.
    error.clear();
    try {
        const QString file = gAppDir + QStringLiteral("env.txt");
        if (!QFileInfo(file).isFile()) {
            error = CurrentLangText("Lang_EnvVarFileNotExists") + CurrentLangText("Lang_Word_Exclamation");
        } else {
            EnvImageError e;
            // The file is read again on every call, so an edited env.txt counts at the next click.
            // The limit is 65532 bytes, the image less its 4 checksum bytes: 65533 bytes of
            // content are refused as too long.
            buffer = BuildEnvImageBytes(LoadTextFileLines(file), typed, Codepage::current(), &e);
            if (e.kind == EnvImageError::Kind::TooLong)
                error = CurrentLangText("Lang_EnvVarTooLong")
                            .replace("{0}", QString::number(e.contentBytes))
                            .replace("{1}", QString::number(kEnvContentMax));
            else if (e.kind == EnvImageError::Kind::NotEncodable)
                error = CurrentLangText("Lang_EnvVarNotEncodable").replace("{0}", e.text);
        }
    } catch (...) {
        error = CurrentLangText("Lang_Word_BreakDown") + CurrentLangText("Lang_Word_Exclamation") +
                CurrentExceptionText(std::current_exception()) + "(ERRNO:20190913_095401)";
    }
    if (error.isEmpty()) return true;
    // The caller never gets an image together with an error.
    buffer.clear();
    if (showError) ShowBox(MsgIcon::Error, gErrTitle, error);
    return false;
}

void FirmwarePage::btnEnvVarClick() {
    WriteDebugLog(QStringLiteral("Action:btnEnvVarClick-begin"));
    if (m_env && m_env->Running()) return; // the group is locked while it runs
    const QString typed = c.cmbEnvVar->currentText().trimmed();
    if (typed.isEmpty()) {
        ShowBox(MsgIcon::Information, gMsgTitle, CurrentLangText("Lang_EnvVarIsEmpty"));
        return;
    }
    QByteArray image;
    QString error;
    // Called with showError false because the box is shown here; passing true would show it twice.
    if (!BuildEnvImage(typed, image, error, false)) {
        if (!error.isEmpty()) ShowBox(MsgIcon::Error, gErrTitle, error);
        return;
    }
    if (!m_env) {
        m_env = new TEnvImageThread(this);
        connect(m_env, &FirmwareThread::terminated, this, &FirmwarePage::onEnvTerminated);
    }
    // Clears the outcome of the last run, which onEnvTerminated would otherwise report again.
    m_env->ClearResult();
    m_env->Image = image;
    m_env->Device = device();
    m_env->Timing = Timing;
    lockEnv(true);
    // Locked before the start and released here if nothing runs; after a start, onEnvTerminated
    // does it.
    if (!m_env->Device || !m_env->Start()) lockEnv(false);
}

// Disables the firmware group too, unlike the lock of a firmware transfer: none of its buttons
// cancels this one, and no download may begin meanwhile.
void FirmwarePage::lockEnv(bool lock) {
    lockWindow(lock);
    c.grpDownDFU->setEnabled(!lock);
    setCursors({c.window, c.btnEnvVar}, lock);
}

// Unlocks first, then reports. A run that did not reach a result, or left no message, ends without
// a box.
void FirmwarePage::onEnvTerminated() {
    lockEnv(false);
    const TEnvImageThread::Outcome o = m_env->Result();
    if (o.done && !o.message.isEmpty())
        ShowBox(o.success ? MsgIcon::Information : MsgIcon::Error, o.success ? gMsgTitle : gErrTitle,
                o.message);
    WriteDebugLog(QStringLiteral("Action:btnEnvVarClick-end.."));
}
