// The printer panel's status, information and serial-number actions against
// the printer simulator.
#include "EventWait.h"
#include "ToolFixture.h"
#include "WindowExchanges.h"
#include "app/FirmwareVersion.h"
#include "printer/KeyCmd.h"
#include "printer/PortHolder.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/ToolJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Pads or cuts to exactly 32 bytes, the form in which the serial key is expected on the wire.
// "C-3" becomes its three bytes followed by 29 zero bytes, and longer input loses its tail.
QByteArray text32(const QByteArray& t) {
    QByteArray b = t.left(32);
    b.resize(32, '\0');
    return b;
}

// The tests' own condition for expecting a cutter count. Either the function table or the Cutter
// role is enough, and the expected word lists are built from this answer.
bool cutterRead(const QString& m) {
    return FtnIsSupportedByModel(FTNNo_CutTimes, m) || InRole("Cutter", m);
}
// Models in either role may end up in generation 1. The tests that need the plain text words of
// generation 2 therefore pick a model outside both.
bool genList(const QString& m) {
    return InRole("BinaryParameter", m) || InRole("VersionQuery", m);
}
// Models whose words or display formats differ from the common path. They are kept out of the
// general picks and get information rows of their own, so a general row does not depend on which
// model comes first.
bool special(const QString& m) {
    return InRole("LegacyText", m) || InRole("AlternativeCounter", m) || InRole("CustomerVersion", m) ||
           InRole("ExtraBinary", m);
}

// Builds the panel on bare widgets instead of the real form. The window is the parent of the panel
// and of every control, so it alone owns them; panel and the pointers in controls dangle once the
// window is reset.
class PanelTest : public ToolFixture {
protected:
    explicit PanelTest(int generation = 2) : ToolFixture(generation) {}
    void SetUp() override {
        ToolFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // here before anything is built on the fixture.
        if (HasFatalFailure()) return;
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto edit = [this] { return new QLineEdit(window.get()); };
        PrinterPanelControls c;
        c.window = window.get();
        c.pnlWaiting = new QLabel(window.get());
        c.btnGetState = new QPushButton(window.get());
        c.REStatus = new QTextEdit(window.get());
        c.btnGetPrinterInfo = new QPushButton(window.get());
        c.txtVersion = edit();
        c.edtPFwCurrVer = edit();
        c.txtNO = edit();
        c.Button11 = new QPushButton(window.get());
        c.txtCutTimes1 = edit();
        c.txtMileage1 = edit();
        controls = c;
        panel = new PrinterInfoPanel(c, window.get());
    }
    void TearDown() override {
        // The window goes first, taking the panel and its job with it, so that no job still runs
        // while the fixture below is torn down. A test that has already reset the window passes
        // through here without effect.
        window.reset();
        ToolFixture::TearDown();
    }
    // Waits for the panel's running job. The ASSERT leaves only this helper, so after a timeout
    // the test records the failure but carries on with its next line.
    void finish(int timeoutMs = 60000) { ASSERT_TRUE(panel->job().waitFinished(timeoutMs)); }
    QString status() const { return controls.REStatus->toPlainText(); }
    QString t(const char* key) const { return ToolText(QString::fromLatin1(key)); }

    std::unique_ptr<QWidget> window;
    PrinterPanelControls controls;
    PrinterInfoPanel* panel = nullptr;
};

// Same panel and window, but the base fixture is started with generation 1 instead of 2.
class PanelTestGen1 : public PanelTest {
protected:
    PanelTestGen1() : PanelTest(1) {}
};

} // namespace

