// The simulator's parser, state and faults, driven through the port library
// and the port binding over loopback.
#include "WindowExchanges.h"
#include "sim/PrinterSim.h"

#include "EventWait.h"
#include "RawClient.h"
#include "libs/lintar/Lintar.h"
#include "printer/mdlPrtPort.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

using sim::Fault;
using sim::Frame;
using sim::PrinterSim;

namespace {

QByteArray textFrame(const QByteArray& body) {
    return sim::kTextPrefix + body + "\r\n";
}

QByteArray keyFrame(bool set, uint8_t access, uint16_t id, const QByteArray& value, uint8_t length) {
    QByteArray f = sim::kTextPrefix + (set ? "setkey\r\n" : "getkey\r\n");
    f += char(access);
    f += char(id & 0xff);
    f += char(id >> 8);
    f += char(length);
    if (set) f += value;
    return f;
}

class SimFixture : public ::testing::Test {
protected:
    explicit SimFixture(int generation = 2) : printer("SIM-200", generation, sim::kBare) {}
    void SetUp() override {
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrinterCreator(h, "ANY"), LT_OK);
        ASSERT_EQ(PortOpen(h, printer.portString()), LT_OK);
    }
    void TearDown() override {
        PrinterDestroy(h);
        printer.stop();
    }
    void write(const QByteArray& bytes) {
        ASSERT_EQ(WriteData(h, reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()), LT_OK);
    }
    // Everything that arrives until `quietMs` passed without data after the
    // first byte, or `boundMs` in all (a short bound: a check that nothing comes).
    QByteArray collect(int boundMs = 20000, int quietMs = 40, int* result = nullptr) {
        QByteArray out;
        QElapsedTimer all, quiet;
        all.start();
        quiet.start();
        while (all.elapsed() < boundMs && !(out.size() && quiet.elapsed() > quietMs)) {
            uint8_t buf[512];
            int got = 0;
            const int r = ReadData(h, buf, sizeof buf, got);
            if (result) *result = r;
            if (r != LT_OK) break;
            if (got) out.append(reinterpret_cast<char*>(buf), got), quiet.restart();
        }
        return out;
    }
    // At least `count` bytes, however long they take to come (a ceiling of 20 s).
    QByteArray collectAtLeast(int count) {
        QByteArray out;
        QElapsedTimer all;
        all.start();
        while (out.size() < count && all.elapsed() < 20000) {
            uint8_t buf[512];
            int got = 0;
            if (ReadData(h, buf, sizeof buf, got) != LT_OK) break;
            out.append(reinterpret_cast<char*>(buf), got);
        }
        return out;
    }
    PrinterSim printer{sim::kBare};
    PrinterHandle h = nullptr;
};

class SimGen1 : public SimFixture {
protected:
    SimGen1() : SimFixture(1) {}
};

} // namespace

TEST_F(SimFixture, TextFramesKeepAndAnswerValues) {
    write(textFrame("setval \"speed\" \"5\""));
    write(textFrame("getval \"speed\""));
    EXPECT_EQ(collect(), "5");
    write(textFrame("getval \"model\""));
    EXPECT_EQ(collect(), "SIM-200");
    write(textFrame("do \"print\" \"template\" \"T 1.prn\""));
    write(textFrame("getval \"no_such_word\""));
    EXPECT_EQ(collect(150), "");

    ASSERT_TRUE(printer.waitForFrames(5, 20000));
    const std::vector<Frame> frames = printer.frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].kind, Frame::Kind::Text);
    EXPECT_EQ(frames[0].verb, "setval");
    EXPECT_EQ(frames[0].word, "speed");
    EXPECT_EQ(frames[0].args, QList<QByteArray>{"5"});
    EXPECT_EQ(frames[3].verb, "do");
    EXPECT_EQ(frames[3].word, "print");
    EXPECT_EQ(frames[3].args, (QList<QByteArray>{"template", "T 1.prn"}));
    EXPECT_EQ(frames[3].bytes, textFrame("do \"print\" \"template\" \"T 1.prn\""));
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_LE(frames[i - 1].atMs, frames[i].atMs);
    EXPECT_EQ(printer.text("speed"), "5");
}

