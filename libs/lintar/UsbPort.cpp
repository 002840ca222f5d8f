// USB printers through libusb: the printer-class interface with its bulk
// endpoints; the kernel's printer driver is detached while we hold the
// interface and attached again when we let it go.
#include "core/Worker.h"
#include "libs/lintar/Lintar.h"
#include "libs/lintar/PortReasons.h"
#include "libs/lintar/Transports.h"
#include "libs/renvo/Renvo.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <libusb.h>

namespace {

// A multiple of every bulk packet size (64, 512, 1024).
constexpr int kWritePiece = 16384;
// How often a write on a job's thread looks at the job's stop.
constexpr int kStopCheckMs = 50;

int usbCode(int err) {
    switch (err) {
    case LIBUSB_ERROR_ACCESS:
        return LT_ERR_PERMISSION;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return LT_ERR_NO_DEVICE;
    case LIBUSB_ERROR_BUSY:
        return LT_ERR_BUSY;
    default:
        return LT_ERR_USB;
    }
}

class UsbTransport : public PortTransport {
public:
    UsbTransport(libusb_device_handle* h, UsbPrinterInterface itf, QString name)
        : m_h(h), m_itf(itf), m_name(std::move(name)) {}
    ~UsbTransport() override {
        libusb_release_interface(m_h, m_itf.number); // re-attaches the kernel driver
        libusb_close(m_h);
    }

    int write(const uint8_t* data, int count, QString& error) override {
        // The limit is on a stall: pieces a slow printer takes one after the
        // other each start it again. The pieces are whole packets, so the
        // packets on the bus are those of one transfer.
        using namespace std::chrono;
        const auto stall = milliseconds(lintar::writeTimeoutMs());
        // A job's stop is heard between pieces, and within a piece the printer is slow to take.
        const std::atomic<bool>* stop = CurrentStopFlag();
        auto lastTaken = steady_clock::now();
        int done = 0;
        while (done < count) {
            if (stop && stop->load()) {
                error = m_name + ": " + PortReason("Lang_Port_Stopped", "stopped");
                return LT_ERR_STOPPED;
            }
            const auto left = duration_cast<milliseconds>(lastTaken + stall - steady_clock::now()).count();
            int n = 0;
            int r = LIBUSB_ERROR_TIMEOUT;
            if (left > 0)
                r = libusb_bulk_transfer(m_h, m_itf.epOut, const_cast<uint8_t*>(data + done),
                                         std::min(count - done, kWritePiece), &n,
                                         unsigned(stop ? std::min<int64_t>(left, kStopCheckMs) : left));
            if (n > 0) {
                done += n;
                lastTaken = steady_clock::now();
            }
            if (r == 0 || (r == LIBUSB_ERROR_TIMEOUT && n > 0)) continue;
            if (r == LIBUSB_ERROR_TIMEOUT && steady_clock::now() - lastTaken < stall) continue;
            if (r == LIBUSB_ERROR_TIMEOUT) {
                const auto idle = duration_cast<milliseconds>(steady_clock::now() - lastTaken).count();
                error = WriteStallText(m_name, done, count, int64_t(idle));
                return LT_ERR_WRITE_TIMEOUT;
            }
            error = m_name + ": " + UsbReason(r);
            if (r == LIBUSB_ERROR_NO_DEVICE) {
                m_lost = true;
                return LT_ERR_DISCONNECTED;
            }
            return LT_ERR_WRITE;
        }
        return LT_OK;
    }

    int read(uint8_t* data, int count, int& got, QString& error) override {
        got = 0;
        if (count == 0 || !m_itf.epIn) return LT_OK;
        if (m_pending.isEmpty()) {
            const int r = pull(kReadWaitMs, error);
            if (r != LT_OK) return r;
        }
        got = std::min(count, int(m_pending.size()));
        std::memcpy(data, m_pending.constData(), size_t(got));
        m_pending.remove(0, got);
        return LT_OK;
    }

    int discardInput() override {
        int dropped = int(m_pending.size());
        m_pending.clear();
        if (!m_itf.epIn) return dropped;
        QString ignored;
        while (dropped < kLookAheadMax) {
            if (pull(1, ignored) != LT_OK || m_pending.isEmpty()) break;
            dropped += int(m_pending.size());
            m_pending.clear();
        }
        m_pending.clear();
        return dropped;
    }

