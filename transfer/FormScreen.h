#pragma once
// The screen-file dialog: a display firmware file, display resources or a
// display logo (converted to the printer's 16-bit picture format) sent in
// numbered blocks of 1024 on a worker, the printer's installation reports
// read after the end command, and the deletion of a stored logo. The storage
// figures and the deletion run on a worker that holds the port, too.
#include "transfer/PortTask.h"
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <QDialog>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace Ui {
class Tfrm_Screen;
}
class QFileDialog;

class Tfrm_Screen : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_Screen(QWidget* parent = nullptr);
    ~Tfrm_Screen() override; // stops a running download and waits for it

    void FormCreate();
    void FormShow();
    void InitLanguage();
    void ComboBox1Change();
    // The chosen picture as a PNG file (as the window's screen-file group converts it).
    static bool SI2P(const QString& source, const QString& target);
    void btnSFClick();
    void btnDownloadClick();
    void Button1Click();
    // The storage figures read on a worker into the label; then `then`.
    void GetSpace(std::function<void()> then = {});
    void btnCloseClick();

    bool Running() const { return m_running; }
    // A download, the figures or a deletion is under way.
    bool Busy() const { return m_running || m_task->running(); }
    // The printer's free storage as GetSpace read it; -1 while unknown.
    qint64 FreeBytes() const { return m_freeBytes; }
    // 0 sending blocks, -1 reading the printer's reports.
    int Phase = 0;
    // 0 display firmware, 1 display resources, 2 logo.
    int Kind = 0;
    TransferTiming Timing;
    Ui::Tfrm_Screen* form() const { return ui.get(); }
    // Where the chosen logo is converted to ("CBT.png").
    QString LogoFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool start();
    bool logoImage(QByteArray& image);
    bool logoFits(const QString& png);
    void toIdle();
    void stop(); // ends a running download and waits for it
    void onStatus(qint64 value, qint64 total, bool first);
    void onFinished(TransferOutcome outcome, const QString& message);
    void showSpace(bool opened, const QString& used, const QString& free);

    std::unique_ptr<Ui::Tfrm_Screen> ui;
    QFileDialog* dlgOpen = nullptr;
    std::unique_ptr<QTemporaryDir> m_logoDir;
    TransferWorker m_xfer;
    PortTask* m_task;
    bool m_running = false;
    qint64 m_freeBytes = -1;
    QString m_fileName; // the file name part of the chosen file
    QString m_UInfo, m_mDS, m_mNID, m_E_PTW, m_E_PTH;
};
