#pragma once
// The five download pages of the main window (Files, Font, PDF, CSV, RFID):
// the choosers, the one start routine with its block transfer on a worker,
// the pictures and the DPL font in the printer's own language, and the PDF
// files stored in the printer. The main window creates it with its context
// and the Files page; the methods keep the names of the window's operations.
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <QObject>
#include <QPointer>
#include <QString>

class FilesPage;
class QAbstractButton;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;
struct MainWindowContext;

class DownloadPages : public QObject {
    Q_OBJECT
public:
    DownloadPages(MainWindowContext& context, FilesPage& files, QObject* owner);
    ~DownloadPages() override; // cancels a running transfer and waits for it

    // The kind word of the last start ("bitmaps", "labels", "autoform", "fonts",
    // "application", "csv_file", "rfid_firmware"), without quotes.
    QString DownloadKind;
    // The target name of the last start: announced (generation 1), downloaded
    // (other generations), or sent in the printer's own language.
    QString gXferFileName;

    // The start routine: the Files page's button, or the button of the kind
    // the caller set. A press on the running page's button cancels.
    void btnDLFileClick(QAbstractButton* sender);
    void btnDLFontClick();
    void btnDLPDFClick();
    void btnDowmloadCSVClick();
    void btnDLRFIDClick();
    // Pictures in the printer's own language (one write, then the re-listing).
    void downloadStandardPPL();
    // The DPL font stream: start, or cancel while it runs.
    void DownloadFontByStandard();

    // Choosers.
    void Button7Click();
    void OpenPDFFilePath();
    void OpenCSVFilePath();
    void Button51Click();

    // PDF files in the printer.
    void btnGetPDFClick(QObject* sender);
    // On the open port.
    void LoadPdfFileList();

    // After the language application: the running page's button keeps its cancel caption.
    void ApplyLanguage();
    // Cancels a running transfer and waits for it (the window's shut-down).
    void Stop();
    bool Running() const { return !m_runningKind.isEmpty(); }

    // Waits of the exchanges, the finishing pause and the pause between the
    // pieces of the DPL font stream; tests shorten them.
    TransferTiming Timing;
    int FontPieceMs = 200;

private:
    struct KindControls {
        QAbstractButton* button = nullptr;
        QLineEdit* path = nullptr;
        QLabel* label = nullptr;
        QProgressBar* bar = nullptr;
    };
    KindControls controlsOf(const QString& kind) const;
    template <class T> T* c(const char* page, const char* name) const;
    QString text(const char* key) const;
    QString model() const;
    QString fileTypeKind() const;
    void setRunning(const QString& kind, bool running);
    void hideProgress(const QString& kind);
    bool refuseWhenBusy() const;
    void cancel();
    void finished(TransferOutcome outcome, const QString& message);
    void refresh(const QString& kind);
    // The picture on the Files page converted into `bmpPath` and checked for width.
    bool convertPicture(const QString& bmpPath);
    bool badName(const QString& name) const;
    QString choose(QPointer<QFileDialog>& dialog, const char* objectName, const QString& filter);
    void deletePdf(const QStringList& names);

    MainWindowContext& m_w;
    FilesPage& m_files;
    TransferWorker m_worker;
    QString m_runningKind;     // the kind of the running transfer; empty when idle
    bool m_fontStream = false; // the running transfer is the DPL font stream
    int32_t m_kbPerBlock = 1;
    int m_cancelled = 0; // reports still to come from cancelled transfers
    QPointer<QFileDialog> m_dlgOpen, m_dlgOpenCSVset;
};
