// The simulator's transfer side, driven by a raw socket client that builds
// every byte itself: packets, blocks, announcements, the store, faults.
#include "SimWire.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

using sim::DataRecord;
using sim::Frame;
using sim::XferFault;

namespace {

// fromHex skips anything that is not a hex digit, so the literals below may hold spaces between
// their fields.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
using simwire::block;
using simwire::blockAck;
using simwire::le;
using simwire::packetCrc;
using simwire::sum;
using simwire::text;

// After the text line come offset, length and CRC, four bytes each with the low byte first, then
// the slice. The CRC is taken over the slice alone, so a caller can pass a wrong offset and still
// have a packet with a matching checksum.
QByteArray crcPacket(const QByteArray& name, uint32_t offset, const QByteArray& slice) {
    return text("do \"" + name + "\"") + le(offset, 4) + le(uint32_t(slice.size()), 4) +
           le(packetCrc(slice), 4) + slice;
}
// Byte i is (i * 7 + seed) mod 256, so pattern(4) is 01 08 0F 16 and the sequence repeats every
// 256 bytes. Seeds that differ mod 256 give a different value at each position.
QByteArray pattern(int size, int seed = 1) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

class SimTransfer : public SimClientTest {
protected:
    SimTransfer() : SimClientTest(1) {}
    // Sends a file as numbered blocks of `size`, each answered before the next.
    void sendBlocks(RawClient& c, const QByteArray& data, int size, bool frameRule) {
        // The two rules part only when the size is a multiple of the block size. 2048 bytes in
        // blocks of 1024 give 3 blocks under the frame rule, the last one empty, but 2 when
        // rounded up; 2500 bytes give 3 either way.
        const int count = frameRule ? int(data.size()) / size + 1 : (int(data.size()) + size - 1) / size;
        // Rounding up gives 0 blocks for an empty file; the lower bound of 1 still sends one block
        // without data, which is what ends such a transfer.
        for (int i = 0; i < std::max(count, 1); ++i) {
            c.send(block(uint32_t(i), data.mid(i * size, size), size));
            // ASSERT returns from this helper only. After a wrong answer the remaining blocks are
            // not sent, but the calling test goes on.
            ASSERT_EQ(c.read(12), blockAck(uint32_t(i))) << "block " << i;
        }
    }
    // Waits until the simulator committed `count` files.
    bool waitForCommits(size_t count, int boundMs = 20000) {
        // Commits are polled for, because closing the socket does not wait for the simulator to
        // notice it. A test calls this before it looks at commits() after a close.
        QElapsedTimer t;
        t.start();
        while (printer.commits().size() < count && t.elapsed() < boundMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Counted once more after the loop, so a commit that lands just as the time runs out still
        // passes.
        return printer.commits().size() >= count;
    }
};

TEST_F(SimTransfer, CrcPacketsAreCheckedByTheirOwnCrcAndOffset) {
    // The checksum helper of this test agrees with the fixture of the wire format.
    EXPECT_EQ(le(packetCrc("abc"), 4), hex("2F679A35"));

    // The text line takes 17 bytes, then offset 0, length 10 and the CRC take 12, so the data
    // starts at byte 29 and the packet is 17 + 12 + 10 = 39 bytes long.
    const QByteArray ota = hex("1B1C2620563120646F20226F7461220D0A"
                               "00000000"
                               "0A000000"
                               "CF401959"
                               "00010203040506070809");
    ASSERT_EQ(ota.size(), 39);
    QByteArray flipped = ota;
    // Changes the fifth data byte from 04 to 14. Line, offset and length stay valid, so the
    // checksum alone can cause the refusal.
    flipped[29 + 4] = char(flipped[29 + 4] ^ 0x10);

    auto c = connect();
    c->send(flipped);
    const QByteArray refused = c->read(8);
    ASSERT_EQ(refused.size(), 8);
    EXPECT_EQ(refused.left(3), hex("1B1C26"));
    // The last of the eight answer bytes is the verdict: 1 refuses the packet, 0 takes it.
    EXPECT_EQ(refused[7], '\x01');
    // A refused packet does not move the expected offset, so the same packet at offset 0 still
    // fits.
    c->send(ota);
    const QByteArray accepted = c->read(8);
    ASSERT_EQ(accepted.size(), 8);
    EXPECT_EQ(accepted.left(3), hex("1B1C26"));
    EXPECT_EQ(accepted[7], '\0');
    // Only the answer: nothing follows it.
    EXPECT_EQ(c->collect(100), "");

    // A slice at the wrong offset is refused; the next one in line is taken.
    c->send(crcPacket("ota", 20, "zz"));
    // Ten bytes are stored so far, so offset 10 is the next in line. This packet has a correct CRC
    // and fails on its offset of 20 alone.
    EXPECT_EQ(c->read(8)[7], '\x01');
    c->send(crcPacket("ota", 10, "end"));
    EXPECT_EQ(c->read(8)[7], '\0');
    // No length was announced for this transfer, so the close is what completes it.
    c->close();
    ASSERT_TRUE(waitForCommits(1));
    const sim::StoredFile fw = printer.commits().front();
    EXPECT_EQ(fw.kind, "ota");
    EXPECT_EQ(fw.bytes, hex("00010203040506070809") + "end");

    const std::vector<DataRecord> recs = printer.dataRecords();
    // Refused packets are recorded too: the flipped one, the good one, "zz" and "end" make four
    // records.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].accepted, false);
    EXPECT_EQ(recs[1].accepted, true);
    EXPECT_EQ(recs[1].offset, 0u);
    EXPECT_EQ(recs[1].length, 10u);
    EXPECT_EQ(recs[3].index, 1u); // the second packet taken, after two refusals
}

TEST_F(SimTransfer, TheStandardCrcIsNotThePacketCrc) {
    auto c = connect();
    c->send(text("setval \"file_info\" \"len:6;type:labels;name:A.PRN;\""));
    // The answer to an announcement is three bytes with a closing zero, while a download start
    // gets a bare "OK". The length must be given, because QByteArray would otherwise stop at the
    // zero.
    EXPECT_EQ(c->read(3), QByteArray("OK\0", 3));
    // Differs from the packet below in its four CRC bytes only, so the refusal can have no other
    // cause.
    const QByteArray standard = text("do \"file\"") + le(0, 4) + le(3, 4) + hex("C2412435") + "abc";
    c->send(standard);
    EXPECT_EQ(c->read(8)[7], '\x01');
    const QByteArray own = text("do \"file\"") + le(0, 4) + le(3, 4) + hex("2F679A35") + "abc";
    c->send(own);
    EXPECT_EQ(c->read(8)[7], '\0');
    // Reaches the announced length of 6, so the file is committed while the connection is still
    // open.
    c->send(crcPacket("file", 3, "def"));
    EXPECT_EQ(c->read(8)[7], '\0');
    ASSERT_TRUE(waitForCommits(1));
    EXPECT_EQ(printer.file("labels", "A.PRN")->bytes, "abcdef");
    EXPECT_FALSE(printer.commits().front().checksumsOk); // one packet failed its check
}

TEST_F(SimTransfer, BlockAcknowledgementsRepeatTheBlockAndCarryTheirSum) {
    // The last two bytes are the sum of the ten before them, low byte first. DD + CC + BB + AA is
    // 0x030E, sent as 0E 03; for block 2 the sum grows by 2 to 0x0310.
    EXPECT_EQ(blockAck(0), hex("DDCCBBAA00000000 0000 0E03"));
    EXPECT_EQ(blockAck(2), hex("DDCCBBAA02000000 0000 1003"));
    auto c = connect();
    c->send(text("do \"download\" \"fonts\" \"E_A.TTF\""));
    EXPECT_EQ(c->read(2), "OK");
    EXPECT_EQ(c->collect(80), ""); // exactly two bytes
    for (uint32_t i = 0; i < 3; ++i) {
        // Each block gets other contents through its seed, yet the expected answer depends on the
        // block number alone.
        c->send(block(i, pattern(1024, int(i)), 1024));
        EXPECT_EQ(c->read(12), blockAck(i));
    }
    EXPECT_EQ(c->collect(80), "");
}

TEST_F(SimTransfer, FilesAreStoredAsTheSendersCutThem) {
    struct Case {
        const char* what;
        int size;
        int blockSize;
        bool frameRule; // size div B + 1 blocks; else rounded up
        // How the transfer ends: Short means the last block is not full and so closes the file by
        // itself. The other two end on a full block, and something after it has to show that no
        // more follows.
        enum { Short, NextCommand, Close } end;
    } cases[] = {
        {"2500 in three blocks", 2500, 1024, false, Case::Short},
        {"2048 as a frame sends it", 2048, 1024, true, Case::Short},
        {"2048 as the window sends it, next command", 2048, 1024, false, Case::NextCommand},
        {"2048 as the window sends it, close", 2048, 1024, false, Case::Close},
        {"empty file", 0, 1024, false, Case::Short},
        {"large blocks", 70000, 64512, false, Case::Short},
    };
    // The printer is shared by all rounds and its commit list keeps growing, so the number to wait
    // for grows too. It also gives each file its own name, F0.BMP, F1.BMP and so on.
    size_t commits = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The simulator has to know the sender's block size, since a block counts as the last one
        // when it holds less than that.
        printer.setBlockSize(uint32_t(k.blockSize));
        const QByteArray data = pattern(k.size, k.size);
        const QByteArray name = "F" + QByteArray::number(commits) + ".BMP";
        auto c = connect();
        c->send(text("do \"download\" \"bitmaps\" \"" + name + "\""));
        ASSERT_EQ(c->read(2), "OK");
        sendBlocks(*c, data, k.blockSize, k.frameRule);
        if (k.end == Case::NextCommand) {
            EXPECT_FALSE(printer.file("bitmaps", name)); // not yet: a full block may be followed
            // Any further command shows that the file is over. It must be committed before the
            // command is answered, because the list already has to contain it.
            c->send(text("getval \"bitmaps\""));
            EXPECT_TRUE(c->collect().contains(name));
        }
        // Only the Close case depends on this to finish its file; in the other cases it just ends
        // the round's connection.
        c->close();
        ASSERT_TRUE(waitForCommits(++commits));
        const sim::StoredFile f = printer.commits().back();
        EXPECT_EQ(f.name, name);
        EXPECT_TRUE(f.complete);
        EXPECT_EQ(f.bytes, data);
        EXPECT_EQ(printer.file("bitmaps", name)->bytes, data);
    }

