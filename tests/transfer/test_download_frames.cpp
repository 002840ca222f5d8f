// The font and key download frames against the printer simulator: the bytes of
// the starts, the blocks and their counts, the memory choice, the font list,
// deletes and their answers, the storage figures, cancel and the dialogs.
#include "tools/ToolFixture.h"

#include "TransferFixtures.h"
#include "core/DialogFactory.h"
#include "core/mdlFunction.h"
#include "printer/PrtCmd.h"
#include "transfer/DownloadDialogs.h"
#include "transfer/FrameDownFonts.h"
#include "transfer/FrameDownPaperRollKey.h"

#include "ui_FrameDownFonts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

TransferTiming fastTiming() {
    TransferTiming t = FastFirmwareTiming();
    t.blockReadIntervalMs = 400; // a window that ends at the answer
    t.startReadIntervalMs = 1000;
    t.finishWaitMs = 20;
    return t;
}

} // namespace

class DownloadFrames : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        printer.setCapacity(1000000);
        rec.allowAll(); // the boxes are compared where they matter
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        ToolFixture::TearDown();
    }
    template <class F> std::unique_ptr<F> make() {
        auto f = std::make_unique<F>();
        f->Timing = fastTiming();
        f->DeleteWaitMs = 200;
        f->AfterDeleteMs = 0;
        return f;
    }
    QString file(const char* name, int size) {
        const QString p = dir.file(QString::fromLatin1(name));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TestPattern(size));
        return p;
    }
    bool finish(TfraDownFonts& f) {
        return pump([&] { return !f.Running(); }, 10000);
    }
    // Clicks and waits until the job it started has ended (its results applied).
    void press(TfraDownFonts& f, QAbstractButton* b) {
        b->click();
        EXPECT_TRUE(finish(f));
    }
    QString lang(const char* key) const {
        return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
    }
    std::vector<uint32_t> blockLengths() const {
        std::vector<uint32_t> n;
        for (const sim::DataRecord& r : printer.dataRecords())
            if (r.kind == sim::DataRecord::Kind::Block) n.push_back(r.length);
        return n;
    }
    QList<QByteArray> textBytes() const {
        QList<QByteArray> t;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text) t << f.bytes;
        return t;
    }
    QStringList rows(const TfraDownFonts& f) const {
        QStringList r;
        for (int i = 0; i < f.ui->lvFonts->topLevelItemCount(); ++i)
            r << f.ui->lvFonts->topLevelItem(i)->text(0) + "|" + f.ui->lvFonts->topLevelItem(i)->text(1);
        return r;
    }
    TempDir dir;
};

TEST_F(DownloadFrames, FontInThreeBlocksThenListAndFigures) {
    useModel(
        FirstModel([](const QString& m) { return !FtnIsSupportedByModel(FTNNo_DownloadFonts_0_RE1, m); }));
    auto f = make<TfraDownFonts>();
    ASSERT_EQ(f->ui->cmbFontID->count(), 2);
    EXPECT_EQ(f->ui->cmbFontID->currentText(), lang("cmbLakeBoart2")) << "flash is chosen first";
    EXPECT_EQ(f->width(), 771);
    f->ui->txtFilePath_F->setText(file("Sans.ttf", 2048));
    f->ui->btnDLFont->click();
    ASSERT_TRUE(finish(*f));
    EXPECT_EQ(blockLengths(), (std::vector<uint32_t>{1024, 1024, 0}));
    const auto stored = printer.file("fonts", "E_Sans.ttf");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, TestPattern(2048));
    EXPECT_EQ(f->ui->proDLFont->maximum(), 3);
    EXPECT_EQ(f->ui->proDLFont->value(), 3);
    EXPECT_EQ(f->ui->lblProgressInfo_F->text(), FillProgressText(lang("ProgressInfo"), 3, 3));
    EXPECT_TRUE(f->ui->proDLFont->isHidden());
    EXPECT_EQ(rows(*f), QStringList{lang("cmbLakeBoart2") + "|Sans.ttf"});
    EXPECT_EQ(f->ui->btnDLFont->text(), lang("FormDownloadFont_btnDownload"));
    ASSERT_EQ(boxTexts(), QStringList{lang("_DownloadSuccess")});
    EXPECT_EQ(f->FreeBytes(), 1000000 - 2048);
    EXPECT_TRUE(f->ui->lblSpace_Font->text().contains("997,952"));

    // RAM, and a file of 2049 bytes: three blocks too.
    printer.clearFrames();
    rec.boxes.clear();
    f->ui->cmbFontID->setCurrentIndex(0);
    f->ui->txtFilePath_F->setText(file("Mono.ttf", 2049));
    f->ui->btnDLFont->click();
    ASSERT_TRUE(finish(*f));
    const std::vector<uint32_t> all = blockLengths();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(all.end() - 3, all.end()), (std::vector<uint32_t>{1024, 1024, 1}));
    const auto mono = printer.file("fonts", "R_Mono.ttf");
    ASSERT_TRUE(mono.has_value());
    EXPECT_EQ(mono->bytes, TestPattern(2049));
}

