#pragma once
// The screen-file group of the window's firmware page: display firmware and
// resources, labeller firmware, the display logo and the RFID firmware, sent
// on a worker (start, blocks, end command, the printer's installation
// reports); the stored logo can be deleted. While a download runs the
// window's other printer controls are locked through the interface-lock list.
#include "transfer/InterfaceLock.h"
#include "transfer/PortTask.h"
#include "transfer/ScreenFileFormats.h"
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
struct MainWindowContext;

class ScreenFilePage : public QObject {
    Q_OBJECT
public:
    ScreenFilePage(const MainWindowContext& window, TLockedControls& locks, QObject* owner);
    ~ScreenFilePage() override; // stops a running download and waits for it

    // 0 display firmware, 1 display resources, 2 logo, 3 labeller firmware, 4 RFID firmware.
    int ScreenFileKind = 0;
    // 0 while blocks are sent, -1 while the printer's reports are read.
    int ScreenPhase = 0;

    void ComboBox1Change();
    void Button1Click();
    void Button4Click();
    void Button5Click();
    void ScreenDownloadFinished();
    // Ends a running download and waits for it (the window is going).
    void Stop();
    bool Running() const { return m_running; }
    // A download or a logo deletion is under way.
    bool Busy() const { return m_running || (m_task && m_task->running()); }
    // Captions after a change of language (a running download keeps its cancel caption).
    void ApplyLanguage();

    TransferTiming Timing;
    TransferWorker& worker() { return m_xfer; }
    // Where the chosen logo is converted to ("CBT.png") and to the bitmap sent.
    QString LogoFolder() const;

private:
    struct Controls {
        QWidget *window, *group;
        QWidget *tlbUtility, *pnlUtility, *pnlPrinter, *grpCheckPrtFwVer, *grpDownloadEnvVar, *grpDownDFU,
            *btnSwtToTstPgm;
        QComboBox *ComboBox1, *cmbDFUType;
        QLabel *lblDFUType, *lLID, *Label6, *lU;
        QLineEdit *Edit1, *Edit2;
        QPushButton *Button1, *Button4, *Button5;
        QProgressBar *ProgressBar1, *pU;
    };
    bool start();
    bool logoImage(QByteArray& bitmap);
    // Measures the converted logo; false after the box of a picture too large.
    bool logoFits(const QString& png);
    // False after the "_E_MRS" box when the file is larger than the printer's free store.
    bool fitsFreeStore(const QString& path);
    void endRun();
    void onProgress(qint64 bytes, qint64 total, int blocks);
    void onStatus(qint64 value, qint64 total, bool first);
    void onFinished(TransferOutcome outcome, const QString& message);
    void trace();

    Controls c;
    TLockedControls& m_locks;
    std::optional<InterfaceLock> m_lock;
    QFileDialog* dlgOpen = nullptr;
    std::unique_ptr<QTemporaryDir> m_logoDir;
    TransferWorker m_xfer;
    PortTask* m_task = nullptr; // the logo deletion
    bool m_running = false;
    bool m_generation1 = false;
    int m_blockCount = 0, m_kbPerBlock = 0; // of the running download, once prepared
};
