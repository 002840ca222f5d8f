/*
 * Converts network addresses between edit texts, dotted or colon-separated text and key bytes,
 * without keeping any state. The conversions to and from bytes are all or nothing: a wrong count
 * or one bad part gives an empty result.
 */
#include "settings/NetAddress.h"

#include <QRegularExpression>

bool IsOctet(const QString& text) {
    // The pattern is needed because toInt() returns 0 for text that is no number, and 0 would pass
    // the range test.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,3}$"));
    return re.match(text).hasMatch() && text.toInt() <= 255;
}

bool OctetsToKeyBytes(const QStringList& octets, OctetOrder order, QByteArray& bytes) {
    bytes.clear();
    if (octets.size() != 4) return false;
    // Collected in a local array, so a bad fourth octet leaves the caller's bytes empty.
    QByteArray b;
    for (const QString& o : octets) {
        if (!IsOctet(o.trimmed())) return false;
        b += char(o.trimmed().toInt());
    }
    if (order == OctetOrder::Reversed) std::reverse(b.begin(), b.end());
    bytes = b;
    return true;
}

QString KeyBytesToDotted(const QByteArray& bytes, OctetOrder order) {
    if (bytes.size() != 4) return {};
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(uint8_t(bytes[order == OctetOrder::Direct ? i : 3 - i]));
    return parts.join(QLatin1Char('.'));
}

QStringList OctetsOfDotted(const QString& dotted) {
    const QStringList parts = dotted.split(QLatin1Char('.'));
    if (dotted.size() > 6 && parts.size() >= 4) return parts.mid(0, 4);
    return QStringList(4, QString());
}

QString DottedOfOctets(const QStringList& octets) {
    return octets.join(QLatin1Char('.'));
}

QString MacTextOfBytes(const QByteArray& bytes) {
    if (bytes.size() != 6) return {};
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("%1").arg(uint8_t(b), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

QStringList MacGroupsOfText(const QString& text) {
    // Six pairs and five colons make 17; the digits are not checked here.
    if (text.size() == 17) {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() == 6) return parts;
    }
    return QStringList(6, QString());
}

bool MacGroupsToBytes(const QStringList& groups, QByteArray& bytes) {
    bytes.clear();
    if (groups.size() != 6) return false;
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{1,2}$"));
    QByteArray b;
    for (const QString& g : groups) {
        const QString t = g.trimmed();
        if (!re.match(t).hasMatch()) return false;
        b += char(t.toInt(nullptr, 16));
    }
    bytes = b;
    return true;
}
