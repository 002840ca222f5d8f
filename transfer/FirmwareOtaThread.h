#pragma once
// The OTA frame's transfer: the firmware in CRC-guarded "ota" packets on the
// device object's port, after the update notice and the printer's restart
// (mode 2) or at once (mode 1).
#include "transfer/FirmwareThread.h"

#include <QByteArray>

struct TDownFirmwareOtaOpInfo : TFirmwareOpInfo {};

class TDownFirmwareOtaThread final : public FirmwareThread {
    Q_OBJECT
public:
    using FirmwareThread::FirmwareThread;
    ~TDownFirmwareOtaThread() override { StopQuietly(); }

protected:
    void Execute() override;
    QStringList TextKeys() const override;

private:
    // False with a text for the user in `error` (none when cancelled).
    bool SendFirmware(int mode, QString& error);
    // "pack_length" on the open port, rounded down to a multiple of 1024; 1024
    // without an answer or when it rounds to 0. The caller refuses a size
    // beyond UsablePacketSize.
    int64_t QueryPackLength(XferExchange& x);
    bool SendNotice(XferExchange& x, bool again);
    QString FailureText(const QString& error) const;
    QString AnswerText(int packet, const QByteArray& answer) const;
    // A packet that failed on the link: what it did (closed, silent, late).
    QString FailedText(int packet, const QString& why) const;
};

// "%s" markers filled in order (the language files' format texts).
QString FillPercentS(const QString& text, const QStringList& values);
