#pragma once
// Addresses of the network pages as edits show them and as the printer takes
// them: IPv4 addresses in four octet edits, sent as four key bytes in one of
// two orders, and MAC addresses in six two-digit hexadecimal edits.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Direct: the first edit's octet is the first byte on the wire; Reversed: the fourth edit's.
enum class OctetOrder { Direct, Reversed };

// One octet as an edit holds it: 1-3 digits, 0-255.
bool IsOctet(const QString& text);
// The four edit texts (first edit first) as the key's four bytes in the
// model's order; false, and no bytes, when any text is not an octet.
bool OctetsToKeyBytes(const QStringList& octets, OctetOrder order, QByteArray& bytes);
// A four-byte key answer as dotted decimal in shown order ("" for any other length).
QString KeyBytesToDotted(const QByteArray& bytes, OctetOrder order);
// The four edit texts of a dotted address: the first four parts when the text
// is longer than 6 characters and has at least four parts, else four empty texts.
QStringList OctetsOfDotted(const QString& dotted);
// The four edit texts joined by "." (the text protocol's form).
QString DottedOfOctets(const QStringList& octets);

// Six key bytes as "AA:BB:CC:DD:EE:FF" (upper-case), "" for any other length.
QString MacTextOfBytes(const QByteArray& bytes);
// The six edit texts of a MAC text: its parts when it is exactly 17
// characters long, else six empty texts.
QStringList MacGroupsOfText(const QString& text);
// Six edit texts (trimmed, 1-2 hexadecimal digits each) as six bytes; false when any is not.
bool MacGroupsToBytes(const QStringList& groups, QByteArray& bytes);