TEST_F(SimFixture, FramesCutAnywhereOrJoinedAreParsedTheSame) {
    const QByteArray stream = textFrame("setval \"dpi\" \"300\"") + "raw line\r\n" +
                              keyFrame(true, 1, 202, QByteArray("\x02\x01", 2), 2) +
                              textFrame("do \"reset_printer\"");
    for (char ch : stream) {
        write(QByteArray(1, ch));
    }
    write(stream); // and all at once
    ASSERT_TRUE(printer.waitForFrames(8, 20000));
    const std::vector<Frame> f = printer.frames();
    ASSERT_EQ(f.size(), 8u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const Frame* p = &f[size_t(pass) * 4];
        EXPECT_EQ(p[0].kind, Frame::Kind::Text);
        EXPECT_EQ(p[0].args, QList<QByteArray>{"300"});
        EXPECT_EQ(p[1].kind, Frame::Kind::Raw);
        EXPECT_EQ(p[1].bytes, "raw line");
        EXPECT_EQ(p[2].kind, Frame::Kind::Key);
        EXPECT_EQ(p[2].verb, "setkey");
        EXPECT_EQ(p[2].access, 1);
        EXPECT_EQ(p[2].id, 202);
        EXPECT_EQ(p[2].value, QByteArray("\x02\x01", 2));
        EXPECT_EQ(p[3].word, "reset_printer");
    }
    EXPECT_EQ(printer.text("dpi"), "300");
}

TEST_F(SimGen1, KeyFramesKeepAndAnswerValuesById) {
    write(keyFrame(true, 0, 202, QByteArray("\x02\x01", 2), 2));
    write(keyFrame(false, 1, 202, {}, 2));
    EXPECT_EQ(collect(), QByteArray("\x02\x01", 2));
    EXPECT_EQ(printer.key(202), QByteArray("\x02\x01", 2));
    write(textFrame("getval \"printer_version\""));
    EXPECT_TRUE(collect().contains("V20"));
}

TEST_F(SimFixture, SecondGenerationIgnoresKeyFrames) {
    printer.setKey(202, "\x07");
    write(keyFrame(false, 1, 202, {}, 1));
    EXPECT_EQ(collect(150), "");
    write(textFrame("getval \"printer_version\""));
    EXPECT_TRUE(collect().contains("V10"));
}

TEST_F(SimFixture, RawLinesAnswerWhatWasSet) {
    printer.setRawAnswer("~!T", "SIM-200\r\n");
    write("~!T\r\n");
    EXPECT_EQ(collect(), "SIM-200\r\n");
}

TEST_F(SimFixture, FaultsPerExchange) {
    AllowWindowThreadExchanges("the simulator's test reads through the port layer on its own thread");
    printer.setText("serial_no", "ABCDEFGH");
    const QByteArray ask = textFrame("getval \"serial_no\"");

    printer.pushFault(Fault::silence());
    write(ask);
    EXPECT_EQ(collect(200), "");

    printer.pushFault(Fault::shortAnswer(3));
    write(ask);
    EXPECT_EQ(collect(), "ABC");

    printer.pushFault(Fault::wrong("??"));
    write(ask);
    EXPECT_EQ(collect(), "??");

    QElapsedTimer t;
    t.start();
    printer.pushFault(Fault::delay(150));
    write(ask);
    EXPECT_EQ(collect(), "ABCDEFGH");
    EXPECT_GE(t.elapsed(), 140);

    // Split in chunks with gaps: joined by the binding's timed read.
    gPrinterHandle = h;
    printer.pushFault(Fault::split(3, 60));
    write(ask);
    uint8_t buf[8] = {};
    int got = 0;
    EXPECT_EQ(PrtReadDataTimeout(buf, 8, got, 10, 6000), 0); // each wait ends once the answer is whole
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), got), "ABCDEFGH");
    gPrinterHandle = nullptr;

    // Back to normal once the faults are used up.
    write(ask);
    EXPECT_EQ(collect(), "ABCDEFGH");
}

