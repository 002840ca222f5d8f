#pragma once
// Wire formats of the screen files (display firmware and resources, labeller
// firmware, display logo, RFID firmware): the starts and end commands of each
// kind, the printer's installation status records, and the display logo in
// the printer's own 16-bit picture format. Pure functions.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

enum class ScreenKind {
    DisplayFirmware = 0,
    DisplayResources = 1,
    Logo = 2,
    LabellerFirmware = 3,
    RfidFirmware = 4
};

// The kind chosen by the group's two lists: entry 0 with the type (0 display
// firmware, 1 display resources, 2 labeller firmware), entry 1 the logo,
// entry 2 the RFID firmware.
ScreenKind ScreenKindOf(int entry, int type);

// What each kind sends.
struct ScreenKindWords {
    const char* announceType; // generation 1: the announcement's type ("" = the length only)
    const char* startKind;    // generation 2: do "download" <startKind> NAME (nullptr: no start command)
    const char* endGen1;      // generation 1: the end command's two words
    const char* endGen2;      // generation 2: the end of phase 1
    const char* finishKey;    // generation 2: the message of the finish at once
};
const ScreenKindWords& WordsOf(ScreenKind kind);

// The name, id and size texts go into quoted words and the raw "NAME,SIZE,"
// text: a comma, a double quote, a control character or a character the
// code page lacks would change what the printer reads. Empty when the text
// is fit, else the first offending character.
QString ScreenTextRefusal(const QString& text, int codePage);

// Generation-1 announcement: "len:<size>;type:<type>;name:<name>;" (+ "id:<id>;"
// for the logo); the labeller firmware carries the length only.
QString ScreenAnnouncement(ScreenKind kind, qint64 size, const QString& name, const QString& id);

// Generation-2 start: the do frame and, where the kind has one, the raw text
// right after it. Display firmware, resources and labeller firmware: do
// "download" <kind> "NAME" + "NAME,SIZE,"; the logo of a logo-download model:
// do "download" "lcd_logo_download" "ID" + "ID,SIZE,"; another logo: do
// "lcd_logo_download" "ID" "SIZE". Empty for the RFID firmware (no start).
// `name` and `id` are in the ANSI code page.
QByteArray BuildScreenStart(ScreenKind kind, const QByteArray& name, qint64 size, const QByteArray& id,
                            bool logoDownloadList);

// The end command of phase 1 as a whole do frame: generation 1 its two words,
// generation 2 (and the dialog) the single word.
QByteArray BuildScreenEnd(ScreenKind kind, bool generation1);

// The installation status that the printer reports after the end command.
// Generation 1: 12-byte records, the value in bytes 4-7 (KB installed), byte
// 8 = 0 done, 1 still working, more an error; the total is the file's size in
// KB. Generation 2: 5-byte records (a record of 4 is taken too), the first
// one carries the total, the later ones the value, all in bytes 0-3.
class ScreenStatus {
public:
    enum class Step { Progress, Done, Error };
    ScreenStatus(bool generation1, qint64 fileSize);

    int RecordSize() const { return m_gen1 ? 12 : 5; }
    int ShortestRecord() const { return m_gen1 ? 12 : 4; }
    // One whole record.
    Step Take(const QByteArray& record);

    bool First() const { return m_records == 1; } // the record just taken was the first
    bool ShowsValue() const { return m_gen1 || m_records > 1; }
    qint64 Value() const { return m_value; }
    qint64 Total() const { return m_total; }
    int ErrorByte() const { return m_error; }

private:
    bool m_gen1;
    qint64 m_fileSize;
    int m_records = 0;
    qint64 m_value = 0, m_total = 0;
    int m_error = 0;
};

// The header of a PNG file (its first 32 bytes): width and height from the
// IHDR chunk, looked for from byte 12 on, and whether its colour type
// (4 or 6) carries a transparency channel. ok false when no IHDR is there.
struct PngHead {
    bool ok = false;
    uint32_t width = 0, height = 0;
    bool transparency = false;
};
PngHead ParsePngHead(const QByteArray& first32);

// The logo as the printer stores it: W, H, 2W (16-bit LE), 16, 17 zeros, the
// transparency byte, 7 zeros, then the dots column by column as RGB565 (LE).
// W and H come from the header; dots outside the picture are black.
inline constexpr int kLogoHeadSize = 32;
QByteArray BuildLogoImage(const QImage& picture, const PngHead& head);
inline qint64 LogoImageLength(uint32_t width, uint32_t height) {
    return qint64(width) * height * 2 + kLogoHeadSize;
}

// The largest logo a display takes.
inline constexpr int kLogoMaxWidth = 320;
inline constexpr int kLogoMaxHeight = 240;
