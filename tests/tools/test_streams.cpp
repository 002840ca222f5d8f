// The template-offset dialogs, the sensor wave-data capture and the
// print-data dump against the simulator.
#include "ToolFixture.h"
#include "core/SlotGuard.h"
#include "platform/FileReplace.h"
#include "printer/PortHolder.h"
#include "printer/mdlDevPrt.h"
#include "tools/FormPrintTestWaveData.h"
#include "tools/TemplateOffsetDialog.h"
#include "tools/ToolForms.h"
#include "tools/frm_LightPrintMode.h"

#include "ui_FormPrintTestWaveData.h"
#include "ui_TemplateOffsetDialog.h"
#include "ui_frm_LightPrintMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <optional>

namespace {

// Two tests compare a whole box text that carries this tag: the lone minus in the row test and the
// failed reads in the read test.
const QString kTag = QStringLiteral("ERRNO:20200303_100101");

// Shared fixture for the window tests. They all follow one pattern: script the simulator, register
// each coming box with rec.expect() and each coming dialog with rec.onDialog(), act on the window,
// wait with settled() or pump(), then compare frames, boxes and widgets. The expectation comes
// before the action because a box may appear during the call itself.
class Streams : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the port would be set up on a fixture that is half made.
        if (HasFatalFailure()) return;
        shareDevicePort();
        printer.setTextEndsWithNul(true);
    }
    void TearDown() override {
        // The file fault and the capture buffer are reached through free functions and outlive the
        // fixture. They are reset here so that a test which stopped at a failed ASSERT leaves
        // neither behind for the next one.
        ClearFileFault();
        WaveCaptureBuffer().clear();
        ToolFixture::TearDown();
    }
    // Keeps the order of arrival, so callers can pair a command with the one after it by index.
    // The result is a list of its own and does not grow when more frames come in.
    QList<sim::Frame> textFrames() const {
        QList<sim::Frame> out;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text) out << f;
        return out;
    }
    // The message form's text, answered with OK.
    void expectMessageForm(QString& text) {
        // The handler keeps a reference to the caller's string and runs later, inside the event
        // loop, so that string must live until settled() has returned. If the dialog has no memo
        // of that name, the marker text makes the comparison fail instead of a null pointer being
        // used.
        rec.onDialog([&text](QDialog& d) {
            auto* memo = d.findChild<QPlainTextEdit*>(QStringLiteral("mmoInfo"));
            // The memo keeps line ends as LF.
            text = memo ? memo->toPlainText().replace("\n", "\r\n") : QStringLiteral("<no memo>");
            return int(QDialog::Accepted);
        });
    }
};

QString templateName(const OffsetCatalogue& c, int i) {
    return c.templates[i].name;
}

} // namespace

// ---- template offsets ----

TEST(TemplateOffsetCatalogues, ShapeOfTheThreeDialogs) {
    // Family sizes need not add up to the number of templates: TForm12 has 17 templates but 6 + 6
    // + 2 = 14 family places, so at least three are reached through their own row only. Its
    // progress maximum of 13 is also below 17, which the read test below relies on.
    const struct {
        const char* cls;
        int templates, families, progressMax;
        QList<int> familySizes;
        QPoint panel;
    } rows[] = {
        {"TForm12", 17, 3, 13, {6, 6, 2}, {200, 200}},
        {"TForm22", 17, 2, 17, {9, 8}, {200, 200}},
        {"TForm17", 1, 1, 2, {1}, {100, 200}},
    };
    for (const auto& r : rows) {
        const OffsetCatalogue* c = OffsetCatalogueOf(r.cls);
        // Fatal because c is dereferenced right after; a class name without a catalogue yields a
        // null pointer, as the TForm99 check shows.
        ASSERT_TRUE(c) << r.cls;
        EXPECT_EQ(c->templates.size(), r.templates) << r.cls;
        EXPECT_EQ(c->progressMax, r.progressMax) << r.cls;
        EXPECT_EQ(c->panelPos, r.panel) << r.cls;
        // Fatal because the loop below uses the family number as an index into both the catalogue
        // and familySizes.
        ASSERT_EQ(c->families.size(), r.families) << r.cls;
        for (int f = 0; f < r.families; ++f)
            EXPECT_EQ(c->members(f).size(), r.familySizes[f]) << r.cls << " family " << f;
        for (const OffsetTemplate& t : c->templates) {
            // Name, then either two numbers and twelve digits or the twelve digits alone.
            const QStringList parts = t.definition.split(',');
            EXPECT_EQ(parts.front(), t.name);
            EXPECT_TRUE(parts.size() == 15 || parts.size() == 13) << t.definition.toStdString();
            // Starts at index 3 for the long form (15 - 12) and at index 1 for the short one (13 -
            // 12), so the name and the two optional numbers are left out of the digit check.
            for (const QString& d : parts.mid(parts.size() - 12))
                EXPECT_TRUE(d == "0" || d == "1") << t.definition.toStdString();
        }
    }
    EXPECT_EQ(OffsetCatalogueOf("TForm99"), nullptr);
    // The second family of TForm22 sends its digits alone.
    EXPECT_EQ(OffsetCatalogueOf("TForm22")->templates[9].definition.split(',').size(), 13);
}

