/*
 * Builds the texts that list, print and delete pictures, fonts and templates stored in the
 * printer, and reads the listings that come back. Nothing here talks to a port: callers send the
 * texts and pass in the answers. For pictures, PictureLanguageChoice picks the form,
 * PictureListCommand gives the question, ParsePictureListing turns the answer into names, and
 * those names go into the print and delete texts. An empty text or list means that the form has no
 * raw command. Template names are mapped in both directions by a TemplateNaming prepared once per
 * model.
 */
#include "transfer/StoredFileCommands.h"

#include "app/DplControlCodes.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/Codepage.h"
#include "core/mdlFunction.h"

namespace {

bool inRole(const QString& model, const char* role) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

QString ch(char16_t c) {
    return QString(QChar(c));
}

// The comparison is case-sensitive, so the text has to be lowered by the caller and the parts
// written in lower case.
bool containsAny(const QString& lower, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (lower.contains(QLatin1String(p))) return true;
    return false;
}

bool isPictureName(const QString& text) {
    return containsAny(text.toLower(), {"bmp", "png", "jpg", "jpeg", "gif"});
}

// The part of a DPL listing before the character that precedes "AVAIL";
// nullopt when there is no such part.
std::optional<QString> dplBody(const QString& answer) {
    const int avail = answer.indexOf(QLatin1String("AVAIL"));
    // At position 0 or 1 nothing would remain before the dropped character. Example: in "LOGO
    // BMP", CR, LF, "AVAIL" the word stands at 10, so the first 9 characters are kept, up to and
    // including the CR.
    if (avail < 2) return std::nullopt;
    return answer.left(avail - 1);
}

// The name and type fields of a DPL line ("LOGO BMP"); empty when it has not exactly two.
QStringList dplFields(const QString& line) {
    // Trimming also removes the LF left over from a CR LF line end. Each single blank separates,
    // so "LOGO  BMP" with two blanks gives three parts and is rejected, as is a name containing a
    // blank.
    const QStringList f = line.trimmed().split(QLatin1Char(' '));
    return f.size() == 2 ? f : QStringList();
}

// Drops a dot and a three-letter extension: "LOGO.PCX" becomes "LOGO". Names of four characters or
// fewer become empty.
QString withoutLast4(const QString& name) {
    return name.left(qMax(0, int(name.size()) - 4));
}

QString removeAll(QString text, const char* part) {
    return text.remove(QLatin1String(part), Qt::CaseInsensitive);
}

} // namespace

// The model's list and the current language must agree; a model listed for ZPL but set to another
// language does not get the ZPL form. The language is expected in lower case. The additional TSPL
// list counts in generation 1 only, and whatever matches nothing uses packets.
PictureForm PictureLanguageChoice(const QString& model, const QString& language, int generation) {
    if (inRole(model, "ImageZplModels") && language == QLatin1String("zpl")) return PictureForm::Zpl;
    if (inRole(model, "ImageDplModels") && language == QLatin1String("dpl")) return PictureForm::Dpl;
    if (language == QLatin1String("tspl") &&
        (inRole(model, "ImageTsplModels") || (generation == 1 && inRole(model, "ImageTsplGen1Models"))))
        return PictureForm::Tspl;
    if (inRole(model, "ImageEplModels") && language == QLatin1String("epl")) return PictureForm::Epl;
    return PictureForm::Packet;
}

bool ZplListsAllFiles(const QString& model, int generation) {
    return generation == 1 || (generation == 2 && inRole(model, "ImageZplAllFilesModels"));
}

DplBytes CurrentDplBytes() {
    const TDplControlCodes& c = DplControlCodes();
    DplBytes b;
    // One missing byte rejects the whole set, so values read from the printer are not mixed with
    // standard ones. A zero SOH alone does not reject it.
    if (c.DplStxByte == 0 || c.DplCrByte == 0) return b; // not read yet: the standard set
    b.stx = c.DplStxByte;
    b.cr = c.DplCrByte;
    b.soh = c.DplSohByte;
    return b;
}

void PadTo4Digits(const QString& text, QString& out) {
    // "30" becomes "0030" and "1000" stays. A text that is empty or longer than four characters
    // leaves out unchanged, so the caller's starting value matters.
    switch (text.size()) {
    case 1:
        out = QStringLiteral("000") + text;
        break;
    case 2:
        out = QStringLiteral("00") + text;
        break;
    case 3:
        out = QStringLiteral("0") + text;
        break;
    case 4:
        out = text;
        break;
    default:
        break;
    }
}

