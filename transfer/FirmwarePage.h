#pragma once
// The firmware group and the environment group of the window's firmware page:
// the raw firmware stream and the "ota" packets (after a version check for
// the models that ask for one), the type-1 device firmware update, the
// environment image, and the owner side of the OTA frame. Every transfer runs
// on a worker; while one runs the window's other printer controls are locked.
#include "transfer/DfuThreads.h"
#include "transfer/PortTask.h"
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

class QComboBox;
class TransferStarters;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
struct MainWindowContext;

// How the main window sends a firmware file: the procedure and its model-dependent choices.
struct FirmwarePlan {
    QString path;            // the file
    bool ota = false;        // "ota" packets (else the raw stream)
    bool enterOta = false;   // do "enter_ota" and a wait first
    bool unanswered = false; // the edition whose printer does not answer packets: 64 KiB, pauses
    bool patient = false;    // packet answers awaited for several rounds of reads
    bool generation1 = false;
};
// The transfer job of a plan, with the firmware texts of the current language;
// false after a box when the file cannot be sent (missing, unreadable, a name
// the start request cannot carry).
bool BuildFirmwareJob(const FirmwarePlan& plan, const TransferTiming& timing, TransferJob& job);

class FirmwarePage : public QObject {
    Q_OBJECT
public:
    // Wires the group's buttons and Timer4 of the window.
    FirmwarePage(const MainWindowContext& window, QObject* owner);
    ~FirmwarePage() override; // stops what runs and waits for it

    // The firmware group.
    void btnSFClick();
    void btnDownloadClick();
    void Button49Click();
    void Button42Click();
    void Timer4Timer();
    // 0 while a main-window firmware transfer may run, -1 once the user asked it to stop.
    std::atomic<int32_t> FirmwareAbort{0};

    // The type-1 device firmware update.
    void StartDfuType1();
    void StopDfuType1Thread();
    void LockFirmwareUi();
    void UnlockFirmwareUi();
    void DfuType1Terminated();
    void DfuType1Text(const QString& text);
    void DfuType1LabelVisible(bool visible);
    void DfuType1Progress(int position);
    void DfuType1ProgressMax(int maximum);
    void DfuType1Operation(const QString& name, const QStringList& values);
    QString GetFailureDetailText() const;

    // The environment image.
    void btnEnvVarClick();
    // Switches the printer to its test program (the factory's button).
    void btnSwtToTstPgmClick();
    // Fills `buffer` from "env.txt" and the typed text; false with the error
    // text (empty when there is nothing to say), shown in a box when asked.
    bool BuildEnvImage(const QString& typed, QByteArray& buffer, QString& error, bool showError);

    // The OTA frame hosted in the firmware group: the group's own controls
    // step aside while it shows, and its runs lock the window.
    void AttachFirmwareFrame(QWidget* frame);
    void FirmwareFrameLockUi();
    void FirmwareFrameUnlockUi();

    // Ends every transfer of the page and waits for it (the window is going:
    // nothing may use the printer device object after this).
    void StopAll();

    // Captions after a change of language (a running transfer keeps its cancel caption).
    void ApplyLanguage();
    bool Running() const;
    // A transfer, the version read before one or the test-program switch is under way.
    bool Busy() const { return Running() || m_task->running(); }

    // Every wait of the transfers (the printer's figures; tests shorten them).
    TransferTiming Timing;
    // Starts the screen-file download of the firmware page (the AutoTest button); set by its owner.
    std::function<void()> screenFileDownload;

    TransferWorker& worker() { return m_xfer; }

private:
    struct Controls {
        QWidget* window;
        QWidget *tlbUtility, *pnlUtility, *pnlPrinter, *grpDownloadEnvVar, *grpDownScreenFile,
            *btnSwtToTstPgm, *grpDownDFU;
        QLineEdit* txtFileName;
        QPushButton *btnSF, *btnDownload, *Button49, *Button42, *btnEnvVar;
        QProgressBar* proDFU;
        QLabel* lblProgressInfo;
        QComboBox* cmbEnvVar;
        QTimer* Timer4;
    };
    void startFirmware(const QString& path);
    // After the version check (when the model has one): the question, then the transfer.
    void sendFirmware(const QString& path, const QString& version, bool checked);
    void onXferProgress(qint64 bytes, qint64 total);
    void onXferFinished(TransferOutcome outcome, const QString& message);
    void onEnvTerminated();
    void lockWindow(bool lock);
    void lockEnv(bool lock);
    void setCursors(std::initializer_list<QWidget*> widgets, bool wait);
    FirmwareProgressView view() const;
    TDevPrt* device() const;

    Controls c;
    QFileDialog* dlgOpen = nullptr;
    TransferWorker m_xfer;
    PortTask* m_task; // the version read before a transfer, the test-program switch
    TransferStarters* m_starters = nullptr;
    TDFUType1Thread* m_dfu = nullptr;
    TEnvImageThread* m_env = nullptr;
    QPointer<QWidget> m_frame;
    bool m_xferActive = false; // from the start of a main-window transfer until its end is reported
};
