// The window stays live while the transfer pages talk to the printer: the
// printer-language picture goes out on a worker in pieces and stops at a
// cancel; the waits of the automatic-template and font deletes run while the
// window handles its events; the progress of a transfer of thousands of
// blocks reaches the window coalesced; and no download starts while another
// job holds the port.
#include "FontLibFixture.h"
#include "ShortTiming.h"
#include "TransferFixtures.h"
#include "TransferPageForms.h"
#include "tools/ToolFixture.h"

#include "app/DplControlCodes.h"
#include "app/PictureConvert.h"
#include "app/ProtocolGeneration.h"
#include "core/ProgressGate.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "transfer/DownloadPages.h"
#include "transfer/FilesPage.h"
#include "transfer/FrameDownAutoTempFile.h"
#include "transfer/FrameDownFonts.h"
#include "transfer/FrameProgressInfo.h"
#include "transfer/LanguageDownload.h"
#include "transfer/TransferWorker.h"
#include "transfer/uDownFontLibType1Thread.h"

#include "ui_FrameDownAutoTempFile.h"
#include "ui_FrameDownFonts.h"

#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Counts the window's timer ticks that come while `busy` holds: the window's
// thread runs its events during the job instead of waiting in it.
class LiveWindow {
public:
    // Ticks arrive through the event loop, so a thread blocked in a job adds none. The condition
    // is evaluated on the window's thread at each tick, and whatever it captures by reference has
    // to be declared before this object, so that it outlives the timer.
    explicit LiveWindow(std::function<bool()> busy) : m_busy(std::move(busy)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_busy()) ++ticksWhileBusy;
        });
        m_timer.start(5);
    }
    int ticksWhileBusy = 0;

private:
    std::function<bool()> m_busy;
    QTimer m_timer;
};

// A job can report that it is no longer running while its worker still holds the port. Tests
// therefore wait for this as well before they count bytes or start the next job.
bool portFree() {
    return !PortHolder::instance().held();
}

} // namespace

class WindowJobs : public ToolFixture, protected TransferPageForms {
protected:
    // A fatal failure in the base SetUp returns from that function alone, hence the check before
    // going on. The page pointers are then still null, which TearDown allows for.
    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        ProtocolGen = printer.generation();
        buildForms();
        // The pages are created with root as their parent and are not deleted one by one; the
        // download pages also work on the files page by reference, so both have to live equally
        // long.
        filesPage = new FilesPage(ctx, root.get());
        pages = new DownloadPages(ctx, *filesPage, root.get());
        pages->Timing = shortTiming();
        pages->FontPieceMs = 5;
        files.cmbFileType->addItems({"Picture", "Template", "Automatic template"});
        files.cmbFileType->setCurrentIndex(1);
        font.cmbFontID->addItems({filesPage->FontMemRamText(), filesPage->FontMemFlashText()});
        font.cmbFontID->setCurrentIndex(1);
        // The control codes are state shared by the whole program. They are emptied so that a test
        // does not depend on what ran before, and TearDown puts the saved copy back.
        savedCodes = DplControlCodes();
        DplControlCodes() = {};
        gPrinterFreeBytes = 0;
        // Boxes are let through here without being announced one by one; the tests look at
        // rec.boxes afterwards to see which came.
        rec.allowAll();
    }
    void TearDown() override {
        // The job is stopped before root goes, because a running transfer still refers to the
        // pages and their controls.
        if (pages) pages->Stop();
        DplControlCodes() = savedCodes;
        root.reset();
        gPrinterFreeBytes = 0;
        ToolFixture::TearDown();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file is
    // flushed and closed when f leaves scope, so the content is complete by the time the caller
    // has the path.
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString picture(const QString& name, int w, int h) const {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        // One black dot in each row, moving along a diagonal and wrapping at the width, makes rows
        // differ from their neighbours, so bytes that are lost or shifted change the raster.
        for (int y = 0; y < h; ++y)
            img.setPixel(y % w, y, qRgb(0, 0, 0));
        const QString path = dir.file(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // Expected texts come from the language file in use, so the checks do not depend on one
    // language's wording.
    QString t(const char* key) const { return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key)); }
    // Keeps the text commands in the order in which the printer got them, as verb and word, for
    // example "do delete". Frames of other kinds are left out, so file data does not disturb the
    // counts.
    QStringList textWords() const {
        QStringList w;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text) w << QString::fromLatin1(f.verb + " " + f.word);
        return w;
    }

    TempDir dir;
    FilesPage* filesPage = nullptr;
    DownloadPages* pages = nullptr;
    TDplControlCodes savedCodes;
};

