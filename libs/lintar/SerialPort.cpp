// Serial ports through the Linux termios2 interface, which takes any baud
// rate (BOTHER), such as 14400. <termios.h> cannot be used in the same unit.
#include "libs/lintar/Lintar.h"
#include "libs/lintar/PortReasons.h"
#include "libs/lintar/Transports.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

std::unique_ptr<PortTransport> OpenSerialPort(const PortSpec& spec, int& code, QString& error) {
    const QByteArray path = spec.device.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        code = DeviceOpenCode(err);
        error = spec.device + ": " + ErrnoReason(err);
        return nullptr;
    }
    auto fail = [&](const QString& what) -> std::unique_ptr<PortTransport> {
        const int err = errno;
        ::close(fd);
        code = LT_ERR_SERIAL_CONFIG;
        error = spec.device + ": " + what + ": " + ErrnoReason(err);
        return nullptr;
    };

    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return fail(PortReason("Lang_Port_NotSerial", "not a serial port"));
    // Raw bytes both ways.
    tio.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = tio.c_ospeed = speed_t(spec.baud);
    tio.c_cflag |= spec.dataBits == 7 ? CS7 : CS8;
    if (spec.parity == 'e') tio.c_cflag |= PARENB;
    if (spec.parity == 'o') tio.c_cflag |= PARENB | PARODD;
    // Linux has no 1.5 stop bits; 2 are sent, which a receiver expecting 1.5 accepts.
    if (spec.stopHalves > 2) tio.c_cflag |= CSTOPB;
    if (spec.flow == 'c') tio.c_cflag |= CRTSCTS;
    if (spec.flow == 'x') tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &tio) != 0)
        return fail(PortReason("Lang_Port_LineRefused", "line settings refused"));
    ::ioctl(fd, TCFLSH, TCIOFLUSH);
    code = LT_OK;
    auto t = std::make_unique<FdTransport>(fd, spec.device, false, true);
    // Three character times (start, data, parity, stop bits ~ 11 bits each).
    t->setQuietGapUs(std::max(1000, int(33'000'000LL / std::max(spec.baud, 1))));
    return t;
}