// Read failures of the status query are shown in the status field itself and not in a box. An
// answer is used only when complete: the good ones here have five bytes, and three or four count
// as a read error.
TEST_F(PanelTest, StatusShowsTheConditionsOfTheAnswer) {
    useModel(FirstModel([](const QString& m) { return !genList(m) && !special(m); }));
    ProtocolGen = 2;
    const struct {
        const char* what;
        std::function<void()> arrange;
        // The whole text of the field, not a part of it. Two conditions stand on two lines joined
        // by a line feed, and an error replaces the conditions.
        QString shown;
    } rows[] = {
        {"ready", [] {}, t("PState0")},
        {"head open and out of paper",
         [this] { printer.setText("printer_status", QByteArray("\xF5\xFF\xFF\xFF\xFF", 5)); },
         t("PState1") + "\n" + t("PState3")},
        {"silent printer", [this] { printer.pushFault(sim::Fault::silence()); }, gErrTexts.ReadData},
        {"three bytes", [this] { printer.pushFault(sim::Fault::shortAnswer(3)); }, gErrTexts.ReadData},
        {"four bytes", [this] { printer.pushFault(sim::Fault::shortAnswer(4)); }, gErrTexts.ReadData},
        {"four bytes with head open",
         [this] {
             // 0xF5 is binary 11110101, with bits 1 and 3 clear, and in full this answer shows
             // PState1 and PState3. Cut to four bytes it still carries that first byte, so the row
             // proves that a short answer is not evaluated in part.
             printer.setText("printer_status", QByteArray("\xF5\xFF\xFF\xFF\xFF", 5));
             printer.pushFault(sim::Fault::shortAnswer(4));
         },
         gErrTexts.ReadData},
    };
    for (const auto& r : rows) {
        // State and faults are put back before each row, because a fault left over from one row
        // would otherwise spoil the answer of the next.
        sim::loadDefaultState(printer);
        printer.clearFaults();
        r.arrange();
        controls.btnGetState->click();
        // The click disables the button before it returns, so this holds however fast the job is.
        // The job's end enables it again, after a failed read as well.
        EXPECT_FALSE(controls.btnGetState->isEnabled()) << r.what;
        finish();
        EXPECT_TRUE(controls.btnGetState->isEnabled()) << r.what;
        EXPECT_EQ(status(), r.shown) << r.what;
    }
    EXPECT_TRUE(rec.boxes.empty());
    // The words of the six rows add up in one log. Six queries for six rows means that a silent or
    // short answer is not asked for a second time.
    EXPECT_EQ(words().filter("printer_status").size(), 6);
}

// A port that cannot be opened is reported differently from a failed read: the message comes in a
// box and the status field stays empty.
TEST_F(PanelTest, StatusOfAPrinterThatIsNotThereEndsWithTheOpenErrorBox) {
    printer.setRefuseConnections(true);
    // The box has to be announced to the recorder before the click that leads to it.
    rec.expect();
    controls.btnGetState->click();
    finish();
    ASSERT_EQ(rec.boxes.size(), 1u);
    // Only the beginning is compared, so the message may go on with further detail.
    EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort));
    EXPECT_TRUE(controls.btnGetState->isEnabled());
    EXPECT_EQ(status(), "");
}

