// The screen-file group of the firmware page in the real window against the
// simulator: what each entry shows, the logo's size limits, a download with
// the window locked and given back on every end, cancel while the printer
// installs, and the logo deletion.
#include "TransferFixtures.h"
#include "WindowFixture.h"
#include "core/DialogFactory.h"
#include "core/mdlFunction.h"
#include "printer/PortHolder.h"
#include "transfer/FirmwarePage.h"
#include "transfer/ScreenFilePage.h"

#include "ui_PageDFU.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Starts from the shared firmware timing and replaces the screen figures on top of it. SetUp
// copies the result into page().Timing, so a test that needs another figure changes it there
// before it clicks, as two tests do with screenStatusSilenceMs.
TransferTiming fast() {
    TransferTiming t = FastFirmwareTiming();
    t.screenStartFirstMs = t.screenStartMoreMs = 10;
    t.screenStartIntervalMs = 500; // the reads stop at the answer
    t.screenStartReads = 4;
    t.screenBlockReadIntervalMs = 400;
    t.screenEndPauseMs = 5;
    t.screenLongEndPauseMs = 20;
    t.screenPollMs = 10;
    t.screenStatusSilenceMs = 10000; // far above the records' pace
    return t;
}

class ScreenPageTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone. Without this check
        // the lines below would go on to use a window that may not exist.
        if (HasFatalFailure()) return;
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer.portString();
        ProtocolGen = 2;
        // Far above the few thousand bytes the tests send, with the flag saying that the figure
        // was read. A test about the size check lowers the figure itself.
        gPrinterFreeBytes = 30000000;
        gPrinterFreeRead = true;
        page().Timing = fast();
        auto* kinds = dfu().ComboBox1;
        kinds->clear();
        // The list is filled by hand so that the indexes are fixed: 0 is the firmware file and 1
        // the logo with its id.
        kinds->addItems({lang("FormScreen_pct1"), lang("FormScreen_pct2")});
        dfu().cmbDFUType->clear();
        dfu().cmbDFUType->addItems(
            {lang("cmbDFUType_Item2"), lang("cmbDFUType_Item3"), lang("cmbDFUType_Item5")});
        entry(0);
        // Last step, so that boxes from the set-up do not count as results of a test.
        rec.boxes.clear();
    }
    // Both figures are program-wide and outlive the fixture, so they go back to the unread state
    // before the next test.
    void TearDown() override {
        gPrinterFreeBytes = 0;
        gPrinterFreeRead = false;
        WindowTest::TearDown();
    }
    ScreenFilePage& page() { return *window->screenFilePage; }
    Ui::PageDFU& dfu() { return *window->uiDFU; }
    QString lang(const char* key) { return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key)); }
    // The change handler is called directly because setCurrentIndex emits no signal when the list
    // already stands on i, as it does for entry(0) after a fresh fill.
    void entry(int i) {
        dfu().ComboBox1->setCurrentIndex(i);
        page().ComboBox1Change();
    }
    // The answer to the file dialog has to be in place before the click that opens it. The handler
    // keeps its own copy of the path and reports the dialog as accepted.
    void choose(const QString& path) {
        rec.onDialog([path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        dfu().Button1->click();
    }
    // Writes a plain green picture into the test's folder and returns its path. QImage takes the
    // file format from the extension of the name.
    QString picture(const QString& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB888);
        img.fill(Qt::green);
        img.save(files.file(name));
        return files.file(name);
    }
    // Runs the event loop in slices of up to 10 ms until the condition holds or the bound is
    // reached. After the loop it handles pending events once more and asks the condition again, so
    // the result describes the state after them and a timeout comes back as false.
    bool waitFor(const std::function<bool()>& done, int boundMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < boundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return done();
    }
    bool locked() const {
        return !window->ui->tlbUtility->isEnabled() && !window->ui->pnlPrinter->isEnabled();
    }
    // An empty string stands for no box at all, so comparing with QString() checks that nothing
    // was reported.
    QString lastBox() const { return rec.boxes.empty() ? QString() : rec.boxes.back().text; }
    TempDir files;
};

} // namespace