// An answer needs exactly two whole numbers parted by one semicolon, each from -60 to 60 with both
// ends allowed. Blanks and line ends around a number are dropped, so " 12 ; 3 \r\n" gives "12" and
// "3". One bad half refuses the whole answer, as in "0;-100".
TEST(TemplateOffsetAnswers, OnlyTwoWholeNumbersInRangeCount) {
    const struct {
        const char* answer;
        bool ok;
        const char *x, *y;
    } rows[] = {
        {"5;-7", true, "5", "-7"},     {" 12 ; 3 \r\n", true, "12", "3"},
        {"-60;60", true, "-60", "60"}, {"0;0", true, "0", "0"},
        {"", false, "", ""},           {"12", false, "", ""},
        {"x;y", false, "", ""},        {"1;2;3", false, "", ""},
        {"61;0", false, "", ""},       {"0;-100", false, "", ""},
        {";", false, "", ""},
    };
    for (const auto& r : rows) {
        QString x, y;
        EXPECT_EQ(ParseOffsetAnswer(r.answer, x, y), r.ok) << r.answer;
        // The two outputs are compared for accepted answers only; what they hold after a refusal
        // is not fixed here.
        if (r.ok) {
            EXPECT_EQ(x, r.x) << r.answer;
            EXPECT_EQ(y, r.y) << r.answer;
        }
    }
}

TEST_F(Streams, OffsetEditsClampOnExitAndTakeOnlyNumberKeys) {
    TemplateOffsetDialog dlg("TForm12");
    QLineEdit* e = dlg.rows[0].x;
    const struct {
        const char *typed, *kept;
    } rows[] = {{"75", "60"}, {"-99", "-60"}, {"", "0"}, {"12", "12"}, {"-60", "-60"}, {" 7", " 7"}};
    for (const auto& r : rows) {
        // QLineEdit does not run its validator on setText, which is how values such as 75 reach
        // CheckValue at all. It clamps to the nearer limit, turns an empty edit into "0" and
        // leaves text within range as typed, so " 7" keeps its blank.
        e->setText(r.typed);
        TemplateOffsetDialog::CheckValue(e);
        EXPECT_EQ(e->text(), r.kept) << r.typed;
    }
    e->setText("-");
    // A lone minus passes as the start of a number while typing, but it has no value to clamp.
    // CheckValue throws and leaves the text alone, so the user still sees what was typed.
    EXPECT_THROW(TemplateOffsetDialog::CheckValue(e), LablynError);
    EXPECT_EQ(e->text(), "-");
    // Letters and blanks do not get in; the field takes three characters.
    e->clear();
    // Each key is judged by itself: the letters and the blank are refused, the minus and the 5
    // stay.
    QTest::keyClicks(e, "a-5 x");
    EXPECT_EQ(e->text(), "-5");
    e->clear();
    // After "12" the 3 would make 123, above 60, and is refused. The field still holds "12", so
    // the 4 would make 124 and is refused as well.
    QTest::keyClicks(e, "1234");
    EXPECT_EQ(e->text().size(), 2); // "123" is out of range, "1234" too long
    EXPECT_EQ(e->maxLength(), 3);
}

TEST_F(Streams, FamilySetWritesEveryDefinitionThenItsOffset) {
    TemplateOffsetDialog dlg("TForm22");
    const OffsetCatalogue& c = dlg.catalogue();
    ASSERT_EQ(dlg.familyRows.size(), 2);
    EXPECT_EQ(dlg.familyRows[0].set->objectName(), "BitBtn16");
    EXPECT_EQ(dlg.familyRows[1].set->objectName(), "BitBtn9");
    EXPECT_EQ(dlg.familyRows[0].box->title(), "PA" + ToolText("Lang_Series"));
    dlg.familyRows[0].x->setText("5");
    dlg.familyRows[0].y->setText("-7");
    rec.expect();
    // One press sends two commands for each of the nine templates in the family, definition first
    // and offset second, which makes the 18 frames awaited below.
    dlg.SetFamilyClick(0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(18, 20000));
    const QList<sim::Frame> f = textFrames();
    // Fatal because the loop reads up to index 17. Template i owns frames 2i and 2i + 1, so i = 8
    // uses 16 and 17.
    ASSERT_EQ(f.size(), 18);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(f[2 * i].verb + " " + f[2 * i].word, "setval template");
        EXPECT_EQ(QString::fromLatin1(f[2 * i].args.value(0)), c.templates[i].definition);
        EXPECT_EQ(f[2 * i + 1].verb + " " + f[2 * i + 1].word, "setval template_offset");
        EXPECT_EQ(QString::fromLatin1(f[2 * i + 1].args.value(0)), templateName(c, i) + ";5;-7");
    }
    // One box answers for the whole family, not one for each template.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, SuccessText());
    // Read back from the simulator's own store, so the offset was not only sent but also taken up
    // under the template's name.
    EXPECT_EQ(printer.templateOffset("PA-9"), "5;-7");
    // The template rows' edits stay as they were.
    EXPECT_EQ(dlg.rows[0].x->text(), "0");
}

