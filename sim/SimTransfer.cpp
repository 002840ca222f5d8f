// The printer's side of file transfers: CRC-guarded packets, numbered blocks,
// font-library packets, announcements and starts, the store and its queries.
// The checksums here are the simulator's own, written from the wire formats,
// so a wrong checksum in the program cannot agree with a wrong one here.
#include "sim/PrinterSim.h"
#include "sim/SimCrc.h"

#include <algorithm>

namespace sim {

namespace {

// Numbered blocks and font-library packets both start with these four bytes. cutBlock compares
// them as a prefix, so a magic that has only partly arrived is waited for.
const QByteArray kMagic("\xDD\xCC\xBB\xAA", 4);
const QByteArray kAckHead("\x1b\x1c\x26", 3);
constexpr int kFontLibData = 4096;
// Magic 4, index 4, length 2, data 4096, checksum 2: 4108 bytes, whatever the length field says.
constexpr int kFontLibSize = 4108;
constexpr uint32_t kMaxSlice = 16u << 20; // a larger length field is garbage, not a packet
constexpr int64_t kNoticeQuietMs = 50;    // do "ota" alone for this long is the update notice
const char* const kCrcNames[] = {"ota", "file", "font_download"};
const char* const kListKinds[] = {"bitmaps", "fonts", "labels", "autoform", "csv_file", "application"};

uint32_t crc32(const QByteArray& b) {
    // Reflected, polynomial 0xEDB88320, register from 0, result complemented.
    return ~crc32Register(0, b);
}
// The sum is kept modulo 65536. Bytes are added as unsigned, since a signed char above 0x7F would
// lower the sum by 256. The caller guarantees that b holds at least n bytes.
uint16_t sum16(const QByteArray& b, int n) {
    uint32_t s = 0;
    for (int i = 0; i < n; ++i)
        s += uint8_t(b[i]);
    return uint16_t(s);
}
// Reads n bytes, at most 4, lowest byte first: 88 13 00 00 gives 0x1388 = 5000. There is no range
// check, so callers compare sizes before they call.
uint32_t le(const QByteArray& b, int at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
QByteArray toLe(uint32_t v, int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}
// The length of this text also locates the binary fields behind it, so cutCrcPacket and
// crcPacketAnswer both have to build the header here.
QByteArray crcHeader(const QByteArray& name) {
    return kTextPrefix + "do \"" + name + "\"\r\n";
}
bool isListKind(const QByteArray& word) {
    return std::any_of(std::begin(kListKinds), std::end(kListKinds),
                       [&](const char* k) { return word == k; });
}

// "len:5000;type:bitmaps;name:LOGO.BMP;id:3;" (the screen group sends it lower-cased).
struct Announcement {
    bool ok = false;
    // -1 stands for a length that is missing or unusable, and makes the announcement fail.
    int64_t len = -1;
    QByteArray type, name, id;
};
// Splits at semicolons, then at the first colon of each part, so a value may itself hold colons.
// Parts without a colon, such as the empty one after the last semicolon, are skipped. Keys are
// trimmed and lower-cased, values are kept as sent, and a repeated key overwrites the earlier one.
Announcement parseAnnouncement(const QByteArray& text) {
    Announcement a;
    for (const QByteArray& part : text.split(';')) {
        const int colon = part.indexOf(':');
        if (colon < 0) continue;
        const QByteArray key = part.left(colon).trimmed().toLower();
        const QByteArray value = part.mid(colon + 1);
        if (key == "len") {
            bool ok = false;
            a.len = value.toLongLong(&ok);
            // Offsets and lengths in the packets are 32-bit fields, so a longer file could not be
            // addressed. Zero is accepted.
            if (!ok || a.len < 0 || a.len > 0xFFFFFFFFll) a.len = -1;
        } else if (key == "type") {
            a.type = value;
        } else if (key == "name") {
            a.name = value;
        } else if (key == "id") {
            a.id = value;
        }
    }
    a.ok = a.len >= 0;
    if (a.type.isEmpty()) a.type = "application"; // the length-only form
    return a;
}

} // namespace

// ---- cutting packets and blocks off the input ----

PrinterSim::Cut PrinterSim::cutTransferFrame(Conn& c, Frame& f, int& used, int64_t now) {
    // None hands the input to the next cutter. NeedMore is passed up just like a finished frame,
    // so that the start of one kind of frame is not tried as another while its rest is still on
    // the way.
    if (const Cut fw = cutFirmwareFrame(c, f, used); fw != Cut::None) return fw;
    if (const Cut head = cutScreenFrame(c, f, used); head != Cut::None) return head;
    // A packet's header is text, a block starts with its magic: one input is never both.
    if (const Cut packet = cutCrcPacket(c, f, used, now); packet != Cut::None) return packet;
    return cutBlock(c, f, used);
}

PrinterSim::Cut PrinterSim::cutCrcPacket(Conn& c, Frame& f, int& used, int64_t now) {
    detail::ConnXfer& x = c.xfer;
    for (const char* n : kCrcNames) {
        const QByteArray name(n);
        const QByteArray head = crcHeader(name);
        if (!c.in.startsWith(head)) continue;
        if (name == "ota") {
            // The update notice is the frame alone; packet data follows a packet's header at once.
            const QByteArray tail = c.in.mid(head.size(), kTextPrefix.size());
            // Another text command follows directly, so the notice stood alone. None leaves it to
            // be cut as ordinary text.
            if (tail == kTextPrefix) {
                x.otaSinceMs = -1;
                return Cut::None;
            }
            // An empty tail or the first bytes of a text prefix decide nothing yet. The wait runs
            // from the first look: seen at 1000 ms, the answer is NeedMore until 1049 and None
            // from 1050.
            if (kTextPrefix.startsWith(tail)) {
                if (x.otaSinceMs < 0) x.otaSinceMs = now;
                if (now - x.otaSinceMs < kNoticeQuietMs) return Cut::NeedMore;
                x.otaSinceMs = -1;
                return Cut::None;
            }
            x.otaSinceMs = -1;
        }
        // The header is followed by 12 bytes: offset, data length and CRC, four bytes each, lowest
        // byte first.
        if (c.in.size() < head.size() + 12) return Cut::NeedMore;
        const uint32_t len = le(c.in, head.size() + 4, 4);
        // A length above kMaxSlice counts as no data, so the packet is cut after its fixed fields
        // instead of waiting for bytes that will not come. crcPacketAnswer then refuses it,
        // because the slice does not have the stated length.
        const int whole = head.size() + 12 + (len > kMaxSlice ? 0 : int(len));
        if (c.in.size() < whole) return Cut::NeedMore;
        f.kind = Frame::Kind::CrcPacket;
        f.verb = "do";
        f.word = name;
        f.bytes = c.in.left(whole);
        used = whole;
        return Cut::Frame;
    }
    return Cut::None;
}

// Works only while a font library or a numbered-block file is being received. In any other state
// the same bytes are no block, and None is returned.
PrinterSim::Cut PrinterSim::cutBlock(Conn& c, Frame& f, int& used) {
    const detail::ConnXfer& x = c.xfer;
    const bool fontLib = x.mode == detail::ConnXfer::Mode::FontLib;
    const bool blocks = x.mode == detail::ConnXfer::Mode::Blocks && x.open;
    if (!fontLib && !blocks) return Cut::None;
    // The test is turned round on purpose: the magic has to start with the input, so one to three
    // matching bytes pass here and wait below for the rest.
    if (!kMagic.startsWith(c.in.left(kMagic.size()))) return Cut::None;
    // Magic, index and length take 10 bytes, and the length is needed to go on.
    if (c.in.size() < 10) return Cut::NeedMore;
    int size = 0;
    if (fontLib) {
        size = kFontLibSize;
    } else {
        // A block has its full size on the wire even when its length field is smaller, and the
        // checksum sits behind the full data area. Each size is therefore tried by looking for a
        // fitting checksum there. With n = 500 and size 1024, the first 510 bytes are summed and
        // compared with the two bytes at 1034.
        const std::vector<uint32_t> sizes = blockSizes(x);
        const uint32_t n = le(c.in, 8, 2);
        uint32_t fallback = 0;
        for (uint32_t b : sizes) {
            // A size below the length field cannot hold the data.
            if (n > b) continue;
            if (c.in.size() < int(b) + 12) return Cut::NeedMore;
            if (!fallback) fallback = b;
            if (sum16(c.in, 10 + int(n)) == le(c.in, 10 + int(b), 2)) {
                size = int(b) + 12;
                break;
            }
        }
        // No checksum fitted: the smallest size that holds n is cut, or the largest known size if
        // none does, and blockAnswer refuses the block. blockSizes returns at least one entry, so
        // back() is valid.
        if (!size) size = int(fallback ? fallback : sizes.back()) + 12;
    }
    // A packet that came in pieces waits for the rest, as a block does.
    if (c.in.size() < size) return Cut::NeedMore;
    f.kind = fontLib ? Frame::Kind::Packet : Frame::Kind::Block;
    f.bytes = c.in.left(size);
    used = size;
    return Cut::Frame;
}

// Takes m_mutex itself, whereas usedLocked leaves locking to its caller.
std::vector<uint32_t> PrinterSim::blockSizes(const detail::ConnXfer& x) const {
    // B is the setting; in the automatic setting the block's own length field
    // and checksum tell which of the sizes the printer knows it uses.
    std::lock_guard lk(m_mutex);
    // The size found with the first accepted block holds for the whole transfer, so a later change
    // of the setting does not disturb a running file.
    if (x.blockSize) return {x.blockSize};
    if (m_blockSize) return {m_blockSize};
    std::vector<uint32_t> sizes{1024, 64512};
    auto it = m_texts.find("pack_length");
    // The value counts only as four bytes, and only from 1 to 0xFFFF, because a block's length
    // field has 16 bits.
    if (it != m_texts.end() && it->second.size() == 4) {
        const uint32_t p = le(it->second, 0, 4);
        if (p > 0 && p <= 0xFFFF) sizes.push_back(p);
    }
    // cutBlock needs ascending order: it waits for the bytes of one size before it tries the next.
    // Sorting also brings equal sizes together for unique, for instance when pack_length is 1024.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// The time at which cutCrcPacket can settle a waiting "ota" frame even if no further byte arrives,
// or -1 when none is waiting.
int64_t PrinterSim::transferDeadline(const Conn& c) const {
    return c.xfer.otaSinceMs < 0 ? -1 : c.xfer.otaSinceMs + kNoticeQuietMs;
}

// -1 means no limit. While discarding there is none either, as countReceived then leaves the
// countdown alone.
int64_t PrinterSim::bytesBeforeClose() const {
    std::lock_guard lk(m_mutex);
    return m_discard ? -1 : m_disconnectAfter;
}

// Runs on the raw input before any frame is cut. Discarded bytes are counted and removed, so no
// frame can form from them.
void PrinterSim::countReceived(Conn&, QByteArray& chunk, bool& ended) {
    std::lock_guard lk(m_mutex);
    if (m_discard) {
        m_discarded += uint64_t(chunk.size());
        chunk.clear();
        return;
    }
    if (m_disconnectAfter >= 0) {
        // With 100 bytes left, a chunk of 60 leaves 40. A following chunk of 50 is cut to 40 and
        // ends the connection. Reaching the limit exactly also ends it. The countdown is then
        // switched off, so that it fires once.
        if (chunk.size() >= m_disconnectAfter) {
            chunk.truncate(int(m_disconnectAfter));
            m_disconnectAfter = -1;
            ended = true;
        } else {
            m_disconnectAfter -= chunk.size();
        }
    }
}

// Returns true when the answer to this frame has to be held back. A negative count means that the
// fault is not set.
bool PrinterSim::answerSilenced(const Frame& f) {
    if (m_silenceAfter < 0) return false;
    const int64_t used = f.bytes.size() + (f.kind == Frame::Kind::Raw ? 2 : 0);
    // Whole frames are counted. With 100 bytes left, a frame of 60 is answered and leaves 40, and
    // one of 50 no longer fits. From then on the count stays at 0, which silences every later
    // frame that holds a byte.
    if (m_silenceAfter >= used) {
        m_silenceAfter -= used;
        return false;
    }
    m_silenceAfter = 0;
    return true;
}

// ---- answers ----

namespace {

// The fault for one attempt at piece `index`, taken off the list.
std::optional<XferFault> takePieceFault(std::deque<XferFault>& faults, uint32_t index) {
    // The oldest matching fault wins. Faults of other pieces or of starts are passed over and keep
    // their place in the list.
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        switch (it->kind) {
        case XferFault::Kind::Refuse:
        case XferFault::Kind::BadAckSum:
        case XferFault::Kind::BadAckEcho:
        case XferFault::Kind::ShortAck:
        case XferFault::Kind::SilentAck:
            // This break leaves the switch only, and the search goes on with the next fault.
            if (it->index != index) break;
            {
                // Copied first, because erase invalidates the iterator.
                XferFault f = *it;
                // Only a refusal uses count as a number of attempts: with count 3 it is returned
                // three times and then removed. For ShortAck count is the number of bytes to keep,
                // so that fault goes after one use.
                if (f.kind == XferFault::Kind::Refuse && --it->count > 0) return f;
                faults.erase(it);
                return f;
            }
        default:
            break;
        }
    }
    return std::nullopt;
}

// Same list and same countdown as for pieces, but without an index: the next start or announcement
// takes the fault, whatever piece faults stand before it.
std::optional<XferFault> takeStartFault(std::deque<XferFault>& faults) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->kind != XferFault::Kind::SayNo && it->kind != XferFault::Kind::ExtraAfterOk) continue;
        XferFault f = *it;
        if (f.kind == XferFault::Kind::SayNo && --it->count > 0) return f;
        faults.erase(it);
        return f;
    }
    return std::nullopt;
}

