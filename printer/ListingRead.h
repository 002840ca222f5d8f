#pragma once
// The printer's lists of stored files, read so that a list that did not come
// whole is never taken for an empty store: the text listings end with a NUL,
// and only an answer up to that NUL, on a link that stayed up, is the list.
#include <QByteArray>
#include <QString>

struct ListingAnswer {
    // Silent: nothing came; Closed: the link failed (write or read); Cut:
    // bytes came, the end did not; Garbage: what came is no list.
    enum class Fault { None, Silent, Closed, Cut, Garbage };
    Fault fault = Fault::None;
    QString text;     // the list as it came (without its NUL); empty unless whole
    QString portText; // Closed: the port library's reason, when it gave one
    bool whole() const { return fault == Fault::None; }
    static ListingAnswer garbage() { return {Fault::Garbage, {}, {}}; }
};

// getval <word> on the open port, read up to the NUL that ends the list:
// `ansi` decodes it in the ANSI code page, otherwise byte by byte. A control
// character before the NUL makes it Garbage.
ListingAnswer ReadTextListing(const QByteArray& word, bool ansi);
// A printer-language listing command (sent with CR LF): its answer has no end
// mark, so it is whole when something came and the link stayed up; the
// caller's parser decides whether it is a list.
ListingAnswer ReadRawListing(const QString& line);
