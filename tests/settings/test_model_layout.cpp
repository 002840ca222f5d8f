// The model layout of the settings pages: the hints, the print-mode choices,
// the panel buttons, the other-settings tab and the DPL rows.
#include "WindowExchanges.h"
#include "ui_frm_SetTool.h"

#include "EventWait.h"
#include "SettingsFixture.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/mdlFunction.h"
#include "mainwindow/WindowFixture.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"
#include "settings/PageRegistry.h"
#include "settings/SettingsPages.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "sim/SimSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// Checks how a model's membership in named lists shapes the settings pages. The first tests put
// lists into a hand-made SettingsContext and ask for single decisions. The window tests select a
// model from the local lists, run ApplyModelLayout and inspect the widgets, in several cases for
// two models in a row, since the same window must undo what the earlier model changed. One test
// also reads the DPL page from a simulated printer, and the last group goes through the window's
// whole model application.
TEST(ModelLayout, OffsetHintsTakeTheFirstListTheModelIsIn) {
    struct Case {
        std::initializer_list<const char*> roles;
        QString horizontal, vertical;
    };
    // Each row but the last two joins a list with the next one down, and the upper one's hint
    // wins; the empty row gives the default. The generation-1 offset list counts here at the
    // fixture's own generation, unlike in DplOffsetRowsShown.
    const Case cases[] = {
        {{SpRole::SerialNumber, SpRole::Gen1Offset}, "H-TIP", "V-TIP"},
        {{SpRole::Gen1Offset, SpRole::CutterChoice}, "(-50~50) MM", "(-50~50) MM"},
        {{SpRole::CutterChoice, SpRole::SecondOffsetKey}, "(-15~15) MM", "(-15~15) MM"},
        {{SpRole::SecondOffsetKey, SpRole::OffsetInUnits}, "(-832~832) DOT", "(-90~90) DOT"},
        {{SpRole::OffsetInUnits, SpRole::TextCutterType}, "(-15~15) MM", "(-15~15) MM"},
        {{SpRole::TextCutterType}, "-80 to 80 dot", "-80 to 80 dot"},
        {{}, "-30 to 30 dot", "-30 to 30 dot"},
    };
    for (const Case& k : cases) {
        SettingsContext c = FixtureContext();
        // The bracketed hints take their unit word from these texts; the two hints ending in
        // lower-case dot do not use lblDotUnit.
        c.texts = {{"rdoMM", "MM"},
                   {"lblDotUnit", "DOT"},
                   {"lblHorizontalOffsetTip", "H-TIP"},
                   {"lblVerticalOffsetTip", "V-TIP"}};
        Put(c, k.roles);
        const OffsetHints h = OffsetRangeHints(c);
        EXPECT_EQ(h.horizontal, k.horizontal);
        EXPECT_EQ(h.vertical, k.vertical);
    }
}

TEST(ModelLayout, PrintModeChoicesComeFromTheCaptionArrayOnlyForOrdinaryTextModels) {
    struct Case {
        int generation, numeric;
        const char* role;
        bool array;
    };
    // The first row meets all the conditions: generation 2, numeric switch 0 and none of the three
    // lists. Each later row breaks one of them, which is enough to leave the caption array.
    const Case cases[] = {{2, 0, nullptr, true},
                          {1, 0, nullptr, false},
                          {2, 1, nullptr, false},
                          {2, 0, SpRole::KeyOnly, false},
                          {2, 0, SpRole::SecondKeyLayout, false},
                          {2, 0, SpRole::ValueListPrintMode, false}};
    for (const Case& k : cases) {
        SettingsContext c = FixtureContext();
        c.generation = k.generation;
        c.numericSwitch = k.numeric;
        if (k.role) Put(c, {k.role});
        EXPECT_EQ(PrintModeFromCaptionArray(c), k.array) << k.generation << " " << (k.role ? k.role : "-");
    }
}

