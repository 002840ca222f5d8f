#pragma once
// The screen-file download as a transfer job: the start (announcement in
// generation 1, start command and raw text otherwise), the blocks, the end
// command and the printer's installation reports. Shared by the firmware
// page's screen-file group and the screen-file dialog.
#include "transfer/ScreenFileFormats.h"
#include "transfer/TransferWorker.h"

struct ScreenPlan {
    ScreenKind kind = ScreenKind::DisplayFirmware;
    QString path;             // the file sent (unless `image` is given)
    QByteArray image;         // the logo image of the dialog, sent instead of a file
    QString name;             // the file name part, as chosen
    QString id;               // the logo id, trimmed
    QString model;            // the current model (block size by version in generation 2)
    bool generation1 = false; // CRC "file" packets after an announcement
    bool dialog = false;      // the dialog: blocks of 1024, its start reads, its end pause
    bool logoDownloadList = false;
    bool ownStartWait = false;      // the model waits for the start on its own (no second 500 ms)
    bool fixedBlockPause = false;   // 50 ms after each block instead of the port's pause
    bool longEndPause = false;      // 2000 ms before the end command
    bool finishAtOnce = false;      // no end command and no reports: done after the blocks
    bool endThenFinish = false;     // the end command, then done without reports (labeller firmware)
    int startReadBytes = 2;         // the dialog's screen files read 5
    int64_t logoCapacityLimit = -1; // the dialog's logo: asked from the printer first when >= 0
};

// The texts of a screen-file job, read on the window's thread.
struct ScreenTexts {
    QString notReady;    // "msgPNR"
    QString noSpace;     // "mNoSP"
    QString badSize;     // "Lang_Xfer_BadBlockSize"
    QString nameRefused; // "Lang_Xfer_BadFileName"
    QString noStatus;    // "Lang_Xfer_NoStatus"
    QString statusError; // "Lang_Xfer_StatusError"
    QString finishedNow; // the box of the finish at once (generation 2)
    QString installed;   // the box after the printer's last report
    static ScreenTexts Load(ScreenKind kind);
};

// False after a box when the file cannot be sent (missing, unreadable, a
// name or id the printer would read otherwise).
bool BuildScreenJob(const ScreenPlan& plan, const TransferTiming& timing, TransferJob& job);

// The start's answer: up to `reads` reads, a second apart, until one brings
// data; the answer then grows until its end byte or `bytes`. "OK" up to its
// first control character accepts the start.
bool ReadScreenStartAnswer(XferExchange& x, int bytes, int reads, int intervalMs);

// Reads the printer's installation reports until the last one. Records that
// come in pieces are put together; `status` gets every record's figures.
// False with `message` on an error report, a lost port or `silenceMs`
// without a report (nothing when cancelled).
bool PollScreenStatus(XferExchange& x, ScreenStatus& status, const TransferTiming& timing,
                      const ScreenTexts& texts, QString& message,
                      const std::function<void(qint64, qint64, bool)>& report);