// A block's acknowledgement: its head repeated, the verdict, and a checksum over both.
QByteArray ackForBlock(const QByteArray& block, bool accepted) {
    // The lengths are given because the strings hold zero bytes. The result has 12 bytes: magic 4,
    // index 4, verdict 2 (0 accepted, 1 refused), and the checksum over the first 10.
    QByteArray ack = block.left(8) + QByteArray(accepted ? "\0\0" : "\1\0", 2);
    const uint16_t s = sum16(ack, 10);
    ack += char(s & 0xFF);
    ack += char(s >> 8);
    return ack;
}

// Acknowledgement faults that leave the printer's verdict as it was.
void spoilAck(QByteArray& ack, const std::optional<XferFault>& fault, bool blockAck) {
    // A refusal falls through to default here, since its effect is already in the verdict from
    // which the acknowledgement was built.
    if (!fault) return;
    switch (fault->kind) {
    case XferFault::Kind::BadAckSum:
        // A packet answer has no checksum: its unexamined bytes change instead.
        ack[blockAck ? 10 : 3] = char(ack[blockAck ? 10 : 3] ^ 0x5A);
        break;
    case XferFault::Kind::BadAckEcho:
        // In a block's answer byte 4 is the lowest byte of the index; in a packet's answer byte 0
        // belongs to the fixed head.
        ack[blockAck ? 4 : 0] = char(ack[blockAck ? 4 : 0] ^ 0x01);
        if (blockAck) {
            const uint16_t s = sum16(ack, 10); // the echo is wrong, the checksum fits it
            ack[10] = char(s & 0xFF);
            ack[11] = char(s >> 8);
        }
        break;
    case XferFault::Kind::ShortAck:
        ack.truncate(std::max(0, fault->count));
        break;
    case XferFault::Kind::SilentAck:
        ack.clear();
        break;
    default:
        break;
    }
}

} // namespace

