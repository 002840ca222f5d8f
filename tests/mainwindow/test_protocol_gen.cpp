// Protocol generation and print resolution against the printer simulator.
#include "ConnFixture.h"
#include "WindowExchanges.h"
#include "catalog/mdlConst_PrtName.h"
#include "printer/PauseScale.h"
#include "printer/PrtCmd.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QElapsedTimer>
#include <QProcess>
#include <thread>

namespace {

// Checks how the protocol generation is chosen and how the print resolution is read, over a real
// port with a simulated printer at the other end. The model name picks the route: a model of the
// binary list gives generation 1 and one in neither list gives 2, both without an exchange, while
// a version-query model has the printer asked. The outcome lands in the global ProtocolGen, which
// also outlives a test, so tests set it to a known value before the call they check. The fixture
// starts the simulator before opening the port, because the port string comes from the running
// simulator.
QString firstOf(const QString& role) {
    return ListModels(LocalModelList(role)).value(0);
}

// A catalogue model in neither generation list.
QString modelInNeitherList() {
    for (const QString& m : ListModels(LocalModelList("SecondPage")))
        if (!InBinaryParamList(m) && !InVersionQueryList(m)) return m;
    // An empty name means that no such model was found; useModel turns that into a test failure.
    return {};
}

} // namespace

TEST(GenerationLists, DisjointAndNonEmpty) {
    const QStringList binary = ListModels(BinaryParamModelList());
    const QStringList query = ListModels(VersionQueryModelList());
    EXPECT_FALSE(binary.isEmpty());
    EXPECT_FALSE(query.isEmpty());
    // With no model in both lists, the order in which the lists are consulted cannot change a
    // decision.
    for (const QString& m : query)
        EXPECT_FALSE(InBinaryParamList(m)) << m.toStdString();
    EXPECT_FALSE(InBinaryParamList(""));
    EXPECT_FALSE(InVersionQueryList(""));
}

// A version-query model is expected to start as generation 1 here, before a printer has been
// asked; an empty name counts as a model in neither list and gives 2.
TEST(GenerationLists, FirstApplicationFromTheListsAlone) {
    const struct {
        QString model;
        int gen;
    } rows[] = {
        {firstOf("BinaryParameter"), 1}, {firstOf("VersionQuery"), 1}, {modelInNeitherList(), 2}, {"", 2}};
    for (const auto& r : rows) {
        // 0 is neither expected result, so the second check proves that the call itself wrote the
        // global.
        ProtocolGen = 0;
        EXPECT_EQ(FirstApplyProtocolGen(r.model), r.gen) << r.model.toStdString();
        EXPECT_EQ(ProtocolGen, r.gen);
    }
    ProtocolGen = 0;
}

class GenerationSim : public ConnFixture {
protected:
    explicit GenerationSim(int generation = 2) : printer("SIM-200", generation, sim::kBare) {}
    void SetUp() override {
        ConnFixture::SetUp();
        AllowWindowThreadExchanges(
            "the test thread asks the generation and resolution as a job's worker does");
        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        ASSERT_EQ(PrtPortOpen(printer.portString()), 0);
    }
    // Undoes SetUp in reverse, so the port is closed while the simulator still runs.
    void TearDown() override {
        PrtPortClose();
        PrtLibDestroy();
        printer.stop();
        ConnFixture::TearDown();
    }
    void useModel(const QString& m) {
        // The assertion leaves only this helper: an empty name is not passed on, and the calling
        // test continues, already marked as failed.
        ASSERT_FALSE(m.isEmpty());
        q->SetPrtModelName(m);
    }
    // Words of the text frames received so far.
    QStringList words() {
        QStringList w;
        for (const sim::Frame& f : printer.frames())
            w << QString::fromLatin1(f.verb + " " + f.word);
        return w;
    }
    // The constructor's own initializer for this member takes precedence over this default.
    sim::PrinterSim printer{sim::kBare};
};