TEST_F(ScreenPageTest, EachEntryShowsItsOwnControls) {
    struct {
        int entry;
        bool type, id;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    // SetUp fills two entries. This adds index 2, an entry that needs neither the type list nor
    // the id controls.
    dfu().ComboBox1->addItem("RFID");
    for (const auto& c : cases) {
        entry(c.entry);
        // isVisibleTo asks whether the control would show if its group did, so the check works
        // although the firmware page itself has not been opened.
        EXPECT_EQ(dfu().cmbDFUType->isVisibleTo(dfu().grpDownScreenFile), c.type) << c.entry;
        EXPECT_EQ(dfu().lblDFUType->isVisibleTo(dfu().grpDownScreenFile), c.type) << c.entry;
        EXPECT_EQ(dfu().Edit2->isVisibleTo(dfu().grpDownScreenFile), c.id) << c.entry;
        EXPECT_EQ(dfu().lLID->isVisibleTo(dfu().grpDownScreenFile), c.id) << c.entry;
        EXPECT_EQ(dfu().Button5->isVisibleTo(dfu().grpDownScreenFile), c.id) << c.entry;
    }
}

TEST_F(ScreenPageTest, LogoSizeLimits) {
    entry(1);
    // Each refused picture breaks one limit by one pixel: 321 is over the width of 320 while 200
    // is within the height, and 241 is over the height of 240 while 200 is within the width.
    struct {
        int w, h;
        const char* box; // nullptr: accepted
    } cases[] = {{320, 240, nullptr}, {321, 200, "_E_PTW"}, {200, 241, "_E_PTH"}};
    // In this order: a refused logo after an accepted one leaves nothing to send.
    for (const auto& c : cases) {
        rec.boxes.clear();
        choose(picture(QStringLiteral("logo%1x%2.png").arg(c.w).arg(c.h), c.w, c.h));
        if (c.box) {
            EXPECT_EQ(lastBox(), lang(c.box)) << c.w << "x" << c.h;
            EXPECT_FALSE(dfu().Button4->isEnabled());
        } else {
            EXPECT_TRUE(rec.boxes.empty()) << lastBox().toStdString();
            EXPECT_TRUE(dfu().Button4->isEnabled());
        }
    }
}

TEST_F(ScreenPageTest, FileLargerThanTheFreeStoreIsNeverSent) {
    files.write("small.img", TestPattern(3000));
    files.write("big.img", TestPattern(6000));
    // With 5000 bytes free the 3000-byte file fits and the 6000-byte file does not, so the second
    // choice also has to disable the start button that the first one enabled.
    gPrinterFreeBytes = 5000;
    choose(files.file("small.img"));
    EXPECT_TRUE(dfu().Button4->isEnabled());
    rec.boxes.clear();
    choose(files.file("big.img"));
    EXPECT_EQ(lastBox(), lang("_E_MRS"));
    EXPECT_FALSE(dfu().Button4->isEnabled());
    // The free figure dropped after the choice: the start refuses the file.
    choose(files.file("small.img"));
    ASSERT_TRUE(dfu().Button4->isEnabled());
    // Now even the 3000-byte file is too large. The chosen file is still there, so the start has
    // to compare against the current figure, not the one seen at the choice.
    gPrinterFreeBytes = 1000;
    rec.boxes.clear();
    // Cleared right before the click, so an empty list afterwards proves that the refusal came
    // before anything was sent.
    printer.clearFrames();
    dfu().Button4->click();
    EXPECT_FALSE(page().Running());
    EXPECT_FALSE(locked());
    EXPECT_EQ(lastBox(), lang("_E_MRS"));
    EXPECT_EQ(dfu().Button4->text(), lang("msgDL"));
    EXPECT_TRUE(printer.frames().empty());
}

// The choice is checked against the printer's own free figure, which opening
// the firmware page keeps; before any storage query there is no figure to refuse by.
TEST_F(ScreenPageTest, FreeStoreCheckUsesWhatThePrinterReported) {
    // A model whose firmware page asks the printer nothing on opening.
    const QString model = neitherListModel();
    ASSERT_FALSE(model.isEmpty());
    models({model});
    pick(model);
    window->Combobox5Change();
    ASSERT_TRUE(settled());
    files.write("fw.img", TestPattern(6000));
    // The file has 6000 bytes. A free figure of 5000 refuses it and exactly 6000 accepts it, so an
    // equal size still fits. The last row has a figure of 0 with the read flag off, which must not
    // be taken for a full printer.
    const struct {
        const char* what;
        bool read;
        int64_t free;
        bool refused;
    } rows[] = {
        {"the printer reported 5000", true, 5000, true},
        {"the printer reported 6000", true, 6000, false},
        {"no figure read yet", false, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        gPrinterFreeBytes = row.free;
        gPrinterFreeRead = row.read;
        window->TBClick(window->ui->btnT_DFU);
        // Checked before the choice: had opening the page changed the figure, the row would test
        // another value than the one it names.
        EXPECT_EQ(gPrinterFreeBytes.load(), row.free);
        rec.boxes.clear();
        choose(files.file("fw.img"));
        EXPECT_EQ(dfu().Button4->isEnabled(), !row.refused);
        EXPECT_EQ(lastBox(), row.refused ? lang("_E_MRS") : QString());
    }
}

TEST_F(ScreenPageTest, EmptyScreenFileIsRefusedByName) {
    files.write("empty.img", QByteArray());
    choose(files.file("empty.img"));
    // The choice accepts a file of zero bytes. The refusal comes at the start, with a text made
    // from the file's path.
    ASSERT_TRUE(dfu().Button4->isEnabled());
    rec.boxes.clear();
    printer.clearFrames();
    dfu().Button4->click();
    EXPECT_FALSE(page().Running());
    EXPECT_FALSE(locked());
    EXPECT_EQ(lastBox(), EmptyFileText(files.file("empty.img")));
    EXPECT_EQ(dfu().Button4->text(), lang("msgDL"));
    EXPECT_TRUE(printer.frames().empty());
}

TEST_F(ScreenPageTest, DownloadLocksTheWindowUntilThePrinterReportsTheEnd) {
    files.write("fw.img", TestPattern(3000));
    choose(files.file("fw.img"));
    ASSERT_TRUE(dfu().Button4->isEnabled());
    dfu().Button4->click();
    // The click returns while the download is still running, so the lock can be checked here
    // before the wait below lets events through.
    EXPECT_TRUE(locked());
    EXPECT_FALSE(dfu().ComboBox1->isEnabled());
    EXPECT_EQ(dfu().Button4->text(), lang("msgCC"));
    EXPECT_TRUE(dfu().Button4->isEnabled()); // the cancel
    ASSERT_TRUE(waitFor([&] { return !page().Running(); }));
    EXPECT_FALSE(locked());
    EXPECT_TRUE(dfu().ComboBox1->isEnabled());
    EXPECT_EQ(dfu().Button4->text(), lang("msgDL"));
    // The values at rest. ScreenPhase is already -1 while the printer installs, as the cancel test
    // shows, so Running() is what tells the end of a download.
    EXPECT_EQ(page().ScreenPhase, -1);
    EXPECT_EQ(page().ScreenFileKind, 0);
    EXPECT_EQ(lastBox(), lang("_DownloadSuccess") + "\r\n");
    EXPECT_TRUE(dfu().lU->isHidden());
    EXPECT_TRUE(dfu().ProgressBar1->isHidden());
    const auto f = printer.file("lcd_firmware", "fw.img");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->bytes, TestPattern(3000));
}

TEST_F(ScreenPageTest, CancelWhileThePrinterInstallsGivesTheWindowBack) {
    entry(1);
    // The spaces are there to be trimmed: the frame checked at the end must carry the bare 5.
    dfu().Edit2->setText(" 5 ");
    choose(picture("logo.png", 40, 20));
    // This one record does not finish the download, so it stays in the install stage until the
    // cancel.
    printer.setScreenStatus(std::vector<QByteArray>{sim::PrinterSim::screenRecord(false, 9, false)});
    dfu().Button4->click();
    // pU showing is the sign that the sending is over and the page is waiting for the printer.
    ASSERT_TRUE(waitFor([&] { return dfu().pU->isVisibleTo(dfu().grpDownScreenFile); }));
    EXPECT_EQ(page().ScreenPhase, -1);
    EXPECT_EQ(page().ScreenFileKind, 2);
    EXPECT_TRUE(locked());
    // Emptied before the cancel, so the check below proves that a cancelled download ends without
    // a box.
    rec.boxes.clear();
    dfu().Button4->click();
    // The window does not wait: the download ends at its next step, then gives the window back.
    ASSERT_TRUE(waitFor([&] { return !page().Running(); }));
    EXPECT_FALSE(locked());
    EXPECT_TRUE(dfu().Button5->isVisibleTo(dfu().grpDownScreenFile));
    EXPECT_EQ(dfu().Button4->text(), lang("msgDL"));
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(gPortOpen, 0);
    // Reports still on their way from the stopped download do not bring its controls back.
    emit page().worker().progress(3000, 3000, 100, 1.0, 3);
    emit page().worker().status(4, 9, false);
    QCoreApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{dfu().ProgressBar1, dfu().Label6, dfu().lU, dfu().pU})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The logo went as a 24-bit bitmap under its id.
    const auto frames = printer.frames();
    const auto start = std::find_if(frames.begin(), frames.end(),
                                    [](const sim::Frame& f) { return f.word == "lcd_logo_download"; });
    ASSERT_NE(start, frames.end());
    EXPECT_EQ(start->args.value(0), "5");
    // A 24-bit bitmap has 54 bytes of headers. A row of 40 pixels takes 40 * 3 = 120 bytes,
    // already a multiple of 4 and so without padding, and 20 rows make 2400, which gives 2454.
    EXPECT_EQ(start->args.value(1), QByteArray::number(54 + 40 * 3 * 20));
}

