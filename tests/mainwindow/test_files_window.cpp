// The Files page on the real window: the model and language passes set its
// file types, the page switch reads storage, printer language and resolution
// on one open port and leaves it closed.
#include "EventWait.h"
#include "WindowFixture.h"
#include "core/mdlFunction.h"
#include "settings/SettingsPages.h"
#include "transfer/DownloadPages.h"
#include "transfer/FilesPage.h"
#include "transfer/StoredFileCommands.h"
#include "transfer/TransferState.h"
#include "transfer/XferBlockSize.h"

#include "ui_PageFiles.h"
#include "ui_PageFont.h"

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <memory>

namespace {
// Each test passes a model found by modelIn to apply before it touches the page, because the
// enabled controls and file types follow from the model. After that the tests compare what the
// widgets show with what the simulator recorded, and words puts its text commands into a form that
// can be compared.
class FilesWindow : public WindowTest {
protected:
    // Keeps the order of arrival and leaves out the other frame kinds, so file blocks never
    // disturb a comparison. A frame with verb "getval" and word "dpi" becomes "getval dpi".
    QStringList words() const {
        QStringList w;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text) w << QString::fromLatin1(f.verb + " " + f.word);
        return w;
    }
    // Takes the model through the combo handler, as a user's choice would, and waits for the work
    // this starts. An empty name, which modelIn returns when nothing fits, fails at the first
    // assertion; that assertion ends this helper, not the calling test.
    void apply(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        window->Combobox5Change();
        EXPECT_TRUE(settled());
        gPortString = printer.portString(); // after the model change, which picks its own port
    }
};

// Returns the first name in the list that the condition accepts, so the tests depend on the lists'
// rules and not on one fixed model name. Without a match the result is empty and apply reports it.
QString modelIn(const char* role, const std::function<bool(const QString&)>& fits) {
    for (const QString& m : ListModels(LocalModelList(QString::fromLatin1(role))))
        if (fits(m)) return m;
    return {};
}
} // namespace

TEST_F(FilesWindow, ModelApplicationSetsTheFileTypes) {
    apply(modelIn("TemplateOnly",
                  [](const QString& m) { return !InBinaryParamList(m) && !InVersionQueryList(m); }));
    Ui::PageFiles& f = *window->uiFiles;
    // For a template-only model the type combo must stand on the template entry and be locked
    // there, and the button that lists pictures must be off.
    EXPECT_EQ(f.cmbFileType->currentIndex(), window->filesPage->FileTypeTemplateIndex);
    EXPECT_FALSE(f.cmbFileType->isEnabled());
    EXPECT_FALSE(f.btnGetAllImage->isEnabled());
    // The language pass fills the types again in the new language, keeping the model's rule.
    window->ApplyLanguage();
    EXPECT_EQ(f.cmbFileType->currentIndex(), window->filesPage->FileTypeTemplateIndex);
    EXPECT_FALSE(f.cmbFileType->isEnabled());
}

