#pragma once
// What a page writer sends, as a list of frames decided before the port is
// touched, and the one sender that puts them on the open port and reports
// each field it could not write.
#include "printer/WireValue.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class WriteTally;

struct WireOp {
    enum class Kind { SetVal, SetKey, SetKeyText, SetKeyBytes, Do, Call, Refused };
    Kind kind = Kind::SetVal;
    QString caption;  // label caption of the field, for the report
    QByteArray word;  // SetVal: the bare word (or a device-object word, quoted); Do: the quoted word
    QString text;     // SetVal: the value
    QByteArray bytes; // SetKeyBytes: the value bytes in wire order
    std::function<bool()> call; // Call: a setter of the device object; false: not written
    bool lower = true;
    uint16_t id = 0; // SetKey
    int width = 1;
    int64_t number = 0;
    uint8_t access = 1;
    bool outsideCodePage = false; // Refused: the text holds letters the language's code page lacks
};
using WirePlan = std::vector<WireOp>;

// Text values are checked against the language's code page: a text it cannot
// hold is planned as refused (never sent with "?" in place of its letters).
// Appends "setval" of a word (the value lower-cased by the sender unless told not to).
void PlanSetVal(WirePlan& plan, const QString& caption, const char* word, const QString& value,
                bool lower = true);
// Appends a "setkey" of the value as the field takes it, or the field as refused.
void PlanSetKey(WirePlan& plan, const QString& caption, uint16_t id, const WireField& field,
                const QString& value, uint8_t access);
// Appends a text "setkey" of `length` bytes, the text as it is (case kept).
void PlanSetKeyText(WirePlan& plan, const QString& caption, uint16_t id, const QString& text, int length,
                    uint8_t access);
// Appends a "setkey" of raw bytes (addresses), sent as they are.
void PlanSetKeyBytes(WirePlan& plan, const QString& caption, uint16_t id, const QByteArray& bytes,
                     uint8_t access);
// Appends a field whose value cannot be sent.
void PlanRefused(WirePlan& plan, const QString& caption);
// Appends "do" of a word as the printer takes it, quotes included.
void PlanDo(WirePlan& plan, const QByteArray& quotedWord, const QString& caption = {});

// The caption of the first field whose text the language's code page cannot
// hold; empty when there is none.
QString FirstOutsideCodePage(const WirePlan& plan);

// Sends the plan in order on the port the caller holds open. A refused value
// is reported and the rest goes on; a failed send is reported and ends it.
void SendWirePlan(const WirePlan& plan, WriteTally& tally);