TEST_F(Streams, RowSetFillsEmptyEditsAndRefusesWhatIsNoNumber) {
    TemplateOffsetDialog dlg("TForm17");
    ASSERT_EQ(dlg.rows.size(), 1);
    ASSERT_EQ(dlg.familyRows.size(), 1); // the one template is also a family of one
    // Empty edits count as zero: the command goes out as "LT-01;0;0", and the zeros are written
    // back into the edits so that the window shows what was sent.
    dlg.rows[0].x->clear();
    dlg.rows[0].y->clear();
    rec.expect();
    dlg.SetRowClick(0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    QList<sim::Frame> f = textFrames();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[1].args.value(0), "LT-01;0;0");
    EXPECT_EQ(dlg.rows[0].x->text(), "0");
    EXPECT_EQ(dlg.rows[0].y->text(), "0");
    EXPECT_EQ(rec.boxes.back().text, SuccessText());
    // A lone "-": its message, nothing sent.
    printer.clearFrames();
    dlg.rows[0].x->setText("-");
    rec.expect();
    // Pressed through the button instead of by a direct call, so the error takes the same way to
    // its message box as it does for a user.
    QTest::mouseClick(dlg.rows[0].set, Qt::LeftButton);
    EXPECT_EQ(rec.boxes.back().text,
              BreakDownText(FillFirst(ToolText("Lang_Tool_NotWholeNumber"), "-"), kTag));
    // A wait that must run out: it uses its full 200 before it can say that no frame came.
    EXPECT_FALSE(printer.waitForFrames(1, 200));
    // A port that does not open: its box, nothing else.
    dlg.rows[0].x->setText("1");
    printer.setRefuseConnections(true);
    rec.expect();
    dlg.SetRowClick(0);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(rec.boxes.back().text.startsWith(gErrTexts.OpenPort));
}

TEST_F(Streams, ReadFillsEveryRowAndNamesOnlyTheFailedOnes) {
    TemplateOffsetDialog dlg("TForm12");
    const OffsetCatalogue& c = dlg.catalogue();
    // Each row gets its own pair, from "-8;20" at index 0 to "8;4" at index 16, so an answer put
    // into the wrong row would show.
    for (int i = 0; i < c.templates.size(); ++i)
        printer.setTemplateOffset(templateName(c, i).toLatin1(),
                                  QByteArray::number(i - 8) + ";" + QByteArray::number(20 - i));
    // Two ways to fail: no answer at all, and an answer with one number where two are needed. The
    // length 3 is given because QByteArray would otherwise stop at the NUL inside the literal.
    printer.setTemplateOffsetFault("TA-2", sim::Fault::silence());
    printer.setTemplateOffsetFault("TB-3", sim::Fault::wrong(QByteArray("12\0", 3)));
    // Failed rows must end at 0, so all edits start at 9 to prove that a failure resets the row
    // and does not leave old text in place.
    for (const auto& r : dlg.rows) {
        r.x->setText("9");
        r.y->setText("9");
    }
    std::vector<int> bar;
    QObject::connect(dlg.ui->pgbReading, &QProgressBar::valueChanged, [&bar](int v) { bar.push_back(v); });
    rec.expect();
    // The click only starts the reader and returns while it is at work. Until it ends, the buttons
    // checked below stay off, so no second command can get between a selection and its query.
    dlg.btnGetClick();
    EXPECT_TRUE(dlg.reading());
    EXPECT_FALSE(dlg.ui->btnGet->isEnabled());
    EXPECT_FALSE(dlg.ui->btnClose->isEnabled());
    EXPECT_FALSE(dlg.rows[0].set->isEnabled());
    // Closing waits for the reader.
    dlg.btnCloseClick();
    dlg.reject();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The order matters: first the reader has to end, then the event loop has to run, because the
    // box reaches this thread through its queue.
    ASSERT_TRUE(dlg.reader()->waitFinished(15000));
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));

    // 17 selections, each followed by its query.
    QStringList w;
    for (const sim::Frame& f : textFrames())
        w << QString::fromLatin1(f.verb + " " + f.word);
    // 17 templates times two commands. The two failing ones are in the count too, so a failure
    // neither skips a query, repeats one nor ends the round.
    EXPECT_EQ(w.size(), 34);
    EXPECT_EQ(w.count("getval template_offset"), 17);
    for (int i = 0; i < c.templates.size(); ++i) {
        const bool failed = templateName(c, i) == "TA-2" || templateName(c, i) == "TB-3";
        EXPECT_EQ(dlg.rows[i].x->text(), failed ? "0" : QString::number(i - 8))
            << templateName(c, i).toStdString();
        EXPECT_EQ(dlg.rows[i].y->text(), failed ? "0" : QString::number(20 - i))
            << templateName(c, i).toStdString();
    }
    // All failures are gathered in one box, in template order, and the rows that were read well
    // are not named.
    ASSERT_EQ(rec.boxes.size(), 1u);
    const QString err = ToolText("_Err_ReadData");
    EXPECT_EQ(rec.boxes[0].text, ToolText("Lang_Word_BreakDown") + " \r\nTA-2:" + err + "\r\nTB-3:" + err +
                                     "\r\n (" + kTag + ")");
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
    // The bar reached its maximum of 13 at the 13th template and stayed there.
    std::vector<int> expected;
    // valueChanged fires only on a real change, so the last four of the 17 templates add nothing
    // to the list once the bar stands at 13.
    for (int k = 1; k <= 13; ++k)
        expected.push_back(k);
    EXPECT_EQ(bar, expected);
    EXPECT_FALSE(dlg.ui->Panel4->isVisible());
    EXPECT_TRUE(dlg.ui->btnGet->isEnabled());
    EXPECT_TRUE(dlg.rows[0].set->isEnabled());
    EXPECT_EQ(q->DevPrt->PortOpenFlag.load(), 0);
}