// Expects m_mutex to be held. The stored file that `replacing` would overwrite is left out, as its
// space becomes free. Bytes of a file still being received are not in m_store and have to be added
// by the caller.
uint64_t PrinterSim::usedLocked(const StoredFile* replacing) const {
    uint64_t used = 0;
    for (const auto& [key, file] : m_store)
        used += uint64_t(file.bytes.size());
    if (replacing) {
        auto it = m_store.find({replacing->kind, replacing->name});
        if (it != m_store.end()) used -= uint64_t(it->second.bytes.size());
    }
    return used;
}

// Ends the open transfer, and does nothing when none is open, so callers need not ask first.
// Afterwards the connection's transfer state is back at its defaults, so anything still needed
// from it must be read before the call.
void PrinterSim::commitOpenFile(Conn& c) {
    detail::ConnXfer& x = c.xfer;
    if (!x.open) return;
    if (x.mode == detail::ConnXfer::Mode::Crc && x.crcName == "ota") recordOtaEnd(c, c.fw.otaEnded);
    StoredFile& file = x.file;
    // Without an announced length, whatever has arrived counts as the whole file. Otherwise the
    // size must match exactly.
    file.complete = file.announced < 0 || file.bytes.size() == file.announced;
    // A file cut short goes to m_commits only, and an earlier file of the same kind and name stays
    // in the store.
    if (file.complete) m_store[{file.kind, file.name}] = file;
    m_commits.push_back(file);
    x = detail::ConnXfer{};
}