// Which value means custom depends on the model: the word custom ordinarily, 4 on the numbered
// list. The same 4 changes its answer once the list is in the context.
TEST(ModelLayout, CustomControlCodesAndDplOffsetRows) {
    SettingsContext c = FixtureContext();
    EXPECT_TRUE(IsCustomControlCodes(c, "custom"));
    EXPECT_FALSE(IsCustomControlCodes(c, "4")) << "4 is custom only on the numbered list";
    Put(c, {SpRole::NumberedControlCodes});
    EXPECT_TRUE(IsCustomControlCodes(c, "4"));
    EXPECT_FALSE(IsCustomControlCodes(c, "alternate"));

    SettingsContext o = FixtureContext();
    EXPECT_TRUE(DplOffsetRowsShown(o));
    Put(o, {SpRole::Gen1Offset});
    EXPECT_TRUE(DplOffsetRowsShown(o)) << "the generation-1 offset list counts at generation 1 only";
    o.generation = 1;
    EXPECT_FALSE(DplOffsetRowsShown(o));
    // A fresh context per role keeps the lists apart. Unlike the generation-1 list, these two hide
    // the rows at the fixture's generation.
    for (const char* role : {SpRole::OffsetInUnits, SpRole::CutterChoice}) {
        SettingsContext r = FixtureContext();
        Put(r, {role});
        EXPECT_FALSE(DplOffsetRowsShown(r)) << role;
    }
}

namespace {

class LayoutWindow : public WindowTest {
protected:
    SettingsPages& pages() { return *window->settingsPages; }
    // Looks up by name and type together: a child of that name but another type gives null, which
    // the caption test at the end relies on.
    template <class T> T* w(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    // Selects a model without laying out the page; the caller runs ApplyModelLayout afterwards. An
    // empty name fails here, but a fatal assertion leaves just this function, so the calling test
    // goes on.
    void choose(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        gQarnVar->SetPrtModelName(model);
    }
    // Returns the first model of the role's list that is not also on notIn, since a model on both
    // could get the other list's layout. The result is empty if none fits, which choose reports.
    static QString firstOf(const char* role, const char* notIn = nullptr) {
        for (const QString& m : ListModels(LocalModelList(role)))
            if (!notIn || !ModelInList(m, LocalModelList(notIn))) return m;
        return {};
    }
};

class FactoryLayoutWindow : public LayoutWindow {
protected:
    // With this argument Button9 shows for a reduced-settings model; in the plain LayoutWindow it
    // stays hidden for one.
    void prepare() override { gCommandLineArgs = {"lablyn", "-Factory"}; }
};

} // namespace

// The serial-number layout hides the button even in factory mode, so the next layout has to show
// it again explicitly.
TEST_F(FactoryLayoutWindow, FactoryButtonComesBackAfterTheSerialNumberModel) {
    QWidget* factoryButton = w<QWidget>("Button9");
    choose(firstOf(SpRole::SerialNumber));
    pages().ApplyModelLayout();
    EXPECT_TRUE(factoryButton->isHidden());
    choose(firstOf(SpRole::ReducedSettings, SpRole::SerialNumber));
    pages().ApplyModelLayout();
    EXPECT_FALSE(factoryButton->isHidden());
}

TEST_F(LayoutWindow, SerialNumberModelMovesThePanelButtonsDownAndALaterModelMovesThemBack) {
    // The panel's buttons sit in the band under the settings tabs, counted
    // from the tab frame's left edge and from just below it.
    const QRect tabs = w<QWidget>("stbSS")->geometry();
    // Button tops are given for a tab frame whose bottom calls for 393, and dy corrects them. With
    // tabs.bottom() at 400, dy is 12: the ordinary row starts at 405 and the serial-number row,
    // 430 + dy, at 442.
    const int dx = tabs.x(), dy = tabs.bottom() + 5 - 393;
    ASSERT_GE(dy, 0);
    QWidget* info = w<QWidget>("grbPrinterInfo");
    QWidget* state = w<QWidget>("grbPrinterState");
    const QRect infoForm = info->geometry(), stateForm = state->geometry();
    choose(firstOf(SpRole::SerialNumber));
    pages().ApplyModelLayout();
    for (const char* b : {"btnSet", "btnGet", "btnLoad", "btnSave", "btnScreen"})
        EXPECT_EQ(w<QWidget>(b)->y(), 430 + dy) << b;
    EXPECT_FALSE(w<QWidget>("Label35")->isHidden());
    EXPECT_FALSE(w<QWidget>("Label36")->isHidden());
    EXPECT_TRUE(w<QWidget>("btnMore")->isHidden());
    EXPECT_TRUE(w<QWidget>("txtNO")->isHidden());
    EXPECT_EQ(w<QWidget>("btnLoad")->x(), dx + 64);
    EXPECT_EQ(w<QWidget>("btnGet")->x(), dx + 408);
    // The separator halves the gap between the groups.
    QWidget* bar = w<QWidget>("Panel4");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->width(), 2);
    QWidget* firstEnd = w<QWidget>("btnScreen")->isHidden() ? w<QWidget>("btnSave") : w<QWidget>("btnScreen");
    // QRect::right is the last pixel inside the button, hence the extra 1. With dx = 0 and a right
    // edge of 387 the gap is 408 - 387 - 1 = 20, and the bar stands at 398.
    const int gap = dx + 408 - firstEnd->geometry().right() - 1;
    EXPECT_EQ(bar->x(), dx + 408 - gap / 2);
    // The taller information box pushes the state box down, inside the panel.
    EXPECT_EQ(info->height(), 210);
    EXPECT_GT(state->y(), info->geometry().bottom());
    // The bottom edge keeps its place, so the state box gives up height instead of sliding out
    // below.
    EXPECT_EQ(state->geometry().bottom(), stateForm.bottom());

