/*
 * Finds attached USB printers through libusb, names each by a device path, and reads and compares
 * such paths. For a listing, EnumerateUsbPrinters gathers the descriptions and GetUsbList writes
 * the path of each into the caller's buffer. In the other direction, ParseUsbDevicePath turns a
 * path into a UsbPrinterInfo that UsbPathMatches can hold against a device's description. Writing
 * and matching must clean the serial alike, or a path would not match its own printer. The libusb
 * context and the replaceable enumerator are shared by the whole process.
 */
#include "libs/renvo/Renvo.h"

#include <QStringList>
#include <cstring>
#include <libusb.h>
#include <mutex>

namespace {

std::mutex gEnumMutex;
UsbEnumerator gEnumerator;

constexpr int kCaptionMax = 40;

// Keeps the path free of the characters its readers split at.
QString clean(const QString& s, bool allowColon) {
    QString out;
    for (QChar c : s.trimmed()) {
        // A bad character becomes one underscore instead of being dropped: without colons allowed,
        // "A:1,2" gives "A_1_2".
        const bool bad = c < QChar(0x20) || c == ',' || c == '=' || c == '\\' || (!allowColon && c == ':');
        out += bad ? QChar('_') : c;
    }
    return out;
}

QString hex4(uint16_t v) {
    // Padded with zeros, 10 gives "000a", because ParseUsbDevicePath accepts only ids of four
    // characters.
    return QStringLiteral("%1").arg(v, 4, 16, QChar('0'));
}

QString stringDescriptor(libusb_device_handle* h, uint8_t index) {
    // Index 0 is how a USB descriptor says that it has no such string.
    if (!h || index == 0) return {};
    unsigned char buf[256] = {};
    const int n = libusb_get_string_descriptor_ascii(h, index, buf, sizeof buf - 1);
    return n > 0 ? QString::fromLatin1(reinterpret_cast<const char*>(buf), n) : QString();
}

std::vector<UsbPrinterInfo> libusbEnumerate(int& result) {
    std::vector<UsbPrinterInfo> out;
    libusb_context* ctx = UsbContext();
    if (!ctx) {
        result = RV_ERR_USB;
        return out;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    if (n < 0) {
        result = RV_ERR_USB;
        return out;
    }
    for (ssize_t i = 0; i < n; ++i) {
        UsbPrinterInterface iface;
        if (!FindPrinterInterface(list[i], iface)) continue;
        libusb_device_handle* h = nullptr;
        if (libusb_open(list[i], &h) != 0) h = nullptr; // no permission: ids only
        // The strings are read through the handle, so the description comes before the close.
        out.push_back(DescribeUsbDevice(list[i], h));
        if (h) libusb_close(h);
    }
    libusb_free_device_list(list, 1);
    result = RV_OK;
    return out;
}

} // namespace

libusb_context* UsbContext() {
    // Runs once, on first use; a failed start is remembered too, so later calls also get null.
    static libusb_context* ctx = [] {
        libusb_context* c = nullptr;
        return libusb_init(&c) == 0 ? c : nullptr;
    }();
    return ctx;
}

bool FindPrinterInterface(libusb_device* device, UsbPrinterInterface& out) {
    libusb_config_descriptor* cfg = nullptr;
    if (libusb_get_active_config_descriptor(device, &cfg) != 0 &&
        libusb_get_config_descriptor(device, 0, &cfg) != 0)
        return false;
    bool found = false;
    for (int i = 0; i < cfg->bNumInterfaces && !found; ++i) {
        const libusb_interface& itf = cfg->interface[i];
        for (int a = 0; a < itf.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor& d = itf.altsetting[a];
            if (d.bInterfaceClass != LIBUSB_CLASS_PRINTER) continue;
            // Starts afresh for each alternate setting, so that endpoints of two settings are
            // never mixed.
            UsbPrinterInterface r;
            r.number = d.bInterfaceNumber;
            r.altSetting = d.bAlternateSetting;
            for (int e = 0; e < d.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = d.endpoint[e];
                if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                // The direction is the top bit of the address: 0x81 sends to the host, 0x02
                // receives from it. The first bulk endpoint of each direction is kept.
                if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
                    if (!r.epIn) r.epIn = ep.bEndpointAddress;
                } else if (!r.epOut) {
                    r.epOut = ep.bEndpointAddress;
                }
            }
            // Without a bulk OUT endpoint the search goes on, and out stays untouched if no
            // setting has one.
            if (r.epOut) {
                out = r;
                found = true;
            }
        }
    }
    libusb_free_config_descriptor(cfg);
    return found;
}