// Inner-font packets carry no announced length, so commitOpenFile would call the file complete.
// Without the restart it is therefore marked incomplete here and recorded, but not stored.
void PrinterSim::settleInnerFont(Conn& c, bool restart) {
    detail::ConnXfer& x = c.xfer;
    if (restart) return commitOpenFile(c);
    x.file.complete = false;
    m_commits.push_back(x.file);
    x = detail::ConnXfer{};
}

namespace {
bool innerFontOpen(const detail::ConnXfer& x) {
    return x.open && x.mode == detail::ConnXfer::Mode::Crc && x.crcName == "font_download";
}
} // namespace

void PrinterSim::endConnection(Conn& c) {
    std::lock_guard lk(m_mutex);
    // Has to come before the general commit, which would store the font as complete. Once settled,
    // nothing is open and the next call has no effect.
    if (innerFontOpen(c.xfer)) settleInnerFont(c, false);
    commitOpenFile(c);
}

// First ends the transfer that this frame interrupts, then passes the frame on by its kind. That
// order lets a query see a file which the query itself has just ended. False means that the frame
// was not handled here.
bool PrinterSim::transferAnswer(Conn& c, const Frame& f, QByteArray& answer) {
    using Mode = detail::ConnXfer::Mode;
    detail::ConnXfer& x = c.xfer;
    // The inner-font library takes effect with the restart that follows it.
    if (innerFontOpen(x) && f.kind != Frame::Kind::CrcPacket)
        settleInnerFont(c, f.kind == Frame::Kind::Text && f.verb == "do" && f.word == "reset_printer");
    if (firmwareAnswer(c, f, answer)) return true;
    if (screenAnswer(c, f, answer)) return true;
    // A numbered-block file ends at the first frame that is no block; a packet
    // stream without an announced length at the first frame that is no packet.
    if (x.open && x.mode == Mode::Blocks && f.kind != Frame::Kind::Block) commitOpenFile(c);
    // A file with an announced length stays open across other frames, so text commands may come
    // between its packets.
    if (x.open && x.mode == Mode::Crc && x.file.announced < 0 && f.kind != Frame::Kind::CrcPacket)
        commitOpenFile(c);
    if (x.mode == Mode::FontLib && f.kind != Frame::Kind::Packet) x.mode = Mode::None;

    switch (f.kind) {
    case Frame::Kind::Text:
        return storeTextAnswer(c, f, answer);
    case Frame::Kind::CrcPacket:
        answer = crcPacketAnswer(c, f);
        return true;
    case Frame::Kind::Block:
    case Frame::Kind::Packet:
        answer = blockAnswer(c, f);
        return true;
    default:
        return false;
    }
}