// Checks the whole chain for one model at a time: which version word is asked, which generation
// follows from it, which words that generation uses for serial number and counters, and how the
// answers are formatted. Generation 1 reads key 1 and shows "SIM1" and "12.34"; generation 2 reads
// serial_no and mileage and shows "SIM0000001" and "3.05".
TEST_F(PanelTest, InformationReadByModelAndGeneration) {
    struct Row {
        const char* what;
        QString model;
        QByteArray printerVersion; // answer to "printer_version"
        QStringList words;         // after the version word
        int generation;
        QString serial, cutter, mileage;
    };
    const QString plainCutter =
        FirstModel([](const QString& m) { return !genList(m) && !special(m) && cutterRead(m); });
    const QString plain =
        FirstModel([](const QString& m) { return !genList(m) && !special(m) && !cutterRead(m); });
    const QString query =
        FirstModel([](const QString& m) { return InRole("VersionQuery", m) && !special(m); });
    // value(0) gives an empty name when a list has no model. The ASSERT in the loop below turns
    // that into a failure instead of a run with no model.
    const QString legacy = ListModels(LocalModelList("LegacyText")).value(0);
    const QString extra = ListModels(LocalModelList("ExtraBinary")).value(0);
    const QString alt = ListModels(LocalModelList("AlternativeCounter")).value(0);
    const QString customer = ListModels(LocalModelList("CustomerVersion")).value(0);
    // Gives a list of one word or none, so that it can be spliced into the expected order between
    // the serial number and the mileage.
    auto cut = [](const QString& m, const char* word) {
        return cutterRead(m) ? QStringList{word} : QStringList{};
    };

    // For the version-query model the answer decides: "V10.2" leads to generation 2, while
    // "V20.1.3" and "X1", which has no V, both lead to generation 1 and its key and get_counter
    // words.
    std::vector<Row> rows = {
        {"text model with cutter",
         plainCutter,
         {},
         {"getval version", "getval serial_no", "getval cutter_cnt", "getval mileage"},
         2,
         "SIM0000001",
         "7",
         "3.05"},
        {"text model",
         plain,
         {},
         {"getval version", "getval serial_no", "getval mileage"},
         2,
         "SIM0000001",
         "",
         "3.05"},
        {"version query V20", query, "V20.1.3",
         QStringList{"getval printer_version", "getkey 1"} + cut(query, "getval get_counter cut") +
             QStringList{"getval get_counter heat"},
         1, "SIM1", cutterRead(query) ? "7" : "", "12.34"},
        {"version query V10", query, "V10.2",
         QStringList{"getval printer_version", "getval serial_no"} + cut(query, "getval cutter_cnt") +
             QStringList{"getval mileage"},
         2, "SIM0000001", cutterRead(query) ? "7" : "", "3.05"},
        {"version query, no V at all", query, "X1",
         QStringList{"getval printer_version", "getkey 1"} + cut(query, "getval get_counter cut") +
             QStringList{"getval get_counter heat"},
         1, "SIM1", cutterRead(query) ? "7" : "", "12.34"},
        {"extra-binary model",
         extra,
         {},
         QStringList{"getval version", "getkey 1"} + cut(extra, "getval get_counter cut") +
             QStringList{"getval get_counter heat"},
         1,
         "SIM1",
         cutterRead(extra) ? "7" : "",
         "12.34"},
    };
    // A legacy-text model that is also a version-query model would be asked for printer_version
    // first, and the words of this row would not fit it.
    if (!InRole("VersionQuery", legacy))
        rows.push_back({"legacy-text model",
                        legacy,
                        {},
                        QStringList{"getval version", "getkey 1"} + cut(legacy, "getval cutter_cnt") +
                            QStringList{"getval mileage"},
                        InRole("BinaryParameter", legacy) ? 1 : 2,
                        "SIM1",
                        cutterRead(legacy) ? "7" : "",
                        "3.05"});
    // The row expects "getval version" and generation 2, which holds only outside the two
    // generation roles. No serial word is sent, so the serial field stays empty, and the mileage
    // is shown with a comma as "3,05".
    if (!genList(alt))
        rows.push_back(
            {"alternative-counter model",
             alt,
             {},
             QStringList{"getval version"} + cut(alt, "getval mileage_reset") + QStringList{"getval mileage"},
             2,
             "",
             cutterRead(alt) ? "35" : "",
             "3,05"});
    // The row expects the generation 1 words, so it applies only if the customer-version model is
    // a BinaryParameter model too.
    if (InRole("BinaryParameter", customer))
        rows.push_back({"customer-version model",
                        customer,
                        {},
                        QStringList{"getval customer_version", "getkey 1"} +
                            cut(customer, "getval get_counter cut") + QStringList{"getval get_counter heat"},
                        1,
                        "SIM1",
                        cutterRead(customer) ? "7" : "",
                        "12.34"});

    printer.setAnswerKeys(true); // the legacy-text models answer the serial key under any generation
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_FALSE(r.model.isEmpty());
        useModel(r.model);
        sim::loadDefaultState(printer);
        if (!r.printerVersion.isEmpty()) printer.setText("printer_version", r.printerVersion);
        printer.clearFrames();
        // Without this a value from the previous row could pass for a fresh one: the second row
        // expects an empty cutter field right after the first has shown "7".
        for (QLineEdit* e :
             {controls.txtVersion, controls.txtNO, controls.txtCutTimes1, controls.txtMileage1})
            e->clear();
        // 0 is neither of the two generations, so the value checked after the read must have been
        // set by the read itself.
        ProtocolGen = 0;
        controls.btnGetPrinterInfo->click();
        EXPECT_FALSE(controls.btnGetPrinterInfo->isEnabled());
        finish();
        EXPECT_TRUE(controls.btnGetPrinterInfo->isEnabled());
        // Compares the complete list in order, with the version word as its first entry. A word
        // too many fails as well as a missing one.
        EXPECT_EQ(words(), r.words);
        EXPECT_EQ(ProtocolGen, r.generation);
        // The expected version comes from the simulator entry that the first word names. mid(7)
        // drops "getval ", so "getval customer_version" looks up customer_version.
        const QString version = QString::fromLatin1(r.words.value(0) == "getval printer_version"
                                                        ? r.printerVersion
                                                        : printer.text(r.words.value(0).mid(7).toLatin1()));
        EXPECT_EQ(controls.txtVersion->text(), version);
        EXPECT_EQ(controls.edtPFwCurrVer->text(), version);
        EXPECT_EQ(controls.txtNO->text(), r.serial);
        EXPECT_EQ(controls.txtCutTimes1->text(), r.cutter);
        EXPECT_EQ(controls.txtMileage1->text(), r.mileage);
        // The read has to give the port back; an open port left behind would carry over into the
        // next row.
        EXPECT_EQ(gPortOpen, 0);
    }
    EXPECT_TRUE(rec.boxes.empty());
}

