#pragma once
// What the two capture windows (sensor wave data, print-data dump) share: the
// port they hold from Start to Stop, their handlers' failure rule and the
// trimming of what they save.
#include <QByteArray>
#include <functional>

// The current port with the port holder, held across handlers.
class HeldCapturePort {
public:
    HeldCapturePort() = default;
    ~HeldCapturePort();
    HeldCapturePort(const HeldCapturePort&) = delete;
    HeldCapturePort& operator=(const HeldCapturePort&) = delete;
    // Takes the holder (busy box when held elsewhere), then opens the port (its
    // box on failure); false with nothing held.
    bool open();
    // Closes the port when this holds it open, then lets go of the holder.
    void close();
    bool isOpen() const { return m_open; }
    // Whom a reader thread acts for (PortActing) while this holds the port.
    const void* holder() const { return this; }

private:
    bool m_open = false;
    bool m_token = false;
};

// Runs a capture window's handler: whatever it throws ends the capture (stop)
// and shows "ERRNO:," and the message in an error box.
void CaptureGuard(const std::function<void()>& handler, const std::function<void()>& stop);

// The bytes up to 0x20 (blanks and control characters) removed at both ends.
QByteArray TrimLowBytes(const QByteArray& text);
