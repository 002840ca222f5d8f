#pragma once
// The font-library quick download: do "font_download_quick", then the file
// as 4108-byte packets, each answered by a 12-byte acknowledgement, on the
// device object's own port. It is a job of the one job object
// (printer/PortJob.h) and tells the frame everything through its signals,
// emitted on the window's thread; a box it needs (the port would not open or
// close) shows once the port is given back. The bar's position and the
// protocol lines are coalesced: a library of thousands of packets never
// floods the window, and no line is lost.
#include "printer/PortJob.h"
#include "transfer/TransferWorker.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

class QElapsedTimer;
class QFile;
class TDevPrt;

// The names of the frame's UI operations and the two values the thread hands it.
struct TDownFontLibType1OpInfo {
    QString ProgressVisible = QStringLiteral("proA.Visible");
    QString MemoAdd = QStringLiteral("FFrmProgressInfo.fraPInfo.mmoA.Lines.Add");
    QString MemoAppend = QStringLiteral("FFrmProgressInfo.fraPInfo.mmoA.Lines.Append");
    QString True = QStringLiteral("1");
    QString False = QStringLiteral("0");
};

// The texts of both font-library downloads, read on the window's thread.
struct TFontLibTexts {
    QString openPortSucc;                                // "Lang_OpenPortSucc"
    QString openPortFail;                                // "Lang_OpenPortFail1"
    QString notAllowed;                                  // "Lang_PrtIsNotAllowDFontLib"
    QString allowed;                                     // "Lang_PrtIsAllowDFontLib"
    QString notReceived;                                 // "Lang_ResponseOfPrtNotRecv"
    QString fileNotExist;                                // "_Err_FileNotExist"
    QString restart;                                     // "msgRP"
    QString download, space, success, fail, exclamation; // "Lang_Word_..."
    XferTexts xfer;                                      // the block and answer texts of the transfers

    QString SuccessText() const { return download + space + success + exclamation; }
    QString FailureText() const { return download + space + fail + exclamation; }
    static TFontLibTexts Load();
};

// The waits of the quick download; tests make them short.
struct FontLibTiming {
    int startAnswerMs = 500; // after the start command
    int pollStepMs = 20;     // the n-th answer poll sleeps n times this
    int sliceMs = 50;        // the longest stretch between two looks at the stop flag
};

class TDownFontLibType1Thread : public QObject {
    Q_OBJECT
public:
    // Create: reads the texts; the download starts with Resume.
    explicit TDownFontLibType1Thread(QObject* parent = nullptr);
    // Stops a running download and waits for it (the owner goes).
    ~TDownFontLibType1Thread() override;

    // Set by the owner before Resume.
    QString FileName;
    TDownFontLibType1OpInfo OpInfo;
    int WaitAfterWrite = 50; // ms between writing a packet and the first read of its answer
    int AnswerPolls = 5;     // polls of one answer before the download ends
    FontLibTiming Timing;
    TDevPrt* Device = nullptr; // the application state's device object unless set

    // Takes the port and starts; false after the busy box when another job holds it.
    bool Resume();
    // Asks the download to end at its next step and returns at once; Terminated follows.
    void Terminate();
    bool Running() const { return m_job->active(); }

    // The result of the last run, for the owner and the tests.
    bool Succeeded() const { return m_succeeded; }

signals:
    void ReportText(const QString& text);
    void ReportLabelVisible(bool visible);
    void ReportProgress(int position);
    void ReportProgressMax(int maximum);
    void ReportOperation(const QString& name, const QString& value);
    // The same operations of the protocol memo, a batch at a time (after each
    // has been reported on its own): the frame applies a batch in one go.
    void ReportOperations(const QList<QPair<QString, QString>>& operations);
    // The download has ended and the port is given back (the on-terminate handler's moment).
    void Terminated();

private:
    void Execute(const std::atomic<bool>& stop);
    void ReportDebugOperation(const QString& name, const QString& value);
    void addLine(const QString& text) { memo(OpInfo.MemoAdd, text); }
    void showProgress(bool show) { operation(OpInfo.ProgressVisible, show ? OpInfo.True : OpInfo.False); }
    // The reports, from the worker: in order, or coalesced.
    void post(std::function<void()> f);
    void text(const QString& t);
    void labelVisible(bool visible);
    void position(int p);
    void maximum(int m);
    void operation(const QString& name, const QString& value);
    // A line or an append of the protocol memo: kept in order, handed over in batches.
    void memo(const QString& name, const QString& value);
    void handMemoOver();
    bool wait(int ms, int bytes, const std::atomic<bool>& stop);
    bool startCommand(TDevPrt& dev, const std::atomic<bool>& stop, QString& error);
    // The answer to one packet; empty or short when none came. False when stopped.
    bool readAnswer(TDevPrt& dev, const std::atomic<bool>& stop, QByteArray& answer);
    // The steps of the download; an error text they set is what the end reports.
    void showFileProblem(const QString& said);
    void showStart(qint64 size);
    bool openDevicePort(TDevPrt& dev, QString& error);
    // Closes the port once: `opened` is cleared.
    void closeDevicePort(TDevPrt& dev, bool& opened);
    bool sendPackets(TDevPrt& dev, QFile& file, qint64 size, const std::atomic<bool>& stop, QString& error);
    // One packet, written again while its answer comes whole but wrong.
    XferOutcome sendPacket(TDevPrt& dev, const QByteArray& packet, int index, const std::atomic<bool>& stop);
    void reportEnd(bool success, const QString& error, bool opened, const QElapsedTimer& clock);

    TFontLibTexts m_texts;
    std::atomic<bool> m_succeeded{false};
    PortJob* m_job;
    const PortStage* m_stage = nullptr; // the download's, while it runs
    std::mutex m_memoMutex;
    std::vector<std::pair<QString, QString>> m_memo; // memo operations not yet handed over
};
