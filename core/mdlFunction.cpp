/*
 * Turns texts, files, language keys and bytes into the forms the rest of the program works with.
 * Language reads end in GetLangText, which depends on gLangDir, gLangFileName and gLangId, so
 * these must be set before LoadCommonMessages or CurrentLangText can find a text. A second route,
 * LangObjectText, asks a registered function that is held here behind a mutex. Hexadecimal output
 * is built on ByteToHex2 and hexadecimal input on HexStrToInt, which reports bad text by throwing;
 * TryParseCommandBytes turns that into a false return.
 */
#include "core/mdlFunction.h"

#include "core/Codepage.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "platform/FileLock.h"
#include "platform/FileReplace.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <mutex>

// ---- texts and lists ----

QStringList SplitToList(const QString& text, const QString& delimiter) {
    QStringList out;
    // An empty delimiter is found at position 0 each time and removes nothing, so the loop below
    // would never end.
    if (delimiter.isEmpty()) {
        out << text;
        return out;
    }
    QString rest = text;
    qsizetype at;
    while ((at = rest.indexOf(delimiter)) >= 0) {
        out << rest.left(at);
        rest.remove(0, at + delimiter.size());
    }
    // The rest is added even when empty: "a,,b," split at "," gives "a", "", "b" and "".
    out << rest;
    return out;
}

bool ListContains(const QString& item, const QString& commaList) {
    // The list needs a comma at both ends too: "2" is found in ",1,2," but not in "1,2".
    return commaList.contains("," + item + ",");
}

bool ListContainsEx(const QString& item, const QString& commaList, QString* listCopy, QString* itemCopy) {
    if (listCopy) *listCopy = commaList;
    if (itemCopy) *itemCopy = item;
    return ListContains(item, commaList);
}

QString TrimNulChars(const QString& text) {
    // Strips NUL characters from both ends only; those between other characters stay, and a text
    // of nothing but NULs becomes empty.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QChar(0))
        ++b;
    while (e > b && text[e - 1] == QChar(0))
        --e;
    return text.mid(b, e - b);
}

QString FormatIntText(const QString& text, QString* errorText) {
    // Read as a number in the current locale (a ".10" tail that must parse with
    // the locale's decimal separator), then shown with thousands separators.
    QLocale strict;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    // A text with its own fraction, such as "12.5", becomes "12.5.10" and fails here and in the
    // integer attempt below, so it is reported as not a number.
    const QString probe = text + ".10";
    bool ok = false;
    const double asFloat = strict.toDouble(probe, &ok);
    if (ok) {
        if (errorText) errorText->clear();
        QLocale loc;
        loc.setNumberOptions(QLocale::DefaultNumberOptions); // keep the thousands separators
        // Whole numbers keep every digit, also beyond a double's precision.
        bool whole = false;
        // For example, 9007199254740993 has no exact double; read as a 64-bit integer it keeps its
        // last digit.
        const qlonglong n = text.trimmed().toLongLong(&whole);
        if (whole) return loc.toString(n);
        // A number too large for 64 bits comes here and is shown with the precision of a double.
        QString out = loc.toString(asFloat, 'f', 2);
        out.chop(1 + 2); // the decimal separator and "10"
        return out;
    }
    // Where the locale's decimal separator is not a point, the probe fails even for a good number;
    // a whole number is then returned trimmed, without thousands separators.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    Q_UNUSED(n);
    if (ok) {
        if (errorText) errorText->clear();
        return text.trimmed();
    }
    // What the printer sent, not how the conversion failed on it.
    if (errorText) *errorText = NotANumberText(text);
    return {};
}

QString NotANumberText(const QString& answer) {
    QString shown;
    // Makes control characters visible: a line feed in the answer is shown as \x0a.
    for (const QChar c : answer)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F
                     ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                     : QString(c);
    QString t = CurrentLangText("Lang_Port_NotANumber").trimmed();
    if (t.isEmpty()) t = QStringLiteral("the printer answered something that is not a number: \"{0}\"");
    // The answer goes in last and by plain replacement, so percent signs or a "{0}" inside it are
    // shown as they came.
    return t.replace(QStringLiteral("{0}"), shown);
}

QString CheckAsciiFileName(const QString& fileName) {
    // Refuses a space and any character above 255; characters from 128 to 255 pass. An accepted
    // name gives an empty text.
    for (QChar c : fileName)
        if (c == ' ' || c.unicode() > 255) return GetLangText(gLangFileName, gLangId, "msgASCIIFileName");
    return {};
}