TEST_F(ScreenPageTest, BlocksProgressInKbOfWholeBlocks) {
    // The file has 5000 bytes and the last block counts in full. Blocks of 4096 need 2, which is
    // 8192 bytes or 8 KB. Blocks of 1024 need 5 and blocks of 512 need 10, and both come to 5120
    // bytes or 5 KB.
    struct {
        uint32_t packLength;
        int kb; // at the last block, which is also the bar's maximum
    } cases[] = {{4096, 8}, {1024, 5}, {512, 5}};
    ProtocolGen = 1;
    page().Timing.screenStatusSilenceMs = 600000; // cancelled long before
    files.write("fw.img", TestPattern(5000));
    // One choice serves the three rounds, since a cancel leaves the file chosen.
    choose(files.file("fw.img"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packLength);
        printer.setPackLength(c.packLength);
        printer.setScreenStatus(std::vector<QByteArray>{sim::PrinterSim::screenRecord(true, 1, false)});
        dfu().Button4->click();
        ASSERT_TRUE(waitFor([&] { return dfu().pU->isVisibleTo(dfu().grpDownScreenFile); }));
        EXPECT_EQ(dfu().ProgressBar1->maximum(), c.kb);
        EXPECT_EQ(dfu().ProgressBar1->value(), c.kb);
        EXPECT_EQ(dfu().Label6->text(), FillProgressText(lang("ProgressInfo"), c.kb, c.kb));
        dfu().Button4->click();
        // The same button starts and cancels, so the next round may click only after this download
        // has ended.
        ASSERT_TRUE(waitFor([&] { return !page().Running(); }));
    }
}

