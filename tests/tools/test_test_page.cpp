// The function-test page: the grid by model (pure), and DoAct's transcripts
// against the printer simulator.
#include "EventWait.h"
#include "ToolFixture.h"
#include "app/MainWindowContext.h"
#include "app/ProtocolGeneration.h"
#include "core/DialogFactory.h"
#include "printer/PortHolder.h"
#include "printer/mdlDevPrt.h"
#include "tools/TemplateOffsetDialog.h"
#include "tools/TestPage.h"
#include "tools/frm_LightPrintMode.h"

#include <QDialog>
#include <QPushButton>

namespace {

// Row height equals the height the page fixture gives its buttons; every other grid field keeps
// its default.
TestGrid grid44() {
    TestGrid g;
    g.rowHeight = 44;
    return g;
}

// Gives the deciding entry for a name, or null if the layout has none. The pointer leads into the
// given vector, so callers keep the layout in a variable while they use it; a temporary would
// leave it dangling.
const TestButtonPlace* entry(const QVector<TestButtonPlace>& layout, const QString& name) {
    const TestButtonPlace* found = nullptr;
    // Taken by reference: the address kept in found must be that of the vector's element, not of a
    // loop copy.
    for (const TestButtonPlace& p : layout)
        if (p.name == name) found = &p; // the last entry of a name decides
    return found;
}

// Searches from the back for the last entry that states a visibility. Entries that leave visible
// unset are passed over, so a later entry that only changes enabled does not undo an earlier show
// or hide. A name without any such entry counts as hidden.
bool shown(const QVector<TestButtonPlace>& layout, const QString& name) {
    for (auto it = layout.rbegin(); it != layout.rend(); ++it)
        if (it->name == name && it->visible) return *it->visible;
    return false;
}

} // namespace

// Calls the layout with bare facts and a button width of 179, then checks the cell positions and
// how far the grid has advanced.
TEST(TestPageLayout, GridCellsTwoPerRow) {
    TestGrid g = grid44();
    const auto layout = TestButtonLayout(TestLayoutFacts{}, g, 179);
    // Only entries with a cell of their own are compared; the others change the state of a button
    // without moving it.
    QVector<TestButtonPlace> placed;
    for (const TestButtonPlace& p : layout)
        if (p.placed()) placed << p;
    // Fatal, because the next lines index the first three entries.
    ASSERT_GE(placed.size(), 3);
    EXPECT_EQ(placed[0].name, "btnCalibrateSensor");
    // The first two buttons share the top at 17, the second one 202 further right. The third wraps
    // to the left column, 58 lower with a row height of 44.
    EXPECT_EQ(QPoint(placed[0].left, placed[0].top), QPoint(23, 17));
    EXPECT_EQ(QPoint(placed[1].left, placed[1].top), QPoint(225, 17));
    EXPECT_EQ(QPoint(placed[2].left, placed[2].top), QPoint(23, 75));
    // The layout takes the grid by reference and uses up one index for each placed button, so
    // whatever is placed next continues behind it.
    EXPECT_EQ(g.nextIndex, placed.size());
    // Every name of the layout is a button of the page (or the settings panel's Button9).
    for (const TestButtonPlace& p : layout)
        EXPECT_TRUE(TestPageButtons().contains(p.name) || p.name == "Button9") << p.name.toStdString();
}

