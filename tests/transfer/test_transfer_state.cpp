// Block counts, progress arithmetic and the choice of the block size.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/mdlGlobal.h"
#include "transfer/TransferState.h"
#include "transfer/TransferWorker.h"
#include "transfer/XferBlockSize.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds a state whose data is held in memory, so a case depends on its byte count and not on a
// file. The state comes back not yet started: the counts and the block size are set by Start,
// which the tests call themselves.
TransferState stateOf(int size) {
    TransferState s;
    s.gXferData.SetBytes(QByteArray(size, 'x'));
    return s;
}

} // namespace

TEST(TransferState, CountsByRule) {
    using Rule = TransferState::CountRule;
    // The last column is count times kbPerBlock. For 70000 bytes in blocks of 64512 that gives 2
    // blocks, 69 KB in total (68.4 rounded up), 63 KB a block and a maximum of 126, so the bar's
    // range can exceed the file's size in KB.
    struct {
        int size, block;
        Rule rule;
        int count, totalKb, kbPerBlock, progressMax;
    } cases[] = {
        {2500, 1024, Rule::RoundUp, 3, 3, 1, 3},
        {2048, 1024, Rule::RoundUp, 2, 2, 1, 2},    // the main window: no empty block
        {2048, 1024, Rule::DivPlusOne, 3, 2, 1, 3}, // the frames: a third block without data
        {2047, 1024, Rule::DivPlusOne, 2, 2, 1, 2},
        {0, 1024, Rule::RoundUp, 0, 0, 1, 0},
        {0, 1024, Rule::DivPlusOne, 0, 0, 1, 0},
        {70000, 64512, Rule::RoundUp, 2, 69, 63, 126},
        {5000, 512, Rule::RoundUp, 10, 5, 0, 0}, // under 1 KB a block: the bar stays at 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << "/" << c.block);
        TransferState s = stateOf(c.size);
        // Leftovers of an earlier transfer: Start has to put index and offset back to 0, or a
        // state used twice would begin in the middle of its data.
        s.gXferBlockIndex = 5;
        s.gXferOffset = 77;
        ASSERT_TRUE(s.Start(c.block, c.rule));
        EXPECT_EQ(s.gXferFileSize, c.size);
        EXPECT_EQ(s.gXferBlockCount, c.count);
        EXPECT_EQ(s.gXferTotalKb, c.totalKb);
        EXPECT_EQ(s.gXferKbPerBlock, c.kbPerBlock);
        EXPECT_EQ(s.gXferProgressMax, c.progressMax);
        EXPECT_EQ(s.gXferBlockIndex, 0);
        EXPECT_EQ(s.gXferOffset, 0);
    }
    // A block size of 0 (a pack_length answer of 0) gives no count.
    TransferState zero = stateOf(10);
    EXPECT_FALSE(zero.Start(0, TransferState::CountRule::RoundUp));
}

TEST(TransferState, WalkAndProgressText) {
    TransferState s = stateOf(2500);
    ASSERT_TRUE(s.Start(1024, TransferState::CountRule::RoundUp));
    std::vector<int> lengths;
    while (!s.Done()) {
        lengths.push_back(s.NextLength());
        // The full block size is passed even for the last block, which has only 452 bytes (2500 -
        // 2 * 1024). NextLength gives the true length, so it has to be asked before Advance moves
        // on.
        s.Advance(s.gXferBlockSize);
    }
    EXPECT_EQ(lengths, (std::vector<int>{1024, 1024, 452}));
    EXPECT_EQ(s.ProgressPosition(), 3);

    TransferState f = stateOf(2048);
    ASSERT_TRUE(f.Start(1024, TransferState::CountRule::DivPlusOne));
    f.Advance(1024);
    // Only the first {0} is filled; the second stays in the text as it is. The flag picks the
    // total: 2 KB is the size of the data, 3 KB counts the frame's extra block as well.
    EXPECT_EQ(f.ProgressInfo("{0} of {1} KB, {0}", false), "1 of 2 KB, {0}");
    EXPECT_EQ(f.ProgressInfo("{0} of {1} KB", true), "1 of 3 KB");
    f.Advance(1024);
    EXPECT_EQ(f.NextLength(), 0); // the frame's empty last block
}

