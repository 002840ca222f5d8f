// The command layers against the simulated printer on loopback.
#include "RecordingNotifier.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/ListingRead.h"
#include "printer/PauseScale.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Gives a test its own simulated printer and an open port to it. The port layer finds the printer
// through the global gPortString, so SetUp and TearDown both change process-wide state, and two
// such fixtures cannot be live at once.
class SimPort : public ::testing::Test {
protected:
    // This initializer wins over the default one at the member's declaration, so the printer is
    // built once, with the generation given here.
    explicit SimPort(int generation = 2) : printer("SIM-200", generation, sim::kBare) {}
    void SetUp() override {
        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        // The port text is taken after the start and set before OpenCurrentPort, which has no
        // other argument telling it where to connect.
        gPortString = printer.portString();
        ASSERT_TRUE(OpenCurrentPort());
        // Frames logged while connecting are dropped, so index 0 in a test is that test's own
        // first frame.
        printer.clearFrames();
    }
    void TearDown() override {
        // Takes SetUp apart in reverse: port, library handle, port text, and the printer last, so
        // the link is closed from this side while the printer still runs.
        ClosePort();
        PrtLibDestroy();
        gPortString = "USB";
        printer.stop();
    }
    // The frames the printer received, as bytes.
    std::vector<QByteArray> received(size_t count) {
        // A timeout is not reported here. The result is the whole log, so the caller's size check
        // catches missing frames as well as extra ones.
        printer.waitForFrames(count, 20000);
        std::vector<QByteArray> out;
        for (const sim::Frame& f : printer.frames())
            out.push_back(f.bytes);
        return out;
    }
    sim::PrinterSim printer{sim::kBare};
    RecordingNotifier rec;
};

// The same fixture with a generation 1 printer, for the tests that address values by numeric key
// instead of by word.
class SimKeyPort : public SimPort {
protected:
    SimKeyPort() : SimPort(1) {}
};

// The seven bytes in front of the verb in the expected text frames below. A raw line such as "~!T"
// goes out without them.
const QByteArray P("\x1B\x1C\x26\x20\x56\x31\x20", 7);

} // namespace

// The value is 3 + 1 + 126 = 130 bytes. GetValLogged ends with the read that holds the NUL: 128
// bytes counted, 127 characters left once the NUL is dropped, so "abc" and 124 x. GetVal goes on
// to the end and returns all 126 x.
TEST_F(SimPort, GetValLoggedStopsAtNulButGetValReadsOn) {
    // Longer than one 128-byte read, with a NUL early in the first read.
    QByteArray value = "abc" + QByteArray(1, '\0') + QByteArray(126, 'x');
    printer.setText("serial_no", value);
    QString a;
    int count = 0;
    GetValLogged(CmdWord("serial_no"), a, count);
    EXPECT_EQ(a, "abc" + QString(124, 'x'));
    EXPECT_EQ(count, 128);
    // Two of the 130 bytes are still unread. Without this they would stand at the head of the next
    // answer.
    DrainInput();
    QString b;
    GetVal(CmdWord("serial_no"), b);
    EXPECT_EQ(b, "abc" + QString(126, 'x'));
}

TEST_F(SimPort, SplitAndDelayedAnswersAreJoined) {
    printer.setText("printer_version", "V20.1.3 build 77");
    printer.pushFault(sim::Fault::split(3, 0));
    QString a;
    int count = 0;
    GetValLogged(CmdWord("printer_version"), a, count);
    EXPECT_EQ(a, "V20.1.3 build 77");

    printer.pushFault(sim::Fault::delay(150)); // within the poll's pauses, made ten times longer
    {
        // The scale counts in thousandths, so 10 * 1000 is tenfold. It holds until the block ends,
        // which keeps the longer pauses out of the rest of the test.
        ScopedPauseScale longer(10 * 1000);
        GetValLogged(CmdWord("printer_version"), a, count);
    }
    EXPECT_EQ(a, "V20.1.3 build 77");
}

TEST_F(SimPort, SilentPrinterEndsAfterFifteenAttempts) {
    printer.pushFault(sim::Fault::silence());
    // Both outputs start with leftovers, so the checks below show that a silent printer clears
    // them instead of leaving the old values.
    QString a = "stale";
    int count = 7;
    QElapsedTimer t;
    t.start();
    GetValLogged(CmdWord("dpi"), a, count);
    const qint64 ms = t.elapsed();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(count, 0);
    // Eleven pauses of 20 ms and four of 100 ms, all waited out.
    EXPECT_GE(ms, 550);
}

