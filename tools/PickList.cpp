#include "tools/PickList.h"

#include "app/mdlGlobalVar.h"
#include "core/Codepage.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPrinterNameKey = QStringLiteral("PL");

QString joinPath(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

bool ensureFolder(const QString& path, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (QDir().mkpath(folder)) return true;
    if (error) *error = path;
    return false;
}

// The characters of `text` among `reserved`, each once, blank-separated.
QString reservedIn(const QString& text, const QString& reserved) {
    QStringList found;
    for (const QChar c : reserved)
        if (text.contains(c)) found << (c == '\r' || c == '\n' ? QStringLiteral("\u21B5") : QString(c));
    found.removeDuplicates();
    return found.join(' ');
}

// Lists are written in the language's code page. The reader takes bytes that
// are valid UTF-8 for UTF-8, so a list whose code-page bytes happen to be
// (the three characters of code page 1252 that make a UTF-8 byte-order mark,
// say) would come back as other text: that list is written in UTF-8 with its
// byte-order mark instead.
QByteArray listBytes(const QString& text) {
    const QByteArray ansi = Codepage::toAnsi(text);
    if (IniFile::decodeText(ansi, IniFile::EightBit::LanguageCodePage) == text) return ansi;
    return "\xEF\xBB\xBF" + text.toUtf8();
}

// The INI reader trims a value and takes one pair of quotes off: a value it
// would change goes in quotes, so that it reads back as written.
QString iniValue(const QString& text) {
    const bool quoted = text.size() >= 2 && text.front() == text.back() &&
                        (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\''));
    return text != text.trimmed() || quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

QByteArray linesAsFile(const QStringList& entries) {
    QString text;
    for (const QString& e : entries)
        text += e + "\r\n";
    return listBytes(entries.isEmpty() ? QStringLiteral("\r\n") : text);
}

} // namespace

PickLists::PickLists(QString ownFolder, QString shippedFolder)
    : m_own(std::move(ownFolder)), m_shipped(std::move(shippedFolder)) {}

PickLists PickLists::Current() {
    const QString own = gGlobalVar && !gGlobalVar->UserFolder.isEmpty() ? gGlobalVar->UserFolder : gAppDir;
    return PickLists(own, gAppDir);
}

QString PickLists::FileName(PickListKind kind) {
    switch (kind) {
    case PickListKind::ModelNames:
        return QStringLiteral("PrinterList_ZHeadClose.txt");
    case PickListKind::Makers:
        return QStringLiteral("Manufacturer.txt");
    case PickListKind::PrinterNames:
        return QStringLiteral("PrinterList.ini");
    case PickListKind::HeadMakers:
        return QStringLiteral("HeadFactory.txt");
    case PickListKind::ScreenNames:
        return QStringLiteral("ScreenName.txt");
    case PickListKind::HeadModels:
        return QStringLiteral("HeadModel.txt");
    case PickListKind::AssetNumbers:
        return QStringLiteral("AssetNumber.txt");
    case PickListKind::DeviceNames:
        return QStringLiteral("DeviceName.txt");
    }
    return {};
}

QString PickLists::ownPath(PickListKind kind) const {
    return joinPath(m_own, FileName(kind));
}

QString PickLists::readPath(PickListKind kind) const {
    const QString own = ownPath(kind);
    if (QFileInfo::exists(own)) return own;
    return joinPath(m_shipped, FileName(kind));
}

bool PickLists::exists(PickListKind kind) const {
    return QFileInfo::exists(readPath(kind));
}

QStringList PickLists::lines(PickListKind kind) const {
    return LoadTextFileLines(readPath(kind));
}

QStringList PickLists::printerNames(const QString& maker) const {
    return SplitPrinterNames(
        IniFile(readPath(PickListKind::PrinterNames)).readString(maker, kPrinterNameKey));
}

bool PickLists::save(PickListKind kind, const QStringList& entries, const QString& maker,
                     QString* error) const {
    const QString path = ownPath(kind);
    if (error) error->clear();
    if (!ensureFolder(path, error)) return false;
    if (kind != PickListKind::PrinterNames) {
        if (WriteFileAtomically(path, linesAsFile(entries))) return true;
        if (error) *error = path;
        return false;
    }
    // The other makers' names come along from the shipped file on the first change.
    const QString shipped = readPath(kind);
    if (shipped != path && QFileInfo::exists(shipped)) {
        QFile in(shipped);
        if (!in.open(QIODevice::ReadOnly) || !WriteFileAtomically(path, in.readAll())) {
            if (error) *error = path;
            return false;
        }
    }
    if (IniFile(path).writeString(maker, kPrinterNameKey, iniValue(entries.join(',')))) return true;
    if (error) *error = path;
    return false;
}

bool PickLists::appendUniqueLine(PickListKind kind, const QString& value, QString* error) const {
    if (error) error->clear();
    // A line break would make two entries of one value.
    if (value.contains('\r') || value.contains('\n')) return true;
    const QString from = readPath(kind);
    QStringList all = LoadTextFileLines(from);
    for (const QString& l : all)
        if (l.compare(value, Qt::CaseInsensitive) == 0) return true;
    QByteArray bytes;
    QFile in(from);
    if (in.open(QIODevice::ReadOnly)) bytes = in.readAll();
    QString text = IniFile::decodeText(bytes, IniFile::EightBit::LanguageCodePage);
    const bool lineBreak = !text.isEmpty() && !text.endsWith('\n');
    if (lineBreak) text += "\r\n";
    text += value + "\r\n";
    // The line goes on in the code page; where the list would then read as
    // other text (its lines in UTF-8 or UTF-16 and the line in the code page)
    // the whole list is written anew.
    bytes += (lineBreak ? QByteArray("\r\n") : QByteArray()) + Codepage::toAnsi(value) + "\r\n";
    if (IniFile::decodeText(bytes, IniFile::EightBit::LanguageCodePage) != text) bytes = listBytes(text);
    const QString path = ownPath(kind);
    if (ensureFolder(path, error) && WriteFileAtomically(path, bytes)) return true;
    if (error) *error = path;
    return false;
}

bool PickLists::createIfMissing(PickListKind kind, QString* error) const {
    if (error) error->clear();
    if (exists(kind)) return true;
    const QString path = ownPath(kind);
    if (ensureFolder(path, error) && WriteFileAtomically(path, {})) return true;
    if (error) *error = path;
    return false;
}

QStringList ApplyLeadingBlankRule(const QStringList& lines) {
    if (!lines.isEmpty() && lines.front().trimmed().isEmpty()) return lines.mid(1);
    return lines;
}

QStringList SplitPrinterNames(const QString& value) {
    return value.split(',', Qt::KeepEmptyParts);
}

QString PickEntryRefusal(PickListKind kind, const QString& text) {
    QString reserved = QStringLiteral("\r\n");
    // A maker names a section of the printer-name list.
    if (kind == PickListKind::Makers) reserved += QStringLiteral("[]=;");
    // Printer names are kept joined by commas; quotes around the value go when it is read.
    if (kind == PickListKind::PrinterNames) reserved += QStringLiteral(",\"");
    return reservedIn(text, reserved);
}

QString PickEntryOutsideCodePage(PickListKind kind, const QString& text) {
    // Text lists are written in the language's code page (the printer names go as UTF-8).
    if (kind == PickListKind::PrinterNames) return {};
    return Codepage::lacking(text, Codepage::current());
}

QString MakerSectionRefusal(const QString& maker) {
    return reservedIn(maker, QStringLiteral("[]=;\r\n"));
}
