// The ZPL and DPL pages on the window: forms, values put back, writers.
#include "app/MainWindowContext.h"
#include "app/ValueLists.h"
#include "app/mdlQarnVar.h"
#include "core/mdlGlobal.h"
#include "settings/PageContract.h"
#include "settings/SettingsPages.h"
#include "settings/ZplDplPage.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

// Picks the user codes whose feature key the model has, in the order of DplUserCodes(). Each row
// keeps a pointer to the table's entry, not a copy, and dplUserCodeTexts passes that pointer on to
// its callers, so the table must outlive them.
static TDplReadContext DplReadContextOf(const SettingsContext& c) {
    TDplReadContext context;
    for (const TDplUserCode& code : DplUserCodes())
        if (c.has(QString::fromLatin1(code.featureKey)))
            context.rows.push_back({QString::fromLatin1(code.rowName), &code});
    return context;
}

PageRead SettingsPages::readZpl(const SettingsContext& ctx, ReadTally& tally) {
    const ZplValues v = ReadZplValues(ctx, tally);
    // The lambda takes its own copy of the values because it runs after this function has
    // returned; the controls are touched only in there.
    return PageRead{v.result, {}, [this, v] {
                        const std::pair<const std::optional<QString>*, const char*> fields[] = {
                            {&v.printWidth, "txtZPrintWidth"},
                            {&v.controlPrefix, "txtZControlPrefix"},
                            {&v.formatPrefix, "txtZFormatPrefix"},
                            {&v.delimiter, "txtZDelimiterChar"}};
                        // A field that was not asked for or not answered has no value, and its
                        // edit keeps the text it shows.
                        for (const auto& [value, name] : fields)
                            if (*value) c<QLineEdit>(name)->setText(**value);
                    }};
}

PageRead SettingsPages::readDpl(const SettingsContext& ctx, ReadTally& tally) {
    DplValues v = ReadDplValues(ctx, tally);
    // User codes, between the control-code set and the offsets as the printer is asked.
    const TDplReadContext rows = DplReadContextOf(ctx);
    // A model without user codes skips this block, so rowsFollow stays false and the rows timer is
    // not started.
    if (!rows.rows.empty()) {
        int counter = 0;
        bool ok = false;
        dynamicParaRows().ReadValues(rows, true, counter, ctx.access, ctx.generation, ok, tally.stopFlag());
        // The number of rows asked for is known only once ReadValues has counted them, so the
        // tally is told afterwards.
        tally.attempt(counter);
        if (!ok) v.result = 0;
        // In debug mode the rows are rebuilt even when reading them failed.
        v.rowsFollow = ok || ctx.debug;
    }
    return PageRead{v.result, v.description, [this, v] {
                        if (v.labelWidth) c<QLineEdit>("txtDLabelWidth")->setText(*v.labelWidth);
                        if (v.controlCodesCaption) {
                            auto* codes = c<QComboBox>("cmbDControlCodes");
                            codes->setCurrentIndex(codes->findText(*v.controlCodesCaption));
                        }
                        // The rows follow the new set on the timer's tick, after the values queued before.
                        if (v.rowsFollow)
                            if (auto* t = m_w.find<QTimer>(QStringLiteral("dplRowsTimer"))) t->start();
                    }};
}

// Texts are taken as typed; ZplWritePlan does the trimming and checking. The flag names must match
// those ZplWritePlan looks up, since a name missing from the hash reads as false and its field is
// then not written.
ZplForm SettingsPages::zplForm() const {
    ZplForm f;
    f.printWidth = c<QLineEdit>("txtZPrintWidth")->text();
    f.controlPrefix = c<QLineEdit>("txtZControlPrefix")->text();
    f.formatPrefix = c<QLineEdit>("txtZFormatPrefix")->text();
    f.delimiter = c<QLineEdit>("txtZDelimiterChar")->text();
    f.flags = CheckedFlagsOf(m_w, {"chkRwFlag_ZplZPrintWidth", "chkRwFlag_ZplZControlPrefix",
                                   "chkRwFlag_ZplZFormatPrefix", "chkRwFlag_ZplZDelimiterChar"});
    return f;
}

// Pairs each code of the model with the text of the laid-out row of the same name. The result
// follows the order of the codes, not of the rows, and a code without a row is left out.
std::vector<std::pair<const TDplUserCode*, QString>>
SettingsPages::dplUserCodeTexts(const SettingsContext& sc) const {
    std::vector<std::pair<const TDplUserCode*, QString>> codes;
    if (!m_dynamicParaRows) return codes; // no rows laid out yet
    const TDplReadContext rows = DplReadContextOf(sc);
    for (const auto& row : rows.rows)
        for (const auto& r : m_dynamicParaRows->Rows)
            if (r->Name == row.name) codes.emplace_back(row.code, GetDynamicParaText(r->ValueHolder()));
    return codes;
}

// A caption missing from the value list counts as not custom, so empty user codes are then passed
// over instead of refused.
bool SettingsPages::dplCustomCodes(const SettingsContext& sc) const {
    QString value;
    int found = 0;
    ValueLists::ValueOfCaption(c<QComboBox>("cmbDControlCodes")->currentText(),
                               sc.valueList(TValueLists::DControlCodes), value, found);
    return found != 0 && IsCustomControlCodes(sc, value);
}

// Clears the check bits of pages 2, 3 and 4 that would write nothing: the page is absent, has no
// writer, has no predicate for this kind of write, or its predicate says no. If page 3 has no
// writer, for example, ZplChecks is cleared while bits outside that mask stay as they came.
unsigned SettingsPages::withoutUnwrittenPages(unsigned checks, bool group) const {
    const SettingsContext sc = Context();
    const std::pair<int, unsigned> pages[] = {{2, Page2Checks}, {3, ZplChecks}, {4, DplChecks}};
    for (const auto& [number, bits] : pages) {
        const SettingsPage* page = m_pages.group(number);
        if (!page || !page->write) {
            checks &= ~bits;
            continue;
        }
        // A group write and a full write pass each have their own predicate, so a page can take
        // part in one and not in the other.
        const auto& writes = group ? page->groupWrites : page->inWritePass;
        if (!writes || !writes(sc)) checks &= ~bits;
    }
    return checks;
}

WirePlan SettingsPages::ZplPagePlan() const {
    return ZplWritePlan(zplForm(), Context());
}

WirePlan SettingsPages::DplPagePlan() const {
    const SettingsContext sc = Context();
    if (DplPageSkipped(sc)) return {};
    DplForm f;
    f.labelWidth = c<QLineEdit>("txtDLabelWidth")->text();
    f.controlCodes = c<QComboBox>("cmbDControlCodes")->currentText();
    f.flags = CheckedFlagsOf(m_w, {"chkRwFlag_DplDControlCodes", "chkRwFlag_DplDLabelWidth"});
    // User codes, whatever the flags.
    WirePlan plan = DplControlCodesPlan(f, sc);
    // The set goes first, then the codes, then the label width. SendWirePlan keeps this order, so
    // a link lost midway costs the later parts.
    for (WirePlan part :
         {DplUserCodesPlan(dplUserCodeTexts(sc), sc, dplCustomCodes(sc)), DplLabelWidthPlan(f, sc)})
        plan.insert(plan.end(), part.begin(), part.end());
    return plan;
}
