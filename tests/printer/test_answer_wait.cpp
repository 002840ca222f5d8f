// The pause before an answer against the simulated printer: it ends early
// only on a complete answer, answers in pieces come out as with the full
// pauses, a late answer never becomes the next one, and a closed connection
// or a printer that never stops sending ends the readers.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "core/mdlGlobal.h"
#include "libs/lintar/Lintar.h"
#include "printer/KeyCmd.h"
#include "printer/PauseScale.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A generation-1 printer (it answers getkey and getval), the shared port
// open on it and a device object on the same handle.
class AnswerWait : public ::testing::Test {
protected:
    AnswerWait() : printer("SIM-200", 1, sim::kBare) {}
    void SetUp() override {
        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer.portString();
        ASSERT_TRUE(OpenCurrentPort());
        dev.Handle = gPrinterHandle.load();
        dev.PortString = printer.portString();
    }
    void TearDown() override {
        SetFixedAnswerPauses(false);
        ClosePort();
        PrtLibDestroy();
        gPortString = "USB";
        printer.stop();
    }
    // The connection is gone after a fault that closed it: the next open makes a new one.
    void reopen() { ASSERT_TRUE(OpenCurrentPort()); }

    static QString getValLogged(const char* word) {
        QString a;
        int n = 0;
        GetValLogged(CmdWord(word), a, n);
        return a;
    }
    static QString getVal(const char* word) {
        QString a;
        GetVal(CmdWord(word), a);
        return a;
    }
    static QString keyWord(uint16_t id) {
        uint8_t ok = 9;
        uint16_t v = 0x7777;
        const int n = GetKeyWord(kvtWord, ok, 1, id, v, false);
        return QStringLiteral("%1 ok%2 %3").arg(n).arg(ok).arg(v);
    }
    static QString keyDword(uint16_t id) {
        uint8_t ok = 9;
        uint8_t b[4] = {0x77, 0x77, 0, 0};
        const int n = GetKeyDwordEx(kvtDword, ok, 1, id, b, false);
        const uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return QStringLiteral("%1 ok%2 %3").arg(n).arg(ok).arg(v);
    }
    static QString toBuf5(const char* word) {
        uint8_t buf[5] = {};
        const int n = GetValToBuf5(CmdWord(word), buf);
        return QStringLiteral("%1 ").arg(n) +
               QString::fromLatin1(reinterpret_cast<char*>(buf), std::max(n, 0));
    }
    QString btVersion() {
        QString v;
        const int r = dev.GetBtVersion(false, v);
        return QStringLiteral("%1 ").arg(r) + v;
    }

    sim::PrinterSim printer{sim::kBare};
    RecordingNotifier rec;
    TDevPrt dev;
};

} // namespace