// Checks the visible and enabled states that single facts produce. One grid goes through all the
// calls; cell positions play no part here.
TEST(TestPageLayout, RulesByFacts) {
    TestLayoutFacts station;
    // Both sets of facts are in factory mode and differ only in station, so the station flag alone
    // explains a different result.
    station.station = station.factory = true;
    TestLayoutFacts other;
    other.factory = true;
    const QStringList stationButtons = {"btnMesTest",    "btnLabelTest1", "btnLabelTest2",
                                        "btnLightprint", "btnPrintLast",  "Button3"};
    TestGrid g = grid44();
    for (const QString& b : stationButtons) {
        EXPECT_TRUE(shown(TestButtonLayout(station, g, 179), b)) << b.toStdString();
        EXPECT_FALSE(shown(TestButtonLayout(other, g, 179), b)) << b.toStdString();
    }

    // Generation 1, first list: advanced calibration visible but disabled, paper learning disabled.
    TestLayoutFacts gen1;
    gen1.generation = 1;
    auto layout = TestButtonLayout(gen1, g, 179);
    // Fatal, since the following lines dereference the entry; a null pointer would end the whole
    // test program.
    ASSERT_TRUE(entry(layout, "Button12"));
    EXPECT_TRUE(*entry(layout, "Button12")->visible);
    EXPECT_FALSE(*entry(layout, "Button12")->enabled);
    // The last entry of this name that states enabled decides. entry() would not do, as the last
    // entry of the name may leave enabled unset.
    bool paperDisabled = false;
    for (const TestButtonPlace& p : layout)
        if (p.name == "BtnHavePaperAutoLearn" && p.enabled) paperDisabled = !*p.enabled;
    EXPECT_TRUE(paperDisabled);
    // Second list: hidden; under generation 2 enabled again (still hidden).
    TestLayoutFacts second;
    second.secondListModel = true;
    layout = TestButtonLayout(second, g, 179);
    EXPECT_FALSE(*entry(layout, "Button12")->visible);
    EXPECT_TRUE(*entry(layout, "Button12")->enabled);
    // The exclusion list hides it and leaves the enabled states alone.
    TestLayoutFacts excluded = gen1;
    // A copy of the generation 1 facts with one flag added, so the difference from the disabled
    // state above comes from the exclusion.
    excluded.advancedCalibrationExcluded = true;
    layout = TestButtonLayout(excluded, g, 179);
    EXPECT_FALSE(*entry(layout, "Button12")->visible);
    // Unset is not the same as true: the layout says nothing about enabled, and the button keeps
    // the state it has.
    EXPECT_FALSE(entry(layout, "Button12")->enabled.has_value());

    // Rule 29: the production-line parameter button follows factory mode outside the tray list plus one.
    const struct {
        // An unset visible means the layout must make no statement at all. In factory mode the
        // button is shown with trayPlusOne off, but left as it is with trayPlusOne on.
        bool trayPlusOne, factory;
        std::optional<bool> visible;
    } rule29[] = {{false, true, true}, {false, false, false}, {true, true, std::nullopt}};
    for (const auto& r : rule29) {
        TestLayoutFacts f;
        f.trayPlusOne = r.trayPlusOne;
        f.factory = r.factory;
        const auto rule = TestButtonLayout(f, g, 179);
        const auto* b9 = entry(rule, "Button9");
        // No entry at all and an entry without a visibility both compare as unset.
        EXPECT_EQ(b9 ? b9->visible : std::nullopt, r.visible);
    }

    // Tray family: the standard tests go, tray control and black block come.
    TestLayoutFacts tray;
    tray.tray = true;
    layout = TestButtonLayout(tray, g, 179);
    // shown() is also false for a button the layout never mentions, so this accepts either way of
    // leaving the test out.
    for (const char* hidden : {"btnCalibrateSensor", "btnConfigPage", "btnPrintModel"})
        EXPECT_FALSE(shown(layout, hidden)) << hidden;
    for (const char* visible : {"btnFactoryDefault", "Button10", "Button13"})
        EXPECT_TRUE(shown(layout, visible)) << visible;
}

