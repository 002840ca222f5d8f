// The parts of the window that follow the model, the generation, the edition
// and the language but belong to no single page reader.
#include "app/DplControlCodes.h"
#include "app/MainWindowContext.h"
#include "app/ValueLists.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"
#include "settings/SettingsPages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVariant>
#include <algorithm>

namespace {

// These helpers let null through, so a lookup result can be passed in unchecked and a control that
// is not there is simply skipped.
void setTop(QWidget* w, int top) {
    if (w) w->move(w->x(), top);
}
void setLeft(QWidget* w, int left) {
    if (w) w->move(left, w->y());
}
void setHeight(QWidget* w, int height) {
    if (w) w->resize(w->width(), height);
}
void setShown(QWidget* w, bool shown) {
    if (w) w->setVisible(shown);
}

constexpr int kNarrowestPage = 620; // the settings page's form; the window only widens it

// The layout of one model is undone before the next: each control it moves
// goes back to where the form put it.
void restoreFormGeometry(QWidget* w) {
    if (!w) return;
    // The first call stores the current geometry in a dynamic property and moves nothing; later
    // calls put it back. It must therefore run before the first move of a control, or the moved
    // place would be kept as the form's.
    const QVariant kept = w->property("modelLayoutForm");
    if (kept.isValid())
        w->setGeometry(kept.toRect());
    else
        w->setProperty("modelLayoutForm", w->geometry());
}

} // namespace

// The roles are tried from top to bottom and the first match decides, so a model with several
// roles gets the hint of the earliest one. The last line serves models with none of them.
OffsetHints OffsetRangeHints(const SettingsContext& c) {
    const QString mm = c.text(QStringLiteral("rdoMM"));
    const QString dot = c.text(QStringLiteral("lblDotUnit"));
    auto same = [](const QString& t) { return OffsetHints{t, t}; };
    if (c.in(SpRole::SerialNumber))
        return {c.text(QStringLiteral("lblHorizontalOffsetTip")),
                c.text(QStringLiteral("lblVerticalOffsetTip"))};
    if (c.in(SpRole::Gen1Offset)) return same(QStringLiteral("(-50~50) ") + mm);
    if (c.in(SpRole::CutterChoice)) return same(QStringLiteral("(-15~15) ") + mm);
    if (c.in(SpRole::SecondOffsetKey))
        return {QStringLiteral("(-832~832) ") + dot, QStringLiteral("(-90~90) ") + dot};
    if (c.in(SpRole::OffsetInUnits)) return same(QStringLiteral("(-15~15) ") + mm);
    if (c.in(SpRole::TextCutterType)) return same(QStringLiteral("-80 to 80 dot"));
    return same(QStringLiteral("-30 to 30 dot"));
}

// One failed condition is enough to take the value list instead: a generation 1 model uses the
// list whatever its roles are.
bool PrintModeFromCaptionArray(const SettingsContext& c) {
    return c.generation != 1 && !c.in(SpRole::SecondKeyLayout) && !c.in(SpRole::KeyOnly) &&
           c.numericSwitch == 0 && !c.in(SpRole::ValueListPrintMode);
}

