/*
 * Provides the shared helper object behind gGlobalFunc: boxes, time, byte layout, URL coding and
 * version texts. CreateGlobalFunc must run before the pointer is used and FreeGlobalFunc sets it
 * back to null; repeating either call changes nothing. The object holds two colours taken when it
 * is created, which MakeReadOnlyEdit relies on, while the conversion methods work on their
 * arguments alone.
 */
#include "core/mdlGlobalFunc.h"

#include "core/Notifier.h"
#include "core/mdlFunction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPalette>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>

TGlobalFunc* gGlobalFunc = nullptr;

void CreateGlobalFunc() {
    if (!gGlobalFunc) gGlobalFunc = new TGlobalFunc;
}

void FreeGlobalFunc() {
    TGlobalFunc* p = gGlobalFunc;
    // The pointer is cleared before the delete, so it never refers to a destroyed object.
    gGlobalFunc = nullptr;
    delete p;
}

TGlobalFunc::TGlobalFunc() {
    // Without an application object a default palette is used. The colours are read once and do
    // not follow a later theme change.
    QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    WindowColor = pal.color(QPalette::Window);
    ButtonFaceColor = pal.color(QPalette::Button);
}

void TGlobalFunc::ShowInfo(const QString& text) {
    ShowBox(MsgIcon::Information, "Info", text);
}

bool TGlobalFunc::AskWarn(const QString& text) {
    return AskOkCancelBox("Warn", text, true, true);
}

void TGlobalFunc::MakeReadOnlyEdit(QLineEdit* edit) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, ButtonFaceColor);
    edit->setPalette(p);
    edit->setReadOnly(true);
}

QDateTime TGlobalFunc::GetNow() const {
    return QDateTime::currentDateTime();
}

QString TGlobalFunc::GetLocalAppData() const {
    // The environment variable wins wherever it is set and not empty.
    QString v = qEnvironmentVariable("LOCALAPPDATA");
    if (!v.isEmpty()) return v;
    // The per-user data folder of this platform.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QDateTime TGlobalFunc::LocalTimeToUtc(const QDateTime& local, int* biasMinutes) const {
    // The real offset of that moment, daylight saving included.
    QDateTime l = local;
    // setTimeZone keeps the clock reading and changes only the zone, so whatever zone the argument
    // carried, its date and time are taken as local.
    l.setTimeZone(QTimeZone::systemTimeZone());
    int offsetSecs = l.offsetFromUtc();
    // Two hours ahead of UTC is an offset of 7200 seconds and gives a bias of -120.
    if (biasMinutes) *biasMinutes = -offsetSecs / 60;
    return l.toUTC();
}

void TGlobalFunc::PutInt32LE(uint32_t value, QByteArray& buffer, int position) {
    // Grows the buffer when needed and never shortens it; position must not be negative.
    if (buffer.size() < position + 4) buffer.resize(position + 4);
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        buffer[position + i] = char((value >> (8 * i)) & 0xFF);
}

void TGlobalFunc::PutInt16LE(uint16_t value, QByteArray& buffer, int position) {
    if (buffer.size() < position + 2) buffer.resize(position + 2);
    buffer[position] = char(value & 0xFF);
    buffer[position + 1] = char(value >> 8);
}

QString TGlobalFunc::UrlEncodeUtf8(const QString& text, QString* errorText) const {
    if (errorText) errorText->clear();
    static const QByteArray keep = "!$'()*-.@_";
    QString out;
    for (char c : text.toUtf8()) {
        uint8_t b = uint8_t(c);
        // Works on UTF-8 bytes, so "é" becomes "%C3%A9". A plus sign is not in the kept set and
        // becomes "%2B", which keeps it apart from the "+" written for a blank.
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || keep.contains(c))
            out += QChar(b);
        else if (b == ' ')
            out += '+';
        else
            out += QString::asprintf("%%%02X", b);
    }
    return out;
}

