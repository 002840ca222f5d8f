/*
 * Splits a port string at its commas and fills a PortSpec according to the first part, which is
 * matched with case. Net and serial strings have parsers of their own, while parallel and USB ones
 * are short enough to be handled in ParsePortString. For serial and parallel ports the number is
 * then turned into a device path, which for serial ports means reading the map file. A refused
 * string may leave the spec partly filled, so it is usable only after true.
 */
#include "libs/lintar/PortString.h"

#include "core/DebugLog.h"
#include "core/IniFile.h"

#include <QStringList>

namespace {

// A plain decimal number without sign, blanks or leading zero, within [lo, hi].
bool parseNumber(const QString& s, long lo, long hi, long& out) {
    // Nine digits reach 999999999 at most, which fits even a 32-bit long, so the sum below cannot
    // overflow before the range check.
    if (s.isEmpty() || s.size() > 9) return false;
    if (s.size() > 1 && s[0] == '0') return false;
    long v = 0;
    for (QChar c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Four decimal octets of one to three digits each (leading zeros are decimal,
// as typed into the four octet fields).
bool parseIpv4(const QString& s, uint32_t& out) {
    // split() keeps empty parts, so "10..0.5" still gives four and is refused for its empty one.
    const QStringList parts = s.split('.');
    if (parts.size() != 4) return false;
    uint32_t ip = 0;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 3) return false;
        int v = 0;
        for (QChar c : p) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > 255) return false;
        ip = (ip << 8) | uint32_t(v);
    }
    out = ip;
    return true;
}

bool parseNet(const QStringList& parts, PortSpec& spec) {
    if (parts.size() < 2 || parts.size() > 3) return false;
    if (!parseIpv4(parts[1], spec.ipv4)) return false;
    spec.tcpPort = 9100;
    if (parts.size() == 3) {
        long port = 0;
        if (!parseNumber(parts[2], 1, 65535, port)) return false;
        spec.tcpPort = int(port);
    }
    spec.kind = PortSpec::Kind::Net;
    return true;
}

// "COMn" then optional baud, and parity, data, stop, flow in this order, each
// of the last four only present when chosen; a value is given to the first
// remaining field that accepts it.
bool parseSerial(const QStringList& parts, PortSpec& spec) {
    long n = 0;
    if (!parseNumber(parts[0].mid(3), 1, 256, n)) return false;
    spec.comNumber = int(n);
    spec.kind = PortSpec::Kind::Serial;
    if (parts.size() == 1) return true;
    long baud = 0;
    if (!parseNumber(parts[1], 50, 4000000, baud)) return false;
    spec.baud = int(baud);
    int field = 0; // 0 parity, 1 data, 2 stop, 3 flow
    for (int i = 2; i < parts.size(); ++i) {
        const QString& p = parts[i];
        bool placed = false;
        // The field moves on after each try, taken or not, so no field is set twice and the order
        // is kept. In "COM1,9600,8,n" the 8 is passed over by parity and taken as data bits; the n
        // is then passed over by stop and becomes flow. A single "n" after the baud is always
        // parity.
        while (field < 4 && !placed) {
            switch (field) {
            case 0:
                if (p == "n" || p == "o" || p == "e") spec.parity = p[0].toLatin1(), placed = true;
                break;
            case 1:
                if (p == "7" || p == "8") spec.dataBits = p.toInt(), placed = true;
                break;
            case 2:
                if (p == "1")
                    spec.stopHalves = 2, placed = true;
                else if (p == "1.5")
                    spec.stopHalves = 3, placed = true;
                else if (p == "2")
                    spec.stopHalves = 4, placed = true;
                break;
            case 3:
                if (p == "n" || p == "c" || p == "x") spec.flow = p[0].toLatin1(), placed = true;
                break;
            }
            ++field;
        }
        // No remaining field took the value: it is unknown, out of order or one too many, like the
        // 7 in "COM1,9600,8,n,7".
        if (!placed) return false;
    }
    return true;
}

} // namespace

QString SerialDevicePath(int comNumber) {
    const QString key = QStringLiteral("COM%1").arg(comNumber);
    const QString mapped = IniFile::read(GetAppFolder() + kComPortMapFile, "ComPorts", key).trimmed();
    // An entry that is blank after trimming counts as absent and gives the default path.
    if (!mapped.isEmpty()) return mapped;
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

QString ParallelDevicePath(int lptNumber) {
    return QStringLiteral("/dev/lp%1").arg(lptNumber - 1);
}

bool ParsePortString(const QString& text, PortSpec& spec) {
    // Starting afresh gives omitted options their defaults and keeps nothing of an earlier parse
    // in a reused spec.
    spec = PortSpec();
    const QStringList parts = text.split(',');
    // split() returns at least one part even for an empty text, so parts[0] exists.
    const QString& head = parts[0];
    if (head == "NET") return parseNet(parts, spec);
    if (head.startsWith("COM") && head.size() > 3) {
        // Six parts are the full form: name, baud, parity, data, stop and flow.
        if (parts.size() > 6 || !parseSerial(parts, spec)) return false;
        spec.device = SerialDevicePath(spec.comNumber);
        return true;
    }
    if (head.startsWith("LPT") && head.size() > 3) {
        long n = 0;
        if (parts.size() != 1 || !parseNumber(head.mid(3), 1, 4, n)) return false;
        spec.kind = PortSpec::Kind::Parallel;
        spec.lptNumber = int(n);
        spec.device = ParallelDevicePath(int(n));
        return true;
    }
    if (head == "USB") {
        spec.kind = PortSpec::Kind::Usb;
        // A bare "USB" leaves usbPath empty. "USB," is refused below, as its empty path would
        // otherwise mean the same.
        if (parts.size() == 1) return true;
        // The device path itself never holds a comma (see GetUsbList).
        if (parts.size() != 2 || parts[1].isEmpty()) return false;
        spec.usbPath = parts[1];
        return true;
    }
    // Here kind still holds its default, Usb, so only the return value tells a refused text from a
    // USB port.
    return false;
}