TEST_F(SimPort, GetValLoggedReopensOnceAfterAFailedWrite) {
    PrtPortClose(); // the caller's port went away
    QString a;
    int count = 0;
    GetValLogged(CmdWord("dpi"), a, count);
    EXPECT_EQ(a, "203");
    // A reopen that succeeds is not shown to the user.
    EXPECT_EQ(rec.boxes.size(), 0u);
}

TEST_F(SimPort, SendersWriteTheirFrames) {
    // SendSetValLower changes the value's case, so "ON" arrives as "on"; the file name in the
    // delete command below keeps its capitals.
    EXPECT_EQ(SendSetValLower(CmdWord("sw_cutter"), "ON"), 0);
    EXPECT_EQ(SendDo(CmdWord("reset_printer")), 0);
    EXPECT_EQ(SendDoArgText(CmdWord("delete"), "\"fonts\"", "A.TTF"), 0);
    QString line = "~!T";
    SendRaw(line);
    // SendRaw takes the line by reference and empties it, so a caller that needs the text
    // afterwards has to keep a copy.
    EXPECT_TRUE(line.isEmpty());
    const auto got = received(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], P + "setval \"sw_cutter\" \"on\"\r\n");
    EXPECT_EQ(got[1], P + "do \"reset_printer\"\r\n");
    EXPECT_EQ(got[2], P + "do \"delete\" \"fonts\" \"A.TTF\"\r\n"); // case kept
    EXPECT_EQ(got[3], "~!T");
    EXPECT_EQ(printer.text("sw_cutter"), "on");
}

TEST_F(SimPort, FixedSizeAnswers) {
    // Filled with 9 beforehand, so the five FF bytes expected below must have come from the
    // answer.
    uint8_t status[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(GetValToBuf5(CmdWord("printer_status"), status), 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(status), 5), QByteArray(5, '\xFF'));
    uint8_t pack[4] = {};
    EXPECT_EQ(GetValToBufOpen(CmdWord("pack_length"), pack, 4), 4);
    // The answer has its low byte first: 4096 is 0x1000, so the bytes are 00 10 00 00 and pack[1]
    // alone contributes 16 << 8.
    EXPECT_EQ(pack[0] | pack[1] << 8 | pack[2] << 16 | pack[3] << 24, 4096);
    uint8_t cp[56] = {};
    EXPECT_EQ(GetValToBuf(CmdWord("code_page"), cp, 56), 56);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(cp), 4), "1252");

    uint8_t buf[8];
    int got = 0;
    printer.setRawAnswer("~!I", "12345678");
    QString raw = "~!I";
    SendRaw(raw);
    EXPECT_TRUE(ReadExact(buf, 8, &got));
    EXPECT_EQ(got, 8);
    // A null buffer is refused, and the count falls from the 8 of the call before to 0 instead of
    // keeping it.
    EXPECT_FALSE(ReadExact(nullptr, 8, &got));
    EXPECT_EQ(got, 0);
}

TEST_F(SimPort, LptPortWaitsLongerAfterWrite) {
    // The wait is chosen from the port text alone, so swapping the text is enough and the open
    // port stays untouched. The real text is put back before TearDown closes the port.
    const QString saved = gPortString.get();
    gPortString = "LPT1";
    EXPECT_EQ(WaitAfterWrite(), 300);
    gPortString = "NET,127.0.0.1,9100";
    EXPECT_EQ(WaitAfterWrite(), 250);
    gPortString = "USB";
    EXPECT_EQ(WaitAfterWrite("DL"), 20);
    EXPECT_EQ(WaitAfterWrite(), 50);
    gPortString = saved;
}

