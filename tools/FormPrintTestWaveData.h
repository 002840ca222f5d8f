#pragma once
// Sensor wave-data capture: do "graph_sensor", then everything the printer
// sends is collected by a reader thread until Stop, and saved as CSV text.
#include "tools/CaptureSupport.h"

#include <QByteArray>
#include <QDialog>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace Ui {
class FormPrintTestWaveData;
} // namespace Ui

// A thread that runs one procedure; the procedure reads the stop flag.
class TAnonymousThread : public QThread {
public:
    using Proc = std::function<void(TAnonymousThread&)>;
    explicit TAnonymousThread(Proc proc);
    ~TAnonymousThread() override;
    // Clears the stop flag and starts the procedure.
    void Start();
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }

protected:
    void run() override { Execute(); }
    void Execute();

private:
    Proc FProc;
    std::atomic<bool> m_stop{false};
};

// The capture buffer, shared by the reader and the window: appends one at a
// time, never read while it grows.
class CaptureBuffer {
public:
    void append(const uint8_t* bytes, int count);
    void clear();
    QByteArray bytes() const;
    bool isEmpty() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
};
// The program's one capture buffer.
CaptureBuffer& WaveCaptureBuffer();

class TFormPrintTestWaveData : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrintTestWaveData(QWidget* owner = nullptr);
    ~TFormPrintTestWaveData() override;

    void FormCreate();
    void ApplyLanguage();
    void btnStartClick();
    void btnEndClick();
    void timeReadTimer();
    void FormClose();
    // The reader's procedure (on the reader thread).
    void ReadLoop(TAnonymousThread& thread);
    // Ends a capture: timer off, reader stopped and joined, the port closed.
    void StopCapture();
    static void BytesToText(const uint8_t* bytes, int count, QByteArray& text);
    // Runs of CR LF pairs become one CR LF; a lone CR or LF stays.
    static void NormalizeLineBreaks(const QByteArray& text, QByteArray& out);
    // Writes the text; throws when the file cannot be written whole.
    static void SaveToFile(const QString& fileName, const QByteArray& text);

    bool capturing() const { return m_port.isOpen(); }
    bool readerRunning() const;

    std::unique_ptr<Ui::FormPrintTestWaveData> ui;
    QTimer* timeRead;

    // Esc: ends the capture first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void guarded(const std::function<void()>& handler);

    std::unique_ptr<TAnonymousThread> m_reader;
    HeldCapturePort m_port;
};
