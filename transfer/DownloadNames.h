#pragma once
// The names a file download gives the printer: the font names with their
// memory prefix, the template names with ".ZPL", the converted picture's
// name. Pure functions; the pages and frames that download call them.
#include <QString>

// The file name part of a path ("C:/a/b.prn" and "/a/b.prn" give "b.prn").
QString FileNamePart(const QString& path);
// The name with its extension (from the last ".") replaced by `ext`, which
// carries its dot or is empty.
QString ChangeFileExt(const QString& name, const QString& ext);

struct FontFileNames {
    QString fileName;     // the file name part of the path
    QString downloadName; // the name the printer stores
    QString fullPath;
};
// The names of a font download from `path`. In generation 2 the download name
// carries "R_" when the RAM entry of the memory choice is selected and "E_"
// otherwise (flash entry, or nothing selected); in generation 1 it is the file
// name itself. Letter case is kept: the sender puts the name in upper case.
FontFileNames BuildFontFileNames(const QString& path, bool ramSelected, int generation);

// A template ("labels"/"autoform") in generation 1 as announced: the name
// without its extension + ".ZPL" + the extension, upper case (LABEL1.PRN gives
// LABEL1.ZPL.PRN); the name alone, upper case, for the models without the suffix.
QString TemplateAnnouncedName(const QString& name, bool noZplSuffix);
// A template in generation 2: the extension goes; a ".zpl" left in what
// remains takes one more extension with it; any extension still left goes
// too; ".ZPL.PRN" is appended and the whole is upper case.
QString TemplateDownloadName(const QString& name);