// Each answer comes in two pieces. A gap inside the reader's pause gives the
// whole answer; a rest that comes only after the reader is done gives what
// the full pauses give; both with the pause ending early and with every
// pause taken in full. The pauses are ten times their length, so a short
// gap stays inside them on a busy machine; the late rests are held back
// until the reader has returned.
TEST_F(AnswerWait, SplitAnswersComeOutAsWithFullPauses) {
    printer.setText("serial_no", "12");
    printer.setKey(202, QByteArray("\x02\x01", 2));         // 258
    printer.setKey(108, QByteArray("\x80\x25\x00\x00", 4)); // 9600
    printer.setText("printer_status", "ABCDE");
    printer.setText("bt_get_version", "v1.2");
    using Fault = sim::Fault;
    struct Case {
        const char* name;
        bool nul; // text answers end with a NUL
        std::function<void()> fault;
        std::function<QString()> run;
        QString expected;
        int late = 0; // bytes of a rest held back until the reader returned
    };
    auto word = [&](const char* w, Fault f) { return [=, this] { printer.setWordFault(w, f); }; };
    auto key = [&](uint16_t id, Fault f) { return [=, this] { printer.setKeyFault(id, f); }; };
    const Case cases[] = {
        // getval: 20 ms pause; "1", then "2" (and the NUL).
        {"GetValLogged, gap 5 ms, NUL", true, word("serial_no", Fault::splitAt(1, 5)),
         [] { return getValLogged("serial_no"); }, "12"},
        {"GetValLogged, gap 5 ms, no NUL", false, word("serial_no", Fault::splitAt(1, 5)),
         [] { return getValLogged("serial_no"); }, "12"},
        {"GetValLogged, rest late", true, word("serial_no", Fault::splitHeld(1)),
         [] { return getValLogged("serial_no"); }, "1", 2},
        {"GetVal, gap 5 ms, NUL", true, word("serial_no", Fault::splitAt(1, 5)),
         [] { return getVal("serial_no"); }, "12"},
        {"GetVal, rest late", true, word("serial_no", Fault::splitHeld(1)),
         [] { return getVal("serial_no"); }, "1", 2},
        // getkey: 20 ms pause; 1 + 1 and 1 + 3 bytes.
        {"GetKeyWord, gap 5 ms", false, key(202, Fault::splitAt(1, 5)), [] { return keyWord(202); },
         "2 ok1 258"},
        {"GetKeyWord, rest late", false, key(202, Fault::splitHeld(1)), [] { return keyWord(202); },
         "1 ok0 2", 1}, // the one byte that came is the value; ok stays 0
        {"GetKeyDwordEx, gap 5 ms", false, key(108, Fault::splitAt(1, 5)), [] { return keyDword(108); },
         "4 ok1 9600"},
        {"GetKeyDwordEx, rest late", false, key(108, Fault::splitHeld(1)), [] { return keyDword(108); },
         "1 ok0 30583", 3}, // one byte is no value: the buffer stays as it was
        // Five status bytes on a NET port: 250 ms before the one read; 2 + 3 bytes.
        {"GetValToBuf5, gap 30 ms", false, word("printer_status", Fault::splitAt(2, 30)),
         [] { return toBuf5("printer_status"); }, "5 ABCDE"},
        {"GetValToBuf5, rest late", false, word("printer_status", Fault::splitHeld(2)),
         [] { return toBuf5("printer_status"); }, "2 AB", 3},
        // The device object on a NET port: 250 ms before its one read; "v1." then "2".
        {"GetBtVersion, gap 30 ms, no NUL", false, word("bt_get_version", Fault::splitAt(3, 30)),
         [this] { return btVersion(); }, "1 V1.2"},
        {"GetBtVersion, gap 30 ms, NUL", true, word("bt_get_version", Fault::splitAt(3, 30)),
         [this] { return btVersion(); }, "1 V1.2"},
        {"GetBtVersion, rest late", true, word("bt_get_version", Fault::splitHeld(3)),
         [this] { return btVersion(); }, "1 V1.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer.setTextEndsWithNul(c.nul);
        c.fault();
        for (bool fixed : {false, true}) {
            SCOPED_TRACE(fixed ? "full pauses" : "pause ends early");
            {
                ScopedPauseScale longer(10 * 1000);
                SetFixedAnswerPauses(fixed);
                EXPECT_EQ(c.run(), c.expected);
                SetFixedAnswerPauses(false);
            }
            // A rest that came too late is in before the next query drops it.
            printer.releaseHeld();
            EXPECT_TRUE(printer.waitOutputSent(20000));
            if (c.late > 0) {
                EXPECT_EQ(PrtWaitAnswer(60000, AnswerEnd::byteCount(c.late)), 0);
            }
        }
        printer.clearFaults();
    }
}

// Answers that arrive whole end the pause early; a text answer without its
// NUL costs one full pause and is still read whole. With every pause a
// thousand times its length (20 s and more before the read), a call that
// returns within the ceiling ended its pause on the answer; the figures of
// both schedules are bench_commands'.
TEST_F(AnswerWait, WholeAnswersEndThePauseEarly) {
    printer.setText("printer_status", "ABCDE");
    printer.setTextEndsWithNul(true);
    struct Case {
        const char* name;
        std::function<QString()> run;
        QString expected;
    };
    const Case cases[] = {
        {"GetValLogged", [] { return getValLogged("dpi"); }, "203"},
        {"GetVal", [] { return getVal("dpi"); }, "203"},
        {"GetKeyWord", [] { return keyWord(202); }, "2 ok1 4"},
        {"GetKeyDwordEx", [] { return keyDword(108); }, QStringLiteral("4 ok1 %1").arg(0xC0000200u + 108)},
        {"GetValToBuf5 on NET", [] { return toBuf5("printer_status"); }, "5 ABCDE"},
        {"TDevPrt GetBtVersion on NET", [this] { return btVersion(); }, "1 V5.0.B2"},
    };
    {
        ScopedPauseScale longer(1000 * 1000);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QString got;
            EXPECT_TRUE(EndsWithin(
                15000, [&] { got = c.run(); }, [this] { printer.stop(); }))
                << "the pause did not end on the whole answer";
            EXPECT_EQ(got, c.expected);
            if (HasFailure()) return;
        }
    }

    printer.setTextEndsWithNul(false);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(getValLogged("dpi"), "203");
    EXPECT_GE(t.elapsed(), 20); // the full pause: a busy machine can only make it longer
}