TEST_F(SimGen1, FaultsPerWordAndIdAndTheTextNul) {
    printer.setText("serial_no", "ABCD");
    printer.setKey(202, QByteArray("\x02\x01", 2));
    const QByteArray askText = textFrame("getval \"serial_no\"");
    const QByteArray askKey = keyFrame(false, 1, 202, {}, 2);

    // Text answers end with a NUL only while asked; key answers never do.
    printer.setTextEndsWithNul(true);
    write(askText);
    EXPECT_EQ(collect(), QByteArray("ABCD\0", 5));
    write(askKey);
    EXPECT_EQ(collect(), QByteArray("\x02\x01", 2));
    printer.setTextEndsWithNul(false);

    // A word's fault holds for every exchange of that word and no other.
    printer.setWordFault("serial_no", Fault::silence());
    for (int i = 0; i < 2; ++i) {
        write(askText);
        EXPECT_EQ(collect(150), "");
    }
    write(textFrame("getval \"dpi\""));
    EXPECT_EQ(collect(), "203");
    // An id's fault likewise; two pieces, the second only when let go.
    printer.setKeyFault(202, Fault::splitHeld(1));
    write(askKey);
    EXPECT_EQ(collect(20000, 30), "\x02");
    printer.releaseHeld();
    EXPECT_EQ(collect(), "\x01");
    // A pushed fault goes first.
    printer.pushFault(Fault::wrong("??"));
    write(askText);
    EXPECT_EQ(collect(), "??");
    printer.clearFaults();
    write(askText);
    EXPECT_EQ(collect(), "ABCD");
    write(askKey);
    EXPECT_EQ(collect(), QByteArray("\x02\x01", 2));

    // Part of the answer, then the connection closes.
    printer.pushFault(Fault::cutOff(2));
    write(askText);
    int r = LT_OK;
    EXPECT_EQ(collect(20000, 20000, &r), "AB"); // only the close ends it
    EXPECT_EQ(r, LT_ERR_DISCONNECTED);
}

// A frame is in the log before its answer leaves; an answer held back leaves
// only when let go; once the client closed its port, everything it sent is in
// the log, the frames nobody answers included.
TEST_F(SimFixture, RecordedBeforeAnsweredHeldUntilLetGoWholeAfterTheClose) {
    for (size_t i = 1; i <= 50; ++i) {
        write(textFrame("getval \"dpi\""));
        ASSERT_EQ(collectAtLeast(3), "203");
        ASSERT_EQ(printer.frames().size(), i) << "answered before it was recorded";
    }
    printer.pushFault(Fault::held());
    write(textFrame("getval \"dpi\""));
    EXPECT_EQ(collect(300), "");
    printer.releaseHeld();
    EXPECT_EQ(collectAtLeast(3), "203");

    printer.clearFrames();
    for (int i = 0; i < 20; ++i)
        write(textFrame("setval \"speed\" \"4\""));
    PortClose(h);
    ASSERT_TRUE(printer.waitConnectionsEnded(20000));
    EXPECT_EQ(printer.frames().size(), 20u);
}

TEST_F(SimFixture, DisconnectIsAnErrorNotAHang) {
    printer.pushFault(Fault::disconnect());
    write(textFrame("getval \"dpi\""));
    int r = LT_OK;
    collect(20000, 20000, &r); // only the close ends it
    EXPECT_EQ(r, LT_ERR_DISCONNECTED);
    // The same port string connects again.
    ASSERT_EQ(PortOpen(h, printer.portString()), LT_OK);
    write(textFrame("getval \"dpi\""));
    EXPECT_EQ(collect(), "203");
    EXPECT_EQ(printer.connectionsAccepted(), 2);
}

