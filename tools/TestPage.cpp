/*
 * Decides which buttons the function-test page shows and where, and carries out the one that is
 * clicked. For the layout, ForModel gathers the facts about model and mode, TestButtonLayout turns
 * them into places, and LayoutTestButtons applies these to the window. A click goes to DoAct,
 * which settles the protocol generation and does the printer work on the page's job, then opens a
 * dialog, if one is due, in the finishing callback. The global ProtocolGen is shared by both
 * paths. The grid's nextIndex is restarted by a full layout and carried on by the single-button
 * updates.
 */
#include "tools/TestPage.h"

#include "app/MainWindowContext.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormAdvC.h"
#include "tools/FormArmMode.h"
#include "tools/FormPressureCalibration.h"
#include "tools/FormPrintCodePage.h"
#include "tools/PortStarters.h"
#include "tools/StreamDialogs.h"
#include "tools/ToolBusyPanel.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace {

// An empty model is in no list, so with no printer known these facts are all false.
bool inList(const char* role, const QString& model) {
    return !model.isEmpty() && ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : QString();
}

// Group 1: dialogs opened by class name, without touching the port.
const QHash<QString, QString>& dialogButtons() {
    // Keys are object names of buttons, values are names in the dialog factory. A button whose
    // class isn't registered is disabled by LayoutTestButtons.
    static const QHash<QString, QString> map = {
        {"btnDownloadRfid", "TForm33"}, {"btnArmMode", "TForm1"},
        {"btnMesTest", "TfrmMesMain"},  {"btnDispConfiguration", "TForm26"},
        {"Button3", "Tfrm_RTC"},        {"Button21", "TForm24"},
        {"btnLightprint", "TForm23"},   {"btnPrintTestWaveData", "TFormPrintTestWaveData"},
    };
    return map;
}

// Group 3 buttons that close the port and open a dialog of another page.
const QHash<QString, QString>& closingDialogButtons() {
    static const QHash<QString, QString> map = {
        {"btnDisplayLang", "TfrmDisplayLang"},
        {"Button19", "TForm12"},
        {"Button20", "TForm22"},
        {"Button50", "TForm17"},
    };
    return map;
}

// Plain "do" actions of group 3: the word under generation 1 and under any other.
struct DoWords {
    // Bare words, turned into command text by CmdWord in sendDo. Where both are equal, the
    // generation makes no difference.
    const char* gen1;
    const char* other;
};
const QHash<QString, DoWords>& doButtons() {
    static const QHash<QString, DoWords> map = {
        {"btnCalibrateSensor", {"locat_learn", "calibrate_sensor"}},
        {"btnPrintLast", {"print_last_label", "print_last_label"}},
        {"btnPrintTestPage", {"graph_sensor", "graph_sensor"}},
        {"btnConfigPage", {"configguration_page", "configguration_page"}},
        {"btnPrintModel", {"tph_test_page", "tph_test_page"}},
        {"Button13", {"black_block", "black_block"}},
        {"Button6", {"cutter_test", "cutter_test"}},
        {"Button8", {"buzzer_test", "buzzer_test"}},
        {"BtnHavePaperAutoLearn", {"locat_learn", "rec_paper_learn"}},
        {"Button10", {"printer_action\" \"tray", "printer_action\" \"tray"}},
    };
    return map;
}

// For bare words; the texts from KeyCmdParts go to SendDo directly. The callers take 0 as success.
int sendDo(const char* bare) {
    return SendDo(CmdWord(bare));
}

} // namespace

// ---- layout ----