    // The buttons must return to fixed positions; shifting them from where they stand would let
    // them drift with repeated model changes.
    choose(firstOf(SpRole::ReducedSettings, SpRole::SerialNumber));
    pages().ApplyModelLayout();
    const std::pair<const char*, int> lefts[] = {
        {"btnSet", 0}, {"btnGet", 93}, {"btnLoad", 182}, {"btnSave", 271}, {"btnScreen", 360}};
    for (const auto& [b, left] : lefts) {
        EXPECT_EQ(w<QWidget>(b)->pos(), QPoint(dx + left, 393 + dy)) << b;
        EXPECT_EQ(w<QWidget>(b)->height(), 31) << b;
        EXPECT_FALSE(w<QWidget>(b)->isHidden()) << b;
    }
    for (const char* hidden : {"Label35", "Label36", "Panel4", "Label37", "Button9"})
        EXPECT_TRUE(w<QWidget>(hidden)->isHidden()) << hidden;
    EXPECT_FALSE(w<QWidget>("btnMore")->isHidden());
    // Back in place and height; the width is the printer panel's, which the window lays out for its captions.
    for (const auto& [box, form] : {std::pair{info, infoForm}, std::pair{state, stateForm}}) {
        EXPECT_EQ(box->pos(), form.topLeft()) << box->objectName().toStdString();
        EXPECT_EQ(box->height(), form.height()) << box->objectName().toStdString();
    }
}

// The combo box keeps its entries between models, so the third firmware choice has to be taken out
// again for a model that lacks it.
TEST_F(LayoutWindow, OffsetHintsAndFirmwareChoicesFollowTheModel) {
    const QString third = firstOf(SpRole::ThirdFirmwareType);
    choose(third);
    pages().ApplyModelLayout();
    EXPECT_EQ(w<QComboBox>("cmbDFUType")->count(), 3);
    EXPECT_EQ(w<QComboBox>("cmbDFUType")->currentIndex(), 0);
    const QString cutter = firstOf(SpRole::TextCutterType, SpRole::ThirdFirmwareType);
    // The serial-number list comes before the text cutter list in the hint order and would give
    // Label30 another text.
    ASSERT_FALSE(ModelInList(cutter, LocalModelList(SpRole::SerialNumber)));
    choose(cutter);
    pages().ApplyModelLayout();
    EXPECT_EQ(w<QComboBox>("cmbDFUType")->count(), 2);
    EXPECT_EQ(w<QLabel>("Label30")->text(), "-80 to 80 dot");
}

