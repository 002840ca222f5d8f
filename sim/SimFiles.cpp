// The stored pictures and fonts in the printer's own languages: listings,
// prints and deletes of ZPL, DPL, TSPL and EPL, answered from the same store
// the packet commands use.
#include "sim/SimFiles.h"
#include "sim/PrinterSim.h"

namespace sim {

namespace {

const QByteArray kBitmaps("bitmaps");
const QByteArray kFonts("fonts");

bool isDplStx(char c) {
    return c == '\x02' || c == '~';
}

// The text between `open` and `close` (both excluded); empty when either is missing.
QByteArray between(const QByteArray& line, const QByteArray& open, const QByteArray& close) {
    const int a = line.indexOf(open);
    if (a < 0) return {};
    const int from = a + int(open.size());
    const int b = close.isEmpty() ? int(line.size()) : line.indexOf(close, from);
    return b < 0 ? QByteArray() : line.mid(from, b - from);
}

bool wildcardMatch(const QByteArray& pattern, const QByteArray& name) {
    if (pattern == "*.*") return true;
    if (pattern.startsWith("*.")) return name.toUpper().endsWith(pattern.mid(1).toUpper());
    return pattern.toUpper() == name.toUpper();
}

QByteArray withoutExtension(const QByteArray& name) {
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

bool isDplSoh(char c) {
    return c == '\x01' || c == '^';
}

bool isDplCr(char c) {
    return c == '\r' || c == '|';
}

// The longest picture or font taken in a printer language.
constexpr qsizetype kMaxLanguageFile = 64 << 20;

// A decimal or hexadecimal count; -1 when it is none or too large.
qsizetype count(const QByteArray& digits, int base) {
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok, base);
    return ok && n >= 0 && n <= kMaxLanguageFile ? qsizetype(n) : -1;
}

} // namespace

PrinterSim::Cut PrinterSim::cutLanguageDownload(Conn& c, Frame& f, int& used) const {
    const QByteArray& in = c.in;
    // The frame: kind and name in `args`, the file in `value`.
    auto frame = [&](int end, const QByteArray& kind, const QByteArray& name, const QByteArray& file) {
        f.kind = Frame::Kind::Raw;
        f.verb = "language_download";
        f.args = {kind, name};
        f.value = file;
        f.bytes = in.left(end);
        used = end;
        return Cut::Frame;
    };
    auto startsAs = [&](const QByteArray& head) {
        return in.size() >= head.size() ? in.startsWith(head) : head.startsWith(in);
    };
    // ZPL: "~DGE:NAME,T,b,HEX" up to CR LF, however long.
    if (startsAs("~DG")) {
        if (in.size() < 3) return Cut::NeedMore;
        const int end = int(in.indexOf("\r\n"));
        if (end < 0) return in.size() < kMaxLanguageFile * 2 ? Cut::NeedMore : Cut::None;
        const QByteArray line = in.left(end);
        const QList<QByteArray> parts = line.mid(line.indexOf(':') + 1).split(',');
        if (parts.size() < 4) return Cut::None;
        QByteArray hex = parts[3];
        if (hex.endsWith("^XZ")) hex.chop(3);
        frame(end, kBitmaps, parts[0], QByteArray::fromHex(hex));
        used = end + 2;
        return Cut::Frame;
    }
    // DPL: SOH "D" STX "IEB" NAME CR + a BMP file, or "iET" id NAME CR + 8 hex digits + the font.
    if (!in.isEmpty() && isDplSoh(in[0]) && (in.size() < 2 || in[1] == 'D') &&
        (in.size() < 3 || isDplStx(in[2]))) {
        if (in.size() < 6) return in.contains("\r\n") ? Cut::None : Cut::NeedMore;
        const QByteArray op = in.mid(3, 3);
        if (op != "IEB" && op != "iET") return Cut::None;
        int cr = 6;
        while (cr < in.size() && !isDplCr(in[cr]))
            ++cr;
        if (cr >= in.size()) return in.size() < 4096 ? Cut::NeedMore : Cut::None;
        if (op == "IEB") {
            if (in.size() < cr + 7) return Cut::NeedMore;
            const auto* b = reinterpret_cast<const uchar*>(in.constData() + cr + 1);
            const qsizetype size = qsizetype(b[2] | b[3] << 8 | b[4] << 16 | uint32_t(b[5]) << 24);
            if (b[0] != 'B' || b[1] != 'M' || size < 6 || size > kMaxLanguageFile) return Cut::None;
            if (in.size() < cr + 1 + size) return Cut::NeedMore;
            return frame(int(cr + 1 + size), kBitmaps, in.mid(6, cr - 6), in.mid(cr + 1, size));
        }
        if (in.size() < cr + 9) return Cut::NeedMore;
        const qsizetype size = count(in.mid(cr + 1, 8), 16);
        if (size < 0 || cr < 8) return Cut::None;
        if (in.size() < cr + 9 + size) return Cut::NeedMore;
        // The font id takes two characters before the name.
        return frame(int(cr + 9 + size), kFonts, in.mid(8, cr - 8), in.mid(cr + 9, size));
    }
    // EPL: "GM" quote NAME quote length CR LF + the PCX file.
    if (startsAs("GM\"")) {
        const int end = int(in.indexOf("\r\n"));
        const int quote = int(in.indexOf('"', 3));
        if (end < 0 || quote < 0) return in.size() < 4096 ? Cut::NeedMore : Cut::None;
        const qsizetype size = count(in.mid(quote + 1, end - quote - 1), 10);
        if (size < 0) return Cut::None;
        if (in.size() < end + 2 + size) return Cut::NeedMore;
        return frame(int(end + 2 + size), kBitmaps, in.mid(3, quote - 3), in.mid(end + 2, size));
    }
    // TSPL: "DOWNLOAD E," quote NAME quote "," size "," + the file.
    if (startsAs("DOWNLOAD E,\"")) {
        const int quote = int(in.indexOf('"', 12));
        const int comma = quote < 0 ? -1 : int(in.indexOf(',', quote + 2));
        if (quote < 0 || comma < 0) return in.size() < 4096 ? Cut::NeedMore : Cut::None;
        const qsizetype size = count(in.mid(quote + 2, comma - quote - 2), 10);
        if (size < 0) return Cut::None;
        if (in.size() < comma + 1 + size) return Cut::NeedMore;
        return frame(int(comma + 1 + size), kBitmaps, in.mid(12, quote - 12), in.mid(comma + 1, size));
    }
    return Cut::None;
}

void loadFilesState(PrinterSim& p) {
    p.setText("autoform_switch", "off");
}

QByteArray PrinterSim::languageFilesAnswer(const Frame& f) {
    // Called with m_mutex held.
    const QByteArray& b = f.bytes;
    auto names = [this](const QByteArray& kind) {
        QList<QByteArray> out;
        for (const auto& [key, file] : m_store)
            if (file.kind == kind) out << file.name;
        return out;
    };
    auto eraseBitmap = [this](const QByteArray& name) { return m_store.erase({kBitmaps, name}) > 0; };
    if (f.verb == "language_download" && f.args.size() == 2) {
        StoredFile file;
        file.kind = f.args[0];
        file.name = f.args[1];
        file.bytes = f.value;
        file.announced = f.value.size();
        file.complete = true;
        m_store[{file.kind, file.name}] = file;
        return {};
    }
    const uint64_t free = m_capacity - std::min(m_capacity, usedLocked());

    // ZPL: "^HWE:<pattern>" lists, "^IDE:<name>" deletes, "^XGE:<name>^FS" prints.
    if (b.startsWith("^HWE:")) {
        const QByteArray pattern = b.mid(5);
        QList<QByteArray> lines{"- DIR E:" + pattern, "-"};
        for (const QByteArray& kind : {kBitmaps, kFonts})
            for (const auto& [key, file] : m_store)
                if (file.kind == kind && wildcardMatch(pattern, file.name))
                    lines << "- E:" + file.name + " " + QByteArray::number(qsizetype(file.bytes.size()));
        lines << "- " + QByteArray::number(qulonglong(free)) + " bytes free"
              << "-";
        return lines.join("\r\n");
    }
    if (b.startsWith("^IDE:")) {
        const QByteArray name = b.mid(5);
        if (!eraseBitmap(name)) m_store.erase({kFonts, name});
        return {};
    }
    if (b.contains("^XGE:")) {
        const QByteArray name = between(b, "^XGE:", "^FS");
        if (!name.isEmpty()) m_prints.emplace_back(kBitmaps, name);
        return {};
    }

    // DPL: STX "WG" and "WF" list, STX "xEG"/"xE" delete, a "1Y" record prints.
    if (b.size() >= 3 && isDplStx(b.at(0)) && (b.mid(1) == "WG" || b.mid(1) == "WF")) {
        const bool fonts = b.mid(1) == "WF";
        QByteArray answer = fonts ? "FONTS E" : "GRAPHICS E";
        for (const QByteArray& n : names(fonts ? kFonts : kBitmaps)) {
            const int dot = n.lastIndexOf('.');
            answer += "\r" + (dot < 0 ? n : n.left(dot) + " " + n.mid(dot + 1));
        }
        return answer + "\rAVAILABLE BYTES: " + QByteArray::number(qulonglong(free)) + "\r";
    }
    if (b.size() >= 3 && isDplStx(b.at(0)) && b.mid(1, 2) == "xE") {
        QByteArray body = b.mid(3);
        if (body.endsWith('\r') || body.endsWith('|')) body.chop(1);
        if (body.startsWith('G') && eraseBitmap(body.mid(1))) return {};
        m_store.erase({kFonts, body});
        return {};
    }
    if (b.startsWith("1Y") && b.size() > 15) {
        m_prints.emplace_back(kBitmaps, b.mid(15));
        return {};
    }

    // TSPL: "~!F" lists (names each ended by CR, two closing bytes), "KILL E," deletes, "PUTBMP" prints.
    if (b == "~!F") {
        QByteArray answer;
        for (const QByteArray& n : names(kBitmaps))
            answer += n + "\r";
        return answer + "\r\n";
    }
    if (b.startsWith("KILL E,\"") && b.endsWith('"')) {
        eraseBitmap(b.mid(8, b.size() - 9));
        return {};
    }
    if (b.startsWith("PUTBMP ")) {
        m_prints.emplace_back(kBitmaps, between(b, "\"", "\""));
        return {};
    }

    // EPL: "UG" lists (CR LF lines), "GK" deletes by name without extension ("*": all), "GG" prints.
    if (b == "UG") {
        QByteArray answer;
        for (const QByteArray& n : names(kBitmaps))
            answer += n + "\r\n";
        return answer.isEmpty() ? QByteArray("\r\n") : answer;
    }
    if (b.startsWith("GK\"") && b.endsWith('"')) {
        const QByteArray base = b.mid(3, b.size() - 4);
        for (const QByteArray& n : names(kBitmaps))
            if (base == "*" || withoutExtension(n) == base) eraseBitmap(n);
        return {};
    }
    if (b.startsWith("GG")) {
        m_prints.emplace_back(kBitmaps, between(b, "\"", "\""));
        return {};
    }
    return {};
}

} // namespace sim
