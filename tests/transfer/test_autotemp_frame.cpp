// The automatic-template frame against the printer simulator: the listing in
// both answer forms, the switch, deletes with and without the printer's
// confirmation, the duplicate check and the download's names and blocks.
#include "printer/PortHolder.h"
#include "tools/ToolFixture.h"

#include "TransferFixtures.h"
#include "transfer/FrameDownAutoTempFile.h"

#include "ui_FrameDownAutoTempFile.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <iterator>

namespace {

// Starts from the shared firmware timing and overrides three values; make() gives the result to
// every frame the tests build.
TransferTiming fastTiming() {
    TransferTiming t = FastFirmwareTiming();
    t.blockReadIntervalMs = 400; // a window that ends at the answer
    t.startReadIntervalMs = 1000;
    t.finishWaitMs = 20;
    return t;
}

// Keeps the row order, so the comparisons below check the order of the entries as well as their
// names.
QStringList entries(const QListWidget* l) {
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

} // namespace

// Drives one TfraDownAutoTempFile by clicking its buttons, then compares what the simulator
// recorded and stored with the frame's list and message boxes. The frame is null until make() has
// run, so each test calls that first. make() and select() return void because the ASSERT macros
// can only be used in void functions.
class AutoTempFrame : public ToolFixture {
protected:
    // keyed: the model with the ten "FTNNo_AutoTemp_" keys; else one without any.
    void make(bool keyed) {
        rec.allowAll(); // the boxes are compared where they matter
        const QString withKeys = ModelCatalog::instance().constant(QStringLiteral("TypedAutoTemp"));
        ASSERT_TRUE(FtnIsSupportedByModel(FTNNo_AutoTemp_GetType1, withKeys));
        // The model without keys must lack both the listing key and the delete-answer key; a model
        // with just one of them would mix the two behaviours.
        useModel(keyed ? withKeys : FirstModel([](const QString& m) {
            return !FtnIsSupportedByModel(FTNNo_AutoTemp_GetType1, m) &&
                   !FtnIsSupportedByModel(FTNNo_AutoTemp_DelRetType1, m);
        }));
        frame = std::make_unique<TfraDownAutoTempFile>();
        // The timing and the waits are set before any button is clicked, so every job a test
        // starts runs with them.
        frame->Timing = fastTiming();
        frame->OkWaitMs = 150;
        frame->StartOkWaitMs = 300;
        frame->PassPauseMs = 5;
    }
    // Returns the full path of a new file holding size bytes of the test pattern; size 0 leaves an
    // empty file. The QFile closes when the function returns, so the bytes are on disk before the
    // frame opens the path.
    QString file(const char* name, int size) {
        const QString p = dir.file(QString::fromLatin1(name));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TestPattern(size));
        return p;
    }
    // The name must match exactly one row, in the letter case the list shows. A missing or a
    // doubled entry fails here instead of letting a later click act on the wrong row.
    void select(const QString& entry) {
        const auto found = frame->ui->lsbAutoTmp->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        frame->ui->lsbAutoTmp->setCurrentItem(found.front());
    }
    // Lists the lengths in the order the printer recorded them and skips other kinds of record. A
    // block of length 0 counts as an entry, which is how an empty closing block becomes visible.
    std::vector<uint32_t> blockLengths() const {
        std::vector<uint32_t> n;
        for (const sim::DataRecord& r : printer.dataRecords())
            if (r.kind == sim::DataRecord::Kind::Block) n.push_back(r.length);
        return n;
    }
    // Joins verb, word and arguments with single spaces, for example "setval autoform_switch
    // label.prn", so that tests can compare whole commands or only their beginnings.
    QStringList textFrames() const {
        QStringList t;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text) {
                QStringList parts{QString::fromLatin1(f.verb), QString::fromLatin1(f.word)};
                for (const QByteArray& a : f.args)
                    parts << QString::fromLatin1(a);
                t << parts.join(' ');
            }
        return t;
    }
    // Returns false when the job is still running at the limit, so callers have to check the
    // result.
    bool finish() {
        return pump([&] { return !frame->Running(); }, 10000);
    }
    // Clicks and waits until the job it started has ended (its results applied).
    void press(QAbstractButton* b) {
        b->click();
        EXPECT_TRUE(finish());
    }
    QString lang(const char* key) const {
        return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
    }
    // Declared before the frame and therefore destroyed after it: the frame is gone before the
    // folder whose files it downloads.
    TempDir dir;
    std::unique_ptr<TfraDownAutoTempFile> frame;
};

