// The five download pages against the printer simulator: names in the start
// and the announcement, what the printer stores, the printer-language
// pictures and the DPL font stream, the failures, one transfer at a time,
// the choosers and the PDF store.
#include "ShortTiming.h"
#include "TransferPageForms.h"
#include "tools/ToolFixture.h"

#include "EventWait.h"
#include "app/DplControlCodes.h"
#include "app/PictureConvert.h"
#include "app/ProtocolGeneration.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "transfer/DownloadPages.h"
#include "transfer/FilesPage.h"
#include "transfer/LanguageDownload.h"
#include "transfer/TransferState.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Byte i is (7i + 1) mod 256: 1, 8, 15 and so on. As 7 is odd, the 256 values all occur before the
// row starts again, zero and control bytes among them, so a transfer that treats its data as text
// would show. The same size gives the same bytes, which lets a test call it again for the expected
// content.
QByteArray pattern(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 1) & 0xFF);
    return b;
}

// A model that takes every file through the block transfer.
QString plainModel() {
    // One matching role is enough to rule a model out, because each of them may switch a download
    // to another name, packet size or printer-language path.
    return FirstModel([](const QString& m) {
        for (const char* r : {"PictureLanguage", "ImageZplModels", "ImageDplModels", "ImageEplModels",
                              "ImageTsplModels", "ImageTsplGen1Models", "FontDplModels", "DplFont",
                              "TemplateNoZplSuffixGen1Models", "ThreeModel", "PacketSizeA", "PacketSizeB",
                              "PacketSizeC", "PacketSizeD", "PacketSizeE", "PacketSizeF"})
            if (InRole(r, m)) return false;
        return true;
    });
}

} // namespace

// Fixture for the page tests. The bases supply the simulated printer, the recorder of message
// boxes and the page widgets; SetUp() puts a FilesPage and a DownloadPages on top of them. A test
// fills in a widget, presses its button and then compares three views of the same transfer: the
// frames the simulator received, the file it stored and the box the user saw.
class DownloadPagesTest : public ToolFixture, protected TransferPageForms {
protected:
    explicit DownloadPagesTest(int generation = 2) : ToolFixture(generation) {}

    void SetUp() override {
        ToolFixture::SetUp();
        // A fatal failure in the base's SetUp() only returns from that function, so it has to be
        // asked for here before the fixture is used further.
        if (HasFatalFailure()) return;
        // The global generation has to match the simulator's before the pages are created and talk
        // to it.
        ProtocolGen = printer.generation();
        buildForms();
        // DownloadPages takes a reference to this page, so it is created first.
        filesPage = new FilesPage(ctx, root.get());
        pages = new DownloadPages(ctx, *filesPage, root.get());
        pages->Timing = shortTiming();
        pages->FontPieceMs = 5;
        // Tests choose the type by index: 0 picture, 1 template, 2 automatic template.
        files.cmbFileType->addItems({"Picture", "Template", "Automatic template"});
        files.cmbFileType->setCurrentIndex(1);
        // The index is used by the tests here as well: 0 is RAM, 1 is flash.
        font.cmbFontID->addItems({filesPage->FontMemRamText(), filesPage->FontMemFlashText()});
        font.cmbFontID->setCurrentIndex(1);
        // The control codes are shared by the whole process. They are saved and set to their
        // defaults here, and TearDown() writes them back so that no later test inherits them.
        savedCodes = DplControlCodes();
        DplControlCodes() = {};
        // Block transfer is the starting point; a test of a printer-language path calls useModel()
        // again with its own model.
        useModel(plainModel());
        gPrinterFreeBytes = 0;
        rec.allowAll();
    }
    void TearDown() override {
        // A transfer still running uses the widgets and the port, so it is stopped before root is
        // reset and the base is torn down.
        pages->Stop();
        DplControlCodes() = savedCodes;
        root.reset();
        gPrinterFreeBytes = 0;
        ToolFixture::TearDown();
    }

    // Writes the bytes under the temporary directory and returns the full path; an earlier file of
    // that name is overwritten. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value. The QFile closes, and so flushes, when it goes out of scope,
    // before a page can read the file.
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Draws one black dot per row on white, at x = y mod w, so in a picture 40 wide row 5 has its
    // dot at x = 5. As neighbouring rows differ, a picture that is flipped or shifted does not
    // compare equal. QImage picks the file format from the suffix of the name.
    QString picture(const QString& name, int w, int h) const {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int y = 0; y < h; ++y)
            img.setPixel(y % w, y, qRgb(0, 0, 0));
        const QString path = dir.file(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // Presses the button and waits until the transfer and the jobs after it
    // have ended (their boxes are shown before the port is free again).
    void press(QAbstractButton* b) {
        // Both conditions are needed: when Running() turns false, the refresh of the lists may
        // still hold the port, and a following press would meet a busy one. A click that is
        // refused on the spot leaves both true and needs no wait.
        b->click();
        EXPECT_TRUE(pump([&] { return !pages->Running() && !PortHolder::instance().held(); }, 15000));
    }
    // Returns an empty string when no box came, so a comparison fails with a readable message
    // instead of reading the back of an empty list.
    QString lastBox() const { return rec.boxes.empty() ? QString() : rec.boxes.back().text; }
    // After a cancel: the worker has left and given the port back.
    bool portFree() {
        return pump([&] { return !pages->Running() && !PortHolder::instance().held(); });
    }
    // Looks the text up in the language file in use, so the expectations follow the interface
    // language instead of fixing its wording.
    QString t(const char* key) const { return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key)); }
    // The "do download" frames: kind and name.
    QStringList starts() const {
        // Keeps the order of arrival. A frame with the arguments "bitmaps" and "LOGO.BMP" becomes
        // "bitmaps LOGO.BMP"; a download frame with another number of arguments is passed over.
        QStringList s;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text && f.verb == "do" && f.word == "download" &&
                f.args.size() == 2)
                s << QString::fromLatin1(f.args[0] + " " + f.args[1]);
        return s;
    }
    QStringList announcements() const {
        // Collects the first argument of each "setval file_info" frame in order of arrival, for
        // example "len:3000;type:fonts;name:ARIAL.TTF;".
        QStringList s;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text && f.verb == "setval" && f.word == "file_info" &&
                !f.args.isEmpty())
                s << QString::fromLatin1(f.args[0]);
        return s;
    }

    TempDir dir;
    // Both pages are created anew in SetUp() with root passed to them, and are not to be used once
    // TearDown() has reset root.
    FilesPage* filesPage = nullptr;
    DownloadPages* pages = nullptr;
    TDplControlCodes savedCodes;
};