// ---------------------------------------------------------------- the picture in the printer's language

TEST_F(WindowJobs, PrinterLanguagePictureGoesOutInPiecesWithProgressAndStopsAtACancel) {
    gMaxImageWidthDots = 864;
    useModel(FirstModel(
        [](const QString& m) { return InRole("ImageZplModels", m) && !InRole("ImageGrfExemptModels", m); }));
    gPrinterLanguage = QStringLiteral("zpl");
    files.cmbFileType->setCurrentIndex(0);
    files.txtFilePath->setText(picture("photo.png", 400, 200));
    // A piece, then a long pause: the cancel comes while the worker waits to send the second.
    constexpr int kPiece = 1024;
    pages->PicturePieceBytes = kPiece;
    pages->PicturePiecePauseMs = 30000;
    printer.setDiscard(true);

    LiveWindow live([&] { return pages->Running(); });
    files.btnDLFile->click();
    ASSERT_TRUE(pages->Running());
    EXPECT_EQ(files.btnDLFile->text(), t("msgCC"));
    // The window hears of the first piece while the transfer runs.
    ASSERT_TRUE(pump([&] { return files.ProgressBar2->value() >= 1; }))
        << files.ProgressBar2->value() << "/" << files.ProgressBar2->maximum() << " running "
        << pages->Running() << " " << boxTexts().join("|").toStdString() << " discarded "
        << printer.discardedBytes();
    EXPECT_FALSE(files.ProgressBar2->isHidden());
    // The picture has 400 / 8 = 50 bytes a row and 200 rows, so 10000 bytes or 20000 hex digits.
    // In pieces of 1024 that is about 20, well above the 10 asked for.
    EXPECT_GT(files.ProgressBar2->maximum(), 10) << "the command goes in many pieces";
    // Taken before the cancel, as the bar counts the pieces sent. With 1 seen, the printer may
    // have received between 1024 and 2048 bytes: the piece reported and at most one more in
    // flight.
    const int seen = files.ProgressBar2->value();
    EXPECT_GT(live.ticksWhileBusy, 0);

    files.btnDLFile->click(); // the running button cancels
    EXPECT_FALSE(pages->Running());
    EXPECT_EQ(files.btnDLFile->text(), t("msgDL"));
    // The page counts as stopped right after the click, but the worker gives the port back a
    // little later, so events have to run until it does.
    ASSERT_TRUE(pump(portFree));
    // Only what the worker had sent went out: the piece in flight at most, no
    // listing after it; the one box says how much went, under which name.
    ASSERT_TRUE(pump([&] { return printer.discardedBytes() >= uint64_t(seen * kPiece); }));
    EXPECT_LE(printer.discardedBytes(), uint64_t((seen + 1) * kPiece));
    EXPECT_TRUE(files.ProgressBar2->isHidden());
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
    ASSERT_EQ(rec.boxes.size(), 1u) << boxTexts().join("|").toStdString();
    const QString stopped = t("Lang_Xfer_Stopped");
    // The text up to {0} is compared, then the number itself, then a space, so that 1024 would not
    // also match a longer number such as 10240.
    EXPECT_TRUE(rec.boxes[0].text.startsWith(stopped.left(stopped.indexOf("{0}")) +
                                             QString::number(printer.discardedBytes()) + " "))
        << rec.boxes[0].text.toStdString();
    EXPECT_TRUE(rec.boxes[0].text.contains("\"PHOTO.GRF\"")) << rec.boxes[0].text.toStdString();
}

