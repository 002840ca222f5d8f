#pragma once
// Port strings to connection settings. Strict: anything that is not one of
// the known shapes is refused rather than guessed.
#include <QString>
#include <cstdint>

struct PortSpec {
    enum class Kind { Net, Serial, Parallel, Usb };
    Kind kind = Kind::Usb;

    // Net
    uint32_t ipv4 = 0; // host byte order
    int tcpPort = 9100;

    // Serial
    int comNumber = 0; // 1..256
    int baud = 9600;
    char parity = 'n';  // n, o, e
    int dataBits = 8;   // 7, 8
    int stopHalves = 2; // stop bits times two: 2, 3 (1.5) or 4
    char flow = 'n';    // n, c (RTS/CTS), x (Xon/Xoff)

    // Parallel
    int lptNumber = 0; // 1..4

    // Usb: empty = the first printer found
    QString usbPath;

    // Device file for serial and parallel ports.
    QString device;
};

// Fills spec and returns true for a well-formed string.
bool ParsePortString(const QString& text, PortSpec& spec);

// Device of COMn: the entry "COMn" of section "ComPorts" in "ComPorts.ini"
// beside the program when present, else /dev/ttyS{n-1}.
QString SerialDevicePath(int comNumber);
inline constexpr const char* kComPortMapFile = "ComPorts.ini";
// Device of LPTn: /dev/lp{n-1}.
QString ParallelDevicePath(int lptNumber);
