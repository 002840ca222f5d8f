// The Files, Font and CSV pages against the printer simulator: the bytes on
// the wire for every command form, what the lists show, the storage figures,
// the automatic-label switch and the refusals.
#include "SimSync.h"
#include "TransferPageForms.h"
#include "WindowExchanges.h"
#include "tools/ToolFixture.h"

#include "app/DplControlCodes.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "transfer/FilesPage.h"
#include "transfer/TransferState.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

namespace {

// Picks the first model of a named list that also meets the condition, so the tests stay free of
// fixed model names. When no model fits, the result is an empty string, which use() turns into a
// failure.
QString model(
    const char* role, const std::function<bool(const QString&)>& fits = [](const QString&) { return true; }) {
    for (const QString& m : ListModels(LocalModelList(QString::fromLatin1(role))))
        if (fits(m)) return m;
    return {};
}

QStringList texts(const QListWidget* l) {
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

} // namespace

// Fixture for the three pages as one FilesPage object. Each test picks a model, generation and
// language with use(), fills the simulator, clicks through press() and then compares frames, list
// rows and message boxes. The page reads its model, language and generation from globals, so use()
// has to come before the press it is meant to govern.
class FilesPageTest : public ToolFixture, protected TransferPageForms {
protected:
    explicit FilesPageTest(int generation = 2) : ToolFixture(generation) {}

    void SetUp() override {
        ToolFixture::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this check
        // the forms would be built on a half-made fixture.
        if (HasFatalFailure()) return;
        // The storage figures are grouped by the default locale. US English gives 1,234,567, the
        // form the storage test expects.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        buildForms();
        // Stands in for the printer's language query: it counts the call and sets the global to
        // "dpl". The count lets a test prove that the question was or was not asked.
        ctx.readEmulation = [this] {
            ++emulationReads;
            gPrinterLanguage = QStringLiteral("dpl");
        };
        ctx.writeEmulation = [this](QComboBox* c) { emulationWrites << c->currentText(); };
        pg = new FilesPage(ctx, root.get());
        // The DPL control codes are shared state. They are kept here and reset to their defaults,
        // so that the \x02 bytes expected on the wire do not depend on an earlier test, and
        // TearDown puts them back.
        savedCodes = DplControlCodes();
        DplControlCodes() = {};
        gPrinterFreeBytes = 0;
    }
    void TearDown() override {
        // These globals outlive the fixture object. Each one left changed would carry over into
        // the next test of the same process.
        DplControlCodes() = savedCodes;
        root.reset();
        QLocale::setDefault(QLocale::c());
        gToolType.clear();
        gOemCo.clear();
        gDebugAnswer = false;
        gPrinterFreeBytes = 0;
        ToolFixture::TearDown();
    }

    // Writes without an answer may still be on their way to the simulator:
    // they are all in once it saw the port close.
    void settle() const { EXPECT_TRUE(SyncFrames(printer)); }
    // The raw lines the printer received since the last clear, each with its CR LF.
    QByteArray rawWire() const {
        settle();
        QByteArray w;
        // The simulator hands over raw lines without their line end, so CR LF is added back here.
        // A DPL delete carries its own CR inside the line, which is why its expected bytes end in
        // \r\r\n.
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Raw) w += f.bytes + "\r\n";
        return w;
    }
    // "do delete bitmaps A.BMP" for text frames with their arguments.
    QStringList textFrames() const {
        settle();
        QStringList t;
        for (const sim::Frame& f : printer.frames()) {
            // The sync word belongs to the settling above, not to the page, so it is left out of
            // the frames the tests compare.
            if (f.word == kSyncWord) continue;
            if (f.kind == sim::Frame::Kind::Key) {
                // The key id is written in decimal and the value in hex: key 0x1B4 set to the byte
                // 1 reads "setkey 436 01".
                t << QStringLiteral("%1 %2 %3")
                         .arg(QString::fromLatin1(f.verb))
                         .arg(f.id)
                         .arg(QString::fromLatin1(f.value.toHex()));
            } else if (f.kind == sim::Frame::Kind::Text) {
                // Verb, word and arguments are joined with single blanks. An argument that is
                // empty still adds its blank, so deleting a file with an empty name reads "do
                // delete csv_file " with a blank at the end.
                QStringList parts{QString::fromLatin1(f.verb), QString::fromLatin1(f.word)};
                for (const QByteArray& a : f.args)
                    parts << QString::fromLatin1(a);
                t << parts.join(' ');
            }
        }
        return t;
    }
    // Makes the one row with exactly this text current, since the page's handlers act on the
    // selected row. A missing or double row fails the test, but the ASSERT ends only this helper
    // and the test goes on.
    void select(QListWidget* l, const QString& entry) {
        const auto found = l->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        l->setCurrentItem(found.front());
    }
    // Puts files straight into the simulator's storage without any exchange, each with 100 bytes
    // of filler. The tests look at names, not at contents.
    void store(const char* kind, std::initializer_list<const char*> names) {
        for (const char* n : names)
            printer.storeFile(kind, n, QByteArray(100, 'x'));
    }
    // Settles first: a delete gets no answer, so it may still be under way when press() returns,
    // and the file would seem to have survived.
    bool stored(const char* kind, const char* name) const {
        settle();
        return printer.file(kind, name).has_value();
    }
    // The generation and the language are set after useModel(), so the values given here are the
    // ones that hold, whatever the model switch does to them.
    void use(const QString& m, int gen, const char* language) {
        ASSERT_FALSE(m.isEmpty());
        useModel(m);
        ProtocolGen = gen;
        gPrinterLanguage = QString::fromLatin1(language);
    }
    QString lang(const char* key) const {
        return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
    }
    // The storage figures as a page switch reads them on its worker and shows them.
    bool getSpace() { return pg->ShowSpace(FilesPage::ReadSpace(gFtnModel.get(), ProtocolGen.load())); }
    // Clicks and waits until the job it started has ended (its results applied).
    void press(QAbstractButton* b) {
        // The handler hands its exchange to a worker, and the results come back through the event
        // loop. pump() therefore has to run events until Busy() is false. A handler that refuses
        // at once leaves nothing to wait for.
        b->click();
        EXPECT_TRUE(pump([&] { return !pg->Busy(); }));
    }

    FilesPage* pg = nullptr;
    int emulationReads = 0;
    QStringList emulationWrites;
    TDplControlCodes savedCodes;
};

// ---------------------------------------------------------------- pictures