// Truth table of the four learning functions. Each row starts from default facts and sets only the
// flags it names.
TEST(TestPageLayout, VisibilityFunctions) {
    auto facts = [](std::function<void(TestLayoutFacts&)> set) {
        TestLayoutFacts f;
        set(f);
        return f;
    };
    // Precedence for label and black mark: the yes flags win, then the no flags, then factory
    // mode. Setting noLabelStudy and noBlackStudy in factory mode thus turns those two off while
    // both paper functions stay on. A tray model in factory mode is the reverse: label and black
    // mark stay, the paper functions go.
    const struct {
        const char* what;
        TestLayoutFacts f;
        bool label, black, withPaper, noPaper;
    } rows[] = {
        {"plain user", facts([](auto&) {}), false, false, false, false},
        {"plain factory", facts([](auto& f) { f.factory = true; }), true, true, true, true},
        {"N keys win over factory",
         facts([](auto& f) { f.factory = f.noLabelStudy = f.noBlackStudy = true; }), false, false, true,
         true},
        {"Y wins over N", facts([](auto& f) { f.noLabelStudy = f.yesLabelStudy = f.yesBlackStudy = true; }),
         true, true, false, false},
        {"paper feature", facts([](auto& f) { f.havePaperAutoLearn = true; }), false, false, true, false},
        {"tray factory", facts([](auto& f) { f.tray = f.factory = true; }), true, true, false, false},
        {"paper-less list", facts([](auto& f) { f.paperless = true; }), false, false, false, true},
        {"version-query list", facts([](auto& f) { f.versionQuery = true; }), false, false, false, true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(LabelLearnShown(r.f), r.label) << r.what;
        EXPECT_EQ(BlackMarkLearnShown(r.f), r.black) << r.what;
        EXPECT_EQ(AutoLearnWithPaperShown(r.f), r.withPaper) << r.what;
        EXPECT_EQ(AutoLearnNoPaperShown(r.f), r.noPaper) << r.what;
    }
}

namespace {

// Runs a real TestPage on a plain widget with bare buttons instead of the main window. A test
// picks a model, presses a button by name with click(), then compares the frames the simulator
// received with sent().
class TestPageSim : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the page would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        root = std::make_unique<QWidget>();
        // The buttons carry the object names the tests look them up by, and they exist before the
        // page is constructed. Button9 is added by hand because TestPageButtons() does not have to
        // contain it.
        for (const QString& n : TestPageButtons() + QStringList{"Button9"}) {
            auto* b = new QPushButton(root.get());
            b->setObjectName(n);
            b->resize(179, 44);
        }
        ctx.window = root.get();
        // Fixed to false, so no model picked by a test counts as a second-list model.
        ctx.secondListModel = [] { return false; };
        grid.rowHeight = 44;
        page = new TestPage(ctx, grid, root.get());
        // Version-query models learn generation 1 from this printer.
        printer.setText("printer_version", "V20.1.3");
    }
    void TearDown() override {
        // The window goes first, while the rest of the base fixture is still there.
        root.reset();
        // Removes the factory a test may have registered. It captures a local counter by reference
        // and must not outlive that test.
        RegisterDialog("TForm26", nullptr);
        ToolFixture::TearDown();
    }
    // The action runs on the page's worker: the click waits for it, and for its dialog.
    void click(const char* name) {
        // Frames and pauses are cleared before the press, so afterwards both describe this click
        // alone.
        printer.clearFrames();
        pauses.clear();
        // DoAct returns while the action is still running, so its results may be read only after
        // busy() has gone back to false.
        page->DoAct(root->findChild<QPushButton*>(name));
        ASSERT_TRUE(SpinUntil([&] { return !page->busy(); }));
    }
    QStringList sent(int count) {
        // The result of the wait is ignored on purpose: frames that are missing show up in the
        // caller's comparison, with the words that did arrive. Surplus frames received by then
        // show up as well, because all words are returned.
        printer.waitForFrames(size_t(count), 20000);
        return words();
    }
    static QString model(const std::function<bool(const QString&)>& fits) {
        const QString m = FirstModel(fits);
        // Not fatal, because a fatal assertion cannot be used in a function that returns a value;
        // the caller goes on with an empty name.
        EXPECT_FALSE(m.isEmpty());
        return m;
    }

    // Owns the buttons. page is a raw pointer that nothing here deletes, and it is not to be used
    // once root is reset.
    std::unique_ptr<QWidget> root;
    // Context and grid are members rather than locals of SetUp, so they still exist when the page
    // runs in a test.
    MainWindowContext ctx;
    TestGrid grid;
    TestPage* page = nullptr;
};

// Keeps out tray and station models, whose own rules would change a transcript: for a factory
// reset, station models ask first and tray models keep their parameter zone.
bool plain(const QString& m) {
    return !InRole("TrayFamily", m) && !InRole("StationModel", m);
}

} // namespace