TestLayoutFacts TestLayoutFacts::ForModel(const QString& model, int generation, bool factory, bool debug,
                                          bool tested, bool secondListModel) {
    // The layout rules below work from these values alone and read no globals, so a layout can be
    // worked out for any model without a printer.
    TestLayoutFacts f;
    f.generation = generation;
    f.factory = factory;
    f.debug = debug;
    f.tested = tested;
    f.secondListModel = secondListModel;
    f.tray = inList("TrayFamily", model);
    f.advancedCalibrationExcluded = inList("AdvancedCalibrationExclusion", model);
    f.trayPlusOne = inList("TrayPlusOne", model);
    f.paperless = inList("PaperlessLearning", model);
    f.versionQuery = InVersionQueryList(model);
    f.rfidKey = inList("RfidKeyFamily", model);
    f.configReadBack = inList("ConfigReadBack", model);
    f.arm = inList("ArmFamily", model);
    f.station = inList("StationModel", model);
    f.labelHome = inList("LabelHomeFamily", model);
    f.offset12 = inList("OffsetTForm12", model);
    f.offset22 = inList("OffsetTForm22", model);
    f.offset17 = inList("OffsetTForm17", model);
    auto ftn = [&model](const char* key) { return FtnIsSupportedByModel(QString::fromLatin1(key), model); };
    f.noPrintTestPage = ftn(FTNNo_N_PrintTestPage);
    f.cutTest = ftn(FTNNo_CutTest);
    f.buzzerTest = ftn(FTNNo_BuzzerTest);
    f.havePaperAutoLearn = ftn(FTNNo_HavePaperAutoLearn_SupportStyle__01_IsY);
    f.noLabelStudy = ftn(FTNNo_N_LabelStudy);
    f.yesLabelStudy = ftn(FTNNo_Y_LabelStudy);
    f.noBlackStudy = ftn(FTNNo_N_BlackStudy);
    f.yesBlackStudy = ftn(FTNNo_Y_BlackStudy);
    f.displayLang = ftn(FTNNo_btnDisplayLang);
    return f;
}

// A table entry wins outright. Without it a tray model never shows the button, and other models
// show it in factory mode.
bool AutoLearnWithPaperShown(const TestLayoutFacts& f) {
    if (f.havePaperAutoLearn) return true;
    return !f.tray && f.factory;
}

// Membership in either list is enough, even for a tray model; the factory rule applies to models
// in neither.
bool AutoLearnNoPaperShown(const TestLayoutFacts& f) {
    if (f.paperless || f.versionQuery) return true;
    return !f.tray && f.factory;
}

// The yes key is asked first, so a model with both keys shows the button. With neither key,
// factory mode decides.
bool LabelLearnShown(const TestLayoutFacts& f) {
    if (f.yesLabelStudy) return true;
    if (f.noLabelStudy) return false;
    return f.factory;
}

// Same order as for label learning: yes, then no, then factory mode.
bool BlackMarkLearnShown(const TestLayoutFacts& f) {
    if (f.yesBlackStudy) return true;
    if (f.noBlackStudy) return false;
    return f.factory;
}

