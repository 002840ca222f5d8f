#pragma once
// Pure parts of the printer panel's reads: the status bits and their texts,
// and the counter and mileage formatting.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// What decides the status list.
struct StatusFacts {
    int generation = 2;       // ProtocolGen
    bool listC = false;       // FTNNo_ZdzccdType1 or the legacy-text list
    bool reportBit20 = false; // the status-bit-20 list (generation 1 only)
};

// Language keys of the reported conditions, in bit order. Bits are active-low;
// only bits 0 to 31 of the bytes that came count (byte 4 is never examined).
QStringList PrinterStatusKeys(const QByteArray& bytes, const StatusFacts& facts);

// The status text: the conditions' texts joined by CR LF (none after the
// last); "PState0" when the answer reports none. An incomplete answer (fewer
// than 5 bytes, none included) gives the read-error text alone.
QString DecodePrinterStatus(const QByteArray& bytes, const StatusFacts& facts,
                            const std::function<QString(const QString&)>& textOf, const QString& readError);

// "0.00" in the C locale (halves away from zero, as the printer panel always showed them).
QString FormatFloat00(double v);
// Count formatting: below 1000 every "." becomes ","; otherwise the whole
// number. False (shown untouched) when the text is no finite number a 64-bit
// counter holds: the answer is then a read failure.
bool FormatCount(const QString& text, QString& shown);

struct MileageFacts {
    bool generation1 = false; // ProtocolGen 1 and not a legacy-text model
    bool unitMm = true;       // settings unit "mm"
    bool altCounter = false;  // the alternative-counter model
};
// The mileage answer as shown; false when the answer is not a number a
// 64-bit counter holds.
bool FormatMileage(const QString& answer, const MileageFacts& facts, QString& shown);
