#include "printer/ListingRead.h"

#include "core/Codepage.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"

#include <QElapsedTimer>

namespace {

// Quiet reads before a list counts as not come: 11 after pauses of 20 ms,
// then 4 after 100 ms (each pause ends early once the NUL is in).
constexpr int kQuietReads = 15;
constexpr int kLongPauseFrom = 11;

ListingAnswer closed() {
    ListingAnswer a;
    a.fault = ListingAnswer::Fault::Closed;
    a.portText = PrtPortErrorTextOn(gPrinterHandle.load());
    return a;
}

bool holdsControl(const QByteArray& bytes) {
    for (char ch : bytes)
        if (uint8_t(ch) < 0x20 || uint8_t(ch) == 0x7F) return true;
    return false;
}

} // namespace

ListingAnswer ReadTextListing(const QByteArray& word, bool ansi) {
    PrtDiscardStaleInput();
    const QByteArray frame = BuildGetVal(word);
    const int written = PrtWriteData(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()));
    gLastPortError = written;
    if (written != 0) return closed();

    // A list may come in pieces with gaps: the reading goes on until its NUL,
    // a quiet line alone does not end it.
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    uint8_t buf[512];
    int quiet = 0;
    qsizetype nul = -1;
    while (nul < 0 && quiet < kQuietReads) {
        if (PrtWaitAnswer(quiet < kLongPauseFrom ? 20 : 100, AnswerEnd::nulMark()) != 0) return closed();
        int got = 0;
        const int r = PrtReadDataExist(buf, 0, int(sizeof buf), 0, 0, got);
        gLastPortError = r;
        if (r != 0) return closed();
        if (got <= 0 || got > int(sizeof buf)) {
            ++quiet;
            continue;
        }
        quiet = 0;
        bytes.append(reinterpret_cast<const char*>(buf), got);
        nul = bytes.indexOf('\0');
        // A printer that never stops sending must not hold the reader forever.
        if (nul < 0 && (bytes.size() >= kReadAllMaxBytes || clock.elapsed() >= kReadAllMaxMs)) break;
    }
    ListingAnswer a;
    if (nul < 0) {
        a.fault = bytes.isEmpty() ? ListingAnswer::Fault::Silent : ListingAnswer::Fault::Cut;
        return a;
    }
    const QByteArray list = bytes.left(nul);
    if (holdsControl(list)) return ListingAnswer::garbage();
    a.text = ansi ? Codepage::fromAnsi(list) : QString::fromLatin1(list);
    return a;
}

ListingAnswer ReadRawListing(const QString& line) {
    ListingAnswer a;
    const int written = SendRawAndReadText(line, a.text);
    if (written != 0 || gLastPortError.load() != 0) return closed();
    if (a.text.isEmpty()) a.fault = ListingAnswer::Fault::Silent;
    return a;
}