TEST_F(WindowJobs, PrinterLanguagePictureInPiecesIsTheOneCommandAndIsListed) {
    gMaxImageWidthDots = 864;
    useModel(FirstModel(
        [](const QString& m) { return InRole("ImageZplModels", m) && !InRole("ImageGrfExemptModels", m); }));
    gPrinterLanguage = QStringLiteral("zpl");
    files.cmbFileType->setCurrentIndex(0);
    const QString png = picture("photo.png", 200, 100);
    files.txtFilePath->setText(png);
    pages->PicturePieceBytes = 100; // a raster of 2500 bytes goes as 5000 hex digits: many pieces
    // The values are gathered as they change, because the bar is hidden and may be reset once the
    // transfer is over; the last one gathered is compared with the maximum.
    QList<int> positions;
    QObject::connect(files.ProgressBar2, &QProgressBar::valueChanged, [&](int v) { positions << v; });
    files.btnDLFile->click();
    ASSERT_TRUE(pump([&] { return !pages->Running() && portFree(); }, 15000));
    EXPECT_EQ(boxTexts(), QStringList{t("_DownloadSuccess")});
    const QString bmp = dir.file("cbt.bmp");
    // The expected dots are made by the same steps, PNG to BMP at scale 1 and then to a raster, so
    // rounding or thresholds in the conversion cannot cause a difference.
    ASSERT_TRUE(ConvertImageToBmp(png, bmp, 1.0f));
    QByteArray dots = RasterOf(QImage(bmp)).bytes;
    // The stored graphic has the opposite polarity to the raster, so each byte is inverted before
    // the comparison: 0x7F becomes 0x80.
    for (char& c : dots)
        c = char(~uchar(c));
    const auto stored = printer.file("bitmaps", "PHOTO.GRF");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, dots) << "the pieces make the command as one write made it";
    EXPECT_TRUE(files.lsbImage->count() > 0);
    ASSERT_FALSE(positions.isEmpty());
    EXPECT_EQ(positions.back(), files.ProgressBar2->maximum()) << "the last figure is the whole command";
}

// ---------------------------------------------------------------- deletes that wait for an answer

TEST_F(WindowJobs, AutomaticTemplateDeleteWaitsForItsOkWhileTheWindowRunsAndCancels) {
    const QString keyed = ModelCatalog::instance().constant(QStringLiteral("TypedAutoTemp"));
    // Makes sure that the chosen model takes the kind of delete that waits for an answer; with
    // another model the test would pass through a different path and prove nothing.
    ASSERT_TRUE(FtnIsSupportedByModel(FTNNo_AutoTemp_DelRetType1, keyed));
    useModel(keyed);
    auto frame = std::make_unique<TfraDownAutoTempFile>();
    frame->OkWaitMs = 30000; // a printer that never says "OK": only the cancel ends the wait
    frame->PassPauseMs = 5;
    frame->ui->lsbAutoTmp->addItem("A.prn");
    frame->ui->lsbAutoTmp->setCurrentRow(0);
    // The fault is bound to the word "delete", so the printer stays silent on that command and the
    // wait for its "OK" is what the test gets to see.
    printer.setWordFault("delete", sim::Fault::silence());

    // Running alone would also cover the time before the command goes out. Together with this
    // condition, the ticks counted fall within the wait for the answer.
    auto deleteSent = [&] { return textWords().contains("do delete"); };
    LiveWindow live([&] { return frame->Running() && deleteSent(); });
    frame->ui->btnDeleteAutoTmp->click();
    ASSERT_TRUE(frame->Running());
    // The window runs its events while the job waits for the printer's answer.
    ASSERT_TRUE(pump([&] { return live.ticksWhileBusy >= 3; }));
    EXPECT_EQ(frame->ui->btnDeleteAutoTmp->text(), t("_Cancel"));
    EXPECT_FALSE(frame->ui->btnGetAutoTmp->isEnabled()) << "the other starters wait";
    frame->ui->btnDeleteAutoTmp->click(); // the button that started it cancels
    ASSERT_TRUE(pump([&] { return !frame->Running(); }));
    EXPECT_EQ(frame->ui->btnDeleteAutoTmp->text(), t("btnDeleteAutoTmp"));
    EXPECT_EQ(frame->ui->lsbAutoTmp->count(), 1) << "not confirmed: the entry stays";
    EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(pump(portFree));
    EXPECT_TRUE(frame->ui->btnGetAutoTmp->isEnabled());
}

