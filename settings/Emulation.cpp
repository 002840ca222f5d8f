/*
 * Translates between what the printer sends or expects and the texts the page shows, for the
 * printer language, density range, resolution and code page. The readers query the port directly,
 * by key or by word depending on the model's generation and roles, while the code-page writer only
 * returns a plan of frames. CodePageByKey decides the route for both reading and writing the code
 * page, so the two directions stay in step. Nothing is kept between calls: results depend on the
 * context, the arguments and the printer's answers.
 */
#include "settings/Emulation.h"

#include "app/ProtocolGeneration.h"
#include "app/ValueLists.h"
#include "catalog/mdlFtnTable.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "settings/PageContract.h"
#include "settings/SettingsContext.h"

namespace {
inline constexpr char kTsplWord[] = "TsplWord";
inline constexpr char kOneModelRange[] = "OneModelRange";
inline constexpr char kNarrowAutoRange[] = "NarrowAutoRange";
inline constexpr char kCodePageKey[] = "CodePageKey";
inline constexpr char kColonCaption[] = "ColonCaptionCodePage";
inline constexpr char kNoResolutionRead[] = "NoResolutionRead";
} // namespace

// The code is an index into one of two tables, so the same number can mean different languages: 4
// is "tspl" ordinarily but "dpl" with the second key layout. There 0 and 5 have no entry and give
// back current.
QString LanguageOfCode(const SettingsContext& c, int code, const QString& current) {
    static const char* const ordinary[] = {"auto", "zpl", "epl", "dpl", "tspl", "cpcl"};
    static const char* const second[] = {nullptr, "tspl", "zpl", "epl", "dpl", nullptr};
    // Both tables have six entries; this check must stay ahead of the indexing.
    if (code < 0 || code > 5) return current;
    const char* name = c.in(SpRole::SecondKeyLayout) ? second[code] : ordinary[code];
    return name ? QString::fromLatin1(name) : current;
}

std::optional<QString> ReadPrinterLanguage(const SettingsContext& c, const QString& current) {
    // The second key layout uses the key in any generation; other models outside generation 1 are
    // asked by word, and only if they have the query role.
    if (c.generation != 1 && !c.in(SpRole::SecondKeyLayout)) {
        if (!c.in(QStringLiteral("PrinterLanguageQuery"))) return std::nullopt;
        QString answer;
        int count = 0;
        GetValLogged(CmdWord("ppl"), answer, count);
        // No answer is no language: the language stays and wide pictures wait for a read.
        if (answer.isEmpty()) return std::nullopt;
        return LanguageOfAnswer(answer);
    }
    uint8_t ok = 0, code = 0;
    GetKeyByte(kvtByte, ok, c.access, ParamIds::PrinterLanguage, code, false);
    // A failed read gives no language at all; current is returned only when the printer did
    // answer, with a code the table lacks.
    if (ok != 1) return std::nullopt;
    return LanguageOfCode(c, code, current);
}

// " TSC " becomes "tspl"; a word not known here passes through trimmed and lower-cased.
QString LanguageOfAnswer(const QString& answer) {
    const QString l = answer.trimmed().toLower();
    return l == QLatin1String("tsc") ? QStringLiteral("tspl") : l;
}

// For the TsplWord models the two words trade places. Each test looks at the original text and
// returns at once, so a swapped word is not swapped back.
QString PrinterLanguageWord(const SettingsContext& c, const QString& comboText) {
    const QString l = comboText.toLower();
    if (l == QLatin1String("tspl")) return QStringLiteral("tsc");
    if (l == QLatin1String("tsc") && c.in(kTsplWord)) return QStringLiteral("tspl");
    return l;
}

// The names are compared in upper case, so callers must pass them that way: "tspl" in lower case
// would fall through to the limit of 30 instead of 15. DPL, CPCL and unknown names also take the
// ZPL result.
ProtocolRange ProtocolRangeFor(const SettingsContext& c, const QString& language) {
    const QString to =
        c.text(QStringLiteral("lbl_to")).isEmpty() ? QStringLiteral("to") : c.text(QStringLiteral("lbl_to"));
    const bool russianOne = c.in(kOneModelRange) && c.langId == QLatin1String("1049");
    // For a maximum of 15 and the default word the label reads "0 to 15". Only the Russian wording
    // leaves setRange false, so the numeric range is then not to be changed.
    auto range = [&](int max) {
        return ProtocolRange{true, max, QStringLiteral("0 %1 %2").arg(to).arg(max)};
    };
    auto zpl = [&] {
        return russianOne ? ProtocolRange{false, 0, QString::fromUtf8("30 максимум")} : range(30);
    };
    if (language == QLatin1String("ZPL")) return zpl();
    if (language == QLatin1String("TSPL") || language == QLatin1String("EPL"))
        return russianOne ? ProtocolRange{false, 0, QString::fromUtf8("15 максимум")} : range(15);
    // Comes before the other AUTO test, so a generation 1 model with both roles gets 15, not 30.
    if (language == QLatin1String("AUTO") && c.generation == 1 && c.in(kNarrowAutoRange)) return range(15);
    if (language == QLatin1String("AUTO") && c.in(QStringLiteral("PrintSpeedModelsT"))) return range(30);
    return zpl();
}