TEST_F(FilesPageTest, PicturesInEveryFormByteExact) {
    // The GRF-only listing needs a model outside the all-files list. The same model is then run as
    // generation 1, where the listing asks for *.* instead of *.GRF.
    const QString zplGrf =
        model("ImageZplModels", [](const QString& m) { return !InRole("ImageZplAllFilesModels", m); });
    // One printer language form per row. Picture b is printed and deleted alone, and a is what
    // remains for "delete all". A row with empty byte strings expects packet frames such as
    // "getval bitmaps". The EPL row differs twice: names go out without their extension (B.PCX
    // becomes "B"), and "delete all" is the wildcard GK"*" even for one picture.
    struct Case {
        QString model;
        int gen;
        const char* language;
        const char* a;
        const char* b;
        QByteArray list, print, deleteB, deleteAll; // raw bytes; empty: packet frames
        bool read;
        const char* printed; // the name the printer was asked to print
    } cases[] = {
        {zplGrf, 2, "zpl", "A.GRF", "B.GRF", "^XA\r\n^HWE:*.GRF\r\n^XZ\r\n",
         "^XA^PW1000^LL480^PON^FO100,100^XGE:B.GRF^FS^XZ\r\n\r\n\r\n\r\n", "^XA\r\n^IDE:B.GRF\r\n^XZ\r\n",
         "^XA\r\n^IDE:A.GRF\r\n^XZ\r\n", true, "B.GRF"},
        {zplGrf, 1, "zpl", "A.GRF", "B.PNG", "^XA\r\n^HWE:*.*\r\n^XZ\r\n",
         "^XA^PW1000^LL480^PON^FO100,100^XGE:B.PNG^FS^XZ\r\n\r\n\r\n\r\n", "^XA\r\n^IDE:B.PNG\r\n^XZ\r\n",
         "^XA\r\n^IDE:A.GRF\r\n^XZ\r\n", true, "B.PNG"},
        {model("ImageDplModels"), 2, "dpl", "A.BMP", "B.BMP", "\x02WG\r\n",
         "\x02m\r\n\x02KcLW1000;CL0800\r\n\x02L\r\n1Y0000000000030B.BMP\r\nE\r\r\n", "\x02xEGB.BMP\r\r\n",
         "\x02xEGA.BMP\r\r\n", true, "B.BMP"},
        {model("ImageTsplModels"), 2, "tspl", "A.BMP", "B.BMP", "~!F\r\n",
         "SIZE 100mm,80mm\r\nDIRECTION 1,0\r\nCLS\r\nPUTBMP 0,0,\"B.BMP\"\r\nPRINT 1,1\r\n",
         "KILL E,\"B.BMP\"\r\n", "KILL E,\"A.BMP\"\r\n", true, "B.BMP"},
        {model("ImageEplModels", [](const QString& m) { return !InRole("ImageZplModels", m); }), 2, "epl",
         "A.PCX", "B.PCX", "UG\r\n", "GG0,0,\"B\"\r\nP1\r\n", "GK\"B\"\r\n", "GK\"*\"\r\n", true, "B"},
        {model("ImageDplModels"), 2, "zpl", "A.BMP", "B.BMP", {}, {}, {}, {}, false, "B.BMP"},
    };
    // Each round ends with both pictures deleted, so the next one starts with an empty picture
    // store although the simulator is the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString() + " " + c.language + " gen " + std::to_string(c.gen));
        use(c.model, c.gen, c.language);
        store("bitmaps", {c.a, c.b});
        store("fonts", {"F.TTF"});
        // A marker row in the font list. It shows whether a picture listing clears that list as a
        // side effect, which is expected for the raw ZPL answer and not for the packet one.
        font.lvFonts->addTopLevelItem(new QTreeWidgetItem(QStringList{"x", "y"}));
        const int connections = printer.connectionsAccepted();
        printer.clearFrames();

        press(files.btnGetAllImage);
        // For the packet row this expects no raw bytes at all, and the next check names the single
        // packet frame that takes their place.
        EXPECT_EQ(rawWire(), c.list);
        if (c.list.isEmpty()) {
            EXPECT_EQ(textFrames(), QStringList{"getval bitmaps"});
        }
        EXPECT_EQ(texts(files.lsbImage), (QStringList{c.a, c.b}));
        // The flag tells the two kinds of listing apart: set after a listing in the printer's own
        // language, not set after a packet listing.
        EXPECT_EQ(pg->ImageListRead, c.read);
        EXPECT_TRUE(files.btnGetAllImage->isEnabled());
        // Only a ZPL answer empties the font list.
        EXPECT_EQ(font.lvFonts->topLevelItemCount(), QByteArray(c.language) == "zpl" && c.read ? 0 : 1);
        font.lvFonts->clear();

        printer.clearFrames();
        select(files.lsbImage, c.b);
        press(files.btnPrintImage);
        if (c.print.isEmpty())
            EXPECT_EQ(textFrames(), QStringList{QStringLiteral("do print bitmaps %1").arg(c.b)});
        else
            EXPECT_EQ(rawWire(), c.print);
        // An empty print log ends the test here, because back() on an empty container is
        // undefined.
        ASSERT_FALSE(printer.prints().empty());
        EXPECT_EQ(printer.prints().back().second, QByteArray(c.printed));

        printer.clearFrames();
        select(files.lsbImage, c.b);
        press(files.btnDelCurImage);
        // The words for used and free storage differ by generation: used_capacity and
        // free_capacity for 1, use_capacity and remain_capacity for 2. Used is asked before free
        // in both.
        const QStringList space = c.gen == 1 ? QStringList{"getval used_capacity", "getval free_capacity"}
                                             : QStringList{"getval use_capacity", "getval remain_capacity"};
        // A packet delete is followed by the two storage questions. The frames are compared as a
        // whole and in order, so a fresh listing after the delete would fail here.
        if (c.deleteB.isEmpty()) {
            EXPECT_EQ(textFrames(), QStringList{QStringLiteral("do delete bitmaps %1").arg(c.b)} + space);
        } else {
            EXPECT_EQ(rawWire(), c.deleteB);
            // The storage figures follow a ZPL delete only.
            EXPECT_EQ(textFrames(), QByteArray(c.language) == "zpl" ? space : QStringList());
        }
        EXPECT_FALSE(stored("bitmaps", c.b));
        // The row disappears without a new listing: the page takes it out itself, as the exact
        // wire checks above show no further query.
        EXPECT_EQ(texts(files.lsbImage), QStringList{c.a});

        printer.clearFrames();
        press(files.btnDelAllImage);
        if (c.deleteAll.isEmpty()) {
            EXPECT_EQ(textFrames(), QStringList{QStringLiteral("do delete bitmaps %1").arg(c.a)} + space);
        } else {
            EXPECT_EQ(rawWire(), c.deleteAll);
            // Unlike the single delete, "delete all" asks for the storage figures in each language
            // of the table, also in DPL, TSPL and EPL.
            EXPECT_EQ(textFrames(), space);
        }
        EXPECT_FALSE(stored("bitmaps", c.a));
        EXPECT_EQ(files.lsbImage->count(), 0);
        // The font file was stored to show that "delete all" keeps to pictures and does not empty
        // the whole storage.
        EXPECT_TRUE(stored("fonts", "F.TTF"));
        // Each of the four handlers opened the port and closed it again.
        EXPECT_EQ(printer.connectionsAccepted(), connections + 4);
    }
    // No step in any row may raise a message box. A success is silent.
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(FilesPageTest, PictureDeleteAllOfManyEplEntriesIsOneCommand) {
    // With a single picture the wildcard could not be told from one command per row. Three entries
    // make the difference visible: one GK line and not three.
    use(model("ImageEplModels"), 2, "epl");
    store("bitmaps", {"A.PCX", "B.PCX", "C.PCX"});
    press(files.btnGetAllImage);
    ASSERT_EQ(files.lsbImage->count(), 3);
    printer.clearFrames();
    press(files.btnDelAllImage);
    EXPECT_EQ(rawWire(), "GK\"*\"\r\n");
    EXPECT_EQ(files.lsbImage->count(), 0);
}