// Shows which models cause a question to the printer before an action, and which generation each
// kind ends up with.
TEST_F(TestPageSim, GenerationRefreshAsksOnlyForVersionQueryModels) {
    const QString binary = model([](const QString& m) { return InBinaryParamList(m) && plain(m); });
    const QString query = model([](const QString& m) { return InVersionQueryList(m) && plain(m); });
    // In neither list: generation 2 follows from the model alone, without a question.
    const QString text =
        model([](const QString& m) { return !InBinaryParamList(m) && !InVersionQueryList(m) && plain(m); });
    // The version question uses a connection of its own, hence two for the query model and one for
    // the others. Its generation 1 comes from the version text set in SetUp.
    const struct {
        QString model;
        QStringList words;
        int generation, connections;
    } rows[] = {
        {binary, {"do configguration_page"}, 1, 1},
        {text, {"do configguration_page"}, 2, 1},
        {query, {"getval printer_version", "do configguration_page"}, 1, 2},
    };
    for (const auto& r : rows) {
        useModel(r.model);
        // The simulator's counter runs on through all rows, so only the difference belongs to this
        // click.
        const int before = printer.connectionsAccepted();
        // Zero is none of the expected generations, so a value left over from the previous row
        // cannot pass.
        ProtocolGen = 0;
        click("btnConfigPage");
        EXPECT_EQ(sent(r.words.size()), r.words) << r.model.toStdString();
        EXPECT_EQ(ProtocolGen, r.generation);
        EXPECT_EQ(printer.connectionsAccepted() - before, r.connections) << r.model.toStdString();
    }
}

// Presses each button once per generation. Both models are outside the version-query list, so no
// question precedes the words in the table.
TEST_F(TestPageSim, ActionsByGeneration) {
    const QString gen1 = model([](const QString& m) { return InBinaryParamList(m) && plain(m); });
    const QString gen2 =
        model([](const QString& m) { return !InBinaryParamList(m) && !InVersionQueryList(m) && plain(m); });
    // In generation 1, three of the learning buttons share one pair of commands: they first set
    // the media sensor and then start the same learning. The words alone cannot tell them apart;
    // the value sent with the first command can.
    const struct {
        const char* button;
        QStringList one, two;
    } rows[] = {
        {"btnCalibrateSensor", {"do locat_learn"}, {"do calibrate_sensor"}},
        {"btnPrintLast", {"do print_last_label"}, {"do print_last_label"}},
        {"btnPrintTestPage", {"do graph_sensor"}, {"do graph_sensor"}},
        {"btnPrintModel", {"do tph_test_page"}, {"do tph_test_page"}},
        {"Button13", {"do black_block"}, {"do black_block"}},
        {"Button6", {"do cutter_test"}, {"do cutter_test"}},
        {"Button8", {"do buzzer_test"}, {"do buzzer_test"}},
        {"BtnHavePaperAutoLearn", {"do locat_learn"}, {"do rec_paper_learn"}},
        {"BtnNoPaperAutoLearn", {"setval media_sensor", "do locat_learn"}, {"do rec_nopaper_learn"}},
        {"Button15", {"setval media_sensor", "do locat_learn"}, {"do label_learn"}},
        {"Button16", {"setval media_sensor", "do locat_learn"}, {"do blackmark_learn"}},
        {"Button10", {"do printer_action"}, {"do printer_action"}},
        {"Button12", {"do locat_learn"}, {}},
        {"btnRfidTest", {}, {}},
    };
    for (const auto& r : rows) {
        for (int g : {1, 2}) {
            SCOPED_TRACE(std::string(r.button) + (g == 1 ? " gen 1" : " gen 2"));
            useModel(g == 1 ? gen1 : gen2);
            // The empty list in this row stands for a dialog, not for a silent button.
            if (QLatin1String(r.button) == QLatin1String("Button12") && g == 2) continue; // opens TForm3
            click(r.button);
            const QStringList expected = g == 1 ? r.one : r.two;
            EXPECT_EQ(sent(expected.size()), expected);
        }
    }
    // The words and values that go with them.
    useModel(gen1);
    click("Button16");
    // Called for its wait only: frames()[0] may be read once the frames have arrived.
    sent(2);
    EXPECT_EQ(printer.frames()[0].args.value(0), "black_mark");
    click("Button10");
    sent(1);
    EXPECT_EQ(printer.frames()[0].args.value(0), "tray");
    // Covers the whole test: no press in the table or after it brought up a message box.
    EXPECT_TRUE(rec.boxes.empty());
}