    // An announced "file" transfer in packets of 8192: one packet holds it all.
    printer.setPackLength(8192);
    auto c = connect();
    c->send(text("getval \"pack_length\""));
    EXPECT_EQ(c->read(4), le(8192, 4));
    c->send(text("setval \"file_info\" \"len:5000;type:fonts;name:ARIAL.TTF;\""));
    EXPECT_EQ(c->read(3), QByteArray("OK\0", 3));
    const QByteArray font = pattern(5000, 9);
    c->send(crcPacket("file", 0, font));
    EXPECT_EQ(c->read(8).toHex(), (hex("1B1C26") + le(0, 4) + QByteArray(1, '\0')).toHex());
    ASSERT_TRUE(waitForCommits(++commits)); // committed at its announced length, port still open
    EXPECT_EQ(printer.file("fonts", "ARIAL.TTF")->bytes, font);
}

TEST_F(SimTransfer, AutomaticBlockSizeFollowsTheBlocks) {
    // With 0 the simulator has to work out the size from the blocks themselves. The pack length of
    // 2048 must not be taken for it, as the rounds with 1024 and 64512 show.
    printer.setBlockSize(0);
    printer.setPackLength(2048);
    for (int size : {1024, 2048, 64512}) {
        SCOPED_TRACE(size);
        auto c = connect();
        c->send(text("do \"download\" \"labels\" \"L.PRN\""));
        ASSERT_EQ(c->read(2), "OK");
        // One full block and one of 100 bytes: the first shows the size, the second ends the file.
        const QByteArray data = pattern(size + 100, size);
        sendBlocks(*c, data, size, false); // the short last block commits it
        // Read without waiting, so the file must be stored before the last block's answer goes
        // out. The name is the same in each round; the contents must be those of the current one.
        EXPECT_EQ(printer.file("labels", "L.PRN")->bytes, data);
    }
}

TEST_F(SimTransfer, KeyDownloadInTheCommaForm) {
    auto c = connect();
    c->send(text("do \"rfid_limit_key_download\",\"paper\",1500,"));
    ASSERT_EQ(c->read(2), "OK");
    const QByteArray key = pattern(1500, 3);
    // 1500 bytes make two blocks, 1024 and 476, and the short second one ends the transfer.
    sendBlocks(*c, key, 1024, true);
    ASSERT_TRUE(waitForCommits(1));
    const std::vector<Frame> frames = printer.frames();
    EXPECT_EQ(frames.front().word, "rfid_limit_key_download");
    // The frame keeps the size as the text it was sent as; the stored file below has it as a
    // number.
    EXPECT_EQ(frames.front().args, (QList<QByteArray>{"paper", "1500"}));
    const sim::StoredFile f = printer.commits().front();
    EXPECT_EQ(f.kind, "paper");
    EXPECT_EQ(f.announced, 1500);
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.bytes, key);
}

