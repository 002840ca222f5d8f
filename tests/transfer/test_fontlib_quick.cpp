// The font-library quick download on its worker against the simulated printer:
// packets and their padding, answers that are wrong, late or missing, a
// printer that refuses, and what the frame is told on the way.
#include "EventWait.h"
#include "FontLibFixture.h"
#include "TransferFixtures.h"
#include "transfer/uDownFontLibType1Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

using sim::XferFault;

namespace {

// What the thread reported, in the order the frame saw it.
struct Reports {
    QStringList texts;
    QList<bool> labelVisible;
    QList<int> positions;
    int maximum = -1;
    QStringList ops; // "name=value"
    QStringList boxes;
    bool terminated = false;

    // Keeps the operations named MemoAdd and drops the name. section('=', 1) runs from the first
    // '=' to the end of the string, so a memo line that holds '=' itself stays whole: "name=a=b"
    // gives "a=b".
    QStringList memo() const {
        QStringList lines;
        for (const QString& op : ops)
            if (op.startsWith(TDownFontLibType1OpInfo{}.MemoAdd + "=")) lines << op.section('=', 1);
        return lines;
    }
};

class QuickDownload : public FontLibTestBase {
protected:
    // Runs one download on a fresh thread object and returns what it reported. r is declared
    // before t and so outlives it, which the lambdas need because they hold r by reference. A run
    // that passes timeoutMs fails the test but still returns what was gathered.
    Reports run(const QString& fileName, int timeoutMs = 20000) {
        Reports r;
        TDownFontLibType1Thread t;
        t.FileName = fileName;
        t.Device = &dev;
        // The slots are connected before Resume(), so no early report is lost. With t as the
        // context object they run in the thread that created t, which is the test's own, so r
        // needs no lock.
        QObject::connect(&t, &TDownFontLibType1Thread::ReportText, &t,
                         [&](const QString& s) { r.texts << s; });
        QObject::connect(&t, &TDownFontLibType1Thread::ReportLabelVisible, &t,
                         [&](bool v) { r.labelVisible << v; });
        QObject::connect(&t, &TDownFontLibType1Thread::ReportProgress, &t, [&](int p) { r.positions << p; });
        QObject::connect(&t, &TDownFontLibType1Thread::ReportProgressMax, &t, [&](int m) { r.maximum = m; });
        QObject::connect(&t, &TDownFontLibType1Thread::ReportOperation, &t,
                         [&](const QString& n, const QString& v) { r.ops << n + "=" + v; });
        // Boxes come once the port is given back, after the end.
        QObject::connect(&t, &TDownFontLibType1Thread::Terminated, &t, [&] {
            r.terminated = true;
            EXPECT_TRUE(rec.boxes.empty()) << "a box while the port was held";
        });
        rec.allowAll();
        // Tests call run() several times; a box left from an earlier run would fail the check made
        // at Terminated and be counted again below.
        rec.boxes.clear();
        t.Resume();
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.terminated; }, timeoutMs));
        // Gives boxes still queued when Terminated arrived their turn before they are copied.
        QCoreApplication::processEvents();
        for (const MsgRequest& b : rec.boxes)
            r.boxes << b.text;
        // Succeeded() and the last label text must agree. value(-1) on an empty list gives an
        // empty string instead of asserting. It is contains() and not endsWith() because debug
        // mode adds the seconds after the success text.
        EXPECT_EQ(t.Succeeded(), r.texts.value(r.texts.size() - 1).contains(success()));
        return r;
    }
    static QString success() {
        return FontLibLanguage::text("Lang_Word_Download") + FontLibLanguage::text("Lang_Word_Space") +
               FontLibLanguage::text("Lang_Word_Success") + FontLibLanguage::text("Lang_Word_Exclamation");
    }
    // Start of the last label text once a download has got past opening the port; the success text
    // or the reason of the failure follows it.
    static QString restart() {
        return FontLibLanguage::text("msgRP") + FontLibLanguage::text("Lang_Word_Space");
    }
};

} // namespace