TEST_F(SimFixture, EndlessOutputIsDrainedWithinBounds) {
    AllowWindowThreadExchanges("the simulator's test reads through the port layer on its own thread");
    gPrinterHandle = h;
    printer.pushFault(Fault::endless());
    write("start\r\n");
    ASSERT_EQ(WaitAnswer(h, 60000, AnswerEnd::byteCount(1)), LT_OK); // the noise is coming
    EXPECT_TRUE(EndsWithin(
        60000, [] { DrainInput(); }, [this] { printer.clearFaults(); }));
    EXPECT_EQ(gLastPortError, 0);
    printer.clearFaults(); // returns once the printer has stopped
    // After the noise stops, a drain leaves the line quiet.
    for (int i = 0; i < 1000; ++i) {
        DrainInput();
        uint8_t buf[16];
        int got = 0;
        if (ReadData(h, buf, sizeof buf, got) == LT_OK && got == 0) break;
    }
    EXPECT_EQ(collect(100), "");
    gPrinterHandle = nullptr;
}

TEST_F(SimFixture, RefusedConnections) {
    PortClose(h);
    printer.setRefuseConnections(true);
    EXPECT_EQ(PortOpen(h, printer.portString()), LT_ERR_CONNECT_REFUSED);
    printer.setRefuseConnections(false);
    EXPECT_EQ(PortOpen(h, printer.portString()), LT_OK);
    write(textFrame("getval \"dpi\""));
    EXPECT_EQ(collect(), "203");
}

TEST_F(SimFixture, RawFramesWithoutLineEndAnnouncedOrAfterAQuietLine) {
    printer.setRawAfterDo("clr_param_zone", 1);
    // The announced byte is one frame, even when it is a CR.
    write(textFrame("do \"clr_param_zone\"") + QByteArray(1, '\r') + textFrame("do \"reset_printer\""));
    ASSERT_TRUE(printer.waitForFrames(3, 20000));
    std::vector<Frame> f = printer.frames();
    EXPECT_EQ(f[1].kind, Frame::Kind::Raw);
    EXPECT_EQ(f[1].bytes, QByteArray(1, '\r'));
    EXPECT_EQ(f[2].word, "reset_printer");

    // Without a gap, data without CR LF waits; with one, a quiet line ends it.
    printer.clearFrames();
    write("^XA^FDlabel^XZ");
    EXPECT_FALSE(printer.waitForFrames(1, 150));
    printer.setRawQuietGap(30);
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    write("second");
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    f = printer.frames();
    EXPECT_EQ(f[0].bytes, "^XA^FDlabel^XZ");
    EXPECT_EQ(f[1].bytes, "second");
    EXPECT_EQ(f[1].kind, Frame::Kind::Raw);
    // A text frame still arriving is not cut by the gap.
    write(sim::kTextPrefix + "getval \"sp");
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    write("eed\"\r\n");
    ASSERT_TRUE(printer.waitForFrames(3, 20000));
    EXPECT_EQ(printer.frames()[2].word, "speed");
}

TEST_F(SimFixture, StreamingAnswerUntilTheConnectionCloses) {
    printer.setStreamingAnswer("wave_data", "0123", 5);
    write(textFrame("getval \"wave_data\""));
    const QByteArray got = collectAtLeast(16);
    EXPECT_GE(got.size(), 16);
    EXPECT_TRUE(got.startsWith("01230123"));
}

TEST_F(SimFixture, KeysAnsweredUnderGeneration2WhenAsked) {
    printer.setKey(1, "SN");
    write(keyFrame(false, 1, 1, {}, 2));
    EXPECT_EQ(collect(150), "");
    printer.setAnswerKeys(true);
    write(keyFrame(false, 1, 1, {}, 2));
    EXPECT_EQ(collect(), "SN");
}