TEST_F(SimKeyPort, GettersAndOkFlags) {
    // Key values travel low byte first, so 02 01 is 0x0102.
    printer.setKey(202, QByteArray("\x02\x01", 2));
    uint8_t ok = 9;
    uint16_t w = 0;
    EXPECT_EQ(GetKeyWord(kvtWord, ok, 1, 202, w, false), 2);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(w, 0x0102);

    // One byte of a 16-bit value: that byte is the value, whatever the variable
    // held, and the ok flag stays 0; the result is the byte count.
    const struct {
        const char* what;
        QByteArray key;
        uint16_t before;
    } shortAnswers[] = {
        {"07 into a variable of 258", QByteArray("\x07\x01", 2), 258},
        {"07 into 0xFFFF", QByteArray("\x07\xFF", 2), 0xFFFF},
        {"FF into 0", QByteArray("\xFF\x01", 2), 0},
    };
    for (const auto& c : shortAnswers) {
        // Both getters must treat a short answer alike. The key and the fault are set anew for
        // every call, as one fault is meant for one answer.
        for (const bool raw : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (raw ? " (raw)" : ""));
            printer.setKey(202, c.key);
            printer.pushFault(sim::Fault::shortAnswer(1));
            // 9 is neither flag value, so the 0 expected below must have been written by the call.
            ok = 9;
            w = c.before;
            const int n = raw ? GetKeyWordRaw(kvtWord, ok, 1, 202, w, false)
                              : GetKeyWord(kvtWord, ok, 1, 202, w, false);
            EXPECT_EQ(n, 1);
            EXPECT_EQ(ok, 0);
            // The old contents must not show through: 258 is 0x0102, and replacing just its low
            // byte by 07 would give 263 instead of 7. The cast keeps FF at 255 where char is
            // signed.
            EXPECT_EQ(w, uint8_t(c.key[0]));
        }
    }

    // The explicit length keeps the padding NULs in the stored value; the text read back ends at
    // the first of them.
    printer.setKey(104, QByteArray("Name\0\0\0", 7));
    QString text;
    GetKeyText(kvtText, ok, 1, 104, 32, text, false);
    EXPECT_EQ(text, "Name");
    EXPECT_EQ(ok, 1);

    // This getter hands over the four bytes in the order they arrived and leaves putting them
    // together to the caller: 80 25 00 00 is 0x2580, or 9600.
    printer.setKey(108, QByteArray("\x80\x25\x00\x00", 4));
    uint8_t d[4] = {};
    EXPECT_EQ(GetKeyDwordEx(kvtDword, ok, 1, 108, d, false), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d), 4), QByteArray("\x80\x25\x00\x00", 4));

    printer.setKey(113, QByteArray("\x02\x00\x00\x00\x00\x07", 6));
    uint8_t mac[6] = {};
    EXPECT_EQ(GetKeyBlock(kvtBlock, ok, 1, 113, 6, mac, false), 6);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(mac[5], 7);

    // Emptied so that the check at the end can prove that the refused call put nothing on the
    // wire.
    printer.clearFrames();
    uint8_t b = 0;
    EXPECT_EQ(GetKeyByte(kvtWord, ok, 1, 206, b, false), 1); // wrong type: nothing sent
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(printer.frames().empty());
}

TEST_F(SimKeyPort, SettersWriteExactRecords) {
    uint8_t ok = 0;
    // Success is 1 here, while the text and byte setters below return 0 for it; the ok flag reads
    // the same for all of them.
    EXPECT_EQ(SetKeyWord(kvtWord, ok, 0, 202, 0x0102), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(SetKeyText(kvtText, ok, 1, 104, "Hello", 32, false), 0);
    // Cut to one byte, 300 would become 44. Five setters and one command would make one frame more
    // than the count checked below if a refused value were sent.
    EXPECT_EQ(SetKeyByte(kvtByte, ok, 1, 206, 300), -1); // refused, not truncated
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(SetKeyByte(kvtByte, ok, 1, 206, 2), 0);
    EXPECT_EQ(SendDoCmd(kvtWord, ok, KeyCmdParts().SaveParamZone, false), 0);
    const auto got = received(4);
    ASSERT_EQ(got.size(), 4u);
    // 15 bytes of lead-in, then access, id, a two-byte length and the value: 15 + 1 + 1 + 2 + 2 =
    // 21. The length has its high byte first (00 02), the value its low byte first (02 01).
    EXPECT_EQ(got[0].size(), 21);
    EXPECT_TRUE(got[0].endsWith(QByteArray("\x00\xCA\x00\x02\x02\x01", 6)));
    EXPECT_EQ(got[1].size(), 51);
    // The value starts at 15 + 4 = 19. Text is padded with NULs to the full 32 bytes, here 5 + 27,
    // so a shorter name leaves no tail of a longer one.
    EXPECT_EQ(got[1].mid(19), QByteArray("Hello") + QByteArray(27, '\0'));
    EXPECT_EQ(got[2].mid(15), QByteArray("\x01\xCE\x00\x01\x02", 5));
    EXPECT_EQ(got[3], P + "do \"save_param_zone\"\r\n");
    EXPECT_EQ(printer.key(202), QByteArray("\x02\x01", 2));
}

TEST_F(SimKeyPort, OpenFailureShowsCodeAndSendsNothing) {
    ClosePort();
    PrtLibDestroy(); // no handle: the open gives -6
    gErrTexts.OpenPort = "Open failed";
    // Announces the message box that the failed open raises.
    rec.expect();
    uint8_t ok = 5;
    uint16_t w = 0;
    // The 1 returned here is no byte count, as nothing was read; the ok flag is what tells the
    // caller that the value is not valid.
    EXPECT_EQ(GetKeyWord(kvtWord, ok, 1, 202, w, true), 1);
    EXPECT_EQ(ok, 0);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "Open failed:-6");
    gErrTexts.OpenPort.clear();
    // TearDown destroys a library handle, so one is created again for it.
    ASSERT_EQ(PrtLibCreate("RQ516"), 0);
}