// ---- text words of the store ----

bool PrinterSim::storeTextAnswer(Conn& c, const Frame& f, QByteArray& answer) {
    // A word whose handler declines goes on to the store's value queries.
    using Handler = bool (PrinterSim::*)(Conn&, const Frame&, QByteArray&);
    struct Word {
        const char* verb;
        const char* word;
        int minArgs;
        Handler handler;
    };
    // minArgs protects the handlers that index f.args directly. With too few arguments the row is
    // skipped.
    static const Word kWords[] = {
        {"setval", "file_info", 0, &PrinterSim::announceFile},
        {"do", "download", 2, &PrinterSim::startBlockFile},
        {"do", "rfid_limit_key_download", 2, &PrinterSim::startKeyFile},
        {"do", "font_download_quick", 0, &PrinterSim::startFontLibrary},
        {"do", "delete", 2, &PrinterSim::deleteFile},
        {"setval", "autoform_switch", 1, &PrinterSim::switchAutoform},
        {"getval", "autoform", 0, &PrinterSim::lastAutoformName},
        {"do", "fs_fatfs_format_disk", 0, &PrinterSim::formatStore},
        {"do", "print", 2, &PrinterSim::recordPrint},
    };
    for (const Word& w : kWords) {
        if (f.verb != w.verb || f.word != w.word || f.args.size() < w.minArgs) continue;
        if ((this->*w.handler)(c, f, answer)) return true;
        break;
    }
    return storeQueryAnswer(f, answer);
}

// Common start of announced, block and key files. It returns the answer to send, and a refusal
// opens nothing.
QByteArray PrinterSim::openFile(Conn& c, StoredFile file, detail::ConnXfer::Mode mode, const QByteArray& ok,
                                const QByteArray& no) {
    // The previous file is ended first, so that its bytes already count when the free space is
    // worked out.
    commitOpenFile(c);
    const std::optional<XferFault> fault = takeStartFault(m_xferFaults);
    // min keeps the unsigned difference from wrapping when the capacity was set below what is
    // stored.
    const uint64_t free = m_capacity - std::min(m_capacity, usedLocked(&file));
    // Files without an announced length pass the space check here; blockAnswer checks theirs block
    // by block.
    if ((fault && fault->kind == XferFault::Kind::SayNo) ||
        (file.announced >= 0 && uint64_t(file.announced) > free))
        return no;
    detail::ConnXfer& x = c.xfer;
    x.mode = mode;
    x.open = true;
    x.file = std::move(file);
    if (mode == detail::ConnXfer::Mode::Crc) x.crcName = "file";
    QByteArray answer = ok;
    if (fault && fault->kind == XferFault::Kind::ExtraAfterOk) answer += fault->extra;
    return answer;
}

// Both answers are three bytes with a closing zero, hence the explicit lengths. A missing argument
// reads as empty text, has no length, and gets the refusal.
bool PrinterSim::announceFile(Conn& c, const Frame& f, QByteArray& answer) {
    const QByteArray no("NO\0", 3);
    const Announcement a = parseAnnouncement(f.args.value(0));
    answer = a.ok ? openFile(c, StoredFile{a.type, a.name, a.id, {}, a.len}, detail::ConnXfer::Mode::Crc,
                             QByteArray("OK\0", 3), no)
                  : no;
    return true;
}