// Runs the same fixture against a generation 1 printer. The constructor argument is enough, since
// SetUp() takes ProtocolGen from the simulator.
class DownloadPagesGen1Test : public DownloadPagesTest {
protected:
    DownloadPagesGen1Test() : DownloadPagesTest(1) {}
};

TEST_F(DownloadPagesTest, EveryPageStartsWithItsKindAndNameAndTheFileIsStored) {
    // 2500 bytes make two full blocks of 1024 and a last one of 452, so the stored file also
    // proves that a short last block arrives whole.
    const QByteArray bytes = pattern(2500);
    struct Case {
        const char* what;
        // Prepares the page for the given path and returns the button to press, which lets one
        // loop drive pages with different widgets.
        std::function<QAbstractButton*(const QString& path)> set;
        const char* file;
        const char* kind;
        const char* name;
        QProgressBar* bar;
    };
    // The printer gets names in capitals: "arial.ttf" for flash is first "E_arial.ttf" and goes
    // out as "E_ARIAL.TTF". The automatic template already holds ".zpl", so its name shows that
    // the suffix is not doubled.
    const Case cases[] = {
        {"template",
         [&](const QString& p) {
             files.cmbFileType->setCurrentIndex(1);
             files.txtFilePath->setText(p);
             return files.btnDLFile;
         },
         "Label1.prn", "labels", "LABEL1.ZPL.PRN", files.ProgressBar2},
        {"automatic template",
         [&](const QString& p) {
             files.cmbFileType->setCurrentIndex(2);
             files.txtFilePath->setText(p);
             return files.btnDLFile;
         },
         "auto.zpl.prn", "autoform", "AUTO.ZPL.PRN", files.ProgressBar2},
        {"font in flash",
         [&](const QString& p) {
             font.cmbFontID->setCurrentIndex(1);
             font.txtFilePath_F->setText(p);
             return font.btnDLFont;
         },
         "arial.ttf", "fonts", "E_ARIAL.TTF", font.proDLFont},
        {"font in RAM",
         [&](const QString& p) {
             font.cmbFontID->setCurrentIndex(0);
             font.txtFilePath_F->setText(p);
             return font.btnDLFont;
         },
         "arial.ttf", "fonts", "R_ARIAL.TTF", font.proDLFont},
        {"font, no memory chosen",
         [&](const QString& p) {
             font.cmbFontID->setCurrentIndex(-1);
             font.txtFilePath_F->setText(p);
             return font.btnDLFont;
         },
         "arial.ttf", "fonts", "E_ARIAL.TTF", font.proDLFont},
        {"PDF",
         [&](const QString& p) {
             pdf.txtFilePath_PDF->setText(p);
             return pdf.btnDLPDF;
         },
         "Doc.pdf", "application", "DOC.PDF", pdf.proDLPDF},
        {"CSV",
         [&](const QString& p) {
             csv.txtFilePath_CSV->setText(p);
             return csv.btnDowmloadCSV;
         },
         "t.csv", "csv_file", "T.CSV", csv.proDLCSV},
        {"RFID",
         [&](const QString& p) {
             rfid.txtFilePath_RFID->setText(p);
             return rfid.btnDLRFID;
         },
         "r.bin", "rfid_firmware", "R.BIN", rfid.proDLRFID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulator keeps its frames from row to row; without this, starts() would also return
        // the rows before.
        printer.clearFrames();
        QAbstractButton* button = c.set(file(QString::fromLatin1(c.file), bytes));
        press(button);
        EXPECT_EQ(starts(), QStringList{QStringLiteral("%1 %2").arg(c.kind, c.name)});
        const auto stored = printer.file(c.kind, c.name);
        // An ASSERT, since the lines below read through the optional.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->bytes, bytes);
        EXPECT_TRUE(stored->complete);
        EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
        EXPECT_EQ(button->text(), t("FormDownloadFont_btnDownload"));
        // isHidden() reads the widget's own flag. isVisible() would also be false merely because
        // the window around it is not shown.
        EXPECT_TRUE(c.bar->isHidden());
    }
    // The lists followed: templates, fonts, PDF and CSV files as the printer has them.
    EXPECT_GT(files.lsbTemplate->count(), 0);
    // Three rows sent a font, but two of them as "E_ARIAL.TTF"; with "R_ARIAL.TTF" that makes two
    // entries.
    EXPECT_EQ(font.lvFonts->topLevelItemCount(), 2);
}

TEST_F(DownloadPagesGen1Test, AnnouncementsCarryTypeAndName) {
    const QByteArray bytes = pattern(3000);
    const QString label = file("Label1.prn", bytes);
    files.txtFilePath->setText(label);
    press(files.btnDLFile);
    font.txtFilePath_F->setText(file("arial.ttf", bytes));
    font.cmbFontID->setCurrentIndex(0); // no prefix in generation 1
    press(font.btnDLFont);
    pdf.txtFilePath_PDF->setText(file("doc.pdf", bytes));
    press(pdf.btnDLPDF);
    // The path chosen at the start is still in the field, so the same label goes again and only
    // the model decides that ".ZPL" is left out of its name.
    useModel(FirstModel([](const QString& m) {
        return InRole("TemplateNoZplSuffixGen1Models", m) && !InRole("ThreeModel", m);
    }));
    press(files.btnDLFile);
    // The list checks the order as well as the wording. The PDF is announced by its length alone,
    // without type or name, which is why the loop below does not look for it by name.
    EXPECT_EQ(announcements(),
              (QStringList{"len:3000;type:labels;name:LABEL1.ZPL.PRN;", "len:3000;type:fonts;name:ARIAL.TTF;",
                           "len:3000;", "len:3000;type:labels;name:LABEL1.PRN;"}));
    // The label is stored twice, since the two models gave it different names.
    for (const auto& [kind, name] : {std::pair{"labels", "LABEL1.ZPL.PRN"}, std::pair{"fonts", "ARIAL.TTF"},
                                     std::pair{"labels", "LABEL1.PRN"}}) {
        const auto stored = printer.file(kind, name);
        ASSERT_TRUE(stored.has_value()) << name;
        EXPECT_EQ(stored->bytes, bytes) << name;
    }
    EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
}

TEST_F(DownloadPagesTest, PictureGoesAsItsConvertedBmp) {
    gMaxImageWidthDots = 864;
    files.cmbFileType->setCurrentIndex(0);
    files.cmbImageTimes->setCurrentIndex(2); // "2.0"
    const QString png = picture("photo.png", 40, 30);
    files.txtFilePath->setText(png);
    press(files.btnDLFile);
    EXPECT_EQ(starts(), QStringList{"bitmaps PHOTO.BMP"});
    const QString bmp = dir.file("expected.bmp");
    // The expected file comes from the same converter with the same factor, so equal bytes show
    // that the page passed on the chosen factor and sent the result unchanged.
    ASSERT_TRUE(ConvertImageToBmp(png, bmp, 2.0f));
    QFile expected(bmp);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const auto stored = printer.file("bitmaps", "PHOTO.BMP");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, expected.readAll());
    // Checks the scaling on its own, without relying on the comparison above: 40 dots times 2.0
    // gives 80.
    EXPECT_EQ(QImage::fromData(stored->bytes).width(), 80);
}