// A list of stored files is whole only up to its NUL on a link that stayed
// up: one that came in pieces with gaps is joined, and each way it can fail
// is told apart from a printer that holds nothing.
TEST_F(SimPort, ListingsAreWholeOnlyUpToTheirNul) {
    using F = ListingAnswer::Fault;
    QByteArray longList;
    for (int i = 0; i < 200; ++i)
        longList += "FILE" + QByteArray::number(i) + ".BMP,";
    // Takes off the last comma, which would otherwise stand for an empty name. What remains is
    // 2289 bytes.
    longList.chop(1);
    const struct {
        const char* what;
        QByteArray stored; // the answer before its NUL
        // Without a fault the printer answers normally.
        std::optional<sim::Fault> fault;
        F fault_;
        // Empty in every failing row: a listing that broke off hands over no part of itself, so a
        // caller cannot take "A.B" for a file name.
        QString text;
    } rows[] = {
        {"two names", "A.BMP,B.BMP", std::nullopt, F::None, "A.BMP,B.BMP"},
        {"nothing stored", "", std::nullopt, F::None, ""},
        {"longer than many reads", longList, std::nullopt, F::None, QString::fromLatin1(longList)},
        {"in pieces with a gap", "A.BMP,B.BMP", sim::Fault::splitAt(3, 40), F::None, "A.BMP,B.BMP"},
        {"silent", "A.BMP", sim::Fault::silence(), F::Silent, ""},
        {"broken off", "A.BMP", sim::Fault::shortAnswer(3), F::Cut, ""},
        {"closed after 3 bytes", "A.BMP", sim::Fault::cutOff(3), F::Closed, ""},
        {"control bytes", "A.BMP", sim::Fault::wrong(QByteArray("A\x01.BMP", 6) + '\0'), F::Garbage, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        printer.setText("bitmaps", r.stored + '\0');
        if (r.fault) printer.pushFault(*r.fault);
        const ListingAnswer a = ReadTextListing(CmdWord("bitmaps"), true);
        EXPECT_EQ(a.fault, r.fault_);
        EXPECT_EQ(a.text, r.text);
        // The port's own message is required just for a lost link.
        if (r.fault_ == F::Closed) {
            EXPECT_FALSE(a.portText.isEmpty());
        }
        // The row with the closed link leaves the port unusable, so every row ends with a fresh
        // connection and no pending fault.
        printer.clearFaults();
        ClosePort();
        ASSERT_TRUE(OpenCurrentPort());
    }

    // A printer-language listing has no end mark: what came on a link that stayed up.
    printer.setRawAnswer("~!F", "A.BMP\rB.BMP\r\r\n");
    EXPECT_EQ(ReadRawListing("~!F").text, "A.BMP\rB.BMP\r\r\n");
    printer.pushFault(sim::Fault::silence());
    EXPECT_EQ(ReadRawListing("~!F").fault, F::Silent);
    printer.pushFault(sim::Fault::cutOff(2));
    // Two bytes did arrive, but without an end mark the lost link is the one sign that the listing
    // is incomplete, so it outranks them.
    EXPECT_EQ(ReadRawListing("~!F").fault, F::Closed);
}