// Factory reset depends on the model's role, its generation and factory mode. Each row gives the
// answer to the question, if there is one, and the exact commands and pauses that follow.
TEST_F(TestPageSim, FactoryResetMatrix) {
    // value(0) gives an empty name for an empty list, which the check inside the loop then
    // reports.
    const QString station = ListModels(LocalModelList("StationModel")).value(0);
    const QString gen1 = model([](const QString& m) { return InBinaryParamList(m) && plain(m); });
    const QString gen2 =
        model([](const QString& m) { return !InBinaryParamList(m) && !InVersionQueryList(m) && plain(m); });
    // Generation 1 can come from either list here, so this model may or may not be asked for its
    // version first.
    const QString trayGen1 = model([](const QString& m) {
        return InRole("TrayFamily", m) && (InBinaryParamList(m) || InVersionQueryList(m));
    });
    const QString trayRefresh = InVersionQueryList(trayGen1) ? "getval printer_version" : "";
    struct Row {
        const char* what;
        QString model;
        int factory; // gNotFactory
        // Unset means that this reset must run without asking.
        std::optional<MsgAnswer> answer;
        QStringList words;
        std::vector<int> pauses;
    };
    QStringList trayWords = {"do factory_default"};
    // The question belongs in front of the tray commands, and only if this model is one that gets
    // asked.
    if (!trayRefresh.isEmpty()) trayWords.prepend(trayRefresh);
    const Row rows[] = {
        {"station OK", station, 1, MsgAnswer::Ok, {"do factory_default"}, {}},
        {"station Cancel", station, 1, MsgAnswer::Cancel, {}, {}},
        {"generation 1, factory",
         gen1,
         0,
         std::nullopt,
         {"do unlock_para", "do clr_param_zone", "raw 00", "do reset_printer"},
         {10}},
        {"generation 1, user",
         gen1,
         1,
         std::nullopt,
         {"do factory_default", "do clr_param_zone", "raw 01"},
         {}},
        {"generation 2, factory", gen2, 0, std::nullopt, {"do factory_default"}, {}},
        {"tray model keeps its parameter zone", trayGen1, 1, std::nullopt, trayWords, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_FALSE(r.model.isEmpty());
        useModel(r.model);
        gNotFactory = r.factory;
        // The answer has to be queued before the click, since the box appears while the action
        // runs.
        if (r.answer) rec.expect(*r.answer);
        click("btnFactoryDefault");
        // The rows leave the version question out of their words. It is added here for any
        // version-query model except the tray model, whose words already contain it.
        const QStringList got =
            sent(r.words.size() + (InVersionQueryList(r.model) && r.model != trayGen1 ? 1 : 0));
        QStringList expected = r.words;
        if (InVersionQueryList(r.model) && r.model != trayGen1) expected.prepend("getval printer_version");
        EXPECT_EQ(got, expected);
        // Only the generation 1 reset in factory mode pauses, once, with the value 10.
        EXPECT_EQ(pauses, r.pauses);
        if (r.answer) {
            ASSERT_FALSE(rec.boxes.empty());
            // q refers into rec.boxes, so the boxes may be cleared only after the last use of q.
            const MsgRequest& q = rec.boxes.back();
            EXPECT_EQ(q.text, ToolText("defaultTip"));
            EXPECT_EQ(q.defaultButton, MsgAnswer::Cancel);
            EXPECT_TRUE(q.topMost);
            rec.boxes.clear();
        }
        // gNotFactory is global; 1 puts user mode back for whatever runs next.
        gNotFactory = 1;
    }
}

// In factory mode the learning is preceded by unlocking, writing key 206 and saving; in user mode
// only the version question and the learning go out.
TEST_F(TestPageSim, PaperlessLearningOfAVersionQueryModelInFactoryMode) {
    const QString query = model([](const QString& m) { return InVersionQueryList(m) && plain(m); });
    useModel(query);
    gNotFactory = 0;
    click("BtnNoPaperAutoLearn");
    EXPECT_EQ(sent(5), QStringList({"getval printer_version", "do unlock_para", "setkey 206",
                                    "do save_param_zone", "do rec_paper_learn"}));
    EXPECT_EQ(pauses, std::vector<int>{1000});
    // Index 2 is the key write, after the version question and the unlock.
    const sim::Frame key = printer.frames()[2];
    EXPECT_EQ(key.access, 0);
    // One byte of value zero. The length is given explicitly because a string literal would end at
    // the zero and yield an empty array.
    EXPECT_EQ(key.value, QByteArray(1, '\0'));
    gNotFactory = 1;
    click("BtnNoPaperAutoLearn");
    EXPECT_EQ(sent(2), QStringList({"getval printer_version", "do rec_paper_learn"}));
    // click() emptied the list before this press, so the pause of 1000 belongs to factory mode
    // alone.
    EXPECT_TRUE(pauses.empty());
}

// A refresh that cannot reach the printer reports its box, keeps the old generation and still lets
// the dialog open.
TEST_F(TestPageSim, DialogsOfGroupOneAndAFailedRefresh) {
    const QString query = model([](const QString& m) { return InVersionQueryList(m) && plain(m); });
    useModel(query);
    int made = 0;
    RegisterDialog("TForm26", [&made] {
        ++made;
        return new QDialog;
    });
    rec.onDialog([](QDialog&) { return QDialog::Accepted; });
    printer.setRefuseConnections(true);
    // The simulator's version would give generation 1, so a remaining 2 proves that the failed
    // refresh changed nothing.
    ProtocolGen = 2;
    rec.expect(); // the open box of the refresh
    click("btnDispConfiguration");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(rec.dialogsRun, 1);
    EXPECT_EQ(ProtocolGen, 2);
    // A class nobody registered opens nothing.
    printer.setRefuseConnections(false);
    click("btnMesTest");
    // Still the one run from before, although the printer can be reached again.
    EXPECT_EQ(rec.dialogsRun, 1);
}

// First without the folder, then with two files written in reverse name order.
TEST_F(TestPageSim, LabelTestsSendEveryFileRawInNameOrder) {
    const QString binary = model([](const QString& m) { return InBinaryParamList(m) && plain(m); });
    useModel(binary);
    // Folder missing: the port opens and closes, nothing goes out.
    const int before = printer.connectionsAccepted();
    click("btnLabelTest1");
    // The simulator may take the connection after the port call returned: count it after the wait.
    EXPECT_FALSE(printer.waitForFrames(1, 200));
    EXPECT_EQ(printer.connectionsAccepted() - before, 1);
    ASSERT_TRUE(QDir(app.path()).mkpath("L105mm x 100mm"));
    // b.prn is created before a.prn, so the expected order cannot come from the order of creation.
    app.write("L105mm x 100mm/b.prn", "^XA^FDsecond^XZ\r\n");
    app.write("L105mm x 100mm/a.prn", "^XA^FDfirst^XZ\r\n");
    click("btnLabelTest2");
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    const std::vector<sim::Frame> f = printer.frames();
    // The received label ends at ^XZ; the line end of the file is not part of the frame.
    EXPECT_EQ(f[0].bytes, "^XA^FDfirst^XZ");
    EXPECT_EQ(f[1].bytes, "^XA^FDsecond^XZ");
    EXPECT_TRUE(rec.boxes.empty());
}

// Both buttons send the same value, ^LH, and differ only in the setval word. Saving and a printer
// reset follow each time.
TEST_F(TestPageSim, LabelHomeMaskAndUnmask) {
    const QString binary = model([](const QString& m) { return InBinaryParamList(m) && plain(m); });
    useModel(binary);
    for (const char* b : {"btnSetLhFilter", "btnSetLhReset"}) {
        rec.expect();
        click(b);
        const QString word =
            QLatin1String(b) == QLatin1String("btnSetLhFilter") ? "zpl_cmd_filter" : "zpl_cmd_reset";
        EXPECT_EQ(sent(3), QStringList({"setval " + word, "do save_param_zone", "do reset_printer"}));
        EXPECT_EQ(printer.frames()[0].args.value(0), "^LH");
        EXPECT_EQ(pauses, std::vector<int>{10});
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, ToolText("msgSSC") + "\r\n" + ToolText("msgSRP"));
        // Cleared so that the next button again has to produce exactly one box.
        rec.boxes.clear();
    }
}