QString SpaceInfoText(const QString& tmpl, const QString& freeText, const QString& usedText) {
    QString t = tmpl;
    // One pass, so that a figure never becomes a placeholder of the other.
    QString out;
    // Inserted text is not scanned again: if freeText were "{1}", it would appear literally. The
    // step of 2 plus the loop's own step passes over the three characters of a placeholder.
    for (int i = 0; i < t.size(); ++i) {
        if (t.mid(i, 3) == QLatin1String("{0}")) {
            out += freeText;
            i += 2;
        } else if (t.mid(i, 3) == QLatin1String("{1}")) {
            out += usedText;
            i += 2;
        } else {
            out += t.at(i);
        }
    }
    return out;
}

// Names are placed into commands unescaped, so a quote would end a quoted name and a control
// character could break the line. Raw printer languages also lose "^" and "~", which begin ZPL
// commands, and the current DPL control bytes. An empty name passes.
bool NameFitsCommand(const QString& name, bool raw, const DplBytes& dpl) {
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u == '"' || u < 0x20 || u == 0x7F) return false;
        if (raw && (u == '^' || u == '~' || u == dpl.stx || u == dpl.cr || u == dpl.soh)) return false;
    }
    return true;
}

// ---- pictures ----

QString PictureListCommand(PictureForm form, bool zplAllFiles, const DplBytes& dpl) {
    switch (form) {
    case PictureForm::Zpl:
        return zplAllFiles ? QStringLiteral("^XA\r\n^HWE:*.*\r\n^XZ")
                           : QStringLiteral("^XA\r\n^HWE:*.GRF\r\n^XZ");
    case PictureForm::Dpl:
        return ch(dpl.stx) + QStringLiteral("WG");
    case PictureForm::Tspl:
        return QStringLiteral("~!F");
    case PictureForm::Epl:
        return QStringLiteral("UG");
    case PictureForm::Packet:
        break;
    }
    return {};
}

