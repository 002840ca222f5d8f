#pragma once
// The attached USB printers (printer-class interfaces), as a text list of
// device paths that the port string "USB,<path>" accepts.
//
// A path reads "USBPRINT\<caption>\<bus>-<port.port...>:<vendor>:<product>:<serial>",
// for example "USBPRINT\Maker P200\3-1.4:1a2b:0c3d:A123"; it stays the same
// across runs while the printer sits in the same socket. Path texts never
// hold ',', '=' or line breaks; the caption never holds '\'.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

enum RenvoResult : int {
    RV_OK = 0,
    RV_ERR_ARGUMENT = 11,         // null buffer or count, negative length
    RV_ERR_USB = 25,              // the USB stack could not be used
    RV_ERR_BUFFER_TOO_SMALL = 60, // not every line fitted; the lines that did are in the buffer
};

struct UsbPrinterInfo {
    uint8_t bus = 0;
    std::vector<uint8_t> ports; // port numbers from the root hub down
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    QString manufacturer;
    QString product;
    QString serial;
};

// Fills buffer with one path per line (CR LF after each), NUL-terminated when
// room is left; count = bytes of text. With no printer attached: 0 and an empty text.
int GetUsbList(char* buffer, int length, int& count);

QString UsbDevicePath(const UsbPrinterInfo& info);
// Location, ids and serial of a path; false when it is not of the form above.
bool ParseUsbDevicePath(const QString& path, UsbPrinterInfo& info);
// Same socket, same ids, and the same serial when the path names one.
bool UsbPathMatches(const UsbPrinterInfo& wanted, const UsbPrinterInfo& found);

// Enumeration: libusb, or a fake one installed by tests (nullptr restores).
using UsbEnumerator = std::function<std::vector<UsbPrinterInfo>(int& result)>;
void SetUsbEnumerator(UsbEnumerator enumerator);
std::vector<UsbPrinterInfo> EnumerateUsbPrinters(int& result);

// Shared libusb helpers (also used by the port library).
libusb_context* UsbContext(); // null when libusb cannot start
struct UsbPrinterInterface {
    int number = -1;
    int altSetting = 0;
    uint8_t epOut = 0;
    uint8_t epIn = 0; // 0 for a printer that only receives
};
bool FindPrinterInterface(libusb_device* device, UsbPrinterInterface& out);
// Ids and location; the strings too when `handle` is open.
UsbPrinterInfo DescribeUsbDevice(libusb_device* device, libusb_device_handle* handle);