// Both helpers are static, so no frame or printer is needed. One drops the language part from a
// listed name, the other puts it in lower case before the extension; "abc", which has no
// extension, gives an empty name.
TEST(AutoTempNames, SingleNameAndLanguageWord) {
    EXPECT_EQ(TfraDownAutoTempFile::EntryOfSingleName("LABEL.ZPL.prn"), "LABEL.prn");
    EXPECT_EQ(TfraDownAutoTempFile::EntryOfSingleName("A.prn"), "A.prn")
        << "too short to carry a language part";
    EXPECT_EQ(TfraDownAutoTempFile::NameWithLanguage("T.prn", "ZPL"), "T.zpl.prn");
    EXPECT_EQ(TfraDownAutoTempFile::NameWithLanguage("abc", "ZPL"), "");
}

TEST_F(AutoTempFrame, WithoutKeysOneNameListedAndTheLanguageWordInTheDownload) {
    make(false);
    printer.setAutoformSingleName(true);
    printer.storeFile("autoform", "LABEL.zpl.prn", QByteArray(10, 'x'));
    press(frame->ui->btnGetAutoTmp);
    // The printer holds LABEL.zpl.prn, but both the list and PrinterNames carry the name without
    // its language part.
    EXPECT_EQ(entries(frame->ui->lsbAutoTmp), QStringList{"LABEL.prn"});
    EXPECT_EQ(frame->PrinterNames, QStringList{"LABEL.prn"});

    frame->ui->txtFilePath->setText(file("T.prn", 2048));
    frame->ui->btnDLFile->click();
    ASSERT_TRUE(finish());
    // 2048 bytes fill two blocks of 1024 exactly, so an empty block follows to mark the end. A
    // file that ends in a shorter block needs none, as the 1500-byte download below shows.
    EXPECT_EQ(blockLengths(), (std::vector<uint32_t>{1024, 1024, 0}));
    const auto stored = printer.file("autoform", "T.zpl.prn");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, TestPattern(2048));
    EXPECT_EQ(boxTexts(), QStringList{lang("_DownloadSuccess")});
    EXPECT_EQ(entries(frame->ui->lsbAutoTmp), QStringList{"T.prn"}) << "the list is read again";

    // An empty file is refused by name: no start, no block, nothing stored.
    const size_t blocks = blockLengths().size();
    const QString empty = file("E.prn", 0);
    frame->ui->txtFilePath->setText(empty);
    frame->ui->btnDLFile->click();
    ASSERT_TRUE(finish());
    EXPECT_EQ(blockLengths().size(), blocks);
    EXPECT_FALSE(printer.file("autoform", "E.zpl.prn").has_value());
    // The box of the first download is still recorded at index 0, so the refusal is at index 1.
    // value() gives an empty text if that box is missing, which fails the comparison without
    // reading past the list.
    EXPECT_EQ(boxTexts().value(1), EmptyFileText(empty));
}

TEST_F(AutoTempFrame, DeleteAllRemovesEveryEntryOnce) {
    make(true);
    for (const char* n : {"A.prn", "B.prn", "C.prn"})
        printer.storeFile("autoform", n, QByteArray(10, 'x'));
    press(frame->ui->btnGetAutoTmp);
    ASSERT_EQ(entries(frame->ui->lsbAutoTmp), (QStringList{"A.prn", "B.prn", "C.prn"}));
    // Makes the middle row current, so the pass also has to cope with a selection whose neighbours
    // disappear.
    select("B.prn");
    press(frame->ui->btnDelAllTmp);
    EXPECT_EQ(frame->ui->lsbAutoTmp->count(), 0);
    EXPECT_TRUE(frame->PrinterNames.isEmpty());
    EXPECT_TRUE(printer.files().empty());
    // Three entries and three delete commands: no name was sent twice and none was skipped.
    EXPECT_EQ(textFrames().filter("do delete").size(), 3);
}