TEST_F(ScreenPageTest, RefusedStartUnlocksWithItsBox) {
    files.write("fw.img", TestPattern(3000));
    choose(files.file("fw.img"));
    // Queued before the click so that the refusal meets the start of this download.
    printer.pushTransferFault(sim::XferFault::sayNo());
    dfu().Button4->click();
    ASSERT_TRUE(waitFor([&] { return !page().Running(); }));
    EXPECT_FALSE(locked());
    EXPECT_EQ(lastBox(), lang("msgPNR"));
    EXPECT_EQ(dfu().Button4->text(), lang("msgDL"));
}

TEST_F(ScreenPageTest, LogoWithoutIdSendsNothing) {
    entry(1);
    choose(picture("logo.png", 40, 20));
    rec.boxes.clear();
    dfu().Button4->click();
    EXPECT_FALSE(page().Running());
    EXPECT_FALSE(locked());
    EXPECT_EQ(lastBox(), lang("mNID"));
    // The list is not cleared in this test, so it also shows that choosing the picture sends
    // nothing.
    EXPECT_TRUE(printer.frames().empty());
}

TEST_F(ScreenPageTest, LogoDeletion) {
    entry(1);
    dfu().Button5->click();
    EXPECT_EQ(lastBox(), lang("mNID"));
    EXPECT_TRUE(printer.frames().empty());
    dfu().Edit2->setText("5");
    dfu().Button5->click();
    // The deletion is followed through Busy(), not through Running(), which the tests use for
    // downloads.
    ASSERT_TRUE(waitFor([&] { return !page().Busy(); }));
    EXPECT_EQ(lastBox(), lang("msgDS"));
    // The simulator may record the frame a little later than the page reports its result, so the
    // frame is waited for before back() is used.
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(printer.frames().back().word, "lcd_logo_eraser");
    EXPECT_EQ(printer.frames().back().args, QList<QByteArray>{"5"});
}