// A file of n bytes makes n / 4096 + 1 packets, and the bar's maximum is one less, the index of
// the last packet. 5000 bytes give 1 + 1 = 2 packets, the last with 5000 - 4096 = 904 bytes.
TEST_F(QuickDownload, FilesGoAsPaddedPacketsEachAcknowledged) {
    struct Case {
        int size;
        int packets;
        int lastLength;
        int maximum;
    } cases[] = {
        {8192, 3, 0, 2},            // an exact multiple ends with a packet holding no data
        {5000, 2, 904, 1},          // 3192 bytes of FF after the 904
        {0, 1, 0, 0},               // an empty file is one empty packet
        {55 * 4096 + 7, 56, 7, 55}, // more than 50 packets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        sim.clearFrames();
        const QByteArray data = RandomBytes(c.size);
        const Reports r = run(file("font.bin", data));

        EXPECT_TRUE(sim.fontLibraryComplete());
        EXPECT_EQ(sim.fontLibrary(), data);
        const auto packets = framesOf(sim::Frame::Kind::Packet);
        ASSERT_EQ(int(packets.size()), c.packets);
        const QByteArray& last = packets.back().bytes;
        // 4108 is 10 bytes of header, 4096 of data or padding, and 2 bytes after them. A short
        // last packet keeps the full size.
        ASSERT_EQ(last.size(), 4108);
        // Bytes 8 and 9 hold the data length, low byte first: 904 is 0x0388, sent as 88 03. The
        // casts keep a byte such as 0x88 from turning negative where char is signed.
        EXPECT_EQ(uint8_t(last[8]) | uint8_t(last[9]) << 8, c.lastLength);
        // The padding begins right behind the data. For 904 bytes it covers offsets 914 to 4105;
        // for a length of 0 it fills all 4096.
        EXPECT_EQ(last.mid(10 + c.lastLength, 4096 - c.lastLength), QByteArray(4096 - c.lastLength, '\xFF'));
        EXPECT_EQ(framesOf(sim::Frame::Kind::Text).front().word, "font_download_quick");

        EXPECT_EQ(r.maximum, c.maximum);
        // 0 at the start, count div 50 past 50 packets, then each acknowledged
        // index: the window gets some of them (coalesced), the last always.
        QList<int> positions{0};
        // 56 packets add 56 / 50 = 1, so the full sequence is 0, 1, 0, 1, 2 and on to 55. The
        // position may step back once.
        if (c.packets > 50) positions << c.packets / 50;
        for (int i = 0; i < c.packets; ++i)
            positions << i;
        EXPECT_TRUE(CoalescedFrom(r.positions, positions));
        EXPECT_EQ(r.texts.last(), restart() + success());
        EXPECT_EQ(r.ops.last(), "proA.Visible=0"); // a success hides the bar
        EXPECT_TRUE(r.boxes.isEmpty());
        EXPECT_EQ(r.memo().first(), FontLibLanguage::text("Lang_OpenPortSucc"));
        EXPECT_EQ(r.memo().value(1), FontLibLanguage::text("Lang_PrtIsAllowDFontLib"));
        EXPECT_EQ(dev.PortOpenFlag.load(), 0);
    }
}

