// The rows of the DPL page: the control-code set, the four user codes (shown
// for the custom set only), the label width and the two offsets.
#include "app/MainWindowContext.h"
#include "app/mdlQarnVar.h"
#include "core/mdlGlobal.h"
#include "settings/SettingsPages.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>

// The match is exact, case included. The value "4" counts as custom only for models with the
// NumberedControlCodes role; for the rest it is an ordinary set and the user code rows stay
// hidden.
bool IsCustomControlCodes(const SettingsContext& c, const QString& value) {
    return value == QLatin1String("custom") ||
           (value == QLatin1String("4") && c.in(SpRole::NumberedControlCodes));
}

// The Gen1Offset role hides the offset rows under generation 1 only: a generation 2 model with
// that role still shows them unless OffsetInUnits or CutterChoice applies.
bool DplOffsetRowsShown(const SettingsContext& c) {
    if (c.generation == 1 && c.in(SpRole::Gen1Offset)) return false;
    return !c.in(SpRole::OffsetInUnits) && !c.in(SpRole::CutterChoice);
}

// Refills the shared list before the combo, because BuildDplControlCodeParams later looks the
// combo's caption up in that same list. Without gQarnVar the combo keeps what it has.
void SettingsPages::FillControlCodesCombo() {
    if (!gQarnVar) return;
    QStringList* list = gQarnVar->Values.List(TValueLists::DControlCodes);
    gQarnVar->Values.FillDControlCodesList(list);
    TValueLists::FillComboFromList(c<QComboBox>("cmbDControlCodes"), list);
}

// Created on first use and kept, so the edits LayoutDplDynamicRows builds are the ones
// BuildDplControlCodeParams later finds.
TObj_Ult_DynamicParaManage& SettingsPages::dynamicParaRows() {
    if (!m_dynamicParaRows) m_dynamicParaRows = std::make_unique<TObj_Ult_DynamicParaManage>();
    return *m_dynamicParaRows;
}

void SettingsPages::LayoutDplDynamicRows() {
    TObj_Ult_DynamicParaManage& rows = dynamicParaRows();
    auto* box = c<QScrollArea>("sboxDPL");
    rows.SetScrollBox(box->widget());
    rows.EditColor = box->palette().color(QPalette::Window);
    rows.Clear();
    auto* rowOffset = c<QLineEdit>("txtDRowOffset");
    // The geometry comes from the row offset field: at y 100 and height 24 the first user code row
    // starts at 130.
    rows.FirstTop = rowOffset->y() + rowOffset->height() + 6;
    rows.LabelLeft = c<QWidget>("lblDRowOffset")->x();
    rows.ValueLeft = rowOffset->x();
    rows.ValueWidth = rowOffset->width();
    rows.HintLeft = c<QWidget>("lblmm4")->x();
    rows.BuildUserCodeSoh();
    rows.BuildUserCodeStx();
    rows.BuildUserCodeCr();
    rows.BuildUserCodeCntby();
    // Must come after the four builds, since it collects the labels and edits they leave in the
    // manager.
    BuildDplControlCodeParams();
}

// Rebuilds the row list from nothing on every call, so it can run again whenever the selected set
// changes. The order of the add calls is the order of the rows.
void SettingsPages::BuildDplControlCodeParams() {
    const SettingsContext sc = Context();
    if (!m_dplCodeRows) m_dplCodeRows = std::make_unique<TObj_Ult_PrtParaManage>();
    TObj_Ult_PrtParaManage& rows = *m_dplCodeRows;
    rows.Clear();
    auto* codes = c<QComboBox>("cmbDControlCodes");
    auto add = [&](const QString& name, int height, std::initializer_list<QWidget*> controls, bool visible) {
        auto* row = new TObj_Ult_PrtPara;
        row->Name = name;
        row->Height = height;
        row->Visible = visible;
        // Null controls are skipped, so a caller may pass a widget or hint that does not exist.
        for (QWidget* w : controls)
            if (w) row->AddControl(w);
        rows.AddRow(row);
    };
    add(text(QStringLiteral("lblDControlCodes")), codes->height(), {c<QWidget>("lblDControlCodes"), codes},
        true);

    QString value;
    // Stays 0 without gQarnVar or for an unknown caption, and the set then counts as not custom.
    int found = 0;
    if (gQarnVar)
        TValueLists::ValueOfCaption(codes->currentText(), gQarnVar->Values.List(TValueLists::DControlCodes),
                                    value, found);
    const bool custom = found != 0 && IsCustomControlCodes(sc, value);
    TObj_Ult_DynamicParaManage& user = dynamicParaRows();
    const std::pair<QLineEdit*, std::pair<QLineEdit*, QLineEdit*>> userRows[] = {
        {user.SohLabel, {user.SohValue, user.SohHint}},
        {user.StxLabel, {user.StxValue, user.StxHint}},
        {user.CrLabel, {user.CrValue, user.CrHint}},
        {user.CntbyLabel, {user.CntbyValue, user.CntbyHint}}};
    for (const auto& [label, rest] : userRows) {
        if (!label || !rest.first) continue; // the model lacks that code
        // Added even when the set is not custom, only marked invisible, whereas the width and
        // offset rows below are not added at all when the model has no use for them.
        add(label->text(), rest.first->height(), {label, rest.first, rest.second}, custom);
    }
    if (sc.generation == 2 && !sc.in(SpRole::NoPrintWidth))
        add(text(QStringLiteral("lblDLabelWidth")), codes->height(),
            {c<QWidget>("lblDLabelWidth"), c<QWidget>("txtDLabelWidth"), c<QWidget>("lblmm2")}, true);
    if (DplOffsetRowsShown(sc)) {
        add(text(QStringLiteral("lblDColumnOffse")), codes->height(),
            {c<QWidget>("lblDColumnOffse"), c<QWidget>("txtDColumnOffse"),
             c<QWidget>("lblDColumnOffsetRangeTip"), c<QWidget>("lblmm3")},
            true);
        add(text(QStringLiteral("lblDRowOffset")), codes->height(),
            {c<QWidget>("lblDRowOffset"), c<QWidget>("txtDRowOffset"), c<QWidget>("lblDRowOffsetRangeTip"),
             c<QWidget>("lblmm4")},
            true);
    }
    int bottom = 0;
    // Starts at the combo's present top rather than at a fixed number; the value put in bottom is
    // not used here.
    rows.Relayout(codes->y(), bottom);
}

void SettingsPages::OnDplRowsTimer() {
    // The rows follow the control-code set a read has just put on the page.
    struct StopTimer {
        MainWindowContext& w;
        // Runs when the function is left, after the rebuild and also if that throws, so the timer
        // does not go on repeating it. A missing timer is tolerated.
        ~StopTimer() {
            if (auto* t = w.find<QTimer>(QStringLiteral("dplRowsTimer"))) t->stop();
        }
    } stop{m_w};
    BuildDplControlCodeParams();
}