// Opens three kinds of window from the page and recognises each by its class, including one that
// needs the port for itself.
TEST_F(TestPageSim, StreamAndOffsetWindowsOpenByClassName) {
    useModel(model([](const QString& m) { return InRole("OffsetTForm22", m) && plain(m); }));
    shareDevicePort();
    printer.setTextEndsWithNul(true);
    // The offset dialog opens after the page closed the port and let go of
    // the port token: its own read runs.
    QString opened;
    bool readRan = false;
    rec.onDialog([&](QDialog& d) {
        // Any other dialog is rejected at once and leaves opened empty, which fails the comparison
        // below.
        auto* offsets = dynamic_cast<TemplateOffsetDialog*>(&d);
        if (!offsets) return int(QDialog::Rejected);
        opened = offsets->catalogue().className;
        offsets->btnGetClick();
        // The reader is waited for only if the read really started. If the page still held the
        // port, reading() would be false and so would readRan.
        readRan = offsets->reading() && offsets->reader()->waitFinished(10000);
        return int(QDialog::Accepted);
    });
    click("Button20");
    EXPECT_EQ(opened, "TForm22");
    EXPECT_TRUE(readRan);
    EXPECT_FALSE(PortHolder::instance().held());
    // The dump window is kept by the page; the wave window opens anew.
    for (const char* button : {"btnLightprint", "btnLightprint", "btnPrintTestWaveData"}) {
        QString cls;
        // Installed anew on each pass, because the handler writes to the cls of that pass.
        rec.onDialog([&cls](QDialog& d) {
            cls = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        click(button);
        // The QByteArray makes this a comparison of text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(cls, QString::fromLatin1(QByteArray(button) == "btnLightprint" ? "TForm23"
                                                                                 : "TFormPrintTestWaveData"));
    }
    // Two presses of btnLightprint leave a single window under root: the second press used the
    // first one again.
    EXPECT_EQ(root->findChildren<TForm23*>().size(), 1);
}

