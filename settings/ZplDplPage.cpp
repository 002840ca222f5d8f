/*
 * Readers ask the printer for the ZPL and DPL values, and planners turn form texts into frames
 * without sending them. A reader counts its attempts on the tally, leaves an optional empty for
 * whatever it did not get, and sets result to 0 when it reports a failure. Planners choose between
 * a text word and a key id through FieldProtocol, while the DPL reader and the user codes go by
 * the generation. Two finders name the first prefix or user code that would be refused, so a
 * caller can ask before sending.
 */
#include "settings/ZplDplPage.h"

#include "app/ValueLists.h"
#include "app/mdlGlobalVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "settings/FieldProtocol.h"
#include "settings/PageContract.h"
#include "settings/SettingsContext.h"
#include "settings/ValueChecks.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"

namespace {

struct ZplField {
    const char* control;
    const char* label;
    const char* word;
    uint16_t id;
    const char* flag;
};
// The order is binding: the reader, the planner and ZplRefusedPrefix each index this table and
// their own array of control prefix, format prefix and delimiter with the same i. A row moved here
// alone would put one field's value under another's word and id.
const ZplField kPrefixes[] = {
    {"txtZControlPrefix", "lblZControlPrefix", "control_prefix", 0x13D, "chkRwFlag_ZplZControlPrefix"},
    {"txtZFormatPrefix", "lblZFormatPrefix", "format_prefix", 0x13E, "chkRwFlag_ZplZFormatPrefix"},
    {"txtZDelimiterChar", "lblZDelimiterChar", "delimiter_char", 0x13F, "chkRwFlag_ZplZDelimiterChar"},
};

// An empty string is the one sign of failure callers get, so an unanswered word and an empty
// answer look the same to them.
QString readText(const char* word) {
    QString answer;
    int count = 0;
    GetValLogged(CmdWord(word), answer, count);
    return answer;
}

QString label(const SettingsContext& c, const char* name) {
    return c.caption(QString::fromLatin1(name));
}

// Debug-log lines of the DPL reader: two blanks, the text in the program's language.
void dplLog(const QString& text) {
    // Before the global object exists the text is logged untranslated.
    WriteDebugLog(QStringLiteral("  ") + (gGlobalVar ? gGlobalVar->Translate(text) : text));
}

} // namespace

// Takes 0x21 to 0x7E: "^" (0x5E) passes, while a blank (0x20) and DEL (0x7F) do not. The caller
// must trim first, as " ^" is two characters and fails.
bool IsZplPrefixChar(const QString& trimmed) {
    return trimmed.size() == 1 && trimmed[0].unicode() > 0x20 && trimmed[0].unicode() < 0x7F;
}

ZplValues ReadZplValues(const SettingsContext& c, ReadTally& tally) {
    ZplValues v;
    tally.attempt(4);
    if (c.secondListModel) return v;
    const bool text = FieldProtocol(c, ZplDplRule()) == Wire::Text;
    // The print width has no key read: by key it is left as it is.
    if (!c.in(SpRole::NoPrintWidth) && text && !tally.aborted()) {
        const QString answer = readText("print_width");
        QString shown;
        // Only an empty answer is a failure. One that CcC cannot convert leaves the width unset,
        // and the edit as it is, without a report.
        if (answer.isEmpty()) {
            v.result = 0;
            tally.failed(label(c, "lblZPrintWidth"));
        } else if (CcC(answer, UnitRule::of(c), shown)) {
            v.printWidth = shown;
        }
    }
    std::optional<QString>* out[] = {&v.controlPrefix, &v.formatPrefix, &v.delimiter};
    for (int i = 0; i < 3; ++i) {
        // A stop between two fields keeps those already read and does not mark the remaining ones
        // as failed.
        if (tally.aborted()) break;
        const ZplField& f = kPrefixes[i];
        QString value;
        if (text) {
            value = readText(f.word);
        } else {
            uint8_t ok = 0;
            GetKeyText(kvtText, ok, c.access, f.id, 32, value, false);
            // Clearing the text when ok is not 1 sends a failed key read down the same empty-value
            // path as an unanswered word.
            if (ok != 1) value.clear();
            // NULs are dropped wherever they stand in the text, so a reply made of nothing else
            // becomes empty and is reported as failed.
            value.remove(QChar(0));
        }
        if (value.isEmpty()) {
            v.result = 0;
            tally.failed(label(c, f.label));
        } else {
            *out[i] = value;
        }
    }
    return v;
}