TEST_F(SimTransfer, StoreListsCapacitiesDeleteAndPrint) {
    printer.setCapacity(10000);
    auto c = connect();
    auto ask = [&](const QByteArray& word) {
        c->send(text("getval \"" + word + "\""));
        // collect() takes whatever arrives, so the comparisons also catch surplus bytes that a
        // read of fixed length would leave behind.
        return c->collect();
    };
    EXPECT_EQ(ask("used_capacity"), "0");
    EXPECT_EQ(ask("free_capacity"), "10000");
    // An empty list is answered with a single zero byte, not with silence.
    EXPECT_EQ(ask("bitmaps"), QByteArray(1, '\0'));

    printer.storeFile("bitmaps", "A.BMP", pattern(100));
    c->send(text("do \"download\" \"bitmaps\" \"B.BMP\""));
    ASSERT_EQ(c->read(2), "OK");
    sendBlocks(*c, pattern(2500), 1024, false);
    printer.storeFile("fonts", "E_X.TTF", pattern(400));
    EXPECT_EQ(ask("bitmaps"), QByteArray("A.BMP,B.BMP\0", 12));
    EXPECT_EQ(ask("fonts"), QByteArray("E_X.TTF\0", 8));
    EXPECT_EQ(ask("labels"), QByteArray(1, '\0'));
    // 100 + 2500 + 400 bytes are stored, which leaves 7000 of 10000. The list and capacity answers
    // count uploaded files and those placed by storeFile alike.
    EXPECT_EQ(ask("use_capacity"), "3000");
    EXPECT_EQ(ask("remain_capacity"), "7000");

    // Too large for what is left: the start is refused, nothing opens.
    c->send(text("setval \"file_info\" \"len:7001;type:labels;name:BIG.PRN;\""));
    EXPECT_EQ(c->read(3), QByteArray("NO\0", 3));
    c->send(text("do \"rfid_limit_key_download\",\"ribbon\",7001,"));
    EXPECT_EQ(c->read(2), "NO");
    // A start without a size: the block that does not fit is refused.
    printer.setCapacity(3500);
    c->send(text("do \"download\" \"labels\" \"C.PRN\""));
    ASSERT_EQ(c->read(2), "OK");
    c->send(block(0, pattern(1024), 1024));
    EXPECT_EQ(c->read(12).mid(8, 2), QByteArray("\1\0", 2));

    c->send(text("do \"delete\" \"bitmaps\" \"B.BMP\""));
    // Delete answers with a line end, unlike the starts and announcements above.
    EXPECT_EQ(c->collect(), "OK\r\n");
    c->send(text("do \"delete\" \"bitmaps\" \"B.BMP\""));
    EXPECT_EQ(c->collect(), "NO\r\n");
    EXPECT_EQ(ask("bitmaps"), QByteArray("A.BMP\0", 6));
    // 3500 less the 500 bytes of A.BMP and E_X.TTF. The refused block of C.PRN must not have used
    // any room.
    EXPECT_EQ(ask("free_capacity"), "3000");
    c->send(text("do \"print\" \"bitmaps\" \"A.BMP\""));
    // Printing sends no answer; the only trace is the printer's own record, checked next.
    EXPECT_EQ(c->collect(100), "");
    EXPECT_EQ(printer.prints(), (std::vector<std::pair<QByteArray, QByteArray>>{{"bitmaps", "A.BMP"}}));

    // A value set by hand answers in place of the store's.
    printer.setText("free_capacity", "abc");
    EXPECT_EQ(ask("free_capacity"), "abc");
    // Without a pack length the question stays unanswered.
    printer.setPackLength(std::nullopt);
    EXPECT_EQ(ask("pack_length"), "");
}