// A printer that answers after the reader gave up: its answer is dropped
// before the next query goes out, which gets its own answer.
TEST_F(AnswerWait, LateAnswerIsNotTheNextAnswer) {
    struct Case {
        const char* name;
        std::function<QString()> first, second;
        QString lateResult, ownAnswer;
    };
    const Case cases[] = {
        {"getval", [] { return getValLogged("dpi"); }, [] { return getValLogged("printer_version"); }, "",
         "V20.1.3"},
        {"getkey", [] { return keyWord(253); }, [] { return keyWord(202); }, "1 ok0 30583", "2 ok1 4"},
        {"device object",
         [this] {
             QString a;
             int n = 0;
             dev.GetVal(dev.WBtGetVersion, n, a);
             return a;
         },
         [this] {
             QString a;
             int n = 0;
             dev.GetVal(dev.WPaperWidth, n, a);
             return a;
         },
         "", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer leaves the printer only once the reader gave up on it.
        printer.pushFault(sim::Fault::held());
        EXPECT_EQ(c.first(), c.lateResult);
        printer.releaseHeld();
        ASSERT_TRUE(printer.waitOutputSent(20000));
        // On the wire and pending before the next query goes out: it is late, not missing.
        ASSERT_EQ(PrtWaitAnswer(60000, AnswerEnd::byteCount(1)), 0);
        EXPECT_EQ(c.second(), c.ownAnswer);
    }
}

// The printer closes the connection after part of the answer: no reader
// takes the part for the answer.
TEST_F(AnswerWait, ConnectionClosedMidAnswerGivesNoAnswer) {
    printer.setText("serial_no", "ABCDEFGH");
    printer.setRawAnswer("~!S", "ABCDEFGH");
    struct Case {
        const char* name;
        std::function<QByteArray()> run;
    };
    auto raw = [](std::function<void(QString&)> read) {
        return [read] {
            QString line = "~!S";
            SendRaw(line);
            QString a = "stale";
            read(a);
            return a.toLatin1();
        };
    };
    const Case cases[] = {
        {"GetValLogged", [] { return getValLogged("serial_no").toLatin1(); }},
        {"GetValLogged2",
         [] {
             QString a;
             int n = 0;
             GetValLogged2(CmdWord("serial_no"), a, n);
             return a.toLatin1();
         }},
        {"GetVal", [] { return getVal("serial_no").toLatin1(); }},
        {"SendRawAndReadText",
         [] {
             QString a;
             SendRawAndReadText("~!S", a);
             return a.toLatin1();
         }},
        {"TransactBytes",
         [] {
             QByteArray a;
             TransactBytes(BuildGetVal(CmdWord("serial_no")), a);
             return a;
         }},
        {"ReadAllText", raw([](QString& a) { ReadAllText(a); })},
        {"ReadAllTextExist", raw([](QString& a) { ReadAllTextExist(a); })},
        {"TDevPrt GetVal",
         [this] {
             QString a;
             int n = 0;
             dev.GetVal(CmdWord("serial_no"), n, a);
             return a.toLatin1();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer.pushFault(sim::Fault::cutOff(3));
        QByteArray got = "unread";
        EXPECT_TRUE(EndsWithin(
            60000, [&] { got = c.run(); }, [this] { printer.stop(); }));
        EXPECT_EQ(got, QByteArray());
        if (HasFailure()) return;
        reopen();
        EXPECT_EQ(getValLogged("serial_no"), "ABCDEFGH"); // the new connection answers
    }
}

TEST_F(AnswerWait, EndlessSenderEndsReadAllTextWithinItsBound) {
    printer.pushFault(sim::Fault::endless());
    QString line = "~!T";
    SendRaw(line);
    QString a;
    EXPECT_TRUE(EndsWithin(
        60000, [&] { ReadAllText(a); }, [this] { printer.clearFaults(); }));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_LE(a.size(), kReadAllMaxBytes + 256);
    printer.clearFaults();
}

// A long stale answer (more than 512-byte reads could take in 64 goes) is
// drained whole by both drains.
TEST_F(AnswerWait, DrainsTakeEverythingUpToTheirBound) {
    const QByteArray big(40000, 'x');
    printer.setRawAnswer("~!D", big);
    struct Case {
        const char* name;
        std::function<void()> drain;
    };
    const Case cases[] = {{"DrainInput", [] { DrainInput(); }},
                          {"TDevPrt DrainInput", [this] { dev.DrainInput(0); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString line = "~!D";
        SendRaw(line);
        // All of it pending, none taken.
        EXPECT_EQ(WaitAnswer(gPrinterHandle, 3000, AnswerEnd::byteCount(int(big.size()))), LT_OK);
        c.drain();
        uint8_t buf[16];
        int got = -1;
        EXPECT_EQ(PrtReadData(buf, sizeof buf, got), 0);
        EXPECT_EQ(got, 0);
    }
}