// The remark is appended to the caption, so the second call must not append it again.
TEST_F(LayoutWindow, OtherSettingsTabGetsOneRemarkHoweverOftenItIsShown) {
    ASSERT_TRUE(QDir().mkpath(MarkerFolderPath()));
    // An empty file serves as the marker. Its folder is created first because QFile does not make
    // missing directories.
    QFile marker(MarkerFolderPath() + "kvorn47316952841756-Real.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    auto* tabs = w<QTabWidget>("stbSS");
    const int at = tabs->indexOf(w<QWidget>("tabOtherA"));
    tabs->setTabVisible(at, false);
    const QString caption = tabs->tabText(at);
    pages().ShowOtherSettingsTab();
    pages().ShowOtherSettingsTab();
    EXPECT_TRUE(tabs->isTabVisible(at));
    EXPECT_EQ(tabs->tabText(at), caption + GetRealModeRemark());
    EXPECT_EQ(tabs->currentIndex(), at);
}

TEST_F(LayoutWindow, CustomControlCodesShowTheFourUserCodeRowsBelowTheControlCodes) {
    choose(neitherListModel());
    pages().ApplyModelLayout();
    auto* codes = w<QComboBox>("cmbDControlCodes");
    ASSERT_GT(codes->count(), 3) << "the model has a custom set";
    const int custom = 3;
    TObj_Ult_DynamicParaManage& user = pages().dynamicParaRows();
    ASSERT_NE(user.SohValue, nullptr);
    // Changing the index in code is followed by a direct call of the select handler, which shows
    // or hides the rows.
    codes->setCurrentIndex(0);
    pages().cmbDControlCodesSelect();
    EXPECT_TRUE(user.SohValue->isHidden());
    const int offsetTopBefore = w<QWidget>("txtDColumnOffse")->y();

    codes->setCurrentIndex(custom);
    pages().cmbDControlCodesSelect();
    QLineEdit* values[] = {user.SohValue, user.StxValue, user.CrValue, user.CntbyValue};
    // Each row starts 6 pixels below the previous control. With the combo box at y 100 and 24
    // high, the first row is at 130, and a row 24 high puts the next at 160.
    int top = codes->y() + codes->height() + 6;
    for (QLineEdit* v : values) {
        ASSERT_NE(v, nullptr);
        EXPECT_FALSE(v->isHidden());
        EXPECT_EQ(v->y(), top);
        top += v->height() + 6;
    }
    EXPECT_GT(w<QWidget>("txtDColumnOffse")->y(), offsetTopBefore) << "the offsets move below the user codes";
}

// A set read from the printer reaches the rows in two stages: applying the read changes the combo
// box at once and leaves dplRowsTimer running, and the rows appear at its tick. The select handler
// is not called by hand after the read.
TEST_F(LayoutWindow, UserCodeRowsFollowTheSetAReadPutOnThePageAtTheTimersTick) {
    AllowWindowThreadExchanges(
        "the test runs the DPL page's reader on its own thread, as the read pass runs it on its worker");
    QString model;
    // The model needs the custom set and also the feature of the first user code, whose row is
    // checked below. If none has both, choose fails on the empty name.
    for (const QString& m : ListModels(LocalModelList("SecondPage")))
        if (FtnIsSupportedByModel(FTNNo_DplControlCodes_ValueSome__01_custom_IsY, m) &&
            FtnIsSupportedByModel(QString::fromLatin1(DplUserCodes()[0].featureKey), m)) {
            model = m;
            break;
        }
    choose(model);
    gFtnModel.set(model);
    pages().ApplyModelLayout();
    auto* codes = w<QComboBox>("cmbDControlCodes");
    ASSERT_GT(codes->count(), 3) << "the model has a custom set";
    codes->setCurrentIndex(0);
    pages().cmbDControlCodesSelect();
    TObj_Ult_DynamicParaManage& user = pages().dynamicParaRows();
    ASSERT_NE(user.SohValue, nullptr);
    ASSERT_TRUE(user.SohValue->isHidden());

    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    printer.setText("control_codes", "custom");
    gPortString = printer.portString();
    if (!gPrinterHandle.load()) {
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    }
    ASSERT_TRUE(OpenCurrentPort());
    // What the read pass does with the page: its reader on the open port,
    // then what it read applied on the window's thread.
    const SettingsContext ctx = pages().Context();
    ReadTally tally(ctx.text(QStringLiteral("_Err_ReadData")));
    // The reader talks to the printer and hands back a closure that changes the widgets. The port
    // is closed before apply runs, so apply must manage without it.
    const PageRead read = pages().pages().page(QStringLiteral("dpl"))->read(ctx, tally);
    ClosePort();
    ASSERT_TRUE(read.apply);
    read.apply();
    EXPECT_EQ(codes->currentIndex(), 3);
    auto* timer = window->findChild<QTimer*>(QStringLiteral("dplRowsTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // Events have to be processed here or the timer could not fire. The wait ends as soon as the
    // row shows; 30000 is just the upper limit.
    ASSERT_TRUE(SpinUntil([&] { return !user.SohValue->isHidden(); }, 30000));
    EXPECT_EQ(user.SohValue->text(), "01");
    EXPECT_FALSE(timer->isActive()) << "one tick";
}

namespace {

// The whole model application with the window's own steps (rules, rows, layout).
class AppliedLayoutWindow : public LayoutWindow {
protected:
    void prepare() override { SetModelApplySteps(nullptr); }
    void apply(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        applyModel(); // a model that asks the printer is applied once the worker is done
    }
    // The input controls a tab shows: its rows.
    static int shownRows(QWidget* tab) {
        int n = 0;
        // isVisibleTo asks whether a control would show if the tab did, so a hidden tab can be
        // counted too. The search includes nested widgets, and an editable combo box may add its
        // inner line edit; the count is therefore compared with zero, not with a number of rows.
        for (QWidget* c : tab->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c)) && c->isVisibleTo(tab)) ++n;
        return n;
    }
};

} // namespace

// Being on the second-page list is not enough: BRI-803 BT is on it and has no rows there. Three
// applications in a row take the tab and the 1/2 in the caption from off to on and back.
TEST_F(AppliedLayoutWindow, SecondSettingsTabIsShownOnlyWithRowsAndTheFirstSaysSoInItsCaption) {
    auto* tabs = w<QTabWidget>("stbSS");
    QWidget* first = w<QWidget>("tabComSet");
    QWidget* second = w<QWidget>("tabComSet2");
    const QString basic = GetLangText(gLangFileName, gLangId, "stbSS_tabComSet");
    QString withRows;
    for (const QString& m : ListModels(LocalModelList(SpRole::TextCutterType)))
        if (ModelInList(m, LocalModelList("SecondPage"))) withRows = m;
    const struct {
        QString model;
        bool shown;
    } cases[] = {{"BRI-803 BT", false}, {withRows, true}, {"BRI-803 BT", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        ASSERT_TRUE(ModelInList(c.model, LocalModelList("SecondPage")));
        apply(c.model);
        EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(second)), c.shown);
        EXPECT_EQ(shownRows(second) > 0, c.shown);
        EXPECT_EQ(tabs->tabText(tabs->indexOf(first)), c.shown ? basic + " 1/2" : basic);
    }
}