// Three reads on one panel: a counter that is empty, one that is not a number, and the conversion
// to inches. The first ends quietly, the second with a box.
TEST_F(PanelTest, InformationEdgeCases) {
    const QString cutterModel =
        FirstModel([](const QString& m) { return !genList(m) && !special(m) && cutterRead(m); });
    useModel(cutterModel);

    // An empty cutter count ends the read: the mileage is not asked.
    printer.setText("cutter_cnt", "");
    controls.btnGetPrinterInfo->click();
    finish();
    EXPECT_EQ(words(), QStringList({"getval version", "getval serial_no", "getval cutter_cnt"}));
    EXPECT_EQ(controls.txtMileage1->text(), "");

    // A mileage that is no number is a read error, not "0.00".
    sim::loadDefaultState(printer);
    // The answer is not empty, so it does not take the quiet way out that the empty cutter count
    // takes above.
    printer.setText("mileage", "\x01garbage");
    printer.clearFrames();
    rec.expect();
    controls.btnGetPrinterInfo->click();
    finish();
    EXPECT_EQ(controls.txtMileage1->text(), "");
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, gErrTexts.ReadData);

    // Inch unit under generation 1.
    const QString gen1 =
        FirstModel([](const QString& m) { return InRole("BinaryParameter", m) && !special(m); });
    useModel(gen1);
    sim::loadDefaultState(printer);
    printer.setAnswerKeys(true);
    gUnitText = "Inch";
    controls.btnGetPrinterInfo->click();
    finish();
    // The same counter shows "12.34" in the default unit. 12.34 / 25.4 is 0.4858, rounded to two
    // places 0.49.
    EXPECT_EQ(controls.txtMileage1->text(), "0.49");
}

// A counter answer that no counter can hold is a read failure, never a figure
// made up from it: the alternative-counter model's mileage (and its cutter
// count, where the model reads one) goes through the count formatting.
TEST_F(PanelTest, CounterAnswerNoCounterHoldsIsAReadFailure) {
    const QString alt = ListModels(LocalModelList("AlternativeCounter")).value(0);
    ASSERT_FALSE(alt.isEmpty());
    // The rows below set the answers of mileage and mileage_reset, which are generation 2 words. A
    // generation 1 model would ask get_counter and never see them.
    ASSERT_FALSE(InRole("BinaryParameter", alt)) << "the model's counters go the generation-1 way";
    useModel(alt);
    struct Row {
        const char* word;
        const char* answer;
    };
    std::vector<Row> rows;
    // The rows keep bare pointers into this array, so it must outlive them and stay unchanged.
    const QByteArray digits59(59, '9');
    // 1e19 lies just above 9.22e18, the largest signed 64-bit integer, and 1e300 far beyond it.
    // "inf" and "nan" can be parsed as floating-point values and still have no integer to convert
    // to.
    for (const char* answer : {"1e300", "1e19", "inf", "nan", digits59.constData()})
        rows.push_back({"mileage", answer});
    if (cutterRead(alt))
        for (const char* answer : {"1e19", "-1e19", "inf", "nan", digits59.constData(), "12x"})
            rows.push_back({"mileage_reset", answer});
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.word) + "=" + r.answer);
        sim::loadDefaultState(printer);
        // A version-query model learns generation 2 from its version.
        printer.setText("printer_version", "V10.1");
        printer.setText(r.word, r.answer);
        printer.clearFrames();
        // A marker instead of an empty field: it shows that a refused answer neither overwrites
        // nor clears what was there.
        controls.txtCutTimes1->setText("kept");
        controls.txtMileage1->setText("kept");
        rec.boxes.clear();
        rec.expect();
        controls.btnGetPrinterInfo->click();
        finish();
        EXPECT_EQ(ProtocolGen, 2);
        EXPECT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});
        EXPECT_EQ(controls.txtMileage1->text(), "kept");
        // The cutter count is read before the mileage, so its failure ends the read and the
        // mileage word is not sent. In the mileage rows the cutter field may already hold a new
        // value and is not checked. The QByteArray makes this a comparison of text and not of
        // pointers.
        if (QByteArray(r.word) == "mileage_reset") {
            EXPECT_EQ(controls.txtCutTimes1->text(), "kept");
            EXPECT_FALSE(words().contains("getval mileage"));
        }
    }
}

