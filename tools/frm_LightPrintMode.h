#pragma once
// Print-data dump ("light print mode"): do "dump_text_on", then every read
// of what the printer sends back is appended to "HexDump.txt", as the bytes
// or as hexadecimal text, until Stop.
#include "tools/CaptureSupport.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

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
    void btnStartClick();
    // Reads once more and lets the timer read on for three seconds; then
    // EndAfterLastReads ends the dump.
    void btnEndClick();
    void EndAfterLastReads();
    void timeReadTimer();
    void FormClose();
    void StartReading();
    // Timer off, buttons back, the port closed.
    void StopReading();
    // One read; its record appended to the dump file. Throws when the file cannot be written.
    void ReadAndAppendChunk();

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

    QString DumpPath; // "HexDump.txt" in the program's writable data folder
    std::unique_ptr<Ui::frm_LightPrintMode> ui;
    QTimer* timeRead;

    // Esc: ends the capture first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void guarded(const std::function<void()>& handler);

    bool m_reading = false;
    bool m_ending = false; // End was pressed: the last reads run before the dump ends
    HeldCapturePort m_port;
};