TEST_F(SimTransfer, FormattingTheFileSystemEmptiesTheStore) {
    printer.setCapacity(10000);
    printer.storeFile("bitmaps", "A.BMP", pattern(100));
    printer.storeFile("fonts", "E_X.TTF", pattern(400));
    auto c = connect();
    c->send(text("do \"fs_fatfs_format_disk\""));
    EXPECT_EQ(c->collect(100), ""); // no answer
    c->send(text("getval \"bitmaps\""));
    EXPECT_EQ(c->collect(), QByteArray(1, '\0'));
    c->send(text("getval \"free_capacity\""));
    EXPECT_EQ(c->collect(), "10000");
    EXPECT_TRUE(printer.files().empty());
}

TEST_F(SimTransfer, UpdateNoticeIsNoPacket) {
    auto c = connect();
    // The same text line also opens an update packet, so only what follows it can tell a notice
    // from a packet.
    const QByteArray notice = text("do \"ota\"");
    c->send(notice);
    // The first notice must be recognised with nothing behind it. Sending on before that would
    // test the joined form twice.
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    // Here another command follows in the same send, and its bytes must not be taken for the
    // offset, length and CRC of a packet.
    c->send(notice + text("getval \"dpi\""));
    EXPECT_EQ(c->collect(), "203");
    const std::vector<Frame> f = printer.frames();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].kind, Frame::Kind::Text);
    EXPECT_EQ(f[0].word, "ota");
    EXPECT_EQ(f[1].kind, Frame::Kind::Text);
    EXPECT_EQ(f[2].word, "dpi");
    EXPECT_TRUE(printer.dataRecords().empty());
}

