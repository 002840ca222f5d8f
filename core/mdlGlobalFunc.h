#pragma once
// The helper object: message boxes, text and byte helpers, URL coding, versions.
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLineEdit;

class TGlobalFunc {
public:
    TGlobalFunc();

    void ShowInfo(const QString& text);
    bool AskWarn(const QString& text);
    void MakeReadOnlyEdit(QLineEdit* edit);
    QDateTime GetNow() const;
    QString GetLocalAppData() const;
    // UTC time of a local time and the offset used (minutes, local = UTC - bias).
    QDateTime LocalTimeToUtc(const QDateTime& local, int* biasMinutes) const;
    static void PutInt32LE(uint32_t value, QByteArray& buffer, int position);
    static void PutInt16LE(uint16_t value, QByteArray& buffer, int position);
    QString UrlEncodeUtf8(const QString& text, QString* errorText) const;
    QString UrlDecodeUtf8(const QString& text, QString* errorText) const;
    QString ExtractVersionDigits(const QString& text) const;
    // 1 when a is newer, -1 when older, 0 when the same: part by part ("."),
    // each by its number and then by the letters after it ("1.00.50T" is newer
    // than "1.00.48T", "1.00.48a" than "1.00.48"); missing parts count as 0.
    int CompareVersions(const QString& a, const QString& b) const;
    void TraceNoOp(const QString&) const {}

    QColor WindowColor;
    QColor ButtonFaceColor;
};

extern TGlobalFunc* gGlobalFunc;
void CreateGlobalFunc();
void FreeGlobalFunc();