// Walks the buttons in a fixed order and hands a grid cell to each one that is shown. Hidden
// buttons take no cell, so the rest close up without gaps, and moving a line here moves the button
// on the page.
QVector<TestButtonPlace> TestButtonLayout(const TestLayoutFacts& f, TestGrid& grid, int buttonWidth) {
    QVector<TestButtonPlace> out;
    auto place = [&](TestButtonPlace& p) {
        // Two columns, filled left to right. Index 5 is row 5 / 2 = 2, right column: with a row
        // height of 30, a gap of 5 and a top of 10 it sits at 2 * 35 + 10 = 80. With left 10 and a
        // width of 179 the right column starts at 199.
        const int i = grid.nextIndex++;
        p.top = (i / 2) * (grid.rowHeight + grid.rowGap) + grid.top;
        p.left = i % 2 == 0 ? grid.left : 2 * grid.left + buttonWidth;
    };
    // An omitted enabled argument leaves the button's enabled state as it is, which differs from
    // passing false.
    auto show = [&](const char* name, bool shown, std::optional<bool> enabled = std::nullopt) {
        TestButtonPlace p;
        p.name = QString::fromLatin1(name);
        p.visible = shown;
        p.enabled = enabled;
        if (shown) place(p);
        out << p;
    };
    // Each full layout starts at the first cell. Afterwards nextIndex names the next free cell,
    // where PlaceTestButton goes on.
    grid.nextIndex = 0;                           // 1.
    show("btnCalibrateSensor", !f.tray);          // 2.
    show("btnFactoryDefault", true);              // 3.
    show("btnConfigPage", !f.tray);               // 4.
    show("btnPrintTestPage", !f.noPrintTestPage); // 5.
    show("btnPrintModel", !f.tray);               // 6.
    // For excluded models Button12 is hidden and the enabled state of BtnHavePaperAutoLearn is
    // left alone.
    if (f.advancedCalibrationExcluded) {          // 7.
        show("Button12", false);
    } else {
        // Shown when enabled by the list; generation 1 then disables it (it stays visible).
        show("Button12", !f.secondListModel, f.generation != 1);
        // Carries the enabled state only and takes no cell. Whether this button is shown, and
        // where, follows in step 10 under the same name, so the name occurs twice in the result.
        out << TestButtonPlace{QStringLiteral("BtnHavePaperAutoLearn"), std::nullopt, f.generation != 1};
    }
    show("Button6", f.cutTest, f.cutTest);                     // 8.
    show("Button8", f.buzzerTest, f.buzzerTest);               // 9.
    show("BtnHavePaperAutoLearn", AutoLearnWithPaperShown(f)); // 10.
    show("BtnNoPaperAutoLearn", AutoLearnNoPaperShown(f));     // 11.
    show("Button16", BlackMarkLearnShown(f));                  // 12.
    show("Button15", LabelLearnShown(f));                      // 13.
    show("btnDisplayLang", f.factory && f.displayLang);        // 14.
    show("btnRfidTest", f.debug);                              // 15.
    show("btnDownloadRfid", f.rfidKey && f.factory);           // 16.
    show("btnDispConfiguration", f.configReadBack);            // 17.
    show("Button19", f.offset12);                              // 18.
    show("Button20", f.offset22);
    show("Button50", f.offset17);
    show("btnArmMode", f.arm);                     // 19.
    show("btnMesTest", f.station && f.factory);    // 20.
    show("btnPressureCalibration", f.arm);         // 21.
    show("btnLabelTest1", f.station && f.factory); // 22.
    show("btnLabelTest2", f.station && f.factory);
    show("btnLightprint", f.station);    // 23.
    show("btnSetLhFilter", f.labelHome); // 24.
    show("btnSetLhReset", f.labelHome);
    show("btnPrintLast", f.station); // 25.
    show("Button3", f.station);      // 26.
    show("Button21", f.tested);      // 27.
    show("Button10", f.tray);        // 28.
    show("Button13", f.tray);
    // Button9 gets a visibility but no cell, so it stays where the form has it; for models in the
    // TrayPlusOne list it isn't touched at all.
    if (!f.trayPlusOne) out << TestButtonPlace{QStringLiteral("Button9"), f.factory, std::nullopt}; // 29.
    return out;
}

// Unset optionals produce no change, so a control keeps what the layout didn't decide. The layout
// knows no sizes, hence the -1 for width and height.
ControlChanges TestButtonChanges(const QVector<TestButtonPlace>& layout) {
    ControlChanges changes;
    for (const TestButtonPlace& p : layout) {
        if (p.visible) changes << ControlChange::visible(p.name, *p.visible);
        if (p.enabled) changes << ControlChange::enabled(p.name, *p.enabled);
        if (p.placed()) changes << ControlChange::geometry(p.name, p.left, p.top, -1, -1);
    }
    return changes;
}

// The constructor wires these names to DoAct. The first entry also matters by its position: its
// parent is taken as the container of the whole grid. Button9 appears in the layout but not here,
// and btnPrintTestWaveData here but not in the layout.
const QStringList& TestPageButtons() {
    static const QStringList names = {"btnCalibrateSensor",
                                      "btnFactoryDefault",
                                      "btnConfigPage",
                                      "btnPrintTestPage",
                                      "btnPrintModel",
                                      "Button12",
                                      "Button6",
                                      "Button8",
                                      "BtnHavePaperAutoLearn",
                                      "BtnNoPaperAutoLearn",
                                      "Button16",
                                      "Button15",
                                      "btnDisplayLang",
                                      "btnRfidTest",
                                      "btnDownloadRfid",
                                      "btnDispConfiguration",
                                      "Button19",
                                      "Button20",
                                      "Button50",
                                      "btnArmMode",
                                      "btnMesTest",
                                      "btnPressureCalibration",
                                      "btnLabelTest1",
                                      "btnLabelTest2",
                                      "btnLightprint",
                                      "btnSetLhFilter",
                                      "btnSetLhReset",
                                      "btnPrintLast",
                                      "Button3",
                                      "Button21",
                                      "Button10",
                                      "Button13",
                                      "btnPrintTestWaveData"};
    return names;
}