UsbPrinterInfo DescribeUsbDevice(libusb_device* device, libusb_device_handle* handle) {
    UsbPrinterInfo info;
    info.bus = libusb_get_bus_number(device);
    uint8_t ports[8];
    // An error gives a negative count, so the loop is skipped and ports stays empty.
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    for (int i = 0; i < n; ++i)
        info.ports.push_back(ports[i]);
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(device, &d) == 0) {
        info.vendorId = d.idVendor;
        info.productId = d.idProduct;
        info.manufacturer = stringDescriptor(handle, d.iManufacturer);
        info.product = stringDescriptor(handle, d.iProduct);
        info.serial = stringDescriptor(handle, d.iSerialNumber);
    }
    return info;
}

QString UsbDevicePath(const UsbPrinterInfo& info) {
    QString caption =
        clean(QStringList{info.manufacturer, info.product}.join(' '), true).left(kCaptionMax).trimmed();
    if (caption.isEmpty())
        caption = QStringLiteral("USB printer %1-%2").arg(hex4(info.vendorId), hex4(info.productId));
    QStringList ports;
    for (uint8_t p : info.ports)
        ports << QString::number(p);
    return QStringLiteral("USBPRINT\\%1\\%2-%3:%4:%5:%6")
        .arg(caption)
        .arg(info.bus)
        .arg(ports.join('.'), hex4(info.vendorId), hex4(info.productId), clean(info.serial, false));
}

bool ParseUsbDevicePath(const QString& path, UsbPrinterInfo& info) {
    const QStringList parts = path.split('\\');
    // The caption in parts[1] is neither checked nor kept, so a match does not depend on it.
    if (parts.size() != 3 || parts[0] != "USBPRINT") return false;
    const QStringList fields = parts[2].split(':');
    if (fields.size() != 4) return false;
    const int dash = fields[0].indexOf('-');
    if (dash <= 0) return false;
    bool ok = false;
    UsbPrinterInfo r;
    const uint bus = fields[0].left(dash).toUInt(&ok);
    if (!ok || bus > 255) return false;
    r.bus = uint8_t(bus);
    const QString portText = fields[0].mid(dash + 1);
    // "3-" is valid and means no port numbers; splitting the empty text would give one empty
    // piece, which fails as a number.
    if (!portText.isEmpty()) {
        for (const QString& p : portText.split('.')) {
            const uint v = p.toUInt(&ok);
            if (!ok || v > 255) return false;
            r.ports.push_back(uint8_t(v));
        }
    }
    if (fields[1].size() != 4 || fields[2].size() != 4) return false;
    r.vendorId = uint16_t(fields[1].toUInt(&ok, 16));
    if (!ok) return false;
    r.productId = uint16_t(fields[2].toUInt(&ok, 16));
    if (!ok) return false;
    r.serial = fields[3];
    // Written only after every check has passed, so a failed parse leaves the caller's info as it
    // was.
    info = r;
    return true;
}

bool UsbPathMatches(const UsbPrinterInfo& wanted, const UsbPrinterInfo& found) {
    return wanted.bus == found.bus && wanted.ports == found.ports && wanted.vendorId == found.vendorId &&
           wanted.productId == found.productId &&
           (wanted.serial.isEmpty() || wanted.serial == clean(found.serial, false));
}

void SetUsbEnumerator(UsbEnumerator enumerator) {
    std::lock_guard lk(gEnumMutex);
    gEnumerator = std::move(enumerator);
}

std::vector<UsbPrinterInfo> EnumerateUsbPrinters(int& result) {
    UsbEnumerator e;
    {
        std::lock_guard lk(gEnumMutex);
        // Copied under the lock and called outside it, so a slow enumerator does not block
        // SetUsbEnumerator.
        e = gEnumerator;
    }
    result = RV_OK;
    return e ? e(result) : libusbEnumerate(result);
}

int GetUsbList(char* buffer, int length, int& count) {
    count = 0;
    if (!buffer || length < 0) return RV_ERR_ARGUMENT;
    if (length > 0) buffer[0] = '\0';
    int result = RV_OK;
    const std::vector<UsbPrinterInfo> printers = EnumerateUsbPrinters(result);
    if (result != RV_OK) return result;
    for (const UsbPrinterInfo& p : printers) {
        // The path "USBPRINT\Maker P200\3-1.4:1a2b:0c3d:A123" has 40 characters, 42 with CR LF, so
        // it needs a length of at least 43.
        const QByteArray line = UsbDevicePath(p).toLatin1() + "\r\n";
        // Whole lines only, and room for the closing NUL.
        if (count + line.size() >= length) return RV_ERR_BUFFER_TOO_SMALL;
        std::memcpy(buffer + count, line.constData(), size_t(line.size()));
        count += line.size();
        // Ends the text after each line, so it is complete even if the next one does not fit; the
        // next line overwrites this NUL, which count leaves out.
        buffer[count] = '\0';
    }
    return RV_OK;
}