TEST_F(WindowJobs, FontDeletesWaitForTheirAnswerWhileTheWindowRuns) {
    auto frame = std::make_unique<TfraDownFonts>();
    frame->DeleteWaitMs = 30000;
    frame->AfterDeleteMs = 0;
    // Two rows, so that a delete of the whole list has a second command left to send when the
    // cancel comes during the first one's wait.
    for (const char* n : {"A.TTF", "B.TTF"})
        frame->ui->lvFonts->addTopLevelItem(new QTreeWidgetItem(QStringList{t("cmbLakeBoart2"), n}));
    printer.setWordFault("delete", sim::Fault::silence());

    auto deleteSent = [&] { return textWords().contains("do delete"); };
    LiveWindow live([&] { return frame->Running() && deleteSent(); });
    frame->ui->btnDeleteAllFont->click();
    ASSERT_TRUE(frame->Running());
    ASSERT_TRUE(pump([&] { return live.ticksWhileBusy >= 3; }));
    frame->ui->btnDeleteAllFont->click(); // cancels within the answer's wait
    ASSERT_TRUE(pump([&] { return !frame->Running(); }));
    // The cancel has to end the loop over the rows as well as the wait; if it ended just the wait,
    // a second "do delete" would be here.
    EXPECT_EQ(textWords().count("do delete"), 1) << "the cancel came before the second delete";
    EXPECT_EQ(frame->ui->lvFonts->topLevelItemCount(), 2);
    EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join("|").toStdString();

    // Answered: the row leaves once the printer said "OK", and the window ran meanwhile.
    printer.clearFaults();
    // The row shows B.TTF, while the printer keeps the font as E_B.TTF. The delete has to add the
    // prefix that belongs to the row's first column, which the last check of this test confirms.
    printer.storeFile("fonts", "E_B.TTF", QByteArray(10, 'b'));
    frame->DeleteWaitMs = 200;
    frame->ui->lvFonts->setCurrentItem(frame->ui->lvFonts->topLevelItem(1));
    // A counter of its own, since the first one already holds the ticks of the cancelled run and
    // would satisfy the check without any new one.
    LiveWindow answered([&] { return frame->Running(); });
    frame->ui->btnDeleteCurFont->click();
    ASSERT_TRUE(pump([&] { return !frame->Running(); }));
    EXPECT_GT(answered.ticksWhileBusy, 0);
    EXPECT_EQ(frame->ui->lvFonts->topLevelItemCount(), 1);
    EXPECT_FALSE(printer.file("fonts", "E_B.TTF").has_value());
}

// ---------------------------------------------------------------- coalesced progress

TEST_F(WindowJobs, ProgressOfThousandsOfBlocksReachesTheWindowCoalescedWithTheLastFigure) {
    constexpr int kBlocks = 2000;
    // Exactly 2000 * 1024 = 2048000 bytes, so the last block is full and the final report must
    // read 2000 blocks.
    const QByteArray data = TestPattern(kBlocks * 1024);
    struct Run {
        bool blockWindow; // the window is busy elsewhere until the printer has every block
    };
    for (const Run r : {Run{true}, Run{false}}) {
        SCOPED_TRACE(r.blockWindow ? "window busy while the blocks go" : "window free");
        TransferWorker w;
        TransferJob job;
        job.state.gXferData.SetBytes(data);
        job.state.gXferFileName = "MANY.PRN";
        job.state.gXferBlockSize = 1024;
        job.opening = TransferJob::Opening::DownloadStart;
        job.kindWord = CmdWord("labels");
        job.downloadName = "MANY.PRN";
        job.finishWait = false;
        job.timing = shortTiming();
        job.texts.success = "done";
        QList<qint64> bytes;
        QList<int> blocks;
        int texts = 0;
        bool ended = false;
        QObject::connect(&w, &TransferWorker::progress, [&](qint64 b, qint64, int, double, int n) {
            bytes << b;
            blocks << n;
        });
        QObject::connect(&w, &TransferWorker::text, [&](const QString&) { ++texts; });
        QObject::connect(&w, &TransferWorker::finished, [&](TransferOutcome o, const QString&) {
            EXPECT_EQ(o, TransferOutcome::Succeeded);
            ended = true;
        });
        printer.clearFrames();
        // The records are counted from here, because those of the first run may still be in the
        // list when the second one starts.
        const size_t before = printer.dataRecords().size();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(w.Start(std::move(job)));
        if (r.blockWindow) {
            // No event runs until the printer has taken every block.
            QElapsedTimer bound;
            bound.start();
            // Sleeping without running events is deliberate: the worker sends its 2000 blocks
            // while the window takes no report, which is where reports handed over one for one
            // would pile up.
            while (printer.dataRecords().size() < before + kBlocks && bound.elapsed() < 60000)
                QThread::msleep(2);
            ASSERT_EQ(printer.dataRecords().size(), before + kBlocks);
        }
        ASSERT_TRUE(pump([&] { return ended; }, 60000));
        const qint64 elapsed = clock.elapsed();
        ASSERT_FALSE(bytes.isEmpty());
        // Coalescing may drop figures in between but not the last, or the window would stay short
        // of the full size after a successful transfer.
        EXPECT_EQ(bytes.back(), data.size()) << "the last report is the final figure";
        EXPECT_EQ(blocks.back(), kBlocks);
        EXPECT_EQ(texts, int(bytes.size())) << "the block text comes with each report";
        // The list built here is what a report for each block would give, 1 to 2000; the blocks
        // received are compared with it, and may leave some out.
        EXPECT_TRUE(CoalescedFrom(blocks, [] {
            QList<int> all;
            for (int i = 1; i <= kBlocks; ++i)
                all << i;
            return all;
        }()));
        if (r.blockWindow) {
            EXPECT_LE(bytes.size(), 2) << "one report waiting, the last one at the end";
        }
        // At most one report an interval, one at the start and the last at the end.
        EXPECT_LE(bytes.size(), 2 + elapsed / ProgressGate::kIntervalMs) << elapsed << " ms";
        // The bound above grows with the running time, so on a slow machine it could exceed the
        // number of blocks. This one still demands fewer reports than blocks.
        EXPECT_LT(bytes.size(), kBlocks);
    }
}

