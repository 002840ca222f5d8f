// Port strings: every shape the dialogs produce, and the malformed forms.
#include "libs/lintar/PortString.h"

#include "TempDir.h"
#include "core/DebugLog.h"

#include <gtest/gtest.h>

using Kind = PortSpec::Kind;

TEST(PortString, WellFormedShapes) {
    // One row holds the text, the kind it must give and a check of chosen fields, so a row can
    // test just the field it is there for.
    struct Case {
        const char* text;
        Kind kind;
        std::function<void(const PortSpec&)> check;
    };
    const Case cases[] = {
        {"NET,192.168.0.33", Kind::Net,
         [](const PortSpec& s) {
             // The first octet lands in the highest byte: 192, 168, 0 and 33 are C0, A8, 00 and
             // 21.
             EXPECT_EQ(s.ipv4, 0xC0A80021u);
             EXPECT_EQ(s.tcpPort, 9100);
         }},
        {"NET,192.168.0.33,9100", Kind::Net, [](const PortSpec& s) { EXPECT_EQ(s.tcpPort, 9100); }},
        {"NET,127.0.0.1,1", Kind::Net,
         [](const PortSpec& s) {
             EXPECT_EQ(s.ipv4, 0x7F000001u);
             EXPECT_EQ(s.tcpPort, 1);
         }},
        {"NET,010.000.020.222,65535", Kind::Net,
         [](const PortSpec& s) {
             // Leading zeros in an octet are decimal padding, not octal: 010 is 10 (0A), 020 is 20
             // (14) and 222 is DE. A TCP port gets no such leniency: 09100 is among the refused
             // forms below.
             EXPECT_EQ(s.ipv4, 0x0A0014DEu);
             EXPECT_EQ(s.tcpPort, 65535);
         }},
        {"COM1", Kind::Serial,
         [](const PortSpec& s) {
             EXPECT_EQ(s.comNumber, 1);
             EXPECT_EQ(s.baud, 9600);
             EXPECT_EQ(s.parity, 'n');
             EXPECT_EQ(s.dataBits, 8);
             // Stop bits are counted in halves so that 1.5 stays a whole number: 1 gives 2, 1.5
             // gives 3 and 2 gives 4.
             EXPECT_EQ(s.stopHalves, 2);
             EXPECT_EQ(s.flow, 'n');
             // Device numbers start at 0 and COM numbers at 1, so COM1 is ttyS0 and COM256, the
             // highest accepted, is ttyS255.
             EXPECT_EQ(s.device, "/dev/ttyS0");
         }},
        {"COM1,9600,n,8,1,n", Kind::Serial,
         [](const PortSpec& s) {
             EXPECT_EQ(s.baud, 9600);
             EXPECT_EQ(s.flow, 'n');
         }},
        {"COM256,14400,e,7,1.5,x", Kind::Serial,
         [](const PortSpec& s) {
             EXPECT_EQ(s.comNumber, 256);
             EXPECT_EQ(s.device, "/dev/ttyS255");
             EXPECT_EQ(s.baud, 14400);
             EXPECT_EQ(s.parity, 'e');
             EXPECT_EQ(s.dataBits, 7);
             EXPECT_EQ(s.stopHalves, 3);
             EXPECT_EQ(s.flow, 'x');
         }},
        {"COM3,921600,o,8,2,c", Kind::Serial,
         [](const PortSpec& s) {
             EXPECT_EQ(s.parity, 'o');
             EXPECT_EQ(s.stopHalves, 4);
             EXPECT_EQ(s.flow, 'c');
         }},
        // Parts left out when their choice was empty: the rest keep their meaning.
        {"COM2,38400,8,1,c", Kind::Serial,
         [](const PortSpec& s) {
             // 8 is no parity letter, so it counts as the data bits, 1 as the stop bits and c as
             // the flow; parity falls back to n.
             EXPECT_EQ(s.parity, 'n');
             EXPECT_EQ(s.dataBits, 8);
             EXPECT_EQ(s.stopHalves, 2);
             EXPECT_EQ(s.flow, 'c');
         }},
        {"COM2,38400,x", Kind::Serial,
         [](const PortSpec& s) {
             EXPECT_EQ(s.parity, 'n');
             EXPECT_EQ(s.flow, 'x');
         }},
        {"COM2,38400,n", Kind::Serial,
         [](const PortSpec& s) {
             // A lone n fits both parity and flow, and both default to n, so either reading gives
             // this result.
             EXPECT_EQ(s.parity, 'n');
             EXPECT_EQ(s.flow, 'n');
         }},
        {"LPT1", Kind::Parallel, [](const PortSpec& s) { EXPECT_EQ(s.device, "/dev/lp0"); }},
        {"LPT4", Kind::Parallel, [](const PortSpec& s) { EXPECT_EQ(s.device, "/dev/lp3"); }},
        {"USB", Kind::Usb, [](const PortSpec& s) { EXPECT_TRUE(s.usbPath.isEmpty()); }},
        {"USB,USBPRINT\\Maker P1\\3-1.4:1234:5678:SN1", Kind::Usb,
         [](const PortSpec& s) { EXPECT_EQ(s.usbPath, "USBPRINT\\Maker P1\\3-1.4:1234:5678:SN1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PortSpec spec;
        ASSERT_TRUE(ParsePortString(QString::fromLatin1(c.text), spec));
        EXPECT_EQ(spec.kind, c.kind);
        c.check(spec);
    }
}

TEST(PortString, MalformedFormsAreRefused) {
    // Names are case-sensitive, and an empty part between or after commas is an error, unlike a
    // part left out with its comma. Parts may be skipped but not reordered: in COM1,9600,8,7 the 8
    // is the data bits, and 7 fits neither stop bits nor flow. Numbers just outside a range are
    // here too, such as COM0 and COM257 or TCP port 65536.
    const char* bad[] = {
        "",
        "ETH",
        "net,127.0.0.1",
        "NET",
        "NET,",
        "NET,127.0.0",
        "NET,127.0.0.1.5",
        "NET,256.0.0.1",
        "NET,1.2.3.4,",
        "NET,1.2.3.4,0",
        "NET,1.2.3.4,65536",
        "NET,1.2.3.4,-1",
        "NET,1.2.3.4,91 00",
        "NET,1.2.3.4,9100,1",
        "NET,1.2.3.4,09100",
        "NET,1234.2.3.4",
        "NET, 1.2.3.4",
        "NET,a.b.c.d",
        "COM",
        "COM0",
        "COM257",
        "COM01",
        "COMx",
        "com1",
        "COM,BAUDRATE_9600",
        "COM1,",
        "COM1,0",
        "COM1,fast",
        "COM1,9600,q",
        "COM1,9600,n,9",
        "COM1,9600,n,8,3",
        "COM1,9600,n,8,1,n,n",
        "COM1,9600,8,7",
        "COM1,9600,c,n",
        "COM1,9600,1,8",
        "COM1,9600,n,8,1,r",
        "COM1,9600,,8",
        "LPT",
        "LPT0",
        "LPT5",
        "LPT1,1",
        "lpt1",
        "USB,",
        "usb",
        "USB,a,b",
        "USBX",
        "X",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        PortSpec spec;
        EXPECT_FALSE(ParsePortString(QString::fromLatin1(text), spec));
    }
}

TEST(PortString, ComMappingFileBesideProgram) {
    TempDir dir;
    SetAppFolderOverride(dir.path());
    dir.write(kComPortMapFile, "[ComPorts]\nCOM3=/dev/ttyUSB0\n");
    PortSpec spec;
    ASSERT_TRUE(ParsePortString("COM3,115200", spec));
    EXPECT_EQ(spec.device, "/dev/ttyUSB0");
    // COM4 is not in the mapping, so the numbering rule applies. The spec is reused, which also
    // shows that the device mapped for COM3 does not linger.
    ASSERT_TRUE(ParsePortString("COM4", spec));
    EXPECT_EQ(spec.device, "/dev/ttyS3");
    // Takes the override back for the tests that run after this one.
    SetAppFolderOverride({});
}