WirePlan ZplWritePlan(const ZplForm& f, const SettingsContext& c) {
    WirePlan plan;
    if (c.secondListModel) return plan;
    const bool text = FieldProtocol(c, ZplDplRule()) == Wire::Text;
    // An empty width is passed over silently, even with its flag set; only a text that BbB cannot
    // turn into dots is refused.
    if (f.flags.value(QStringLiteral("chkRwFlag_ZplZPrintWidth")) && !f.printWidth.trimmed().isEmpty() &&
        !c.in(SpRole::NoPrintWidth)) {
        const QString caption = label(c, "lblZPrintWidth");
        QString dots;
        if (!BbB(f.printWidth, UnitRule::of(c), dots))
            PlanRefused(plan, caption);
        else if (text)
            PlanSetVal(plan, caption, "print_width", dots);
        else
            PlanSetKey(plan, caption, 0xCC, WireField{2, false}, dots, c.access);
    }
    const QString* values[] = {&f.controlPrefix, &f.formatPrefix, &f.delimiter};
    for (int i = 0; i < 3; ++i) {
        const ZplField& z = kPrefixes[i];
        const QString trimmed = values[i]->trimmed();
        // As with the width, an empty edit means nothing to write, not a refusal.
        if (!f.flags.value(QString::fromLatin1(z.flag)) || trimmed.isEmpty()) continue;
        const QString caption = label(c, z.label);
        if (!IsZplPrefixChar(trimmed))
            PlanRefused(plan, caption);
        else if (text)
            PlanSetVal(plan, caption, z.word, *values[i]);
        else
            PlanSetKeyText(plan, caption, z.id, trimmed, 32, c.access);
    }
    return plan;
}

// Repeats the tests of the loop in ZplWritePlan in the same order, so a change to one must be made
// in the other. A refused print width is not found here, only the two prefixes and the delimiter.
QString ZplRefusedPrefix(const ZplForm& f, const SettingsContext& c) {
    if (c.secondListModel) return {};
    const QString* values[] = {&f.controlPrefix, &f.formatPrefix, &f.delimiter};
    for (int i = 0; i < 3; ++i) {
        const QString trimmed = values[i]->trimmed();
        if (f.flags.value(QString::fromLatin1(kPrefixes[i].flag)) && !trimmed.isEmpty() &&
            !IsZplPrefixChar(trimmed))
            return label(c, kPrefixes[i].label);
    }
    return {};
}

bool DplPageSkipped(const SettingsContext& c) {
    return c.has(QString::fromLatin1(FTNNo_GetParaDpl_SupportStyle__02_IsN)) ||
           c.in(QStringLiteral("NoDplRead"));
}

// At generation 1 "200" passes and "256" does not; at others "1B" passes while "G1" and "100" do
// not. An empty text is refused at either, which DplUserCodesPlan relies on to refuse a shown row
// left empty.
bool IsDplUserCode(const QString& text, int generation) {
    const QString t = text.trimmed();
    bool ok = false;
    if (generation == 1) {
        const int n = t.toInt(&ok, 10);
        // toInt takes a leading plus sign, so "+5" has to be turned away separately.
        return ok && n >= 0 && n <= 255 && !t.startsWith(QLatin1Char('+'));
    }
    // Two hex digits at most keep the value within one byte, 0xFF.
    if (t.isEmpty() || t.size() > 2) return false;
    t.toInt(&ok, 16);
    // "+A" is two characters long and parses as 10, so signs are excluded by hand.
    return ok && !t.startsWith(QLatin1Char('+')) && !t.startsWith(QLatin1Char('-'));
}

DplValues ReadDplValues(const SettingsContext& c, ReadTally& tally) {
    DplValues v;
    const QString failLabelWidth = QStringLiteral("[纸张宽度]读取失败！");
    const QString failCodes = QStringLiteral("[控制符号]读取失败！");
    // The label width is asked by text only.
    tally.attempt();
    if (!c.secondListModel && !c.in(SpRole::NoPrintWidth) && !tally.aborted()) {
        dplLog(QStringLiteral("[纸张宽度]读取-begin"));
        // At generation 1 the width stays counted as an attempt, but it is not asked for and no
        // failure is noted.
        if (c.generation != 1) {
            const QString answer = readText("label_width");
            if (answer.isEmpty()) {
                v.description = failLabelWidth;
                dplLog(failLabelWidth);
                v.result = 0;
                tally.failed(label(c, "lblDLabelWidth"));
            }
            if (!answer.isEmpty()) {
                QString shown;
                if (CcC(answer, UnitRule::of(c), shown)) v.labelWidth = shown;
                dplLog(QStringLiteral("[纸张宽度]读取-end.."));
            }
        }
    }
    // A failed key read of the control-code set is not reported.
    tally.attempt();
    if (!c.secondListModel && !tally.aborted()) {
        dplLog(QStringLiteral("[控制符号]读取-begin"));
        QString value;
        bool failed = false;
        if (c.generation == 1) {
            uint8_t ok = 0, b = 0;
            GetKeyByte(kvtByte, ok, c.access, 0x145, b, false);
            // The byte is turned into decimal text, so 2 becomes "2", because the value list is
            // searched by text.
            if (ok == 1) value = QString::number(b);
        } else {
            value = readText("control_codes");
            if (value.isEmpty()) {
                failed = true;
                v.result = 0;
                v.description += QStringLiteral("\r\n") + failCodes;
                dplLog(failCodes);
                tally.failed(label(c, "lblDControlCodes"));
            }
        }
        if (!value.isEmpty() && !failed) {
            QString caption;
            int found = 0;
            ValueLists::CaptionOfValue(value, c.valueList(TValueLists::DControlCodes), caption, 0, found);
            // A value the list does not know leaves the combo as it is and does not count as a
            // failure.
            if (found) v.controlCodesCaption = caption;
        }
    }
    // The offsets are counted and logged but never asked for.
    tally.attempt(2);
    if (!c.secondListModel) {
        dplLog(QStringLiteral("[栏偏移量]读取-begin"));
        dplLog(QStringLiteral("[行偏移量]读取-begin"));
    }
    return v;
}