// Each row pairs a fault with its own check, because the faults end differently: one error box, a
// gap in the fields, or odd text in the version field.
TEST_F(PanelTest, InformationOfASilentOrBrokenPrinterEndsInBoundedTime) {
    const QString model =
        FirstModel([](const QString& m) { return !genList(m) && !special(m) && !cutterRead(m); });
    useModel(model);
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> check;
    } rows[] = {
        {"silent",
         [this] {
             // One silence for each word this model is asked: version, serial number and mileage.
             // Three unanswered words still give a single error box.
             for (int i = 0; i < 3; ++i)
                 printer.pushFault(sim::Fault::silence());
         },
         [this] {
             EXPECT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});
             EXPECT_EQ(controls.txtMileage1->text(), "");
         }},
        // A later word finds the line gone, opens it again and reads on.
        {"disconnect at the version", [this] { printer.pushFault(sim::Fault::disconnect()); },
         [this] {
             EXPECT_EQ(controls.txtVersion->text(), "");
             EXPECT_EQ(controls.txtMileage1->text(), "3.05");
         }},
        {"garbage version", [this] { printer.pushFault(sim::Fault::wrong(QByteArray("\xFF\x01zz", 4))); },
         [this] { EXPECT_EQ(controls.txtVersion->text(), QString::fromLatin1("\xFF\x01zz")); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        sim::loadDefaultState(printer);
        printer.clearFaults();
        r.arrange();
        rec.boxes.clear();
        // The rows differ in how many boxes they raise, so all are let through for the length of
        // the read. The check of the row then decides what matters.
        rec.allowAll();
        for (QLineEdit* e :
             {controls.txtVersion, controls.txtNO, controls.txtCutTimes1, controls.txtMileage1})
            e->clear();
        controls.btnGetPrinterInfo->click();
        finish();
        EXPECT_TRUE(controls.btnGetPrinterInfo->isEnabled());
        rec.allowAll(false);
        r.check();
    }
}

// The cancel comes from the window thread while the worker may be waiting for an answer. The
// silences keep the read from finishing before the button is pressed.
TEST_F(PanelTest, CancelEndsTheReadAndClosesThePort) {
    useModel(FirstModel([](const QString& m) { return !genList(m) && !special(m); }));
    for (int i = 0; i < 4; ++i)
        printer.pushFault(sim::Fault::silence());
    controls.btnGetPrinterInfo->click();
    ASSERT_TRUE(panel->cancelButton());
    panel->cancelButton()->click();
    finish();
    // The version word went out; nothing after the cancel.
    EXPECT_LE(words().size(), 1);
    EXPECT_TRUE(controls.btnGetPrinterInfo->isEnabled());
}

// Destroying the window has to stop and join the job. A worker that outlived it would post to
// widgets that are gone, and a token still held would block the next action on the port.
TEST_F(PanelTest, WindowClosedWhileAReadRunsWaitsForItAndFreesTheToken) {
    useModel(FirstModel([](const QString& m) { return !genList(m) && !special(m); }));
    for (int i = 0; i < 4; ++i)
        printer.pushFault(sim::Fault::silence());
    controls.btnGetPrinterInfo->click();
    // The token is already held when the click returns, so a second action cannot slip in between
    // the click and the start of the worker.
    EXPECT_TRUE(PortHolder::instance().held());
    {
        // The destructor blocks until the job has ended. The watchdog puts a limit of 60 seconds
        // on that, so a deadlock fails instead of hanging the run.
        Watchdog dog("closing the window during a read", 60000);
        window.reset(); // the panel and its job go with it
    }
    EXPECT_FALSE(PortHolder::instance().held());
    QCoreApplication::processEvents(); // late posts of the gone window are dropped
    EXPECT_TRUE(rec.boxes.empty());
}

