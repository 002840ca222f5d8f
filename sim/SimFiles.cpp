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

} // namespace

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