// An empty file would store nothing, yet end as a success: every page refuses
// it by name before the port opens.
TEST_F(DownloadPagesTest, EmptyFilesAreRefusedNamingThemBeforeThePortOpens) {
    struct Case {
        const char* what;
        std::function<QAbstractButton*(const QString& path)> set;
        const char* file;
    };
    const Case cases[] = {
        {"template",
         [&](const QString& p) {
             files.cmbFileType->setCurrentIndex(1);
             files.txtFilePath->setText(p);
             return files.btnDLFile;
         },
         "empty.prn"},
        {"picture",
         [&](const QString& p) {
             files.cmbFileType->setCurrentIndex(0);
             files.txtFilePath->setText(p);
             return files.btnDLFile;
         },
         "empty.png"},
        {"font",
         [&](const QString& p) {
             font.txtFilePath_F->setText(p);
             return font.btnDLFont;
         },
         "empty.ttf"},
        {"PDF",
         [&](const QString& p) {
             pdf.txtFilePath_PDF->setText(p);
             return pdf.btnDLPDF;
         },
         "empty.pdf"},
        {"CSV",
         [&](const QString& p) {
             csv.txtFilePath_CSV->setText(p);
             return csv.btnDowmloadCSV;
         },
         "empty.csv"},
        {"RFID",
         [&](const QString& p) {
             rfid.txtFilePath_RFID->setText(p);
             return rfid.btnDLRFID;
         },
         "empty.bin"},
    };
    // Taken before the loop, so that connections made earlier do not count; the same number at the
    // end means that none of the six refusals opened the port.
    const int connections = printer.connectionsAccepted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row so that the size check below proves exactly one box per refusal.
        rec.boxes.clear();
        const QString path = file(QString::fromLatin1(c.file), {});
        QAbstractButton* button = c.set(path);
        rec.expect();
        press(button);
        ASSERT_EQ(rec.boxes.size(), 1u);
        // EmptyFileText() builds the message from the path, so a box about another file would not
        // match.
        EXPECT_EQ(lastBox(), EmptyFileText(path));
        EXPECT_EQ(button->text(), t("FormDownloadFont_btnDownload"));
    }
    EXPECT_EQ(printer.connectionsAccepted(), connections);
    EXPECT_TRUE(starts().isEmpty());
}