// Both the status query and the serial-number write are turned away while the read holds the port.
// The refusal comes within the click, one box for each, and sends nothing.
TEST_F(PanelTest, SecondActionWhileAReadRunsIsRefused) {
    useModel(FirstModel([](const QString& m) { return !genList(m) && !special(m); }));
    for (int i = 0; i < 4; ++i)
        printer.pushFault(sim::Fault::silence());
    controls.btnGetPrinterInfo->click();
    rec.expect();
    controls.btnGetState->click();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, ToolText("Lang_Tool_PortBusy"));
    // The field needs text: a blank serial number is dropped without a box, and the refusal for
    // the busy port would not show.
    controls.txtNO->setText("NEW1");
    rec.expect();
    controls.Button11->click();
    EXPECT_EQ(rec.boxes.size(), 2u);
    rec.expect(); // the silent printer's read error
    finish();
    EXPECT_TRUE(words().filter("printer_status").isEmpty());
    EXPECT_TRUE(words().filter("setval").isEmpty());
    // The refused action must not leave its own button disabled, since no job of its own will end
    // and enable it.
    EXPECT_TRUE(controls.btnGetState->isEnabled());
}

// The model decides between the text word, which sends the input as typed, and key 1, which sends
// it trimmed and padded. In factory mode an unlock goes ahead of the key. Each path ends with a
// printer reset, one recorded pause of 10 and a single success box.
TEST_F(PanelTest, SerialNumberWrite) {
    // The text row expects neither "do unlock_para" nor "do save_param_zone", so models that
    // support those functions are passed over.
    const QString text = FirstModel([](const QString& m) {
        return !genList(m) && !special(m) && !FtnIsSupportedByModel(FTNNo_DO_DO_save_param_zone__01_IsY, m) &&
               !FtnIsSupportedByModel(FTNNo_DO_unlock_para__01_IsY, m);
    });
    const QString binary =
        FirstModel([](const QString& m) { return InRole("BinaryParameter", m) && !special(m); });
    struct Row {
        const char* what;
        QString model;
        int factory; // gNotFactory
        QString typed;
        QStringList words;
    };
    const Row rows[] = {
        {"text path keeps the blanks", text, 1, " A-1 ", {"setval serial_no", "do reset_printer"}},
        {"key path, user mode", binary, 1, " B-2 ", {"setkey 1", "do save_param_zone", "do reset_printer"}},
        {"key path, factory mode",
         binary,
         0,
         "C-3",
         {"do unlock_para", "setkey 1", "do save_param_zone", "do reset_printer"}},
    };
    printer.setAnswerKeys(true);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        useModel(r.model);
        gNotFactory = r.factory;
        printer.clearFrames();
        pauses.clear();
        controls.txtNO->setText(r.typed);
        rec.expect();
        panel->Button11Click();
        finish();
        // The job can end before the simulator has taken in the last command, which has no answer
        // to wait for. Without this wait the list of words could be read too early.
        printer.waitForFrames(size_t(r.words.size()), 20000);
        EXPECT_EQ(words(), r.words);
        EXPECT_EQ(pauses, std::vector<int>{10});
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, t("msgSSC") + "\r\n" + t("msgSRP"));
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
        rec.boxes.clear();
        const std::vector<sim::Frame> frames = printer.frames();
        // In factory mode frame 0 is the unlock, so the value is in frame 1; otherwise it comes
        // first. The reference stays valid because frames is a local copy.
        const auto& value = frames[r.factory == 0 ? 1 : 0];
        if (value.kind == sim::Frame::Kind::Key) {
            // The access byte of the key equals gNotFactory: 0 in factory mode, 1 in user mode.
            EXPECT_EQ(value.access, uint8_t(r.factory));
            // " B-2 " goes out as "B-2" and 29 zero bytes, while the text path below must keep the
            // blanks of " A-1 ".
            EXPECT_EQ(value.value, text32(r.typed.trimmed().toLatin1()));
        } else {
            EXPECT_EQ(value.args.value(0), r.typed.toLatin1());
        }
        gNotFactory = 1;
    }
}