TEST_F(DownloadFrames, FlashOnlyModelsNameEveryFontForFlash) {
    const QString re1 =
        FirstModel([](const QString& m) { return FtnIsSupportedByModel(FTNNo_DownloadFonts_0_RE1, m); });
    useModel(re1);
    auto f = make<TfraDownFonts>();
    ASSERT_EQ(f->ui->cmbFontID->count(), 1);
    EXPECT_EQ(f->ui->cmbFontID->itemText(0), lang("cmbLakeBoart2"));
    f->ui->txtFilePath_F->setText(file("A.ttf", 10));
    f->ui->btnDLFont->click();
    ASSERT_TRUE(finish(*f));
    EXPECT_TRUE(printer.file("fonts", "E_A.ttf").has_value());
}

TEST_F(DownloadFrames, DeletesCountOnlyAnOkAnswer) {
    auto f = make<TfraDownFonts>();
    printer.storeFile("fonts", "R_A.TTF", QByteArray(10, 'a'));
    printer.storeFile("fonts", "E_B.TTF", QByteArray(10, 'b'));
    press(*f, f->ui->btnGetAllFont);
    ASSERT_EQ(rows(*f), (QStringList{lang("cmbLakeBoart2") + "|B.TTF", lang("cmbLakeBoart1") + "|A.TTF"}));
    // "OK" CR LF deletes the row.
    f->ui->lvFonts->setCurrentItem(f->ui->lvFonts->topLevelItem(1));
    press(*f, f->ui->btnDeleteCurFont);
    EXPECT_EQ(rows(*f), QStringList{lang("cmbLakeBoart2") + "|B.TTF"});
    EXPECT_FALSE(printer.file("fonts", "R_A.TTF").has_value());
    EXPECT_TRUE(rec.boxes.empty());
    // "OKAY" is no "OK": the row stays and the box names the font.
    printer.setWordFault("delete", sim::Fault::wrong("OKAY\r\n"));
    f->ui->lvFonts->setCurrentItem(f->ui->lvFonts->topLevelItem(0));
    rec.expect();
    press(*f, f->ui->btnDeleteCurFont);
    EXPECT_EQ(rows(*f), QStringList{lang("cmbLakeBoart2") + "|B.TTF"});
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, lang("DeleteFontFail").replace("%s", "B.TTF"));
}

TEST_F(DownloadFrames, DeleteAllListsTheFailedFontsWithoutATrailingComma) {
    auto f = make<TfraDownFonts>();
    printer.storeFile("fonts", "E_B.TTF", QByteArray(10, 'b'));
    press(*f, f->ui->btnGetAllFont);
    // Two rows the printer does not hold: it answers "NO".
    for (const char* n : {"X.TTF", "Y.TTF"})
        f->ui->lvFonts->addTopLevelItem(new QTreeWidgetItem(QStringList{lang("cmbLakeBoart2"), n}));
    rec.expect();
    press(*f, f->ui->btnDeleteAllFont);
    EXPECT_EQ(rows(*f), (QStringList{lang("cmbLakeBoart2") + "|X.TTF", lang("cmbLakeBoart2") + "|Y.TTF"}));
    EXPECT_TRUE(printer.files().empty());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, lang("DeleteFontFail").replace("%s", "X.TTF,Y.TTF"));
}

