// The stored-file commands of the Files, Font and CSV pages as pure tables:
// command forms, listings, print and delete lines, template names, file types.
#include "app/DplControlCodes.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "transfer/StoredFileCommands.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace beside QString; inside the unnamed namespace below it would not be found. It makes a
// failed comparison show readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Tests pick their models by the name of a list and not by a fixed model name, so they keep
// working when models are added to or taken from a list.
QStringList role(const char* r) {
    return ListModels(LocalModelList(QString::fromLatin1(r)));
}
bool in(const char* r, const QString& m) {
    return ModelInList(m, LocalModelList(QString::fromLatin1(r)));
}
// The first model of a role that fits.
QString modelOf(
    const char* r, const std::function<bool(const QString&)>& fits = [](const QString&) { return true; }) {
    for (const QString& m : role(r))
        if (fits(m)) return m;
    // An empty string means that no model of the role fits; a test has to tell it apart from a
    // real model before relying on it.
    return {};
}
// A model in none of the given roles.
QString outsideAll(std::initializer_list<const char*> roles) {
    // The candidates come from the SecondPage list, so the result is a model the program knows and
    // not an invented name.
    for (const QString& m : role("SecondPage")) {
        bool inside = false;
        for (const char* r : roles)
            inside |= in(r, m);
        if (!inside) return m;
    }
    return {};
}

// A default-built set holds the standard control bytes, which is why the DPL lines expected below
// start with 0x02 and end their lines with CR.
const DplBytes kStd;

} // namespace

