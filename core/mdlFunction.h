#pragma once
// Plain helper functions used by every subsystem: texts and lists, INI and
// text files, combo boxes, hexadecimal and byte texts, code pages, checksums.
// The debug-mode tests and log writers live in DebugLog.h.
#include "core/Checksums.h"
#include "core/DebugLog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;

// Texts and lists
QStringList SplitToList(const QString& text, const QString& delimiter);
bool ListContains(const QString& item, const QString& commaList);
bool ListContainsEx(const QString& item, const QString& commaList, QString* listCopy, QString* itemCopy);
QString PadLeftZeros(const QString& text, int width);
QString PadRightWith(const QString& text, int width, const QString& pad);
QString TrimNulChars(const QString& text);
QString ListBoxItemsText(const QListWidget* list, const QString& separator);
double ValFloat(const QString& text); // 0 when the text is not a number
// errorText: empty, or (the text not being a number) NotANumberText of it.
QString FormatIntText(const QString& text, QString* errorText);
// "the printer answered something that is not a number", with the answer as
// it came (control characters as \xNN), in the user's language.
QString NotANumberText(const QString& answer);
QString CheckAsciiFileName(const QString& fileName);
bool IsPrintableKey(QChar key);
// Number edits: only digits go in, typed or pasted (a paste holding any other
// character is refused whole and the edit stays as it was); backspace,
// delete and Enter keep working.
void AcceptDigitsOnly(QLineEdit* edit, int maxLength = 9);
// Small passers and setters (the setters clear out-arguments).
inline int PassInt(int value) {
    return value;
}
inline int PassInt2(int value) {
    return value;
}
inline void TraceNoOp(const QString&) {}
inline void TraceCall(const QString&) {}
inline void AssignStr(QString& target, const QString& value) {
    target = value;
}
inline void StoreInt(int32_t& target, int32_t value) {
    target = value;
}
inline void StoreByte(uint8_t& target, uint8_t value) {
    target = value;
}

// Files and INI files (every INI access goes through IniFile)
QString ReadIniText(const QString& file, const QString& section, const QString& key);
inline QString ReadIniValue(const QString& f, const QString& s, const QString& k) {
    return ReadIniText(f, s, k);
}
bool WriteIniText(const QString& file, const QString& section, const QString& key, const QString& value);
inline bool WriteIniValue(const QString& f, const QString& s, const QString& k, const QString& v) {
    return WriteIniText(f, s, k, v);
}
bool WriteAppIniText(const QString& fileName, const QString& section, const QString& key,
                     const QString& value);
bool IniKeyExists(const QString& file, const QString& section, const QString& key);
// Creates the file, empty, through the checked writer; a file that is there stays as it is.
bool CreateFileIfMissing(const QString& file, QString* error = nullptr);
QStringList LoadTextFileLines(const QString& file);
bool WriteTextFile(const QString& file, const QString& line);
bool AppendUniqueLine(const QString& file, const QString& line);
QByteArray ReadFileBytes(const QString& file); // throws LablynError on an I/O failure
// Writes the whole file atomically (a complete new file, flushed to disk, then
// renamed over the old one). A file that already holds the bytes is left
// alone; on a failure the old file stays and error says why.
bool WriteFileAtomically(const QString& file, const QByteArray& bytes, QString* error = nullptr);
// The box text for a file that could not be written, with the reason when known.
QString FileNotWrittenText(const QString& file, const QString& reason);
// What a file that holds no byte is told with: it names the file.
QString EmptyFileText(const QString& path);
// A file about to go to the printer: a missing one gets the "_Err_FileNotExist"
// box, an empty one the EmptyFileText box. True when it may go.
bool FileCanBeSent(const QString& path);

// Combo boxes and common texts
void SelectComboItemText(QComboBox* combo, const QString& text);
bool TrySelectComboItemText(QComboBox* combo, const QString& text);
void SelectComboItemAfterColon(QComboBox* combo, const QString& text);
void FillLanguageCombo(QComboBox* combo, const QString& commaList);
// Program-wide language read: file in gLangDir; the current language's section
// of the index file is read from "UtilityLanguage_<id>.ini". Empty when missing.
QString GetLangText(const QString& file, const QString& section, const QString& key);
// The text of a key in the current language file and language.
QString CurrentLangText(const char* key);
// The text of a key as the language object holds it. The application state
// registers the look-up; empty without one or when the object has no text.
void SetLangTextSource(std::function<QString(const QString& key)> source);
QString LangObjectText(const QString& key);
bool IsKnownLanguageId(const QString& id);
void LoadCommonMessages();

// Bytes, hexadecimal texts and 8-bit texts (digits are capitals)
QString BytesToHexText(const QByteArray& bytes);
void BytesToHexSpaced(const QByteArray& bytes, int count, QString& out);
void AppendBytesHexSpaced(const QByteArray& bytes, QString& out);
void AppendBytesHex(const QByteArray& bytes, int count, QString& out);
void TextToHexSpaced(const QString& text, QString& out);
void BytesToTextUntilCtl(const QByteArray& bytes, QString& out);
QString ByteToHex2(int value);
int32_t HexStrToInt(const QString& text); // throws LablynError when not hexadecimal
uint32_t HexTextToInt(const QString& text);
// Empty result (nothing to send) after the error box when a piece is not hexadecimal.
QByteArray ParseCommandBytes(const QString& text);
// The same without the box: false when a piece is not hexadecimal (out is then empty).
bool TryParseCommandBytes(const QString& text, QByteArray& out);
bool CopyTextToBuffer(const QString& text, QByteArray& buffer);
void TextToFixedBytes(const QByteArray& ansi, QByteArray& buffer);
QString BufferToText(const QByteArray& buffer, int count);
QByteArray BytesToAnsiText(const QByteArray& bytes);
QByteArray AnsiToBytes(const QByteArray& ansi);
QByteArray TextToAnsi(const QString& text);
QString AnsiToText(const QByteArray& ansi);

// Code pages
QByteArray EncodeCp855(const QString& text);
QByteArray EncodeCp866(const QString& text);
QByteArray EncodeCp932(const QString& text);
QByteArray EncodeCp1251(const QString& text);
QString DecodeCp855(const QByteArray& bytes);
QString DecodeCp866(const QByteArray& bytes);
QString DecodeCp932(const QByteArray& bytes);
QString DecodeCp1251(const QByteArray& bytes);
QByteArray AnsiToUtf8Bytes(const QByteArray& ansi);
QByteArray DecodeUtf8Bytes(const QByteArray& utf8);