TEST(TransferState, FileSourceReadsSlicesAndRefusesWhatCannotBeSent) {
    TempDir dir;
    QByteArray bytes(3000, '\0');
    // The period of 251 does not divide 1024, so a slice taken one block off shows up: byte 1024
    // holds 20, where byte 0 holds 0.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    dir.write("a.bin", bytes);
    XferData d;
    QString error;
    ASSERT_TRUE(d.OpenFile(dir.file("a.bin"), error)) << error.toStdString();
    EXPECT_EQ(d.Size(), 3000);
    EXPECT_EQ(d.Read(1024, 1024), bytes.mid(1024, 1024));
    // Just 100 bytes remain at offset 2900, so a request for 1024 returns a short slice and no
    // padding; at the very end the result is empty.
    EXPECT_EQ(d.Read(2900, 1024), bytes.mid(2900));
    EXPECT_EQ(d.Read(3000, 10), QByteArray());
    EXPECT_FALSE(d.OpenFile(dir.file("missing.bin"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(d.OpenFile(dir.path(), error)); // a folder is no file
}

TEST(BlockSize, ByGroupAndVersion) {
    // value(0) yields an empty string when a role lists no model. The assertion below stops the
    // test then, so no row runs with an empty name in place of a model.
    auto first = [](const char* role) { return ListModels(LocalModelList(role)).value(0); };
    const QString a = first("PacketSizeA"), b = first("PacketSizeB"), c = first("PacketSizeC"),
                  d = first("PacketSizeD"), e = first("PacketSizeE"), f = first("PacketSizeF");
    ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty() || d.isEmpty() || e.isEmpty() || f.isEmpty());
    const QString none = "No such model";
    // Groups a, c, d and e have one release where the beta number decides. For a it is V2.1.5:
    // BETA23 gets 64512 and BETA22 gets 1024, while V2.1.6 is large and V2.1.4 small without the
    // beta being looked at.
    struct {
        QString model, version, beta;
        int32_t size;
        bool betaAsked;
    } cases[] = {
        {a, "V2.1.5", "BETA23", 64512, true}, {a, "V2.1.5", "BETA22", 1024, true},
        {a, "V2.1.6", "", 64512, false},      {a, "V2.1.4", "", 1024, false},
        {a, "V2.1", "", 1024, false},         {a, "", "", 1024, false},
        {a, "V2.1.5", "junk", 1024, true},    {none, "V9.9.9", "", 1024, false},
        {b, "1.01.20", "", 64512, false},     {b, "1.01.19", "", 1024, false},
        {b, "V1.01.20", "", 1024, false}, // its "V" stays: no number, the small size
        {c, "V2.1.5", "BETA29", 64512, true}, {c, "V2.1.5", "BETA28", 1024, true},
        {d, "V2.1.3", "BETA30", 64512, true}, {d, "V2.1.4", "", 64512, false},
        {e, "V2.1.3", "BETA8", 64512, true},  {e, "V2.1.3", "BETA7", 1024, true},
        {f, "V2.01.42", "", 64512, false},    {f, "V2.01.41", "", 1024, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE((k.model + " " + k.version + " " + k.beta).toStdString());
        bool asked = false;
        // The beta is passed as a callback so that it is fetched on demand. The flag set inside it
        // shows whether the version alone settled the size.
        EXPECT_EQ(GetDownloadPacketSize(k.model, k.version,
                                        [&] {
                                            asked = true;
                                            return k.beta;
                                        }),
                  k.size);
        EXPECT_EQ(asked, k.betaAsked);
    }
    EXPECT_TRUE(InVersionReadList(f));
    EXPECT_FALSE(InVersionReadList(none));
}

TEST(TransferState, AFileThatCannotBeSentIsRefusedWithABox) {
    TempDir dir;
    RecordingNotifier rec;
    dir.write("UtilityLanguage_1033.ini",
              "[1033]\r\n_Err_FileNotExist=missing\r\nLang_Xfer_FileUnusable=unusable: {0}\r\n");
    // These globals are shared with the other tests and put back by hand at the end. The checks
    // here are EXPECTs for that reason too: an ASSERT that failed would return before the restore.
    const QString saveDir = gLangDir, saveFile = gLangFileName, saveId = gLangId;
    gLangDir = dir.path();
    gLangFileName = "UtilityLanguage.ini";
    gLangId = "1033";
    dir.write("locked.bin", "abc");
    QFile(dir.file("locked.bin")).setPermissions(QFileDevice::WriteOwner);
    XferData d;
    rec.expect();
    EXPECT_FALSE(OpenTransferFile(d, dir.file("none.bin")));
    EXPECT_EQ(rec.boxes.back().text, "missing");
    // Taking the read permission away does not stop every account from reading, so the file is
    // probed first and the refusal is checked just where the open really fails.
    if (!QFile(dir.file("locked.bin")).open(QIODevice::ReadOnly)) { // not as the superuser
        rec.expect();
        EXPECT_FALSE(OpenTransferFile(d, dir.file("locked.bin")));
        EXPECT_TRUE(rec.boxes.back().text.startsWith("unusable: "));
    }
    // The same object is used after the refusals, which shows that a failed open does not spoil a
    // later one.
    dir.write("ok.bin", "abc");
    EXPECT_TRUE(OpenTransferFile(d, dir.file("ok.bin")));
    EXPECT_EQ(d.Size(), 3);
    gLangDir = saveDir;
    gLangFileName = saveFile;
    gLangId = saveId;
}
