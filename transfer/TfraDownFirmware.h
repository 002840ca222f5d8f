#pragma once
// The firmware-update frame. The shell hosts it; the firmware transfer fills it in.
#include <QFrame>
#include <functional>
#include <memory>

namespace Ui {
class TfraDownFirmware;
}

class TfraDownFirmware : public QFrame {
    Q_OBJECT
public:
    explicit TfraDownFirmware(QWidget* parent = nullptr);
    ~TfraDownFirmware() override;

    // Bound by the window: lock its controls for a transfer, and unlock them.
    std::function<void()> OnLockControls;
    std::function<void()> OnUnlockControls;

    void ApplyLanguage();
    // May throw; the window reports it with its own tags.
    virtual void StopThread();
    void RefreshFileLabel();

private:
    std::unique_ptr<Ui::TfraDownFirmware> ui;
};