TEST_F(FilesWindow, OpeningThePageReadsOnOnePortAndClosesIt) {
    apply(modelIn("PrinterLanguageQuery",
                  [](const QString& m) { return !InBinaryParamList(m) && !InVersionQueryList(m); }));
    printer.storeFile("bitmaps", "LOGO.BMP", QByteArray(1000, 'x'));
    // The model change may have left frames behind, so they are dropped and the connections
    // counted here. From now on before + 1 means the page switch's own port, and before + 2 the
    // one the list opens.
    printer.clearFrames();
    const int before = printer.connectionsAccepted();
    window->TBClick(window->ui->btnT_Files);
    ASSERT_TRUE(settled()) << "the page's reads have ended";
    // The resolution read can still be under way when settled returns, so the test waits up to 30
    // seconds for it. A copy of the words taken sooner could lack the later reads.
    ASSERT_TRUE(SpinUntil([&] { return words().contains("getval dpi"); }, 30000))
        << words().join(" | ").toStdString();
    const QStringList w = words();
    // Only the two storage questions have a fixed place, total before remaining. The language
    // question may come anywhere after them, so it is just looked for.
    EXPECT_EQ(w.mid(0, 2), (QStringList{"getval use_capacity", "getval remain_capacity"}));
    EXPECT_TRUE(w.contains("getval ppl"));
    EXPECT_EQ(printer.connectionsAccepted(), before + 1) << "one port for the switch and its tick";
    // One free-space figure has to reach three places: the global value, the label on the Files
    // page and the one on the Fonts page. The expected text goes through QLocale because digit
    // grouping depends on the default locale.
    EXPECT_EQ(gPrinterFreeBytes.load(), int64_t(printer.freeBytes()));
    EXPECT_EQ(gPrinterLanguage, "zpl");
    EXPECT_TRUE(
        window->uiFiles->lblSpace_File->text().contains(QLocale().toString(qlonglong(printer.freeBytes()))));
    EXPECT_EQ(window->uiFont->lblSpace_Font->text(), window->uiFiles->lblSpace_File->text());
    EXPECT_EQ(window->uiFiles->cmbDpi->currentText(), "203");
    // The port is free again: a list on the page opens its own.
    window->uiFiles->btnGetAllImage->click();
    ASSERT_TRUE(SpinUntil([&] { return printer.connectionsAccepted() == before + 2; }, 30000));
}

TEST_F(FilesWindow, TemplateDownloadThroughTheWindow) {
    // Models limited to templates or to pictures are left out, as this test sets the file type
    // itself and expects the font download to be enabled too.
    apply(modelIn("TemplateZplSuffixGen2Models", [](const QString& m) {
        return !InBinaryParamList(m) && !InVersionQueryList(m) && !InVersionReadList(m) &&
               !ModelInList(m, LocalModelList("TemplateOnly")) &&
               !ModelInList(m, LocalModelList("PictureOnly"));
    }));
    // Set after apply, so that nothing the model change does can replace it before the download
    // starts.
    ProtocolGen = 2;
    Ui::PageFiles& f = *window->uiFiles;
    EXPECT_TRUE(f.btnDLFile->isEnabled());
    EXPECT_TRUE(f.Button7->isEnabled());
    EXPECT_TRUE(window->uiFont->btnDLFont->isEnabled());
    window->downloadPages->Timing.finishWaitMs = 10;
    const QString path = app.file("Label1.prn");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'L'));
    // Closing writes out QFile's buffer. The page opens the path by itself and could otherwise
    // find fewer than the 3000 bytes compared below.
    file.close();
    f.cmbFileType->setCurrentIndex(window->filesPage->FileTypeTemplateIndex);
    f.txtFilePath->setText(path);
    // The wait below needs both conditions: Running is also false before a transfer has begun, and
    // the box read afterwards must be a new one, not one left from the model change.
    const size_t boxes = rec.boxes.size();
    QTest::mouseClick(f.btnDLFile, Qt::LeftButton);
    ASSERT_TRUE(
        SpinUntil([&] { return !window->downloadPages->Running() && rec.boxes.size() > boxes; }, 30000));
    EXPECT_EQ(rec.boxes.back().text, GetLangText(gLangFileName, gLangId, "_DownloadSuccess"));
    // The stored name is the file's name in capitals with .ZPL put before the extension:
    // Label1.prn becomes LABEL1.ZPL.PRN.
    const auto stored = printer.file("labels", "LABEL1.ZPL.PRN");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, QByteArray(3000, 'L'));
    EXPECT_EQ(f.btnDLFile->text(), GetLangText(gLangFileName, gLangId, "FormDownloadFont_btnDownload"));
}