class FontLibraryProgress : public FontLibTestBase {};

TEST_F(FontLibraryProgress, PacketsReachTheWindowCoalescedAndEveryProtocolLineArrives) {
    constexpr int kPackets = 1500;
    // 100 bytes short of 1500 full packets: the last one carries 3996 bytes, and the count still
    // comes to 1500 by rounding up.
    const QString path = file("lib.bin", RandomBytes(kPackets * 4096 - 100));
    TDownFontLibType1Thread t;
    t.FileName = path;
    t.Device = &dev;
    QList<int> positions;
    int appends = 0;
    bool ended = false;
    QObject::connect(&t, &TDownFontLibType1Thread::ReportProgress, &t, [&](int p) { positions << p; });
    QObject::connect(&t, &TDownFontLibType1Thread::ReportOperation, &t,
                     [&](const QString& n, const QString&) {
                         // Operations are told apart by name, and a default-constructed info
                         // object supplies the name of the append. Other operations are ignored,
                         // so the count stays one for each packet.
                         if (n == TDownFontLibType1OpInfo{}.MemoAppend) ++appends;
                     });
    QObject::connect(&t, &TDownFontLibType1Thread::Terminated, &t, [&] { ended = true; });
    QElapsedTimer clock;
    clock.start();
    t.Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 120000));
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(t.Succeeded());
    EXPECT_EQ(int(fontLibRecords().size()), kPackets);
    ASSERT_FALSE(positions.isEmpty());
    // Positions count from 0, so the last of 1500 packets is reported as 1499.
    EXPECT_EQ(positions.back(), kPackets - 1) << "the last report is the last packet";
    EXPECT_LE(positions.size(), 6 + elapsed / ProgressGate::kIntervalMs) << elapsed << " ms";
    EXPECT_LT(positions.size(), kPackets);
    // The memo's appends are handed over in batches, none lost: one for each packet's answer.
    EXPECT_EQ(appends, kPackets);
}

// ---------------------------------------------------------------- one job at a time