// The length is unknown, so the file ends with the first block that is not full or with the first
// frame that is no block.
bool PrinterSim::startBlockFile(Conn& c, const Frame& f, QByteArray& answer) {
    answer =
        openFile(c, StoredFile{f.args[0], f.args[1], {}, {}, -1}, detail::ConnXfer::Mode::Blocks, "OK", "NO");
    return true;
}

// The second argument is a size, not a name. The file is stored under its kind with an empty name,
// so a new one replaces the last.
bool PrinterSim::startKeyFile(Conn& c, const Frame& f, QByteArray& answer) {
    bool ok = false;
    const int64_t size = f.args[1].toLongLong(&ok);
    answer = ok && size >= 0 ? openFile(c, StoredFile{f.args[0], {}, {}, {}, size},
                                        detail::ConnXfer::Mode::Blocks, "OK", "NO")
                             : QByteArray("NO");
    return true;
}

// The library is collected in m_fontLib, outside the store and its capacity. Once the start is
// accepted, the previous library is gone even if the new one does not arrive in full.
bool PrinterSim::startFontLibrary(Conn& c, const Frame&, QByteArray& answer) {
    if (m_fontRefuse) {
        answer = "NO";
        return true;
    }
    m_fontLib.clear();
    m_fontDone = false;
    c.xfer = detail::ConnXfer{};
    c.xfer.mode = detail::ConnXfer::Mode::FontLib;
    answer = "OK";
    return true;
}

bool PrinterSim::deleteFile(Conn&, const Frame& f, QByteArray& answer) {
    const bool erased = m_store.erase({f.args[0], f.args[1]}) > 0;
    // Automatic templates are confirmed with three bytes, other files with a line.
    if (f.args[0] == "autoform")
        answer = erased ? QByteArray("OK\0", 3) : QByteArray("NO\0", 3);
    else
        answer = erased ? "OK\r\n" : "NO\r\n";
    return true;
}

// While this is switched off, false passes the word on to storeQueryAnswer, which takes only
// getval and leaves it unanswered as well.
bool PrinterSim::switchAutoform(Conn&, const Frame& f, QByteArray& answer) {
    if (!m_autoformSwitchOk) return false;
    m_texts[f.word] = f.args.front();
    answer = "OK";
    return true;
}

// Answers with the last matching name met in m_store, or with a single zero byte if there is none.
// When it declines, storeQueryAnswer can list all the names instead.
bool PrinterSim::lastAutoformName(Conn&, const Frame& f, QByteArray& answer) {
    if (!m_autoformSingle || m_texts.count(f.word)) return false;
    QByteArray last;
    for (const auto& [key, file] : m_store)
        if (file.kind == f.word) last = file.name;
    answer = last + QByteArray(1, '\0');
    return true;
}

bool PrinterSim::formatStore(Conn&, const Frame&, QByteArray&) {
    m_store.clear(); // the file system is formatted: every stored file is gone
    return true;
}

// Handled without filling in an answer; the two arguments are only kept for prints().
bool PrinterSim::recordPrint(Conn&, const Frame& f, QByteArray&) {
    m_prints.emplace_back(f.args[0], f.args[1]);
    return true;
}

bool PrinterSim::storeQueryAnswer(const Frame& f, QByteArray& answer) {
    if (f.verb != "getval" || m_texts.count(f.word)) return false; // a value set by hand wins
    if (isListKind(f.word)) {
        QList<QByteArray> names;
        for (const auto& [key, file] : m_store)
            if (file.kind == f.word) names.append(file.name);
        // The zero byte is sent for an empty list too, and m_textNul has no influence on it.
        answer = names.join(',') + QByteArray(1, '\0');
        return true;
    }
    const uint64_t used = usedLocked();
    if (f.word == "use_capacity" || f.word == "used_capacity") {
        answer = QByteArray::number(qulonglong(used));
    } else if (f.word == "remain_capacity" || f.word == "free_capacity") {
        answer = QByteArray::number(qulonglong(m_capacity - std::min(m_capacity, used)));
    } else {
        return false;
    }
    if (m_textNul) answer += '\0';
    return true;
}

// ---- packets and blocks ----

