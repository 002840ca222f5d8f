// The USB printer list behind a fake enumeration, and its device paths.
#include "libs/renvo/Renvo.h"

#include "libs/lintar/PortString.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Passes its arguments on by position, so their order must stay that of the fields of
// UsbPrinterInfo.
UsbPrinterInfo printer(uint8_t bus, std::vector<uint8_t> ports, uint16_t vid, uint16_t pid, QString maker,
                       QString product, QString serial) {
    return {bus, std::move(ports), vid, pid, std::move(maker), std::move(product), std::move(serial)};
}

// Answers for the USB bus while it lives, with the same list and result at each call. Fakes must
// not overlap: the destructor passes nullptr and does not put an earlier enumerator back.
struct FakeUsb {
    explicit FakeUsb(std::vector<UsbPrinterInfo> list, int result = RV_OK) {
        SetUsbEnumerator([list, result](int& r) {
            r = result;
            return list;
        });
    }
    ~FakeUsb() { SetUsbEnumerator(nullptr); }
};

} // namespace

TEST(UsbList, OneLinePerPrinterWithStablePaths) {
    FakeUsb fake({printer(3, {1, 4}, 0x1a2b, 0x0c3d, "Maker", "P200", "A123"),
                  printer(1, {2}, 0x1a2b, 0x0001, "", "", ""),
                  printer(2, {1}, 0xffff, 0x0002, "Bad,Maker=x", "Model\\7\r", "S:N,1")});
    char buf[512];
    int count = -1;
    ASSERT_EQ(GetUsbList(buf, sizeof buf, count), RV_OK);
    // After the caption come bus and port chain, both ids in four hex digits and the serial.
    // Without maker and product the ids make the caption. Separator signs inside names become
    // underscores, so S:N,1 turns into S_N_1 and cannot split the path or the port string; the
    // carriage return ending the third product is dropped.
    EXPECT_EQ(QString::fromLatin1(buf).toStdString(),
              std::string("USBPRINT\\Maker P200\\3-1.4:1a2b:0c3d:A123\r\n"
                          "USBPRINT\\USB printer 1a2b-0001\\1-2:1a2b:0001:\r\n"
                          "USBPRINT\\Bad_Maker_x Model_7\\2-1:ffff:0002:S_N_1\r\n"));
    // The count takes in the line ends but not the closing NUL.
    EXPECT_EQ(count, int(strlen(buf)));

    // What the picker does with a line: the caption between the first two
    // backslashes, and the path back through the port string.
    const QString line = QString::fromLatin1(buf).split("\r\n").first();
    EXPECT_EQ(line.section('\\', 1, 1), "Maker P200");
    PortSpec spec;
    ASSERT_TRUE(ParsePortString("USB," + line, spec));
    UsbPrinterInfo parsed;
    ASSERT_TRUE(ParseUsbDevicePath(spec.usbPath, parsed));
    EXPECT_EQ(parsed.bus, 3);
    EXPECT_EQ(parsed.ports, (std::vector<uint8_t>{1, 4}));
    EXPECT_EQ(parsed.vendorId, 0x1a2b);
    EXPECT_EQ(parsed.productId, 0x0c3d);
    EXPECT_EQ(parsed.serial, "A123");
}

TEST(UsbList, NoPrinterEmptyListAndFailures) {
    {
        FakeUsb none({});
        // Filled beforehand, so an empty string afterwards shows that the terminator is written
        // even with no printer.
        char buf[16] = "junk";
        int count = -1;
        EXPECT_EQ(GetUsbList(buf, sizeof buf, count), RV_OK);
        EXPECT_EQ(count, 0);
        EXPECT_STREQ(buf, "");
    }
    {
        FakeUsb broken({}, RV_ERR_USB);
        char buf[16];
        int count = -1;
        EXPECT_EQ(GetUsbList(buf, sizeof buf, count), RV_ERR_USB);
        // A failure sets the count too, here from -1 to 0.
        EXPECT_EQ(count, 0);
    }
    int count = 0;
    EXPECT_EQ(GetUsbList(nullptr, 10, count), RV_ERR_ARGUMENT);
}

TEST(UsbList, TooSmallBufferKeepsWholeLinesOnly) {
    FakeUsb fake({printer(3, {1}, 1, 2, "A", "B", "1"), printer(3, {2}, 1, 2, "A", "B", "2")});
    // The first path has 28 characters, so a line with its CRLF takes 30 and the buffer is 35:
    // room for one line and the NUL, not for the 61 bytes both lines need.
    const int oneLine = int(UsbDevicePath(printer(3, {1}, 1, 2, "A", "B", "1")).size()) + 2;
    std::vector<char> buf(size_t(oneLine + 5), 'z');
    int count = 0;
    EXPECT_EQ(GetUsbList(buf.data(), int(buf.size()), count), RV_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, oneLine);
    EXPECT_EQ(buf[size_t(oneLine)], '\0');
    EXPECT_TRUE(QByteArray(buf.data()).endsWith(":1\r\n"));
}

TEST(UsbList, PathMatching) {
    const UsbPrinterInfo found = printer(3, {1, 4}, 0x1a2b, 0x0c3d, "Maker", "P200", "A123");
    struct Case {
        const char* path;
        bool matches;
    };
    // The caption takes no part in matching; bus, port chain, both ids and the serial, if one is
    // named, must agree.
    const Case cases[] = {
        {"USBPRINT\\anything\\3-1.4:1a2b:0c3d:A123", true},
        {"USBPRINT\\x\\3-1.4:1a2b:0c3d:", true}, // no serial named: any
        {"USBPRINT\\x\\3-1.4:1a2b:0c3d:B999", false},
        {"USBPRINT\\x\\3-1.5:1a2b:0c3d:A123", false},
        {"USBPRINT\\x\\2-1.4:1a2b:0c3d:A123", false},
        {"USBPRINT\\x\\3-1.4:1a2b:0c3e:A123", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        UsbPrinterInfo wanted;
        ASSERT_TRUE(ParseUsbDevicePath(QString::fromLatin1(c.path), wanted));
        EXPECT_EQ(UsbPathMatches(wanted, found), c.matches);
    }
    // Among the refused are a path without the colon before the serial, a lower-case prefix, a
    // missing bus number, a three-digit id, an id that is not hex, bus 300, which does not fit a
    // byte, and one backslash part too many.
    for (const char* bad :
         {"", "USBPRINT\\x", "USBPRINT\\x\\3-1:1a2b:0c3d",
          "usbprint\\x\\3-1:1a2b:0c3d:", "USBPRINT\\x\\-1:1a2b:0c3d:", "USBPRINT\\x\\3-1:1a2:0c3d:",
          "USBPRINT\\x\\3-1:zzzz:0c3d:", "USBPRINT\\x\\300-1:1a2b:0c3d:", "USBPRINT\\x\\y\\3-1:1a2b:0c3d:"}) {
        SCOPED_TRACE(bad);
        UsbPrinterInfo info;
        EXPECT_FALSE(ParseUsbDevicePath(QString::fromLatin1(bad), info));
    }
}
