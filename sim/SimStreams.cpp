// Template offsets of the tray printers, and the output a printer streams
// after a "do" (sensor graph, print-data dump) until the connection closes.
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <algorithm>

namespace sim {

namespace {
// Two separate services share this code. Streams are stored per "do" word, and startDoStream loads
// the matching one into the connection with its first due time. Template offsets are stored per
// template name; the text word "template" selects which one a query reads, for the answer and for
// the fault alike. Commands and the public accessors work on the same offset map, so a value set
// by either is seen by both.
const QByteArray kTemplate("template");
const QByteArray kTemplateOffset("template_offset");

// Keeps what precedes the first comma: "shelf,40,30" gives "shelf", and text without a comma is
// the name as it stands.
QByteArray templateName(const QByteArray& definition) {
    const int comma = definition.indexOf(',');
    return comma < 0 ? definition : definition.left(comma);
}
} // namespace

void PrinterSim::setStreamAfterDo(const QByteArray& word, const QList<QByteArray>& chunks, int intervalMs,
                                  bool repeat) {
    DoStream s;
    // Empty chunks are dropped, so a list holding nothing else counts as empty and removes the
    // word's stream below.
    for (const QByteArray& c : chunks)
        if (!c.isEmpty()) s.chunks.push_back(c);
    s.intervalMs = std::max(intervalMs, 0);
    s.repeat = repeat;
    std::lock_guard lk(m_mutex);
    if (s.chunks.empty())
        m_doStreams.erase(word);
    else
        m_doStreams[word] = std::move(s);
}

void PrinterSim::startDoStream(Conn& c, const Frame& f) {
    auto it = m_doStreams.find(f.word);
    // A word without a stream leaves one already running on the connection untouched; a word with
    // one replaces it from its first chunk.
    if (it == m_doStreams.end()) return;
    c.stream = it->second.chunks;
    c.streamNext = 0;
    c.streamRepeat = it->second.repeat;
    c.streamIntervalMs = it->second.intervalMs;
    // The first chunk is due one interval after the command, not at once.
    c.streamDueMs = nowMs() + it->second.intervalMs;
}

void PrinterSim::setTemplateOffset(const QByteArray& name, const QByteArray& offset) {
    std::lock_guard lk(m_mutex);
    m_templateOffsets[name] = offset;
}

// An unknown name gives an empty array here, whereas the printer's own answer to the query would
// be "0;0".
QByteArray PrinterSim::templateOffset(const QByteArray& name) const {
    std::lock_guard lk(m_mutex);
    auto it = m_templateOffsets.find(name);
    return it == m_templateOffsets.end() ? QByteArray() : it->second;
}

QByteArray PrinterSim::selectedTemplate() const {
    std::lock_guard lk(m_mutex);
    auto it = m_texts.find(kTemplate);
    return it == m_texts.end() ? QByteArray() : templateName(it->second);
}

void PrinterSim::setTemplateOffsetFault(const QByteArray& name, const Fault& fault) {
    std::lock_guard lk(m_mutex);
    m_templateFaults[name] = fault;
}

// True with an empty answer means the command was taken silently, as for setval or when no
// template is selected.
bool PrinterSim::templateOffsetAnswer(const Frame& f, QByteArray& answer) {
    if (f.kind != Frame::Kind::Text || f.word != kTemplateOffset) return false;
    answer.clear();
    if (f.verb == "setval") {
        const QByteArray value = f.args.value(0);
        const int semi = value.indexOf(';');
        // Only the first semicolon separates name from offset: "shelf;3;-2" stores "3;-2" under
        // "shelf". A value without a semicolon, or with nothing before it, changes nothing.
        if (semi > 0) m_templateOffsets[value.left(semi)] = value.mid(semi + 1);
        return true;
    }
    if (f.verb != "getval") return false;
    auto sel = m_texts.find(kTemplate);
    if (sel == m_texts.end()) return true;
    auto it = m_templateOffsets.find(templateName(sel->second));
    answer = it == m_templateOffsets.end() ? QByteArray("0;0") : it->second;
    if (m_textNul) answer += '\0';
    return true;
}

// Looks up the template the same way as the answer does, so a fault strikes only while its own
// template is selected.
std::optional<Fault> PrinterSim::templateOffsetFault(const Frame& f) const {
    if (f.kind != Frame::Kind::Text || f.verb != "getval" || f.word != kTemplateOffset) return std::nullopt;
    auto sel = m_texts.find(kTemplate);
    if (sel == m_texts.end()) return std::nullopt;
    auto it = m_templateFaults.find(templateName(sel->second));
    if (it == m_templateFaults.end()) return std::nullopt;
    return it->second;
}

void loadStreamState(PrinterSim& p) {
    // One pass of the media sensor over gaps and labels: "position,level"
    // lines, ten a piece, some followed by empty lines as the printer sends them.
    QList<QByteArray> graph;
    for (int piece = 0; piece < 20; ++piece) {
        QByteArray lines;
        // The pieces continue one another, covering positions 0 to 199. The level is 210 for the
        // first 6 of each 40 positions and 35 for the other 34.
        for (int i = piece * 10; i < piece * 10 + 10; ++i)
            lines += QByteArray::number(i) + ',' + QByteArray::number(i % 40 < 6 ? 210 : 35) + "\r\n";
        // Pieces 3, 7, 11, 15 and 19 get two empty lines at their end.
        if (piece % 4 == 3) lines += "\r\n\r\n";
        graph << lines;
    }
    // At 50 ms a piece, the 20 pieces take about a second.
    p.setStreamAfterDo("graph_sensor", graph, 50);
    // Print data echoed back, with the printer's lone CR NUL between jobs.
    p.setStreamAfterDo("dump_text_on",
                       {"^XA^FO20,20^A0N,30,30^FDLABEL 1^FS^XZ\r\n", QByteArray("\r\0", 2),
                        "^XA^FO20,20^A0N,30,30^FDLABEL 2^FS^XZ\r\n", QByteArray("\r\0", 2)},
                       200, true);
}

} // namespace sim
