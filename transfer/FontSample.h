#pragma once
// The sample label that prints a test text in a stored font: one of four
// printer-language forms, chosen by the model and the printer language read at
// the moment of printing. Pure functions of their arguments and the model
// catalogue; the Font page and the font download frames write the bytes.
#include "transfer/StoredFileCommands.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class FontSampleForm { Dpl, TsplSingle, TsplMulti, Zpl };

// First match wins: DPL, TSPL single line, TSPL multi-line, else ZPL.
FontSampleForm ChooseFontSampleForm(const QString& model, const QString& language);

// The test text split into lines (CR LF and LF both end a line).
QStringList SampleLines(const QString& text);

// Text as the printer gets it: UTF-8 bytes, or the system's ANSI code page.
QByteArray SampleBytes(const QString& text, bool utf8);

// The ZPL code-page command and byte encoding of the character-set caption
// shown: the double-byte set (value "0") gives ^CI14 and ANSI, another value
// ^CI28 and UTF-8, a caption the list lacks ^CI28 and ANSI.
struct ZplCharSet {
    QByteArray command;
    bool utf8 = false;
};
ZplCharSet ZplCharSetOf(const QString& caption, const QStringList* charSetList);

// "^XA", the code-page command, "^A@N,50,50," and the font, then one field
// per line at y 100, 125, ... and "^XZ"; every line ends with CR LF.
QByteArray BuildZplFontSample(const QByteArray& codePageCommand, const QString& font,
                              const QStringList& lines, bool utf8);

// The DPL form: the font "U"/"S" (UTF-8 or not) + the name without extension.
QByteArray PrintFontsByDPLStandard(const QString& name, const QString& text, bool utf8, const DplBytes& dpl);
// The TSPL single-line form: the whole text in one field.
QByteArray PrintFontsByTSPLStandard(const QString& name, const QString& text, bool utf8);
// The TSPL multi-line form: one TEXT line per line at y 120, 170, ...
QByteArray BuildTsplMultiSample(const QString& name, const QString& text, bool utf8);
// The TSPL label of the numeric-group models under ZPL's character-set choice.
QByteArray BuildNumericTsplSample(const QString& name, const QString& text, bool utf8);

// What the Font page's sample needs to know.
struct FontSampleInput {
    QString model;
    QString language;   // the printer language just read (lower case)
    int generation = 0; // ProtocolGen
    QString name;       // N, the font's name column
    QString memory;     // M, its memory column
    QString ramCaption; // FontMemRamText
    QString text;       // T
    int charSetIndex = -1;
    QString charSetCaption;
    const QStringList* charSetList = nullptr;
    DplBytes dpl;
};
// The bytes of the sample, or empty when a TSPL form cannot carry the name or
// text (a double quote would end its quoted field early).
QByteArray BuildFontSample(const FontSampleInput& in, FontSampleForm* form = nullptr);
