#pragma once
// The font download frame: a font file into the printer's RAM or flash in
// numbered blocks, the fonts the printer stores (list, delete one or all), its
// storage figures and a ZPL test print. The key download frame is the same
// frame with a mode: a paper-roll or ribbon key file, or a font. Every
// exchange runs on a worker that holds the port; the button that started it
// cancels it.
#include "printer/ListingRead.h"
#include "transfer/PortTask.h"
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <QByteArray>
#include <QDialog>
#include <QFrame>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfraDownFonts;
}
class QAbstractButton;
class QObject;
class TransferStarters;

class TfraDownFonts : public QFrame {
    Q_OBJECT
public:
    explicit TfraDownFonts(QWidget* parent = nullptr);
    ~TfraDownFonts() override;

    std::unique_ptr<Ui::TfraDownFonts> ui;
    TransferTiming Timing;   // the block exchange and the wait after the last block
    int DeleteWaitMs = 800;  // before a delete's answer is read
    int AfterDeleteMs = 500; // after a deleted font, before the figures are read again

    void ApplyLanguage();
    void FillMemoryChoice();
    void SelectFlashMemory();
    // The download of txtFilePath_F, after the storage figures; a click while one runs cancels it.
    void StartDownload();
    // The fonts the printer lists, on the open port of a job's worker.
    static ListingAnswer ListFonts();
    void DeleteFonts(QObject* sender);
    // The answer up to its first byte of 32 or less.
    static QString AnswerText(const QByteArray& answer);

    virtual void Button2Click();
    virtual void btnDLFontClick();
    void btnGetAllFontClick();
    void lvFontsClick();
    void btnTestFontClick();

    // Asks a running job and download to stop (the dialog closes).
    void Cancel();
    // From the press of a button that talks to the printer until its end has been shown.
    bool Running() const { return m_transfer || m_xfer.IsRunning() || m_task->running(); }
    // The free storage the last capacity read gave; none before one did.
    std::optional<int64_t> FreeBytes() const { return m_freeBytes; }

protected:
    // The key frame: capacity tags, no test print, a mode.
    enum class Kind { Fonts, Keys };
    TfraDownFonts(QWidget* parent, Kind kind);

    QString fileFilter() const { return m_filter; }
    void setFileFilter(const QString& filter) { m_filter = filter; }
    // Command and kind words of the start (with their quotes).
    void setStartWords(const QByteArray& command, const QByteArray& kind);
    int mode() const { return m_mode; }
    void setModeValue(int mode) { m_mode = mode; }
    Kind kind() const { return m_kind; }
    // The target name of the file chosen: "R_" or "E_" and the file name.
    QString targetName() const;

    QString lang(const char* key) const;
    // The storage figures read on a worker (the port opened afresh for them)
    // and shown; `next` gets true when they were read. A printer that did not
    // answer with figures is told.
    // keepOpen: the port stays open for the download that `next` starts.
    void capacityThen(QAbstractButton* button, std::function<void(bool read)> next, bool keepOpen = false);

private:
    // Closes the port the figures were read on, on the frame's worker.
    void closeKeptPort() noexcept;
    enum class Figures { Read, Told, NoAnswer }; // Told: a box already said why not
    // What the storage queries got, on a worker: the port opened afresh first.
    struct FigureReading {
        bool opened = false;
        QString used, remain;
    };
    static FigureReading readFigures();
    // The figures into the labels and FreeBytes(); boxes for what is no figure.
    Figures showFigures(const FigureReading& r);
    void connectControls();
    bool ramSelected() const;
    // A list that did not come whole is kept, and a box says why.
    void showFontList(const ListingAnswer& answer);
    bool deleteOne(const PortStage& c, const QString& target) const;
    void setIdle();
    void onFinished(TransferOutcome outcome, const QString& message);

    Kind m_kind;
    QString m_flashCaption;
    QString m_ramCaption;
    QString m_deleteFailed;
    QByteArray m_commandWord; // "download" or "rfid_limit_key_download"
    QByteArray m_kindWord;    // "fonts", "paper" or "ribbon"
    int m_mode = 1;
    QString m_filter;
    std::optional<int64_t> m_freeBytes;
    bool m_transfer = false;  // the worker started; cleared when its end is shown
    bool m_stopAsked = false; // the user stopped the running download with its button
    TransferWorker m_xfer;
    PortTask* m_task;
    TransferStarters* m_starters = nullptr;
};

// The dialog that hosts one font download frame.
class TfrmDownFonts : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownFonts(QWidget* parent = nullptr);
    ~TfrmDownFonts() override;
    void FormCreate();
    void FormDestroy();
    void ApplyLanguage();

    TfraDownFonts* frame = nullptr;

protected:
    void reject() override; // a running download is cancelled first
};
