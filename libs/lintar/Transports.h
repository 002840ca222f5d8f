#pragma once
// The connection behind an open handle. Each kind of port opens its own.
#include "libs/lintar/PortString.h"

#include <QString>
#include <cstdint>
#include <memory>

class PortTransport {
public:
    virtual ~PortTransport() = default;
    // All bytes or an error code; `error` says why. It gives up only when the
    // printer has taken nothing for lintar::writeTimeoutMs(), however long the
    // whole write takes.
    virtual int write(const uint8_t* data, int count, QString& error) = 0;
    // Up to count pending bytes after at most a short wait; got = 0 when none.
    virtual int read(uint8_t* data, int count, int& got, QString& error) = 0;
    // Drops the input pending now, without waiting for more; how many bytes went.
    virtual int discardInput() { return 0; }
    // LT_ERR_DISCONNECTED once the connection is known to be gone; `unsent`
    // the bytes the other side has not taken, -1 where this port cannot tell;
    // `ended`: the other side closed in order after taking every byte.
    virtual int linkState(int& unsent, bool& ended, QString& error);
    // Nothing more is sent (sockets shut their sending side); others: nothing.
    virtual int endOutput(QString&) { return 0; }
    // True once the connection is known to be gone.
    bool lost() const { return m_lost; }
    void markLost() { m_lost = true; }

    // For the answer wait (WaitAnswer), which ends early only once the
    // pending input holds the complete answer and the line has been quiet:
    // What is pending now, without taking it from the reader; `gone` when the
    // peer has closed or the device failed. False: this port cannot look.
    virtual bool lookPending(QByteArray& pending, bool& gone);
    // Blocks up to `us` for input beyond the `seen` bytes already pending.
    // Called without the handle's lock, beside reads of other threads.
    virtual void waitForMore(int64_t us, int seen) const;
    // Quiet time that marks the end of a burst.
    virtual int quietGapUs() const { return 1000; }

protected:
    bool m_lost = false;
};

// Most bytes looked at, kept ahead or dropped in one go.
inline constexpr int kLookAheadMax = 64 * 1024;

// A file descriptor with bounded waits (sockets, ttys, parallel ports).
// Sockets look at pending input with MSG_PEEK; ttys read it into their own
// read-ahead buffer, which the next read serves first.
class FdTransport : public PortTransport {
public:
    FdTransport(int fd, QString name, bool stream, bool readable);
    ~FdTransport() override;
    int write(const uint8_t* data, int count, QString& error) override;
    int read(uint8_t* data, int count, int& got, QString& error) override;
    int discardInput() override;
    int linkState(int& unsent, bool& ended, QString& error) override;
    int endOutput(QString& error) override;
    // ~1 ms on sockets, three characters on serial.
    void setQuietGapUs(int us) { m_quietGapUs = us; }

    bool lookPending(QByteArray& pending, bool& gone) override;
    void waitForMore(int64_t us, int seen) const override;
    int quietGapUs() const override { return m_quietGapUs; }

private:
    int readFd(uint8_t* data, int count, int& got, QString& error, int waitMs);
    // Bytes written but not yet taken by the printer; -1 where the device cannot tell.
    int outQueue() const;
    int m_quietGapUs = 1000;
    int m_fd;
    QString m_name;
    bool m_stream;            // a read of 0 bytes after readiness means the peer closed
    bool m_readable;          // parallel ports are write-only
    QByteArray m_ahead;       // ttys: input taken while waiting for an answer
    bool m_peerEnded = false; // the printer closed in order with every byte acknowledged
};

// Each returns the transport, or null with code and error set.
std::unique_ptr<PortTransport> OpenTcpPort(const PortSpec& spec, int& code, QString& error);
std::unique_ptr<PortTransport> OpenSerialPort(const PortSpec& spec, int& code, QString& error);
std::unique_ptr<PortTransport> OpenParallelPort(const PortSpec& spec, int& code, QString& error);
std::unique_ptr<PortTransport> OpenUsbPort(const PortSpec& spec, int& code, QString& error);

// Result code of an open() failure of a device file.
int DeviceOpenCode(int err);