TEST_F(AppliedLayoutWindow, OtherTabCaptionsAreLabelsWithTheirTexts) {
    apply("BRI-803 BT");
    // Object names and text keys do not match up by name: edtlbl_CharSet shows the text of
    // lblCodepage, and edtlbl_Codepage that of lblPrintCodepage.
    QWidget* other = w<QWidget>("tabOtherA");
    const std::pair<const char*, const char*> captions[] = {{"edtlbl_CharSet", "lblCodepage"},
                                                            {"edtlbl_Codepage", "lblPrintCodepage"}};
    for (const auto& [name, key] : captions) {
        SCOPED_TRACE(name);
        EXPECT_EQ(w<QLineEdit>(name), nullptr) << "a caption is no text box";
        auto* label = w<QLabel>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisibleTo(other));
        EXPECT_FALSE(label->text().trimmed().isEmpty());
        EXPECT_EQ(label->text(), GetLangText(gLangFileName, gLangId, key));
    }
    // Nothing on the tab takes typing but its values.
    for (QLineEdit* e : other->findChildren<QLineEdit*>()) {
        // An editable combo box owns a line edit that this search also returns; its parent tells
        // it apart, and it may take typing. The other visible line edits have to be read-only.
        if (e->isVisibleTo(other) && !e->parent()->inherits("QComboBox")) {
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        }
    }
}