// ---- the page ----

TestPage::TestPage(const MainWindowContext& window, TestGrid& grid, QObject* owner)
    : QObject(owner), w(window), m_grid(grid), m_job(new ToolJob(this)),
      m_busy(new ToolBusyPanel(w.window, w.find<QLabel>(QStringLiteral("pnlWaiting")), m_job, this)) {
    for (const QString& name : TestPageButtons()) {
        auto* b = w.control<QPushButton>(name);
        connect(b, &QPushButton::clicked, this,
                [this, b] { SlotGuard(QStringLiteral("20240702_310501"), [&] { DoAct(b); }); });
    }
    // The whole grid is greyed while any job holds the port, this page's own included.
    (new PortStarters(this))->add(w.control<QWidget>(TestPageButtons().first())->parentWidget());
    // The form has it hidden; no rule of the layout shows it.
    w.control<QWidget>(QStringLiteral("btnPrintTestWaveData"))->hide();
    // Owned by the page, so its dialogs stay registered for as long as the page lives.
    new StreamDialogs(this);
    RegisterDialog(QStringLiteral("TForm1"), [] { return new TForm1; });
    RegisterDialog(QStringLiteral("TForm24"), [] {
        // The code pages are loaded before the dialog is handed out, so it is filled when it
        // opens.
        auto* f = new TForm24;
        f->LoadCodePages();
        return f;
    });
}

// Withdraws the two factories the constructor registered itself; those of StreamDialogs go with
// that child object.
TestPage::~TestPage() {
    RegisterDialog(QStringLiteral("TForm1"), nullptr);
    RegisterDialog(QStringLiteral("TForm24"), nullptr);
}

QWidget* TestPage::button(const QString& name) const {
    return w.find<QWidget>(name);
}

// Gathered afresh on every call, so a changed model, mode or generation takes effect at the next
// layout or click. gNotFactory is inverted: 0 means factory mode. An unset secondListModel
// callback counts as false.
TestLayoutFacts TestPage::CurrentFacts() const {
    return TestLayoutFacts::ForModel(currentModel(), ProtocolGen, gNotFactory == 0, IsDebugMode(),
                                     gTestedRun == 1, w.secondListModel && w.secondListModel());
}

// Same arithmetic as in TestButtonLayout, but with the button's own width. Each call uses up a
// cell, so it belongs after a full layout, and a second call for the same button moves it one cell
// on.
void TestPage::PlaceTestButton(QWidget* b) {
    if (!b) return;
    const int i = m_grid.nextIndex++;
    b->move(i % 2 == 0 ? m_grid.left : 2 * m_grid.left + b->width(),
            (i / 2) * (m_grid.rowHeight + m_grid.rowGap) + m_grid.top);
}

void TestPage::LayoutTestButtons() {
    QWidget* first = button(QStringLiteral("btnCalibrateSensor"));
    // One width sets the left edge of the right column for all buttons; 179 is used when the first
    // button can't be found.
    const int width = first ? first->width() : 179;
    const QVector<TestButtonPlace> layout = TestButtonLayout(CurrentFacts(), m_grid, width);
    ControlApplier applier(w.window);
    // Has to come before the registration check below: both set the enabled state, and a dialog
    // that isn't registered must have the last word. Names not found in the window are merely
    // logged.
    const QStringList missing = applier.apply(TestButtonChanges(layout));
    if (!missing.isEmpty()) WriteDebugLog("LayoutTestButtons: not on the forms: " + missing.join(','));
    // A button whose window this build does not have must not look live.
    for (const auto* map : {&dialogButtons(), &closingDialogButtons()})
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            if (QWidget* b = button(it.key())) b->setEnabled(DialogRegistered(it.value()));
    // The scroll box's content ends below the last row.
    int bottom = 0;
    // Buttons without a cell don't count. If none was placed, bottom stays 0 and the content is as
    // high as the top margin.
    for (const TestButtonPlace& p : layout)
        if (p.placed()) bottom = std::max(bottom, p.top + m_grid.rowHeight);
    if (first && first->parentWidget()) {
        QWidget* contents = first->parentWidget();
        contents->resize(contents->width(), std::max(bottom + m_grid.top, 1));
    }
}

