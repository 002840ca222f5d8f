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
    const QVariant kept = w->property("modelLayoutForm");
    if (kept.isValid())
        w->setGeometry(kept.toRect());
    else
        w->setProperty("modelLayoutForm", w->geometry());
}

} // namespace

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

bool PrintModeFromCaptionArray(const SettingsContext& c) {
    return c.generation != 1 && !c.in(SpRole::SecondKeyLayout) && !c.in(SpRole::KeyOnly) &&
           c.numericSwitch == 0 && !c.in(SpRole::ValueListPrintMode);
}

void SettingsPages::ApplyModelLayout() {
    const SettingsContext sc = Context();
    TValueLists* v = gQarnVar ? &gQarnVar->Values : nullptr;
    const bool snModel = sc.in(SpRole::SerialNumber);
    auto f = [this](const char* name) { return m_w.find<QWidget>(QString::fromLatin1(name)); };

    // 1. Print-mode choices.
    if (v) {
        QComboBox* mode = c<QComboBox>("cmbZPrintMode");
        if (PrintModeFromCaptionArray(sc)) {
            TValueLists::FillComboFromArray(mode, v->PrintModeCaptions);
        } else {
            QStringList* list = v->List(TValueLists::ZPrintMode);
            v->FillZPrintModeList(list);
            TValueLists::FillComboFromList(mode, list);
        }
    }
    // 2. Range hints of the second page's offsets.
    const OffsetHints hints = OffsetRangeHints(sc);
    c<QLabel>("Label30")->setText(hints.horizontal);
    c<QLabel>("Label32")->setText(hints.vertical);
    // 3. Serial number of the tools page.
    for (const char* name : {"txtNO", "lblNO", "Button11"}) {
        if (snModel)
            setShown(f(name), false);
        else if (sc.factory)
            setShown(f(name), true);
    }
    // 4. Firmware-type choices.
    if (auto* dfu = m_w.find<QComboBox>(QStringLiteral("cmbDFUType"))) {
        dfu->clear();
        dfu->addItem(text(QStringLiteral("cmbDFUType_Item2")));
        dfu->addItem(text(QStringLiteral("cmbDFUType_Item3")));
        if (sc.in(SpRole::ThirdFirmwareType)) dfu->addItem(text(QStringLiteral("cmbDFUType_Item5")));
        dfu->setCurrentIndex(0);
    }
    if (auto* kinds = m_w.find<QComboBox>(QStringLiteral("ComboBox1")))
        kinds->setCurrentIndex(kinds->count() ? 0 : -1);
    UpdateDplConsoleButtons();
    // 5.
    setShown(f("lblCount"), !snModel);
    setShown(f("Edit3"), !snModel);
    // Printer-information box.
    for (const char* name :
         {"grbPrinterInfo", "lblCutTimes", "txtCutTimes1", "Label37", "lblPrtL", "txtMileage1", "Label2",
          "btnGetPrinterInfo", "grbPrinterState", "REStatus", "btnGetState"})
        restoreFormGeometry(f(name));
    if (snModel) {
        setHeight(f("grbPrinterInfo"), 210);
        setTop(f("lblCutTimes"), 66);
        setTop(f("txtCutTimes1"), 85);
        setTop(f("Label37"), 87);
        setShown(f("Label37"), true);
        setTop(f("lblPrtL"), 112);
        setTop(f("txtMileage1"), 131);
        setTop(f("Label2"), 133);
        if (QWidget* mileage = f("txtMileage1"))
            setTop(f("btnGetPrinterInfo"), mileage->y() + mileage->height() + 10);
        // The state box starts below the taller information box and keeps its
        // bottom; the status text takes what is left under its button.
        QWidget* info = f("grbPrinterInfo");
        QWidget* state = f("grbPrinterState");
        QWidget* status = f("REStatus");
        if (info && state) {
            const int bottom = state->geometry().bottom();
            const int top = std::max(300, info->geometry().bottom() + 5);
            state->setGeometry(state->x(), top, state->width(), bottom - top + 1);
            if (status) setHeight(status, std::min(110, state->height() - status->y() - 8));
        }
    } else {
        setShown(f("Label37"), false);
    }
    // 7. Buttons of the parameter panel.
    QWidget* set = f("btnSet");
    QWidget* get = f("btnGet");
    QWidget* load = f("btnLoad");
    QWidget* save = f("btnSave");
    QWidget* screen = f("btnScreen");
    for (QWidget* b : {set, get, load, save, screen})
        setHeight(b, 31);
    // The buttons sit in the band under the settings tabs: their places are
    // counted from the tab frame's left edge and from just below it.
    int dx = 0, dy = 0;
    if (auto* tabs = m_w.find<QTabWidget>(QStringLiteral("stbSS"))) {
        dx = tabs->x();
        dy = std::max(0, tabs->geometry().bottom() + 5 - 393);
    }
    if (!snModel) {
        const std::pair<QWidget*, int> lefts[] = {
            {set, 0}, {get, 93}, {load, 182}, {save, 271}, {screen, 360}};
        for (const auto& [b, left] : lefts)
            if (b) b->move(dx + left, 393 + dy);
        const std::pair<const char*, int> lower[] = {
            {"btnRTC", 3}, {"Button9", 202}, {"btnAdvancedSettings", 435}};
        for (const auto& [name, left] : lower)
            if (QWidget* b = f(name)) {
                setLeft(b, dx + left);
                setHeight(b, 31);
            }
        setShown(f("btnMore"), true);
        setShown(screen, true);
        // The serial-number model may have hidden the factory button.
        setShown(f("Button9"), sc.factory);
        for (const char* name : {"Label35", "Label36", "Panel4"})
            setShown(f(name), false);
    } else {
        for (const char* name : {"Label35", "Label36"}) {
            setTop(f(name), 400 + dy);
            setShown(f(name), true);
        }
        for (QWidget* b : {set, get, load, save, screen})
            setTop(b, 430 + dy);
        for (const char* name : {"Button9", "btnRTC", "btnMore"})
            setShown(f(name), false);
        if (set && get && load && save) {
            if (sc.langId == QLatin1String("1046")) {
                setLeft(load, dx + 204);
                setLeft(save, load->x() + load->width() + 10);
                setLeft(get, dx + 538);
                setLeft(set, get->x() + get->width() + 10);
                // The second group stays on the page, also on the narrowest one
                // (the window is laid out after this).
                const int over = set->geometry().right() - (kNarrowestPage - 1 - dx);
                if (over > 0 && get->x() - over > save->geometry().right() + 10) {
                    setLeft(get, get->x() - over);
                    setLeft(set, set->x() - over);
                }
                setLeft(f("Label35"), load->x() + 15);
                setLeft(f("Label36"), get->x() + 15);
                if (QWidget* caption = f("Label36"))
                    caption->resize(std::min(caption->width(), kNarrowestPage - dx - caption->x()),
                                    caption->height());
            } else {
                setLeft(load, dx + 64);
                setLeft(save, dx + 159);
                setLeft(get, dx + 408);
                setLeft(set, dx + 503);
            }
            // The screen button joins the first group when the row has room for it.
            QWidget* firstEnd = save;
            if (screen) {
                screen->move(save->x() + save->width() + 6, save->y());
                const bool fits = screen->geometry().right() + 12 < get->x();
                screen->setVisible(fits);
                if (fits) firstEnd = screen;
            }
            if (QWidget* bar = f("Panel4")) {
                const int gap = get->x() - (firstEnd->x() + firstEnd->width());
                bar->setGeometry(get->x() - gap / 2, 400 + dy, 2, bar->height());
                bar->setVisible(true);
            }
        }
    }
    // 8. Combo boxes of the network pages.
    if (v) {
        const std::pair<TValueLists::Id, const char*> fills[] = {{TValueLists::AcrossNet, "cmbAcrossNet"},
                                                                 {TValueLists::SecretType, "cmbSecretType"},
                                                                 {TValueLists::WifiMode, "cmbWifiMode"},
                                                                 {TValueLists::WifiDhcp, "cmbWifiDhcp"}};
        for (const auto& [id, name] : fills) {
            QStringList* list = v->List(id);
            switch (id) {
            case TValueLists::AcrossNet:
                v->FillAcrossNetList(list);
                break;
            case TValueLists::SecretType:
                v->FillSecretTypeList(list);
                break;
            case TValueLists::WifiMode:
                v->FillWifiModeList(list);
                break;
            default:
                v->FillWifiDhcpList(list);
                break;
            }
            if (auto* combo = m_w.find<QComboBox>(QString::fromLatin1(name)))
                TValueLists::FillComboFromList(combo, list);
        }
    }
    WifiPageFilled();
    // 9. File page.
    if (auto* l = m_w.find<QWidget>(QStringLiteral("edtlbl_CharSet")))
        l->setProperty("text", text(QStringLiteral("lblCodepage")));
    if (v && m_w.charSetList) {
        v->FillCharSetList(m_w.charSetList);
        if (auto* combo = m_w.find<QComboBox>(QStringLiteral("cmbCharSet")))
            TValueLists::FillComboFromList(combo, m_w.charSetList);
    }
    if (auto* l = m_w.find<QWidget>(QStringLiteral("edtlbl_FileLoadMethod"))) {
        QString caption = text(QStringLiteral("Lang_All_00210275_11"));
        if (gToolType != QLatin1String("Zelto") && gOemCo == QLatin1String("Zelto_ULVARA"))
            caption += text(QStringLiteral("Lang_All_00010002_11"));
        if (gOemCo == QLatin1String("Zelto_YSELIN") && gLangId == QLatin1String("1041"))
            caption = text(QStringLiteral("LoadType"));
        l->setProperty("text", caption);
    }
    if (v && m_w.fileLoadMethodList) {
        v->FillFileLoadMethodList(m_w.fileLoadMethodList);
        if (auto* combo = m_w.find<QComboBox>(QStringLiteral("cmbFileLoadMethod"))) {
            // The console's encoding choice stays: the list is the same in every language and model.
            const int chosen = combo->currentIndex();
            TValueLists::FillComboFromList(combo, m_w.fileLoadMethodList);
            const int count = combo->count();
            combo->setCurrentIndex(chosen >= 0 && chosen < count ? chosen : (count ? 0 : -1));
        }
    }
    // 10. DPL page.
    FillControlCodesCombo();
    LayoutDplDynamicRows();
}

void SettingsPages::ShowOtherSettingsTab() {
    if (!RealModeMarkerExists()) return;
    auto* tabs = c<QTabWidget>("stbSS");
    QWidget* other = c<QWidget>("tabOtherA");
    const int at = tabs->indexOf(other);
    if (at < 0 || tabs->isTabVisible(at)) return;
    tabs->setTabVisible(at, true);
    tabs->setTabText(at, tabs->tabText(at) + GetRealModeRemark());
    tabs->setCurrentIndex(at);
}