TEST_F(GenerationSim, VersionAnswerDecides) {
    useModel(firstOf("VersionQuery"));
    const struct {
        const char* version;
        int gen;
    } rows[] = {{"V20.1.3", 1}, {"V10.0.7", 2}, {"V10-V20", 1}, {"V30.2", 1}, {"x", 1}};
    for (const auto& r : rows) {
        printer.setText("printer_version", r.version);
        // Without this, words() would also return the queries of earlier rows and the one-query
        // check would fail from the second row on.
        printer.clearFrames();
        ProtocolGen = 0;
        EXPECT_EQ(DetectProtocolGen(), r.gen) << r.version;
        EXPECT_EQ(ProtocolGen, r.gen) << r.version;
        EXPECT_EQ(words(), QStringList{"getval printer_version"}) << r.version;
    }
}

// The simulator command as a user starts it: the program must detect the
// generation it was started with.
class SimulatorCommand : public ConnFixture {};

TEST_F(SimulatorCommand, ProgramDetectsTheGenerationItWasStartedWith) {
    AllowWindowThreadExchanges("the test thread asks the generation as a job's worker does");
    q->SetPrtModelName(firstOf("VersionQuery"));
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        QProcess sim;
        sim.start(LABLYN_SIM_COMMAND,
                  {"--port", "0", "--generation", QString::number(generation), "--quiet"});
        QString portString;
        QElapsedTimer t;
        t.start();
        // Ends when the port string is found, when 10 seconds have passed, or when a wait brings
        // no output, as after an early exit of the process.
        while (portString.isEmpty() && t.elapsed() < 10000 && sim.waitForReadyRead(10000)) {
            // Only whole lines are taken, so a port number cut off in mid-line stays buffered
            // until the rest arrives.
            while (sim.canReadLine()) {
                const QString line = QString::fromLatin1(sim.readLine()).trimmed();
                if (line.startsWith("Port string for the program: ")) portString = line.section(": ", 1);
            }
        }
        ASSERT_TRUE(portString.startsWith("NET,127.0.0.1,")) << sim.readAllStandardError().toStdString();
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        ASSERT_EQ(PrtPortOpen(portString), 0);
        ProtocolGen = 0;
        EXPECT_EQ(DetectProtocolGen(), generation);
        EXPECT_EQ(ProtocolGen, generation);
        PrtPortClose();
        PrtLibDestroy();
        sim.terminate();
        EXPECT_TRUE(sim.waitForFinished(5000));
    }
}

TEST_F(GenerationSim, SilenceKeepsTheEarlierDecision) {
    useModel(firstOf("VersionQuery"));
    // Starts at 2 because an unanswered query returns 1: the two values show that the return value
    // is a fallback which is not stored.
    ProtocolGen = 2;
    printer.pushFault(sim::Fault::silence());
    EXPECT_EQ(DetectProtocolGen(), 1);
    EXPECT_EQ(ProtocolGen, 2);
    EXPECT_EQ(words(), QStringList{"getval printer_version"});
}

TEST_F(GenerationSim, ListModelsAreDecidedWithoutAFrame) {
    const struct {
        QString model;
        int gen;
    } rows[] = {{firstOf("BinaryParameter"), 1}, {modelInNeitherList(), 2}};
    for (const auto& r : rows) {
        useModel(r.model);
        ProtocolGen = 0;
        EXPECT_EQ(DetectProtocolGen(), r.gen);
        EXPECT_EQ(ProtocolGen, r.gen);
    }
    PrtPortClose(); // whatever was sent has arrived once the port is closed
    EXPECT_FALSE(printer.waitForFrames(1, 200));
}

TEST_F(GenerationSim, ResolutionByTextAndItsConsequences) {
    useModel(modelInNeitherList());
    ProtocolGen = 2;
    const struct {
        const char* answer;
        const char* text;
        int dots, width;
    } rows[] = {{"300", "300", 12, 1248}, {"203", "203", 8, 864}, {"600", "600", 8, 864}};
    for (const auto& r : rows) {
        printer.setText("dpi", r.answer);
        int len = -1;
        QString text;
        ReadPrinterDpi(len, text);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(ApplyDpiText(text), QString(r.text).toInt());
        EXPECT_EQ(gDpiText, r.text);
        EXPECT_EQ(gDotsPerMm, r.dots);
        EXPECT_EQ(gMaxImageWidthDots, r.width);
    }
    printer.pushFault(sim::Fault::silence());
    // -1 shows that the 0 expected below was written by the read; on silence the text falls back
    // to "203".
    int len = -1;
    QString text;
    ReadPrinterDpi(len, text);
    EXPECT_EQ(text, "203");
    EXPECT_EQ(len, 0);
}