TEST_F(Streams, ReadEndsInBoundedTimeWhenThePrinterGoesAway) {
    TemplateOffsetDialog dlg("TForm22");
    // The connection breaks at the third template. The two before it keep their values, while
    // those from there on are reported as failed and their rows set to 0.
    printer.setTemplateOffsetFault("PA-3", sim::Fault::disconnect());
    rec.expect();
    dlg.btnGetClick();
    ASSERT_TRUE(dlg.reader()->waitFinished(60000));
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
    const QString text = rec.boxes[0].text;
    EXPECT_FALSE(text.contains("PA-1:")) << text.toStdString();
    EXPECT_FALSE(text.contains("PA-2:")) << text.toStdString();
    EXPECT_TRUE(text.contains("PA-3:")) << text.toStdString();
    EXPECT_TRUE(text.contains("PB-8:")) << text.toStdString();
    EXPECT_EQ(dlg.rows[16].x->text(), "0");
    // A printer that cannot be reached: the open box only, nothing read.
    printer.setRefuseConnections(true);
    printer.clearFrames();
    rec.boxes.clear();
    rec.expect();
    dlg.btnGetClick();
    ASSERT_TRUE(dlg.reader()->waitFinished(60000));
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
    // The reader has ended: whatever it posted is queued by now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort)) << rec.boxes[0].text.toStdString();
    EXPECT_TRUE(dlg.ui->btnGet->isEnabled());
}

TEST_F(Streams, DialogCaptionsAndHeights) {
    TemplateOffsetDialog d12("TForm12"), d22("TForm22"), d17("TForm17");
    EXPECT_EQ(d12.windowTitle(), ToolText("btnSlashHeight"));
    EXPECT_EQ(d12.height(), 700);
    // TForm12 has a fixed height of 700, while these two end one button height below the lower
    // edge of the read button.
    for (TemplateOffsetDialog* d : {&d22, &d17})
        EXPECT_EQ(d->height(), d->ui->btnGet->y() + 2 * d->ui->btnGet->height())
            << d->objectName().toStdString();
    // The third family of TForm12 shows its name alone.
    EXPECT_EQ(d12.familyRows[0].box->title(), "TA" + ToolText("Lang_Series"));
    EXPECT_EQ(d12.familyRows[2].box->title(), "TC");
    EXPECT_EQ(d12.rows[0].name->text(), "LS-01:");
    EXPECT_EQ(d12.rows[0].set->text(), ToolText("btnSet"));
    EXPECT_EQ(d12.ui->btnClose->text(), ToolText("FormRTC_btnClose"));
    EXPECT_FALSE(d12.ui->Panel4->isVisible());
}

// ---- sensor wave data ----