TEST_F(SimTransfer, FaultsOfSinglePieces) {
    const QByteArray d = pattern(1024);
    struct Case {
        const char* what;
        XferFault fault;
        // Runs after block 0 was answered and the fault was set, so each check starts with block
        // 1.
        std::function<void(RawClient&)> check;
    } cases[] = {
        {"refused twice", XferFault::refuse(1, 2),
         [&](RawClient& c) {
             for (int i = 0; i < 2; ++i) {
                 c.send(block(1, d, 1024));
                 EXPECT_EQ(c.read(12).mid(8, 2), QByteArray("\1\0", 2));
             }
             c.send(block(1, d, 1024));
             EXPECT_EQ(c.read(12), blockAck(1));
             // Two refusals and the accepted third try; refused attempts count as well.
             EXPECT_EQ(printer.attempts(DataRecord::Kind::Block, 1), 3);
         }},
        {"wrong checksum", XferFault::badAckSum(1),
         [&](RawClient& c) {
             c.send(block(1, d, 1024));
             const QByteArray a = c.read(12);
             // The first ten bytes are right, so only a client that adds up the sum itself can
             // notice this fault.
             EXPECT_EQ(a.left(10), blockAck(1).left(10));
             EXPECT_NE(a.mid(10), blockAck(1).mid(10));
             c.send(block(1, d, 1024)); // sent again: taken again, stored once
             EXPECT_EQ(c.read(12), blockAck(1));
         }},
        {"wrong echo", XferFault::badAckEcho(1),
         [&](RawClient& c) {
             c.send(block(1, d, 1024));
             const QByteArray a = c.read(12);
             EXPECT_NE(a.left(8), blockAck(1).left(8));
             // The sum matches the altered bytes, so a sum check passes and only comparing the
             // echoed block number and marker reveals the fault.
             EXPECT_EQ(a.mid(10), le(sum(a, 10), 2));
         }},
        {"short", XferFault::shortAck(1, 7),
         [&](RawClient& c) {
             c.send(block(1, d, 1024));
             // Asks for all twelve bytes and gets seven once the 200 ms are over, which shows that
             // the rest does not come late.
             EXPECT_EQ(c.read(12, 200), blockAck(1).left(7));
         }},
        {"silent", XferFault::silentAck(1),
         [&](RawClient& c) {
             c.send(block(1, d, 1024));
             EXPECT_EQ(c.read(12, 200), "");
             c.send(block(2, d, 1024)); // the block was taken all the same
             EXPECT_EQ(c.read(12), blockAck(2));
         }},
        {"silence after bytes", XferFault::silenceAfter(1036 + 100),
         [&](RawClient& c) {
             // The count starts when the fault is set, not with the connection. Block 1 takes 1036
             // bytes and is still answered; the silence begins 100 bytes into block 2.
             c.send(block(1, d, 1024));
             EXPECT_EQ(c.read(12), blockAck(1));
             c.send(block(2, d, 1024));
             EXPECT_EQ(c.read(12, 200), "");
             // The silence covers the whole connection, so an ordinary question gets no answer
             // either.
             c.send(text("getval \"dpi\""));
             EXPECT_EQ(c.collect(150), "");
         }},
        {"disconnect after bytes", XferFault::disconnectAfter(500),
         [&](RawClient& c) {
             // The limit of 500 bytes falls inside this block, so the connection drops before it
             // is complete.
             c.send(block(1, d, 1024));
             EXPECT_TRUE(c.peerClosed());
         }},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fault that a round did not use up would otherwise hit the next round's start or first
        // block.
        printer.clearFaults();
        auto c = connect();
        c->send(text("do \"download\" \"labels\" \"T.PRN\""));
        ASSERT_EQ(c->read(2), "OK");
        c->send(block(0, d, 1024));
        ASSERT_EQ(c->read(12), blockAck(0));
        printer.pushTransferFault(k.fault);
        k.check(*c);
    }
    printer.clearFaults();

    // Faults of the packet answer count packets from 0 in their transfer.
    auto c = connect();
    c->send(text("setval \"file_info\" \"len:30;type:csv_file;name:A.CSV;\""));
    ASSERT_EQ(c->read(3), QByteArray("OK\0", 3));
    // Set in the order 1, 2, 0 but met in the order 0, 1, 2: each fault waits for the packet it
    // names.
    printer.pushTransferFault(XferFault::refuse(1));
    printer.pushTransferFault(XferFault::badAckEcho(2));
    printer.pushTransferFault(XferFault::badAckSum(0));
    c->send(crcPacket("file", 0, pattern(10)));
    const QByteArray a0 = c->read(8);
    EXPECT_EQ(a0.left(3), hex("1B1C26"));
    EXPECT_EQ(a0[7], '\0'); // bytes 3 to 6 differ; the answer still accepts
    c->send(crcPacket("file", 10, pattern(10)));
    EXPECT_EQ(c->read(8)[7], '\x01');
    // Offset 10 again, as the refused packet stored nothing.
    c->send(crcPacket("file", 10, pattern(10)));
    EXPECT_EQ(c->read(8)[7], '\0');
    c->send(crcPacket("file", 20, pattern(10)));
    // For a packet this fault spoils the three leading bytes. The data is taken all the same,
    // which completes the 30 bytes.
    EXPECT_NE(c->read(8).left(3), hex("1B1C26"));
    ASSERT_TRUE(waitForCommits(1));
    // Each slice starts the pattern afresh, so the file is three times pattern(10) and not
    // pattern(30).
    EXPECT_EQ(printer.file("csv_file", "A.CSV")->bytes, pattern(10) + pattern(10) + pattern(10));
    EXPECT_EQ(printer.attempts(DataRecord::Kind::Crc, 1), 2);
}

