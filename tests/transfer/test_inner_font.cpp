// The inner-font panel: "font_download" packets of the printer's packet size,
// the progress in KB, the restart that makes the printer keep the library, and
// failures and cancel that leave no restart behind.
#include "EventWait.h"
#include "FontLibFixture.h"
#include "printer/PauseScale.h"
#include "transfer/InnerFontPanel.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <optional>

using sim::XferFault;

namespace {

// The order of the members matters. The widgets are children of page, which deletes them, and
// panel gets their pointers, so page comes first and panel last. Destruction runs the other way:
// panel goes while its widgets still exist.
struct Panel {
    QWidget page;
    QLineEdit* txtFileName1 = new QLineEdit(&page);
    QPushButton* Button45 = new QPushButton(&page);
    QPushButton* Button47 = new QPushButton(&page);
    QProgressBar* ProgressBar3 = new QProgressBar(&page);
    QLabel* Label48 = new QLabel(&page);
    InnerFontPanel panel{{txtFileName1, Button45, Button47, ProgressBar3, Label48}};
    Panel() {
        // Short waits, so that a silent printer is given up quickly. They are set before a test
        // can click.
        panel.Timing.innerFontReadIntervalMs = 20;
        panel.Timing.innerFontGroupPauseMs = 20;
        panel.Timing.innerFontReadGroups = 3;
        panel.Timing.sliceMs = 10;
    }
};

class InnerFont : public FontLibTestBase {
protected:
    // Picks the "font_download" packets out of the printer's records. A test with several cases
    // must note the count beforehand or look only at the last entry.
    std::vector<sim::DataRecord> packets() const {
        std::vector<sim::DataRecord> out;
        for (const auto& r : sim.dataRecords())
            if (r.kind == sim::DataRecord::Kind::Crc && r.name == "font_download") out.push_back(r);
        return out;
    }
    // Looks through the frames now in the log, so clearFrames() has to come before the job, or the
    // restart of an earlier case would count.
    bool restarted() const {
        for (const auto& f : sim.frames())
            if (f.kind == sim::Frame::Kind::Text && f.word == "reset_printer") return true;
        return false;
    }
    // Runs the event loop while it waits, so what the job posts to the panel gets handled. Returns
    // false if the job still runs after 20 seconds.
    static bool waitIdle(Panel& p) {
        return QTest::qWaitFor([&] { return !p.panel.Sending(); }, 20000);
    }
};

} // namespace

// Each packet is rounded up to whole KB by itself, the total only once. With packets of 1500
// bytes, 5000 bytes go as three of 2 KB and a last one of 500 bytes that counts 1, so 7 KB are
// sent against a total of 5.
TEST(InnerFontXfer, EachPacketCountsItsOwnKilobytes) {
    const struct {
        int64_t size;
        int32_t b;
        int count, totalKb;
        QList<int> kbAfter;
    } cases[] = {
        {5000, 4096, 2, 5, {4, 5}},
        {4096, 4096, 1, 4, {4}},
        {5000, 1500, 4, 5, {2, 4, 6, 7}}, // 1500 bytes are 2 KB each
        {0, 4096, 0, 0, {0}},             // the one empty packet counts nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TInnerFontXfer x;
        x.Begin(c.size, c.b);
        EXPECT_EQ(x.blockCount, c.count);
        EXPECT_EQ(x.totalKb, c.totalKb);
        // Rounded down, unlike the KB counted per packet: 1500 / 1024 gives 1, though such a
        // packet adds 2.
        EXPECT_EQ(x.kbPerBlock, c.b / 1024);
        QList<int> kb;
        // kbAfter sets the number of steps, not blockCount: an empty file has a blockCount of 0
        // and still takes one step.
        for (int i = 1; i <= c.kbAfter.size(); ++i) {
            x.AdvanceTo(i);
            kb << x.kbSent;
        }
        EXPECT_EQ(kb, c.kbAfter);
    }
}

