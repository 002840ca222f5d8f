#pragma once
// The device firmware update of type 1 on the device object's port: do "dfu",
// a 76-byte head answered by one byte, the image, a one-byte verdict. The
// firmware file carries its head; the environment image gets a built one.
#include "transfer/FirmwareThread.h"

#include <QByteArray>
#include <mutex>

struct TDFUType1OpInfo : TFirmwareOpInfo {};

// Whether a firmware file can go as a type-1 update, checked before anything
// is sent: at least the head, the head's length is the rest of the file, and
// the head's CRC-32 (standard) is that of the rest.
bool IsDfuType1File(const QString& path);

class TDFUType1Thread final : public FirmwareThread {
    Q_OBJECT
public:
    using FirmwareThread::FirmwareThread;
    ~TDFUType1Thread() override { StopQuietly(); }

protected:
    void Execute() override;
    QStringList TextKeys() const override;
};

// The environment image, built by the window, sent on a worker. The outcome
// is read after terminated().
class TEnvImageThread final : public FirmwareThread {
    Q_OBJECT
public:
    using FirmwareThread::FirmwareThread;
    ~TEnvImageThread() override { StopQuietly(); }

    QByteArray Image; // 65536 bytes, copied in before Start

    struct Outcome {
        bool done = false;    // the run went as far as a verdict or a failure text
        bool success = false; // the printer answered the image with 0
        QString message;      // the box to show; empty when nothing is to be said
    };
    Outcome Result() const;
    void ClearResult(); // before a start: a run stopped early leaves no outcome

protected:
    void Execute() override;
    QStringList TextKeys() const override;

private:
    void finish(bool success, const QString& message);
    mutable std::mutex m_mutex;
    Outcome m_outcome;
};