// The port library's answer pause against answers in pieces: it ends early
// only once the answer is complete and the line has been quiet, and takes
// nothing from the input.
TEST_F(SimFixture, AnswerPauseEndsEarlyOnlyOnACompleteAnswer) {
    struct Case {
        const char* name;
        QByteArray answer;
        int firstPiece; // bytes sent at once; the rest 20 ms later (-1: all at once)
        AnswerEnd end;
        bool early;
    };
    const QByteArray nul(1, '\0');
    const Case cases[] = {
        {"count reached", "abcd", -1, AnswerEnd::byteCount(4), true},
        {"count reached in two pieces", "abcd", 2, AnswerEnd::byteCount(4), true},
        {"count not reached", "abc", -1, AnswerEnd::byteCount(4), false},
        {"NUL present", "ab" + nul, -1, AnswerEnd::nulMark(), true},
        {"NUL in the second piece", "abc" + nul, 2, AnswerEnd::nulMark(), true},
        {"no NUL", "abc", -1, AnswerEnd::nulMark(), false},
        {"end unknown", "abc", -1, AnswerEnd::unknown(), false},
    };
    const int pauseMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer.setRawAnswer("ask", c.answer);
        if (c.firstPiece >= 0) printer.pushFault(Fault::splitAt(c.firstPiece, 20));
        QElapsedTimer t;
        t.start();
        write("ask\r\n");
        if (!c.early) {
            EXPECT_EQ(WaitAnswer(h, pauseMs, c.end), LT_OK);
            EXPECT_GE(t.elapsed(), pauseMs - 1);
        } else {
            // A pause of a minute: only the complete answer ends it within the ceiling.
            EXPECT_TRUE(EndsWithin(
                15000, [&] { EXPECT_EQ(WaitAnswer(h, 60000, c.end), LT_OK); }, [this] { printer.stop(); }));
            if (c.firstPiece >= 0) {
                EXPECT_GE(t.elapsed(), 20); // not before the second piece
            }
        }
        EXPECT_EQ(collect(), c.answer);
    }
}

// The console's side: raw data framed by a quiet line is echoed or answered
// with a fixed reply, data sent right before a close still counts, a reset
// connection fails the program's next write, and a greeting waits on every
// new connection.
TEST_F(SimFixture, ConsoleDataRepliesResetAndGreeting) {
    printer.setRawQuietGap(30);
    printer.setRawReply("\x01\x02\x03\x04");
    write("\x1b@");
    EXPECT_EQ(collect(), "\x01\x02\x03\x04");
    printer.setRawEcho(true);
    write("PING");
    EXPECT_EQ(collect(), "PING");
    printer.setRawAnswer("HELLO", "WORLD"); // a line of its own wins
    write("HELLO");
    EXPECT_EQ(collect(), "WORLD");

    printer.clearFrames();
    write("LAST");
    PortClose(h);
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(printer.frames()[0].bytes, "LAST");

    ASSERT_EQ(PortOpen(h, printer.portString()), LT_OK);
    printer.pushFault(Fault::reset());
    write("X");
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    ASSERT_TRUE(printer.waitConnectionsEnded(20000)); // the reset is sent
    const uint8_t y = 'Y';
    EXPECT_NE(WriteData(h, &y, 1), LT_OK) << "the next write meets the reset";

    printer.setGreeting("HI");
    ASSERT_EQ(PortOpen(h, printer.portString()), LT_OK);
    EXPECT_EQ(collect(), "HI");
}

