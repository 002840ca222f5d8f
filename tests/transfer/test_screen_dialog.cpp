// The screen-file dialog against the simulated printer: its storage figure,
// a display file and a logo sent in blocks of 1024 with the printer's
// reports after them, the logo store's room, a refused start and the logo
// deletion.
#include "WindowExchanges.h"
#include "LangScope.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "TransferFixtures.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "transfer/FormScreen.h"
#include "transfer/ScreenFileFormats.h"
#include "transfer/TransferState.h"

#include "ui_FormScreen.h"

#include <QTest>
#include <QElapsedTimer>
#include <QFileDialog>
#include <gtest/gtest.h>

using sim::Frame;
using sim::PrinterSim;

namespace {

// Runs the real dialog against a simulated printer on a real port, with message boxes and file
// dialogs answered by the recorder. Each test picks an entry and a file through the dialog's own
// controls, clicks, pumps events until the dialog is idle, then compares the last box with the
// frames and files the printer logged. SetUp and TearDown also change process-wide state (the
// printer library, the port string and the free-bytes figure), so whatever one sets the other must
// put back.
class ScreenDialog : public ::testing::Test {
protected:
    LangScope lang; // first: outlives every other member
    void SetUp() override {
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        // The port string is asked for after the start, once the printer has its port, and must be
        // set before the dialog begins to read from it.
        gPortString = printer.portString();
        // A marker unlike the printer's own figure; the first test checks that the dialog leaves
        // it alone.
        gPrinterFreeBytes = 1234;
        rec.allowAll();
        dialog = std::make_unique<Tfrm_Screen>();
        TransferTiming t = FastFirmwareTiming();
        t.screenStartFirstMs = 10;
        t.screenStartIntervalMs = 500; // the reads stop at the answer
        t.dialogStartReads = 4;
        t.blockReadIntervalMs = 400;
        t.dialogEndPauseMs = 10;
        t.screenPollMs = 10;
        t.screenStatusSilenceMs = 10000; // far above the records' pace
        // Set before FormShow, since FormShow already starts the first reads of the printer.
        dialog->Timing = t;
        dialog->FormShow();
        ASSERT_TRUE(settle()); // the storage figures are read on a worker
        // Boxes from opening the dialog are dropped, so that a test sees just the ones it caused.
        rec.boxes.clear();
    }
    void TearDown() override {
        // The dialog goes first, while the port, the library and the printer it may still use
        // exist. The inner block then limits the exchange guard to closing the port.
        dialog.reset();
        {
            const UnnotedExchanges test; // whatever the test left open
            ClosePort();
        }
        PrtLibDestroy();
        gPortString = "USB";
        gPrinterFreeBytes = 0;
        printer.stop();
    }
    Ui::Tfrm_Screen& ui() { return *dialog->form(); }
    void entry(int i) {
        ui().ComboBox1->setCurrentIndex(i);
        // The handler is called directly because setting the index emits no change signal when
        // that entry is already current.
        dialog->ComboBox1Change();
    }
    void choose(const QString& path) {
        // The answer must be registered before the click, as the file dialog opens inside it. The
        // cast is unchecked: the next dialog to open has to be a QFileDialog.
        rec.onDialog([path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        ui().btnSF->click();
    }
    // Until the dialog's job (a download, the figures, a deletion) has ended.
    bool settle() {
        QElapsedTimer clock;
        clock.start();
        // The worker's results arrive through the event loop, so waiting without processing events
        // would not end. After 15 seconds the loop gives up and the result is false.
        while (dialog->Busy() && clock.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !dialog->Busy();
    }
    // Returns whether the dialog became idle, not whether the download succeeded; tests read that
    // from lastBox(). A download refused inside the click leaves nothing to wait for, so the loop
    // ends at once and the result is true.
    bool download() {
        rec.boxes.clear();
        ui().btnDownload->click();
        QElapsedTimer clock;
        clock.start();
        while (dialog->Busy() && clock.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !dialog->Busy();
    }
    std::vector<Frame> textFrames() const {
        std::vector<Frame> out;
        for (const Frame& f : printer.frames())
            if (f.kind == Frame::Kind::Text) out.push_back(f);
        return out;
    }
    // The words of the text frames, in order.
    QList<QByteArray> words() const {
        QList<QByteArray> w;
        for (const Frame& f : textFrames())
            w << f.word;
        return w;
    }
    // With no box this is an empty string, so a comparison fails plainly instead of reading past
    // an empty list.
    QString lastBox() const { return rec.boxes.empty() ? QString() : rec.boxes.back().text; }

    PrinterSim printer{QStringLiteral("SIM-200"), 2, sim::kBare};
    RecordingNotifier rec;
    TempDir dir;
    // Declared last and so destroyed first, before the printer, recorder and directory it works
    // with, even when a failed SetUp skips the usual order.
    std::unique_ptr<Tfrm_Screen> dialog;
};

} // namespace

TEST_F(ScreenDialog, ShowsThePrintersStorageAndKeepsItsFigureToItself) {
    EXPECT_EQ(dialog->FreeBytes(), qint64(printer.freeBytes()));
    EXPECT_TRUE(ui().lblSpace->text().contains(FormatIntText(QString::number(printer.freeBytes()), nullptr)))
        << ui().lblSpace->text().toStdString();
    EXPECT_EQ(gPrinterFreeBytes.load(), 1234);
    EXPECT_EQ(ui().ComboBox1->count(), 2);
    EXPECT_EQ(ui().cmbDFUType->count(), 2);
    EXPECT_TRUE(ui().proDFU->isHidden());
}

TEST_F(ScreenDialog, DisplayResourcesGoInBlocksOf1024ThenTheReportsAreRead) {
    // 2100 bytes make blocks of 1024, 1024 and 52. Every frame still has the full size, so the
    // printer must use the announced 2100 to cut the filling off the last one.
    const QByteArray data = TestPattern(2100);
    dir.write("res.img", data);
    ui().cmbDFUType->setCurrentIndex(1);
    choose(dir.file("res.img"));
    ASSERT_TRUE(ui().btnDownload->isEnabled());
    ASSERT_TRUE(download());
    EXPECT_EQ(lastBox(), CurrentLangText("_DownloadSuccess") + "\r\n");
    EXPECT_EQ(ui().btnDownload->text(), CurrentLangText("FormDownloadFont_btnDownload"));
    // -1 is the resting value of Phase, so the button is ready for another download.
    EXPECT_EQ(dialog->Phase, -1);
    EXPECT_EQ(dialog->Kind, 1);
    const auto f = printer.file("lcd_resources", "res.img");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->bytes, data);
    EXPECT_EQ(f->announced, 2100);
    int blocks = 0;
    for (const Frame& fr : printer.frames())
        if (fr.kind == Frame::Kind::Block) {
            ++blocks;
            // 12 bytes of framing surround the 1024 of content.
            EXPECT_EQ(fr.bytes.size(), 1024 + 12);
        }
    EXPECT_EQ(blocks, 3);
    // The end command, then the storage figure is read again.
    EXPECT_EQ(words().mid(words().size() - 3),
              (QList<QByteArray>{"lcd_resources", "use_capacity", "remain_capacity"}));
}

TEST_F(ScreenDialog, LogoIsSentInThePrintersOwnPictureFormat) {
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 255));
    // Half-transparent blue. Its colour still goes out as full blue, 001F; the transparency shows
    // only in the flag byte.
    img.setPixel(1, 0, qRgba(0, 0, 255, 128));
    img.save(dir.file("logo.png"));
    entry(1);
    ui().Edit2->setText("5");
    choose(dir.file("logo.png"));
    ASSERT_TRUE(download());
    EXPECT_EQ(lastBox(), CurrentLangText("_DownloadSuccess") + "\r\n");
    const auto f = printer.file("lcd_logo", "5");
    ASSERT_TRUE(f);
    // 8 bytes, 16 zeros, the transparency flag at byte 24 and 7 zeros make the 32-byte head. The
    // dots follow low byte first: red F800 as 00F8, blue 001F as 1F00.
    const QByteArray want = QByteArray::fromHex("0200010004001000") + QByteArray(16, '\0') + char(1) +
                            QByteArray(7, '\0') + QByteArray::fromHex("00F81F00");
    EXPECT_EQ(f->bytes.toHex(), want.toHex());
    EXPECT_TRUE(words().contains("update_lcd_logo"));
}

TEST_F(ScreenDialog, LogoComesFromTheFileNamedAtTheStart) {
    QImage img(2, 1, QImage::Format_RGB888);
    img.fill(Qt::red);
    img.save(dir.file("a.png"));
    entry(1);
    ui().Edit2->setText("5");
    choose(dir.file("a.png"));
    ASSERT_TRUE(ui().btnDownload->isEnabled());
    // A display file chosen under the other entry, then back to the logo:
    // that file is no picture, so nothing goes out (not the earlier logo).
    entry(0);
    dir.write("fw.img", TestPattern(500));
    choose(dir.file("fw.img"));
    entry(1);
    // Cleared after the files are chosen, so that anything in the log would come from the download
    // itself.
    printer.clearFrames();
    ASSERT_TRUE(download());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(lastBox(), gErrTexts.E_IC);
    EXPECT_TRUE(printer.frames().empty());
    EXPECT_FALSE(printer.file("lcd_logo", "5"));
    EXPECT_EQ(ui().btnDownload->text(), CurrentLangText("msgDL"));
}

TEST_F(ScreenDialog, LogoTooLargeForTheLogoStoreSendsNothing) {
    QImage img(320, 240, QImage::Format_RGB888);
    img.fill(Qt::red);
    img.save(dir.file("big.png"));
    // One byte less than the logo needs: 153600 bytes of dots and 32 of head against a room of
    // 153631.
    printer.setLogoCapacity(320 * 240 * 2 + 32 - 1);
    entry(1);
    ui().Edit2->setText("2");
    choose(dir.file("big.png"));
    // Choosing the file does not check the room. That happens at the download, where the capacity
    // question is the single text frame sent.
    ASSERT_TRUE(ui().btnDownload->isEnabled());
    printer.clearFrames();
    ASSERT_TRUE(download());
    EXPECT_EQ(lastBox(), CurrentLangText("mNoSP"));
    ASSERT_EQ(textFrames().size(), 1u);
    EXPECT_EQ(textFrames().front().word, "lcd_logo_capacity");
    EXPECT_EQ(ui().btnDownload->text(), CurrentLangText("msgDL"));
}

TEST_F(ScreenDialog, RefusedStartAndMissingIdLeaveItIdle) {
    dir.write("fw.img", TestPattern(500));
    choose(dir.file("fw.img"));
    // The refusal is queued ahead of the click and meets the start of this download.
    printer.pushTransferFault(sim::XferFault::sayNo());
    ASSERT_TRUE(download());
    EXPECT_EQ(lastBox(), CurrentLangText("msgPNR"));
    EXPECT_EQ(ui().btnDownload->text(), CurrentLangText("msgDL"));
    entry(1);
    ui().Edit2->clear();
    printer.clearFrames();
    ASSERT_TRUE(download());
    EXPECT_EQ(lastBox(), CurrentLangText("mNID"));
    // A missing id is found before anything is sent, so not even the capacity question reaches the
    // printer.
    EXPECT_TRUE(printer.frames().empty());
}

TEST_F(ScreenDialog, CancelAndCloseEndTheDownload) {
    // The first record is the total, 7, and no other follows. The download stays in its report
    // phase, well inside the 10 second silence limit, and can be cancelled there.
    printer.setScreenStatus(std::vector<QByteArray>{PrinterSim::screenRecord(false, 7, false)});
    dir.write("fw.img", TestPattern(500));
    choose(dir.file("fw.img"));
    ui().btnDownload->click();
    QElapsedTimer clock;
    clock.start();
    // Phase returns to -1 while the download is still running. From then on a click on the same
    // button means cancel, so clicking earlier would test something else.
    while (dialog->Phase != -1 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(dialog->Phase, -1);
    rec.boxes.clear();
    ui().btnDownload->click(); // shows the cancel caption: cancels
    // The window does not wait: the download ends at its next step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Running(); }, 20000));
    EXPECT_EQ(ui().btnDownload->text(), CurrentLangText("msgDL"));
    EXPECT_TRUE(rec.boxes.empty());
    // Closing during a download ends it too.
    ui().btnDownload->click();
    // True straight after the click, with no events processed in between, so the close below does
    // meet a running download.
    EXPECT_TRUE(dialog->Running());
    dialog->close();
    // close() does not wait for the worker. The test must, or TearDown would destroy the dialog in
    // the middle of a job.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Running(); }, 20000));
}

TEST_F(ScreenDialog, LogoDeletion) {
    entry(1);
    printer.clearFrames();
    ui().Button1->click();
    EXPECT_EQ(lastBox(), CurrentLangText("mNID"));
    EXPECT_TRUE(printer.frames().empty());
    // The blanks are there to be trimmed: the printer must receive 3 alone.
    ui().Edit2->setText(" 3 ");
    printer.clearFrames();
    ui().Button1->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastBox(), CurrentLangText("msgDS"));
    // The job can end before the printer has logged the command, so the log is waited for before
    // its last frame is read.
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(printer.frames().back().word, "lcd_logo_eraser");
    EXPECT_EQ(printer.frames().back().args, QList<QByteArray>{"3"});
}
