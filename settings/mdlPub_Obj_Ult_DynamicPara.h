#pragma once
// The four DPL user-code rows (SOH, STX, CR, count-by), built at run time inside
// the DPL page's scroll box, read from and written to the printer.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;

// One edit of a row; IsValue marks the edit carrying the row's value.
class TObj_Ult_CtlOfDynamicPara {
public:
    QPointer<QWidget> Control;
    bool IsValue = false;
};

void SetDynamicParaText(TObj_Ult_CtlOfDynamicPara* holder, const QString& text);
QString GetDynamicParaText(TObj_Ult_CtlOfDynamicPara* holder);

class TObj_Ult_DynamicPara {
public:
    TObj_Ult_DynamicPara() = default;
    ~TObj_Ult_DynamicPara();
    TObj_Ult_DynamicPara(const TObj_Ult_DynamicPara&) = delete;
    TObj_Ult_DynamicPara& operator=(const TObj_Ult_DynamicPara&) = delete;

    void AddCtl(TObj_Ult_CtlOfDynamicPara* holder) { Controls.emplace_back(holder); }
    // Frees the edits and their holders, last first. A holder of anything but an
    // edit throws "ERRNO:20210722_161900".
    void Clear();
    // The holder of the value edit, or nullptr.
    TObj_Ult_CtlOfDynamicPara* ValueHolder() const;

    std::vector<std::unique_ptr<TObj_Ult_CtlOfDynamicPara>> Controls;
    bool Visible = false;
    QString Caption;
    int Height = 0;
    QString Name;
};

// One user code: its row key, feature key, text word, key-protocol id and name key.
struct TDplUserCode {
    const char* rowName;
    const char* featureKey;
    const char* word;
    uint16_t paramId;
    const char* nameKey;
};
const std::vector<TDplUserCode>& DplUserCodes();

// What a read of the user codes needs, taken on the window thread before a
// worker starts: the rows whose codes the model has, in their order.
struct TDplReadContext {
    struct Row {
        QString name;
        const TDplUserCode* code;
    };
    std::vector<Row> rows;
};

class TObj_Ult_DynamicParaManage : public QObject {
    Q_OBJECT
public:
    TObj_Ult_DynamicParaManage();
    ~TObj_Ult_DynamicParaManage() override;

    void SetScrollBox(QWidget* scrollBox) { ScrollBox = scrollBox; }
    void AddRow(TObj_Ult_DynamicPara* row) { Rows.emplace_back(row); }
    void Clear();

    void BuildUserCodeSoh();
    void BuildUserCodeStx();
    void BuildUserCodeCr();
    void BuildUserCodeCntby();

    // The rows to read, on the window thread (the model's codes are asked here).
    TDplReadContext ReadContext() const;
    // The caller holds the current port open; any thread may call it. Each value
    // goes to its edit through ValueRead (queued off the window thread, so a
    // worker never waits for the window). Stops at the first failed read and,
    // once `stop` is raised, before the next exchange (ok is then false).
    void ReadValues(const TDplReadContext& context, bool count, int& counter, uint8_t access, int generation,
                    bool& ok, const std::atomic<bool>* stop = nullptr);
    // The same on the window thread, with the context taken now.
    void ReadValues(bool count, int& counter, uint8_t access, int generation, bool& ok) {
        ReadValues(ReadContext(), count, counter, access, generation, ok);
    }

    std::vector<std::unique_ptr<TObj_Ult_DynamicPara>> Rows;
    QPointer<QWidget> ScrollBox;
    int FirstTop = 0;
    int LabelLeft = 0, ValueLeft = 0, ValueWidth = 60, HintLeft = 0;
    QColor EditColor;
    // Whether the current model has a feature key (the catalogue's answer unless replaced).
    std::function<bool(const QString& key)> HasFeature;
    QLineEdit *SohLabel = nullptr, *SohValue = nullptr, *SohHint = nullptr;
    QLineEdit *StxLabel = nullptr, *StxValue = nullptr, *StxHint = nullptr;
    QLineEdit *CrLabel = nullptr, *CrValue = nullptr, *CrHint = nullptr;
    QLineEdit *CntbyLabel = nullptr, *CntbyValue = nullptr, *CntbyHint = nullptr;

    // Key filter of the value edits: backspace and hexadecimal digits only.
    bool eventFilter(QObject* watched, QEvent* event) override;
    static bool IsHexKey(QChar key);

signals:
    // A value read from the printer for the row of that name.
    void ValueRead(const QString& rowName, const QString& value);

public slots:
    // Change handler of the value edits: upper-cases the text.
    void UpperCaseOnChange();

private:
    void buildRow(int index, QLineEdit*& label, QLineEdit*& value, QLineEdit*& hint);
    void showValue(const QString& rowName, const QString& value);
};
