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
QString TrimNulChars(const QString& text);
// errorText: empty, or (the text not being a number) NotANumberText of it.
QString FormatIntText(const QString& text, QString* errorText);
// "the printer answered something that is not a number", with the answer as
// it came (control characters as \xNN), in the user's language.
QString NotANumberText(const QString& answer);
QString CheckAsciiFileName(const QString& fileName);
// Number edits: only digits go in, typed or pasted (a paste holding any other
// character is refused whole and the edit stays as it was); backspace,
// delete and Enter keep working.
void AcceptDigitsOnly(QLineEdit* edit, int maxLength = 9);
inline void TraceNoOp(const QString&) {}

// Files and INI files (every INI access goes through IniFile)
QString ReadIniText(const QString& file, const QString& section, const QString& key);
// Creates the file, empty, through the checked writer; a file that is there stays as it is.
bool CreateFileIfMissing(const QString& file, QString* error = nullptr);
QStringList LoadTextFileLines(const QString& file);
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
QString ByteToHex2(int value);
int32_t HexStrToInt(const QString& text); // throws LablynError when not hexadecimal
// The same without the box: false when a piece is not hexadecimal (out is then empty).
bool TryParseCommandBytes(const QString& text, QByteArray& out);

// Code pages
QByteArray EncodeCp855(const QString& text);
QByteArray EncodeCp866(const QString& text);
QByteArray EncodeCp932(const QString& text);
QByteArray EncodeCp1251(const QString& text);
QString DecodeCp855(const QByteArray& bytes);
QString DecodeCp866(const QByteArray& bytes);
QString DecodeCp932(const QByteArray& bytes);
QString DecodeCp1251(const QByteArray& bytes);