// The packet size is the printer's pack_length. With no answer, 0 or a value beyond the limit (32
// MiB here) it falls back to 4096. An exact multiple ends with its last full packet; no empty one
// follows, as it does in the quick download.
TEST_F(InnerFont, PacketsOfThePrintersSizeThenTheRestart) {
    const struct {
        const char* what;
        int size;
        std::optional<uint32_t> packLength;
        QList<uint32_t> lengths;
    } cases[] = {
        {"5000 in 4096", 5000, 4096, {4096, 904}},
        {"exactly one packet", 4096, 4096, {4096}},
        {"no pack_length answer", 5000, std::nullopt, {4096, 904}},
        {"pack_length 1024", 3000, 1024, {1024, 1024, 952}},
        {"pack_length 0", 5000, 0, {4096, 904}},
        {"pack_length beyond 16 MiB", 5000, (32u << 20), {4096, 904}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.setPackLength(c.packLength);
        sim.clearFrames();
        // Packets up to this count belong to earlier cases and are skipped when the lengths are
        // gathered.
        const size_t before = packets().size();
        Panel p;
        const QByteArray data = RandomBytes(c.size);
        p.txtFileName1->setText(file("inner.bin", data));
        p.Button47->click();
        // Read before the event loop runs again, so the click itself must have changed the caption
        // to cancel.
        EXPECT_EQ(p.Button47->text(), FontLibLanguage::text("FormDownloadFont_btnDownloadCancel"));
        rec.expect();
        ASSERT_TRUE(waitIdle(p));
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, FontLibLanguage::text("_DownloadSuccess"));
        rec.boxes.clear();

        auto all = packets();
        QList<uint32_t> lengths;
        for (size_t i = before; i < all.size(); ++i) {
            EXPECT_TRUE(all[i].accepted);
            lengths << all[i].length;
        }
        EXPECT_EQ(lengths, c.lengths);
        // The restart is the last frame; with it the printer keeps the library.
        const auto frames = sim.frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().word, "reset_printer");
        const auto stored = sim.file("font_download", "");
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->bytes, data);

        const TInnerFontXfer& x = p.panel.InnerFontXfer();
        // The bar counts packets while the label counts KB: 3000 bytes in packets of 1024 end at 3
        // on the bar.
        EXPECT_EQ(p.ProgressBar3->value(), c.lengths.size());
        EXPECT_EQ(p.Label48->text(),
                  FillProgressText(FontLibLanguage::text("ProgressInfo"), x.kbSent, x.totalKb));
        // Holds because the full packets here are whole KB: 1024, 1024 and 952 bytes count 1 each,
        // and 3000 bytes round up to 3. With packets of 1500 bytes the two would differ.
        EXPECT_EQ(x.kbSent, x.totalKb);
        EXPECT_EQ(p.Button47->text(), FontLibLanguage::text("FormDownloadFont_btnDownload"));
    }

    // An empty file would leave an empty library after the restart: refused by name, nothing sent.
    sim.clearFrames();
    Panel p;
    const QString empty = file("empty.bin", {});
    p.txtFileName1->setText(empty);
    rec.expect();
    p.Button47->click();
    ASSERT_TRUE(waitIdle(p));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, EmptyFileText(empty));
    EXPECT_TRUE(sim.frames().empty());
    EXPECT_NE(p.Button47->text(), FontLibLanguage::text("FormDownloadFont_btnDownloadCancel"));
}