QByteArray PrinterSim::crcPacketAnswer(Conn& c, const Frame& f) {
    using Mode = detail::ConnXfer::Mode;
    detail::ConnXfer& x = c.xfer;
    const QByteArray& b = f.bytes;
    const int h = crcHeader(f.word).size();
    const uint32_t offset = le(b, h, 4);
    const uint32_t len = le(b, h + 4, 4);
    const QByteArray slice = b.mid(h + 12);
    // The size is compared first, which also catches a length field that cutCrcPacket did not
    // believe. The CRC covers the data only, not offset and length.
    const bool crcOk = slice.size() == int64_t(len) && crc32(slice) == le(b, h + 8, 4);
    // "file" packets are the exception: without an open announcement nothing is opened, and they
    // are refused below.
    if (f.word != "file" && !(x.open && x.mode == Mode::Crc && x.crcName == f.word)) {
        // Firmware and inner-font packets need no announcement.
        commitOpenFile(c);
        x.mode = Mode::Crc;
        x.open = true;
        x.crcName = f.word;
        x.file = StoredFile{f.word, {}, {}, {}, -1};
    }
    // Evaluated again, because the branch above may just have opened the transfer.
    const bool open = x.open && x.mode == Mode::Crc && x.crcName == f.word;
    // The index is the number of the packet expected next, since the wire carries only an offset.
    // A refused packet keeps its number when it is sent again, while a repeat of an accepted one
    // is recorded under the following number.
    DataRecord rec{DataRecord::Kind::Crc, f.word, x.next, offset, len, false, {}, c.number};
    const std::optional<XferFault> fault = takePieceFault(m_xferFaults, rec.index);
    const bool refused = fault && fault->kind == XferFault::Kind::Refuse;
    // Added in 64 bits, as two 32-bit fields could wrap and seem to fit.
    const bool fits = x.file.announced < 0 || int64_t(offset) + len <= x.file.announced;
    const bool fresh = open && crcOk && fits && offset == x.nextOffset && !refused;
    // If an acknowledgement was lost, the sender repeats the packet. A byte-for-byte copy of the
    // last accepted one is acknowledged again but not stored twice.
    const bool repeat = open && crcOk && !fresh && !refused && x.next > 0 && b == x.last;
    if (open && !crcOk) x.file.checksumsOk = false;
    rec.accepted = fresh || repeat;
    QByteArray ack = kAckHead + toLe(offset, 4) + char(rec.accepted ? 0 : 1);
    spoilAck(ack, fault, false);
    rec.ack = ack;
    m_records.push_back(rec);
    if (fresh) {
        x.file.bytes += slice;
        x.nextOffset += len;
        ++x.next;
        x.last = b;
        // With 5000 bytes announced and slices of 2048, 2048 and 904, the third one reaches 5000
        // and commits. This comes last because the commit clears x.
        if (x.file.announced >= 0 && x.nextOffset >= x.file.announced) commitOpenFile(c);
    }
    return ack;
}

QByteArray PrinterSim::blockAnswer(Conn& c, const Frame& f) {
    detail::ConnXfer& x = c.xfer;
    const bool fontLib = f.kind == Frame::Kind::Packet;
    const QByteArray& b = f.bytes;
    // cutBlock settled the full size. Without 10 bytes of head and 2 of checksum, the data area
    // remains.
    const int size = fontLib ? kFontLibData : b.size() - 12;
    const uint32_t len = le(b, 8, 2);
    // A font-library checksum covers the whole packet up to itself, unused data area included. A
    // block's covers head and used data only. There len is compared first, which keeps sum16
    // inside the block.
    const bool sumOk = fontLib ? sum16(b, kFontLibSize - 2) == le(b, kFontLibSize - 2, 2)
                               : len <= uint32_t(size) && sum16(b, 10 + int(len)) == le(b, 10 + size, 2);
    DataRecord rec{fontLib ? DataRecord::Kind::FontLib : DataRecord::Kind::Block,
                   {},
                   le(b, 4, 4),
                   0,
                   len,
                   false,
                   {},
                   c.number};
    const std::optional<XferFault> fault = takePieceFault(m_xferFaults, rec.index);
    const bool refused = fault && fault->kind == XferFault::Kind::Refuse;
    const bool good = sumOk && len <= uint32_t(size) && !refused;
    bool fresh = good && rec.index == x.next;
    // As with CRC packets, an identical copy of the last accepted piece is confirmed without being
    // stored. The test for next > 0 keeps next - 1 from wrapping.
    const bool repeat = good && !fresh && x.next > 0 && rec.index == x.next - 1 && b == x.last;
    if (fresh && !fontLib) {
        // The printer refuses what its storage cannot take.
        const uint64_t free = m_capacity - std::min(m_capacity, usedLocked(&x.file));
        // Bytes already received for this file are not in the store yet and are added here. With
        // 2000 free and 1024 received, another block of 1024 makes 2048 and is refused.
        if (uint64_t(x.file.bytes.size()) + len > free) fresh = false;
    }
    if (!sumOk && !fontLib) x.file.checksumsOk = false;
    rec.accepted = fresh || repeat;
    QByteArray ack = ackForBlock(b, rec.accepted);
    spoilAck(ack, fault, true);
    rec.ack = ack;
    m_records.push_back(rec);
    // Last, because the final block resets the transfer state. A spoiled acknowledgement does not
    // stop the data from being taken.
    if (fresh) takeBlock(c, fontLib, b, len, uint32_t(size));
    return ack;
}