TEST(WaveData, NormalizeLineBreaksCollapsesRunsOfCrLf) {
    const struct {
        QByteArray in, out;
    } rows[] = {
        {QByteArray::fromHex("312C320D0A0D0A0D0A332C340D0A"), QByteArray::fromHex("312C320D0A332C340D0A")},
        {"a\rb\nc", "a\rb\nc"},           // lone CR and LF kept
        {"a\r\r\nb", "a\r\r\nb"},         // CR before a pair stays
        {"a\n\r\nb", "a\n\r\nb"},         // LF before a pair stays
        {"\r\n\r\n", "\r\n"},             // a run alone
        {"a\r\nb\r\n\r\n", "a\r\nb\r\n"}, // runs apart
        {"\r\n \r\n", "\r\n \r\n"},       // a blank ends the run
        {"", ""},
    };
    for (const auto& r : rows) {
        QByteArray out;
        // A run of CR LF pairs shrinks to one pair, and only whole pairs count: a lone CR or LF
        // next to a pair stays, and a blank between two pairs parts them into two runs. The
        // comparison is in hex so that a failure shows the line ends.
        TFormPrintTestWaveData::NormalizeLineBreaks(r.in, out);
        EXPECT_EQ(out.toHex(' '), r.out.toHex(' ')) << r.in.toHex(' ').toStdString();
    }
    // Bytes up to and including the blank are dropped at both ends, but the blank inside "ab c"
    // stays. The length 11 takes in the written NUL and the literal's own closing one, so two NULs
    // have to be trimmed.
    EXPECT_EQ(TrimLowBytes(QByteArray("\x01 \r\nab c\t\x00", 11)), "ab c");
    EXPECT_EQ(TrimLowBytes(QByteArray(" \r\n")), "");
}

// The capture's port, command and reads are the worker's: the window stays
// live and the port is the capture's until Stop has closed it.
TEST_F(Streams, WaveCaptureStreamsAndSavesNormalizedText) {
    // The three pieces hold 11, 5 and 7 bytes; their sum is the 23 that the test waits for before
    // it presses Stop, so no piece can be missing from the saved file.
    printer.setStreamAfterDo("graph_sensor", {"\r\n1,2\r\n\r\n\r\n", "3,4\r\n", "5,6\r\n\r\n"}, 30);
    TFormPrintTestWaveData dlg;
    EXPECT_EQ(dlg.windowTitle(), "FormPrintTestWaveData");
    EXPECT_EQ(dlg.ui->btnStart->text(), ToolText("FormCommandTest_btnSend1"));
    dlg.btnStartClick();
    ASSERT_TRUE(dlg.capturing());
    EXPECT_FALSE(dlg.ui->btnStart->isEnabled());
    ASSERT_TRUE(pump([&] { return dlg.ui->btnEnd->isEnabled(); })) << "Stop once the command went out";
    ASSERT_TRUE(pump([] { return WaveCaptureBuffer().bytes().size() >= 23; }));
    EXPECT_TRUE(PortHolder::instance().held()) << "the capture holds the port";
    const QString path = app.file("wave.csv");
    QString filter, suffix;
    // Registered before Stop, because the save dialog opens later inside settled(). The cast to a
    // reference throws if any other kind of dialog appears.
    rec.onDialog([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        filter = fd.nameFilters().value(0);
        suffix = fd.defaultSuffix();
        fd.selectFile(path);
        return int(QDialog::Accepted);
    });
    rec.expect();
    // Stop only asks the worker to end. The call returns before the port is closed and before the
    // save dialog runs, which is why the dialog count is still 0 here.
    dlg.btnEndClick();
    EXPECT_FALSE(dlg.ui->btnEnd->isEnabled());
    EXPECT_EQ(rec.dialogsRun, 0) << "saved once the port is closed";
    ASSERT_TRUE(settled());
    EXPECT_FALSE(dlg.capturing());
    EXPECT_FALSE(PortHolder::instance().held());
    EXPECT_EQ(filter, QString::fromUtf8("CSV 文件 (*.csv)"));
    EXPECT_EQ(suffix, "csv");
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, ToolText("Lang_Wave_Saved"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The buffer keeps the raw bytes and the file gets the tidied text: the line break at the
    // start is gone and each run of breaks has become one.
    EXPECT_EQ(f.readAll(), "1,2\r\n3,4\r\n5,6\r\n");
    EXPECT_EQ(words(), QStringList{"do graph_sensor"});
    EXPECT_EQ(pauses, std::vector<int>{100});
    EXPECT_TRUE(printer.waitConnectionsEnded(20000)) << "the port was closed";
    EXPECT_TRUE(dlg.ui->btnStart->isEnabled());
    EXPECT_FALSE(dlg.ui->btnEnd->isEnabled());

    // A new start empties the buffer of the last capture.
    printer.setStreamAfterDo("graph_sensor", {}, 0);
    dlg.btnStartClick();
    ASSERT_TRUE(pump([&] { return dlg.ui->btnEnd->isEnabled(); }));
    EXPECT_TRUE(WaveCaptureBuffer().isEmpty());
    // Stop twice, then close: each stop says there is nothing, the ended capture is not touched again.
    rec.expect();
    rec.expect();
    dlg.btnEndClick();
    dlg.btnEndClick();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(rec.boxes[1].text, ToolText("Lang_Wave_NoData"));
    EXPECT_EQ(rec.boxes[2].text, ToolText("Lang_Wave_NoData"));
    dlg.FormClose();
    EXPECT_FALSE(dlg.capturing());
    EXPECT_EQ(pauses, std::vector<int>({100, 100})); // one close per capture
    EXPECT_EQ(rec.dialogsRun, 1);
}

TEST_F(Streams, WaveStopWithoutDataAFailedOpenAndATakenPortStayIdle) {
    TFormPrintTestWaveData dlg;
    dlg.btnStartClick();
    ASSERT_TRUE(dlg.capturing());
    rec.expect();
    // Called directly, without waiting for the Stop button to be enabled, so the stop may reach
    // the worker before its command has gone out. The capture must still end with the no-data box.
    dlg.btnEndClick();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, ToolText("Lang_Wave_NoData"));
    EXPECT_EQ(rec.dialogsRun, 0);
    // A printer that cannot be reached: its box once the port is free, the window stays idle.
    printer.setRefuseConnections(true);
    rec.expect();
    dlg.btnStartClick();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(rec.boxes.back().text.startsWith(gErrTexts.OpenPort));
    EXPECT_FALSE(dlg.capturing());
    EXPECT_TRUE(dlg.ui->btnStart->isEnabled());
    EXPECT_FALSE(dlg.ui->btnEnd->isEnabled());
    EXPECT_FALSE(PortHolder::instance().held());
    // Another job holds the port: the busy box, nothing starts.
    printer.setRefuseConnections(false);
    // Taken before the press, so an equal count afterwards proves that the printer was not even
    // contacted.
    const int connections = printer.connectionsAccepted();
    // Only the address of this variable matters: it is the owner's mark, and the port is given
    // back under the same address. The holder is shared, so a port kept here would stay busy for
    // later tests.
    int other = 0;
    ASSERT_TRUE(PortHolder::instance().take(&other));
    rec.expect();
    dlg.btnStartClick();
    PortHolder::instance().give(&other);
    EXPECT_EQ(rec.boxes.back().text, PortBusyText());
    EXPECT_FALSE(dlg.capturing());
    EXPECT_TRUE(dlg.ui->btnStart->isEnabled());
    EXPECT_EQ(printer.connectionsAccepted(), connections);
}

