#pragma once
// A firmware transfer on a worker thread that reports to its owner through
// five reports (progress text, label visibility, progress position and
// maximum, and a named operation with value texts). It is a job of the one
// job object (printer/PortJob.h): the reports reach the owner's thread
// queued, in order, the text and the position coalesced; the worker never
// waits for the owner. A stop ends the run without waiting: nothing more of
// it is reported, and terminated() follows once the port is given back,
// exactly once per run.
#include "printer/PortJob.h"
#include "transfer/TransferTiming.h"
#include "transfer/XferExchange.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class TDevPrt;

// The operation names and values a firmware worker asks its owner to apply.
struct TFirmwareOpInfo {
    QString ProgressVisible = QStringLiteral("proDFU.Visible");
    QString LabelVisible = QStringLiteral("lblProgressInfo.Visible");
    QString True = QStringLiteral("1");
    QString False = QStringLiteral("0");
};

class FirmwareThread : public QObject {
    Q_OBJECT
public:
    explicit FirmwareThread(QObject* owner = nullptr);
    ~FirmwareThread() override; // stops a run and waits for it

    // Copied in before Start.
    QString FileName;          // trimmed full path
    int Mode = 2;              // the OTA frame: 1 download, 2 upgrade
    TDevPrt* Device = nullptr; // the printer device object whose port the run uses
    TransferTiming Timing;     // every wait of the run
    TFirmwareOpInfo OpInfo;    // the operation record
    bool DebugMode = false;    // read on the owner's thread at the start
    QString ProgressTemplate;  // the transfer progress text, read at the start

    // Starts a run; false after the busy box while another job holds the
    // port, or while this one still runs.
    bool Start();
    // Asks the run to end and returns at once; what the run reports after
    // this is dropped, and terminated() follows once it has given the port back.
    void StopThread();
    bool Running() const { return m_job->active(); }

signals:
    void text(const QString& text);
    void labelVisible(bool visible);
    void progress(int position);
    void progressMax(int maximum);
    void operation(const QString& name, const QStringList& values);
    void terminated();

protected:
    // For the destructors of derived runs: the run ends before its object
    // does (the one wait on the window's thread); nothing is reported.
    void StopQuietly();
    // The run, on the worker. Exceptions are caught, step-logged and shown as text.
    virtual void Execute() = 0;
    bool Terminated() const { return m_stage && m_stage->cancelled(); }
    const std::atomic<bool>& StopFlag() const { return m_stage->stopFlag(); }

    void OnText(const QString& t);
    // A text that tells how far the run is (once a packet): coalesced with the position.
    void OnProgressText(const QString& t);
    void OnLabelVisible(bool visible);
    void OnProgress(int position);
    void OnProgressMax(int maximum);
    void OnOperation(const QString& name, const QString& value);

    // An exchange on the device object's port, cancelled with the run.
    XferExchange Exchange() const;
    // A step-log line (debug mode only).
    static void StepLog(const QString& line);
    // The language texts the run uses, read on the owner's thread at the start.
    virtual QStringList TextKeys() const = 0;
    QString Text(const char* key) const { return m_texts.value(QString::fromLatin1(key)); }

private:
    void endRun();

    PortJob* m_job;
    const PortStage* m_stage = nullptr; // the run's, while Execute runs
    QHash<QString, QString> m_texts;
    bool m_endReported = true;
};

// What a firmware worker's reports change: a progress label and bar (the
// frame's, or the window's firmware group's).
struct FirmwareProgressView {
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;

    void Text(const QString& text) const; // caption, then repaint
    void LabelVisible(bool visible) const;
    void Progress(int position) const;   // position, then repaint
    void ProgressMax(int maximum) const; // maximum, then repaint
    // "proDFU.Visible" and "lblProgressInfo.Visible": shown when the first value is "1"; others: nothing.
    void Operation(const QString& name, const QStringList& values) const;
};