TEST_F(ScreenPageTest, AutoTestButtonStartsTheScreenDownload) {
    files.write("fw.img", TestPattern(1000));
    choose(files.file("fw.img"));
    dfu().Button42->setText("AutoTest");
    window->firmwarePage->Button42Click();
    window->firmwarePage->Button42Click(); // stops its timer again
    // The second click ended the timer alone; the download that the first one started goes on.
    EXPECT_TRUE(page().Running());
    ASSERT_TRUE(waitFor([&] { return !page().Running(); }));
    EXPECT_TRUE(printer.file("lcd_firmware", "fw.img"));
}

TEST_F(ScreenPageTest, ScreenFileDialogIsRegistered) {
    EXPECT_TRUE(DialogRegistered("Tfrm_Screen"));
}

TEST_F(ScreenPageTest, LanguagePassKeepsTheCancelCaption) {
    files.write("fw.img", TestPattern(1000));
    choose(files.file("fw.img"));
    // With an empty list the printer reports no status, so nothing but the cancel ends this
    // download during the test.
    printer.setScreenStatus(std::vector<QByteArray>{});
    // Silent for ten minutes: the download is still running at the cancel,
    // however long the language pass takes.
    page().Timing.screenStatusSilenceMs = 600000;
    // What the window does at its start is over: the port is free for the download.
    ASSERT_TRUE(waitFor([] { return !PortHolder::instance().held(); }));
    dfu().Button4->click();
    ASSERT_TRUE(page().Running()) << lastBox().toStdString();
    window->ApplyLanguage();
    EXPECT_EQ(dfu().Button4->text(), lang("msgCC"));
    dfu().Button4->click();
    ASSERT_TRUE(waitFor([&] { return !page().Running(); }));
    EXPECT_EQ(dfu().Button4->text(), lang("msgDL"));
}