TEST_F(SimTransfer, StartsAndAnnouncementsRefusedOrFollowedByExtraBytes) {
    auto c = connect();
    // Counts two starts of either form: the download and the announcement after it are both
    // refused.
    printer.pushTransferFault(XferFault::sayNo(2));
    c->send(text("do \"download\" \"fonts\" \"E_A.TTF\""));
    EXPECT_EQ(c->read(2), "NO");
    c->send(text("setval \"file_info\" \"len:4;type:fonts;name:A.TTF;\""));
    EXPECT_EQ(c->read(3), QByteArray("NO\0", 3));
    EXPECT_TRUE(printer.commits().empty());
    printer.pushTransferFault(XferFault::extraAfterOk("\r\n"));
    c->send(text("do \"download\" \"fonts\" \"E_A.TTF\""));
    // Read with collect(), since read(2) would leave the extra line end unseen. The fault is used
    // up by one start, so the next gets the plain "OK".
    EXPECT_EQ(c->collect(), "OK\r\n");
    c->send(text("do \"download\" \"fonts\" \"E_A.TTF\""));
    EXPECT_EQ(c->collect(), "OK");
    // An announcement without a length is refused.
    c->send(text("setval \"file_info\" \"type:fonts;name:A.TTF;\""));
    EXPECT_EQ(c->read(3), QByteArray("NO\0", 3));
}