// Judges the button again outside a full layout. If shown, it goes to the next free cell, not back
// to its place in the fixed order.
void TestPage::UpdateLabelLearnButton() {
    QWidget* b = button(QStringLiteral("Button15"));
    if (!b) return;
    const bool shown = LabelLearnShown(CurrentFacts());
    b->setVisible(shown);
    if (shown) PlaceTestButton(b);
}

void TestPage::UpdateBlackMarkLearnButton() {
    QWidget* b = button(QStringLiteral("Button16"));
    if (!b) return;
    const bool shown = BlackMarkLearnShown(CurrentFacts());
    b->setVisible(shown);
    if (shown) PlaceTestButton(b);
}

// Returns the answer only; unlike the two methods above it neither shows nor moves the button.
bool TestPage::UpdateAutoLearnWithPaperButton() {
    return AutoLearnWithPaperShown(CurrentFacts());
}

bool TestPage::UpdateAutoLearnNoPaperButton() {
    return AutoLearnNoPaperShown(CurrentFacts());
}

// ---- actions ----

void TestPage::refreshGeneration() {
    // Settles ProtocolGen by model name where the lists allow it, so the printer is asked only for
    // models on the version-query list. The binary list is tested first, which gives a model on
    // both lists generation 1.
    const QString model = currentModel();
    if (InBinaryParamList(model)) {
        ProtocolGen = 1;
    } else if (!InVersionQueryList(model)) {
        ProtocolGen = 2;
    } else {
        // Local to this branch, so this session has ended before the action itself opens one.
        ToolSession port; // its box on failure; the generation stays
        if (port.ok()) DetectProtocolGen();
    }
}

bool TestPage::busy() const {
    return m_job->running();
}

// Runs on the user-interface thread and picks the action by the sender's object name, so renaming
// a button means changing the tables and comparisons here too.
void TestPage::DoAct(QObject* sender) {
    if (!sender || m_job->running()) return;
    const QString name = sender->objectName();
    if (RefuseWhilePortHeld()) return;
    // Taken before refreshGeneration runs, so facts.generation can be out of date by the time the
    // action starts. The actions therefore read ProtocolGen itself and use facts for the model's
    // lists.
    const TestLayoutFacts facts = CurrentFacts();
    // The station's question comes before the port is taken: no box waits in the middle of an action.
    bool confirmed = true;
    if (name == QLatin1String("btnFactoryDefault") && facts.station)
        confirmed = AskOkCancelBox(gWarnTitle, ToolText(QStringLiteral("defaultTip")), true, true);

    // The printer work runs on the page's worker; the dialogs open on the window once the port is free.
    enum class Then { Nothing, Dialog, Form23, Form3, Pressure };
    struct Outcome {
        Then then = Then::Nothing;
        QString dialog;
    };
    // Shared because both callables outlive this call: the worker's body fills it in and the
    // finishing callback reads it.
    auto outcome = std::make_shared<Outcome>();
    m_busy->show(ToolText(QStringLiteral("Lang_Word_Waiting")));
    const bool started = m_job->start(
        [this, name, facts, confirmed, outcome](const PortStage& job) {
            // Comes first, since the choice of words and of the follow-up dialog depends on the
            // generation. The query can take time, so a cancel is checked right after it and
            // before anything is sent for the action.
            refreshGeneration();
            if (job.cancelled()) return;
            // Group 1: dialogs that do their own printer work.
            if (dialogButtons().contains(name)) {
                const QString cls = dialogButtons().value(name);
                // TForm23 is created once and kept between clicks, so it takes a different path
                // from the other registered dialogs.
                outcome->then = cls == QLatin1String("TForm23") ? Then::Form23 : Then::Dialog;
                outcome->dialog = cls;
                return;
            }
            // Group 2.
            if (name == QLatin1String("btnLabelTest1")) return labelTest(QStringLiteral("L100mm x 80mm"));
            // The label tests and label-home actions open their own session and report their own
            // failures, so they return before the shared failure box below.
            if (name == QLatin1String("btnLabelTest2")) return labelTest(QStringLiteral("L105mm x 100mm"));
            if (name == QLatin1String("btnSetLhFilter")) return setLabelHome("zpl_cmd_filter");
            if (name == QLatin1String("btnSetLhReset")) return setLabelHome("zpl_cmd_reset");
            // Group 3.
            if (closingDialogButtons().contains(name)) {
                ToolSession port; // opened and closed again before the dialog
                // Without a port the outcome stays at Nothing and the dialog doesn't open.
                if (!port.ok()) return;
                outcome->then = Then::Dialog;
                outcome->dialog = closingDialogButtons().value(name);
                return;
            }
            if (!portAction(name, facts, confirmed)) ShowWriteFailed();
            const bool gen1 = ProtocolGen == 1;
            // Under generation 1 portAction has already sent the learn command for this button, so
            // no dialog follows.
            if (name == QLatin1String("Button12") && !gen1) outcome->then = Then::Form3;
            if (name == QLatin1String("btnPressureCalibration")) outcome->then = Then::Pressure;
        },
        [this, outcome] {
            // Hidden before any dialog opens, or the waiting panel would stay up for as long as
            // that dialog is open.
            m_busy->hide();
            switch (outcome->then) {
            case Then::Nothing:
                return;
            case Then::Dialog:
                RunRegisteredDialog(outcome->dialog);
                return;
            case Then::Form23:
                // If the class isn't registered the pointer stays null, nothing is shown, and the
                // next click tries again.
                if (!m_form23) m_form23 = CreateRegisteredDialog(outcome->dialog);
                if (m_form23) showOwned(m_form23);
                return;
            case Then::Form3:
                if (!m_form3) m_form3 = new TForm3(w.window);
                showOwned(m_form3);
                return;
            case Then::Pressure:
                if (!m_pressure) m_pressure = new TlblPressureX(w.window);
                showOwned(m_pressure);
                return;
            }
        });
    // A job that didn't start has no finishing callback to hide the panel.
    if (!started) m_busy->hide();
}