// Two holders of the port in turn: first a foreign job, then the page itself. In both cases the
// grid is grey while the port is taken and comes back afterwards.
TEST_F(TestPageSim, AnotherJobHoldingThePortGreysTheGridAndRefusesAPress) {
    const QString binary = model([](const QString& m) { return InBinaryParamList(m) && plain(m); });
    useModel(binary);
    QPushButton* config = root->findChild<QPushButton*>("btnConfigPage");
    QPushButton* advanced = root->findChild<QPushButton*>("Button12");
    advanced->setEnabled(false); // as the layout leaves it for some models
    // Only the address matters. It identifies the owner and has to be the same in take() and
    // give().
    int download = 0;
    ASSERT_TRUE(PortHolder::instance().take(&download));
    ASSERT_TRUE(SpinUntil([&] { return !config->isEnabled(); }));
    // The layout enables a button meanwhile: it stays grey until the port is free.
    advanced->setEnabled(true);
    EXPECT_FALSE(advanced->isEnabled());
    rec.expect();
    click("btnConfigPage");
    EXPECT_EQ(boxTexts(), QStringList{PortBusyText()});
    EXPECT_FALSE(printer.waitForFrames(1, 200)) << "nothing goes out between the other job's frames";
    PortHolder::instance().give(&download);
    ASSERT_TRUE(SpinUntil([&] { return config->isEnabled(); }));
    // What comes back is the latest state the page asked for, not the disabled state from before
    // the port was taken.
    EXPECT_TRUE(advanced->isEnabled()) << "the state the page gave it meanwhile";

    // The page's own action greys the grid while it runs, and it comes back.
    page->DoAct(config);
    EXPECT_TRUE(page->busy());
    ASSERT_TRUE(SpinUntil([&] { return !page->busy() && config->isEnabled(); }));
    EXPECT_EQ(sent(1), QStringList{"do configguration_page"});
}
