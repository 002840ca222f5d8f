/*
 * Translates between the program's values and the bytes that screen files need on the wire.
 * ScreenKindOf picks a kind, and WordsOf gives the command words from which the announcement,
 * start and end builders make their texts. ScreenStatus is the one part with state: it is fed
 * record by record and tells after each whether the installation goes on, is done or has failed.
 * For a logo, ParsePngHead supplies the size and transparency that BuildLogoImage writes.
 */
#include "transfer/ScreenFileFormats.h"

#include "core/Codepage.h"
#include "core/XferPackets.h"
#include "printer/PrtCmd.h"

namespace {

// The caller makes sure that four bytes exist from `at` on. The cast to uint8_t keeps bytes of
// 0x80 and more from being sign-extended. The bytes 00 04 00 00 give 1024.
uint32_t le32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
uint32_t be32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
void putLe16(QByteArray& b, int at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
QByteArray quoted(const QByteArray& text) {
    return "\"" + text + "\"";
}

} // namespace

// The type counts only when the entry is neither 1 nor 2; an unknown type ends as display
// firmware.
ScreenKind ScreenKindOf(int entry, int type) {
    if (entry == 1) return ScreenKind::Logo;
    if (entry == 2) return ScreenKind::RfidFirmware;
    if (type == 1) return ScreenKind::DisplayResources;
    if (type == 2) return ScreenKind::LabellerFirmware;
    return ScreenKind::DisplayFirmware;
}

const ScreenKindWords& WordsOf(ScreenKind kind) {
    // Indexed by the value of ScreenKind, so the rows must stay in the order of the enum. The
    // quotes inside an endGen1 text part its two words.
    static const ScreenKindWords words[] = {
        {"lcd_firmfile", "lcd_firmware", "lcd_update\" \"lcd_firmfile", "lcd_firmware", "cmbDFUType_Item2"},
        {"lcd_resources", "lcd_resources", "lcd_update\" \"lcd_resources", "lcd_resources",
         "cmbDFUType_Item3"},
        {"lcd_logo", "lcd_logo_download", "lcd_update\" \"lcd_logo", "update_lcd_logo", "cmbDFUType_Item4"},
        // The labeller firmware ends as the display resources do in generation 1.
        {"", "labeller_firmware", "lcd_update\" \"lcd_resources", "labeller_firmware", "cmbDFUType_Item5"},
        {"rfid_firmware", nullptr, "rfid_update\" \"rfid_firmware", "update_lcd_logo", "cmbDFUType_Item4"},
    };
    return words[int(kind)];
}

QString ScreenTextRefusal(const QString& text, int codePage) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ',' || u == '"' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return QString(c);
    }
    const QString lost = Codepage::lacking(text, codePage);
    if (lost.isEmpty()) return {};
    // A character beyond U+FFFF takes two UTF-16 units; half of it could not be shown.
    return lost.left(lost.front().isHighSurrogate() ? 2 : 1);
}

QString ScreenAnnouncement(ScreenKind kind, qint64 size, const QString& name, const QString& id) {
    const QString type = QString::fromLatin1(WordsOf(kind).announceType);
    return BuildFileInfoAnnouncement(size, type, name, kind == ScreenKind::Logo ? id : QString());
}

QByteArray BuildScreenStart(ScreenKind kind, const QByteArray& name, qint64 size, const QByteArray& id,
                            bool logoDownloadList) {
    const QByteArray sizeText = QByteArray::number(size);
    // Must come before the general case below, which would read the null startKind of this kind.
    if (kind == ScreenKind::RfidFirmware) return {};
    if (kind == ScreenKind::Logo) {
        // With id "A" and size 2080 the raw text after the frame is "A,2080,"; the other form puts
        // both into the frame as quoted words.
        if (logoDownloadList)
            return BuildDo3(CmdWord("download"), CmdWord("lcd_logo_download"), id) + id + "," + sizeText +
                   ",";
        return BuildDo3(CmdWord("lcd_logo_download"), quoted(id), sizeText);
    }
    return BuildDo3(CmdWord("download"), CmdWord(WordsOf(kind).startKind), name) + name + "," + sizeText +
           ",";
}

