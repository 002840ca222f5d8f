#pragma once
// The connection behind an open handle. Each kind of port opens its own.
#include "platform/lintar/PortString.h"

#include <QString>
#include <cstdint>
#include <memory>

class PortTransport {
public:
    virtual ~PortTransport() = default;
    // All bytes or an error code; `error` says why.
    virtual int write(const uint8_t* data, int count, QString& error) = 0;
    // Up to count pending bytes after at most a short wait; got = 0 when none.
    virtual int read(uint8_t* data, int count, int& got, QString& error) = 0;
    // Waits up to maxMs for an answer: returns once input is pending and the
    // line has then been quiet for the transport's gap, else after maxMs.
    virtual void waitAnswer(int maxMs);
    // True once the connection is known to be gone.
    bool lost() const { return m_lost; }

protected:
    bool m_lost = false;
};

// A file descriptor with bounded waits (sockets, ttys, parallel ports).
class FdTransport : public PortTransport {
public:
    FdTransport(int fd, QString name, bool stream, bool readable);
    ~FdTransport() override;
    int write(const uint8_t* data, int count, QString& error) override;
    int read(uint8_t* data, int count, int& got, QString& error) override;
    void waitAnswer(int maxMs) override;
    // Quiet time that marks the end of a burst: ~1 ms on sockets, three characters on serial.
    void setQuietGapUs(int us) { m_quietGapUs = us; }

private:
    int m_quietGapUs = 1000;
    int m_fd;
    QString m_name;
    bool m_stream;   // a read of 0 bytes after readiness means the peer closed
    bool m_readable; // parallel ports are write-only
};

// Each returns the transport, or null with code and error set.
std::unique_ptr<PortTransport> OpenTcpPort(const PortSpec& spec, int& code, QString& error);
std::unique_ptr<PortTransport> OpenSerialPort(const PortSpec& spec, int& code, QString& error);
std::unique_ptr<PortTransport> OpenParallelPort(const PortSpec& spec, int& code, QString& error);
std::unique_ptr<PortTransport> OpenUsbPort(const PortSpec& spec, int& code, QString& error);

// Result code of an open() failure of a device file.
int DeviceOpenCode(int err);