namespace {

// With all files, the name runs from the first colon to the next blank: "* E:LOGO.PNG 1234" gives
// "LOGO.PNG". With GRF only, it runs up to and including "grf", so a name containing blanks
// survives. A line without a colon is read from its start.
QStringList zplEntries(const QString& answer, bool allFiles) {
    const QStringList lines = SplitToList(answer, QStringLiteral("\r\n"));
    QStringList out;
    if (allFiles) {
        for (const QString& line : lines) {
            if (!containsAny(line.toLower(), {"grf", "bmp", "png", "jpg", "jpeg", "gif"})) continue;
            const QString rest = line.mid(line.indexOf(QLatin1Char(':')) + 1);
            const int blank = rest.indexOf(QLatin1Char(' '));
            if (blank < 0) continue;
            const QString name = rest.left(blank).trimmed();
            if (!name.isEmpty()) out << name;
        }
        return out;
    }
    // The first two and last two lines are not treated as entries, so at least five lines are
    // needed; of seven, indexes 2 to 4 are examined.
    if (lines.size() <= 4) return out;
    for (int i = 2; i < lines.size() - 2; ++i) {
        const QString& line = lines.at(i);
        if (!line.toLower().contains(QLatin1String("grf"))) continue;
        const QString rest = line.mid(line.indexOf(QLatin1Char(':')) + 1);
        const int grf = rest.toLower().indexOf(QLatin1String("grf"));
        // The test above covers the whole line; here "grf" must also stand after the colon.
        if (grf < 0) continue;
        const QString name = rest.left(grf + 3).trimmed();
        if (!name.isEmpty()) out << name;
    }
    return out;
}

std::optional<QStringList> dplEntries(const QString& answer, const DplBytes& dpl) {
    const std::optional<QString> body = dplBody(answer);
    if (!body) return std::nullopt;
    // Lines are separated by the printer's current CR byte, which need not be the standard one.
    // The first part is skipped as a heading by starting at 1.
    const QStringList parts = body->split(QChar(dpl.cr));
    QStringList out;
    static const std::pair<const char*, const char*> kTypes[] = {
        {"BMP", ".BMP"}, {"JPG", ".JPG"}, {"JPEG", ".JPEG"}, {"GIF", ".GIF"}, {"PNG", ".PNG"}};
    for (int i = 1; i < parts.size(); ++i) {
        if (parts.at(i).trimmed().isEmpty()) continue;
        const QStringList f = dplFields(parts.at(i));
        if (f.isEmpty()) continue;
        const QString type = f.at(1).toUpper();
        // The type word becomes the extension, so "LOGO BMP" is listed as "LOGO.BMP". The first
        // matching word wins, and a line of another type is left out.
        for (const auto& [word, ext] : kTypes)
            if (type.contains(QLatin1String(word))) {
                out << f.at(0) + QLatin1String(ext);
                break;
            }
    }
    return out;
}

QString trimLf(QString s) {
    while (s.startsWith(QLatin1Char('\n')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

} // namespace

// For the raw forms, read tells a listing without pictures from an answer that could not be used:
// both have no entries, but only the first sets it. An empty answer returns before any form is
// looked at.
PictureListing ParsePictureListing(PictureForm form, const QString& answer, bool zplAllFiles,
                                   const DplBytes& dpl) {
    PictureListing l;
    if (answer.isEmpty()) return l;
    switch (form) {
    case PictureForm::Zpl:
        l.entries = zplEntries(answer, zplAllFiles);
        l.read = true;
        break;
    case PictureForm::Dpl: {
        const std::optional<QStringList> e = dplEntries(answer, dpl);
        // No usable part before "AVAIL": the listing is returned without read being set.
        if (!e) return l;
        l.entries = *e;
        l.read = true;
        break;
    }
    case PictureForm::Tspl: {
        // The last two characters are cut off before splitting at CR, and trimLf removes the LF
        // that then begins each later part. Example: "A.BMP", CR, LF, "B.PNG", CR, LF gives
        // "A.BMP" and "B.PNG".
        const QStringList parts = answer.left(qMax(0, int(answer.size()) - 2)).split(QLatin1Char('\r'));
        for (const QString& p : parts) {
            const QString name = trimLf(p);
            if (isPictureName(name)) l.entries << name;
        }
        l.read = true;
        break;
    }
    case PictureForm::Epl: {
        QString text = answer;
        // Makes CR LF and plain LF listings split alike. The entries themselves are kept with
        // their blanks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QStringList parts = text.split(QLatin1Char('\n'));
        if (parts.size() == 1 && parts.front().isEmpty()) return l;
        for (const QString& p : parts)
            if (!p.trimmed().isEmpty() && p.toUpper().contains(QLatin1String("PCX"))) l.entries << p;
        l.read = true;
        break;
    }
    case PictureForm::Packet:
        for (const QString& p : answer.split(QLatin1Char(','))) {
            // The NULs go first, so that they do not end up in the names shown and sent back.
            const QString name = TrimNulChars(p);
            if (isPictureName(name)) l.entries << name;
        }
        break;
    }
    return l;
}

QString PicturePrintText(PictureForm form, const QString& name, const DplBytes& dpl) {
    const QString crlf = QStringLiteral("\r\n");
    // The name is inserted as it stands; NameFitsCommand tests for the characters that would break
    // these texts.
    switch (form) {
    case PictureForm::Zpl:
        return QStringLiteral("^XA^PW1000^LL480^PON^FO100,100^XGE:") + name + QStringLiteral("^FS^XZ") +
               crlf + crlf + crlf + crlf;
    case PictureForm::Dpl: {
        // Label 100 mm by 80 mm (tenths), row 0, column 30.
        QString width, length, row, column;
        // Row and column follow one another without a separator, so each needs its four digits.
        // The values become "1000", "0800", "0000" and "0030".
        PadTo4Digits(QString::number(100 * 10), width);
        PadTo4Digits(QString::number(80 * 10), length);
        PadTo4Digits(QString::number(0), row);
        PadTo4Digits(QString::number(30), column);
        const QString stx = ch(dpl.stx);
        return stx + QStringLiteral("m") + crlf + stx + QStringLiteral("KcLW") + width +
               QStringLiteral(";CL") + length + crlf + stx + QStringLiteral("L") + crlf +
               QStringLiteral("1Y00000") + row + column + name + crlf + QStringLiteral("E") + ch(dpl.cr) +
               crlf;
    }
    case PictureForm::Tspl:
        return QStringLiteral("SIZE 100mm,80mm") + crlf + QStringLiteral("DIRECTION 1,0") + crlf +
               QStringLiteral("CLS") + crlf + QStringLiteral("PUTBMP 0,0,\"") + name + QStringLiteral("\"") +
               crlf + QStringLiteral("PRINT 1,1") + crlf;
    case PictureForm::Epl:
        // The listing keeps the extension but the EPL commands take the bare name: "LOGO.PCX" is
        // printed with GG0,0,"LOGO".
        return QStringLiteral("GG0,0,\"") + withoutLast4(name) + QStringLiteral("\"") + crlf +
               QStringLiteral("P1") + crlf;
    case PictureForm::Packet:
        break;
    }
    return {};
}

QStringList PictureDeleteLines(PictureForm form, const QString& name, const DplBytes& dpl) {
    // Each element is one command. Unlike the print texts, these carry no closing CR LF; the DPL
    // line ends with the CR byte of the current set.
    switch (form) {
    case PictureForm::Zpl:
        return {QStringLiteral("^XA\r\n^IDE:") + name + QStringLiteral("\r\n^XZ")};
    case PictureForm::Dpl:
        return {ch(dpl.stx) + QStringLiteral("xEG") + name + ch(dpl.cr)};
    case PictureForm::Tspl:
        return {QStringLiteral("KILL E,\"") + name + QStringLiteral("\"")};
    case PictureForm::Epl:
        return {QStringLiteral("GK\"") + withoutLast4(name) + QStringLiteral("\"")};
    case PictureForm::Packet:
        break;
    }
    return {};
}

QStringList PictureDeleteAllLines(PictureForm form, const QStringList& names, const DplBytes& dpl) {
    // Nothing to delete gives no command, which also keeps the EPL wildcard from being sent for an
    // empty list.
    if (names.isEmpty()) return {};
    switch (form) {
    // All names share one format between ^XA and ^XZ, so three pictures give one element here,
    // while DPL and TSPL give three.
    case PictureForm::Zpl: {
        QString line = QStringLiteral("^XA\r\n");
        for (const QString& n : names)
            line += QStringLiteral("^IDE:") + n + QStringLiteral("\r\n");
        return {line + QStringLiteral("^XZ")};
    }
    case PictureForm::Epl:
        // The wildcard does not use the names, so it also covers stored graphics that are not in
        // the list.
        return {QStringLiteral("GK\"*\"")};
    case PictureForm::Dpl:
    case PictureForm::Tspl: {
        QStringList lines;
        for (const QString& n : names)
            lines += PictureDeleteLines(form, n, dpl);
        return lines;
    }
    case PictureForm::Packet:
        break;
    }
    return {};
}

// ---- fonts ----

QVector<FontRow> ParsePacketFonts(const QString& answer, int generation, const QString& ramText,
                                  const QString& flashText) {
    // In generation 2 the prefix names the memory and is cut from the name: "R_ARIAL.TTF" becomes
    // a RAM row "ARIAL.TTF". In other generations the same text stays whole and is listed as
    // flash, as is a generation 2 name without a prefix.
    QVector<FontRow> rows;
    for (const QString& part : answer.split(QLatin1Char(','))) {
        if (!containsAny(part.toLower(), {"ttf", "prtf", "fnt"})) continue;
        if (generation == 2 && part.startsWith(QLatin1String("R_")))
            rows.push_back({ramText, part.trimmed().mid(2)});
        else if (generation == 2 && part.startsWith(QLatin1String("E_")))
            rows.push_back({flashText, part.trimmed().mid(2)});
        else
            rows.push_back({flashText, part});
    }
    return rows;
}

std::optional<QVector<FontRow>> ParseDplFonts(const QString& answer, const DplBytes& dpl,
                                              const QString& flashText) {
    const std::optional<QString> body = dplBody(answer);
    if (!body) return std::nullopt;
    const QStringList parts = body->split(QChar(dpl.cr));
    QVector<FontRow> rows;
    // Unlike the picture listing, every part after the heading gives a row, even one that is blank
    // or of another type. Its name is then empty, so users of the rows have to expect that.
    for (int i = 1; i < parts.size(); ++i) {
        FontRow r{flashText, {}};
        const QStringList f = dplFields(parts.at(i));
        if (!f.isEmpty()) {
            const QString type = f.at(1).toUpper();
            if (type.contains(QLatin1String("TTF")))
                r.name = f.at(0) + QStringLiteral(".TTF");
            else if (type.contains(QLatin1String("FNT")))
                r.name = f.at(0) + QStringLiteral(".FNT");
        }
        rows.push_back(r);
    }
    return rows;
}

QString DplFontListCommand(const DplBytes& dpl) {
    return ch(dpl.stx) + QStringLiteral("WF");
}

// Ends with the current CR byte. The picture command differs by the G after "xE"; here the name
// follows directly.
QString DplFontDeleteLine(const QString& name, const DplBytes& dpl) {
    return ch(dpl.stx) + QStringLiteral("xE") + name + ch(dpl.cr);
}

QString FontDeletePrefix(int generation, const QString& memory, const QString& ramText) {
    // The reverse of the prefixes cut in ParsePacketFonts. The memory is recognised by its
    // displayed text, so ramText must be the same string that was used when the rows were built;
    // any other text counts as flash.
    if (generation != 2) return {};
    return memory == ramText ? QStringLiteral("R_") : QStringLiteral("E_");
}

bool FontFileNameFits(const QString& fileName) {
    // Counted in bytes of the ANSI code page, not in characters, so a character that takes two
    // bytes counts twice. 31 bytes fit, 32 do not.
    return Codepage::toAnsi(fileName).size() < 32;
}

// ---- templates ----

TemplateNaming TemplateNaming::ForModel(const QString& model, int generation, bool noMappingFeature) {
    // The model lists are consulted here once; mapping a name afterwards needs only these flags.
    TemplateNaming n;
    n.generation = generation;
    n.noMapping = noMappingFeature;
    n.noZplGen1 = inRole(model, "TemplateNoZplSuffixGen1Models");
    n.zplGen2 = inRole(model, "TemplateZplSuffixGen2Models");
    n.underscoreGen2 = inRole(model, "TemplateUnderscoreZplGen2Models");
    return n;
}

QString TemplateNameToPrinter(const QString& listName, const TemplateNaming& n) {
    if (n.noMapping) return listName;
    // The mark goes in before the last extension: "LABEL.PRN" becomes "LABEL.ZPL.PRN", or
    // "LABEL_ZPL.PRN" in the underscore form. Without a dot it is appended. If a model has both
    // generation 2 flags, the ".ZPL" form wins.
    const int dot = listName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? listName : listName.left(dot);
    const QString ext = dot < 0 ? QString() : listName.mid(dot);
    if (n.generation == 1 && !n.noZplGen1) return base + QStringLiteral(".ZPL") + ext;
    if (n.generation == 2 && n.zplGen2) return base + QStringLiteral(".ZPL") + ext;
    if (n.generation == 2 && n.underscoreGen2) return base + QStringLiteral("_ZPL") + ext;
    return listName;
}

QString TemplateNameFromPrinter(const QString& printerName, const TemplateNaming& n) {
    // NULs are trimmed even for models without mapping. After that the mark is removed wherever it
    // occurs and in any letter case, so "LABEL.zpl.PRN" is shown as "LABEL.PRN".
    QString name = TrimNulChars(printerName);
    if (n.noMapping) return name;
    if (n.generation == 1 && !n.noZplGen1) return removeAll(name, ".ZPL");
    if (n.generation == 2) {
        if (n.zplGen2) name = removeAll(name, ".ZPL");
        if (n.underscoreGen2) name = removeAll(name, "_ZPL");
    }
    return name;
}

QStringList ParseTemplateListing(const QString& answer, const TemplateNaming& naming) {
    QStringList out;
    if (answer.isEmpty()) return out;
    for (const QString& part : answer.split(QLatin1Char(','))) {
        const QString name = TemplateNameFromPrinter(part, naming);
        // Tested on the mapped name, in any letter case. From "A.ZPL.PRN,B.TTF" a model with the
        // ".ZPL" mark lists just "A.PRN".
        if (name.toLower().contains(QLatin1String(".prn"))) out << name;
    }
    return out;
}

// ---- file types ----

FileTypePlan PlanFileTypes(const QString& model, bool autoTemplatesOff) {
    FileTypePlan p;
    // The first matching case wins, so switched-off auto templates outrank the model's own role.
    // Item 2 is offered only in the last case, the one that leaves autoTmpButtons untouched.
    // TemplateOnly keeps both items but drops the picture buttons, while PictureOnly keeps item 0
    // alone.
    p.items = {0, 1};
    if (autoTemplatesOff || inRole(model, "ThreeModel")) {
        p.autoTmpButtons = false;
    } else if (inRole(model, "TemplateOnly")) {
        p.autoTmpButtons = false;
        p.pictureButtons = false;
        p.templateOnly = true;
    } else if (inRole(model, "PictureOnly")) {
        p.items = {0};
        p.templateButtons = false;
        p.autoTmpButtons = false;
    } else {
        p.items = {0, 1, 2};
    }
    return p;
}