TEST_F(Streams, WaveSaveThatFailsIsNoSuccess) {
    printer.setStreamAfterDo("graph_sensor", {"1,2\r\n"}, 10);
    TFormPrintTestWaveData dlg;
    dlg.btnStartClick();
    // Both conditions are needed: data in the buffer so that Stop leads to a save, and an enabled
    // button because a mouse click on a disabled one does nothing.
    ASSERT_TRUE(pump([&] { return !WaveCaptureBuffer().isEmpty() && dlg.ui->btnEnd->isEnabled(); }));
    rec.onDialog([&](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(app.file("no-such-folder/wave.csv"));
        return int(QDialog::Accepted);
    });
    rec.expect();
    // Through the button: the save's failure becomes the prefixed error box.
    QTest::mouseClick(dlg.ui->btnEnd, Qt::LeftButton);
    ASSERT_TRUE(settled());
    // A single box with the error icon: the failed save must not be followed by the success
    // message.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.startsWith("ERRNO:,")) << rec.boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(app.file("no-such-folder/wave.csv")));
}

// ---- print-data dump ----

TEST(DumpChunks, RecordsByTypeAndTheDroppedReads) {
    QByteArray seventeen;
    // Built byte by byte because the series starts with a NUL, which would end a plain literal.
    for (int i = 0; i <= 0x10; ++i)
        seventeen += char(i);
    // A record is a line break, the content and another line break, with at most 16 bytes to a
    // row. The 17th byte, value 16, stands alone as "10"; with exactly 16 bytes no empty second
    // row follows.
    const QByteArray hex17 = "\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n10\r\n";
    const struct {
        const char* what;
        QByteArray chunk;
        TForm23::SaveType type;
        bool kept;
        QByteArray record;
    } rows[] = {
        {"17 bytes as hex", seventeen, TForm23::Hex, true, hex17},
        {"16 bytes as hex", seventeen.left(16), TForm23::Hex, true,
         "\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n"},
        {"high bytes as hex", QByteArray("\xAB\xFF", 2), TForm23::Hex, true, "\r\nAB FF\r\n"},
        {"lone CR NUL", QByteArray("\r\0", 2), TForm23::Text, false, ""},
        {"lone CR NUL as hex", QByteArray("\r\0", 2), TForm23::Hex, false, ""},
        {"nothing", "", TForm23::Text, false, ""},
        {"CR LF", "\r\n", TForm23::Text, true, "\r\n\r\n"},
        {"text trimmed", " ^XA\r\n^XZ \r\n", TForm23::Text, true, "\r\n^XA\r\n^XZ\r\n"},
        {"CR NUL with more", QByteArray("\r\0A", 3), TForm23::Text, true, "\r\nA\r\n"},
    };
    for (const auto& r : rows) {
        QByteArray record;
        // Two reads are dropped without a record: an empty one, and CR NUL with nothing else, in
        // either type. CR LF is not dropped: as text it trims to nothing but still gives a record
        // of two line breaks.
        EXPECT_EQ(TForm23::ChunkRecord(r.chunk, r.type, record), r.kept) << r.what;
        EXPECT_EQ(record, r.record) << r.what;
    }
    // Every chunk counts its bytes from 1 again.
    QByteArray a, b;
    ASSERT_TRUE(TForm23::ChunkRecord(seventeen, TForm23::Hex, a));
    ASSERT_TRUE(TForm23::ChunkRecord(seventeen, TForm23::Hex, b));
    EXPECT_EQ(a + b, hex17 + hex17);
    // LF CR before the 84th character, or at the end of a shorter text.
    const QString long84 = QString(83, 'a') + "bcd";
    EXPECT_EQ(TForm23::BreakDescription(long84), QString(83, 'a') + "\n\rbcd");
    EXPECT_EQ(TForm23::BreakDescription("short"), "short\n\r");
}