WirePlan DplControlCodesPlan(const DplForm& f, const SettingsContext& c) {
    WirePlan plan;
    if (DplPageSkipped(c) || c.secondListModel ||
        !f.flags.value(QStringLiteral("chkRwFlag_DplDControlCodes")))
        return plan;
    // The form holds the caption shown, while the printer takes the value behind it, so the list
    // is searched the opposite way from the reader.
    QString value;
    int found = 0;
    ValueLists::ValueOfCaption(f.controlCodes, c.valueList(TValueLists::DControlCodes), value, found);
    if (!found) return plan; // a caption not in the list writes nothing
    const QString caption = label(c, "lblDControlCodes");
    if (FieldProtocol(c, ZplDplRule()) == Wire::Text)
        PlanSetVal(plan, caption, "control_codes", value);
    else
        PlanSetKey(plan, caption, 0x145, WireField{1, false}, value, c.access);
    return plan;
}

// The width goes by text only: a model written by key gets an empty plan, not a refusal. The
// empty-text test comes before BbB, so a blank edit is passed over and only a non-blank one can be
// refused.
WirePlan DplLabelWidthPlan(const DplForm& f, const SettingsContext& c) {
    WirePlan plan;
    if (DplPageSkipped(c) || c.secondListModel || c.in(SpRole::NoPrintWidth) ||
        !f.flags.value(QStringLiteral("chkRwFlag_DplDLabelWidth")) || f.labelWidth.trimmed().isEmpty() ||
        FieldProtocol(c, ZplDplRule()) != Wire::Text)
        return plan;
    const QString caption = label(c, "lblDLabelWidth");
    QString dots;
    if (BbB(f.labelWidth, UnitRule::of(c), dots))
        PlanSetVal(plan, caption, "label_width", dots);
    else
        PlanRefused(plan, caption);
    return plan;
}

WirePlan DplUserCodesPlan(const std::vector<std::pair<const TDplUserCode*, QString>>& codes,
                          const SettingsContext& c, bool custom) {
    WirePlan plan;
    if (DplPageSkipped(c)) return plan;
    for (const auto& [code, text] : codes) {
        const QString caption = c.text(QString::fromLatin1(code->nameKey));
        const QString value = text.trimmed().toUpper();
        // A hidden row never read nor typed has nothing to write; a shown one left empty is refused.
        if (value.isEmpty() && !custom) continue;
        // With custom set, an empty value gets this far and fails the check, which is how a shown
        // row left empty is refused by name. At generation 1 "27" goes by key as the byte 27; at
        // others "1B" goes by word as text.
        if (!IsDplUserCode(value, c.generation))
            PlanRefused(plan, caption);
        else if (c.generation == 1)
            PlanSetKey(plan, caption, code->paramId, WireField{1, false}, value, c.access);
        else
            PlanSetVal(plan, caption, code->word, value);
    }
    return plan;
}

// Runs the planner itself instead of repeating its checks, so refusals made inside PlanSetKey and
// PlanSetVal are found too. The answer matches the later write only if the same texts and the same
// custom are passed; without custom an empty row is not named.
QString DplRefusedUserCode(const std::vector<std::pair<const TDplUserCode*, QString>>& codes,
                           const SettingsContext& c, bool custom) {
    for (const WireOp& op : DplUserCodesPlan(codes, c, custom))
        if (op.kind == WireOp::Kind::Refused) return op.caption;
    return {};
}