// A cancel while the blocks go stops the file; one that comes after the last
// block, while the page waits for the printer to store it, cannot: it says so.
TEST_F(DownloadPagesTest, ACancelSaysWhetherTheFileArrived) {
    struct {
        const char* what;
        std::function<void()> arrange;
        // The bar counts finished blocks. With block 1 unanswered it stays at 1; with all three
        // blocks gone it stands at 3 while the page waits for the printer.
        int position; // the bar when the cancel comes
        bool arrived;
    } rows[] = {
        {"while a block waits for its answer",
         [&] { printer.pushTransferFault(sim::XferFault::silentAck(1)); }, 1, false},
        {"after the last block", [&] { pages->Timing.finishWaitMs = 60000; }, 3, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        printer.clearFaults();
        rec.boxes.clear();
        // The order matters: the short timing undoes what the row before changed, and arrange()
        // comes last because it may raise finishWaitMs on top of it.
        pages->Timing = shortTiming();
        pages->Timing.blockReadTries = 1000; // the printer that thinks keeps the block waiting
        row.arrange();
        // Gives "doc0.pdf" and "doc1.pdf", so the file looked up in the second row cannot be the
        // one left by the first.
        const QString name = QStringLiteral("doc%1.pdf").arg(int(row.arrived));
        pdf.txtFilePath_PDF->setText(file(name, pattern(2500))); // three blocks
        pdf.btnDLPDF->click();
        ASSERT_TRUE(pump([&] { return pdf.proDLPDF->value() == row.position; }));
        // The second block is with the printer, waiting for its answer: the
        // stop then counts it as gone.
        if (!row.arrived) {
            ASSERT_TRUE(pump([&] { return printer.dataRecords().size() >= 2u; }));
        }
        if (row.arrived) {
            // A full bar says that the last block went, not that the printer has stored the file.
            // Cancelling before it is complete could come too early for the message expected
            // below.
            ASSERT_TRUE(pump([&] {
                const auto f = printer.file("application", name.toUpper().toLatin1());
                return f && f->complete;
            }));
        }
        // The button that started the transfer cancels it while it runs.
        pdf.btnDLPDF->click();
        ASSERT_TRUE(portFree());
        // The port being free does not yet mean that the box has been shown, so the test waits for
        // each.
        ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
        ASSERT_EQ(rec.boxes.size(), 1u);
        if (row.arrived) {
            EXPECT_EQ(lastBox(), t("Lang_Xfer_ArrivedBeforeCancel"));
        } else {
            // Two blocks went: the printer may keep them under the file's name.
            EXPECT_EQ(lastBox(), t("Lang_Xfer_Stopped")
                                     .replace("{0}", "2048")
                                     .replace("{1}", "2500")
                                     .replace("{2}", name.toUpper()));
            const auto f = printer.file("application", name.toUpper().toLatin1());
            // Accepts both outcomes a stop may have, no file or a part of it, and rules out the
            // whole one.
            EXPECT_FALSE(f && f->bytes == pattern(2500)); // the third block never went
        }
        EXPECT_EQ(pdf.btnDLPDF->text(), t("FormDownloadFont_btnDownload"));
    }
}

TEST_F(DownloadPagesTest, FailuresEndWithTheirMessageAClosedPortAndAnIdleButton) {
    // 3000 bytes are three blocks, numbered 0 to 2, so each fault numbered below hits a block that
    // is really sent.
    const QString path = file("r.bin", pattern(3000));
    rfid.txtFilePath_RFID->setText(path);
    struct Case {
        const char* what;
        // The loop reads this without checking it, so each row must set a fault.
        std::optional<sim::XferFault> fault;
        const char* key;
    };
    const Case cases[] = {
        {"start refused", sim::XferFault::sayNo(), "FormDownloadFont_ErrIO"},
        {"bad echo", sim::XferFault::badAckEcho(1), "FormDownloadFont_ErrIO"},
        {"bad checksum", sim::XferFault::badAckSum(1), "_Err_CheckSum"},
        {"silence", sim::XferFault::silentAck(2), "FormDownloadFont_ErrIO"},
        {"refused block", sim::XferFault::refuse(0), "FormDownloadFont_ErrIO"},
    };
    // Runs on through the loop instead of being read again for each row. Starting from n it ends
    // at n + 15 after five rows, so an extra or a missing connection in one row shows there and in
    // those after it.
    int accepted = printer.connectionsAccepted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer.clearFaults();
        printer.pushTransferFault(*c.fault);
        press(rfid.btnDLRFID);
        // Only the beginning is compared, as the box may add details after the text.
        EXPECT_TRUE(lastBox().startsWith(t(c.key))) << lastBox().toStdString();
        EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Error);
        EXPECT_EQ(rfid.btnDLRFID->text(), t("FormDownloadFont_btnDownload"));
        EXPECT_FALSE(pages->Running());
        EXPECT_TRUE(rfid.proDLRFID->isHidden());
        EXPECT_TRUE(rfid.lblProgressInfo_RFID->isHidden());
        // The port was closed: the next press opens a new connection and works.
        printer.clearFaults();
        press(rfid.btnDLRFID);
        EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
        accepted += 3; // the failed transfer, the next one and its refresh
        EXPECT_EQ(printer.connectionsAccepted(), accepted);
    }

    // Larger than the free storage: refused before anything goes out.
    printer.setCapacity(1000);
    printer.clearFrames();
    // Boxes pile up over the rows above, so the single refusal is counted from here.
    const size_t before = rec.boxes.size();
    press(rfid.btnDLRFID);
    ASSERT_EQ(rec.boxes.size(), before + 1);
    // Lack of space is shown as a warning, whereas the failures above carry the error icon.
    EXPECT_EQ(rec.boxes.back().title, gWarnTitle);
    EXPECT_EQ(lastBox(), t("_E_MRS"));
    EXPECT_TRUE(starts().isEmpty());
    EXPECT_FALSE(pages->Running());
    EXPECT_EQ(rfid.btnDLRFID->text(), t("FormDownloadFont_btnDownload"));
}

// Only a free figure the printer gave now can refuse a file: a figure that did
// not come, came late or is no number is said to be unread, with the reason,
// and nothing is sent (the last figure read, 0 here, refuses nothing).
TEST_F(DownloadPagesTest, AnUnreadFreeFigureIsSaidAndNothingIsSent) {
    files.cmbFileType->setCurrentIndex(0);
    gMaxImageWidthDots = 864;
    files.txtFilePath->setText(picture("logo.png", 40, 30));
    const QString unread = t("Lang_Free_Unread");
    // Each row disturbs the answer to one of the two storage queries, used or free, and names the
    // reason the box has to give. The "8x" answer has its length written out because it ends in a
    // zero byte; the box quotes it without that byte.
    const struct {
        const char* what;
        const char* word;
        sim::Fault fault;
        QString reason;
    } rows[] = {
        {"used figure silent", "use_capacity", sim::Fault::silence(), t("Lang_Port_NoAnswer")},
        {"free figure late", "remain_capacity", sim::Fault::held(), t("Lang_Port_NoAnswer")},
        {"free figure no number", "remain_capacity", sim::Fault::wrong(QByteArray("8x\0", 3)),
         t("Lang_Free_NotANumber").replace("{0}", "8x")},
        {"link closed at the free figure", "remain_capacity", sim::Fault::disconnect(),
         t("Lang_Port_Closed")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        printer.setWordFault(r.word, r.fault);
        printer.clearFrames();
        rec.boxes.clear();
        press(files.btnDLFile);
        // The fault is removed and a held answer let go only after the press has ended, so the
        // page really met the late answer and the next row starts with nothing pending.
        printer.clearFaults();
        printer.releaseHeld();
        ASSERT_EQ(rec.boxes.size(), 1u) << boxTexts().join("|").toStdString();
        const QString box = rec.boxes.back().text;
        // The text has a "{0}" where the reason goes. The part before it is compared as it stands,
        // and the reason is looked for separately below.
        EXPECT_TRUE(box.startsWith(unread.left(unread.indexOf("{0}")))) << box.toStdString();
        EXPECT_TRUE(box.contains(r.reason)) << box.toStdString();
        // The last figure is 0, so a page that fell back on it would show the message for too
        // little space.
        EXPECT_NE(box, t("_E_MRS"));
        EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Error);
        EXPECT_TRUE(starts().isEmpty());
        EXPECT_EQ(files.btnDLFile->text(), t("FormDownloadFont_btnDownload"));
        // SetUp() stored 0, so a 0 here shows that no part of a bad answer, such as the 8 of "8x",
        // was kept.
        EXPECT_EQ(gPrinterFreeBytes.load(), 0) << "no figure was taken";
    }
    // Read now, the figure lets the picture go.
    rec.boxes.clear();
    // The same path and page settings are used with the fault gone, so the refusals above came
    // from the unread figure and left nothing behind that blocks a later download.
    press(files.btnDLFile);
    EXPECT_EQ(starts(), QStringList{"bitmaps LOGO.BMP"});
    EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
}