namespace {

QWidget* widget(const MainWindowContext& w, const char* name) {
    return w.find<QWidget>(QString::fromLatin1(name));
}

void fillPrintModes(const MainWindowContext& w, const SettingsContext& sc, TValueLists& v) {
    QComboBox* mode = w.control<QComboBox>(QStringLiteral("cmbZPrintMode"));
    if (PrintModeFromCaptionArray(sc)) {
        TValueLists::FillComboFromArray(mode, v.PrintModeCaptions);
    } else {
        QStringList* list = v.List(TValueLists::ZPrintMode);
        v.FillZPrintModeList(list);
        TValueLists::FillComboFromList(mode, list);
    }
}

// The serial number of the tools page: hidden for the serial-number model, shown in the factory.
void showToolSerialNumber(const MainWindowContext& w, const SettingsContext& sc) {
    // A model that is neither the serial-number one nor in the factory leaves the three controls
    // as they are. The role is tested first, so it hides them in the factory too.
    for (const char* name : {"txtNO", "lblNO", "Button11"}) {
        if (sc.in(SpRole::SerialNumber))
            setShown(widget(w, name), false);
        else if (sc.factory)
            setShown(widget(w, name), true);
    }
}

void fillFirmwareTypes(const MainWindowContext& w, const SettingsContext& sc) {
    if (auto* dfu = w.find<QComboBox>(QStringLiteral("cmbDFUType"))) {
        dfu->clear();
        dfu->addItem(SettingsText(w, QStringLiteral("cmbDFUType_Item2")));
        dfu->addItem(SettingsText(w, QStringLiteral("cmbDFUType_Item3")));
        if (sc.in(SpRole::ThirdFirmwareType))
            dfu->addItem(SettingsText(w, QStringLiteral("cmbDFUType_Item5")));
        // Refilling drops the earlier choice, so the selection goes back to the first type after
        // each model change.
        dfu->setCurrentIndex(0);
    }
    if (auto* kinds = w.find<QComboBox>(QStringLiteral("ComboBox1")))
        kinds->setCurrentIndex(kinds->count() ? 0 : -1);
}

// The serial-number model shows a taller printer-information box with its
// label count hidden.
void layoutPrinterInfo(const MainWindowContext& w, bool snModel) {
    auto f = [&](const char* name) { return widget(w, name); };
    setShown(f("lblCount"), !snModel);
    setShown(f("Edit3"), !snModel);
    // Both kinds of model pass through here before anything is moved. The first run records the
    // form's places and later runs undo the taller layout, so switching back from the
    // serial-number model needs no positions of its own.
    for (const char* name :
         {"grbPrinterInfo", "lblCutTimes", "txtCutTimes1", "Label37", "lblPrtL", "txtMileage1", "Label2",
          "btnGetPrinterInfo", "grbPrinterState", "REStatus", "btnGetState"})
        restoreFormGeometry(f(name));
    // For other models the restored geometry already is the layout; only Label37 has to go.
    if (!snModel) {
        setShown(f("Label37"), false);
        return;
    }
    setHeight(f("grbPrinterInfo"), 210);
    const std::pair<const char*, int> tops[] = {{"lblCutTimes", 66}, {"txtCutTimes1", 85}, {"Label37", 87},
                                                {"lblPrtL", 112},    {"txtMileage1", 131}, {"Label2", 133}};
    for (const auto& [name, top] : tops)
        setTop(f(name), top);
    setShown(f("Label37"), true);
    // The button's place is read from the mileage edit after its move: at top 131 and with a
    // height of 20, the button lands at 161.
    if (QWidget* mileage = f("txtMileage1"))
        setTop(f("btnGetPrinterInfo"), mileage->y() + mileage->height() + 10);
    // The state box starts below the taller information box and keeps its
    // bottom; the status text takes what is left under its button.
    QWidget* info = f("grbPrinterInfo");
    QWidget* state = f("grbPrinterState");
    QWidget* status = f("REStatus");
    if (info && state) {
        // QRect::bottom() is the last row inside the box, y + height - 1, which is why the height
        // below adds 1. With the information box ending at row 219, the new top is max(300, 224) =
        // 300; a state box whose bottom is 420 then becomes 121 high.
        const int bottom = state->geometry().bottom();
        const int top = std::max(300, info->geometry().bottom() + 5);
        state->setGeometry(state->x(), top, state->width(), bottom - top + 1);
        // The status text is capped at 110 and keeps 8 pixels free below it. In a state box 121
        // high, a status top of 50 leaves 63.
        if (status) setHeight(status, std::min(110, state->height() - status->y() - 8));
    }
}

// The buttons of the parameter panel, in the band under the settings tabs.
struct PanelButtons {
    QWidget* set;
    QWidget* get;
    QWidget* load;
    QWidget* save;
    QWidget* screen;
    int dx; // the tab frame's left edge
    int dy; // how far the tab frame's bottom reaches below the form's
};

// One row for all models but the serial-number one. It also sets again the visibility that
// placeButtonGroups changes, so that the two layouts can follow each other in either order.
void placeButtonRow(const MainWindowContext& w, const SettingsContext& sc, const PanelButtons& b) {
    auto f = [&](const char* name) { return widget(w, name); };
    const std::pair<QWidget*, int> lefts[] = {
        {b.set, 0}, {b.get, 93}, {b.load, 182}, {b.save, 271}, {b.screen, 360}};
    for (const auto& [button, left] : lefts)
        if (button) button->move(b.dx + left, 393 + b.dy);
    const std::pair<const char*, int> lower[] = {
        {"btnRTC", 3}, {"Button9", 202}, {"btnAdvancedSettings", 435}};
    for (const auto& [name, left] : lower)
        if (QWidget* button = f(name)) {
            // Only left and height are set for these; their top stays where it was.
            setLeft(button, b.dx + left);
            setHeight(button, 31);
        }
    setShown(f("btnMore"), true);
    // The grouped layout hides this button when its row has no room, so it has to be shown again
    // here.
    setShown(b.screen, true);
    // The serial-number model may have hidden the factory button.
    setShown(f("Button9"), sc.factory);
    for (const char* name : {"Label35", "Label36", "Panel4"})
        setShown(f(name), false);
}

// Two captioned groups, files on the left and the printer on the right, split by a bar.
void placeButtonGroups(const MainWindowContext& w, const SettingsContext& sc, const PanelButtons& b) {
    auto f = [&](const char* name) { return widget(w, name); };
    for (const char* name : {"Label35", "Label36"}) {
        setTop(f(name), 400 + b.dy);
        setShown(f(name), true);
    }
    // Tops are set before the check for null below, as setTop skips a null button. The lefts need
    // more care, because they are derived from neighbouring buttons.
    for (QWidget* button : {b.set, b.get, b.load, b.save, b.screen})
        setTop(button, 430 + b.dy);
    for (const char* name : {"Button9", "btnRTC", "btnMore"})
        setShown(f(name), false);
    // From here each position depends on the other buttons, so all four must exist. The screen
    // button may be null and is tested separately.
    if (!b.set || !b.get || !b.load || !b.save) return;
    // With this language id the second button of each group is placed from the width of the first,
    // 10 pixels apart, instead of at a fixed left.
    if (sc.langId == QLatin1String("1046")) {
        setLeft(b.load, b.dx + 204);
        setLeft(b.save, b.load->x() + b.load->width() + 10);
        setLeft(b.get, b.dx + 538);
        setLeft(b.set, b.get->x() + b.get->width() + 10);
        // The second group stays on the page, also on the narrowest one
        // (the window is laid out after this).
        const int over = b.set->geometry().right() - (kNarrowestPage - 1 - b.dx);
        // The group moves left only if more than 10 pixels remain between it and the save button;
        // otherwise both buttons stay where they are. They move by the same amount, which keeps
        // their spacing.
        if (over > 0 && b.get->x() - over > b.save->geometry().right() + 10) {
            setLeft(b.get, b.get->x() - over);
            setLeft(b.set, b.set->x() - over);
        }
        setLeft(f("Label35"), b.load->x() + 15);
        setLeft(f("Label36"), b.get->x() + 15);
        // The caption is cut at the page's right margin and never widened.
        if (QWidget* caption = f("Label36"))
            caption->resize(std::min(caption->width(), kNarrowestPage - b.dx - caption->x()),
                            caption->height());
    } else {
        setLeft(b.load, b.dx + 64);
        setLeft(b.save, b.dx + 159);
        setLeft(b.get, b.dx + 408);
        setLeft(b.set, b.dx + 503);
    }
    // The screen button joins the first group when the row has room for it.
    QWidget* firstEnd = b.save;
    if (b.screen) {
        // This uses the final place of the save button, so it must come after both language
        // branches.
        b.screen->move(b.save->x() + b.save->width() + 6, b.save->y());
        // More than 12 pixels must stay free before the get button. With dx = 0 and buttons 85
        // wide, save starts at 159 and screen at 250, ending at 334; 346 is below 408, so it fits.
        const bool fits = b.screen->geometry().right() + 12 < b.get->x();
        b.screen->setVisible(fits);
        if (fits) firstEnd = b.screen;
    }
    if (QWidget* bar = f("Panel4")) {
        // The bar stands in the middle of the free space after the last visible button of the
        // first group. If that group ends at 335 and get starts at 408, the gap is 73 and the bar
        // goes to 408 - 36 = 372.
        const int gap = b.get->x() - (firstEnd->x() + firstEnd->width());
        bar->setGeometry(b.get->x() - gap / 2, 400 + b.dy, 2, bar->height());
        bar->setVisible(true);
    }
}

void layoutPanelButtons(const MainWindowContext& w, const SettingsContext& sc) {
    PanelButtons b{widget(w, "btnSet"),
                   widget(w, "btnGet"),
                   widget(w, "btnLoad"),
                   widget(w, "btnSave"),
                   widget(w, "btnScreen"),
                   0,
                   0};
    for (QWidget* button : {b.set, b.get, b.load, b.save, b.screen})
        setHeight(button, 31);
    // Their places are counted from the tab frame's left edge and from just below it.
    if (auto* tabs = w.find<QTabWidget>(QStringLiteral("stbSS"))) {
        b.dx = tabs->x();
        // 393 is the row's top on the unshifted form. A tab frame whose bottom() is 408 gives 408
        // + 5 - 393 = 20, so the row moves to 413; a shorter frame gives 0, as the buttons are
        // never moved up.
        b.dy = std::max(0, tabs->geometry().bottom() + 5 - 393);
    }
    if (sc.in(SpRole::SerialNumber))
        placeButtonGroups(w, sc, b);
    else
        placeButtonRow(w, sc, b);
}

void fillNetworkCombos(const MainWindowContext& w, TValueLists& v) {
    // Each row ties a list to the member function that fills it and to the combo that shows it. A
    // further network combo needs only another row.
    const struct {
        TValueLists::Id id;
        void (TValueLists::*fill)(QStringList*);
        const char* combo;
    } fills[] = {{TValueLists::AcrossNet, &TValueLists::FillAcrossNetList, "cmbAcrossNet"},
                 {TValueLists::SecretType, &TValueLists::FillSecretTypeList, "cmbSecretType"},
                 {TValueLists::WifiMode, &TValueLists::FillWifiModeList, "cmbWifiMode"},
                 {TValueLists::WifiDhcp, &TValueLists::FillWifiDhcpList, "cmbWifiDhcp"}};
    for (const auto& fill : fills) {
        // The list is filled even when its combo is not found.
        QStringList* list = v.List(fill.id);
        (v.*fill.fill)(list);
        if (auto* combo = w.find<QComboBox>(QString::fromLatin1(fill.combo)))
            TValueLists::FillComboFromList(combo, list);
    }
}

void fillFilePage(const MainWindowContext& w, TValueLists* v) {
    // The text is set as a property, so the code does not depend on which widget class carries the
    // caption.
    if (auto* l = w.find<QWidget>(QStringLiteral("edtlbl_CharSet")))
        l->setProperty("text", SettingsText(w, QStringLiteral("lblCodepage")));
    if (v && w.charSetList) {
        v->FillCharSetList(w.charSetList);
        if (auto* combo = w.find<QComboBox>(QStringLiteral("cmbCharSet")))
            TValueLists::FillComboFromList(combo, w.charSetList);
    }
    if (auto* l = w.find<QWidget>(QStringLiteral("edtlbl_FileLoadMethod"))) {
        QString caption = SettingsText(w, QStringLiteral("Lang_All_00210275_11"));
        // This case appends to the caption, while the next one replaces it whole. gOemCo can match
        // only one of them.
        if (gToolType != QLatin1String("Zelto") && gOemCo == QLatin1String("Zelto_ULVARA"))
            caption += SettingsText(w, QStringLiteral("Lang_All_00010002_11"));
        if (gOemCo == QLatin1String("Zelto_YSELIN") && gLangId == QLatin1String("1041"))
            caption = SettingsText(w, QStringLiteral("LoadType"));
        l->setProperty("text", caption);
    }
    if (v && w.fileLoadMethodList) {
        v->FillFileLoadMethodList(w.fileLoadMethodList);
        if (auto* combo = w.find<QComboBox>(QStringLiteral("cmbFileLoadMethod"))) {
            // The console's encoding choice stays: the list is the same in every language and model.
            const int chosen = combo->currentIndex();
            TValueLists::FillComboFromList(combo, w.fileLoadMethodList);
            const int count = combo->count();
            // An index outside the new list falls back to the first item: 3 in a list of three
            // becomes 0. An empty list gives -1, no selection.
            combo->setCurrentIndex(chosen >= 0 && chosen < count ? chosen : (count ? 0 : -1));
        }
    }
}

} // namespace