void AcceptDigitsOnly(QLineEdit* edit, int maxLength) {
    edit->setMaxLength(maxLength);
    // The pattern also matches an empty text, so the field can be cleared. The edit is the
    // validator's parent and deletes it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

// ---- files ----

QString ReadIniText(const QString& file, const QString& section, const QString& key) {
    return IniFile::read(file, section, key);
}

bool CreateFileIfMissing(const QString& file, QString* error) {
    // A file that was already there counts as success too.
    return CreateMissingFile(file, {}, error) != FileReplaced::Failed;
}

QStringList LoadTextFileLines(const QString& file) {
    QFile f(file);
    // A file that cannot be opened gives the same empty list as an empty file, so callers cannot
    // tell the two apart.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // UTF-8 (as written); older files in the language's code page.
    QString text = IniFile::decodeText(f.readAll(), IniFile::EightBit::LanguageCodePage);
    text.replace("\r\n", "\n");
    QStringList lines = text.split('\n');
    // Drops just the empty piece after the final line break: "a\n\n" gives "a" and one empty line.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

bool WriteFileAtomically(const QString& file, const QByteArray& bytes, QString* error) {
    return ReplaceFileContents(file, bytes, error) != FileReplaced::Failed;
}

QString FileNotWrittenText(const QString& file, const QString& reason) {
    QString text = GetLangText(gLangFileName, gLangId, QStringLiteral("Lang_FileNotWritten"));
    // Before any language is known the box still says what happened.
    if (text.isEmpty())
        text = QStringLiteral(
            "The file \"%1\" could not be written. The change is lost when the program closes.");
    text = text.arg(file);
    // The reason is added after arg(), so a "%1" inside it is not taken for a placeholder.
    if (!reason.isEmpty()) text += "\n" + reason;
    return text;
}

QByteArray ReadFileBytes(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw LablynError("Cannot open file " + file + ": " + f.errorString());
    QByteArray out;
    char buf[1024];
    for (;;) {
        // A read returns 0 at the end and a negative value on failure; throwing there keeps a
        // partly read file from passing as complete.
        qint64 n = f.read(buf, sizeof buf);
        if (n < 0) throw LablynError("Cannot read file " + file + ": " + f.errorString());
        if (n == 0) break;
        out.append(buf, qsizetype(n));
    }
    return out;
}

// ---- combo boxes and common texts ----

bool TrySelectComboItemText(QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return true;
        }
    // Without a match the first entry is selected, or none in an empty box, so the selection can
    // change even when false is returned.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    return false;
}

void SelectComboItemText(QComboBox* combo, const QString& text) {
    TrySelectComboItemText(combo, text);
}

void SelectComboItemAfterColon(QComboBox* combo, const QString& text) {
    const QString want = text.toLower();
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        qsizetype c = item.indexOf(':');
        if (c < 0) continue;
        // Compares what follows the first colon, trimmed and without regard to case: "Port: COM1"
        // matches "com1". Entries without a colon are skipped.
        if (item.mid(c + 1).trimmed().toLower() == want) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

bool IsKnownLanguageId(const QString& id) {
    static const QStringList ids = {"2052", "1033", "1028", "1036", "1034",
                                    "1049", "1041", "1046", "1042", "1045"};
    return ids.contains(id);
}

namespace {
std::mutex gLangSourceGuard;
std::function<QString(const QString&)>& langSource() {
    // Created on first use, so a source can be registered before this unit's other static objects
    // exist.
    static std::function<QString(const QString&)> source;
    return source;
}
} // namespace

void SetLangTextSource(std::function<QString(const QString& key)> source) {
    std::lock_guard g(gLangSourceGuard);
    langSource() = std::move(source);
}

QString LangObjectText(const QString& key) {
    std::function<QString(const QString&)> source;
    {
        // The function is copied under the lock and called after its release, so a source that
        // itself calls SetLangTextSource does not block on this mutex.
        std::lock_guard g(gLangSourceGuard);
        source = langSource();
    }
    return source ? source(key) : QString();
}

QString GetLangText(const QString& file, const QString& section, const QString& key) {
    QString name = file;
    // With gLangId "1033", section "1033" of the index file is read from
    // "UtilityLanguage_1033.ini"; any other file or section, or an unlisted id, uses the given
    // file name.
    if (file == gLangFileName && section == gLangId && IsKnownLanguageId(gLangId))
        name = "UtilityLanguage_" + gLangId + ".ini";
    // Folder and name are joined directly, so gLangDir must end with a separator.
    return IniFile::read(gLangDir + name, section, key);
}

void LoadCommonMessages() {
    auto t = [](const char* key) { return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key)); };
    // These are copies of the texts, so this must run again after a language change.
    gMsgTitle = t("_MSG_Title_Message");
    gErrTitle = t("_MSG_Title_Error");
    gWarnTitle = t("_MSG_Title_Warn");
    gErrTexts.CreatePrinter = t("_Err_CreatePrinter");
    gErrTexts.OpenPort = t("_Err_OpenPort");
    gErrTexts.WriteData = t("_Err_WriteData");
    gErrTexts.ReadData = t("_Err_ReadData");
    gErrTexts.CheckSum = t("_Err_CheckSum");
    gErrTexts.InvalidNet = t("_Err_InvailedNetValue");
    gErrTexts.E_IC = t("_E_IC");
    gErrTexts.E_ITW = t("_E_ITW");
}

