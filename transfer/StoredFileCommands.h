#pragma once
// What the Files, Font and CSV pages say to the printer about the files it
// stores, and how they read its answers: the command form of each printer
// language, the listings, the print and delete lines, the names of templates
// as the printer keeps them. Pure functions of their arguments and the model
// catalogue; the pages send and show.
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The command form of the picture operations.
enum class PictureForm { Zpl, Dpl, Tspl, Epl, Packet };

// The form for a model, printer language (lower case) and protocol generation.
PictureForm PictureLanguageChoice(const QString& model, const QString& language, int generation);
// The ZPL listing asks for every file (else only for GRF pictures).
bool ZplListsAllFiles(const QString& model, int generation);

// The DPL control bytes of the current control-code set; the standard set
// until the printer's set has been read.
struct DplBytes {
    char16_t stx = 0x02;
    char16_t cr = 0x0D;
    char16_t soh = 0x01;
};
DplBytes CurrentDplBytes();

// "7" gives "0007", "123" gives "0123", four characters are copied; an empty
// or longer text leaves `out` as it was.
void PadTo4Digits(const QString& text, QString& out);

// "SpaceInfo" with "{0}" = free and "{1}" = used.
QString SpaceInfoText(const QString& tmpl, const QString& freeText, const QString& usedText);

// A name that came from the printer may go back into a command: no double
// quote, no control character, and for the printer-language forms (raw)
// neither "^" nor "~" nor a DPL control byte. Empty names pass.
bool NameFitsCommand(const QString& name, bool raw, const DplBytes& dpl);

// ---- pictures ----

struct PictureListing {
    bool read = false; // the printer answered in its own language (ImageListRead)
    QStringList entries;
};
// The command line of the listing (sent with CR LF); empty for the packet form.
QString PictureListCommand(PictureForm form, bool zplAllFiles, const DplBytes& dpl);
// Entries of a listing answer.
PictureListing ParsePictureListing(PictureForm form, const QString& answer, bool zplAllFiles,
                                   const DplBytes& dpl);
// Bytes (as text, before the code-page conversion) that print a stored picture
// in a printer language; written as they stand. Empty for the packet form.
QString PicturePrintText(PictureForm form, const QString& name, const DplBytes& dpl);
// The lines that delete one picture, or all of them (each line is sent with
// CR LF). Empty for the packet form.
QStringList PictureDeleteLines(PictureForm form, const QString& name, const DplBytes& dpl);
QStringList PictureDeleteAllLines(PictureForm form, const QStringList& names, const DplBytes& dpl);

// ---- fonts ----

struct FontRow {
    QString memory; // the RAM or the flash caption
    QString name;
};
// The packet listing ("fonts"): TrueType, printer and bitmap fonts only; in
// generation 2 the "R_" and "E_" prefixes give the memory.
QVector<FontRow> ParsePacketFonts(const QString& answer, int generation, const QString& ramText,
                                  const QString& flashText);
// The DPL listing ("WF"); nullopt when the answer has no usable part.
std::optional<QVector<FontRow>> ParseDplFonts(const QString& answer, const DplBytes& dpl,
                                              const QString& flashText);
QString DplFontListCommand(const DplBytes& dpl);
QString DplFontDeleteLine(const QString& name, const DplBytes& dpl);
// The prefix of a packet font delete for a row's memory.
QString FontDeletePrefix(int generation, const QString& memory, const QString& ramText);
// A font file name for the download: fewer than 32 bytes in the ANSI code page.
bool FontFileNameFits(const QString& fileName);

// ---- templates ----

// How the model names its templates in the printer.
struct TemplateNaming {
    int generation = 0;
    bool noMapping = false;      // the feature that keeps names as they are
    bool noZplGen1 = false;      // generation 1 without ".ZPL"
    bool zplGen2 = false;        // generation 2 with ".ZPL"
    bool underscoreGen2 = false; // generation 2 with "_ZPL"
    static TemplateNaming ForModel(const QString& model, int generation, bool noMappingFeature);
};
QString TemplateNameToPrinter(const QString& listName, const TemplateNaming& naming);
QString TemplateNameFromPrinter(const QString& printerName, const TemplateNaming& naming);
// The list names of a "labels" or "autoform" answer: mapped, ".prn" only.
QStringList ParseTemplateListing(const QString& answer, const TemplateNaming& naming);

// ---- file types of the Files page ----

// Items of cmbFileType and the enabling of the button groups for a model.
// Every group gets a state, so that a model applied after another never
// keeps a control the earlier model locked.
struct FileTypePlan {
    QVector<int> items;        // 0 picture, 1 template, 2 automatic template
    bool templateOnly = false; // the template entry selected and the combo locked
    bool pictureButtons = true;
    bool templateButtons = true;
    bool autoTmpButtons = true;
};
FileTypePlan PlanFileTypes(const QString& model, bool autoTemplatesOff);