// The printer keeps the library only after the restart, so a job that fails or is cancelled must
// not send one; otherwise a partial library could be kept.
TEST_F(InnerFont, FailuresAndCancelSendNoRestart) {
    sim.setPackLength(1024);
    {
        SCOPED_TRACE("a refused packet");
        sim.clearFrames();
        // 5000 bytes in packets of 1024 make five, indexes 0 to 4. The refusal of index 1 must
        // leave 2 to 4 unsent.
        sim.pushTransferFault(XferFault::refuse(1));
        Panel p;
        p.txtFileName1->setText(file("inner.bin", RandomBytes(5000)));
        rec.expect();
        p.Button47->click();
        ASSERT_TRUE(waitIdle(p));
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
        EXPECT_TRUE(rec.boxes[0].text.startsWith(FontLibLanguage::text("FormDownloadFont_ErrIO")));
        EXPECT_TRUE(rec.boxes[0].text.contains("Block 1: the printer answered 1B 1C 26 00 04 00 00 01"))
            << rec.boxes[0].text.toStdString();
        rec.boxes.clear();
        EXPECT_FALSE(restarted());
        EXPECT_EQ(packets().back().index, 1u); // no packet after the refused one
        // The caption is back at once, ready for the next try.
        EXPECT_EQ(p.Button47->text(), FontLibLanguage::text("FormDownloadFont_btnDownload"));
    }
    {
        SCOPED_TRACE("no answer");
        sim.clearFrames();
        // Silence on the very first packet. The short timing set in Panel lets the job give up
        // well within the limit of waitIdle.
        sim.pushTransferFault(XferFault::silentAck(0));
        Panel p;
        p.txtFileName1->setText(file("inner.bin", RandomBytes(3000)));
        rec.expect();
        p.Button47->click();
        ASSERT_TRUE(waitIdle(p));
        ASSERT_EQ(rec.boxes.size(), 1u);
        // What the link did: the printer kept silent for the whole wait.
        EXPECT_TRUE(
            rec.boxes[0].text.contains(FontLibLanguage::text("Lang_Port_Silent").section("{0}", 0, 0)))
            << rec.boxes[0].text.toStdString();
        rec.boxes.clear();
        EXPECT_FALSE(restarted());
    }
    {
        SCOPED_TRACE("cancel between packets");
        sim.clearFrames();
        // The cases above may have added commits of their own, so the check at the end looks for
        // one more than this.
        const size_t commitsBefore = sim.commits().size();
        sim.pushTransferFault(XferFault::silentAck(2));
        Panel p;
        // A patient printer with waits a hundred times their length: only the cancel ends the wait.
        p.panel.Timing.innerFontReadGroups = 100;
        ScopedPauseScale longer(100 * 1000);
        p.txtFileName1->setText(file("inner.bin", RandomBytes(10 * 1024)));
        p.Button47->click();
        // Index 2 has arrived and its answer will not come, so the job is waiting when the cancel
        // is clicked. Seven of the ten packets are still unsent.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return packets().size() >= 3 && packets().back().index == 2; }, 30000));
        {
            Watchdog dog("the cancel click", 60000);
            // The same button starts and cancels. The state is checked right after the click with
            // no wait in between, so the click must return with the job already ended.
            p.Button47->click();
        }
        EXPECT_FALSE(p.panel.Sending());
        EXPECT_EQ(p.Button47->text(), FontLibLanguage::text("FormDownloadFont_btnDownload"));
        // All the stopped job sent is in the printer's log, all it posted handled.
        ASSERT_TRUE(sim.waitConnectionsEnded(20000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(rec.boxes.empty());
        EXPECT_FALSE(restarted());
        EXPECT_EQ(packets().back().index, 2u);
        // The printer drops what it got without the restart.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.commits().size() > commitsBefore; }, 30000));
        // The printer closes the transfer as incomplete and stores no file, though three packets
        // reached it.
        EXPECT_FALSE(sim.commits().back().complete);
        EXPECT_FALSE(sim.file("font_download", "").has_value());
    }
}

TEST_F(InnerFont, MissingFileAndTheFileChoice) {
    Panel p;
    p.txtFileName1->setText(files.file("none.bin"));
    rec.expect();
    p.Button47->click();
    // Checked with no wait after the click: a missing file is refused inside the click, before a
    // job starts or a connection is made.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, FontLibLanguage::text("_Err_FileNotExist"));
    EXPECT_FALSE(p.panel.Sending());
    EXPECT_EQ(sim.connectionsAccepted(), 0);

    const QString chosen = file("lib.bin", "x");
    // Set before Button45 is clicked, since the handler acts for the user while the dialog is
    // open. It picks a file that exists and returns Accepted, and the path must then appear in the
    // edit field.
    rec.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<QFileDialog&>(d);
        EXPECT_EQ(dlg.nameFilters(), QStringList{"*.bin,*.prtf (*.bin *.prtf)"});
        dlg.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    p.Button45->click();
    EXPECT_EQ(p.txtFileName1->text(), chosen);
}