TEST(StoredFiles, PadTo4Digits) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"7", "0007"},    {"12", "0012"}, {"123", "0123"},
                 {"1000", "1000"}, {"", "keep"},   {"12345", "keep"}};
    // The output starts as "keep", which makes an untouched output visible: an empty input and one
    // of five digits must leave it alone, while "7" gains three zeros.
    for (const auto& c : cases) {
        QString out = QStringLiteral("keep");
        PadTo4Digits(QString::fromLatin1(c.in), out);
        EXPECT_EQ(out, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(StoredFiles, SpaceInfoPutsFreeFirstAndUsedSecond) {
    // Both places have to be filled in one pass. Replacing {0} and then {1} would turn the second
    // case below first into "{1}|{1}" and then into "x|x", where "x|{1}" is wanted.
    EXPECT_EQ(SpaceInfoText("Free {0}, used {1}", "1,234,567", "89"), "Free 1,234,567, used 89");
    // A figure is never read as a placeholder of the other.
    EXPECT_EQ(SpaceInfoText("{1}|{0}", "{1}", "x"), "x|{1}");
    EXPECT_EQ(SpaceInfoText("no places", "1", "2"), "no places");
}

TEST(StoredFiles, PictureLanguageChoiceInOrder) {
    // This model is in both the ZPL and the EPL list, so in its rows below the language text alone
    // makes the difference.
    const QString zplEpl =
        modelOf("ImageEplModels", [](const QString& m) { return in("ImageZplModels", m); });
    // Being in the generation 1 list but not in the general TSPL list, this model shows that the
    // generation matters: Tspl for 1, Packet for 2.
    const QString tsplGen1Only =
        modelOf("ImageTsplGen1Models", [](const QString& m) { return !in("ImageTsplModels", m); });
    const QString dpl = modelOf("ImageDplModels");
    const QString none = outsideAll(
        {"ImageZplModels", "ImageDplModels", "ImageTsplModels", "ImageTsplGen1Models", "ImageEplModels"});
    ASSERT_FALSE(zplEpl.isEmpty());
    ASSERT_FALSE(tsplGen1Only.isEmpty());
    ASSERT_FALSE(none.isEmpty());
    // A form is chosen when the language text and the model's list agree; Packet is what remains
    // otherwise, as for a DPL model with "zpl" or for an empty language.
    struct {
        QString model;
        const char* lang;
        int gen;
        PictureForm form;
    } cases[] = {
        {zplEpl, "epl", 2, PictureForm::Epl}, // ZPL needs the language "zpl"
        {zplEpl, "zpl", 2, PictureForm::Zpl},
        {zplEpl, "dpl", 2, PictureForm::Packet},
        {dpl, "dpl", 1, PictureForm::Dpl},
        {dpl, "zpl", 1, PictureForm::Packet},
        {tsplGen1Only, "tspl", 1, PictureForm::Tspl},
        {tsplGen1Only, "tspl", 2, PictureForm::Packet},
        {none, "zpl", 1, PictureForm::Packet},
        {zplEpl, "", 2, PictureForm::Packet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureLanguageChoice(c.model, QString::fromLatin1(c.lang), c.gen), c.form)
            << c.model.toStdString() << " " << c.lang << " " << c.gen;
    const QString allFiles = modelOf("ImageZplAllFilesModels");
    const QString grfOnly =
        modelOf("ImageZplModels", [](const QString& m) { return !in("ImageZplAllFilesModels", m); });
    // In generation 1 even a model outside the all-files list gets every file; in generation 2 the
    // list decides.
    EXPECT_TRUE(ZplListsAllFiles(grfOnly, 1));
    EXPECT_FALSE(ZplListsAllFiles(grfOnly, 2));
    EXPECT_TRUE(ZplListsAllFiles(allFiles, 2));
}

TEST(StoredFiles, PictureListings) {
    // Five lines are the least that give an entry without allFiles: two are dropped at each end,
    // which leaves the LOGO.GRF line. Its name is what stands between the colon and the blank
    // before the size.
    const QString grf5 = "HEAD\r\n- DIR\r\n- E:LOGO.GRF 1234\r\n- 100 bytes free\r\n-";
    struct {
        PictureForm form;
        bool allFiles;
        QString answer;
        bool read;
        QStringList entries;
    } cases[] = {
        // ZPL, pictures only: two heading and two trailing lines are skipped.
        {PictureForm::Zpl, false, grf5, true, {"LOGO.GRF"}},
        {PictureForm::Zpl,
         false,
         "H1\r\nH2\r\n- E:A.GRF 1\r\nT1",
         true,
         {}}, // four lines: no entry, still read
        {PictureForm::Zpl, false, "H\r\nH\r\n* E:Pic.grf   77\r\nE:X.TXT 1\r\nT\r\nT", true, {"Pic.grf"}},
        // ZPL, every file: the name up to the first blank after the colon.
        {PictureForm::Zpl,
         true,
         "- E:A.GRF 12\r\n- E:B.PNG\r\n- E:C.TTF 9\r\n- E:D.bmp 3",
         true,
         {"A.GRF", "D.bmp"}},
        {PictureForm::Zpl, true, "", false, {}},
        // DPL: cut before the character in front of AVAIL, heading skipped, two fields only.
        {PictureForm::Dpl,
         false,
         "GRAPHICS\rLOGO BMP\rPHOTO JPG\rODD THING X\rICON GIF\rAVAILABLE 5\r",
         true,
         {"LOGO.BMP", "PHOTO.JPG", "ICON.GIF"}},
        {PictureForm::Dpl, false, "GRAPHICS\rLOGO BMP\r", false, {}}, // no AVAIL
        {PictureForm::Dpl, false, "xAVAILABLE", false, {}},           // one character before it
        {PictureForm::Dpl, false, "G\rAVAILABLE", true, {}},
        // TSPL: two closing characters dropped, split at CR, LF trimmed.
        {PictureForm::Tspl, false, "A.BMP\r\nB.PNG\r\nreadme.txt\r\n", true, {"A.BMP", "B.PNG"}},
        {PictureForm::Tspl, false, "A.BMP\rB.gif\r\r\n", true, {"A.BMP", "B.gif"}},
        // EPL: CR LF lines, PCX names only; a single empty part is no answer.
        {PictureForm::Epl, false, "LOGO.PCX\r\nform1\r\n  \r\nSIGN.pcx\r\n", true, {"LOGO.PCX", "SIGN.pcx"}},
        {PictureForm::Epl, false, "\r\n", true, {}},
        // Packet: comma list, NUL trimmed, never "read".
        {PictureForm::Packet,
         false,
         QStringLiteral("A.BMP,B.TTF,C.png") + QChar(0),
         false,
         {"A.BMP", "C.png"}},
    };
    // The read flag and the entries are checked apart because neither follows from the other: a
    // Packet answer yields names with read false, and "G\rAVAILABLE" is read but yields none.
    for (const auto& c : cases) {
        const PictureListing l = ParsePictureListing(c.form, c.answer, c.allFiles, kStd);
        EXPECT_EQ(l.read, c.read) << c.answer.toStdString();
        EXPECT_EQ(l.entries, c.entries) << c.answer.toStdString();
    }
    // The DPL listing splits at the CR byte of the control-code set in use.
    DplBytes alt2;
    alt2.stx = '~';
    alt2.cr = '|';
    // Traced with '|' as line end: the text is cut to "G|LOGO BMP", the heading G is skipped, and
    // the two fields left are joined with a dot.
    EXPECT_EQ(ParsePictureListing(PictureForm::Dpl, "G|LOGO BMP|AVAILABLE", false, alt2).entries,
              QStringList{"LOGO.BMP"});
}

TEST(StoredFiles, PicturePrintAndDeleteLines) {
    EXPECT_EQ(PicturePrintText(PictureForm::Zpl, "LOGO.GRF", kStd),
              "^XA^PW1000^LL480^PON^FO100,100^XGE:LOGO.GRF^FS^XZ\r\n\r\n\r\n\r\n");
    // A hex escape in a literal takes in every hex digit that follows. It ends after \x02 here
    // because m, K and L are none; a command letter from A to F would need a split literal.
    EXPECT_EQ(PicturePrintText(PictureForm::Dpl, "LOGO.BMP", kStd),
              "\x02m\r\n\x02KcLW1000;CL0800\r\n\x02L\r\n1Y0000000000030LOGO.BMP\r\nE\r\r\n");
    EXPECT_EQ(PicturePrintText(PictureForm::Tspl, "A.BMP", kStd),
              "SIZE 100mm,80mm\r\nDIRECTION 1,0\r\nCLS\r\nPUTBMP 0,0,\"A.BMP\"\r\nPRINT 1,1\r\n");
    // EPL commands name a picture without its ending, so ".PCX" is cut off here and in the delete
    // line below.
    EXPECT_EQ(PicturePrintText(PictureForm::Epl, "LOGO.PCX", kStd), "GG0,0,\"LOGO\"\r\nP1\r\n");
    // There is no print text for the Packet form, so a caller gets an empty string.
    EXPECT_EQ(PicturePrintText(PictureForm::Packet, "A.BMP", kStd), "");

    // The allFiles flag changes the mask of the ZPL command: *.* for every file, *.GRF for
    // pictures.
    EXPECT_EQ(PictureListCommand(PictureForm::Zpl, true, kStd), "^XA\r\n^HWE:*.*\r\n^XZ");
    EXPECT_EQ(PictureListCommand(PictureForm::Zpl, false, kStd), "^XA\r\n^HWE:*.GRF\r\n^XZ");
    EXPECT_EQ(PictureListCommand(PictureForm::Dpl, false, kStd), "\x02WG");
    EXPECT_EQ(PictureListCommand(PictureForm::Tspl, false, kStd), "~!F");
    EXPECT_EQ(PictureListCommand(PictureForm::Epl, false, kStd), "UG");

    // Line ends differ by form: the ZPL text has CR LF inside but none at its end, DPL closes with
    // the set's CR byte, and the TSPL and EPL lines carry no end of their own.
    EXPECT_EQ(PictureDeleteLines(PictureForm::Zpl, "A.GRF", kStd), QStringList{"^XA\r\n^IDE:A.GRF\r\n^XZ"});
    EXPECT_EQ(PictureDeleteLines(PictureForm::Dpl, "A.BMP", kStd), QStringList{"\x02xEGA.BMP\r"});
    EXPECT_EQ(PictureDeleteLines(PictureForm::Tspl, "A.BMP", kStd), QStringList{"KILL E,\"A.BMP\""});
    EXPECT_EQ(PictureDeleteLines(PictureForm::Epl, "A.PCX", kStd), QStringList{"GK\"A\""});

    const QStringList two{"A.X", "B.X"};
    // ZPL puts all names into one ^XA to ^XZ block and so returns a single string, whereas DPL and
    // TSPL below return one line per name, in the order of the list.
    EXPECT_EQ(PictureDeleteAllLines(PictureForm::Zpl, two, kStd),
              QStringList{"^XA\r\n^IDE:A.X\r\n^IDE:B.X\r\n^XZ"});
    EXPECT_EQ(PictureDeleteAllLines(PictureForm::Epl, two, kStd),
              QStringList{"GK\"*\""}); // one command for all
    EXPECT_EQ(PictureDeleteAllLines(PictureForm::Dpl, two, kStd),
              (QStringList{"\x02xEGA.X\r", "\x02xEGB.X\r"}));
    EXPECT_EQ(PictureDeleteAllLines(PictureForm::Tspl, two, kStd),
              (QStringList{"KILL E,\"A.X\"", "KILL E,\"B.X\""}));
    // The EPL command would not need the names, but an empty list still gives no line, so nothing
    // is wiped when nothing was listed.
    EXPECT_TRUE(PictureDeleteAllLines(PictureForm::Epl, {}, kStd).isEmpty());
}

TEST(StoredFiles, DplBytesFollowTheControlCodeSet) {
    // The codes are one object shared by the whole program. The reference changes it in place, so
    // a copy is kept and written back at the end.
    TDplControlCodes& codes = DplControlCodes();
    const TDplControlCodes saved = codes;
    codes = {};
    DplBytes b = CurrentDplBytes(); // never read: the standard set
    EXPECT_EQ(b.stx, 0x02);
    EXPECT_EQ(b.cr, 0x0D);
    codes.DplControlCodeSet = "alternate-2";
    // The bytes follow from the set's name through this call, so it has to come after the name is
    // assigned and before CurrentDplBytes is asked again.
    SetDplControlBytes(codes);
    b = CurrentDplBytes();
    EXPECT_EQ(b.stx, u'~');
    EXPECT_EQ(b.cr, u'|');
    EXPECT_EQ(PictureDeleteLines(PictureForm::Dpl, "A.BMP", b), QStringList{"~xEGA.BMP|"});
    codes = saved;
}

TEST(StoredFiles, NamesThatMayGoBack) {
    DplBytes alt;
    alt.stx = '~';
    alt.cr = 0x0D;
    alt.soh = '^';
    // With raw false the name stands between double quotes, so a quote inside it would end it
    // early and is refused. With raw true a control byte such as 0x02 is refused too, while
    // letters outside ASCII fit.
    struct {
        QString name;
        bool raw;
        bool fits;
    } cases[] = {
        {"LOGO.BMP", true, true},    {"", true, true},
        {"A\"B.BMP", false, false},  {"A\rB", false, false},
        {"A\nB", true, false},       {QStringLiteral("A") + QChar(0x7F), false, false},
        {"A^B.GRF", true, false},    {"A^B.GRF", false, true}, // only the raw forms refuse ^ and ~
        {"A~B", true, false},        {QStringLiteral("A") + QChar(0x02), true, false},
        {"Ünïcode.bmp", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameFitsCommand(c.name, c.raw, kStd), c.fits) << c.name.toStdString() << " raw " << c.raw;
    // Whether '|' is refused depends on the set in use: here it is one of the control bytes,
    // whereas alt keeps 0x0D as its line end and lets the same name through.
    EXPECT_FALSE(NameFitsCommand("A|B", true, DplBytes{u'~', u'|', u'^'}));
    EXPECT_TRUE(NameFitsCommand("A|B", true, alt));
}

TEST(StoredFiles, PacketFontsByGeneration) {
    const QString answer = "R_ARIAL.TTF,E_SIMSUN.TTF, R_X.TTF,LOGO.BMP,CODE.FNT,P.prtf";
    // In generation 2 the prefix is cut off and turned into the memory: R_ gives RAM, E_ gives
    // Flash. A name without a prefix, such as CODE.FNT, counts as Flash.
    const QVector<FontRow> gen2 = ParsePacketFonts(answer, 2, "RAM", "Flash");
    ASSERT_EQ(gen2.size(), 5); // the picture is skipped
    EXPECT_EQ(gen2[0].memory, "RAM");
    EXPECT_EQ(gen2[0].name, "ARIAL.TTF");
    EXPECT_EQ(gen2[1].memory, "Flash");
    EXPECT_EQ(gen2[1].name, "SIMSUN.TTF");
    EXPECT_EQ(gen2[2].memory, "Flash"); // a blank in front is no prefix
    EXPECT_EQ(gen2[2].name, " R_X.TTF");
    EXPECT_EQ(gen2[3].name, "CODE.FNT");
    // In generation 1 a prefix has no meaning: R_ARIAL.TTF keeps its full name and is listed under
    // Flash.
    const QVector<FontRow> gen1 = ParsePacketFonts(answer, 1, "RAM", "Flash");
    ASSERT_EQ(gen1.size(), 5);
    EXPECT_EQ(gen1[0].memory, "Flash");
    EXPECT_EQ(gen1[0].name, "R_ARIAL.TTF");
    EXPECT_TRUE(ParsePacketFonts("A.BMP,B.TXT", 2, "RAM", "Flash").isEmpty());

    // Deleting sends the listed name again: the prefix by the row's memory in generation 2 only.
    EXPECT_EQ(FontDeletePrefix(2, "RAM", "RAM"), "R_");
    // The row's memory is compared with the caption for RAM, so listing and deleting have to use
    // the same caption. A text other than that one gives E_, which also covers fonts listed
    // without a prefix.
    EXPECT_EQ(FontDeletePrefix(2, "Flash", "RAM"), "E_");
    EXPECT_EQ(FontDeletePrefix(1, "RAM", "RAM"), "");
}

TEST(StoredFiles, DplFontListing) {
    const auto rows =
        ParseDplFonts("FONTS\rARIAL TTF\rFIXED FNT\rA B C\rODD XYZ\rAVAILABLE 9", kStd, "Flash");
    // The optional tells an answer without AVAIL, which has no value, from a listing that was
    // read. It is asserted first because the lines below dereference it.
    ASSERT_TRUE(rows.has_value());
    // Unlike the picture listing, which drops lines that do not fit, each line after the heading
    // keeps its row here. "A B C" has too many fields and XYZ is no font ending, so both rows have
    // empty names.
    ASSERT_EQ(rows->size(), 4);
    EXPECT_EQ((*rows)[0].name, "ARIAL.TTF");
    EXPECT_EQ((*rows)[1].name, "FIXED.FNT");
    EXPECT_EQ((*rows)[2].name, ""); // three fields: a row with an empty name
    EXPECT_EQ((*rows)[3].name, "");
    for (const FontRow& r : *rows)
        EXPECT_EQ(r.memory, "Flash");
    EXPECT_FALSE(ParseDplFonts("FONTS\rARIAL TTF\r", kStd, "Flash").has_value());
    EXPECT_EQ(DplFontListCommand(kStd), "\x02WF");
    EXPECT_EQ(DplFontDeleteLine("ARIAL.TTF", kStd), "\x02xEARIAL.TTF\r");
}

TEST(StoredFiles, FontFileNameOf31BytesFits) {
    // The limit counts the whole name with its ending: 27 letters and the four characters of
    // ".ttf" make 31, and one letter more is refused.
    EXPECT_TRUE(FontFileNameFits(QString(27, 'a') + ".ttf"));  // 31 bytes
    EXPECT_FALSE(FontFileNameFits(QString(28, 'a') + ".ttf")); // 32 bytes
}

TEST(StoredFiles, TemplateNamesBothWaysPerGenerationAndList) {
    // The models are chosen so that each is in just the generation 2 list under test, except
    // both2, which is in both and shows that ".ZPL" wins over "_ZPL".
    const QString noZpl1 = modelOf("TemplateNoZplSuffixGen1Models");
    const QString zpl2 = modelOf("TemplateZplSuffixGen2Models",
                                 [](const QString& m) { return !in("TemplateUnderscoreZplGen2Models", m); });
    const QString under2 = modelOf("TemplateUnderscoreZplGen2Models",
                                   [](const QString& m) { return !in("TemplateZplSuffixGen2Models", m); });
    const QString both2 = modelOf("TemplateZplSuffixGen2Models",
                                  [](const QString& m) { return in("TemplateUnderscoreZplGen2Models", m); });
    const QString plain = outsideAll(
        {"TemplateNoZplSuffixGen1Models", "TemplateZplSuffixGen2Models", "TemplateUnderscoreZplGen2Models"});
    // An empty name would pass through the table as a model outside every list, so a role without
    // a fitting model has to stop the test here.
    for (const QString& m : {noZpl1, zpl2, under2, both2, plain})
        ASSERT_FALSE(m.isEmpty());
    struct {
        QString model;
        int gen;
        bool feature;
        const char* list;
        const char* printer;
    } cases[] = {
        {plain, 1, false, "LABEL.prn", "LABEL.ZPL.prn"}, // generation 1: ".ZPL" unless listed
        {noZpl1, 1, false, "LABEL.prn", "LABEL.prn"},
        {zpl2, 2, false, "LABEL.prn", "LABEL.ZPL.prn"},
        {under2, 2, false, "LABEL.prn", "LABEL_ZPL.prn"},
        {both2, 2, false, "LABEL.prn", "LABEL.ZPL.prn"},
        {plain, 2, false, "LABEL.prn", "LABEL.prn"},
        {plain, 1, true, "LABEL.prn", "LABEL.prn"}, // the feature keeps every name
        {plain, 0, false, "LABEL.prn", "LABEL.prn"},
    };
    // Each row is checked in both directions with the same naming: LABEL.prn goes out as
    // LABEL.ZPL.prn and has to come back as LABEL.prn.
    for (const auto& c : cases) {
        const TemplateNaming n = TemplateNaming::ForModel(c.model, c.gen, c.feature);
        SCOPED_TRACE(c.model.toStdString() + " gen " + std::to_string(c.gen));
        EXPECT_EQ(TemplateNameToPrinter(c.list, n), c.printer);
        EXPECT_EQ(TemplateNameFromPrinter(c.printer, n), c.list);
    }
    // Removal is in any letter case and of every occurrence; NULs are trimmed.
    const TemplateNaming gen1 = TemplateNaming::ForModel(plain, 1, false);
    EXPECT_EQ(TemplateNameFromPrinter(QStringLiteral("A.zpl.B.ZPL.prn") + QChar(0), gen1), "A.B.prn");
    // Going out, this model's names gain ".ZPL" alone, but coming back both markers are removed. A
    // name that had "_ZPL" in it from the start therefore does not return unchanged.
    EXPECT_EQ(TemplateNameFromPrinter("X_ZPL.ZPL.prn", TemplateNaming::ForModel(both2, 2, false)), "X.prn");
    // Without an ending to put it in front of, the marker goes to the end of the name.
    EXPECT_EQ(TemplateNameToPrinter("NOEXT", gen1), "NOEXT.ZPL");
    // Only ".prn" names are listed.
    EXPECT_EQ(ParseTemplateListing("A.ZPL.prn,B.ZPL.txt,C.PRN,", gen1), (QStringList{"A.prn", "C.PRN"}));
    // Splitting an empty text at commas gives one empty part, which must not turn into an entry.
    EXPECT_TRUE(ParseTemplateListing("", gen1).isEmpty());
}

TEST(StoredFiles, FileTypesPerModelList) {
    const QString templateOnly = modelOf("TemplateOnly");
    const QString pictureOnly = modelOf("PictureOnly");
    const QString three = modelOf("ThreeModel");
    const QString plain = outsideAll({"TemplateOnly", "PictureOnly", "ThreeModel"});
    // Item 2 is present exactly where autoTmp is true. The item list does not settle the buttons,
    // though: a template-only model keeps items 0 and 1 but loses its picture buttons.
    struct {
        QString model;
        bool autoOff;
        QVector<int> items;
        bool templateOnly, picture, templates, autoTmp;
    } cases[] = {
        {plain, false, {0, 1, 2}, false, true, true, true},
        {plain, true, {0, 1}, false, true, true, false}, // the feature: no automatic templates
        {three, false, {0, 1}, false, true, true, false},
        {templateOnly, false, {0, 1}, true, false, true, false},
        {pictureOnly, false, {0}, false, true, false, false},
        {templateOnly, true, {0, 1}, false, true, true, false}, // the feature comes first
    };
    // The last row shows the order of the checks: with autoOff set, a template-only model gets the
    // same plan as a plain one, and its templateOnly flag stays false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        const FileTypePlan p = PlanFileTypes(c.model, c.autoOff);
        EXPECT_EQ(p.items, c.items);
        EXPECT_EQ(p.templateOnly, c.templateOnly);
        EXPECT_EQ(p.pictureButtons, c.picture);
        EXPECT_EQ(p.templateButtons, c.templates);
        EXPECT_EQ(p.autoTmpButtons, c.autoTmp);
    }
}