// ---- bytes and hexadecimal texts ----

QString ByteToHex2(int value) {
    // The mask keeps a negative value to two digits: -1 gives "FF", and 10 gives "0A".
    return QString::asprintf("%02X", value & 0xFF);
}

QString BytesToHexText(const QByteArray& bytes) {
    QStringList parts;
    for (char b : bytes)
        parts << ByteToHex2(uint8_t(b));
    return parts.join(' ');
}

void BytesToHexSpaced(const QByteArray& bytes, int count, QString& out) {
    // Appends to out without clearing it and leaves a blank after each byte, unlike
    // BytesToHexText. A count beyond the array stops at its end.
    for (int i = 0; i < count && i < bytes.size(); ++i)
        out += ByteToHex2(uint8_t(bytes[i])) + " ";
}

void AppendBytesHexSpaced(const QByteArray& bytes, QString& out) {
    BytesToHexSpaced(bytes, int(bytes.size()), out);
}

int32_t HexStrToInt(const QString& text) {
    // Every character must be a digit: no blanks or line breaks are trimmed
    // away; leading zeros are fine, a value beyond 32 bits is not.
    uint64_t v = 0;
    bool ok = !text.isEmpty();
    for (QChar c : text) {
        const int d = c >= '0' && c <= '9'   ? c.unicode() - '0'
                      : c >= 'A' && c <= 'F' ? c.unicode() - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c.unicode() - 'a' + 10
                                             : -1;
        if (d < 0 || v > 0xFFFFFFFu) {
            ok = false;
            break;
        }
        v = v * 16 + uint64_t(d);
    }
    if (!ok) throw LablynError("'" + text + "' is not a valid integer value");
    // Values with the top bit set come back negative: "FFFFFFFF" gives -1.
    return int32_t(uint32_t(v));
}

bool TryParseCommandBytes(const QString& text, QByteArray& out) {
    out.clear();
    QString t = text;
    // "0x1B,0x40" becomes "1B 40" and so two bytes. The prefix must be lower case: the X of "0X"
    // is no digit and makes the parse fail. A text without pieces succeeds with an empty out.
    t.remove("0x");
    t.replace("\r\n", " ");
    t.replace(',', ' ');
    const QStringList pieces = t.split(' ', Qt::SkipEmptyParts);
    for (const QString& p : pieces) {
        try {
            out.append(char(HexStrToInt(p) & 0xFF));
        } catch (const LablynError&) {
            out.clear();
            return false;
        }
    }
    return true;
}

// These helpers fix the code page by number, whatever language the program runs in.
QByteArray EncodeCp855(const QString& t) {
    return Codepage::encode(t, 855);
}
QByteArray EncodeCp866(const QString& t) {
    return Codepage::encode(t, 866);
}
QByteArray EncodeCp932(const QString& t) {
    return Codepage::encode(t, 932);
}
QByteArray EncodeCp1251(const QString& t) {
    return Codepage::encode(t, 1251);
}
QString DecodeCp855(const QByteArray& b) {
    return Codepage::decode(b, 855);
}
QString DecodeCp866(const QByteArray& b) {
    return Codepage::decode(b, 866);
}
QString DecodeCp932(const QByteArray& b) {
    return Codepage::decode(b, 932);
}
QString DecodeCp1251(const QByteArray& b) {
    return Codepage::decode(b, 1251);
}

QString EmptyFileText(const QString& path) {
    return CurrentLangText("Lang_Xfer_EmptyFile").replace("{0}", QDir::toNativeSeparators(path));
}

bool FileCanBeSent(const QString& path) {
    const QFileInfo info(path);
    // A folder is not a file either, so it gets the same box as a missing path.
    if (!info.isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_Err_FileNotExist"));
        return false;
    }
    // Nothing of an empty file would reach the printer, yet the transfer would end as if it had.
    if (info.size() == 0) {
        ShowBox(MsgIcon::Error, gErrTitle, EmptyFileText(path));
        return false;
    }
    return true;
}

QString CurrentLangText(const char* key) {
    return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
}