TEST_F(GenerationSim, DrainThrowsAwayALeftoverAnswer) {
    useModel(modelInNeitherList());
    printer.setRawAnswer("HELLO", "LEFTOVER");
    QString line = "HELLO";
    SendRaw(line);
    // The drain must not run before the printer has received the line, or there might be no
    // leftover answer to discard yet.
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    DrainPrinterReply();
    printer.setText("dpi", "300");
    int len = 0;
    QString text;
    ReadPrinterDpi(len, text);
    EXPECT_EQ(text, "300");
}

// Same setup with a generation 1 simulator, for resolution answers that come as key bytes instead
// of text.
class GenerationSimKeys : public GenerationSim {
protected:
    GenerationSimKeys() : GenerationSim(1) {}
};

TEST_F(GenerationSimKeys, ResolutionByKeyInGenerationOne) {
    const QString m = firstOf("BinaryResolution");
    useModel(m);
    ProtocolGen = 1;
    // The low byte comes first: 0x2C is 44 and 0x01 counts 256, together 300.
    printer.setKey(0xFD, QByteArray("\x2C\x01", 2)); // 300
    int len = 0;
    QString text;
    ReadPrinterDpi(len, text);
    EXPECT_EQ(text, "300");
    // Calling back() on an empty list is undefined, so the test stops here if nothing was
    // received.
    ASSERT_FALSE(printer.frames().empty());
    // The frame kind matters as well as the value: it shows that the resolution was asked by key
    // and not with the text word "dpi".
    EXPECT_EQ(printer.frames().back().verb, "getkey");
    EXPECT_EQ(printer.frames().back().id, 0xFD);
}

// The version and resolution answers in two pieces inside the pause, and a
// resolution answer that comes after the reader gave up: each read gets its
// own whole answer.
TEST_F(GenerationSimKeys, SplitAndLateAnswersOfTheDetection) {
    useModel(firstOf("VersionQuery"));
    printer.setTextEndsWithNul(true);
    printer.setText("printer_version", "V10.01");
    printer.setWordFault("printer_version", sim::Fault::splitAt(2, 5)); // "V1", then "0.01"
    // Differs from the 2 that the reassembled "V10.01" must give, so a stored result is visible.
    ProtocolGen = 1;
    {
        ScopedPauseScale longer(10 * 1000); // the 5 ms gap stays inside the poll on a busy machine
        EXPECT_EQ(DetectProtocolGen(), 2);
    }
    printer.clearFaults();

    // Read in time, this version would set ProtocolGen to 1; the 2 still found below shows that
    // the answer missed the poll.
    printer.setText("printer_version", "V20.01");
    printer.pushFault(sim::Fault::held()); // later than the whole poll: sent once it is over
    EXPECT_EQ(DetectProtocolGen(), 1);
    EXPECT_EQ(ProtocolGen, 2); // no answer: unchanged
    printer.releaseHeld();
    // Sent and pending before the next read: a late answer, not a missing one.
    ASSERT_TRUE(printer.waitOutputSent(20000));
    ASSERT_EQ(PrtWaitAnswer(60000, AnswerEnd::byteCount(1)), 0);
    printer.setText("dpi", "300");
    int len = -1;
    QString text;
    ReadPrinterDpi(len, text);
    EXPECT_EQ(text, "300"); // not "V20.01300"

    const QString m = firstOf("BinaryResolution");
    useModel(m);
    printer.setKey(0xFD, QByteArray("\x2C\x01", 2)); // 300
    // The key's two bytes leave 5 ms apart; the first alone would be 44, not 300.
    printer.setKeyFault(0xFD, sim::Fault::splitAt(1, 5));
    ReadPrinterDpi(len, text);
    EXPECT_EQ(text, "300");
    printer.clearFaults();
}
