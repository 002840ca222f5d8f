// The printer's side of firmware updates: the raw stream (name and size, the
// bytes, the end marker), the end marker of "ota" packets, the restart after
// the update notice, and the device firmware update with its head, image and
// verdict. The CRC here is the simulator's own, written from the formats.
#include "sim/PrinterSim.h"
#include "sim/SimCrc.h"

namespace sim {

namespace {

const QByteArray kEnd("^END");
constexpr int kDfuHead = 76;
constexpr int64_t kMaxImage = 64 << 20; // a larger length in a head is garbage
constexpr int kMaxStreamHead = 512;     // "NAME,SIZE," longer than this is no start

// The common CRC-32: reflected, polynomial 0xEDB88320, register from all ones, result complemented.
uint32_t crc32Common(const QByteArray& b) {
    return ~crc32Register(0xFFFFFFFFu, b);
}
uint32_t le32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

} // namespace

PrinterSim::Cut PrinterSim::cutFirmwareFrame(Conn& c, Frame& f, int& used) {
    using Stage = detail::ConnFirmware::Stage;
    detail::ConnFirmware& w = c.fw;
    auto frame = [&](const char* word, int size) {
        f.kind = Frame::Kind::Firmware;
        f.word = word;
        f.bytes = c.in.left(size);
        used = size;
        return Cut::Frame;
    };
    auto endMarker = [&]() {
        if (!kEnd.startsWith(c.in.left(kEnd.size()))) return Cut::None;
        if (c.in.size() < kEnd.size()) return Cut::NeedMore;
        return frame("end", int(kEnd.size()));
    };
    switch (w.stage) {
    case Stage::StreamHead: {
        const int first = c.in.indexOf(',');
        const int second = first < 0 ? -1 : c.in.indexOf(',', first + 1);
        if (second >= 0) return frame("head", second + 1);
        if (c.in.size() <= kMaxStreamHead) return Cut::NeedMore;
        w = {}; // not a start request after all
        return Cut::None;
    }
    case Stage::StreamData:
        if (c.in.size() < w.size) return Cut::NeedMore;
        return frame("data", int(w.size));
    case Stage::StreamEnd: {
        const Cut cut = endMarker();
        if (cut == Cut::None) w.stage = Stage::None; // the stream ends without its marker
        return cut;
    }
    case Stage::DfuHead:
        if (c.in.size() < kDfuHead) return Cut::NeedMore;
        return frame("dfu_head", kDfuHead);
    case Stage::DfuImage:
        if (c.in.size() < w.size) return Cut::NeedMore;
        return frame("image", int(w.size));
    case Stage::None:
        break;
    }
    // "ota" packets end with the marker when the main window sends them.
    if (c.xfer.mode == detail::ConnXfer::Mode::Crc && c.xfer.open && c.xfer.crcName == "ota")
        return endMarker();
    return Cut::None;
}

bool PrinterSim::firmwareAnswer(Conn& c, const Frame& f, QByteArray& answer) {
    using Stage = detail::ConnFirmware::Stage;
    detail::ConnFirmware& w = c.fw;
    if (f.kind == Frame::Kind::Text && f.verb == "do") {
        if (f.word == "update_firmware") {
            commitOpenFile(c);
            w = {};
            w.stage = Stage::StreamHead;
            return true;
        }
        if (f.word == "dfu") {
            commitOpenFile(c);
            w = {};
            w.stage = Stage::DfuHead;
            return true;
        }
        if (f.word == "ota" && f.args.isEmpty() && m_otaRestartMs >= 0 && !m_updateMode) {
            // The update notice: the printer restarts into its update mode.
            w.restart = true;
            m_refuseUntilMs = nowMs() + m_otaRestartMs;
            m_updateMode = true;
            return true;
        }
        return false;
    }
    if (f.kind != Frame::Kind::Firmware) return false;

    if (f.word == "head") {
        const QList<QByteArray> parts = f.bytes.split(',');
        bool ok = false;
        const int64_t size = parts.value(1).toLongLong(&ok);
        w = {};
        if (!ok || size < 0 || size > kMaxImage) {
            answer = "NO\r\n";
            return true;
        }
        if (m_fwStartAnswer) answer = *m_fwStartAnswer;
        if (!answer.startsWith("OK")) return true; // refused, or silent: no stream follows
        m_fwUpdates.push_back({"raw", parts.value(0), size, {}, false, 0, -1, c.number});
        w.record = int(m_fwUpdates.size()) - 1;
        w.stage = size > 0 ? Stage::StreamData : Stage::StreamEnd;
        w.size = size;
        return true;
    }
    if (f.word == "data") {
        if (w.record >= 0) m_fwUpdates[size_t(w.record)].bytes = f.bytes;
        w.stage = Stage::StreamEnd;
        return true;
    }
    if (f.word == "end") {
        if (w.stage == Stage::StreamEnd) {
            if (w.record >= 0) m_fwUpdates[size_t(w.record)].ended = true;
            w = {};
        } else {
            w.otaEnded = true;
            commitOpenFile(c);
        }
        return true;
    }
    if (f.word == "dfu_head") {
        w.crc = le32(f.bytes, 0);
        w.size = le32(f.bytes, 4);
        w.type = uint8_t(f.bytes[8]);
        if (m_dfuHeadAnswer) answer = QByteArray(1, char(*m_dfuHeadAnswer));
        if (w.size > kMaxImage) {
            w = {};
            return true;
        }
        w.stage = Stage::DfuImage;
        if (w.size > 0) return true;
        // Nothing follows a head of an empty image: the verdict comes at once.
    }
    if (f.word == "image" || w.stage == Stage::DfuImage) {
        const QByteArray image = f.word == "image" ? f.bytes : QByteArray();
        bool good = crc32Common(image) == w.crc && image.size() == w.size;
        // An environment image carries the CRC of its content in its first 4 bytes.
        if (good && w.type == 5) good = image.size() > 4 && le32(image, 0) == crc32Common(image.mid(4));
        const int verdict = m_dfuVerdict == -1 ? (good ? 0 : 1) : m_dfuVerdict;
        if (verdict >= 0) answer += char(verdict & 0xFF);
        m_fwUpdates.push_back(
            {"dfu", {}, w.size, image, false, w.type, verdict >= 0 ? verdict : -1, c.number});
        if (good && w.type == 5) {
            QByteArray content = image.mid(4);
            while (content.endsWith('\0'))
                content.chop(1);
            m_environment = content.isEmpty() ? QList<QByteArray>() : content.split('\0');
        }
        w = {};
        return true;
    }
    return false;
}

void PrinterSim::recordOtaEnd(Conn& c, bool ended) {
    const StoredFile& file = c.xfer.file;
    m_fwUpdates.push_back({"ota", {}, -1, file.bytes, ended, 0, -1, c.number});
    m_updateMode = false;
    c.fw.otaEnded = false;
}

void PrinterSim::setFirmwareStartAnswer(std::optional<QByteArray> answer) {
    std::lock_guard lk(m_mutex);
    m_fwStartAnswer = std::move(answer);
}
void PrinterSim::endRestart() {
    {
        std::lock_guard lk(m_mutex);
        m_refuseUntilMs = 0;
    }
    wake();
}
void PrinterSim::setOtaRestart(int refuseMs) {
    bool refusing = false;
    {
        std::lock_guard lk(m_mutex);
        m_otaRestartMs = refuseMs;
        m_updateMode = false;
        m_refuseUntilMs = 0; // a restart under way ends
        refusing = m_refuse;
    }
    // Back once the listener is: the simulator's thread opens it again.
    setRefuseConnections(refusing);
}
void PrinterSim::setDfuHeadAnswer(std::optional<uint8_t> answer) {
    std::lock_guard lk(m_mutex);
    m_dfuHeadAnswer = answer;
}
void PrinterSim::setDfuVerdict(int verdict) {
    std::lock_guard lk(m_mutex);
    m_dfuVerdict = verdict;
}
std::vector<FirmwareUpdate> PrinterSim::firmwareUpdates() const {
    std::lock_guard lk(m_mutex);
    return m_fwUpdates;
}
QList<QByteArray> PrinterSim::environment() const {
    std::lock_guard lk(m_mutex);
    return m_environment;
}

} // namespace sim