TEST_F(AutoTempFrame, KeyedListSwitchDeleteAndDuplicate) {
    make(true);
    printer.setAutoformSwitchAnswer(true);
    for (const char* n : {"A.prn", "Label.PRN"})
        printer.storeFile("autoform", n, QByteArray(10, 'x'));
    press(frame->ui->btnGetAutoTmp);
    ASSERT_EQ(entries(frame->ui->lsbAutoTmp), (QStringList{"A.prn", "Label.PRN"}));
    // isVisibleTo() asks whether the button would show if the frame were shown; isVisible() would
    // also depend on the frame's window being on screen.
    EXPECT_TRUE(frame->ui->btnCloseSwitchAutoform->isVisibleTo(frame.get()));

    // Switching on sends the lower-cased name and waits for "OK".
    select("Label.PRN");
    const QString before = frame->ui->btnSwitchAutoform->text();
    printer.clearFrames();
    press(frame->ui->btnSwitchAutoform);
    EXPECT_TRUE(textFrames().contains("setval autoform_switch label.prn"));
    EXPECT_EQ(boxTexts(), QStringList{lang("Lang_Word_AutoTempFileOpenSucc")});
    EXPECT_EQ(frame->ui->btnSwitchAutoform->text(), before) << "the caption stays with SwitchCloseType1";

    // A confirmed delete leaves the list; one the printer refuses stays and is reported.
    rec.boxes.clear();
    select("A.prn");
    press(frame->ui->btnDeleteAutoTmp);
    EXPECT_EQ(entries(frame->ui->lsbAutoTmp), QStringList{"Label.PRN"});
    EXPECT_TRUE(rec.boxes.empty());
    // This row exists only in the widget. The printer holds no such file, so it refuses the
    // delete.
    frame->ui->lsbAutoTmp->addItem("Gone.prn");
    select("Gone.prn");
    rec.expect();
    press(frame->ui->btnDeleteAutoTmp);
    EXPECT_EQ(entries(frame->ui->lsbAutoTmp), (QStringList{"Label.PRN", "Gone.prn"}));
    EXPECT_EQ(boxTexts(), QStringList{lang("FormDownloadFont_ErrIO")});

    // A name the printer lists, in any letter case, is refused before anything is sent.
    rec.boxes.clear();
    printer.clearFrames();
    // Differs from the listed Label.PRN only in letter case. The message has to name the chosen
    // file's spelling, not the printer's.
    frame->ui->txtFilePath->setText(file("LABEL.prn", 100));
    rec.expect();
    press(frame->ui->btnDLFile);
    EXPECT_EQ(boxTexts(), QStringList{lang("Lang_Word_AutoTempFileExistsD1").replace("%s", "LABEL.prn")});
    // Only the download command is ruled out, because the duplicate check may itself read the
    // printer's list.
    for (const QString& w : textFrames())
        EXPECT_FALSE(w.startsWith("do download")) << w.toStdString();
}

TEST_F(AutoTempFrame, KeyedDownloadKeepsTheNameAndAddsItUpperCase) {
    make(true);
    frame->ui->txtFilePath->setText(file("new.prn", 1500));
    frame->ui->btnDLFile->click();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(printer.file("autoform", "new.prn").has_value());
    EXPECT_EQ(blockLengths(), (std::vector<uint32_t>{1024, 476}));
    // The printer stores new.prn as it was given, while the frame adds its own entry in upper case
    // without reading the list again.
    EXPECT_TRUE(entries(frame->ui->lsbAutoTmp).contains("NEW.PRN"));
    EXPECT_TRUE(frame->PrinterNames.contains("NEW.PRN"));
}