TEST_F(SimFixture, TemplateOffsetsFollowTheSelectedTemplate) {
    printer.setTextEndsWithNul(true);
    // Nothing selected yet: no answer.
    write(textFrame("getval \"template_offset\""));
    EXPECT_EQ(collect(150), "");
    write(textFrame("setval \"template\" \"TA-1,0,4,0,1,0,0,0,0,0,0,0,0,0,1\""));
    write(textFrame("setval \"template_offset\" \"TA-1;5;-7\""));
    write(textFrame("setval \"template\" \"TA-2,0,4,0,1,0,0,0,0,0,0,0,0,1,0\""));
    write(textFrame("getval \"template_offset\""));
    EXPECT_EQ(collect(), QByteArray("0;0\0", 4)); // never set
    write(textFrame("setval \"template\" \"TA-1,0,4,0,1,0,0,0,0,0,0,0,0,0,1\""));
    write(textFrame("getval \"template_offset\""));
    EXPECT_EQ(collect(), QByteArray("5;-7\0", 5));
    EXPECT_EQ(printer.templateOffset("TA-1"), "5;-7");
    EXPECT_EQ(printer.selectedTemplate(), "TA-1");
    // Faults by template: garbage for one, silence for another, the rest as usual.
    printer.setTemplateOffsetFault("TA-1", Fault::wrong("x;y"));
    printer.setTemplateOffsetFault("TA-2", Fault::silence());
    write(textFrame("getval \"template_offset\""));
    EXPECT_EQ(collect(), "x;y");
    write(textFrame("setval \"template\" \"TA-2,0,4,0,1,0,0,0,0,0,0,0,0,1,0\""));
    write(textFrame("getval \"template_offset\""));
    EXPECT_EQ(collect(150), "");
    printer.setTemplateOffset("TA-3", "1;2");
    write(textFrame("setval \"template\" \"TA-3,0,4,0,1,0,0,0,0,0,0,0,0,1,1\""));
    write(textFrame("getval \"template_offset\""));
    EXPECT_EQ(collect(), QByteArray("1;2\0", 4));
}

TEST_F(SimFixture, StreamAfterDoSendsEachChunkOnItsOwnUntilTheListEnds) {
    const QList<QByteArray> chunks = {"1,2\r\n\r\n", QByteArray("\r\0", 2), "3,4\r\n"};
    printer.setStreamAfterDo("dump_text_on", chunks, 300);
    write(textFrame("do \"dump_text_on\""));
    // One read per chunk: each arrives alone, the lone CR NUL included.
    QList<QByteArray> reads;
    QElapsedTimer t;
    t.start();
    while (reads.size() < 3 && t.elapsed() < 20000) {
        const QByteArray got = collect(200, 20);
        if (!got.isEmpty()) reads << got;
    }
    EXPECT_EQ(reads, chunks);
    EXPECT_EQ(collect(300), ""); // played once
    // Repeated: it goes on until the connection closes.
    printer.setStreamAfterDo("graph_sensor", {"5,6\r\n"}, 10, true);
    write(textFrame("do \"graph_sensor\""));
    const QByteArray got = collectAtLeast(15);
    EXPECT_GE(got.size(), 15);
    EXPECT_TRUE(got.startsWith("5,6\r\n5,6\r\n"));
}

// The plain start is a printer as a user meets it; the bare one knows only its
// model and answers keys only in generation 1. Each question is followed by
// one every start answers, so an unanswered question shows as nothing before
// that answer.
TEST(SimStart, PlainStartAnswersWordsAndKeysInBothGenerationsAndEndsTextWithNul) {
    const QByteArray model = textFrame("getval \"model\"");
    const struct {
        int generation;
        bool bare;
        QByteArray mode, ip; // answers to the print mode and the Ethernet address key
        QByteArray end;      // what ends a text answer
    } rows[] = {
        {2, false, QByteArray("tear\0", 5), QByteArray("\xC0\x00\x02\x0A", 4), QByteArray(1, '\0')},
        {1, false, QByteArray("tear\0", 5), QByteArray("\xC0\x00\x02\x0A", 4), QByteArray(1, '\0')},
        {2, true, {}, {}, {}},
        {1, true, {}, {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(
            QStringLiteral("generation %1%2").arg(r.generation).arg(r.bare ? " bare" : "").toStdString());
        PrinterSim printer("SIM-200", r.generation, r.bare ? sim::kBare : sim::SimOptions{});
        ASSERT_TRUE(printer.start(0));
        RawClient c(printer.port());
        ASSERT_TRUE(c.connected());
        const QByteArray name = "SIM-200" + r.end;
        ASSERT_TRUE(c.send(textFrame("getval \"print_mode\"") + model));
        EXPECT_EQ(c.read(int(r.mode.size() + name.size()), 3000), r.mode + name);
        ASSERT_TRUE(c.send(keyFrame(false, 1, 0x65, {}, 4) + model));
        EXPECT_EQ(c.read(int(r.ip.size() + name.size()), 3000), r.ip + name);
        printer.stop();
    }
}