TEST_F(FilesPageTest, PictureButtonsWithoutSelectionOrPort) {
    use(model("ImageZplModels"), 2, "zpl");
    store("bitmaps", {"A.GRF"});
    // Delete all of an empty list sends nothing.
    const int before = printer.connectionsAccepted();
    printer.clearFrames();
    // Nothing goes over the wire, but the port is still opened and closed, and this press counts
    // as the first of the three connections checked below.
    press(files.btnDelAllImage);
    EXPECT_TRUE(printer.frames().empty());
    // No selection: the port is closed first, then the box.
    files.lsbImage->addItem("A.GRF");
    for (QPushButton* b : {files.btnPrintImage, files.btnDelCurImage}) {
        // The box opens while press() is running, so the answer has to be arranged before the
        // click.
        rec.expect();
        press(b);
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes.back().title, gWarnTitle);
        EXPECT_EQ(rec.boxes.back().text, lang("msgSI"));
        EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Information);
        rec.boxes.clear();
    }
    EXPECT_TRUE(printer.frames().empty());
    QElapsedTimer t;
    t.start();
    // The simulator may count a connection a little after the page has finished with it, so the
    // test polls for up to 20 seconds. The exact comparison after the loop also catches a
    // connection too many.
    while (printer.connectionsAccepted() < before + 3 && t.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_EQ(printer.connectionsAccepted(), before + 3);
    EXPECT_TRUE(stored("bitmaps", "A.GRF"));
    // A printer that is not there: the open box, nothing else, the list stays.
    printer.setRefuseConnections(true);
    select(files.lsbImage, "A.GRF");
    rec.expect();
    press(files.btnDelCurImage);
    ASSERT_EQ(rec.boxes.size(), 1u);
    // Only the start of the text is fixed. What follows depends on why the port could not be
    // opened.
    EXPECT_TRUE(rec.boxes.back().text.startsWith(gErrTexts.OpenPort));
    // The row goes only when the delete was sent. After a failed open the list still matches what
    // the printer holds.
    EXPECT_EQ(files.lsbImage->count(), 1);
}

TEST_F(FilesPageTest, NamesFromThePrinterThatCannotGoBackAreRefused) {
    use(model("ImageZplModels"), 2, "zpl");
    // In ZPL the characters ^ and ~ begin a command. Put into ^IDE:name, the name A^XZ.GRF would
    // end the format at its ^XZ and the rest would be read as something else.
    for (const char* name : {"A^XZ.GRF", "B~JR.GRF"}) {
        files.lsbImage->clear();
        files.lsbImage->addItem(QString::fromLatin1(name));
        select(files.lsbImage, QString::fromLatin1(name));
        printer.clearFrames();
        rec.expect();
        press(files.btnDelCurImage);
        ASSERT_EQ(rec.boxes.size(), 1u);
        // The box has to name the entry, and the frame check that follows proves the name was
        // refused before anything was sent.
        EXPECT_TRUE(rec.boxes.back().text.contains(QString::fromLatin1(name)));
        EXPECT_TRUE(printer.frames().empty());
        EXPECT_EQ(files.lsbImage->count(), 1);
        rec.boxes.clear();
    }
    // In packet mode a quote would end the value early.
    use(model("ImageZplModels"), 2, "");
    files.lsbImage->clear();
    files.lsbImage->addItem("A\".BMP");
    files.lsbImage->setCurrentRow(0);
    rec.expect();
    press(files.btnPrintImage);
    // The loop cleared the boxes at the end of each round, so this one box belongs to the quote.
    EXPECT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(printer.prints().empty());
}

// ---------------------------------------------------------------- fonts