TEST_F(AutoTempFrame, ButtonsWaitForTheRunningDownloadAndComeBackAfter) {
    make(true);
    printer.storeFile("autoform", "A.prn", QByteArray(10, 'x'));
    press(frame->ui->btnGetAutoTmp);
    select("A.prn");
    frame->ui->txtFilePath->setText(file("new.prn", 5000));
    const QString other = file("other.prn", 10);
    frame->ui->btnDLFile->click();
    ASSERT_TRUE(frame->Running());
    // Until its end has been shown, no button may take the port or change the
    // target: they are greyed from the start; the download's own button stays to cancel it.
    const QStringList sent = textFrames();
    rec.boxes.clear();
    // Should a click open a file dialog after all, this handler would accept other.prn as the new
    // target; the count of dialogs run shows that none opened.
    rec.onDialog([other](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(other);
        return int(QDialog::Accepted);
    });
    QAbstractButton* const refused[] = {
        frame->ui->btnGetAutoTmp, frame->ui->btnPrintAutoTmp,   frame->ui->btnDeleteAutoTmp,
        frame->ui->btnDelAllTmp,  frame->ui->btnSwitchAutoform, frame->ui->btnCloseSwitchAutoform,
        frame->ui->Button7};
    // click() does nothing on a disabled button, so these clicks must leave no trace in the
    // frames, the files or the list.
    for (QAbstractButton* b : refused) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }
    EXPECT_TRUE(frame->ui->btnDLFile->isEnabled());
    ASSERT_TRUE(finish());
    EXPECT_EQ(rec.dialogsRun, 0);
    EXPECT_EQ(boxTexts(), QStringList{lang("_DownloadSuccess")});
    const QStringList after = textFrames();
    for (const QString& w : after.mid(sent.size()))
        EXPECT_TRUE(w.startsWith("do download") || w.startsWith("getval autoform")) << w.toStdString();
    const auto stored = printer.file("autoform", "new.prn");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, TestPattern(5000));
    // Neither of the two delete buttons reached the printer.
    EXPECT_TRUE(printer.file("autoform", "A.prn").has_value());
    EXPECT_EQ(entries(frame->ui->lsbAutoTmp), (QStringList{"A.prn", "NEW.PRN"}));

    // Afterwards the buttons come back and the list is read again.
    ASSERT_TRUE(pump([&] { return frame->ui->btnGetAutoTmp->isEnabled(); }));
    for (QAbstractButton* b : refused)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    printer.clearFrames();
    press(frame->ui->btnGetAutoTmp);
    EXPECT_TRUE(textFrames().contains("getval autoform"));
    // The fresh reading replaces the frame's own NEW.PRN with the name as the printer stores it.
    EXPECT_EQ(entries(frame->ui->lsbAutoTmp), (QStringList{"A.prn", "new.prn"}));

    // Another transfer of the program holds the port as well: greyed until it ends.
    const int owner = 0;
    // The address of owner identifies the holder, so give() must get the same one. The holder is
    // shared by the whole program; the checks up to give() use EXPECT, which does not leave the
    // test with the port still taken.
    ASSERT_TRUE(PortHolder::instance().take(&owner));
    EXPECT_TRUE(pump([&] { return !frame->ui->btnDLFile->isEnabled(); }));
    printer.clearFrames();
    rec.boxes.clear();
    for (QAbstractButton* b : {frame->ui->btnGetAutoTmp, frame->ui->btnDLFile}) {
        EXPECT_FALSE(b->isEnabled());
        b->click();
    }
    PortHolder::instance().give(&owner);
    EXPECT_TRUE(pump([&] { return frame->ui->btnDLFile->isEnabled(); }));
    EXPECT_TRUE(printer.frames().empty());
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(AutoTempFrame, AFailedOpenBeforeTheDuplicateCheckIsToldOnce) {
    make(true);
    frame->ui->txtFilePath->setText(file("new.prn", 100));
    printer.setRefuseConnections(true);
    press(frame->ui->btnDLFile);
    printer.setRefuseConnections(false);
    EXPECT_FALSE(frame->Running());
    // Checking for duplicates and starting the download both need the port. Exactly one box means
    // the failed open ended the job there, with no second message from a later step.
    EXPECT_EQ(rec.boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
}

// A list that did not come whole keeps the frame's list and says why. Before
// a download that must not repeat a listed name, it stops the download: the
// check needs the printer's whole list.
TEST_F(AutoTempFrame, AListThatDidNotComeWholeIsKeptAndStopsTheCheckedDownload) {
    make(true);
    printer.storeFile("autoform", "A.prn", QByteArray(10, 'x'));
    press(frame->ui->btnGetAutoTmp);
    ASSERT_EQ(entries(frame->ui->lsbAutoTmp), QStringList{"A.prn"});
    const struct {
        const char* what;
        sim::Fault fault;
        QString reason;
    } faults[] = {
        {"closing after 2 bytes", sim::Fault::cutOff(2), lang("Lang_Port_Closed")},
        {"silent", sim::Fault::silence(), lang("Lang_Port_NoAnswer")},
        {"broken off", sim::Fault::shortAnswer(2), lang("Lang_List_Cut")},
        {"garbage", sim::Fault::wrong(QByteArray("A\x01", 2) + '\0'), lang("Lang_List_Garbage")},
    };
    const QString sentence = lang("Lang_List_AutoTemplates");
    for (const auto& r : faults) {
        SCOPED_TRACE(r.what);
        rec.boxes.clear();
        printer.setWordFault("autoform", r.fault);
        press(frame->ui->btnGetAutoTmp);
        // Cleared before the assertions, so the fault cannot reach the next round.
        printer.clearFaults();
        ASSERT_EQ(rec.boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
        // The sentence has a {0} where the reason goes, so only the text before it can be compared
        // literally; the reason is looked for separately.
        EXPECT_TRUE(rec.boxes[0].text.startsWith(sentence.left(sentence.indexOf("{0}"))));
        EXPECT_TRUE(rec.boxes[0].text.contains(r.reason)) << rec.boxes[0].text.toStdString();
        EXPECT_EQ(entries(frame->ui->lsbAutoTmp), QStringList{"A.prn"});
    }

    // new.prn is not among the listed names, so what stops this download is the unread list and
    // not a duplicate.
    frame->ui->txtFilePath->setText(file("new.prn", 100));
    printer.setWordFault("autoform", sim::Fault::silence());
    printer.clearFrames();
    rec.boxes.clear();
    press(frame->ui->btnDLFile);
    printer.clearFaults();
    ASSERT_EQ(rec.boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(rec.boxes[0].text.contains(lang("Lang_Port_NoAnswer")));
    for (const QString& t : textFrames())
        EXPECT_FALSE(t.startsWith("do download")) << t.toStdString();
    // Nothing was transferred earlier in this test, so the record of blocks must be empty
    // altogether.
    EXPECT_TRUE(blockLengths().empty());
}