    // USB cannot peek: what the printer sends collects in our own buffer.
    bool lookPending(QByteArray& pending, bool& gone) override {
        gone = false;
        if (!m_itf.epIn) return false;
        QString ignored;
        if (m_pending.size() < kLookAheadMax && pull(1, ignored) != LT_OK) gone = true;
        pending = m_pending;
        return true;
    }
    // The next look pulls; between looks only a short sleep.
    void waitForMore(int64_t us, int) const override {
        PortTransport::waitForMore(std::min<int64_t>(us, 1000), 0);
    }

private:
    // One bulk read of what the printer has sent, waiting up to waitMs (at
    // least 1: libusb takes 0 as no limit), appended to the read buffer. Whole
    // packets are read: a smaller request could overflow on a full packet.
    int pull(int waitMs, QString& error) {
        QByteArray buf(16384, '\0');
        int n = 0;
        const int r = libusb_bulk_transfer(m_h, m_itf.epIn, reinterpret_cast<uint8_t*>(buf.data()),
                                           buf.size(), &n, unsigned(std::max(waitMs, 1)));
        if (n > 0) m_pending.append(buf.constData(), n);
        if (r == 0 || r == LIBUSB_ERROR_TIMEOUT) return LT_OK;
        error = m_name + ": " + UsbReason(r);
        if (r == LIBUSB_ERROR_NO_DEVICE) {
            m_lost = true;
            return LT_ERR_DISCONNECTED;
        }
        return LT_ERR_READ;
    }

private:
    libusb_device_handle* m_h;
    UsbPrinterInterface m_itf;
    QString m_name;
    QByteArray m_pending;
};

} // namespace

std::unique_ptr<PortTransport> OpenUsbPort(const PortSpec& spec, int& code, QString& error) {
    UsbPrinterInfo wanted;
    if (!spec.usbPath.isEmpty() && !ParseUsbDevicePath(spec.usbPath, wanted)) {
        code = LT_ERR_PORT_STRING;
        error = "USB: " + PortReason("Lang_Port_UsbBadPath", "unknown device path \"{0}\"", {spec.usbPath});
        return nullptr;
    }
    libusb_context* ctx = UsbContext();
    if (!ctx) {
        code = LT_ERR_USB;
        error = "USB: " + PortReason("Lang_Port_UsbNoLibrary", "the USB library could not start");
        return nullptr;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    if (n < 0) {
        code = usbCode(int(n));
        error = "USB: " + UsbReason(int(n));
        return nullptr;
    }
    code = LT_ERR_NO_DEVICE;
    error = spec.usbPath.isEmpty()
                ? "USB: " + PortReason("Lang_Port_NoUsbPrinter", "no USB printer found")
                : "USB: " + PortReason("Lang_Port_UsbNotFound", "{0} not found", {spec.usbPath});
    std::unique_ptr<PortTransport> result;
    for (ssize_t i = 0; i < n && !result; ++i) {
        UsbPrinterInterface itf;
        if (!FindPrinterInterface(list[i], itf)) continue;
        if (!spec.usbPath.isEmpty() && !UsbPathMatches(wanted, DescribeUsbDevice(list[i], nullptr))) continue;
        libusb_device_handle* h = nullptr;
        int r = libusb_open(list[i], &h);
        const QString name = UsbDevicePath(DescribeUsbDevice(list[i], r == 0 ? h : nullptr));
        if (r != 0) {
            code = usbCode(r);
            error = name + ": " + UsbReason(r);
            continue;
        }
        if (!wanted.serial.isEmpty() && !UsbPathMatches(wanted, DescribeUsbDevice(list[i], h))) {
            libusb_close(h);
            continue;
        }
        libusb_set_auto_detach_kernel_driver(h, 1);
        r = libusb_claim_interface(h, itf.number);
        if (r == 0 && itf.altSetting != 0)
            r = libusb_set_interface_alt_setting(h, itf.number, itf.altSetting);
        if (r != 0) {
            code = usbCode(r);
            error = name + ": " + UsbReason(r);
            libusb_release_interface(h, itf.number);
            libusb_close(h);
            continue;
        }
        code = LT_OK;
        error.clear();
        result = std::make_unique<UsbTransport>(h, itf, name);
    }
    libusb_free_device_list(list, 1);
    return result;
}
