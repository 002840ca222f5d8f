#include "tools/ExternalLink.h"

#include <QDesktopServices>

namespace {
ExternalOpener& opener() {
    static ExternalOpener o;
    return o;
}

QUrl mailUrl(const QString& text) {
    // A mail label shows the bare address; "mailto:" is added here. Headers
    // (?attach=...) and anything that is not one plain address are refused.
    QString address = text;
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) address = address.mid(7);
    if (address.count(QLatin1Char('@')) != 1 || address.startsWith(QLatin1Char('@')) ||
        address.endsWith(QLatin1Char('@')))
        return {};
    for (const QChar c : address)
        if (c.isSpace() || c == QLatin1Char(':') || c == QLatin1Char('?') || c == QLatin1Char('&') ||
            c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return {};
    QUrl url(QStringLiteral("mailto:") + address, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}
} // namespace

QUrl SafeExternalUrl(const QString& text, LinkKind kind) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (kind == LinkKind::Mail) return mailUrl(t);
    QUrl url;
    if (t.contains(QStringLiteral("://"))) {
        url = QUrl(t, QUrl::StrictMode);
    } else {
        // A label may show "www.example.org" without a scheme; anything with a
        // scheme of its own (javascript:, data:) or a path is refused.
        if (t.contains(QLatin1Char(':')) || t.startsWith(QLatin1Char('/')) || !t.contains(QLatin1Char('.')))
            return {};
        url = QUrl(QStringLiteral("http://") + t, QUrl::StrictMode);
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

bool OpenExternalLink(const QString& text, LinkKind kind) {
    const QUrl url = SafeExternalUrl(text, kind);
    if (!url.isValid()) return false;
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

ExternalOpener SetExternalOpener(ExternalOpener o) {
    ExternalOpener previous = opener();
    opener() = std::move(o);
    return previous;
}