// In Qt, setParent without flags would turn the dialog into a plain child inside the window, so
// its flags are passed along with Qt::Dialog. It also hides the widget, so it is skipped when the
// parent is already right.
void TestPage::showOwned(QDialog* dialog) {
    if (dialog->parentWidget() != w.window) dialog->setParent(w.window, dialog->windowFlags() | Qt::Dialog);
    notifier().execDialog(*dialog);
}

void TestPage::labelTest(const QString& folder) {
    ToolSession port;
    if (!port.ok()) return;
    // The two parts are joined as they are, so gAppDir must end with a separator. A folder that
    // doesn't exist gives an empty list: nothing is sent and no message appears.
    const QDir dir(gAppDir + folder);
    // In name order, so every run sends the files alike.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            // Closed first, so the port isn't held while the message box waits; the other failure
            // exits do the same.
            port.close();
            ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_FileUnreadable")), info.filePath()));
            return;
        }
        const QByteArray bytes = file.readAll();
        // readAll returns whatever it got, even when reading broke off. Only error() tells, and
        // without this check half a file could go to the printer.
        if (file.error() != QFileDevice::NoError) {
            port.close();
            ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_FileUnreadable")), info.filePath()));
            return;
        }
        if (bytes.isEmpty()) continue;
        const int r = PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        // Stored on success too, so a good write replaces an older error. The first failed write
        // ends the run; files sent before it have already gone out.
        gLastPortError = r;
        if (r != 0) {
            port.close();
            ShowWriteFailed();
            return;
        }
    }
}

void TestPage::setLabelHome(const char* word) {
    ToolSession port;
    if (!port.ok()) return;
    // Both commands go out even if the first fails, because |= still evaluates its right side.
    // Either failure reaches RestartPrinterAndConfirm, which is called with the session still
    // open.
    bool failed = SendSetVal(CmdWord(word), QByteArrayLiteral("^LH")) != 0;
    failed |= SendDo(KeyCmdParts().SaveParamZone) != 0;
    RestartPrinterAndConfirm(port, failed);
}