// Runs the steps for the current model, all from one context taken at the start so that they agree
// with each other. Without gQarnVar the steps that need value lists are left out and the rest
// still run. The network combos are filled before WifiPageFilled is called.
void SettingsPages::ApplyModelLayout() {
    const SettingsContext sc = Context();
    TValueLists* v = gQarnVar ? &gQarnVar->Values : nullptr;
    if (v) fillPrintModes(m_w, sc, *v);
    const OffsetHints hints = OffsetRangeHints(sc);
    c<QLabel>("Label30")->setText(hints.horizontal);
    c<QLabel>("Label32")->setText(hints.vertical);
    showToolSerialNumber(m_w, sc);
    fillFirmwareTypes(m_w, sc);
    UpdateDplConsoleButtons();
    layoutPrinterInfo(m_w, sc.in(SpRole::SerialNumber));
    layoutPanelButtons(m_w, sc);
    if (v) fillNetworkCombos(m_w, *v);
    WifiPageFilled();
    fillFilePage(m_w, v);
    FillControlCodesCombo();
    LayoutDplDynamicRows();
}

void SettingsPages::ShowOtherSettingsTab() {
    if (!RealModeMarkerExists()) return;
    auto* tabs = c<QTabWidget>("stbSS");
    QWidget* other = c<QWidget>("tabOtherA");
    const int at = tabs->indexOf(other);
    // A tab that is already visible ends the call, which keeps the remark from being appended to
    // its title a second time. indexOf gives -1 when the page is not in the tab widget.
    if (at < 0 || tabs->isTabVisible(at)) return;
    tabs->setTabVisible(at, true);
    tabs->setTabText(at, tabs->tabText(at) + GetRealModeRemark());
    tabs->setCurrentIndex(at);
}
