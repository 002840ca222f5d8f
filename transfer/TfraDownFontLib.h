#pragma once
// The font-library update frame: the operator picks a font-library file and the
// frame sends it by the model's way, its own quick download (type 1) or the
// command library's download (type 2), whose progress records a pump hands
// back. The same button starts and cancels; the window's toolbars and printer
// panel stay disabled while a download runs.
#include "core/CedQueue.h"
#include "transfer/InterfaceLock.h"
#include "transfer/uDownFontLibType1Thread.h"

#include <QFrame>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace Ui {
class TfraDownFontLib;
}

class PortJob;
class QFileDialog;
class QTimer;
class TDevPrt;
class TransferStarters;
class TfrmProgressInfo;
class TDownFontLibType2_font_download_PgThread;

// The ways of the current model: the type-2 key, or the type-1 key with the
// type-2 list, runs the command library's download only; the type-1 key alone
// runs the quick download.
struct FontLibWays {
    bool type1 = false;
    bool type2 = false;
};
FontLibWays FontLibWaysOf(const QString& model);

class TfraDownFontLib : public QFrame {
    Q_OBJECT
public:
    explicit TfraDownFontLib(QWidget* parent = nullptr);
    ~TfraDownFontLib() override; // stops both ways

    // Bound by the window: the first adds the window's controls to lock
    // (FontLibLockUi), the second has nothing to do (FontLibUnlockUi).
    std::function<void()> OnRegisterLockedControls;
    std::function<void()> OnSecondCallback;

    void ApplyLanguage();
    // Once per frame, after the language is applied.
    void CreateProgressForm();
    // May throw; the window reports it with its own tags.
    virtual void StopType2Download();
    virtual void StopType1Thread();
    void ReleaseProgressForm();

    // Event handlers.
    void btnSFClick();
    void btnDownloadClick();
    void tmShowDlgWhenThdFinishedTimer();
    void StartOrCancel();

    // The locked-control list of the frame.
    void LockUi();
    void UnlockUi();
    void AddLockedControl(QWidget* control, bool enabled);
    void DisableLockedControls();
    void RestoreLockedControls();

    // What the quick download reports, on the window's thread.
    void SetProgressText(const QString& text);
    void SetLabelVisible(bool visible);
    void SetProgressPosition(int position);
    void SetProgressMax(int maximum);
    void ApplyOperation(const QString& name, const QString& value);
    // A batch of the memo's operations, the memo changed once.
    void ApplyOperations(const QList<QPair<QString, QString>>& operations);
    void Type1ThreadTerminated();
    // One record of the command library's download.
    void HandleCedMsg(const TTypCEDMsg& record);

    QString Title() const { return m_title; }
    bool ProgressFormCreated() const { return m_progressFormCreated; }
    bool Busy() const { return m_busy; }
    bool Running() const { return m_running; }
    QString PendingResult() const { return m_pendingResult; }
    TDownFontLibType1Thread* Type1Thread() const { return m_type1; }
    TfrmProgressInfo* ProgressForm() const { return m_progressForm.get(); }
    const TLockedControls& LockedControls() const { return m_locked; }

    // Fixtures for tests and measurements: the device object of the quick
    // download and its waits, and the queue of the pump.
    TDevPrt* Device = nullptr;
    FontLibTiming Type1Timing;
    TCedQueue* Queue = nullptr;

private:
    bool startType1(const QString& fileName);
    bool startType2(const QString& fileName);
    void setCaption(bool running);
    void showCancelled();

    std::unique_ptr<Ui::TfraDownFontLib> ui;
    QString m_title;
    bool m_progressFormCreated = false;
    bool m_busy = false;
    bool m_running = false;   // the button shows the cancel caption
    bool m_cancelled = false; // Cancel was pressed: the end says so
    PortJob* m_type2Job = nullptr;
    std::atomic<bool> m_type2Done{false}; // the library's last record came
    bool m_showResult = false;
    TDownFontLibType1Thread* m_type1 = nullptr;
    std::unique_ptr<TDownFontLibType1OpInfo> m_opInfo;
    std::unique_ptr<TfrmProgressInfo> m_progressForm;
    TDownFontLibType2_font_download_PgThread* m_pump = nullptr;
    TLockedControls m_locked;
    QString m_pendingResult;
    TransferStarters* m_starters = nullptr;
    QFileDialog* dlgOpen = nullptr;
    QTimer* m_tmShowDlg = nullptr; // tmShowDlgWhenThdFinished
    TFontLibTexts m_texts;
    QString m_dlText, m_ccText;
};
