/*
 * Runs the firmware page's controls and hands the transfer itself to a worker thread object. A
 * button press records in m_runState which button owns the run, and StartOrCancel then either
 * starts the worker or, when one is running, stops it. The worker's reports come back as signals
 * and pass through a small view onto the label and the progress bar. The page is locked before the
 * worker starts, so each way a start can end must reach ThreadTerminated, which unlocks it and
 * restores the caption chosen by m_runState.
 */
#include "transfer/TfraDownFirmware.h"

#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "transfer/OpenDialog.h"
#include "transfer/TransferStarters.h"
#include "transfer/TransferState.h"

#include "ui_TfraDownFirmware.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Without gQarnVar the global flag decides, and it is inverted: gNotFactory of 0 means factory
// mode.
bool factoryMode() {
    return gQarnVar ? gQarnVar->FactoryMode : gNotFactory == 0;
}

bool modelHasOta() {
    const QString model = gQarnVar ? gQarnVar->GetPrtModelName() : gFtnModel.get();
    return FtnIsSupportedByModel(FTNNo_DownloadDFU_Ota, model);
}

} // namespace

TfraDownFirmware::TfraDownFirmware(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraDownFirmware>()) {
    ui->setupUi(this);
    // Greyed while another job holds the port; the running update's own button cancels it.
    m_starters = new TransferStarters(this, [this](QWidget* w) { return Running() && w == runButton(); });
    m_starters->add({ui->btnDownload, ui->btnDown});
    // The lambda outlives this call, so tag and fn are captured by value; tag may stay a bare
    // pointer because the callers pass string literals.
    auto guarded = [this](QPushButton* b, const char* tag, void (TfraDownFirmware::*fn)()) {
        connect(b, &QPushButton::clicked, this,
                [this, tag, fn] { SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); }); });
    };
    guarded(ui->btnSF, "20191029_103901", &TfraDownFirmware::btnSFClick);
    guarded(ui->btnDownload, "20191029_104001", &TfraDownFirmware::btnDownloadClick);
    guarded(ui->btnDown, "20191029_104001", &TfraDownFirmware::btnDownClick);
    ApplyLanguage();
}

// The thread object is a child of the frame, and Qt would delete it only after the ui member is
// gone. Deleting it here, with its signals cut first, keeps a late report from reaching destroyed
// controls.
TfraDownFirmware::~TfraDownFirmware() {
    if (m_thread) {
        disconnect(m_thread, nullptr, this, nullptr); // the frame's controls are going
        delete m_thread;
    }
}

void TfraDownFirmware::ApplyLanguage() {
    ui->lblSelectFile->setText(CurrentLangText("lblSelectFile"));
    // A running transfer keeps its cancel caption.
    const bool running = Running();
    // m_runState keeps its value after a run ends, so it counts only together with running. During
    // a Download run, btnDown shows the cancel caption and btnDownload its idle one.
    ui->btnDownload->setText(running && m_runState == RunState::Upgrade ? CurrentLangText("msgCC")
                                                                        : CurrentLangText("msgDFU"));
    ui->btnDown->setText(running && m_runState == RunState::Download ? CurrentLangText("msgCC")
                                                                     : CurrentLangText("Lang_Word_Download"));
    ui->btnDown->setVisible(factoryMode());
}

// Hiding and showing makes Qt lay out and paint the label again; it ends up visible even if it was
// hidden before.
void TfraDownFirmware::RefreshFileLabel() {
    ui->lblSelectFile->hide();
    ui->lblSelectFile->show();
}

void TfraDownFirmware::btnSFClick() {
    if (!dlgOpen) { // made on first use: a file dialog is costly to build
        dlgOpen = new QFileDialog(this);
        dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    }
    const QString path = RunOpenDialog(*dlgOpen, QStringLiteral("bin file(*.bin)|*.bin|all file(*.*)|*.*"));
    // A dismissed dialog leaves the earlier file and the button states as they were.
    if (path.isEmpty()) return;
    ui->txtFileName->setText(QDir::toNativeSeparators(path));
    ui->proDFU->hide();
    ui->lblProgressInfo->hide();
    ui->btnDownload->setEnabled(true);
    // isVisibleTo asks about the button relative to this frame, so the answer holds even while the
    // frame itself is hidden.
    if (ui->btnDown->isVisibleTo(this)) ui->btnDown->setEnabled(factoryMode());
}

void TfraDownFirmware::btnDownloadClick() {
    // The state changes only while idle: a press that cancels must leave it naming the button that
    // started the run, or the wrong caption would be restored.
    if (!Running()) m_runState = RunState::Upgrade;
    if (modelHasOta()) StartOrCancel(2);
}

void TfraDownFirmware::btnDownClick() {
    if (!Running()) m_runState = RunState::Download;
    if (modelHasOta()) StartOrCancel(1);
}

