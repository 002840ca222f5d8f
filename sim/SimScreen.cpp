// The printer's side of screen files: the raw "NAME,SIZE," (or "ID,SIZE,")
// text after a download start, the logo's own start, the logo capacity and
// eraser, and the installation reports that the end commands set off, sent
// unasked a record at a time.
#include "sim/PrinterSim.h"

namespace sim {

namespace {

// Screen files pass through here in three steps. A download start only raises the connection's
// screenHead flag, which makes cutScreenFrame wait for the raw head; screenAnswer then takes the
// size from that head, and the later end command commits the file and queues timed installation
// records. The logo differs: its start command carries id and size itself, so no head is awaited.
// The setters replace the computed records, their pace and the logo capacity under the mutex.
constexpr int kMaxHead = 512; // "NAME,SIZE," longer than this is no head
const char* const kHeadKinds[] = {"lcd_firmware", "lcd_resources", "labeller_firmware", "lcd_logo_download"};
const char* const kSecondGenEnds[] = {"lcd_firmware", "lcd_resources", "labeller_firmware",
                                      "update_lcd_logo"};

QByteArray le32(uint32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

bool oneOf(const QByteArray& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

} // namespace

// The first generation gets 12 bytes: four zeros, the value, a byte that is 1 while more records
// follow and 0 on the last, then three zeros. The other gets 5 bytes, value and a zero, and
// ignores last.
QByteArray PrinterSim::screenRecord(bool generation1, uint32_t value, bool last) {
    if (!generation1) return le32(value) + QByteArray(1, '\0');
    return QByteArray(4, '\0') + le32(value) + char(last ? 0 : 1) + QByteArray(3, '\0');
}

PrinterSim::Cut PrinterSim::cutScreenFrame(Conn& c, Frame& f, int& used) {
    if (!c.screenHead) return Cut::None;
    // A buffer shorter than the text prefix is compared with only as much of the prefix, so the
    // first bytes of a text frame already end the wait.
    if (c.in.startsWith(kTextPrefix.left(c.in.size()))) {
        c.screenHead = false; // another frame came instead of the head
        return Cut::None;
    }
    const int first = c.in.indexOf(',');
    // The head ends with its second comma: "LOGO,2048," has commas at 4 and 9, so 10 bytes are
    // used and what follows stays out of the frame.
    const int second = first < 0 ? -1 : c.in.indexOf(',', first + 1);
    if (second < 0) {
        if (c.in.size() <= kMaxHead) return Cut::NeedMore;
        c.screenHead = false;
        return Cut::None;
    }
    f.kind = Frame::Kind::Firmware;
    f.word = "screen_head";
    f.bytes = c.in.left(second + 1);
    used = second + 1;
    return Cut::Frame;
}

// True means the frame is dealt with, even when answer stays empty; false leaves it to the other
// handlers.
bool PrinterSim::screenAnswer(Conn& c, const Frame& f, QByteArray& answer) {
    detail::ConnXfer& x = c.xfer;
    if (f.kind == Frame::Kind::Firmware && f.word == "screen_head") {
        c.screenHead = false;
        const QList<QByteArray> parts = f.bytes.split(',');
        bool ok = false;
        const int64_t size = parts.value(1).toLongLong(&ok);
        // An unreadable or negative size, or a head with no block transfer open, leaves the
        // announced size as it was.
        if (ok && size >= 0 && x.open && x.mode == detail::ConnXfer::Mode::Blocks) x.file.announced = size;
        return true; // no answer: the start's "OK" went out already
    }
    if (f.kind != Frame::Kind::Text) return false;
    if (f.verb == "do" && f.word == "download" && !f.args.isEmpty()) {
        for (const char* k : kHeadKinds)
            if (f.args[0] == k) c.screenHead = true;
        return false; // the start itself is the transfer side's
    }
    if (f.verb == "do" && f.word == "lcd_logo_download" && f.args.size() >= 2) {
        bool ok = false;
        const int64_t size = f.args[1].toLongLong(&ok);
        // This runs before the size is judged and before x.file is overwritten, so a refused start
        // also commits the file that was open.
        commitOpenFile(c);
        if (!ok || size < 0) {
            answer = "NO";
            return true;
        }
        x.mode = detail::ConnXfer::Mode::Blocks;
        x.open = true;
        x.file = StoredFile{"lcd_logo", f.args[0], f.args[0], {}, size};
        answer = "OK";
        return true;
    }
    if (f.verb == "getval" && f.word == "lcd_logo_capacity") {
        if (m_logoCapacity) answer = le32(*m_logoCapacity);
        return true;
    }
    if (f.verb == "do" && f.word == "lcd_logo_eraser") {
        const QByteArray id = f.args.value(0);
        // Every logo whose id or name matches goes, not just the first. The loop steps on through
        // erase's return value, because an erased iterator cannot be advanced.
        for (auto it = m_store.begin(); it != m_store.end();)
            it = it->second.kind == "lcd_logo" && (it->second.id == id || it->second.name == id)
                     ? m_store.erase(it)
                     : std::next(it);
        return true;
    }
    // Arguments decide what counts as an end: the first-generation words need one, while the
    // second-generation words must come without.
    const bool gen1End = f.verb == "do" && oneOf(f.word, {"lcd_update", "rfid_update"}) && !f.args.isEmpty();
    bool gen2End = false;
    for (const char* w : kSecondGenEnds)
        if (f.verb == "do" && f.word == w && f.args.isEmpty()) gen2End = true;
    if (!gen1End && !gen2End) return false;
    // The file ends with its end command; the printer then reports its installation.
    commitOpenFile(c);
    const int64_t size = m_commits.empty() ? 0 : m_commits.back().bytes.size();
    // The file size in KiB, rounded up and at least 1: 2500 bytes give 3, an empty file gives 1.
    const uint32_t total = uint32_t(std::max<int64_t>(1, (size + 1023) / 1024));
    std::vector<QByteArray> records;
    // A set list replaces the computed records entirely; an empty one sends no report, yet the end
    // command is still recorded below.
    if (m_screenStatus) {
        records = *m_screenStatus;
    } else if (gen1End) {
        // Counts from zero up to the total: a total of 3 sends 0, 1, 2, 3.
        for (uint32_t v = 0; v <= total; ++v)
            records.push_back(screenRecord(true, v, v == total));
    } else {
        // The total goes first, then the count from one: a total of 3 sends 3, 1, 2, 3.
        records.push_back(screenRecord(false, total, false));
        for (uint32_t v = 1; v <= total; ++v)
            records.push_back(screenRecord(false, v, v == total));
    }
    const int64_t now = nowMs();
    // At least 1 ms, so that successive records have rising due times even with a pace of zero.
    const int step = std::max(1, m_screenIntervalMs);
    int64_t due = now + step;
    for (const QByteArray& r : records) {
        // The rest of a split record follows half a step later, ahead of the next record. With a
        // pace of 100 and a split at 5, a 12-byte record leaves as 5 bytes at 100 ms and 7 at 150.
        // Records no longer than the split go whole.
        if (m_screenSplitAt > 0 && m_screenSplitAt < r.size()) {
            enqueue(c, {due, r.left(m_screenSplitAt)});
            enqueue(c, {due + step / 2, r.mid(m_screenSplitAt)});
        } else {
            enqueue(c, {due, r});
        }
        due += step;
    }
    m_screenEnds.push_back(f.bytes);
    return true;
}

// No value brings back the computed records, which is not the same as an empty list.
void PrinterSim::setScreenStatus(std::optional<std::vector<QByteArray>> records) {
    std::lock_guard lk(m_mutex);
    m_screenStatus = std::move(records);
}

// A splitAt of zero or less keeps records whole.
void PrinterSim::setScreenStatusPace(int intervalMs, int splitAt) {
    std::lock_guard lk(m_mutex);
    m_screenIntervalMs = intervalMs;
    m_screenSplitAt = splitAt;
}

void PrinterSim::setLogoCapacity(std::optional<uint32_t> bytes) {
    std::lock_guard lk(m_mutex);
    m_logoCapacity = bytes;
}

std::vector<QByteArray> PrinterSim::screenEnds() const {
    std::lock_guard lk(m_mutex);
    return m_screenEnds;
}

} // namespace sim
