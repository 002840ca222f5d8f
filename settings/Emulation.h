#pragma once
// The printer language and the code page (the main page's language field and
// the tab tabOtherA): the rules without the controls.
#include "settings/WirePlan.h"

#include <QString>
#include <QStringList>
#include <optional>

struct SettingsContext;
class ReadTally;

// The language of a code of key 0x138 (lower case), or `current` for a code the model's table lacks.
QString LanguageOfCode(const SettingsContext& c, int code, const QString& current);
// The language of a "ppl" answer: lower case, the printer's "tsc" is "tspl".
QString LanguageOfAnswer(const QString& answer);
// The word "ppl" is set with: the text lower-cased, "tspl" as "tsc" ("tsc" as "tspl" for the tspl-word
// models).
QString PrinterLanguageWord(const SettingsContext& c, const QString& comboText);

// Reads the printer language on the port the caller holds open (any thread):
// "ppl" for the printer-language query models, key 0x138 under generation 1
// and for the second key layout. nullopt when there is none to read or no
// answer came; `current` stands for a code the model's table lacks.
std::optional<QString> ReadPrinterLanguage(const SettingsContext& c, const QString& current);

// The density range that goes with a printer language, and its label.
struct ProtocolRange {
    bool setRange = false; // false: only the label changes
    int max = 0;
    QString label;
};
ProtocolRange ProtocolRangeFor(const SettingsContext& c, const QString& language);

// Dots per millimetre and widest picture at a resolution text.
struct ResolutionFigures {
    int dotsPerMm = 8;
    int maxImageWidthDots = 864;
};
ResolutionFigures ResolutionFiguresFor(const QString& dpi);

// What the code-page reader found: the resolution, the ribbon length and the code page.
struct CodePageValues {
    std::optional<QString> dpiText;      // resolution as read
    std::optional<QString> ribbonLength; // remaining ribbon, decimal
    bool refill = false;                 // the code-page list and combo are filled anew
    QStringList codePageList;
    std::optional<QString> caption;    // the caption to select
    std::optional<QString> afterColon; // the item whose part after the colon this is
    int result = -1;
};
// Reads the tab on the port the caller holds open; codePageRead is the window's switch.
CodePageValues ReadCodePageValues(const SettingsContext& c, bool codePageRead, ReadTally& tally);
// The code-page list of the model: the full list for the second key layout, the country list otherwise.
QStringList CodePageListFor(const SettingsContext& c);

// Code page: whether the model exchanges it by key (0x142).
bool CodePageByKey(const SettingsContext& c);
// The caption after its first colon, trimmed; empty when it has no colon.
QString TextAfterColon(const QString& caption);
// The frames that write the code page of the caption shown in cmbCodepage.
WirePlan CodePageWritePlan(const SettingsContext& c, const QStringList& codePageList, const QString& caption,
                           const QString& fieldCaption);
