#pragma once
// Sensor wave-data capture: do "graph_sensor", then everything the printer
// sends is collected on the window's worker until Stop, and saved as CSV text.
#include "tools/CaptureSupport.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ToolJob;
class PortStage;

namespace Ui {
class FormPrintTestWaveData;
} // namespace Ui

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
    // Starts the capture on the worker: the port opened, do "graph_sensor",
    // then every read appended to the buffer until Stop.
    void btnStartClick();
    // Ends the capture; once the port is closed, the capture is saved.
    void btnEndClick();
    void FormClose();
    // The reads of a capture, on the worker, until Stop.
    void ReadLoop(const PortStage& job);
    // Ends a capture: the reads stop, the port is closed after a short rest,
    // all on the worker; `then` runs on the window once that has ended (at
    // once when no capture runs).
    void StopCapture(std::function<void()> then = {});
    static void BytesToText(const uint8_t* bytes, int count, QByteArray& text);
    // Runs of CR LF pairs become one CR LF; a lone CR or LF stays.
    static void NormalizeLineBreaks(const QByteArray& text, QByteArray& out);
    // Writes the text; throws when the file cannot be written whole.
    static void SaveToFile(const QString& fileName, const QByteArray& text);

    // The capture's worker runs (from the start until its port is closed).
    bool capturing() const;

    std::unique_ptr<Ui::FormPrintTestWaveData> ui;

    // Esc: ends the capture first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Run;
    void guarded(const std::function<void()>& handler);
    void capture(const PortStage& job, Run& run);
    void captureEnded(const Run& run);
    void saveCapture();

    ToolJob* m_job;
    std::atomic<bool> m_stopReading{false};
    std::vector<std::function<void()>> m_afterStop;
};