TEST_F(WindowJobs, NoDownloadStartsWhileAnotherJobHoldsThePortAndTheStartersComeBack) {
    useModel(FirstModel([](const QString& m) { return !InRole("PictureLanguage", m); }));
    const QByteArray bytes = TestPattern(1500);
    // Each page gets a file that exists and can be read, so that the busy port is the one reason
    // left for a refusal and the box can be compared exactly.
    files.txtFilePath->setText(file("Label1.prn", bytes));
    font.txtFilePath_F->setText(file("arial.ttf", bytes));
    pdf.txtFilePath_PDF->setText(file("doc.pdf", bytes));
    csv.txtFilePath_CSV->setText(file("t.csv", bytes));
    rfid.txtFilePath_RFID->setText(file("r.bin", bytes));
    auto autoFrame = std::make_unique<TfraDownAutoTempFile>();
    autoFrame->ui->txtFilePath->setText(file("auto.prn", bytes));
    auto fontFrame = std::make_unique<TfraDownFonts>();
    fontFrame->ui->txtFilePath_F->setText(file("Sans.ttf", bytes));

    struct Starter {
        const char* what;
        QAbstractButton* button;
        std::function<void()> start; // the handler, as a click that came before the window greyed
    };
    const Starter starters[] = {
        {"template", files.btnDLFile, [&] { pages->btnDLFileClick(files.btnDLFile); }},
        {"font", font.btnDLFont, [&] { pages->btnDLFontClick(); }},
        {"PDF", pdf.btnDLPDF, [&] { pages->btnDLPDFClick(); }},
        {"CSV", csv.btnDowmloadCSV, [&] { pages->btnDowmloadCSVClick(); }},
        {"RFID", rfid.btnDLRFID, [&] { pages->btnDLRFIDClick(); }},
        {"automatic template", autoFrame->ui->btnDLFile, [&] { autoFrame->btnDLFileClick(); }},
        {"font frame", fontFrame->ui->btnDLFont, [&] { fontFrame->btnDLFontClick(); }},
    };
    // The holder is known by the address of this variable, not by its value, so the same address
    // has to be given back below.
    const int other = 0;
    ASSERT_TRUE(PortHolder::instance().take(&other));
    const int connections = printer.connectionsAccepted();
    for (const Starter& s : starters) {
        SCOPED_TRACE(s.what);
        EXPECT_FALSE(s.button->isEnabled()) << "greyed while the port is held";
        rec.boxes.clear();
        // The handler is called directly because click() does nothing on a disabled button. The
        // refusal therefore has to come from the handler itself and not just from the greyed
        // control.
        s.start();
        EXPECT_EQ(boxTexts(), QStringList{t("Lang_Tool_PortBusy")});
        EXPECT_FALSE(pages->Running());
        EXPECT_FALSE(autoFrame->Running());
        EXPECT_FALSE(fontFrame->Running());
    }
    // No events are run between this and the check of the buttons, so giving the port back has to
    // enable them at once.
    PortHolder::instance().give(&other);
    EXPECT_EQ(printer.connectionsAccepted(), connections) << "nothing reached the printer";
    EXPECT_TRUE(printer.frames().empty());
    for (const Starter& s : starters)
        EXPECT_TRUE(s.button->isEnabled()) << s.what;

    // Free again: the download goes.
    rec.boxes.clear();
    // The same starter that was refused above now runs to the end, so the refusal has left nothing
    // behind. The file r.bin arrives under the upper-case name R.BIN.
    rfid.btnDLRFID->click();
    ASSERT_TRUE(pump([&] { return !pages->Running() && portFree(); }, 15000));
    EXPECT_EQ(boxTexts(), QStringList{t("_DownloadSuccess")});
    EXPECT_TRUE(printer.file("rfid_firmware", "R.BIN").has_value());
}

// ---------------------------------------------------------------- the protocol memo in batches

TEST(ProgressMemoBatch, ABatchLeavesWhatLineByLineWould) {
    // Exactly 100 characters, the length at which appended dots move on to a new line, so that the
    // batch is tried right at the limit.
    const QString line100(100, 'x');
    const struct {
        const char* what;
        QString start;                   // lines already in the memo, added one by one
        QList<QPair<bool, QString>> ops; // true: append, false: a line of its own
    } cases[] = {
        {"dots on a short line", "begin", {{true, "."}, {true, "."}, {true, "."}}},
        {"dots past 100 characters start a line", line100, {{true, "."}, {true, "."}, {true, "."}}},
        {"a line between dots", "a", {{true, "."}, {false, "not received"}, {true, "."}}},
        {"an empty memo", "", {{false, "first"}, {true, "."}, {false, "second"}}},
        {"an empty first line", "", {{false, ""}, {false, "x"}, {true, "."}}},
        {"hundreds of dots", "go", QList<QPair<bool, QString>>(350, {true, "."})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both memos get the same first line. An empty start adds no line at all, which is not the
        // same as the case whose first operation adds an empty line.
        TfraProgressInfo byOne, batch;
        for (TfraProgressInfo* m : {&byOne, &batch})
            if (!c.start.isEmpty()) m->AddLine(c.start);
        for (const auto& [append, text] : c.ops) {
            if (append)
                byOne.Append(text);
            else
                byOne.AddLine(text);
        }
        // The same operations in one call. Whole line lists are compared, so a break at the wrong
        // place is found as well as a lost dot; with 350 dots after "go" the batch has to break
        // several times.
        batch.Apply(c.ops);
        EXPECT_EQ(batch.Lines(), byOne.Lines());
    }
}