TEST_F(FilesPageTest, PacketFontsListAndDeleteWithTheirPrefix) {
    use(model("PictureOnly"), 2, "zpl");
    // Three forms of name: R_ for RAM, E_ for flash, and one without a prefix, which is listed
    // under flash.
    store("fonts", {"R_ARIAL.TTF", "E_SIMSUN.TTF", "CODE.FNT"});
    store("bitmaps", {"LOGO.BMP"});
    // In this mode the listing adds one more row of its own, so three stored fonts give four rows.
    gDebugAnswer = true;
    press(font.btnGetAllFont);
    EXPECT_TRUE(font.btnGetAllFont->isEnabled());
    const QString ram = lang("cmbLakeBoart1"), flash = lang("cmbLakeBoart2");
    // The printer lists them by name: CODE.FNT, E_SIMSUN.TTF, R_ARIAL.TTF.
    ASSERT_EQ(font.lvFonts->topLevelItemCount(), 4);
    // The prefix becomes the first column and is cut from the second: R_ARIAL.TTF shows as the RAM
    // text and ARIAL.TTF. Deleting has to put the two together again.
    const QStringList rows[] = {
        {flash, "CODE.FNT"}, {flash, "SIMSUN.TTF"}, {ram, "ARIAL.TTF"}, {flash, "SIMSUN.TTF"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(font.lvFonts->topLevelItem(i)->text(0), rows[i][0]) << i;
        EXPECT_EQ(font.lvFonts->topLevelItem(i)->text(1), rows[i][1]) << i; // the last is the debug row
    }
    gDebugAnswer = false;

    // One font: asked first; Cancel sends nothing.
    font.lvFonts->setCurrentItem(font.lvFonts->topLevelItem(2));
    // The listing's own frames are dropped here, so an empty list after Cancel means that the
    // delete sent nothing.
    printer.clearFrames();
    rec.expect(MsgAnswer::Cancel);
    press(font.btnDeleteCurFont);
    EXPECT_EQ(rec.boxes.back().text, lang("SLang_msgDeleteCurFontTip"));
    EXPECT_TRUE(printer.frames().empty());
    rec.expect(MsgAnswer::Ok);
    press(font.btnDeleteCurFont);
    // The stored name is rebuilt from the row: the RAM text gives R_ back, so ARIAL.TTF goes out
    // as R_ARIAL.TTF. The storage figures are read again afterwards.
    EXPECT_EQ(textFrames(),
              (QStringList{"do delete fonts R_ARIAL.TTF", "getval use_capacity", "getval remain_capacity"}));
    EXPECT_FALSE(stored("fonts", "R_ARIAL.TTF"));
    EXPECT_EQ(font.lvFonts->topLevelItemCount(), 3);

    // All: one question, from the last row up.
    printer.clearFrames();
    // The boxes of the single delete are cleared, so the size of 1 below proves one question for
    // the whole list and not one per font.
    rec.boxes.clear();
    rec.expect(MsgAnswer::Ok);
    press(font.btnDeleteAllFont);
    EXPECT_EQ(rec.boxes.size(), 1u);
    // Left over are CODE.FNT, SIMSUN.TTF and the debug row, again SIMSUN.TTF. From the bottom up
    // that gives the SIMSUN delete twice and then CODE. The storage figures are asked once, after
    // the last delete.
    EXPECT_EQ(textFrames(),
              (QStringList{"do delete fonts E_SIMSUN.TTF", "do delete fonts E_SIMSUN.TTF",
                           "do delete fonts E_CODE.FNT", "getval use_capacity", "getval remain_capacity"}));
    EXPECT_EQ(font.lvFonts->topLevelItemCount(), 0);
    EXPECT_TRUE(stored("bitmaps", "LOGO.BMP"));
}

TEST_F(FilesPageTest, FontsOfGenerationOneKeepTheirFullName) {
    // Generation 1 neither cuts off the prefix nor adds one. R_ARIAL.TTF is therefore listed under
    // flash in spite of its R_, and the delete sends the name as the row shows it.
    use(model("PictureOnly"), 1, "zpl");
    store("fonts", {"R_ARIAL.TTF"});
    press(font.btnGetAllFont);
    ASSERT_EQ(font.lvFonts->topLevelItemCount(), 1);
    EXPECT_EQ(font.lvFonts->topLevelItem(0)->text(0), lang("cmbLakeBoart2"));
    font.lvFonts->setCurrentItem(font.lvFonts->topLevelItem(0));
    printer.clearFrames();
    rec.expect(MsgAnswer::Ok);
    press(font.btnDeleteCurFont);
    // value(0) gives an empty string when no frame came, so a missing delete fails the comparison
    // instead of reading past the end of the list.
    EXPECT_EQ(textFrames().value(0), "do delete fonts R_ARIAL.TTF");
    EXPECT_FALSE(stored("fonts", "R_ARIAL.TTF"));
}

TEST_F(FilesPageTest, DplFontsWithoutQuestion) {
    use(model("FontDplModels"), 2, "dpl");
    store("fonts", {"ARIAL.TTF", "FIXED.FNT"});
    press(font.btnGetAllFont);
    ASSERT_EQ(font.lvFonts->topLevelItemCount(), 2);
    EXPECT_EQ(font.lvFonts->topLevelItem(0)->text(1), "ARIAL.TTF");
    EXPECT_EQ(font.lvFonts->topLevelItem(1)->text(1), "FIXED.FNT");
    printer.clearFrames();
    press(font.btnDeleteAllFont);
    // DPL deletes run from the first row down, unlike the packet fonts, and carry the bare name.
    // The first \r ends the DPL command, and the CR LF after it ends the line.
    EXPECT_EQ(rawWire(), "\x02xEARIAL.TTF\r\r\n\x02xEFIXED.FNT\r\r\n");
    EXPECT_EQ(textFrames(), (QStringList{"getval use_capacity", "getval remain_capacity"}));
    EXPECT_EQ(font.lvFonts->topLevelItemCount(), 0);
    EXPECT_TRUE(printer.files().empty());
    // No answer was arranged and no box may appear: the DPL way deletes without the question that
    // the packet way asks.
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(FilesPageTest, FontButtonsWithoutSelectionAndTheTestButton) {
    use(model("PictureOnly"), 2, "zpl");
    const int before = printer.connectionsAccepted();
    rec.expect();
    press(font.btnDeleteCurFont);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes.back().text, lang("msgSF"));
    // The order differs from the picture buttons, which open the port before they notice that
    // nothing is selected.
    EXPECT_EQ(printer.connectionsAccepted(), before) << "the port is not opened";
    // The sample print button follows the selection.
    QPushButton* test = font.btnTestFont;
    font.lvFonts->addTopLevelItem(new QTreeWidgetItem(QStringList{"m", "A.TTF"}));
    font.lvFonts->setCurrentItem(font.lvFonts->topLevelItem(0));
    EXPECT_TRUE(test->isEnabled());
    // clearSelection() leaves the current item as it was. The button going grey therefore shows
    // that it follows the selection and not the current row.
    font.lvFonts->clearSelection();
    EXPECT_FALSE(test->isEnabled());
}

// The language is asked on the port the page's worker opened, before the
// sample goes out; the window takes it over afterwards.
TEST_F(FilesPageTest, FontSampleReadsTheLanguageAgainAndPrintsTheSelectedFont) {
    // The page starts with "dpl" while the simulator will answer "zpl". A sample built from the
    // old value would come out in the wrong language and fail the byte check below.
    use(model("PictureOnly", [](const QString& m) { return !InRole("NumericValue", m); }), 2, "dpl");
    printer.setText("ppl", "zpl");
    // The outer function hands over the reader, and the reader does the exchange later, on the
    // open port. An empty answer becomes nullopt, which means "not known", so the language in use
    // is not overwritten by an empty one.
    ctx.emulationReader = [] {
        return std::function<std::optional<QString>()>([]() -> std::optional<QString> {
            QString answer;
            int count = 0;
            GetValLogged(CmdWord("ppl"), answer, count);
            if (answer.isEmpty()) return std::nullopt;
            return answer.trimmed();
        });
    };
    // Takes over the answer after the job: the global changes only if the printer gave a language.
    // The counter goes up either way, which shows that this step ran once.
    ctx.applyEmulation = [this](const std::optional<QString>& language) {
        ++emulationReads;
        if (language) gPrinterLanguage = *language;
    };
    font.lvFonts->addTopLevelItem(new QTreeWidgetItem(QStringList{lang("cmbLakeBoart1"), "A.TTF"}));
    font.lvFonts->setCurrentItem(font.lvFonts->topLevelItem(0));
    const int before = printer.connectionsAccepted();
    // Text made of blanks and line breaks counts as empty. The page stops before it opens the
    // port, so neither the connection count nor the language count moves.
    font.rtTestText->setPlainText(" \n ");
    press(font.btnTestFont);
    EXPECT_EQ(printer.connectionsAccepted(), before) << "blanks print nothing";
    EXPECT_EQ(emulationReads, 0);

    // Each line of the box becomes a ^FO/^FD pair of its own, 25 dots below the last: AB at
    // 100,100 and CD at 100,125.
    font.rtTestText->setPlainText("AB\nCD");
    printer.clearFrames();
    press(font.btnTestFont);
    EXPECT_EQ(emulationReads, 1);
    EXPECT_EQ(gPrinterLanguage, "zpl");
    // Nine frames are one question and eight raw lines: ^XA, ^CI28, the font line, two pairs of
    // ^FO and ^FD, and ^XZ. The sample has no answer, so the test waits for the frames themselves.
    ASSERT_TRUE(printer.waitForFrames(9, 5000)) << "the question and the sample's eight lines arrive";
    EXPECT_EQ(textFrames().value(0), "getval ppl") << "asked first";
    EXPECT_EQ(rawWire(), "^XA\r\n^CI28\r\n^A@N,50,50,R_A.TTF\r\n^FO100,100\r\n^FDAB^FS\r\n"
                         "^FO100,125\r\n^FDCD^FS\r\n^XZ\r\n");
    // The job has to give the port back when it ends. A count above zero would mean that it is
    // still held.
    EXPECT_EQ(gPortOpen.load(), 0);
    EXPECT_TRUE(rec.boxes.empty());

    // The box holds 255 characters at most.
    font.rtTestText->setPlainText(QString(300, 'x'));
    EXPECT_EQ(font.rtTestText->toPlainText().size(), 255);
}

TEST_F(FilesPageTest, FontFileChoiceByNameLength) {
    TempDir dir;
    // The extension counts towards the limit: 27 letters and ".ttf" make 31 characters, the
    // longest name accepted. The next one, with 28 letters, has 32 and is refused.
    const QString ok31 = dir.file(QString(27, 'a') + ".ttf");
    const QString long32 = dir.file(QString(28, 'a') + ".ttf");
    const QString blank = dir.file("my font.ttf");
    for (const QString& p : {ok31, long32, blank}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The dialog blocks inside the click, so its handler has to be in place before press(). The
    // cast to a reference throws if some dialog other than a file dialog opens.
    auto choose = [this](const QString& path) {
        rec.onDialog([path](QDialog& d) {
            auto& fd = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.objectName(), "dlgOpen");
            fd.selectFile(path);
            return int(QDialog::Accepted);
        });
        press(font.Button2);
    };
    choose(ok31);
    EXPECT_EQ(font.txtFilePath_F->text(), ok31);
    rec.expect();
    choose(long32);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes.back().text.contains("31"));
    // A %s left in the text would mean that the limit was not filled into the translated message.
    EXPECT_FALSE(rec.boxes.back().text.contains("%s"));
    // A refused file does not clear the field: the path chosen before stays in use.
    EXPECT_EQ(font.txtFilePath_F->text(), ok31);
    rec.expect();
    choose(blank);
    // The box of the long name was not cleared, so the count is two, and back() is the one about
    // the blank in the name.
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(rec.boxes.back().text, lang("msgASCIIFileName"));
    EXPECT_EQ(font.txtFilePath_F->text(), ok31);
}

