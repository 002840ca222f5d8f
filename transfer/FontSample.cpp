/*
 * Turns a stored font's name and a test text into the command bytes of a label that prints them.
 * BuildFontSample is the entry: it picks the form, turns down input that a quoted field cannot
 * hold, then hands over to one builder. The DPL form and the two listed TSPL forms take their
 * encoding from the character-set index, while ZPL and the numeric TSPL label take it from the
 * caption. Nothing is kept between calls.
 */
#include "transfer/FontSample.h"

#include "app/ValueLists.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/Codepage.h"
#include "core/mdlFunction.h"

namespace {

bool inRole(const QString& model, const char* role) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

// Adds the quotes without escaping, so a caller must first rule out double quotes in the text, as
// BuildFontSample does.
QByteArray quoted(const QString& text, bool utf8) {
    return '"' + SampleBytes(text, utf8) + '"';
}

QByteArray byte(char16_t b) {
    return QByteArray(1, char(b & 0xFF));
}

} // namespace

FontSampleForm ChooseFontSampleForm(const QString& model, const QString& language) {
    // The language is compared exactly, so it must be lower case. "dpl" on a model outside
    // FontDplModels falls through to Zpl.
    if (inRole(model, "FontDplModels") && language == QLatin1String("dpl")) return FontSampleForm::Dpl;
    if (language == QLatin1String("tspl")) {
        if (inRole(model, "FontTsplModels")) return FontSampleForm::TsplSingle;
        if (inRole(model, "FontSampleTsplModels")) return FontSampleForm::TsplMulti;
    }
    return FontSampleForm::Zpl;
}

QStringList SampleLines(const QString& text) {
    QString t = text;
    // Done before the split so that no line keeps a trailing CR. An empty text still gives one
    // empty line, and "a\n" gives "a" and "".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

QByteArray SampleBytes(const QString& text, bool utf8) {
    return utf8 ? text.toUtf8() : Codepage::toAnsi(text);
}

ZplCharSet ZplCharSetOf(const QString& caption, const QStringList* charSetList) {
    QString value;
    int found = 0;
    ValueLists::ValueOfCaption(caption, charSetList, value, found);
    if (!found) return {"^CI28", false};
    if (value == QLatin1String("0")) return {"^CI14", false};
    return {"^CI28", true};
}

QByteArray BuildZplFontSample(const QByteArray& codePageCommand, const QString& font,
                              const QStringList& lines, bool utf8) {
    QByteArray b = "^XA\r\n" + codePageCommand + "\r\n" + "^A@N,50,50," + SampleBytes(font, utf8) + "\r\n";
    for (int k = 0; k < lines.size(); ++k)
        b += "^FO100," + QByteArray::number(100 + 25 * k) + "\r\n" + "^FD" + SampleBytes(lines[k], utf8) +
             "^FS\r\n";
    return b + "^XZ\r\n";
}

QByteArray PrintFontsByDPLStandard(const QString& name, const QString& text, bool utf8, const DplBytes& dpl) {
    QString base = name;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "A.B.TTF" becomes "A.B", sent as "UA.B" in UTF-8.
    if (dot >= 0) base.truncate(dot);
    const QByteArray font = (utf8 ? "U" : "S") + SampleBytes(base, utf8);
    const QByteArray stx = byte(dpl.stx);
    return stx + "m\r\n" + stx + "KcLW" + "1000" + ";CL" + "800" + "\r\n" + stx + "L\r\n" + "1911" + font +
           "0600" + "0030" + "P010" + "P010" + SampleBytes(text, utf8) + "\r\n" + "E" + byte(dpl.cr) + "\r\n";
}

QByteArray PrintFontsByTSPLStandard(const QString& name, const QString& text, bool utf8) {
    return "SIZE 100 mm,80 mm\r\nCLS\r\nTEXT 10,10," + quoted(name, utf8) + ",0,48,48," + quoted(text, utf8) +
           "\r\nPRINT 1,1\r\n";
}

QByteArray BuildTsplMultiSample(const QString& name, const QString& text, bool utf8) {
    QByteArray b = "SIZE 100mm,60mm\r\nGAP 0mm,0mm\r\nCLS\r\n";
    const QStringList lines = SampleLines(text);
    // An empty line still uses up its row: for "a\n\nb", b has k = 2 and lands at y 220.
    for (int k = 0; k < lines.size(); ++k)
        b += "TEXT 20," + QByteArray::number(120 + 50 * k) + "," + quoted(name, utf8) + ",0,40,60," +
             quoted(lines[k], utf8) + "\r\n";
    return b + "PRINT 1,1\r\n";
}

QByteArray BuildNumericTsplSample(const QString& name, const QString& text, bool utf8) {
    return "SIZE 100mm,80mm\r\nCLS\r\nTEXT 10,10," + quoted(name, utf8) + ",0,1,1," + quoted(text, utf8) +
           "\r\nPRINT 1,1\r\n";
}

QByteArray BuildFontSample(const FontSampleInput& in, FontSampleForm* formOut) {
    const FontSampleForm form = ChooseFontSampleForm(in.model, in.language);
    // Set before the quote check, so the caller learns the form even when the result is empty.
    if (formOut) *formOut = form;
    const bool utf8Index = in.charSetIndex == 1;
    // Reached only when neither TSPL list has the model. The reported form stays Zpl although the
    // label is TSPL.
    const bool tsplNumeric = form == FontSampleForm::Zpl && inRole(in.model, VlRole::NumericValue) &&
                             in.language == QLatin1String("tspl");
    const bool quotedFields =
        form == FontSampleForm::TsplSingle || form == FontSampleForm::TsplMulti || tsplNumeric;
    if (quotedFields && (in.name.contains(QLatin1Char('"')) || in.text.contains(QLatin1Char('"')))) return {};
    switch (form) {
    case FontSampleForm::Dpl:
        return PrintFontsByDPLStandard(in.name, in.text, utf8Index, in.dpl);
    case FontSampleForm::TsplSingle:
        return PrintFontsByTSPLStandard(in.name, in.text, utf8Index);
    case FontSampleForm::TsplMulti:
        return BuildTsplMultiSample(TrimNulChars(in.name), in.text, utf8Index);
    case FontSampleForm::Zpl:
        // Zpl still covers two labels, and both need the caption's character set first.
        break;
    }
    const ZplCharSet cs = ZplCharSetOf(in.charSetCaption, in.charSetList);
    // Only the encoding is used here; the ^CI command belongs to ZPL.
    if (tsplNumeric) return BuildNumericTsplSample(in.name, in.text, cs.utf8);
    const QString prefix = FontDeletePrefix(in.generation, in.memory, in.ramCaption);
    return BuildZplFontSample(cs.command, prefix + in.name, SampleLines(in.text), cs.utf8);
}