// Runs one group 3 action in a session of its own. False means that a command failed and makes
// DoAct show the write-failed box; a port that didn't open returns true, so the user isn't told
// twice.
bool TestPage::portAction(const QString& name, const TestLayoutFacts& facts, bool confirmed) {
    ToolSession port;
    if (!port.ok()) return true; // the open box was shown
    const bool gen1 = ProtocolGen == 1;
    if (doButtons().contains(name)) {
        // The table is tried before the single cases. BtnHavePaperAutoLearn, for one, sends
        // "locat_learn" under generation 1 and "rec_paper_learn" under any other.
        const DoWords words = doButtons().value(name);
        return sendDo(gen1 ? words.gen1 : words.other) == 0;
    }
    if (name == QLatin1String("btnFactoryDefault")) return factoryReset(facts, confirmed);
    if (name == QLatin1String("BtnNoPaperAutoLearn"))
        return gen1 ? paperlessLearning(facts) : sendDo("rec_nopaper_learn") == 0;
    if (name == QLatin1String("Button15") || name == QLatin1String("Button16")) {
        const bool label = name == QLatin1String("Button15");
        if (!gen1) return sendDo(label ? "label_learn" : "blackmark_learn") == 0;
        // Under generation 1 both buttons share the same learn word, which doesn't name the
        // medium, so the sensor is set just before it: "gap" for Button15, "black_mark" for
        // Button16.
        bool ok = SendSetValLower(CmdWord("media_sensor"), label ? "gap" : "black_mark") == 0;
        ok &= sendDo("locat_learn") == 0;
        return ok;
    }
    if (name == QLatin1String("Button12") && gen1) return sendDo("locat_learn") == 0;
    // Button12 of generation 2 and the pressure calibration open their dialog
    // afterwards, with the port closed: the dialog opens it for its own Set.
    return true; // btnRfidTest: the port is opened and closed
}

bool TestPage::factoryReset(const TestLayoutFacts& facts, bool confirmed) {
    if (facts.station) {
        // The question was asked before the work began.
        if (!confirmed) return true;
        // A station model gets this one command whatever the generation; the steps further down
        // are for the other models.
        return sendDo("factory_default") == 0;
    }
    const bool gen1 = ProtocolGen == 1;
    const bool factory = gNotFactory == 0;
    // Only generation 1 in factory mode sends UnlockPara here; the other three combinations send
    // "factory_default".
    bool ok = (gen1 && factory ? SendDo(KeyCmdParts().UnlockPara) : sendDo("factory_default")) == 0;
    if (gen1 && !facts.tray) {
        ok &= sendDo("clr_param_zone") == 0;
        // One raw byte, 0 in factory mode and 1 otherwise, goes out right behind "clr_param_zone".
        // Nothing may be sent between the two.
        const uint8_t zone = factory ? 0 : 1;
        ok &= PrtWriteData(&zone, 1) == 0;
        if (factory) {
            ok &= sendDo("reset_printer") == 0;
            // The port is still open during this pause, as the session belongs to portAction and
            // ends when that returns.
            ToolPause(10);
        }
    }
    return ok;
}

bool TestPage::paperlessLearning(const TestLayoutFacts& facts) {
    // Reached under generation 1 only. A model off the version-query list is set to "continuous"
    // and then learns with the general word.
    if (!facts.versionQuery) {
        bool ok = SendSetValLower(CmdWord("media_sensor"), "continuous") == 0;
        ok &= sendDo("locat_learn") == 0;
        return ok;
    }
    bool ok = true;
    // In factory mode the paper-sensor byte is written as 0 between unlocking and saving the
    // parameters, and learning waits until after the pause. Outside factory mode the learn command
    // goes out alone.
    if (gNotFactory == 0) {
        uint8_t set = 0;
        ok &= SendDo(KeyCmdParts().UnlockPara) == 0;
        ok &= SetKeyByte(kvtByte, set, 0, ParamIds::PaperSensor, 0) == 0;
        ok &= SendDo(KeyCmdParts().SaveParamZone) == 0;
        ToolPause(1000);
    }
    // Sent even if an earlier step failed; ok remembers that failure, so the result is still
    // false.
    ok &= sendDo("rec_paper_learn") == 0;
    return ok;
}