TEST_F(Streams, DumpWritesEachReadAsARecord) {
    // Each chunk leaves the printer only once the test lets it go: one read, one chunk.
    const QList<QByteArray> chunks = {QByteArray("\x01\x02", 2), QByteArray("\r\0", 2), "AB"};
    printer.setStreamAfterDo("dump_text_on", chunks, 0);
    // Old content that has to be gone at the end, which shows that a start empties the file and
    // does not append to it.
    app.write("HexDump.txt", "left from before");
    TForm23 dlg;
    EXPECT_EQ(dlg.DumpPath, app.file("HexDump.txt"));
    EXPECT_EQ(dlg.windowTitle(), ToolText("lblLightPrintMode"));
    EXPECT_EQ(dlg.ui->rdoChar->x(), 150);
    EXPECT_EQ(dlg.ui->rdoHex->x(), 300);
    EXPECT_TRUE(dlg.ui->rdoChar->isChecked());
    EXPECT_TRUE(dlg.ui->lblLightPrintDescrib4->text().contains("\n\r"));
    dlg.ui->rdoHex->setChecked(true);
    dlg.btnStartClick();
    EXPECT_FALSE(dlg.ui->btnStart->isEnabled());
    ASSERT_TRUE(pump([&] { return dlg.reading(); }));
    EXPECT_FALSE(dlg.ui->gpbSaveType->isEnabled());
    EXPECT_TRUE(dlg.ui->btnEnd->isEnabled());
    EXPECT_TRUE(PortHolder::instance().held()) << "the dump holds the port";
    for (int i = 1; i <= int(chunks.size()); ++i) {
        // The wait comes before the release, so the next chunk leaves only after the last one was
        // counted, and two chunks cannot merge into one read. The count takes in the dropped CR
        // NUL as well, otherwise it would never reach 3.
        ASSERT_TRUE(pump([&] { return dlg.chunksRead() == i; })) << "chunk " << i;
        printer.releaseHeld();
    }
    QString form;
    expectMessageForm(form);
    dlg.btnEndClick();
    EXPECT_EQ(pauses, std::vector<int>{3000});
    EXPECT_TRUE(dlg.reading()) << "the last reads come after the press";
    ASSERT_TRUE(settled());
    EXPECT_FALSE(dlg.reading());
    EXPECT_FALSE(PortHolder::instance().held());
    EXPECT_TRUE(dlg.ui->gpbSaveType->isEnabled());
    EXPECT_TRUE(dlg.ui->btnStart->isEnabled());
    EXPECT_EQ(form, "\r\n    " + FillFirst(ToolText("SaveMessagebyExitPrintMode"), dlg.DumpPath));
    QFile f(dlg.DumpPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first and third chunk, each with its own line breaks around it; the CR NUL between them
    // leaves no trace.
    EXPECT_EQ(f.readAll(), "\r\n01 02\r\n\r\n41 42\r\n") << "emptied at the start";
    EXPECT_EQ(words(), QStringList{"do dump_text_on"});
}

TEST_F(Streams, DumpWithNothingReceivedSavesNothingAndClosingEndsTheDump) {
    TForm23 dlg;
    dlg.btnStartClick();
    ASSERT_TRUE(pump([&] { return dlg.reading(); }));
    QString form;
    expectMessageForm(form);
    dlg.btnEndClick();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(dlg.reading());
    EXPECT_EQ(form, "\r\n    " + ToolText("saveEmptyFileTip"));
    // The start makes the file even if nothing arrives, and the stop leaves it there empty,
    // although the message says that nothing was saved.
    EXPECT_TRUE(QFile::exists(dlg.DumpPath));
    EXPECT_EQ(QFileInfo(dlg.DumpPath).size(), 0);
    // Closing while dumping stops reading and frees the port before the window goes.
    dlg.btnStartClick();
    ASSERT_TRUE(pump([&] { return dlg.reading(); }));
    EXPECT_TRUE(PortHolder::instance().held());
    // Reading ends for the window at once, while the port comes back only when the worker notices.
    // A caller must therefore wait, as settled() does here, before counting on a free port.
    dlg.reject();
    EXPECT_FALSE(dlg.reading());
    // The window does not wait: the worker closes the port at its next look and gives it back.
    ASSERT_TRUE(settled());
    EXPECT_FALSE(dlg.busy());
    EXPECT_FALSE(PortHolder::instance().held());
    EXPECT_TRUE(dlg.ui->btnStart->isEnabled());
    // A port that does not open: its box, still idle.
    printer.setRefuseConnections(true);
    rec.expect();
    dlg.btnStartClick();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(rec.boxes.back().text.startsWith(gErrTexts.OpenPort));
    EXPECT_FALSE(dlg.reading());
    EXPECT_TRUE(dlg.ui->btnStart->isEnabled());
}

// A dump file that cannot be emptied or made stops the dump before the
// printer is asked for anything, and says which file and why, in the
// user's language; a file that fails later ends the dump at its first record.
TEST_F(Streams, DumpFileThatCannotBeWrittenEndsTheDump) {
    printer.setStreamAfterDo("dump_text_on", {"AB"}, 20);
    // Makes a folder that bears the dump file's own name, so opening it for writing has to fail.
    ASSERT_TRUE(QDir().mkpath(app.file("folder/HexDump.txt")));
    ASSERT_TRUE(QDir().mkpath(app.file("full")));
    app.write("full/HexDump.txt", "old dump");
    const struct {
        const char* what;
        const char* file;
        std::optional<FileFault> fault;
    } rows[] = {
        {"no folder", "missing-folder/HexDump.txt", std::nullopt},
        {"a folder where the file goes", "folder/HexDump.txt", std::nullopt},
        {"a disk that fails the flush", "full/HexDump.txt", FileFault{FileStep::Sync, 1, EIO}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TForm23 dlg;
        dlg.DumpPath = app.file(r.file);
        printer.clearFrames();
        // The dump file is emptied before the port is opened, so a bad path costs no connection;
        // the unchanged count checks that order.
        const int connections = printer.connectionsAccepted();
        rec.boxes.clear();
        rec.expect();
        // Set as late as possible and cleared once the dump has settled, so that it strikes the
        // dump's own file work and not the test's.
        if (r.fault) SetFileFault(*r.fault);
        dlg.btnStartClick();
        ASSERT_TRUE(settled());
        ClearFileFault();
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_TRUE(
            rec.boxes[0].text.startsWith(FillFirst(ToolText("Lang_Word_FileNotSaved"), dlg.DumpPath) + "\n"))
            << rec.boxes[0].text.toStdString();
        EXPECT_EQ(printer.connectionsAccepted(), connections) << "the printer was not asked";
        EXPECT_TRUE(words().isEmpty());
        EXPECT_EQ(dlg.chunksRead(), 0);
        EXPECT_FALSE(dlg.reading());
        EXPECT_TRUE(dlg.ui->btnStart->isEnabled());
        EXPECT_FALSE(PortHolder::instance().held());
    }
    // The flush failed while the file was being emptied, yet the old text is still there: emptying
    // must not destroy the old content before the new state is secured.
    EXPECT_EQ(app.read("full/HexDump.txt"), "old dump") << "a failed emptying keeps the old dump";
    // A disk that fills after the start: the first record cannot be written and ends the dump.
    TForm23 dlg;
    dlg.DumpPath = app.file("full/HexDump.txt");
    SetFileFault({FileStep::Write, 1, ENOSPC}); // the emptying writes no byte; the first record does
    rec.boxes.clear();
    rec.expect();
    dlg.btnStartClick();
    ASSERT_TRUE(settled());
    ClearFileFault();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.startsWith("ERRNO:,")) << rec.boxes[0].text.toStdString();
    // The chunk is counted as read although its record never reached the file.
    EXPECT_EQ(dlg.chunksRead(), 1);
    // The old text is gone because this time the emptying succeeded, and the failed record leaves
    // no partial bytes behind.
    EXPECT_EQ(app.read("full/HexDump.txt"), "") << "emptied, and the record taken back whole";
    EXPECT_FALSE(dlg.reading());
    EXPECT_FALSE(PortHolder::instance().held());
}