// The faults hit packet 1, the second one, so packet 0 shows that the link worked before. A wrong
// answer is tried again, up to four attempts in all, while a missing or cut-off answer ends the
// download on the first.
TEST_F(QuickDownload, WrongLateAndMissingAnswers) {
    // What the link did: the printer kept silent for the whole wait.
    const QString silent = FontLibLanguage::text("Lang_Port_Silent").section("{0}", 0, 0);
    struct Case {
        const char* what;
        std::vector<XferFault> faults;
        bool ok;
        int attemptsOfPacket1;
        QString failure; // part of the last label text
    } cases[] = {
        {"one bad checksum, then a good answer", {XferFault::badAckSum(1)}, true, 2, {}},
        {"four bad checksums give the packet up",
         {XferFault::badAckSum(1), XferFault::badAckSum(1), XferFault::badAckSum(1), XferFault::badAckSum(1)},
         false,
         4,
         FontLibLanguage::text("_Err_CheckSum")},
        {"a wrong echo four times", std::vector<XferFault>(4, XferFault::badAckEcho(1)), false, 4, "Block 1"},
        {"a refusal four times",
         {XferFault::refuse(1, 4)},
         false,
         4,
         "Block 1: the printer answered DD CC BB AA 01 00 00 00 01 00 "},
        {"no answer ends at once", {XferFault::silentAck(1)}, false, 1, "Block 1: " + silent},
        {"half an answer ends too", {XferFault::shortAck(1, 6)}, false, 1, "Block 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearFrames();
        for (const XferFault& f : c.faults)
            sim.pushTransferFault(f);
        // The attempts are compared as a difference, so those of earlier cases do not count.
        const int before = sim.attempts(sim::DataRecord::Kind::FontLib, 1);
        // Four packets, indexes 0 to 3, so a failure at 1 leaves two that must not be sent.
        const QByteArray data = RandomBytes(3 * 4096 + 100);
        QElapsedTimer clock;
        clock.start();
        const Reports r = run(file("font.bin", data));
        EXPECT_EQ(sim.attempts(sim::DataRecord::Kind::FontLib, 1) - before, c.attemptsOfPacket1);
        EXPECT_EQ(sim.fontLibraryComplete(), c.ok);
        if (c.ok) {
            EXPECT_EQ(sim.fontLibrary(), data);
            continue;
        }
        // Nothing after the packet that failed; the port closed; the reason named.
        EXPECT_EQ(int(framesOf(sim::Frame::Kind::Packet).size()), 1 + c.attemptsOfPacket1);
        EXPECT_EQ(dev.PortOpenFlag.load(), 0);
        EXPECT_TRUE(r.texts.last().startsWith(restart())) << r.texts.last().toStdString();
        EXPECT_TRUE(r.texts.last().contains(c.failure)) << r.texts.last().toStdString();
        if (c.attemptsOfPacket1 == 1) {
            // Five polls after the first read, 20 to 100 ms, and one line for each of the first four.
            EXPECT_GE(clock.elapsed(), 50 + 20 + 40 + 60 + 80 + 100);
            EXPECT_EQ(r.memo().count(FontLibLanguage::text("Lang_ResponseOfPrtNotRecv")), 4);
        }
    }
    // The printer works again for the next download.
    const QByteArray data = RandomBytes(5000);
    // Would fail if a failed case had left a fault queued or the port held.
    run(file("font.bin", data));
    EXPECT_EQ(sim.fontLibrary(), data);
}

TEST_F(QuickDownload, APrinterThatRefusesTwiceGetsNoPacket) {
    sim.setRefuseFontDownload(true);
    const Reports r = run(file("font.bin", RandomBytes(5000)));
    EXPECT_TRUE(framesOf(sim::Frame::Kind::Packet).empty());
    const auto starts = framesOf(sim::Frame::Kind::Text);
    // Stops the test here if the second start is absent, because starts[1] is read next.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].word, "font_download_quick");
    const QString refused = FontLibLanguage::text("Lang_PrtIsNotAllowDFontLib");
    EXPECT_EQ(r.memo().count(refused), 2);
    EXPECT_EQ(r.texts.last(), restart() + refused);
    EXPECT_EQ(dev.PortOpenFlag.load(), 0);
}

TEST_F(QuickDownload, MissingFileSilentStartAndDeadPort) {
    {
        SCOPED_TRACE("missing file");
        const Reports r = run(files.file("none.bin"));
        // The comparison is with the whole list: the label gets this one text and no restart
        // prefix, as the file is checked before any connection is made.
        EXPECT_EQ(r.texts, QStringList{FontLibLanguage::text("_Err_FileNotExist")});
        EXPECT_EQ(sim.connectionsAccepted(), 0);
    }
    {
        SCOPED_TRACE("no answer to the start");
        sim.setWordFault("font_download_quick", sim::Fault::silence());
        QElapsedTimer clock;
        clock.start();
        const Reports r = run(file("font.bin", RandomBytes(100)));
        // The start word has its own wait for an answer, and it must have run for at least 450 ms
        // before the thread gives up.
        EXPECT_GE(clock.elapsed(), 450);
        EXPECT_TRUE(framesOf(sim::Frame::Kind::Packet).empty());
        EXPECT_TRUE(r.texts.last().startsWith(restart()));
        EXPECT_FALSE(r.texts.last().endsWith(success()));
        // Takes the silence away again so that it does not reach the next block.
        sim.clearFaults();
    }
    {
        SCOPED_TRACE("a port that does not open");
        // Nothing is expected to listen on this local port, so the connection fails. This failure
        // is told three times: in a box, on the label and in the memo.
        dev.PortString = "NET,127.0.0.1,1";
        const Reports r = run(file("font.bin", RandomBytes(100)));
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_TRUE(r.boxes[0].startsWith(FontLibLanguage::text("_Err_OpenPort")));
        EXPECT_EQ(r.texts.last(), FontLibLanguage::text("Lang_OpenPortFail1"));
        EXPECT_TRUE(r.memo().contains(FontLibLanguage::text("Lang_OpenPortFail1")));
    }
}

TEST_F(QuickDownload, DebugModeWritesTheProtocolLines) {
    gDebugAnswer = true;
    const Reports r = run(file("font.bin", RandomBytes(5000)));
    const QStringList memo = r.memo();
    // The memo counts packets from 1, unlike the "Block 1" of the error texts, which counts from
    // 0. The 2 at the end is the total for 5000 bytes.
    EXPECT_TRUE(memo.contains(QString::fromUtf8("Test - 第1个分包 -  begin  (共有2个分包)")));
    EXPECT_TRUE(memo.contains(QString::fromUtf8("    某分包第1次下发数据 - begin")));
    EXPECT_TRUE(std::any_of(memo.begin(), memo.end(),
                            [](const QString& l) { return l.startsWith("  Test - (WriteData_TC:"); }));
    EXPECT_TRUE(r.texts.last().endsWith("S)")); // the seconds it took
    EXPECT_TRUE(r.ops.contains(TDownFontLibType1OpInfo{}.MemoAppend + "=."));
}

// Packet 2 gets no answer, so the thread sits in its poll wait when Terminate() comes. The test
// passes only if the stop breaks into that wait.
TEST_F(QuickDownload, TerminateEndsItWithinAWait) {
    sim.pushTransferFault(XferFault::silentAck(2));
    TDownFontLibType1Thread t;
    bool done = false;
    QObject::connect(&t, &TDownFontLibType1Thread::Terminated, &t, [&] { done = true; });
    t.FileName = file("font.bin", RandomBytes(10 * 4096));
    t.Device = &dev;
    t.Timing.pollStepMs = 600000; // polls of ten minutes: only the stop can cut them
    t.Resume();
    // Waits until the printer has seen packet 2; an earlier Terminate() could stop the thread
    // between packets and leave the wait untested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.attempts(sim::DataRecord::Kind::FontLib, 2) > 0; }, 30000));
    {
        // qWaitFor can't time out a Terminate() that blocks the test's own thread, so the watchdog
        // covers the call as well.
        Watchdog dog("terminating the download", 60000);
        t.Terminate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    }
    EXPECT_FALSE(t.Succeeded());
    EXPECT_EQ(dev.PortOpenFlag.load(), 0);
    // The file has more packets to send, yet packet 3 must not go out after the stop.
    EXPECT_EQ(sim.attempts(sim::DataRecord::Kind::FontLib, 3), 0);
}