// Stops a download midway, then tries what else might want the port: five page switches, a Get and
// a language pass. Frame and connection counts taken at the stop show whether anything got
// through; the whole file must still arrive after the release.
TEST_F(FilesWindow, ARunningDownloadKeepsThePortFromThePagesAndTheSettings) {
    const QString model = modelIn("TemplateZplSuffixGen2Models", [](const QString& m) {
        return !InBinaryParamList(m) && !InVersionQueryList(m) && !InVersionReadList(m) &&
               !ModelInList(m, LocalModelList("TemplateOnly")) &&
               !ModelInList(m, LocalModelList("PictureOnly"));
    });
    remember(model, "4", printer.portString()); // the settings' model step keeps the simulator's port
    apply(model);
    ProtocolGen = 2;
    Ui::PageFiles& f = *window->uiFiles;
    window->downloadPages->Timing.finishWaitMs = 10;
    // These 30720 bytes have to make at least two blocks, since the hold is placed at the second
    // one and the test waits for it.
    const QByteArray bytes(30 * 1024, 'L');
    const QString path = app.file("Big.prn");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    f.cmbFileType->setCurrentIndex(window->filesPage->FileTypeTemplateIndex);
    f.txtFilePath->setText(path);
    // From the third block on the printer holds its answers until the test lets
    // them go: the download surely runs through every check below, however
    // busy the machine. Its reads end at the answer.
    window->downloadPages->Timing.blockReadIntervalMs = 600000;
    // The printer keeps the observer after the test body has returned, so the counter is shared
    // with it and not captured by reference. It is atomic because the simulator may call from
    // another thread.
    auto seen = std::make_shared<std::atomic<int>>(0);
    printer.setObserver([this, seen](const sim::Frame& fr) {
        // The count rises for blocks alone and equals 2 just once, so a single hold is queued
        // however many blocks follow.
        if (fr.kind == sim::Frame::Kind::Block && ++*seen == 2) printer.pushFault(sim::Fault::held());
    });
    auto blocks = [&] {
        int n = 0;
        for (const sim::Frame& fr : printer.frames())
            n += fr.kind == sim::Frame::Kind::Block;
        return n;
    };
    const size_t boxes = rec.boxes.size();
    QTest::mouseClick(f.btnDLFile, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return blocks() >= 2; }, 30000));
    // Taken after two blocks have arrived, so the download's own connection and opening commands
    // lie before the mark and everything later must be a block.
    const int connections = printer.connectionsAccepted();
    const auto framesBefore = printer.frames().size();

    // Nothing is asserted inside the loop; the frame and connection checks further down tell
    // whether a page switch reached the printer.
    for (QToolButton* tb : {window->ui->btnT_Files, window->ui->btnT_Fonts, window->ui->btnT_DownloadCSV,
                            window->ui->btnT_DownPDF, window->ui->btnT_DownloadRFID})
        window->TBClick(tb);
    // Get is greyed while the download holds the port; called all the same it is refused.
    auto* get = window->findChild<QAbstractButton*>("btnGet");
    ASSERT_NE(get, nullptr);
    EXPECT_FALSE(get->isEnabled());
    const size_t beforeGet = rec.boxes.size();
    // A disabled Qt button ignores click(), so the handler is called directly to reach its own
    // refusal.
    window->settingsPages->btnGetClick();
    EXPECT_FALSE(window->settingsPages->ReadPassRunning());
    ASSERT_EQ(rec.boxes.size(), beforeGet + 1) << "one box for the refused Get";
    EXPECT_EQ(rec.boxes.back().text, GetLangText(gLangFileName, gLangId, "Lang_Tool_PortBusy"));
    // The language pass leaves the running page's cancel caption.
    window->ApplyLanguage();
    EXPECT_EQ(f.btnDLFile->text(), GetLangText(gLangFileName, gLangId, "FormDownloadFont_btnDownloadCancel"));
    // Without this the checks would prove nothing: with the download already over, the port would
    // be free.
    ASSERT_TRUE(window->downloadPages->Running()) << "the checks ran after the download";

    // Nothing but blocks went to the printer meanwhile, on no other connection.
    const std::vector<sim::Frame> frames = printer.frames();
    // The range may be empty, as the held answer can stop the sender; that passes as well.
    for (size_t i = framesBefore; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].kind, sim::Frame::Kind::Block)
            << frames[i].verb.toStdString() << " " << frames[i].word.toStdString();
    EXPECT_EQ(printer.connectionsAccepted(), connections);
    ASSERT_GT(rec.boxes.size(), boxes);
    EXPECT_EQ(rec.boxes.back().text, GetLangText(gLangFileName, gLangId, "Lang_Tool_PortBusy"));

    printer.releaseHeld();
    // The newest box is still the port-busy one at this point, so the end of the transfer alone is
    // not enough: the wait goes on until a different box has followed it.
    ASSERT_TRUE(SpinUntil(
        [&] {
            return !window->downloadPages->Running() &&
                   rec.boxes.back().text != GetLangText(gLangFileName, gLangId, "Lang_Tool_PortBusy");
        },
        15000));
    EXPECT_EQ(rec.boxes.back().text, GetLangText(gLangFileName, gLangId, "_DownloadSuccess"));
    const auto stored = printer.file("labels", "BIG.ZPL.PRN");
    ASSERT_TRUE(stored.has_value());
    // Comparing the whole content shows that no block was lost or sent twice around the hold.
    EXPECT_EQ(stored->bytes, bytes);
}

