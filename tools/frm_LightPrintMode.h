#pragma once
// Print-data dump ("light print mode"): do "dump_text_on", then every read
// of what the printer sends back is appended to "HexDump.txt", as the bytes
// or as hexadecimal text, until Stop.
#include "tools/CaptureSupport.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class ToolJob;
class PortStage;

namespace Ui {
class frm_LightPrintMode;
} // namespace Ui

class TForm23 : public QDialog {
    Q_OBJECT
public:
    enum SaveType { Text = 0, Hex = 1 };

    explicit TForm23(QWidget* owner = nullptr);
    ~TForm23() override;

    void FormCreate();
    void ApplyLanguage();
    // Starts the dump on the window's worker: the port opened, the file
    // emptied, do "dump_text_on", then a read every 10 ms until the end.
    void btnStartClick();
    // The reads go on for three seconds; then EndAfterLastReads ends the dump.
    void btnEndClick();
    void EndAfterLastReads();
    void FormClose();
    // The dump runs: buttons and save type follow.
    void StartReading();
    // Buttons back; the worker stops reading and closes the port.
    void StopReading();
    // One read on the worker; its record appended to the file at path. Throws
    // when the file cannot be written.
    void ReadAndAppendChunk(const QString& path, SaveType type);

    // Two upper-case digits a byte; a blank after each, CR LF instead after
    // the 16th, 32nd, ... byte of the chunk.
    static void BytesToHexText(const uint8_t* bytes, int count, QByteArray& text);
    static void BytesToText(const uint8_t* bytes, int count, QByteArray& text);
    // The record of one read: CR LF, the chunk text (trimmed), CR LF; false
    // for a read that is dropped (nothing, or the lone 0D 00).
    static bool ChunkRecord(const QByteArray& chunk, SaveType type, QByteArray& record);
    // The description label's text with LF CR before its 84th character.
    static QString BreakDescription(const QString& text);

    SaveType saveType() const;
    bool reading() const { return m_reading; }
    // The dump's worker runs (from the start until its port is closed).
    bool busy() const;
    // Reads that brought bytes since the start.
    int chunksRead() const { return m_chunksRead; }

    QString DumpPath; // "HexDump.txt" in the program's writable data folder
    std::unique_ptr<Ui::frm_LightPrintMode> ui;

    // Esc: ends the capture first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Run;
    void guarded(const std::function<void()>& handler);
    void dump(const PortStage& job, Run& run);
    void dumpEnded(const Run& run);

    ToolJob* m_job;
    bool m_reading = false;
    bool m_ending = false; // End was pressed: the last reads run before the dump ends
    bool m_tellEnd = false; // the end's message comes once the port is closed
    std::atomic<bool> m_stopReading{false};
    std::atomic<int> m_chunksRead{0};
};