// A stopped picture download says how much went and names the file the
// printer may keep in part; what the printer stored is what the box says.
TEST_F(DownloadPagesTest, ACancelledPictureSaysWhatWentAndWhatMayBeLeft) {
    files.cmbFileType->setCurrentIndex(0);
    gMaxImageWidthDots = 864;
    const QString png = picture("logo.png", 200, 200);
    files.txtFilePath->setText(png);
    const QString bmp = dir.file("expected.bmp");
    ASSERT_TRUE(ConvertImageToBmp(png, bmp, 1.0f));
    const qint64 size = QFileInfo(bmp).size();
    // More than 3072 bytes means that a fourth block exists. Otherwise block 2 would be the last
    // one, and the cancel would meet a file that had arrived whole.
    ASSERT_GT(size, 3 * 1024);
    pages->Timing.blockReadTries = 1000; // the block without its answer keeps the transfer waiting
    printer.pushTransferFault(sim::XferFault::silentAck(2));
    files.btnDLFile->click();
    // Blocks 0 and 1 taken, block 2 in the printer and waiting for its answer.
    ASSERT_TRUE(pump([&] { return printer.dataRecords().size() == 3u; }, 15000));
    // The simulator having block 2 does not yet mean that the page has counted the answer to block
    // 1; the bar at 2 does.
    ASSERT_TRUE(pump([&] { return files.ProgressBar2->value() == 2; }));
    files.btnDLFile->click();
    ASSERT_TRUE(portFree());
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
    ASSERT_EQ(rec.boxes.size(), 1u);
    // 3072 counts block 2 although its answer never came, because the printer already has it; the
    // size of the stored file further down agrees.
    EXPECT_EQ(lastBox(), t("Lang_Xfer_Stopped")
                             .replace("{0}", QString::number(3 * 1024))
                             .replace("{1}", QString::number(size))
                             .replace("{2}", "LOGO.BMP"));
    EXPECT_TRUE(files.Label9->isHidden()) << "no frozen progress";
    EXPECT_TRUE(files.ProgressBar2->isHidden());
    EXPECT_EQ(files.btnDLFile->text(), t("FormDownloadFont_btnDownload"));
    // The simulator may still be finishing the connection, so the partial file is read only after
    // it has ended.
    ASSERT_TRUE(printer.waitConnectionsEnded(5000));
    const auto stored = printer.file("bitmaps", "LOGO.BMP");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes.size(), 3 * 1024);
}

TEST_F(DownloadPagesTest, OneTransferAtATimeAndItsOwnButtonCancels) {
    pages->Timing.finishWaitMs = 600000; // the transfer stays running after its last block
    // 1500 bytes are two blocks, 1024 and 476, so a bar at 2 means that the last one has gone and
    // the page is in its final wait.
    pdf.txtFilePath_PDF->setText(file("doc.pdf", pattern(1500)));
    rfid.txtFilePath_RFID->setText(file("r.bin", pattern(1500)));
    pdf.btnDLPDF->click();
    // Checked without pumping events: the transfer counts as running as soon as click() returns,
    // which leaves no gap for a second start.
    ASSERT_TRUE(pages->Running());
    EXPECT_EQ(pdf.btnDLPDF->text(), t("FormDownloadFont_btnDownloadCancel"));
    ASSERT_TRUE(pump([&] { return pdf.proDLPDF->value() == 2; }));

    // Another page's download and the page's listings are greyed: the running one goes on.
    EXPECT_FALSE(rfid.btnDLRFID->isEnabled());
    EXPECT_FALSE(files.btnGetAllImage->isEnabled());
    EXPECT_TRUE(pdf.btnDLPDF->isEnabled());
    rfid.btnDLRFID->click();
    files.btnGetAllImage->click();
    EXPECT_TRUE(pages->Running());
    // Qt ignores click() on a disabled button, so neither attempt reaches its page and no box
    // appears.
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(files.lsbImage->count(), 0);
    // A start that comes before the window could grey it is refused with the busy text.
    pages->btnDLRFIDClick();
    // The slot was called directly, which gets past the disabled button and reaches the check
    // inside the page.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(lastBox(), t("Lang_Tool_PortBusy"));

    {
        // The final wait is set to ten minutes. A cancel that sat it out inside click() would trip
        // this one-minute guard instead of stalling the test.
        Watchdog dog("the cancel click", 60000);
        pdf.btnDLPDF->click(); // its own button cancels
    }
    // The page is idle as soon as the click returns, while the worker may still hold the port;
    // that is why portFree() is awaited before the other buttons are checked.
    EXPECT_FALSE(pages->Running());
    EXPECT_EQ(pdf.btnDLPDF->text(), t("FormDownloadFont_btnDownload"));
    EXPECT_TRUE(pdf.proDLPDF->isHidden());
    ASSERT_TRUE(portFree());
    EXPECT_TRUE(rfid.btnDLRFID->isEnabled());
    // Cancelled after its last block: the file is in the printer, and that is said.
    ASSERT_TRUE(pump([&] { return rec.boxes.size() == 2u; }));
    EXPECT_EQ(lastBox(), t("Lang_Xfer_ArrivedBeforeCancel"));

    // Back to a short final wait, or the next press would run past the 15 seconds press() allows.
    pages->Timing.finishWaitMs = 10;
    press(rfid.btnDLRFID);
    EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
}