TEST_F(SimTransfer, SplitAndDelayedAcknowledgementsComeWhole) {
    auto c = connect();
    c->send(text("do \"download\" \"labels\" \"S.PRN\""));
    ASSERT_EQ(c->read(2), "OK");
    printer.pushFault(sim::Fault::split(5, 40));
    QElapsedTimer t;
    t.start();
    c->send(block(0, pattern(1024), 1024));
    EXPECT_EQ(c->read(12), blockAck(0));
    // Twelve bytes in pieces of 5 are 5 + 5 + 2, with two pauses of 40 ms between them. The bound
    // of 70 sits a little under those 80 to allow for coarse timers.
    EXPECT_GE(t.elapsed(), 70);
    printer.pushFault(sim::Fault::delay(120));
    t.restart();
    c->send(block(1, pattern(1024), 1024));
    EXPECT_EQ(c->read(12), blockAck(1));
    EXPECT_GE(t.elapsed(), 110);
}

TEST_F(SimTransfer, DiscardModeTakesEverythingAndAnswersNothing) {
    printer.setDiscard(true);
    auto c = connect();
    // Opens with a valid question, so an empty frame list shows that the simulator did not even
    // parse it.
    const QByteArray junk = text("getval \"dpi\"") + pattern(100000);
    c->send(junk);
    QElapsedTimer t;
    t.start();
    while (printer.discardedBytes() < uint64_t(junk.size()) && t.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The loop above ends at this count or later; the exact match shows that nothing was counted
    // twice.
    EXPECT_EQ(printer.discardedBytes(), uint64_t(junk.size()));
    EXPECT_EQ(c->collect(100), "");
    EXPECT_TRUE(printer.frames().empty());
}

} // namespace