ResolutionFigures ResolutionFiguresFor(const QString& dpi) {
    // Only "300" selects the finer figures; an empty or any other text gets 8 dots per millimetre
    // and 864 dots, which is 108 mm wide.
    const bool fine = dpi.trimmed() == QLatin1String("300");
    return {fine ? 12 : 8, fine ? 1248 : 864};
}

bool CodePageByKey(const SettingsContext& c) {
    return (c.generation == 1 && c.in(kCodePageKey)) || c.in(SpRole::SecondKeyLayout);
}

// Splits at the first colon only: "A: b:c" gives "b:c".
QString TextAfterColon(const QString& caption) {
    const qsizetype i = caption.indexOf(QLatin1Char(':'));
    return i < 0 ? QString() : caption.mid(i + 1).trimmed();
}

// The plan stays empty when there is nothing to send: an empty caption, one missing from the list,
// or, for the colon models, no text after the colon.
WirePlan CodePageWritePlan(const SettingsContext& c, const QStringList& codePageList, const QString& caption,
                           const QString& fieldCaption) {
    WirePlan plan;
    if (caption.isEmpty()) return plan;
    QString value;
    int found = 0;
    ValueLists::ValueOfCaption(caption, &codePageList, value, found);
    if (CodePageByKey(c)) {
        // A code page named by text ("UTF-8", "8859-1") has no number to send.
        if (found)
            PlanSetKey(plan, fieldCaption, ParamIds::CodePage, WireField{2, false, nullptr}, value, c.access);
    } else if (c.in(kColonCaption)) {
        // These models send part of the caption itself, so the list lookup above does not matter
        // to them.
        const QString part = TextAfterColon(caption);
        if (!part.isEmpty()) PlanSetVal(plan, fieldCaption, "code_page", part, false);
    } else if (found) {
        PlanSetVal(plan, fieldCaption, "code_page", value);
    }
    return plan;
}

QStringList CodePageListFor(const SettingsContext& c) {
    QStringList list;
    const ValueListContext v = ValueContextOf(c);
    if (c.in(SpRole::SecondKeyLayout))
        ValueLists::FillCodePageList(v, &list);
    else
        ValueLists::FillCountryCodePageList(v, &list);
    return list;
}

// Reads in a fixed order and checks for an abort before each query, returning whatever was
// gathered so far. The unset optionals tell the caller which values did not come.
CodePageValues ReadCodePageValues(const SettingsContext& c, bool codePageRead, ReadTally& t) {
    CodePageValues v;
    // Resolution.
    if (!c.in(kNoResolutionRead)) {
        if (t.aborted()) return v;
        t.attempt();
        int length = 0;
        QString dpi;
        ReadPrinterDpi(length, dpi);
        v.dpiText = dpi;
    }
    // Remaining ribbon: a 56-byte answer, the length in its last four bytes.
    if (c.in(SpRole::TextCutterType) && c.factory) {
        if (t.aborted()) return v;
        uint8_t buffer[56] = {};
        const int got = GetValToBuf(CmdWord("nfc_ribbon_info"), buffer, int(sizeof buffer));
        if (got >= 56) {
            // Lowest byte first: 0x10, 0x27, 0, 0 gives 10000. The value is shown as signed, and a
            // shorter answer leaves the length unset.
            const uint32_t n = uint32_t(buffer[52]) | uint32_t(buffer[53]) << 8 | uint32_t(buffer[54]) << 16 |
                               uint32_t(buffer[55]) << 24;
            v.ribbonLength = QString::number(qint32(n));
        }
    }
    // Code page.
    if (!codePageRead) return v;
    if (t.aborted()) return v;
    // Set before the query, so the new list reaches the caller even when the code page itself
    // cannot be read; an abort before this point leaves the old list in place.
    v.refill = true;
    v.codePageList = CodePageListFor(c);
    t.attempt();
    if (CodePageByKey(c)) {
        uint8_t ok = 0;
        uint16_t n = 0;
        GetKeyWord(kvtWord, ok, c.access, ParamIds::CodePage, n, false);
        if (ok != 1) {
            t.failed(c.caption(QStringLiteral("edtlbl_Codepage")));
            // Marks the failed key read; on the other ways out result keeps its initial -1.
            v.result = 0;
            return v;
        }
        QString caption;
        int found = 0;
        ValueLists::CaptionOfValue(QString::number(n), &v.codePageList, caption, 0, found);
        if (found) v.caption = caption;
        return v;
    }
    QString answer;
    int count = 0;
    GetValLogged(CmdWord("code_page"), answer, count);
    if (answer.isEmpty()) return v;
    if (c.in(kColonCaption)) {
        // Handed over as received, because this answer is only part of a caption and the caller
        // has to find the item.
        v.afterColon = answer;
    } else {
        QString caption;
        int found = 0;
        // Case is ignored, so "utf-8" finds "UTF-8"; an answer missing from the list leaves the
        // caption unset.
        ValueLists::CaptionOfValue(answer, &v.codePageList, caption, kCompareIgnoreCase, found);
        if (found) v.caption = caption;
    }
    return v;
}