TEST_F(DownloadPagesTest, PicturesInThePrinterLanguageAreStoredAndListed) {
    gMaxImageWidthDots = 864;
    files.cmbFileType->setCurrentIndex(0);
    const QString png = picture("photo.png", 100, 50);
    const QString bmp = dir.file("cbt.bmp");
    ASSERT_TRUE(ConvertImageToBmp(png, bmp, 1.0f));
    QFile bmpFile(bmp);
    ASSERT_TRUE(bmpFile.open(QIODevice::ReadOnly));
    const QByteArray bmpBytes = bmpFile.readAll();
    // The expected dots are taken from the converted BMP, not from the PNG, so they have been
    // through the same conversion as the picture the page sends.
    const PictureRaster raster = RasterOf(QImage(bmp));
    struct Case {
        const char* role;
        const char* language;
        const char* name;
        // Returns the content the printer should hold; an empty result means that only the start
        // of the file is checked.
        std::function<QByteArray()> bytes;
    };
    // The ZPL data is expected with each bit of the raster inverted: a raster byte 0x7F has to
    // arrive as 0x80.
    auto zplDots = [&] {
        QByteArray d = raster.bytes;
        for (char& c : d)
            c = char(~uchar(c));
        return d;
    };
    // The suffix follows the language and not the chosen file: "photo.png" is stored as GRF for
    // zpl, PNG for dpl and tspl, and PCX for epl.
    const Case cases[] = {
        {"ImageZplModels", "zpl", "PHOTO.GRF", zplDots},
        {"ImageDplModels", "dpl", "PHOTO.PNG", [&] { return bmpBytes; }},
        {"ImageTsplModels", "tspl", "PHOTO.PNG",
         [&] {
             // Cuts the command head off, so that just the data behind it is compared. Only the
             // length of the head counts: a picture whose size has another number of digits needs
             // another head here.
             return TsplPictureCommand("X", raster, false).mid(QByteArray("DOWNLOAD E,\"X\",712,").size());
         }},
        {"ImageEplModels", "epl", "PHOTO.PCX", [] { return QByteArray(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // A model can have several picture roles. The extra conditions keep out those that would
        // take another path or row order, so that each row tests its own language.
        useModel(FirstModel([&](const QString& m) {
            return InRole(c.role, m) && !InRole("ImageGrfExemptModels", m) &&
                   !InRole("ImageTsplTopDownModels", m) &&
                   !(QByteArray(c.language) != "zpl" && InRole("ImageZplModels", m));
        }));
        gPrinterLanguage = QString::fromLatin1(c.language);
        files.txtFilePath->setText(png);
        press(files.btnDLFile);
        EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
        // After a printer-language picture the idle button takes its text from another key than
        // after a block transfer.
        EXPECT_EQ(files.btnDLFile->text(), t("msgDL"));
        const auto stored = printer.file("bitmaps", c.name);
        ASSERT_TRUE(stored.has_value());
        // The PCX content is not rebuilt here; its first byte, 0x0A, which opens a PCX file, has
        // to do.
        if (!c.bytes().isEmpty()) {
            EXPECT_EQ(stored->bytes, c.bytes());
        } else {
            EXPECT_EQ(stored->bytes.at(0), char(0x0A)); // a PCX file
        }
        EXPECT_GT(files.lsbImage->count(), 0);
    }
    // A PCX picture in another language is refused before anything goes out.
    printer.clearFrames();
    useModel(FirstModel([](const QString& m) { return InRole("ImageTsplModels", m); }));
    gPrinterLanguage = QStringLiteral("tspl");
    // The content is no PCX, since the pattern begins with 1; the refusal rests on the suffix.
    files.txtFilePath->setText(file("logo.pcx", pattern(100)));
    // A plain click is enough, as the refusal comes before the click returns and no transfer is
    // started.
    files.btnDLFile->click();
    EXPECT_EQ(lastBox(), t("Lang_Xfer_PcxNeedsEpl"));
    EXPECT_TRUE(printer.frames().empty());
    // Only the suffix makes a PCX: "pcx" inside the name is a picture as any other.
    useModel(FirstModel(
        [](const QString& m) { return InRole("ImageZplModels", m) && !InRole("ImageGrfExemptModels", m); }));
    gPrinterLanguage = QStringLiteral("zpl");
    files.txtFilePath->setText(picture("mypcx.png", 16, 8));
    press(files.btnDLFile);
    EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
    EXPECT_TRUE(printer.file("bitmaps", "MYPCX.GRF").has_value());
}

TEST_F(DownloadPagesTest, PrinterLanguagePictureNeedsAListingAndASendableName) {
    gMaxImageWidthDots = 864;
    files.cmbFileType->setCurrentIndex(0);
    useModel(FirstModel(
        [](const QString& m) { return InRole("ImageZplModels", m) && !InRole("ImageGrfExemptModels", m); }));
    gPrinterLanguage = QStringLiteral("zpl");
    // A name that would end the command early: refused, nothing sent.
    files.txtFilePath->setText(picture("a,b.png", 8, 8));
    files.btnDLFile->click();
    // The box gives the name as it would have gone out, in capitals and with the GRF suffix, not
    // as the file is called on disk.
    EXPECT_EQ(lastBox(), t("Lang_Xfer_BadFileName").replace("{0}", "A,B.GRF"));
    EXPECT_TRUE(printer.frames().empty());
    EXPECT_EQ(files.btnDLFile->text(), t("msgDL"));
    // The printer does not answer the listing that follows: no success.
    printer.setRawAnswer("^HWE:*.GRF", "");
    // Silencing the general listing as well keeps it from confirming the picture in place of the
    // GRF one.
    printer.setRawAnswer("^HWE:*.*", "");
    files.txtFilePath->setText(picture("logo.png", 8, 8));
    press(files.btnDLFile);
    // The end of the sending alone is not taken as proof here; the success text depends on the
    // picture being found in the listing.
    EXPECT_EQ(lastBox(), t("Lang_Xfer_NotListed"));
    EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Error);
    EXPECT_EQ(files.btnDLFile->text(), t("msgDL"));
}

// A model whose font goes as the DPL stream in language "dpl".
QString dplStreamModel() {
    // Models that are in FontDplModels as well are left out, because their fonts go through the
    // block transfer even in language "dpl".
    return FirstModel([](const QString& m) { return InRole("DplFont", m) && !InRole("FontDplModels", m); });
}

TEST_F(DownloadPagesTest, DplFontGoesAsOneStreamInPieces) {
    useModel(dplStreamModel());
    gPrinterLanguage = QStringLiteral("dpl");
    // 4096 is hexadecimal 1000, which is the "00001000" the command below has to carry as its
    // size.
    const QByteArray bytes = pattern(4096);
    font.txtFilePath_F->setText(file("arial.ttf", bytes));
    QList<int> positions;
    // Records the bar while it moves, since it is hidden again by the time press() returns.
    QObject::connect(font.proDLFont, &QProgressBar::valueChanged, [&](int v) { positions << v; });
    press(font.btnDLFont);
    EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
    EXPECT_EQ(font.proDLFont->maximum(), 6);
    ASSERT_FALSE(positions.isEmpty());
    // Reaching the maximum shows that the bar went through to the last step and did not stop one
    // short.
    EXPECT_EQ(positions.last(), 6);
    // The stream names the font without memory prefix and without suffix, unlike the "E_ARIAL.TTF"
    // of a block transfer.
    const auto stored = printer.file("fonts", "ARIAL");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, bytes);
    EXPECT_EQ(font.btnDLFont->text(), t("FormDownloadFont_btnDownload"));
    EXPECT_TRUE(font.proDLFont->isHidden());
    bool sawCommand = false;
    // The literal is split after "\x01" because D is a hexadecimal digit and would otherwise be
    // read as part of the escape. The 51 is the font id that goes out when the test leaves the id
    // field alone.
    for (const sim::Frame& f : printer.frames())
        sawCommand |= f.bytes.startsWith(QByteArray("\x01"
                                                    "D\x02iET51ARIAL\r00001000"));
    EXPECT_TRUE(sawCommand);
}

TEST_F(DownloadPagesTest, TheFontIdShowsExactlyWhereTheStreamCarriesIt) {
    struct Case {
        const char* role;
        const char* other;
        bool stream;
    };
    // The rows are opposites: each model has one of the two font roles and lacks the other, so a
    // single flag can state what is expected of the field, the stream and the start command.
    const Case cases[] = {{"DplFont", "FontDplModels", true}, {"FontDplModels", "DplFont", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        useModel(FirstModel([&](const QString& m) {
            return InRole(c.role, m) && !InRole(c.other, m) && !InRole("PrinterLanguageQuery", m);
        }));
        gPrinterLanguage = QStringLiteral("dpl");
        // Called after model and language are set, since the visibility of the id field checked
        // next depends on them.
        filesPage->GetPPl();
        EXPECT_EQ(!font.txtId->isHidden(), c.stream);
        // Filled in for both rows, even where the field is hidden, so the second row also proves
        // that a hidden id does not slip into the transfer.
        font.txtId->setText("52");
        font.txtFilePath_F->setText(file("arial.ttf", pattern(100)));
        printer.clearFrames();
        press(font.btnDLFont);
        EXPECT_EQ(lastBox(), t("_DownloadSuccess"));
        bool sawId = false;
        for (const sim::Frame& f : printer.frames())
            sawId |= f.bytes.contains("iET52ARIAL");
        // Exactly one of the two ways may show: the stream with the id and no start command, or
        // the start command with the prefixed name and no id.
        EXPECT_EQ(sawId, c.stream);
        EXPECT_EQ(starts().contains("fonts E_ARIAL.TTF"), !c.stream) << starts().join("|").toStdString();
    }
}

TEST_F(DownloadPagesTest, DplFontStreamEndsWithoutSuccessWhenCancelledOrNotListed) {
    useModel(dplStreamModel());
    gPrinterLanguage = QStringLiteral("dpl");
    // Far more than the 4096 bytes that took six steps, so a cancel at step 4 comes well before
    // the end.
    font.txtFilePath_F->setText(file("arial.ttf", pattern(40000)));

    // Cancelled half-way: idle, the stop said, and the next start is not refused.
    pages->FontPieceMs = 50;
    font.btnDLFont->click();
    ASSERT_TRUE(pages->Running());
    EXPECT_EQ(font.btnDLFont->text(), t("FormDownloadFont_btnDownloadCancel"));
    ASSERT_TRUE(pump([&] { return font.proDLFont->value() >= 4; }));
    font.btnDLFont->click();
    EXPECT_FALSE(pages->Running());
    EXPECT_EQ(font.btnDLFont->text(), t("FormDownloadFont_btnDownload"));
    EXPECT_TRUE(font.proDLFont->isHidden());
    EXPECT_TRUE(font.lblProgressInfo_F->isHidden());
    ASSERT_TRUE(portFree());
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
    ASSERT_EQ(rec.boxes.size(), 1u);
    // Only the text before the first number is compared, because the amount sent by then depends
    // on timing.
    EXPECT_TRUE(lastBox().startsWith(t("Lang_Xfer_Stopped").left(t("Lang_Xfer_Stopped").indexOf("{0}"))));
    EXPECT_TRUE(lastBox().contains("ARIAL")) << lastBox().toStdString();
    // Unlike a stopped block transfer, a stream cut short leaves no font in the simulator.
    EXPECT_FALSE(printer.file("fonts", "ARIAL").has_value());
    rec.boxes.clear();

    // Sent whole, but the printer does not answer the font listing: not confirmed.
    pages->FontPieceMs = 5;
    printer.setWordFault("fonts", sim::Fault::silence());
    press(font.btnDLFont);
    EXPECT_EQ(lastBox(), t("Lang_Xfer_FontNotListed"));
    EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Error);
    EXPECT_EQ(font.btnDLFont->text(), t("FormDownloadFont_btnDownload"));
    EXPECT_TRUE(font.proDLFont->isHidden());
    // The font did arrive; the error box says only that the listing could not confirm it.
    EXPECT_TRUE(printer.file("fonts", "ARIAL").has_value());
}

TEST_F(DownloadPagesTest, ChoosersCheckTheNameAndLeaveThePathOnARefusal) {
    struct Case {
        const char* name;
        const char* key; // nullptr: taken
    };
    // The limit counts the extension: 27 letters and ".png" make 31 and pass, 28 make 32 and are
    // refused.
    const QString n31 = QString(27, 'a') + ".png";
    const QString n32 = QString(28, 'a') + ".png";
    const Case cases[] = {
        {"photo.png", nullptr},
        {"my photo.png", "msgASCIIFileName"},
        {"a.b.png", "msgExcessSymbols"},
    };
    files.cmbFileType->setCurrentIndex(0);
    // Runs the chooser once and returns whether the path was taken and the text of a box that came
    // with it. The file holds just "x", which is no picture, so the outcome depends on the name
    // alone.
    auto choose = [&](const QString& name) {
        const QString path = file(name, "x");
        // A known text in the field makes it visible whether a refusal left the field alone.
        files.txtFilePath->setText("before");
        rec.onDialog([path](QDialog& d) {
            // The cast to a reference throws if some other dialog opens, so the handler cannot
            // accept the wrong one.
            auto& fd = dynamic_cast<QFileDialog&>(d);
            fd.selectFile(path);
            return int(QDialog::Accepted);
        });
        const size_t boxes = rec.boxes.size();
        files.Button7->click();
        // The text is returned only when a box was added, so a box from an earlier row is not
        // taken for this one.
        return std::pair{files.txtFilePath->text() == path, rec.boxes.size() > boxes ? lastBox() : QString()};
    };
    for (const Case& c : cases) {
        const auto [taken, box] = choose(QString::fromLatin1(c.name));
        EXPECT_EQ(taken, c.key == nullptr) << c.name;
        if (c.key) {
            EXPECT_EQ(box, t(c.key)) << c.name;
            EXPECT_EQ(files.txtFilePath->text(), "before");
        }
    }
    EXPECT_TRUE(choose(n31).first);
    const auto [taken, box] = choose(n32);
    EXPECT_FALSE(taken);
    EXPECT_EQ(box, t("Lang_Word_FileNameLenMax").replace("%s", "31"));
}

TEST_F(DownloadPagesTest, PdfStoreListsAndDeletes) {
    // Put straight into the simulator's store, so the test needs no download before it can list.
    printer.storeFile("application", "A.PDF", "1");
    printer.storeFile("application", "B.PDF", "22");
    press(pdf.btnGetPDF);
    ASSERT_EQ(pdf.lvPDF->count(), 2);
    pdf.lvPDF->setCurrentRow(0);
    // Drops the frames of the listing, so that the delete commands collected at the end start with
    // the first press below.
    printer.clearFrames();
    press(pdf.btnDelPDF);
    ASSERT_EQ(pdf.lvPDF->count(), 1);
    EXPECT_EQ(pdf.lvPDF->item(0)->text(), "B.PDF");
    press(pdf.btnDelAllPDF);
    EXPECT_EQ(pdf.lvPDF->count(), 0);
    QStringList deletes;
    for (const sim::Frame& f : printer.frames())
        if (f.kind == sim::Frame::Kind::Text && f.word == "delete")
            deletes << QString::fromLatin1(f.args.join(' '));
    // Deleting all goes file by file: after A.PDF is gone one file is left, so one more command
    // with its name follows, not a general one.
    EXPECT_EQ(deletes, (QStringList{"application A.PDF", "application B.PDF"}));
    EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join("|").toStdString();
}

// The PDF listing, and the lists read again after a download, keep what they
// showed when the printer's answer did not come whole, and say why; a list
// longer than a few reads comes whole.
TEST_F(DownloadPagesTest, PdfListingsThatDidNotComeWholeKeepTheList) {
    // Names of 29 or 30 characters, each with a comma, add up to 1850 bytes for 60 files, too much
    // to count on getting in one read.
    QByteArray many;
    for (int i = 0; i < 60; ++i)
        many += QByteArray("LONG_NAME_OF_A_PDF_FILE_") + QByteArray::number(i) + ".PDF,";
    // Removes the last comma, which would otherwise stand before an empty name; the zero byte
    // added next ends the answer.
    many.chop(1);
    printer.setText("application", many + '\0');
    press(pdf.btnGetPDF);
    EXPECT_EQ(pdf.lvPDF->count(), 60);
    EXPECT_EQ(pdf.lvPDF->item(59)->text(), "LONG_NAME_OF_A_PDF_FILE_59.PDF");
    const struct {
        const char* what;
        sim::Fault fault;
        QString reason;
    } rows[] = {
        {"closing after 10 bytes", sim::Fault::cutOff(10), t("Lang_Port_Closed")},
        {"silent", sim::Fault::silence(), t("Lang_Port_NoAnswer")},
        {"garbage", sim::Fault::wrong(QByteArray("\x07\x08", 2) + '\0'), t("Lang_List_Garbage")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        rec.boxes.clear();
        printer.setWordFault("application", r.fault);
        press(pdf.btnGetPDF);
        printer.clearFaults();
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_TRUE(lastBox().startsWith(t("Lang_List_Pdf").left(t("Lang_List_Pdf").indexOf("{0}"))));
        EXPECT_TRUE(lastBox().contains(r.reason)) << lastBox().toStdString();
        // The old entries count as kept only if a failed answer neither empties the list nor adds
        // to it.
        EXPECT_EQ(pdf.lvPDF->count(), 60);
    }
    // After a download the list is read again: a failed listing is said, the download's success too.
    pdf.txtFilePath_PDF->setText(file("new.pdf", pattern(100)));
    // The fault catches the listing and spares the transfer, because in the start command
    // "application" is an argument and the word is "download".
    printer.setWordFault("application", sim::Fault::silence());
    rec.boxes.clear();
    press(pdf.btnDLPDF);
    printer.clearFaults();
    // The order is part of the check: the list is read again before the download reports its
    // success, so the box about the listing comes first.
    EXPECT_EQ(boxTexts(), (QStringList{t("Lang_List_Pdf").replace("{0}", t("Lang_Port_NoAnswer")) + "\n" +
                                           t("Lang_List_Kept"),
                                       t("_DownloadSuccess")}));
    // NEW.PDF is in the printer but not in the list, which keeps its last complete state.
    EXPECT_EQ(pdf.lvPDF->count(), 60);
}