// Input is checked before the port is opened. The connection count belongs to the whole test, so
// it has to stay at 0 through every refusal until the valid number at the end.
TEST_F(PanelTest, SerialNumberRefusals) {
    useModel(FirstModel([](const QString& m) { return !genList(m) && !special(m); }));
    // Blanks only: nothing at all, not even a connection.
    controls.txtNO->setText("   ");
    panel->Button11Click();
    finish();
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    EXPECT_TRUE(rec.boxes.empty());
    // 33 bytes: refused before anything is sent.
    controls.txtNO->setText(QString(33, 'S'));
    rec.expect();
    panel->Button11Click();
    finish();
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains("32"));
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    // A value that would break the text frame: refused by name before any connection.
    const QString frameBreakers[] = {"SN12\" x=\"1", "SN\r\nX", QString("SN") + QChar(0) + "1"};
    for (const QString& typed : frameBreakers) {
        controls.txtNO->setText(typed);
        rec.boxes.clear();
        rec.expect();
        panel->Button11Click();
        // There is no wait for a job here: the box is already there when Button11Click returns.
        ASSERT_EQ(rec.boxes.size(), 1u) << typed.toStdString();
        EXPECT_EQ(rec.boxes[0].text, t("lblNo") + "\r\n" + t("Lang_Tool_BadFrameText"));
    }
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    // Letters the language's code page lacks: refused by name, never sent as "?".
    controls.txtNO->setText(QString::fromUtf8("SN-Ωmega-打印机"));
    rec.boxes.clear();
    rec.expect();
    panel->Button11Click();
    finish();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, FillFirst(t("Lang_Word_NotInCodePage"), t("lblNo")));
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    // 32 bytes go out.
    rec.boxes.clear();
    // The longest length accepted, one less than the 33 refused above.
    controls.txtNO->setText(QString(32, 'S'));
    rec.expect();
    panel->Button11Click();
    finish();
    printer.waitForFrames(1, 20000);
    EXPECT_EQ(words().value(0), "setval serial_no");
}

TEST_F(PanelTest, SerialNumberWriteThatFailsShowsNoSuccess) {
    const QString query =
        FirstModel([](const QString& m) { return InRole("VersionQuery", m) && !special(m); });
    useModel(query);
    // The printer drops the line at the generation query: the key write after it fails.
    printer.pushFault(sim::Fault::disconnect());
    controls.txtNO->setText("D-4");
    // Both the lost connection and the failed write may raise a box, so their number is left open
    // and only the last one is checked by its text.
    rec.allowAll();
    panel->Button11Click();
    finish();
    ASSERT_FALSE(rec.boxes.empty());
    EXPECT_EQ(rec.boxes.back().text, gErrTexts.WriteData);
    for (const MsgRequest& b : rec.boxes)
        EXPECT_NE(b.text, t("msgSSC") + "\r\n" + t("msgSRP"));
}

// ReadFirmwareVersionText returns the text and sets ProtocolGen on the way. For a version-query
// model V10 gives generation 2, unless V20 is in the answer too; empty or unknown text gives 1.
// The extra-binary model gets 1 although its answer "1.0" names no V.
TEST_F(PanelTestGen1, VersionGenerationRuleDiffersFromTheDetection) {
    AllowWindowThreadExchanges("the test thread reads the version as the panel's worker does");
    // Version-query model without an answer: generation 1 (the detection keeps the one it had).
    const QString query =
        FirstModel([](const QString& m) { return InRole("VersionQuery", m) && !special(m); });
    const QString extra = ListModels(LocalModelList("ExtraBinary")).value(0);
    ASSERT_FALSE(genList(extra));
    ASSERT_EQ(PrtPortOpen(printer.portString()), 0);
    const struct {
        QString model;
        QByteArray answer;
        // Before and after differ in every row, so a call that left ProtocolGen alone would fail
        // each of them.
        int before, after;
    } rows[] = {
        {query, "", 2, 1},    {query, "V10.1", 1, 2}, {query, "V10 V20", 2, 1},
        {query, "ABC", 2, 1}, {extra, "1.0", 2, 1},
    };
    for (const auto& r : rows) {
        useModel(r.model);
        // The two models ask different words, printer_version and version. Setting both lets one
        // loop serve them.
        printer.setText("printer_version", r.answer);
        printer.setText("version", r.answer);
        ProtocolGen = r.before;
        EXPECT_EQ(ReadFirmwareVersionText(r.model), QString::fromLatin1(r.answer));
        EXPECT_EQ(ProtocolGen, r.after) << r.model.toStdString() << " " << r.answer.constData();
    }
}
