#pragma once
// Conversion between text and the Windows code pages the printers speak,
// on glibc iconv. Characters a code page lacks become '?'; bytes that do not
// decode become '?' too. Text for the printer is checked with holds() first,
// so that no '?' ever goes out in place of a letter.
#include <QByteArray>
#include <QString>

namespace Codepage {

// The Windows code page that stands for a language id (2052 -> 936, ...).
int ofLanguage(int langId);
// The code page of the current language (gLangId).
int current();

QByteArray encode(const QString& text, int codePage);
QString decode(const QByteArray& bytes, int codePage);

// The characters of the text that the code page lacks, each once, in the
// order they first appear; empty when the code page holds the whole text.
QString lacking(const QString& text, int codePage);
inline bool holds(const QString& text, int codePage) {
    return lacking(text, codePage).isEmpty();
}
// Whether the current language's code page holds the whole text.
inline bool holdsAnsi(const QString& text) {
    return holds(text, current());
}

// "System default ANSI" text for the printer: the current language's code page.
inline QByteArray toAnsi(const QString& text) {
    return encode(text, current());
}
inline QString fromAnsi(const QByteArray& bytes) {
    return decode(bytes, current());
}

} // namespace Codepage
