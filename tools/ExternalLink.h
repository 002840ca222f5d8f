#pragma once
// Addresses the tools hand to the desktop: only web pages (http, https) and,
// where allowed, mail addresses; anything else (file:, javascript:, a bare
// path) is never opened. Tests install their own opener.
#include <QString>
#include <QUrl>
#include <functional>

enum class LinkKind { Web, Mail };

// The address as it would be opened, or an invalid URL when it is refused.
QUrl SafeExternalUrl(const QString& text, LinkKind kind);
// Opens the checked address; false (nothing opened) when refused or when the
// desktop could not open it.
bool OpenExternalLink(const QString& text, LinkKind kind);

using ExternalOpener = std::function<bool(const QUrl&)>;
// nullptr restores QDesktopServices::openUrl; returns the previous opener.
ExternalOpener SetExternalOpener(ExternalOpener opener);