QByteArray BuildScreenEnd(ScreenKind kind, bool generation1) {
    const ScreenKindWords& w = WordsOf(kind);
    return BuildDo(CmdWord(generation1 ? w.endGen1 : w.endGen2));
}

// ---- installation status ----

ScreenStatus::ScreenStatus(bool generation1, qint64 fileSize) : m_gen1(generation1), m_fileSize(fileSize) {}

ScreenStatus::Step ScreenStatus::Take(const QByteArray& record) {
    ++m_records;
    if (m_gen1) {
        // The record must hold at least 9 bytes here. An error returns before the value is read,
        // so Value() keeps the last good figure.
        m_error = uint8_t(record[8]);
        if (m_error > 1) return Step::Error;
        // Rounded up to whole KB: a file of 2500 bytes makes 3. A value of 3 with error byte 1 is
        // still progress; both conditions must hold for the end.
        m_total = (m_fileSize + 1023) / 1024;
        m_value = le32(record, 4);
        return m_value >= m_total && m_error == 0 ? Step::Done : Step::Progress;
    }
    const qint64 v = le32(record, 0);
    // The first record is never the end, even when its total is 0; the next one then finishes at
    // once.
    if (m_records == 1) {
        m_total = v;
        return Step::Progress;
    }
    m_value = v;
    return m_value >= m_total ? Step::Done : Step::Progress;
}

// ---- the display logo ----

PngHead ParsePngHead(const QByteArray& first32) {
    PngHead h;
    const QByteArray head = first32.left(32);
    // In a PNG the name stands at byte 12, after the 8-byte signature and the 4-byte chunk length.
    // Width is then at 16, height at 20 and the colour type at 25.
    const int at = head.indexOf("IHDR", 12);
    // Width and height are the 8 bytes after the chunk's name; both must be in the head.
    if (at < 0 || at + 12 > head.size()) return h;
    h.width = be32(head, at + 4);
    h.height = be32(head, at + 8);
    // A head cut before the colour type still counts as read, with no transparency.
    if (at + 13 < head.size()) {
        const uint8_t colourType = uint8_t(head[at + 13]);
        h.transparency = colourType == 4 || colourType == 6;
    }
    h.ok = true;
    return h;
}

QByteArray BuildLogoImage(const QImage& picture, const PngHead& head) {
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    // The zero fill supplies the unused header bytes and the black dots outside the picture. A
    // size of 320 x 240 makes 153632 bytes.
    QByteArray out(int(LogoImageLength(head.width, head.height)), '\0');
    putLe16(out, 0, head.width);
    putLe16(out, 2, head.height);
    putLe16(out, 4, 2 * head.width);
    out[6] = char(16);
    out[24] = char(head.transparency ? 1 : 0);
    int at = kLogoHeadSize;
    for (uint32_t x = 0; x < head.width; ++x) {
        // `at` moves on in the loop head, so a skipped dot still takes its two bytes and later
        // dots keep their place.
        for (uint32_t y = 0; y < head.height; ++y, at += 2) {
            if (int(x) >= img.width() || int(y) >= img.height()) continue;
            const QRgb p = img.pixel(int(x), int(y));
            // Keeps the upper 5, 6 and 5 bits: red 255, green 128, blue 0 gives 63488 + 1024 =
            // 0xFC00, stored as 00 FC.
            const uint32_t v = ((uint32_t(qRed(p)) >> 3) << 11) | ((uint32_t(qGreen(p)) >> 2) << 5) |
                               (uint32_t(qBlue(p)) >> 3);
            putLe16(out, at, v);
        }
    }
    return out;
}