TEST_F(DownloadFrames, FiguresThatAreNoNumberStopTheDownload) {
    auto f = make<TfraDownFonts>();
    printer.setText("remain_capacity", "lots");
    f->ui->txtFilePath_F->setText(file("A.ttf", 100));
    rec.expect();
    press(*f, f->ui->btnDLFont);
    ASSERT_EQ(rec.boxes.size(), 1u);
    // What the printer answered, in the user's language, without an error tag.
    EXPECT_EQ(rec.boxes[0].text, NotANumberText("lots") + "\n" + lang("Lang_Xfer_FreeNotUpdated"));
    EXPECT_TRUE(printer.files().empty());
    // Too large for the free storage: refused before the start.
    printer.setText("remain_capacity", "50");
    rec.boxes.clear();
    rec.expect();
    press(*f, f->ui->btnDLFont);
    ASSERT_EQ(boxTexts(), QStringList{lang("_E_MRS")});
    for (const QString& w : words())
        EXPECT_FALSE(w.startsWith("do download")) << w.toStdString();
}

// The stop says how much went and the name the printer may keep it under.
TEST_F(DownloadFrames, CancelStopsBetweenBlocksAndSaysWhatWent) {
    auto f = make<TfraDownFonts>();
    f->Timing.blockReadIntervalMs = 200;
    printer.pushTransferFault(sim::XferFault::silentAck(1));
    f->ui->txtFilePath_F->setText(file("Big.ttf", 8000));
    f->ui->btnDLFont->click();
    ASSERT_TRUE(pump([&] { return blockLengths().size() >= 2; }));
    f->ui->btnDLFont->click();
    ASSERT_TRUE(finish(*f));
    EXPECT_EQ(f->ui->btnDLFont->text(), lang("FormDownloadFont_btnDownload"));
    EXPECT_TRUE(f->ui->proDLFont->isHidden());
    EXPECT_LT(blockLengths().size(), 8u);
    ASSERT_TRUE(printer.waitConnectionsEnded(5000));
    const std::vector<sim::StoredFile> stored = printer.files();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].bytes.size(), 2048) << "the block without its answer was taken";
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, lang("Lang_Xfer_Stopped")
                                     .replace("{0}", "2048")
                                     .replace("{1}", "8000")
                                     .replace("{2}", QString::fromLatin1(stored[0].name)));
}

// The frame's font list keeps what it showed when the printer's answer did not
// come whole, and says why; an empty list only when the printer holds no font.
TEST_F(DownloadFrames, AFontListThatDidNotComeWholeIsKept) {
    auto f = make<TfraDownFonts>();
    printer.storeFile("fonts", "E_B.TTF", QByteArray(10, 'b'));
    press(*f, f->ui->btnGetAllFont);
    const QStringList listed = rows(*f);
    ASSERT_EQ(listed.size(), 1);
    const struct {
        const char* what;
        sim::Fault fault;
        QString reason;
    } faults[] = {
        {"closing after 4 bytes", sim::Fault::cutOff(4), lang("Lang_Port_Closed")},
        {"silent", sim::Fault::silence(), lang("Lang_Port_NoAnswer")},
        {"garbage", sim::Fault::wrong(QByteArray("E_", 3) + '\0'), lang("Lang_List_Garbage")},
    };
    for (const auto& r : faults) {
        SCOPED_TRACE(r.what);
        rec.boxes.clear();
        printer.setWordFault("fonts", r.fault);
        press(*f, f->ui->btnGetAllFont);
        printer.clearFaults();
        ASSERT_FALSE(rec.boxes.empty());
        EXPECT_TRUE(rec.boxes[0].text.contains(r.reason)) << rec.boxes[0].text.toStdString();
        EXPECT_TRUE(rec.boxes[0].text.endsWith(lang("Lang_List_Kept")));
        EXPECT_EQ(rows(*f), listed);
    }
    printer.setText("fonts", QByteArray(1, '\0'));
    rec.boxes.clear();
    press(*f, f->ui->btnGetAllFont);
    EXPECT_TRUE(rows(*f).isEmpty());
    EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join("|").toStdString();
}

