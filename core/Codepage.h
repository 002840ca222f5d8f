#pragma once
// Conversion between text and the Windows code pages the printers speak,
// on glibc iconv. Characters a code page lacks become '?'; bytes that do not
// decode become '?' too.
#include <QByteArray>
#include <QString>

namespace Codepage {

// The Windows code page that stands for a language id (2052 -> 936, ...).
int ofLanguage(int langId);
// The code page of the current language (gLangId).
int current();

QByteArray encode(const QString& text, int codePage);
QString decode(const QByteArray& bytes, int codePage);

// "System default ANSI" text for the printer: the current language's code page.
inline QByteArray toAnsi(const QString& text) {
    return encode(text, current());
}
inline QString fromAnsi(const QByteArray& bytes) {
    return decode(bytes, current());
}

} // namespace Codepage
