#pragma once
// The five download pages of the main window (Files, Font, PDF, CSV, RFID):
// the choosers, the one start routine with its block transfer on a worker,
// the pictures and the DPL font in the printer's own language, and the PDF
// files stored in the printer. The main window creates it with its context
// and the Files page; the methods keep the names of the window's operations.
// Every exchange runs on a worker that holds the port: the checks before a
// transfer in its preparation, the listings after it on a job of its own.
#include "printer/ListingRead.h"
#include "transfer/PortTask.h"
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

class FilesPage;
class QAbstractButton;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTemporaryDir;
class QWidget;
class TransferStarters;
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
    // Pictures in the printer's own language: the command in pieces on the
    // worker (progress, Cancel between two pieces), then the re-listing. The
    // picture is the one the Files page shows at the click.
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
    // On the open port of a job's worker; and its display.
    static ListingAnswer LoadPdfFileList();
    void ShowPdfFiles(const ListingAnswer& answer);

    // After the language application: the running page's button keeps its cancel caption.
    void ApplyLanguage();
    // Cancels a running transfer and waits for it (the window's shut-down).
    void Stop();
    bool Running() const { return !m_runningKind.isEmpty() || m_task->running() || m_converting; }

    // Waits of the exchanges, the finishing pause and the pause between the
    // pieces of the DPL font stream; tests shorten them.
    TransferTiming Timing;
    int FontPieceMs = 200;
    // The pieces the printer-language picture goes out in: the progress and a
    // cancel come between two of them; no pause between them (tests pace them).
    int PicturePieceBytes = 4096;
    int PicturePiecePauseMs = 0;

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
    // The lists and the figures of the kind read again on a job, then the success box.
    void refresh(const QString& kind, const QString& success);
    // The picture on the Files page converted into a BMP in a folder of its own
    // and checked for width, on a worker; `then` follows on the window's thread
    // when it went well.
    void
    convertThen(const QString& source,
                std::function<void(const std::shared_ptr<QTemporaryDir>& folder, const QString& bmp)> then,
                std::function<void()> failed = {});
    // The block transfer of the start routine (`picture`: the converted picture's bytes).
    void startBlocks(const QString& kind, const QString& path, QString announced, QString download,
                     const QByteArray& picture);
    // The picture in the printer's language, once converted (or a PCX file as it is).
    void sendPicture(const std::shared_ptr<QTemporaryDir>& folder, const QString& path, const QString& bmp,
                     const QString& name, bool pcx);
    // The picture in the printer's language from `path`, the file shown at the click.
    void downloadStandardPPL(const QString& path);
    // A page's chooser is greyed while that page sends its file, so that the
    // field shows the file that goes out until it is sent.
    void showChoosers();
    bool badName(const QString& name) const;
    QString choose(QPointer<QFileDialog>& dialog, const char* objectName, const QString& filter);
    void deletePdf(QObject* sender, const QStringList& names);
    // Starts the job and shows the kind's button as running.
    bool start(const QString& kind, TransferJob job, bool fontStream);

    // What the worker found before and after the blocks, applied when the transfer ends.
    struct Findings;

    MainWindowContext& m_w;
    FilesPage& m_files;
    TransferWorker m_worker;
    QString m_runningKind;     // the kind of the running transfer; empty when idle
    bool m_fontStream = false; // the running transfer is the DPL font stream
    bool m_picture = false;    // the running transfer is a picture in the printer's language
    int32_t m_kbPerBlock = 1;
    int m_cancelled = 0; // reports still to come from cancelled transfers
    std::shared_ptr<Findings> m_findings;
    PortTask* m_task;
    Worker* m_converter; // the picture's conversion, before its transfer
    std::function<void()> m_afterConvert;
    bool m_converting = false; // from the start of a conversion until what follows it has started
    TransferStarters* m_starters = nullptr;
    QPointer<QFileDialog> m_dlgOpen, m_dlgOpenCSVset;
};