TEST_F(DownloadFrames, TestPrintNamesTheFontInZpl) {
    useModel(FirstModel([](const QString& m) {
        return !FtnIsSupportedByModel(FTNNo_DownloadFonts_0_PrtTestTxt1, m) &&
               !FtnIsSupportedByModel(FTNNo_DownloadFonts_0_PrtTestTxt2, m) &&
               !FtnIsSupportedByModel(FTNNo_DownloadFonts_0_PrtTestTxtCi1, m);
    }));
    auto f = make<TfraDownFonts>();
    f->ui->lvFonts->addTopLevelItem(new QTreeWidgetItem(QStringList{lang("cmbLakeBoart1"), "A.TTF"}));
    EXPECT_FALSE(f->ui->btnTestFont->isEnabled());
    f->ui->lvFonts->setCurrentItem(f->ui->lvFonts->topLevelItem(0));
    ASSERT_TRUE(f->ui->btnTestFont->isEnabled());
    f->ui->rtTestText->setPlainText("Hello");
    f->ui->btnTestFont->click();
    ASSERT_TRUE(pump([&] { return printer.frames().size() >= 6; }, 2000));
    QByteArray wire;
    for (const sim::Frame& fr : printer.frames())
        if (fr.kind == sim::Frame::Kind::Raw) wire += fr.bytes + "\r\n";
    EXPECT_EQ(wire, "^XA\r\n^CI28\r\n^A@N,50,50,R_A.TTF\r\n^FO100,100\r\n^FDHello^FS\r\n^XZ\r\n");
}

TEST_F(DownloadFrames, PaperKeyStartsInTheCommaFormWithItsSize) {
    auto f = make<TfraDownPaperRollKey>();
    EXPECT_EQ(f->Mode(), 2);
    EXPECT_EQ(f->height(), 106);
    EXPECT_GE(f->ui->lvFonts->y(), 106) << "the list lies below the short height";
    f->SetMode(2);
    f->ui->txtFilePath_F->setText(file("paper.pub", 300));
    f->ui->btnDLFont->click();
    ASSERT_TRUE(finish(*f));
    EXPECT_TRUE(textBytes().contains(TextPrefix() + "do \"rfid_limit_key_download\",\"paper\",300,\r\n"));
    EXPECT_EQ(blockLengths(), std::vector<uint32_t>{300});
    const auto stored = printer.file("paper", "");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, TestPattern(300));
    for (const QString& w : words())
        EXPECT_NE(w, "getval fonts") << "the list is read for fonts only";
    EXPECT_EQ(boxTexts(), QStringList{lang("_DownloadSuccess")});
}

TEST_F(DownloadFrames, RibbonKeyOfOneKilobyteEndsWithAnEmptyBlock) {
    std::unique_ptr<QDialog> d(CreateRegisteredDialog(QStringLiteral("TfrmDownPaperRollKey:3")));
    EXPECT_EQ(d, nullptr) << "registered only while the owner lives";
    QObject owner;
    new DownloadDialogs(&owner);
    d.reset(CreateRegisteredDialog(QStringLiteral("TfrmDownPaperRollKey:3")));
    ASSERT_NE(d, nullptr);
    auto* dlg = static_cast<TfrmDownPaperRollKey*>(d.get());
    EXPECT_EQ(dlg->windowTitle(), lang("Lang_Zelto_00010003_11"));
    EXPECT_EQ(dlg->frame->ui->lblSelectFont->text(), lang("Lang_Zelto_00010004_11"));
    EXPECT_EQ(dlg->height(), 116);
    TfraDownPaperRollKey& f = *dlg->frame;
    f.Timing = fastTiming();
    f.ui->txtFilePath_F->setText(file("ribbon.pub", 1024));
    f.ui->btnDLFont->click();
    ASSERT_TRUE(finish(f));
    EXPECT_TRUE(textBytes().contains(TextPrefix() + "do \"rfid_limit_key_download\",\"ribbon\",1024,\r\n"));
    EXPECT_EQ(blockLengths(), (std::vector<uint32_t>{1024, 0}));
    // Mode 1 takes fonts again and shows the memory choice beside the button.
    std::unique_ptr<QDialog> fonts(CreateRegisteredDialog(QStringLiteral("TfrmDownPaperRollKey:1")));
    auto* fd = static_cast<TfrmDownPaperRollKey*>(fonts.get());
    EXPECT_EQ(fd->frame->Mode(), 1);
    EXPECT_EQ(fd->frame->ui->cmbFontID->parentWidget(), fd->frame->ui->pnlFont);
    EXPECT_LE(fd->frame->ui->cmbFontID->geometry().right(), fd->frame->width());
    std::unique_ptr<QDialog> plain(CreateRegisteredDialog(QStringLiteral("TfrmDownFonts")));
    ASSERT_NE(plain, nullptr);
    // The menu sets the mode by name.
    std::unique_ptr<QDialog> byName(CreateRegisteredDialog(QStringLiteral("TfrmDownPaperRollKey")));
    ASSERT_TRUE(
        QMetaObject::invokeMethod(byName.get(), "SetDownloadType", Qt::DirectConnection, Q_ARG(int, 3)));
    EXPECT_EQ(static_cast<TfrmDownPaperRollKey*>(byName.get())->frame->Mode(), 3);
    EXPECT_EQ(plain->size(), QSize(771, 509));
}

