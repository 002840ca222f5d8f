#pragma once
// The production-line test sequence without its window: 32 test items, one
// request and one reply each, compared with the operator's limits; a failed
// item asks whether to test it again, items that need a human ask the
// operator. The run ends at the first item that finally fails.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

// What the run needs of its window. The window's dialogs answer the questions.
class MesOperator {
public:
    // Answers of the dialogs; Aborted when the run was stopped meanwhile.
    enum Answer { Aborted = 0, Pass = 1, Retry = 2, Ng = 3 };
    virtual ~MesOperator() = default;
    // A line of the result log (empty: a blank line).
    virtual void AppendLine(const QString& line) = 0;
    // A failed item: Retry or Ng (a dialog closed otherwise counts as Retry).
    virtual int AskRetry(const QString& text) = 0;
    // An item the operator judges: Pass, Retry or Ng.
    virtual int AskOperator(const QString& text) = 0;
    // Cancel was pressed or the window closes: the run stops before the next item.
    virtual bool Cancelled() const = 0;
};

// Comparison kinds of the value items.
enum MesCompareKind { MesRange = 0, MesGreater = 1, MesLess = 2, MesEqual = 3, MesNotEqual = 4 };
bool MesCompare(int kind, uint32_t value, uint32_t maximum, uint32_t minOrReference);

// Digits only and within 32 bits give the value; anything else the default.
uint32_t MesParseUInt32(const QString& text, uint32_t def = 0);
QByteArray MesUInt32ToBytes(uint32_t value); // 4 bytes, little-endian
// The device id as it goes out: UTF-8, at most 16 bytes, never cut inside a character.
QByteArray MesDeviceIdPayload(const QString& id);

class MesRun {
public:
    enum class Outcome { NotOpened, Passed, Failed, Cancelled };
    static constexpr uint16_t kDeviceIdCode = 237;

    // texts: the station's texts by key (gMesTexts); limits: the limit edits' texts by file key.
    MesRun(MesOperator& op, QHash<QString, QString> texts, QHash<QString, QString> limits);

    // Opens the current port, runs the stages in order until one fails, closes
    // the port and ends the log with the finish line (not when the port did not open).
    Outcome Run();

    // Items (true: passed). Names are the item names in the current language.
    bool TestBoolItem(const QString& name, uint16_t code);
    bool TestIntItem(const QString& name, uint16_t code, uint32_t maximum, int kind, uint32_t minOrReference);
    bool TestRangeItem(const QString& name, uint16_t code, uint32_t minimum, uint32_t maximum);
    bool TestEqualItem(const QString& name, uint16_t code, uint32_t reference);
    bool TestNotEqualItem(const QString& name, uint16_t code, uint32_t reference);
    bool TestTextItem(const QString& name, uint16_t code, const QString& text);
    bool TestFontCrcItem(const QString& name, uint16_t code, const QString& crcText,
                         const QString& lengthText, const QString& startText);
    bool TestOperatorItem(const QString& name, uint16_t code);

    // Stages in sequence order; each true when all its items passed.
    bool RunDeviceIdStage();
    bool RunPowerStage();
    bool RunInterfaceStage();
    bool RunSensorStage();
    bool RunCrcStage();
    bool RunFontCrcStage();
    bool RunButtonStage();
    bool RunOperatorStage();

private:
    struct Reply {
        QByteArray bytes;
        bool linkFailed = false; // the request did not go out, or the port failed meanwhile
    };
    Reply exchange(const QByteArray& request);
    bool stopped() const;
    QString text(const QString& key) const;
    QString itemName(const char* suffix) const;
    uint32_t limit(const char* key) const;
    QString limitText(const char* key) const;
    bool rangeByLimits(const char* suffix, uint16_t code, const char* limitName);
    void line(const QString& text);
    void block(const QString& text); // the line and a blank line
    QString passLine(const QString& name) const;
    QString ngLine(const QString& name) const;
    QString valueLine(uint32_t value) const;
    // Asks whether to test a failed item again (why, then the retry question).
    // True when the operator gave up, after the item's NG line and the detail
    // line (if any); true also when the run was stopped meanwhile.
    bool giveUp(const QString& why, const QString& name, const QString& detail);
    // A value item's reply, read until it passes or the operator gives up.
    bool valueItem(const QString& name, const QByteArray& request,
                   const std::function<bool(uint32_t)>& passes);

    MesOperator& m_op;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_limits;
    bool m_aborted = false; // a question was cut short by a stop
};