// Idle falls to btnDownload as well.
QPushButton* TfraDownFirmware::runButton() const {
    return m_runState == RunState::Download ? ui->btnDown : ui->btnDownload;
}

QString TfraDownFirmware::GetFailureDetailText() const {
    return CurrentLangText("msgRP");
}

void TfraDownFirmware::PrepareUi() {
    if (OnLockControls) OnLockControls();
    // The run's own button stays enabled, since it now cancels; only the other one is disabled.
    runButton()->setText(CurrentLangText("msgCC"));
    (m_runState == RunState::Download ? ui->btnDownload : ui->btnDown)->setEnabled(false);
    ui->proDFU->setValue(0);
    ui->lblProgressInfo->clear();
}

// In debug mode a stored whole number replaces the default: " 1500 " gives 1500, "-5" ends as 0,
// and an empty or non-numeric text keeps Timing.otaDelayMs.
int TfraDownFirmware::otaDelay() const {
    int d = Timing.otaDelayMs;
    const bool debug = gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
    if (debug && gQarnVar) {
        QString text;
        gQarnVar->ReadPrtInfoStore(QStringLiteral("T1"), QStringLiteral("DownFirmwareOtaDelay"), text);
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (ok) d = v;
    }
    return std::max(0, d); // a negative delay waits for nothing
}

// The mode matters only for a start; a cancel ignores it.
void TfraDownFirmware::StartOrCancel(int mode) {
    if (Running()) {
        StopThread();
        ui->lblProgressInfo->setText(
            CurrentLangText("Lang_All_00210080_55").replace("{0}", CurrentLangText("Lang_All_00210080_11")) +
            GetFailureDetailText());
        ui->lblProgressInfo->repaint();
        return;
    }
    try {
        PrepareUi();
        if (m_thread) StopThread();
        // An ended thread object is used again together with its connections; connecting at each
        // start would deliver every report twice.
        if (!m_thread) {
            m_thread = new TDownFirmwareOtaThread(this);
            connect(m_thread, &FirmwareThread::text, this, &TfraDownFirmware::SetProgressText);
            connect(m_thread, &FirmwareThread::labelVisible, this, &TfraDownFirmware::SetLabelVisible);
            connect(m_thread, &FirmwareThread::progress, this, &TfraDownFirmware::SetProgressPosition);
            connect(m_thread, &FirmwareThread::progressMax, this, &TfraDownFirmware::SetProgressMax);
            connect(m_thread, &FirmwareThread::operation, this, &TfraDownFirmware::ApplyOperation);
            connect(m_thread, &FirmwareThread::terminated, this, &TfraDownFirmware::ThreadTerminated);
        }
        m_thread->FileName = ui->txtFileName->text().trimmed();
        m_thread->Mode = mode;
        m_thread->Device = gQarnVar ? gQarnVar->DevPrt : nullptr;
        m_thread->Timing = Timing;
        // Only the thread's copy takes the debug delay, so the frame's public Timing keeps its own
        // value for later runs.
        m_thread->Timing.otaDelayMs = otaDelay();
        // PrepareUi has already locked the page, so a missing device or a refused start is ended
        // here by a direct call. Start is not tried without a device.
        if (!m_thread->Device || !m_thread->Start()) ThreadTerminated();
        m_starters->refresh();
    } catch (...) {
        ThreadTerminated();
        ShowBox(MsgIcon::Error, gErrTitle,
                CurrentLangText("Lang_Word_BreakDown") + " " +
                    CurrentExceptionText(std::current_exception()) + "(ERRNO:20191029_104001)");
    }
}

void TfraDownFirmware::StopThread() {
    if (m_thread) m_thread->StopThread();
}

void TfraDownFirmware::ThreadTerminated() {
    if (OnUnlockControls) OnUnlockControls();
    // Each button gets its own idle caption back.
    if (m_runState == RunState::Download)
        ui->btnDown->setText(CurrentLangText("Lang_Word_Download"));
    else
        ui->btnDownload->setText(CurrentLangText("msgDFU"));
}

void TfraDownFirmware::SetProgressText(const QString& text) {
    view().Text(text);
}
void TfraDownFirmware::SetLabelVisible(bool visible) {
    view().LabelVisible(visible);
}
void TfraDownFirmware::SetProgressPosition(int position) {
    view().Progress(position);
}
void TfraDownFirmware::SetProgressMax(int maximum) {
    view().ProgressMax(maximum);
}
void TfraDownFirmware::ApplyOperation(const QString& name, const QStringList& values) {
    view().Operation(name, values);
}

FirmwareProgressView TfraDownFirmware::view() const {
    return {ui->lblProgressInfo, ui->proDFU};
}
