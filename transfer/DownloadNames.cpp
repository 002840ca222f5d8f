/*
 * Works on the text of a name alone, without looking at the disk.
 */
#include "transfer/DownloadNames.h"

QString FileNamePart(const QString& path) {
    // Without a separator both searches give -1, and mid(0) returns the whole path.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString ChangeFileExt(const QString& name, const QString& ext) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + ext;
}

FontFileNames BuildFontFileNames(const QString& path, bool ramSelected, int generation) {
    FontFileNames n;
    n.fileName = FileNamePart(path);
    n.fullPath = path;
    n.downloadName = n.fileName;
    if (generation == 2) n.downloadName.prepend(ramSelected ? QStringLiteral("R_") : QStringLiteral("E_"));
    return n;
}

QString TemplateAnnouncedName(const QString& name, bool noZplSuffix) {
    if (noZplSuffix) return name.toUpper();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    return (ChangeFileExt(name, QString()) + QStringLiteral(".ZPL") + ext).toUpper();
}

QString TemplateDownloadName(const QString& name) {
    // "label1.zpl.prn" becomes "label1.zpl", then "label1", and ends as "LABEL1.ZPL.PRN".
    // "my.label.prn" has no ".zpl" but loses both extensions and gives "MY.ZPL.PRN".
    QString base = ChangeFileExt(name, QString());
    if (base.contains(QLatin1String(".zpl"), Qt::CaseInsensitive)) base = ChangeFileExt(base, QString());
    base = ChangeFileExt(base, QString());
    return (base + QStringLiteral(".ZPL.PRN")).toUpper();
}