TEST_F(DownloadFrames, FiguresThatAreNoNumberAreToldWithWhatThePrinterAnswered) {
    struct Row {
        bool keys;
        const char* word;
        bool taken; // the free figure still counts
    };
    const Row rows[] = {
        {false, "use_capacity", true},
        {false, "remain_capacity", false},
        {true, "use_capacity", true},
        {true, "remain_capacity", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.keys ? "keys " : "fonts ") + r.word);
        printer.setText("use_capacity", "2048");
        printer.setText("remain_capacity", "4096");
        printer.setText(r.word, "lots");
        std::unique_ptr<TfraDownFonts> f;
        if (r.keys)
            f = make<TfraDownPaperRollKey>();
        else
            f = make<TfraDownFonts>();
        rec.boxes.clear();
        press(*f, f->ui->btnGetAllFont);
        ASSERT_EQ(rec.boxes.size(), 1u);
        // The answer in the user's language, with no conversion text or error tag.
        EXPECT_TRUE(rec.boxes[0].text.startsWith(NotANumberText("lots"))) << rec.boxes[0].text.toStdString();
        EXPECT_FALSE(rec.boxes[0].text.contains("ERRNO"));
        EXPECT_EQ(f->FreeBytes().has_value(), r.taken);
    }
}

TEST_F(DownloadFrames, APrinterWithoutFiguresIsToldAndNothingStarts) {
    printer.setWordFault("use_capacity", sim::Fault::silence());
    printer.setWordFault("remain_capacity", sim::Fault::silence());
    const QString font = file("A.ttf", 100);
    const QString key = file("paper.pub", 100);
    auto fonts = make<TfraDownFonts>();
    auto keys = make<TfraDownPaperRollKey>();
    auto choose = [&](const QString& path) {
        rec.onDialog([path](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
    };
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"font download",
         [&] {
             fonts->ui->txtFilePath_F->setText(font);
             fonts->ui->btnDLFont->click();
             fonts->ui->txtFilePath_F->clear();
         }},
        {"font file choice",
         [&] {
             choose(font);
             fonts->ui->Button2->click();
         }},
        {"key download",
         [&] {
             keys->ui->txtFilePath_F->setText(key);
             keys->ui->btnDLFont->click();
         }},
    };
    for (const auto& [what, act] : rows) {
        SCOPED_TRACE(what);
        rec.boxes.clear();
        act();
        EXPECT_TRUE(finish(*fonts));
        EXPECT_TRUE(finish(*keys));
        EXPECT_EQ(boxTexts(),
                  QStringList{lang("Lang_Free_Unread").replace("{0}", lang("Lang_Port_NoAnswer"))});
    }
    for (const QString& w : words())
        EXPECT_FALSE(w.startsWith("do ")) << w.toStdString();
    EXPECT_TRUE(fonts->ui->txtFilePath_F->text().isEmpty()) << "the choice is dropped";
}

TEST_F(DownloadFrames, NoFileChoiceWhileTheDownloadRuns) {
    auto f = make<TfraDownFonts>();
    f->ui->txtFilePath_F->setText(file("Big.ttf", 5000));
    const QString other = file("Other.ttf", 10);
    f->ui->btnDLFont->click();
    ASSERT_TRUE(f->Running());
    rec.boxes.clear();
    rec.onDialog([other](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(other);
        return int(QDialog::Accepted);
    });
    // The file choice is greyed while the port is held.
    EXPECT_FALSE(f->ui->Button2->isEnabled());
    f->ui->Button2->click();
    ASSERT_TRUE(finish(*f));
    EXPECT_EQ(rec.dialogsRun, 0);
    EXPECT_EQ(boxTexts(), QStringList{lang("_DownloadSuccess")});
    const auto stored = printer.file("fonts", "E_Big.ttf");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, TestPattern(5000));
    // Afterwards a file can be chosen again.
    rec.onDialog([other](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(other);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(pump([&] { return f->ui->Button2->isEnabled(); }));
    press(*f, f->ui->Button2);
    EXPECT_EQ(f->ui->txtFilePath_F->text(), other);
}