// ---------------------------------------------------------------- templates

TEST_F(FilesPageTest, TemplatesOfGenerationOneCarryZpl) {
    use(model("PictureOnly", [](const QString& m) { return !InRole("TemplateNoZplSuffixGen1Models", m); }), 1,
        "zpl");
    // The listing keeps names ending in .prn in any case and hides the .ZPL before it.
    // LABEL.ZPL.prn shows as LABEL.prn and SHIP.zpl.PRN as SHIP.PRN, while OTHER.ZPL.txt is left
    // out for its extension.
    store("labels", {"LABEL.ZPL.prn", "OTHER.ZPL.txt", "SHIP.zpl.PRN"});
    press(files.btnGetAllTmp);
    EXPECT_EQ(texts(files.lsbTemplate), (QStringList{"LABEL.prn", "SHIP.PRN"}));
    select(files.lsbTemplate, "LABEL.prn");
    printer.clearFrames();
    press(files.btnPrintTmp);
    // The printer knows the file by its full name, so the hidden part goes back in before the
    // extension: LABEL.prn is sent as LABEL.ZPL.prn.
    EXPECT_EQ(textFrames(), QStringList{"do print labels LABEL.ZPL.prn"});
    select(files.lsbTemplate, "LABEL.prn");
    printer.clearFrames();
    press(files.btnDelCurTmp);
    EXPECT_EQ(textFrames(), (QStringList{"do delete labels LABEL.ZPL.prn", "getval used_capacity",
                                         "getval free_capacity"}));
    EXPECT_TRUE(files.btnDelCurTmp->isEnabled());
    EXPECT_FALSE(stored("labels", "LABEL.ZPL.prn"));
    printer.clearFrames();
    press(files.btnDelAllTmp);
    EXPECT_EQ(textFrames(),
              (QStringList{"do delete labels SHIP.ZPL.PRN", "getval used_capacity", "getval free_capacity"}));
    EXPECT_EQ(files.lsbTemplate->count(), 0);
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(FilesPageTest, AutomaticTemplatesAndTheTextSwitch) {
    // The conditions leave a model that hides _ZPL in template names and whose switch is one plain
    // text frame. Models with numeric values or a separate save command would break the exact
    // frame lists below.
    const QString m = model("TemplateUnderscoreZplGen2Models", [](const QString& x) {
        return !InRole("TemplateZplSuffixGen2Models", x) && !InRole("NumericValue", x) &&
               !InRole("NumericValueSingle", x) &&
               !FtnIsSupportedByModel(FTNNo_DO_DO_save_param_zone__01_IsY, x);
    });
    ASSERT_FALSE(m.isEmpty());
    use(m, 2, "zpl");
    // An empty answer empties the list only: the templates and the caption stay.
    files.lsbAutoTmp->addItem("OLD.prn");
    files.lsbTemplate->addItem("KEEP.prn");
    files.btnSwitchAutoform->setText("as the language set it");
    printer.clearFrames();
    press(files.btnGetAutoTmp);
    // With no automatic template listed, the state of the switch is not asked either, so a single
    // question is all that goes out.
    EXPECT_EQ(textFrames(), QStringList{"getval autoform"});
    EXPECT_EQ(files.lsbAutoTmp->count(), 0);
    EXPECT_EQ(files.lsbTemplate->count(), 1);
    EXPECT_EQ(files.btnSwitchAutoform->text(), "as the language set it");

    // Here the hidden part is _ZPL and not .ZPL: AUTO_ZPL.prn is listed as AUTO.prn, and both
    // print and delete have to restore the underscore form.
    store("autoform", {"AUTO_ZPL.prn"});
    printer.setText("autoform_switch", "on");
    press(files.btnGetAutoTmp);
    EXPECT_EQ(texts(files.lsbAutoTmp), QStringList{"AUTO.prn"});
    // The caption shows the state the printer reported: btnSwitchAutoform2 stands for on and
    // btnSwitchAutoform1 for off. The next press goes by this caption.
    EXPECT_EQ(files.btnSwitchAutoform->text(), lang("btnSwitchAutoform2"));
    select(files.lsbAutoTmp, "AUTO.prn");
    printer.clearFrames();
    press(files.btnPrintAutoTmp);
    EXPECT_EQ(textFrames(), QStringList{"do print autoform AUTO_ZPL.prn"});
    // Off, then on again from any caption other than the on caption.
    printer.clearFrames();
    press(files.btnSwitchAutoform);
    EXPECT_EQ(textFrames(), QStringList{"setval autoform_switch off"});
    EXPECT_EQ(files.btnSwitchAutoform->text(), lang("btnSwitchAutoform1"));
    files.btnSwitchAutoform->setText("anything");
    press(files.btnSwitchAutoform);
    // The setval has no answer. The simulator's value may be read only after everything sent has
    // arrived.
    settle();
    EXPECT_EQ(printer.text("autoform_switch"), "on");
    EXPECT_EQ(files.btnSwitchAutoform->text(), lang("btnSwitchAutoform2"));
    select(files.lsbAutoTmp, "AUTO.prn");
    printer.clearFrames();
    press(files.btnDeleteAutoTmp);
    EXPECT_EQ(textFrames(), (QStringList{"do delete autoform AUTO_ZPL.prn", "getval use_capacity",
                                         "getval remain_capacity"}));
    EXPECT_EQ(files.lsbAutoTmp->count(), 0);
    EXPECT_FALSE(stored("autoform", "AUTO_ZPL.prn"));
    // Without a selection: the "msgSM" box.
    rec.expect();
    press(files.btnPrintAutoTmp);
    EXPECT_EQ(rec.boxes.back().text, lang("msgSM"));
}

// The same fixture started as generation 1. The number has to pass through the constructor,
// because ToolFixture takes it before SetUp runs.
class FilesPageGen1 : public FilesPageTest {
protected:
    FilesPageGen1() : FilesPageTest(1) {}
};

TEST_F(FilesPageGen1, AutomaticLabelSwitchByKey) {
    // Models that also clear the buffer when they save their parameters would send something other
    // than the plain sequence expected below, so they are left out.
    const QString m = model("PictureOnly", [](const QString& x) {
        return !FtnIsSupportedByModel(FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY, x);
    });
    for (int factory : {1, 0}) {
        SCOPED_TRACE(factory ? "user" : "factory");
        use(m, 1, "zpl");
        // Despite its name the loop variable is the "not factory" value: 1 is the user round and 0
        // the factory round, as the trace label says.
        gNotFactory = factory;
        // The round before left the key at 1. Without this reset the second round would start with
        // the switch on and the press would turn it off.
        printer.setKey(0x1B4, QByteArray(1, '\0'));
        // A stored template is needed for the caption check: when the listing is empty, the page
        // does not touch the caption.
        store("autoform", {"A.ZPL.prn"});
        press(files.btnGetAutoTmp);
        EXPECT_EQ(files.btnSwitchAutoform->text(), lang("btnSwitchAutoform1"));
        printer.clearFrames();
        press(files.btnSwitchAutoform);
        QStringList expected;
        // In the factory round the parameters have to be unlocked before the key is written. In
        // both rounds the save comes last, after the write it is to keep.
        if (!factory) expected << "do unlock_para";
        expected << QStringLiteral("setkey 436 01") << "do save_param_zone";
        EXPECT_EQ(textFrames(), expected);
        ASSERT_FALSE(printer.frames().empty());
        EXPECT_EQ(printer.key(0x1B4), QByteArray(1, '\1'));
        EXPECT_EQ(files.btnSwitchAutoform->text(), lang("btnSwitchAutoform2"));
        for (const sim::Frame& f : printer.frames()) {
            if (f.kind == sim::Frame::Kind::Key) {
                // The access field of the key frame carries the same number as the global: 1 in
                // the user round, 0 in the factory round.
                EXPECT_EQ(f.access, uint8_t(factory));
            }
        }
    }
}

// ---------------------------------------------------------------- CSV

TEST_F(FilesPageTest, CsvFilesListedSortedAndDeleted) {
    use(model("PictureOnly"), 2, "zpl");
    // The answer ends at the NUL, so "junk" is not read. What is before it is split at the commas
    // into b.csv, an empty part and a.csv, and then sorted with the empty part first.
    printer.setText("csv_file", QByteArray("b.csv,,a.csv") + '\0' + "junk");
    printer.pushFault(sim::Fault::delay(60)); // a printer that takes its time
    press(csv.btnGetCSV);
    EXPECT_EQ(texts(csv.lvCSV), (QStringList{"", "a.csv", "b.csv"})) << "empty parts too, sorted";
    select(csv.lvCSV, "a.csv");
    printer.clearFrames();
    press(csv.btnDeleteCSV);
    EXPECT_EQ(textFrames(),
              (QStringList{"do delete csv_file a.csv", "getval use_capacity", "getval remain_capacity"}));
    EXPECT_EQ(texts(csv.lvCSV), (QStringList{"", "b.csv"}));
    printer.clearFrames();
    press(csv.btnDeleteAllCSV);
    // The row without a name is sent like any other, hence the blank at the end. The deletes run
    // from the top down, and the figures are asked once at the end.
    EXPECT_EQ(textFrames(), (QStringList{"do delete csv_file ", "do delete csv_file b.csv",
                                         "getval use_capacity", "getval remain_capacity"}));
    EXPECT_EQ(csv.lvCSV->count(), 0);
    // An empty list sends nothing.
    printer.clearFrames();
    press(csv.btnDeleteAllCSV);
    EXPECT_TRUE(printer.frames().empty());
    EXPECT_TRUE(rec.boxes.empty());
}

// ---------------------------------------------------------------- listings that did not come whole

// Every listing button against a printer that closes the link after a few
// bytes, says nothing, breaks off before the end or answers garbage: a box
// names the list and the reason, and the list keeps what it showed. An
// empty list only when the printer said it holds nothing.
TEST_F(FilesPageTest, AListingThatDidNotComeWholeKeepsTheListAndSaysWhy) {
    // The language does not match the picture model and the model is no DPL font model, so all
    // five listings take the packet way. That lets one table of faults serve them all.
    use(model("ImageDplModels", [](const QString& m) { return !InRole("FontDplModels", m); }), 2, "zpl");
    auto listTexts = [](const QListWidget* l) { return texts(l); };
    // Reading and filling a list are passed as functions because the lists differ in kind: the
    // fonts are in a tree whose names are in column 1, the others in plain lists.
    struct Listing {
        const char* what;
        QAbstractButton* button;
        const char* word; // the getval word, also the kind of the stored files
        const char* stored;
        const char* sentence; // the language key of the box's first sentence
        std::function<QStringList()> shown;
        std::function<void()> seed; // the list as an earlier listing left it
    };
    const Listing listings[] = {
        {"pictures", files.btnGetAllImage, "bitmaps", "P.BMP", "Lang_List_Pictures",
         [&] { return listTexts(files.lsbImage); }, [&] { files.lsbImage->addItem("OLD.BMP"); }},
        {"templates", files.btnGetAllTmp, "labels", "T.prn", "Lang_List_Templates",
         [&] { return listTexts(files.lsbTemplate); }, [&] { files.lsbTemplate->addItem("OLD.prn"); }},
        {"automatic templates", files.btnGetAutoTmp, "autoform", "A.prn", "Lang_List_AutoTemplates",
         [&] { return listTexts(files.lsbAutoTmp); }, [&] { files.lsbAutoTmp->addItem("OLD.prn"); }},
        {"fonts", font.btnGetAllFont, "fonts", "F.TTF", "Lang_List_Fonts",
         [&] {
             QStringList t;
             for (int i = 0; i < font.lvFonts->topLevelItemCount(); ++i)
                 t << font.lvFonts->topLevelItem(i)->text(1);
             return t;
         },
         [&] {
             font.lvFonts->addTopLevelItem(new QTreeWidgetItem(QStringList{"x", "OLD.TTF"}));
         }},
        {"CSV files", csv.btnGetCSV, "csv_file", "c.csv", "Lang_List_Csv",
         [&] { return listTexts(csv.lvCSV); }, [&] { csv.lvCSV->addItem("OLD.csv"); }},
    };
    struct Fault {
        const char* what;
        sim::Fault fault;
        QString reason;
    };
    // Each way of failing has a reason text of its own. A link that closed, silence, an answer cut
    // short and unreadable bytes must not be reported as the same thing.
    const Fault faults[] = {
        {"closing after 3 bytes", sim::Fault::cutOff(3), lang("Lang_Port_Closed")},
        {"silent", sim::Fault::silence(), lang("Lang_Port_NoAnswer")},
        {"broken off before the end", sim::Fault::shortAnswer(3), lang("Lang_List_Cut")},
        {"garbage", sim::Fault::wrong(QByteArray("\x1b\x02P.BMP\x01", 8) + '\0'), lang("Lang_List_Garbage")},
    };
    for (const Listing& l : listings) {
        SCOPED_TRACE(l.what);
        // The printer does hold a matching file, so the fault alone explains why the listing
        // fails, and the whole answer later has something to show.
        store(l.word, {l.stored});
        for (const Fault& f : faults) {
            SCOPED_TRACE(f.what);
            l.seed();
            // Taken after seeding. Every failed round keeps its rows, so the OLD entries add up
            // from fault to fault, and the comparison has to be with the state just before the
            // press.
            const QStringList before = l.shown();
            // The fault is tied to the listing's own word, so other exchanges of the same press
            // are not hit by it.
            printer.setWordFault(l.word, f.fault);
            rec.boxes.clear();
            rec.expect();
            press(l.button);
            printer.clearFaults();
            ASSERT_EQ(rec.boxes.size(), 1u);
            const QString box = rec.boxes.back().text;
            const QString sentence = lang(l.sentence);
            // The sentence is compared up to its {0}, because the page fills in the reason from
            // there on. Without a placeholder, left(-1) would give the whole sentence.
            EXPECT_TRUE(box.startsWith(sentence.left(sentence.indexOf("{0}")))) << box.toStdString();
            EXPECT_TRUE(box.contains(f.reason)) << box.toStdString();
            EXPECT_TRUE(box.endsWith(lang("Lang_List_Kept"))) << box.toStdString();
            EXPECT_FALSE(box.contains("ERRNO")) << box.toStdString();
            EXPECT_EQ(l.shown(), before);
        }
        // A whole answer replaces the list; a printer that holds nothing empties it, without a box.
        rec.boxes.clear();
        // With the faults cleared, the same button has to replace all the OLD rows. Adding the new
        // names to them would fail the check on "OLD".
        press(l.button);
        EXPECT_FALSE(l.shown().isEmpty());
        EXPECT_FALSE(l.shown().join(",").contains("OLD"));
        // A single NUL is a complete answer that says there are no files. That differs from
        // silence, so the list is emptied and no box appears.
        printer.setText(l.word, QByteArray(1, '\0'));
        press(l.button);
        EXPECT_TRUE(l.shown().isEmpty());
        EXPECT_TRUE(rec.boxes.empty());
    }
    // Neither the failed picture listings nor the good packet one may set this flag, which stands
    // for a listing in the printer's language.
    EXPECT_FALSE(pg->ImageListRead);
}

// A printer-language listing has no end mark: a link that closed and an
// answer its form does not take are no list either.
TEST_F(FilesPageTest, APrinterLanguageListingThatFailedKeepsThePictures) {
    use(model("ImageDplModels"), 2, "dpl");
    store("bitmaps", {"A.BMP"});
    // In the last row the literal is split after \x02 on purpose. A hex escape takes in all hex
    // digits that follow, so "\x02A" in one piece would be the single character 0x2A.
    const struct {
        const char* what;
        sim::Fault fault;
        QString reason;
    } rows[] = {
        {"closing", sim::Fault::cutOff(4), lang("Lang_Port_Closed")},
        {"silent", sim::Fault::silence(), lang("Lang_Port_NoAnswer")},
        {"no storage line",
         sim::Fault::wrong("\x02"
                           "A BMP\r"),
         lang("Lang_List_Garbage")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Each round starts again from one old row, so the check after the press can name the
        // exact contents.
        files.lsbImage->clear();
        files.lsbImage->addItem("OLD.BMP");
        // A raw listing has no getval word to tie a fault to, so the fault is queued for the next
        // exchange instead.
        printer.pushFault(r.fault);
        rec.boxes.clear();
        rec.expect();
        press(files.btnGetAllImage);
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_TRUE(rec.boxes.back().text.contains(r.reason)) << rec.boxes.back().text.toStdString();
        EXPECT_EQ(texts(files.lsbImage), QStringList{"OLD.BMP"});
        EXPECT_FALSE(pg->ImageListRead);
    }
    // The queued faults are used up. The same press now succeeds, which shows that a failure
    // leaves nothing behind that would block a later listing.
    press(files.btnGetAllImage);
    EXPECT_EQ(texts(files.lsbImage), QStringList{"A.BMP"});
    EXPECT_TRUE(pg->ImageListRead);
}

// ---------------------------------------------------------------- storage figures

TEST_F(FilesPageTest, StorageFiguresOnEveryPage) {
    AllowWindowThreadExchanges("the test reads the page's figures and language on its own thread "
                               "through the readers a page switch's worker uses");
    use(model("PictureOnly"), 2, "zpl");
    printer.setText("use_capacity", "89");
    printer.setText("remain_capacity", "1234567");
    // Reading the figures does not open the port, as the button handlers do. The test has to hold
    // it open around the calls and close it at the end.
    ASSERT_TRUE(PrtPortOpen(gPortString) == 0);
    EXPECT_TRUE(getSpace());
    // The order in the text is the reverse of the order on the wire: {0} takes the free figure,
    // which is asked second, and {1} the used one.
    const QString expected = lang("SpaceInfo").replace("{0}", "1,234,567").replace("{1}", "89");
    for (QLabel* l : {files.lblSpace_File, font.lblSpace_Font, csv.lblSpace_CSV, dfu.lblSpace,
                      pdf.lblSpace_PDF, rfid.lblSpace_RFID}) {
        EXPECT_EQ(l->text(), expected) << l->objectName().toStdString();
        // isHidden() looks at the label's own flag, so it gives the right answer even while the
        // window around it is not shown.
        EXPECT_FALSE(l->isHidden());
    }
    // The free figure is also kept as a plain number in a global. A failed reading later must
    // leave the old number in place.
    EXPECT_EQ(gPrinterFreeBytes.load(), 1234567);

    // A free figure that is not a number: the box says so, the figure and the labels stay.
    printer.setText("remain_capacity", "12ab");
    rec.expect();
    EXPECT_FALSE(getSpace());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes.back().text, NotANumberText("12ab") + "\n" + lang("Lang_Xfer_FreeNotUpdated"));
    EXPECT_EQ(gPrinterFreeBytes.load(), 1234567);
    EXPECT_EQ(files.lblSpace_File->text(), expected);

    // An empty used figure: nothing changes, nothing more is asked.
    printer.setText("use_capacity", "");
    printer.clearFrames();
    // With no used figure the reading stops there. The free figure is not asked, so the one frame
    // below is the whole exchange.
    EXPECT_FALSE(getSpace());
    EXPECT_EQ(textFrames(), QStringList{"getval use_capacity"});

    // Two editions hide three of the labels again.
    printer.setText("use_capacity", "1");
    printer.setText("remain_capacity", "2");
    gOemCo = "Zelto_QUORIN";
    // The figures are read and accepted as before, so the result is true. Only the display
    // differs: the file, font and dfu labels are hidden, while the CSV label stays.
    EXPECT_TRUE(getSpace());
    EXPECT_TRUE(files.lblSpace_File->isHidden());
    EXPECT_TRUE(font.lblSpace_Font->isHidden());
    EXPECT_TRUE(dfu.lblSpace->isHidden());
    EXPECT_FALSE(csv.lblSpace_CSV->isHidden());
    PrtPortClose();
}

TEST_F(FilesPageTest, StorageWordsByGenerationAndList) {
    AllowWindowThreadExchanges("the test reads the page's figures and language on its own thread "
                               "through the readers a page switch's worker uses");
    // Membership in this list outweighs the generation: as generation 1 such a model is still
    // asked with the words of generation 2.
    const QString three = model("ThreeModel");
    struct {
        QString model;
        int gen;
        QStringList words;
    } cases[] = {
        {model("PictureOnly"), 1, {"getval used_capacity", "getval free_capacity"}},
        {model("PictureOnly"), 2, {"getval use_capacity", "getval remain_capacity"}},
        {three, 1, {"getval use_capacity", "getval remain_capacity"}},
    };
    ASSERT_TRUE(PrtPortOpen(gPortString) == 0);
    for (const auto& c : cases) {
        use(c.model, c.gen, "zpl");
        printer.clearFrames();
        EXPECT_TRUE(getSpace());
        EXPECT_EQ(textFrames(), c.words);
    }
    PrtPortClose();
}

// ---------------------------------------------------------------- set-up

TEST_F(FilesPageTest, FileTypesFollowTheModel) {
    const QString templateOnly = model("TemplateOnly");
    const QString pictureOnly = model("PictureOnly");
    // A model with no special treatment: all three file types, automatic templates, and no
    // language choice. Each excluded list would lock or hide something that the checks below
    // expect to be free.
    const QString plain = model("SecondPage", [](const QString& m) {
        return !InRole("TemplateOnly", m) && !InRole("PictureOnly", m) && !InRole("ThreeModel", m) &&
               !FtnIsSupportedByModel(FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN, m) &&
               !InRole("PictureLanguage", m);
    });
    use(templateOnly, 2, "zpl");
    pg->FillFileTypeList();
    // For a template-only model the type is preset and the box locked, so a picture can be neither
    // chosen nor listed.
    EXPECT_EQ(files.cmbFileType->currentIndex(), pg->FileTypeTemplateIndex);
    EXPECT_FALSE(files.cmbFileType->isEnabled());
    EXPECT_FALSE(files.btnGetAllImage->isEnabled());
    EXPECT_FALSE(files.btnSwitchAutoform->isEnabled());
    EXPECT_TRUE(files.lblImageTimes->isHidden());

    // The next model gets its own state: nothing the last one locked stays locked.
    use(plain, 2, "zpl");
    // This call has to enable again what the one for the template-only model disabled. The form is
    // reused from model to model, so enabling cannot be left out.
    pg->FillFileTypeList();
    EXPECT_EQ(files.cmbFileType->count(), 3);
    EXPECT_EQ(files.cmbFileType->itemText(2), lang("cmbFileType_3"));
    EXPECT_EQ(files.cmbFileType->currentIndex(), pg->FileTypeImageIndex);
    EXPECT_TRUE(files.cmbFileType->isEnabled());
    EXPECT_TRUE(files.btnGetAllImage->isEnabled());
    EXPECT_TRUE(files.btnSwitchAutoform->isEnabled());
    EXPECT_FALSE(files.lblImageTimes->isHidden());
    EXPECT_TRUE(files.ComboBox2->isHidden()) << "no printer-language choice for this model";

    use(pictureOnly, 2, "zpl");
    pg->FillFileTypeList();
    // A picture-only model gets a shorter list instead of a locked one, so indexes that hold for
    // the full list do not hold here.
    EXPECT_EQ(files.cmbFileType->count(), 1);
    EXPECT_FALSE(files.btnGetAllTmp->isEnabled());
    EXPECT_FALSE(files.btnGetAutoTmp->isEnabled());

    // A change of type forgets the chosen file.
    use(plain, 2, "zpl");
    pg->FillFileTypeList();
    files.txtFilePath->setText("/tmp/x.bmp");
    // Setting the index in code does not send activated(), which Qt keeps for a choice by the
    // user. The signal is therefore sent by hand to run the handler.
    files.cmbFileType->setCurrentIndex(pg->FileTypeTemplateIndex);
    emit files.cmbFileType->activated(pg->FileTypeTemplateIndex);
    EXPECT_TRUE(files.txtFilePath->text().isEmpty());
    // The number of copies belongs to pictures, so its box goes away together with the picture
    // type.
    EXPECT_TRUE(files.cmbImageTimes->isHidden());

    // Template buttons only for ZPL.
    gPrinterLanguage = "epl";
    // Depends on the language alone here: the model is unchanged, so "epl" greys the eight
    // template buttons and "zpl" gives them back.
    pg->InitTemplateEnable();
    for (QPushButton* b :
         {files.btnGetAllTmp, files.btnPrintTmp, files.btnDelCurTmp, files.btnDelAllTmp, files.btnGetAutoTmp,
          files.btnPrintAutoTmp, files.btnDeleteAutoTmp, files.btnSwitchAutoform})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    gPrinterLanguage = "zpl";
    pg->InitTemplateEnable();
    EXPECT_TRUE(files.btnSwitchAutoform->isEnabled());
}

TEST_F(FilesPageTest, PrinterLanguageOfThePage) {
    AllowWindowThreadExchanges("the test reads the page's figures and language on its own thread "
                               "through the readers a page switch's worker uses");
    const QString m = model("PrinterLanguageQuery");
    use(m, 2, "");
    *q->Values.List(TValueLists::Protocol) = QStringList{"1=ZPL", "3=DPL", "2=EPL", "4=TSPL"};
    ASSERT_TRUE(PrtPortOpen(gPortString) == 0);
    // The model is in the query list, so the page asks through readEmulation, which sets "dpl".
    // The combo box then has to find DPL by its text, in second place, although its number in the
    // list is 3.
    pg->GetPPl();
    EXPECT_EQ(emulationReads, 1);
    EXPECT_EQ(files.ComboBox2->currentText(), "DPL");
    EXPECT_EQ(font.fontID->isHidden(), !InRole("DplFont", m));
    // A DPL-font model outside the query list shows the font id only in DPL.
    const QString dplFont =
        model("DplFont", [](const QString& x) { return !InRole("PrinterLanguageQuery", x); });
    use(dplFont, 2, "dpl");
    pg->GetPPl();
    // The count stays at 1: for a model outside the query list the language already known is used
    // and the printer is not asked.
    EXPECT_EQ(emulationReads, 1);
    EXPECT_FALSE(font.fontID->isHidden());
    EXPECT_FALSE(font.txtId->isHidden());
    gPrinterLanguage = "zpl";
    pg->GetPPl();
    // The same model with ZPL hides the field again, so its visibility follows the language at
    // each call and not just the model.
    EXPECT_TRUE(font.Label44->isHidden());

    // The user's choice empties the lists and writes the language.
    files.lsbImage->addItem("A.BMP");
    files.lsbTemplate->addItem("B.prn");
    files.ComboBox2->setCurrentIndex(0);
    // The signal stands for the user's choice. What the printer stored is listed by language, so
    // both lists are emptied before the new language is handed to writeEmulation.
    emit files.ComboBox2->activated(0);
    EXPECT_EQ(files.lsbImage->count(), 0);
    EXPECT_EQ(files.lsbTemplate->count(), 0);
    EXPECT_EQ(emulationWrites, QStringList{files.ComboBox2->itemText(0)});

    PrtPortClose();
    EXPECT_TRUE(rec.boxes.empty());
}
