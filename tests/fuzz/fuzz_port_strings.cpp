// Port strings as the program takes them from its remembered settings and
// the port dialogs, with the serial-port map file beside the program.
#include "FuzzSupport.h"
#include "mainwindow/PortStrings.h"
#include "libs/lintar/PortString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // The port string, then the map file "ComPorts.ini".
    const QList<QByteArray> parts = FuzzParts(data, size, 2);
    FuzzFile(QStringLiteral("app/") + QLatin1String(kComPortMapFile), parts[1]);
    const QString text = QString::fromUtf8(parts[0]);

    PortTypeOfString(text);
    PortSpec spec;
    if (!ParsePortString(text, spec)) return 0;
    // What a well-formed string gives stays inside what the transports take.
    switch (spec.kind) {
    case PortSpec::Kind::Net:
        FUZZ_CHECK(spec.tcpPort >= 1 && spec.tcpPort <= 65535);
        break;
    case PortSpec::Kind::Serial:
        FUZZ_CHECK(spec.comNumber >= 1 && spec.comNumber <= 256);
        FUZZ_CHECK(spec.baud >= 50 && spec.baud <= 4000000);
        FUZZ_CHECK(spec.dataBits == 7 || spec.dataBits == 8);
        FUZZ_CHECK(spec.stopHalves >= 2 && spec.stopHalves <= 4);
        FUZZ_CHECK(!spec.device.isEmpty());
        break;
    case PortSpec::Kind::Parallel:
        FUZZ_CHECK(spec.lptNumber >= 1 && spec.lptNumber <= 4);
        break;
    case PortSpec::Kind::Usb:
        FUZZ_CHECK(!spec.usbPath.contains(QLatin1Char(',')));
        break;
    }
    FUZZ_CHECK(PortTypeOfString(text) != 0);
    return 0;
}