// The file the Files page shows is the file that goes out: the first click
// after a pick sends it, and while it goes out the chooser cannot put another
// in its place.
TEST_F(FilesWindow, PickedPictureGoesOutOnTheFirstClickAndStaysShownUntilSent) {
    // The empty language and the 2 given to PictureLanguageChoice match the state set just below,
    // so the model found is one whose pictures go out as packets in this very setup.
    apply(modelIn("TemplateZplSuffixGen2Models", [](const QString& m) {
        return !InBinaryParamList(m) && !InVersionQueryList(m) && !InVersionReadList(m) &&
               !ModelInList(m, LocalModelList("TemplateOnly")) &&
               PictureLanguageChoice(m, "", 2) == PictureForm::Packet;
    }));
    ProtocolGen = 2;
    // A language left from an earlier read could lead to another picture form than the one the
    // model was chosen for.
    gPrinterLanguage.clear();
    Ui::PageFiles& f = *window->uiFiles;
    window->downloadPages->Timing.finishWaitMs = 10;
    f.cmbFileType->setCurrentIndex(window->filesPage->FileTypeImageIndex);
    EXPECT_TRUE(f.txtFilePath->isReadOnly()) << "only the chooser puts a file in the field";
    auto picture = [&](const char* name, int width) {
        QImage image(width, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = app.file(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    };
    const QString first = picture("first.bmp", 64), second = picture("second.bmp", 128);
    // The answer is registered before the click that opens the chooser. The cast is unchecked, so
    // this helper suits file dialogs only. The closing expect prepares for the box that ends the
    // download.
    auto pick = [&](const QString& path) {
        rec.onDialog([path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        f.Button7->click();
        rec.expect();
    };
    struct Row {
        QString path;
        const char* stored;
    } rows[] = {{first, "FIRST.BMP"}, {second, "SECOND.BMP"}};
    // The second round would reveal a path kept from the first: SECOND.BMP must be absent before
    // its own pick and present after it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        ASSERT_FALSE(printer.file("bitmaps", r.stored).has_value());
        pick(r.path);
        ASSERT_EQ(f.txtFilePath->text(), r.path);
        // Six delays of 60 ms add up to about 360 ms when all are used.
        for (int i = 0; i < 6; ++i)
            printer.pushFault(sim::Fault::delay(60)); // a transfer long enough to try the chooser
        const size_t boxes = rec.boxes.size();
        QTest::mouseClick(f.btnDLFile, Qt::LeftButton);
        // No events run between the click and this line, so the download has to start inside the
        // click handler itself.
        ASSERT_TRUE(window->downloadPages->Running()) << "the first click starts the download";
        EXPECT_FALSE(f.Button7->isEnabled()) << "no other file while this one goes out";
        ASSERT_TRUE(
            SpinUntil([&] { return !window->downloadPages->Running() && rec.boxes.size() > boxes; }, 15000));
        EXPECT_EQ(rec.boxes.back().text, GetLangText(gLangFileName, gLangId, "_DownloadSuccess"));
        EXPECT_TRUE(f.Button7->isEnabled());
        EXPECT_EQ(f.txtFilePath->text(), r.path);
        EXPECT_TRUE(printer.file("bitmaps", r.stored).has_value()) << "the file shown went out";
    }
}