void PrinterSim::takeBlock(Conn& c, bool fontLib, const QByteArray& b, uint32_t len, uint32_t size) {
    detail::ConnXfer& x = c.xfer;
    (fontLib ? m_fontLib : x.file.bytes) += b.mid(10, int(len));
    ++x.next;
    x.last = b;
    // Fixes the block size for the rest of this transfer; blockSizes then offers no other.
    if (!fontLib && !x.blockSize) x.blockSize = size;
    // A full block means that more may follow. At size 1024, a file of 2500 bytes comes as 1024,
    // 1024 and 452, and the 452 end it. A block of length 0 ends it too.
    if (len >= size) return;
    // The last one: fewer bytes than a block holds.
    if (fontLib) {
        m_fontDone = true;
        x.mode = detail::ConnXfer::Mode::None;
    } else {
        commitOpenFile(c);
    }
}

// ---- settings and the test's view ----

void PrinterSim::setBlockSize(uint32_t bytes) {
    // 0 selects the automatic setting.
    std::lock_guard lk(m_mutex);
    m_blockSize = bytes;
}
// Kept as a four-byte value among the texts, in the form blockSizes reads. Without a value the
// entry is removed.
void PrinterSim::setPackLength(std::optional<uint32_t> bytes) {
    std::lock_guard lk(m_mutex);
    if (bytes)
        m_texts["pack_length"] = toLe(*bytes, 4);
    else
        m_texts.erase("pack_length");
}
// May be less than what is stored: no file is dropped, and the free space then reads 0.
void PrinterSim::setCapacity(uint64_t bytes) {
    std::lock_guard lk(m_mutex);
    m_capacity = bytes;
}
uint64_t PrinterSim::usedBytes() const {
    std::lock_guard lk(m_mutex);
    return usedLocked();
}
uint64_t PrinterSim::freeBytes() const {
    std::lock_guard lk(m_mutex);
    return m_capacity - std::min(m_capacity, usedLocked());
}
// Puts a file straight into the store, replacing one of the same kind and name. Capacity is not
// checked, and nothing is added to m_commits.
void PrinterSim::storeFile(const QByteArray& kind, const QByteArray& name, const QByteArray& bytes) {
    std::lock_guard lk(m_mutex);
    m_store[{kind, name}] = StoredFile{kind, name, {}, bytes, bytes.size(), true, true};
}
std::optional<StoredFile> PrinterSim::file(const QByteArray& kind, const QByteArray& name) const {
    std::lock_guard lk(m_mutex);
    auto it = m_store.find({kind, name});
    if (it == m_store.end()) return std::nullopt;
    return it->second;
}
std::vector<StoredFile> PrinterSim::files() const {
    std::lock_guard lk(m_mutex);
    std::vector<StoredFile> all;
    for (const auto& [key, file] : m_store)
        all.push_back(file);
    return all;
}
// Unlike files(), this includes files that were cut short and those replaced or deleted since.
std::vector<StoredFile> PrinterSim::commits() const {
    std::lock_guard lk(m_mutex);
    return m_commits;
}
std::vector<DataRecord> PrinterSim::dataRecords() const {
    std::lock_guard lk(m_mutex);
    return m_records;
}
// Counts refused and repeated pieces as well, over all transfers and connections recorded so far.
int PrinterSim::attempts(DataRecord::Kind kind, uint32_t index) const {
    std::lock_guard lk(m_mutex);
    return int(std::count_if(m_records.begin(), m_records.end(),
                             [&](const DataRecord& r) { return r.kind == kind && r.index == index; }));
}
std::vector<std::pair<QByteArray, QByteArray>> PrinterSim::prints() const {
    std::lock_guard lk(m_mutex);
    return m_prints;
}
// The two byte countdowns are single values, so a new one replaces the old. They are held at 0 or
// above because a negative value means off. All other faults queue up in the order given.
void PrinterSim::pushTransferFault(const XferFault& fault) {
    std::lock_guard lk(m_mutex);
    if (fault.kind == XferFault::Kind::SilenceAfter)
        m_silenceAfter = std::max(0, fault.count);
    else if (fault.kind == XferFault::Kind::DisconnectAfter)
        m_disconnectAfter = std::max(0, fault.count);
    else
        m_xferFaults.push_back(fault);
}
void PrinterSim::setDiscard(bool discard) {
    std::lock_guard lk(m_mutex);
    m_discard = discard;
}
uint64_t PrinterSim::discardedBytes() const {
    std::lock_guard lk(m_mutex);
    return m_discarded;
}

} // namespace sim
