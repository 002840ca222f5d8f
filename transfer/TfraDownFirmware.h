#pragma once
// The OTA firmware-update frame: a file chosen, then sent as "ota" packets on
// a worker, after the printer was told to restart into its update mode
// (Update) or at once (Download, factory mode only). The window hosts it in
// its firmware group for the models with the OTA feature.
#include "transfer/FirmwareOtaThread.h"
#include "transfer/TransferTiming.h"

#include <QFrame>
#include <functional>
#include <memory>

class QFileDialog;
class QPushButton;
class TransferStarters;
namespace Ui {
class TfraDownFirmware;
}

class TfraDownFirmware : public QFrame {
    Q_OBJECT
public:
    explicit TfraDownFirmware(QWidget* parent = nullptr);
    ~TfraDownFirmware() override;

    // Bound by the window: lock its controls before a run, and unlock them after (OnBeforeStart, OnFinished).
    std::function<void()> OnLockControls;
    std::function<void()> OnUnlockControls;

    void ApplyLanguage();
    // Ends a running transfer and waits for it. May throw; the window reports it with its own tags.
    virtual void StopThread();
    void RefreshFileLabel();

    void btnSFClick();
    void btnDownloadClick();
    void btnDownClick();
    // Starts a run in mode 1 (download) or 2 (upgrade), or cancels the running one.
    void StartOrCancel(int mode);
    QString GetFailureDetailText() const;

    // The thread's reports.
    void SetProgressText(const QString& text);
    void SetLabelVisible(bool visible);
    void SetProgressPosition(int position);
    void SetProgressMax(int maximum);
    void ApplyOperation(const QString& name, const QStringList& values);
    void ThreadTerminated();

    // Every wait of a run (the printer's figures; tests shorten them).
    TransferTiming Timing;
    bool Running() const { return m_thread && m_thread->Running(); }
    Ui::TfraDownFirmware& form() { return *ui; }
    QFileDialog* openDialog() const { return dlgOpen; }

private:
    enum class RunState { Idle, Upgrade, Download };
    void PrepareUi();
    QPushButton* runButton() const;
    FirmwareProgressView view() const;
    int otaDelay() const;

    std::unique_ptr<Ui::TfraDownFirmware> ui;
    QFileDialog* dlgOpen = nullptr;
    RunState m_runState = RunState::Idle;
    TDownFirmwareOtaThread* m_thread = nullptr; // kept after it ends, until the next start
    TransferStarters* m_starters = nullptr;
};
