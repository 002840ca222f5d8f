#pragma once
// The traffic of the factory identity dialog as plans: which rows a model
// offers, the reads when the dialog opens and the writes of Set, each an
// ordered list of exchanges decided from the model's lists, the generation
// and the switches alone; one small executor runs them on the open port.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

// What decides the rows and the exchanges for the current model.
struct IdentityFacts {
    int generation = 2;
    bool numericMode = false; // the numeric-value switch of the command library
    uint8_t access = 1;       // access byte of key frames: 0 in the factory
    // Model lists.
    bool screenType = false;      // screen-type row
    bool noHeadMaker = false;     // no head maker under generation 1
    bool screenNameText = false;  // screen name as "lcd_model"
    bool screenNameKey = false;   // screen name by key under generation 1
    bool headModel = false;       // print-head model row
    bool swappedName = false;     // text: model name as "printer", printer name as "model"
    bool printerWord = false;     // text: model name as "printer"
    bool printerNameWord = false; // text: printer name as "printer_name"
    bool shortModel = false;      // text: printer name as "model" less its last four characters
    bool fixedModel = false;      // no model-name row; maker and printer name written by key
    bool keyIdentity = false;     // model name, maker and printer name read by key
    bool asset = false;           // asset-number and device-name rows
    // Feature keys.
    bool printerNameFeature = false; // printer-name row
    bool modelNameNotRead = false;
    bool noEthSwitch = false;
    bool noComSwitch = false;
    bool unlockFeature = false; // unlock before writing

    // The current model, generation and switches.
    static IdentityFacts Current();
    static IdentityFacts ForModel(const QString& model, int generation);

    bool factory() const { return access == 0; }
    bool keyMode() const { return generation == 1 || keyIdentity || numericMode; }
    bool modelNameRow() const { return !fixedModel; }
    bool headMakerRow() const { return generation == 1 && !noHeadMaker; }
    bool screenNameRow() const { return screenNameText || (generation == 1 && screenNameKey); }
    bool printerNameRow() const { return printerNameFeature; }
    bool switchesByKey() const { return generation == 1 || fixedModel; }
};

enum class IdentityValue {
    ModelName,
    Maker,
    PrinterName,
    HeadMaker,
    ScreenName,
    HeadModel,
    AssetNumber,
    DeviceName,
    ScreenType,
    EthSwitch,
    ComSwitch,
    SwitchMask, // both self-test switches in one key
    Unlock,
    Save,
    Reset,
};

struct IdentityExchange {
    enum class Kind { GetKey, GetText, SetKey, SetText, KeyDo, Do };
    Kind kind = Kind::GetText;
    IdentityValue value = IdentityValue::ModelName;
    uint16_t key = 0;
    int width = 0;      // key value: 32 (text), 1 or 4 bytes
    QByteArray word;    // the bare word: "company", "unlock_para"
    QByteArray bytes;   // what a write sends
    int dropLast = 0;   // read: characters dropped from the end of the answer
    bool lower = false; // read: the answer lower-cased
    bool stopsRead = false;
    bool outsideCodePage = false; // write: the text holds letters the language's code page lacks
};

// One line per exchange for logs and tests: "getkey 8", "getval company",
// "setkey 3 \"ACME\"" (texts), "setkey 501 03 00 00 00", "setval company ACME",
// "keydo unlock_para", "do reset_printer".
QString DescribeExchange(const IdentityExchange& e);
QStringList DescribeExchanges(const QVector<IdentityExchange>& plan);

// Reads when the dialog opens, in order. A failure of a step that stopsRead
// ends the reading.
QVector<IdentityExchange> PlanIdentityRead(const IdentityFacts& f);

// What the dialog holds when Set is pressed.
struct IdentityInput {
    struct Row {
        QString text;
        bool ticked = false;
    };
    Row modelName, maker, printerName, headMaker, screenName, assetNumber, deviceName;
    Row screenType;                           // text: the caption chosen
    Row headModel;                            // text: the caption chosen
    QStringList screenTypeList, headTypeList; // "value=caption" lines of the value lists
    bool ethEnabled = false, comEnabled = false;
};

struct IdentityWritePlan {
    QVector<IdentityExchange> steps;
    // Not empty: the text of the box that refuses the write before any traffic.
    QString refusal;
};
IdentityWritePlan PlanIdentityWrite(const IdentityFacts& f, const IdentityInput& in);

// The longest text a key holds.
inline constexpr int kIdentityKeyTextBytes = 32;

// The result of one read.
struct IdentityAnswer {
    bool ok = false;  // the whole answer came (a key value of its width, a text without stray control bytes)
    QString text;     // the text in the language's code page (non-zero bytes)
    QByteArray bytes; // the key value as it came
};
// Both run on the port the caller opened.
IdentityAnswer RunIdentityRead(const IdentityExchange& e, uint8_t access);
// The index of the first write that failed, -1 when every one went out.
int RunIdentityWrites(const QVector<IdentityExchange>& steps, uint8_t access);

// The name of a value in boxes: its row label, or the command word.
QString IdentityValueName(IdentityValue v);
// A row label's text in the current language; the key itself where the
// language file has none, so that no two labels read alike (the list editor
// knows its list by the label it was opened with).
QString IdentityLabel(const char* key);
