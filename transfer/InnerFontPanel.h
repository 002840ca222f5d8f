#pragma once
// The inner-font panel of the main window: one font-library file sent as
// "font_download" CRC packets of the printer's packet size, then the printer is
// restarted so that it takes the library. The packets go on a worker thread;
// the same button starts and cancels.
#include "transfer/TransferWorker.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <cstdint>

class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct MainWindowContext;

// The panel's transfer state (the window's InnerFontXfer).
struct TInnerFontXfer {
    int32_t blockSize = 4096; // B, file bytes per packet
    int32_t kbPerBlock = 4;   // B div 1024
    int32_t totalKb = 0;      // file size / 1024, rounded up
    int32_t blockIndex = 0;   // the next packet
    int32_t offset = 0;       // its data's offset
    int32_t fileSize = 0;
    int32_t blockCount = 0; // file size / B, rounded up
    int32_t kbSent = 0;     // the packets sent, each its length / 1024 rounded up

    // A new transfer of `size` bytes in packets of B.
    void Begin(int64_t size, int32_t b);
    // The packets up to `packetsDone` have been acknowledged.
    void AdvanceTo(int packetsDone);
};

class InnerFontPanel : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QPointer<QLineEdit> txtFileName1;
        QPointer<QPushButton> Button45, Button47;
        QPointer<QProgressBar> ProgressBar3;
        QPointer<QLabel> Label48;
        static Controls Of(const MainWindowContext& c);
    };

    explicit InnerFontPanel(Controls controls, QObject* parent = nullptr);
    ~InnerFontPanel() override; // cancels a running download and waits for it

    void Button45Click();
    // Start, or cancel while sending.
    void Button47Click();
    // One packet was acknowledged (the step of the window's Timer5): the state,
    // the bar and the progress text follow it.
    void Timer5Timer(int packetsDone);

    // Cancels a running download and waits for it (the window's destruction).
    void Stop();
    bool Sending() const { return m_sending; }
    const TInnerFontXfer& InnerFontXfer() const { return m_xfer; }
    // The waits of the exchange; tests shorten them.
    TransferTiming Timing;

    // The packet size when the printer gives none it can use.
    static constexpr int32_t kDefaultPacketSize = 4096;

private:
    void finished(TransferOutcome outcome, const QString& message);
    void setSending(bool sending);

    Controls m_c;
    QPointer<QFileDialog> m_dialog;
    TInnerFontXfer m_xfer;
    bool m_sending = false;
    std::shared_ptr<int32_t> m_packet; // the packet size the running download's worker read
    TransferWorker m_worker;
};