QString TGlobalFunc::UrlDecodeUtf8(const QString& text, QString* errorText) const {
    if (errorText) errorText->clear();
    auto hexVal = [](QChar c) -> int {
        if (c >= '0' && c <= '9') return c.unicode() - '0';
        if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
        return -1;
    };
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == '%') {
            // A doubled percent sign is accepted as one literal "%", so "100%%" gives "100%".
            if (i + 1 < text.size() && text[i + 1] == '%') {
                bytes += '%';
                ++i;
                continue;
            }
            if (i + 2 >= text.size() || hexVal(text[i + 1]) < 0 || hexVal(text[i + 2]) < 0) {
                // The position counts from 1: "ab%G1" reports 3. The input is returned unchanged,
                // never half decoded.
                if (errorText) *errorText = "Invalid URL encoding at position " + QString::number(i + 1);
                return text;
            }
            bytes += char(hexVal(text[i + 1]) * 16 + hexVal(text[i + 2]));
            i += 2;
        } else if (c == '+') {
            bytes += ' ';
        } else {
            bytes += char(c.unicode() & 0xFF);
        }
    }
    // Decoding waits until all bytes are collected, because one character can span several
    // escapes.
    QStringDecoder d(QStringDecoder::Utf8);
    QString out = d.decode(bytes);
    if (d.hasError()) {
        if (errorText) *errorText = QStringLiteral("Invalid UTF-8 in URL text");
        return text;
    }
    return out;
}

QString TGlobalFunc::ExtractVersionDigits(const QString& text) const {
    QString result;
    bool started = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (!started) {
            // A V counts only before a digit or a point, so the v in "Driver V1.2.3b" is passed
            // over and the result is "1.2.3". Without such a V the result is empty.
            if ((c == 'V' || c == 'v') && i + 1 < text.size() &&
                (text[i + 1].isDigit() || text[i + 1] == '.'))
                started = true;
            continue;
        }
        if (c >= '0' && c <= '9') {
            result += c;
        } else if (c == '.') {
            // A point is kept only after a digit and before another: "V1..2" gives "1.2" and "V.5"
            // gives "5".
            if (!result.isEmpty() && !result.endsWith('.') && i + 1 < text.size() && text[i + 1] >= '0' &&
                text[i + 1] <= '9')
                result += c;
        } else {
            break;
        }
    }
    while (result.startsWith('.'))
        result.remove(0, 1);
    while (result.endsWith('.'))
        result.chop(1);
    return result;
}

int TGlobalFunc::CompareVersions(const QString& a, const QString& b) const {
    auto parts = [](QString s) {
        // Line breaks separate parts like points do, and empty parts are dropped, so "1..2" equals
        // "1.2".
        s.replace("\r\n", ".");
        s.replace('\n', '.');
        s.replace('\r', '.');
        return s.split('.', Qt::SkipEmptyParts);
    };
    QStringList pa = parts(a), pb = parts(b);
    // Missing parts count as 0 at the end: 1.3 is newer than 1.2.10.
    while (pa.size() < pb.size())
        pa << "0";
    while (pb.size() < pa.size())
        pb << "0";
    // A part's number is its first run of digits (any length, leading zeros
    // dropped), its letters what follows that run; a part without digits is 0
    // followed by its text.
    struct Part {
        QString digits, letters;
    };
    auto split = [](const QString& text) {
        const QString s = text.trimmed();
        Part p;
        qsizetype from = 0;
        // Text before the first digit is skipped and takes no part in the comparison: "B12c"
        // counts as 12 followed by "c".
        while (from < s.size() && !s[from].isDigit())
            ++from;
        if (from == s.size()) {
            p.letters = s;
            return p;
        }
        qsizetype to = from;
        while (to < s.size() && s[to].isDigit())
            ++to;
        p.digits = s.mid(from, to - from);
        // Zeros must go before lengths are compared: "007" becomes "7", and a plain zero becomes
        // empty, shorter than any other number.
        while (p.digits.startsWith('0'))
            p.digits.remove(0, 1);
        p.letters = s.mid(to);
        return p;
    };
    for (qsizetype i = 0; i < pa.size(); ++i) {
        const Part x = split(pa[i]), y = split(pb[i]);
        // Without leading zeros the longer run is the larger number, so 10 beats 9; equal lengths
        // compare correctly as text. No conversion to an integer means no overflow.
        if (x.digits.size() != y.digits.size()) return x.digits.size() > y.digits.size() ? 1 : -1;
        if (const int c = x.digits.compare(y.digits); c != 0) return c > 0 ? 1 : -1;
        // Letters decide only between equal numbers, and having some beats having none.
        if (const int c = x.letters.compare(y.letters, Qt::CaseInsensitive); c != 0) return c > 0 ? 1 : -1;
    }
    return 0;
}
