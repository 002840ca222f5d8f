// The font-library update frame: which way a model takes, the command
// library's records on the controls, the protocol memo, start and cancel of
// the quick download, and the command library's download end to end.
#include "printer/PortHolder.h"
#include "CmdlibPortFixture.h"
#include "FontLibFixture.h"
#include "app/CommandsDll.h"
#include "core/CedQueue.h"
#include "printer/TConstVar.h"
#include "transfer/FormProgressInfo.h"
#include "transfer/FrameProgressInfo.h"
#include "transfer/TfraDownFontLib.h"
#include "transfer/TransferWorker.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using sim::XferFault;

namespace {

// Builds a record as the command library would post it. Rows may give fewer than seven texts; the
// remaining ones are empty strings.
TTypCEDMsg record(int kind, int sub, std::array<QString, 7> texts) {
    TTypCEDMsg m;
    m.Kind = kind;
    m.SubKind = sub;
    m.Texts = std::move(texts);
    return m;
}

QString t(const char* key) {
    return FontLibLanguage::text(key);
}
// The expected sentences are put together from the same language keys as the frame's, so the tests
// do not depend on the wording of a translation.
QString successText() {
    return t("Lang_Word_Download") + t("Lang_Word_Space") + t("Lang_Word_Success") +
           t("Lang_Word_Exclamation");
}
QString failureText() {
    return t("Lang_Word_Download") + t("Lang_Word_Space") + t("Lang_Word_fail") + t("Lang_Word_Exclamation");
}

// A frame in a window with two of the window's controls to lock, one of them disabled.
struct FrameHost {
    // Declared first, the window is built before its children and destroyed after the other
    // members. It owns the widgets below through their parent, so the raw pointers need no delete.
    QWidget window;
    QPushButton* toolbar = new QPushButton("toolbar", &window);
    QPushButton* disabled = new QPushButton("disabled", &window);
    TfraDownFontLib* frame = new TfraDownFontLib(&window);
    FrameHost() {
        // Disabled before the frame ever locks, so its state is recorded as disabled. Unlocking
        // must bring back the recorded state, not simply enable each control.
        disabled->setEnabled(false);
        frame->OnRegisterLockedControls = [this] {
            // The casts give both entries one type; a braced list of two different pointer types
            // could not be deduced.
            for (QWidget* c : {static_cast<QWidget*>(toolbar), static_cast<QWidget*>(disabled)})
                frame->AddLockedControl(c, c->isEnabled());
        };
        // The memo lines are read from this form, so it has to exist before memo() is called.
        frame->CreateProgressForm();
    }
    // Looks a control up by its object name. An unknown name gives a null pointer, which the
    // callers use without a check, so these names must match the frame's.
    template <class T> T* child(const char* name) const {
        return frame->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* txtFileName() const { return child<QLineEdit>("txtFileName"); }
    QPushButton* btnSF() const { return child<QPushButton>("btnSF"); }
    QPushButton* btnDownload() const { return child<QPushButton>("btnDownload"); }
    QLabel* lblProgressInfo() const { return child<QLabel>("lblProgressInfo"); }
    QProgressBar* proA() const { return child<QProgressBar>("proA"); }
    QStringList memo() const { return frame->ProgressForm()->fraPInfo()->Lines(); }
    // Unlocked means more than enabled controls: the button that was disabled beforehand must
    // still be disabled, and the list of locked controls must be empty. The download button is
    // left out because it stays usable during a transfer to cancel it.
    bool unlocked() {
        return toolbar->isEnabled() && !disabled->isEnabled() && txtFileName()->isEnabled() &&
               btnSF()->isEnabled() && frame->LockedControls().Entries().empty();
    }
};

class FontLibFrame : public FontLibTestBase {};

} // namespace

TEST(FontLibWays, EachModelHasOneWay) {
    // No row has both ways set. A model with the type-1 key still takes the second way when the
    // type-2 list or key applies to it, so type 2 wins over type 1.
    const struct {
        const char* model;
        bool type1, type2;
    } cases[] = {
        {"TES-533 T", true, false},   // the type-1 key alone
        {"Pellin 912", false, true},  // the type-1 key and the type-2 list
        {"Hennik 176", false, true},  // both keys
        {"Wexlan 625", false, true},  // the type-2 key
        {"Vornak 594", false, false}, // a font library, but neither way
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const FontLibWays w = FontLibWaysOf(QString::fromUtf8(c.model));
        EXPECT_EQ(w.type1, c.type1);
        EXPECT_EQ(w.type2, c.type2);
    }
}

TEST(FontLibRecords, EachRecordChangesWhatItNames) {
    FontLibLanguage language;
    RecordingNotifier rec;
    FrameHost h;
    QLabel* label = h.lblProgressInfo();
    QProgressBar* bar = h.proA();
    const QString waiting = t("Lang_All_00210082_24").replace("{0}", t("Lang_Word_Prt")).replace("{1}", "3");
    // Each row is one record and what the controls must show after it. The packet index counts
    // from zero, so 4 moves the bar to 5. 2098176 bytes are 2 × 1048576 + 1024, shown as 2 MB 1 KB
    // 0 B. With one of the two sizes missing, the caption stays as it was.
    const struct Case {
        const char* what;
        TTypCEDMsg rec;
        QString label;     // the caption afterwards ("=" : unchanged)
        int barValue = -1; // -1: not looked at
        int barMax = -1;
        int labelShown = -1; // 1 shown, 0 hidden, -1 not looked at
        int barShown = -1;
        bool unlocks = false;
        QString pending = "=";
    } cases[] = {
        {"another kind", record(2, 1, {"ignored"}), "="},
        {"a caption", record(1, 1, {"hello"}), "hello"},
        {"packet index", record(1, 2, {"", "", "CurrPkgIdx:4"}), "=", 5},
        {"sizes", record(1, 2, {"", "", "", "TotalSize:2098176", "DownedSizeNum:1049600"}),
         "1 MB 1 KB 0 B / 2 MB 1 KB 0 B"},
        {"only one size", record(1, 2, {"", "", "", "TotalSize:2098176", ""}), "="},
        {"label shown", record(1, 3, {"", "LblPInfo.Visible:1"}), "=", -1, -1, 1},
        {"label hidden", record(1, 3, {"", "LblPInfo.Visible:0"}), "=", -1, -1, 0},
        {"bar", record(1, 3, {"", "proA.Visible:1"}), "=", -1, -1, -1, 1},
        {"bar maximum", record(1, 3, {"", "proA.Max:7"}), "=", -1, 7},
        {"bar position", record(1, 3, {"", "proA.Position:3"}), "=", 3},
        {"no number", record(1, 3, {"", "proA.Max:x"}), "=", -1, 7},
        {"port open", record(1, 4, {"", "OpenPortState:1"}), t("Lang_OpenPortSucc")},
        {"port not open", record(1, 4, {"", "OpenPortState:0"}), t("Lang_OpenPortFail1")},
        {"failed", record(1, 4, {"", "DownResState:0"}), t("msgRP") + t("Lang_Word_Space") + failureText()},
        {"the seconds", record(1, 4, {"", "DownResState_2:1", "Res_DownSeconds:7"}), successText() + "(7s)",
         -1, -1, -1, -1, false, successText() + "(7s)"},
        {"package taken", record(1, 4, {"", "DownPkgResponseState:0"}), t("Lang_All_00210082_21")},
        {"package not taken", record(1, 4, {"", "DownPkgResponseState:1"}), "="},
        {"answer polls", record(1, 4, {"", "DownPkgResponseReadTimeNum:3"}), waiting},
    };
    // The bar ignores values above its maximum, so there must be room for the 5 of the packet row.
    // The bar keeps its state from row to row: the row without a number expects the 7 set earlier,
    // so the order of the rows matters.
    bar->setMaximum(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A known caption makes an untouched label visible as such.
        label->setText("before");
        // Each record meets a locked frame, so the check further down shows that none of these
        // records unlocks it.
        h.frame->LockUi();
        // The text pending for the result box outlives the row that sets it, so the other rows
        // compare with what was there before.
        const QString pendingBefore = h.frame->PendingResult();
        h.frame->HandleCedMsg(c.rec);
        EXPECT_EQ(label->text(), c.label == "=" ? QString("before") : c.label);
        if (c.barValue >= 0) {
            EXPECT_EQ(bar->value(), c.barValue);
        }
        if (c.barMax >= 0) {
            EXPECT_EQ(bar->maximum(), c.barMax);
        }
        if (c.labelShown >= 0) {
            // isHidden() looks at the widget's own state. isVisible() would also need the window
            // on the screen, and FrameHost never shows it.
            EXPECT_EQ(!label->isHidden(), c.labelShown == 1);
        }
        if (c.barShown >= 0) {
            EXPECT_EQ(!bar->isHidden(), c.barShown == 1);
        }
        EXPECT_EQ(h.unlocked(), c.unlocks);
        EXPECT_EQ(h.frame->PendingResult(), c.pending == "=" ? pendingBefore : c.pending);
        h.frame->UnlockUi();
    }

    // Both ends in one text, in the table's order: the result; the frame
    // stays locked until the download's job has given the port back, and
    // then the box of the pending text follows.
    h.frame->LockUi();
    h.frame->HandleCedMsg(record(1, 4, {"", "DownResState:1ThdFinished:1"}));
    EXPECT_FALSE(h.unlocked());
    EXPECT_EQ(label->text(), successText());
    h.frame->UnlockUi();
    rec.expect();
    // The pending text is the one left by the row with the seconds. The record just handled
    // changed the caption but not this text, so the box still ends in (7s).
    h.frame->tmShowDlgWhenThdFinishedTimer();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, successText() + "(7s)");
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(h.frame->PendingResult().isEmpty());
    // Without a pending text the timer shows nothing.
    h.frame->tmShowDlgWhenThdFinishedTimer();
    EXPECT_EQ(rec.boxes.size(), 1u);
}

TEST(FontLibRecords, TheMemoStartsANewLineAfterAHundredCharacters) {
    FontLibLanguage language;
    RecordingNotifier rec;
    const TDownFontLibType1OpInfo op;
    // The limit is tested on the line as it stands before the addition. At 100 characters the dot
    // still joins it and makes 101; at 101 the dot opens a new line.
    for (int length : {100, 101}) {
        SCOPED_TRACE(length);
        FrameHost h;
        h.frame->ApplyOperation(op.MemoAdd, "first");
        h.frame->ApplyOperation(op.MemoAdd, QString(length, 'a'));
        h.frame->ApplyOperation(op.MemoAppend, ".");
        const QStringList expected = length > 100 ? QStringList{"first", QString(length, 'a'), "."}
                                                  : QStringList{"first", QString(length, 'a') + "."};
        EXPECT_EQ(h.memo(), expected);
        h.frame->ApplyOperation(op.ProgressVisible, op.True);
        EXPECT_FALSE(h.proA()->isHidden());
        // The bar shows for the exact value of op.True; another word such as "yes" hides it.
        h.frame->ApplyOperation(op.ProgressVisible, "yes");
        EXPECT_TRUE(h.proA()->isHidden());
        // No expectation follows: an operation the frame does not know just has to return.
        h.frame->ApplyOperation("unknown", "x");
    }
}

TEST_F(FontLibFrame, NeitherKeyDoesNothingAndTheFileChoiceFollowsTheModel) {
    FrameHost h;
    gFtnModel.set("Vornak 594");
    h.txtFileName()->setText(file("font.bin", RandomBytes(100)));
    // click() does nothing on a disabled button, so without this line the test would pass without
    // reaching the handler.
    h.btnDownload()->setEnabled(true);
    h.btnDownload()->click();
    EXPECT_TRUE(h.unlocked());
    EXPECT_FALSE(h.frame->Busy());
    EXPECT_EQ(h.frame->Type1Thread(), nullptr);
    EXPECT_EQ(sim.connectionsAccepted(), 0);

    // The first filter follows the model's way: prtf for the quick download, bin for the command
    // library, and the general list for a model with neither. The second filter is the same for
    // each.
    const struct {
        const char* model;
        const char* first;
    } filters[] = {{"TES-533 T", "prtf file(*.prtf)"},
                   {"Tessil-570T", "bin file(*.bin)"},
                   {"Vornak 594", "*.ttf,*.prtf,*.bin (*.ttf *.prtf *.bin)"}};
    for (const auto& f : filters) {
        SCOPED_TRACE(f.model);
        gFtnModel.set(f.model);
        // Both controls start in the opposite state, so the checks below prove that choosing a
        // file enables the download and hides the old progress bar.
        h.btnDownload()->setEnabled(false);
        h.proA()->show();
        const QString chosen = file("lib.prtf", "x");
        // The handler plays the user while the dialog is open: it checks the filters, picks the
        // file and accepts.
        rec.onDialog([&](QDialog& d) {
            auto& dlg = static_cast<QFileDialog&>(d);
            // The extra parentheses keep the macro from splitting its arguments at the comma
            // inside the braces.
            EXPECT_EQ(dlg.nameFilters(), (QStringList{f.first, "all file(*.*)"}));
            dlg.selectFile(chosen);
            return int(QDialog::Accepted);
        });
        h.btnSF()->click();
        EXPECT_EQ(h.txtFileName()->text(), chosen);
        EXPECT_TRUE(h.btnDownload()->isEnabled());
        EXPECT_TRUE(h.proA()->isHidden());
    }
}

TEST_F(FontLibFrame, CancelStopsTheQuickDownloadAndTheNextClickStartsAgain) {
    FrameHost h;
    h.frame->Device = &dev;
    gFtnModel.set("TES-533 T");
    const QByteArray data = RandomBytes(20 * 4096);
    // The blanks around the path must be trimmed before the file is opened; otherwise the download
    // would not start.
    h.txtFileName()->setText("  " + file("font.bin", data) + " ");
    h.btnDownload()->setEnabled(true);
    // Packet 3 arrives but its answer stays away, which holds the download at a known point. The
    // cancel then always falls between packets 3 and 4, with 20 blocks of 4096 bytes in the file.
    sim.pushTransferFault(XferFault::silentAck(3)); // the printer thinks about packet 3

    h.btnDownload()->click();
    EXPECT_EQ(h.btnDownload()->text(), t("msgCC"));
    EXPECT_TRUE(h.frame->Busy());
    EXPECT_FALSE(h.toolbar->isEnabled());
    EXPECT_FALSE(h.txtFileName()->isEnabled());
    EXPECT_FALSE(h.btnSF()->isEnabled());
    EXPECT_TRUE(h.btnDownload()->isEnabled()); // it cancels
    // One transfer at a time in the whole program.
    EXPECT_TRUE(PortHolder::instance().held());
    // The cancel must not come before packet 3 has reached the printer, or the counts checked
    // below would differ. The wait keeps the event loop running, so the frame can handle its
    // messages meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.attempts(sim::DataRecord::Kind::FontLib, 3) > 0; }, 30000));

    // The same button starts and cancels; what a press does depends on whether a download is under
    // way.
    h.btnDownload()->click();
    // The window does not wait: the download ends at its next step, then the frame is idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.frame->Busy(); }, 30000));
    EXPECT_TRUE(h.unlocked());
    EXPECT_EQ(h.btnDownload()->text(), t("msgDL"));
    EXPECT_FALSE(h.frame->Busy());
    EXPECT_EQ(h.frame->Type1Thread(), nullptr);
    // The device and the program-wide port must both be given back, or the next download could not
    // begin.
    EXPECT_EQ(dev.PortOpenFlag.load(), 0);
    EXPECT_FALSE(PortHolder::instance().held());
    // The cancel is said, and the bar keeps the packets the printer took (0 to 2).
    const QString cancelled = t("Lang_All_00210080_55").replace("{0}", t("Lang_All_00210080_11"));
    EXPECT_EQ(h.lblProgressInfo()->text(), cancelled);
    EXPECT_TRUE(h.lblProgressInfo()->isVisibleTo(h.frame));
    EXPECT_EQ(h.proA()->value(), 2);
    EXPECT_TRUE(h.proA()->isVisibleTo(h.frame));
    // Nothing of the stopped download arrives any more: all it sent is in the
    // printer's log once its connection ended, all it posted is handled.
    ASSERT_TRUE(sim.waitConnectionsEnded(20000));
    // Late messages would be delivered here and overwrite the caption, so the queue is emptied
    // before the caption is compared once more.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.lblProgressInfo()->text(), cancelled);
    // Packet 4 was never sent, so the cancel took effect right after the packet that was waiting
    // for its answer.
    EXPECT_EQ(sim.attempts(sim::DataRecord::Kind::FontLib, 4), 0);

    h.btnDownload()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.frame->Running(); }, 20000));
    // The second run delivers the whole file from the start, so nothing of the cancelled run is
    // left in the printer's copy.
    EXPECT_EQ(sim.fontLibrary(), data);
    EXPECT_TRUE(h.unlocked());
    EXPECT_EQ(h.btnDownload()->text(), t("msgDL"));
    EXPECT_EQ(h.lblProgressInfo()->text(), t("msgRP") + t("Lang_Word_Space") + successText());
    EXPECT_TRUE(h.proA()->isHidden());
    // The answers' dots follow the line of the accepted start.
    const QStringList memo = h.memo();
    // Each dot is appended to the last memo line, so at least two of them behind the accepted
    // start show that the answers did not open lines of their own.
    EXPECT_TRUE(std::any_of(memo.begin(), memo.end(), [](const QString& l) {
        return l.startsWith(t("Lang_PrtIsAllowDFontLib") + "..");
    }));
    // The quick download reports its end in the caption; a result box belongs to the command
    // library's way.
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(FontLibFrame, AFileThatIsNotThereStartsNothing) {
    FrameHost h;
    h.frame->Device = &dev;
    gFtnModel.set("TES-533 T");
    // This gives a path in the test folder without creating a file there.
    h.txtFileName()->setText(files.file("none.bin"));
    rec.expect();
    // The handler is called directly, so the enabled state of the button plays no part.
    h.frame->btnDownloadClick();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, t("_Err_FileNotExist"));
    EXPECT_TRUE(h.unlocked());
    EXPECT_FALSE(h.frame->Busy());
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

TEST_F(FontLibFrame, AnEmptyFileIsRefusedByName) {
    FrameHost h;
    h.frame->Device = &dev;
    gFtnModel.set("TES-533 T");
    const QString path = file("empty.bin", {});
    h.txtFileName()->setText(path);
    rec.expect();
    h.frame->btnDownloadClick();
    ASSERT_EQ(rec.boxes.size(), 1u);
    // The message carries the path, and the refusal comes before the port is opened and before the
    // frame locks.
    EXPECT_EQ(rec.boxes[0].text, EmptyFileText(path));
    EXPECT_TRUE(h.unlocked());
    EXPECT_FALSE(h.frame->Running());
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}

namespace {

// The command library's download: the build's own plug-in over the program's port callbacks.
class FontLibType2 : public CmdlibPortTest {
protected:
    void SetUp() override {
        CmdlibPortTest::SetUp();
        // The chosen model is a global that outlives the test, so it is kept here and put back in
        // TearDown, before the base fixture is taken down.
        m_savedModel = gFtnModel.get();
    }
    // Called by each test instead of SetUp, because one of them has to run without the library.
    void start(bool withLibrary) {
        load(withLibrary);
        RegisterIoCallbacks();
    }
    void TearDown() override {
        gFtnModel.set(m_savedModel);
        CmdlibPortTest::TearDown();
    }
    FontLibLanguage language;
    QString m_savedModel;
};

} // namespace

TEST_F(FontLibType2, TheLibraryDownloadsAndTheFrameFollowsItsRecords) {
    start(true);
    FrameHost h;
    // The library reports through this queue, and the frame reads its records from there; the
    // quick download's tests set a device instead.
    h.frame->Queue = &queue;
    h.frame->ApplyLanguage();
    gFtnModel.set("Wexlan 625");
    // Three full packets of 4096 bytes and one of 500 make four, the number expected below as both
    // the maximum and the end value of the bar.
    const QByteArray data = RandomBytes(3 * 4096 + 500);
    files.write("font.bin", data);
    h.txtFileName()->setText(files.file("font.bin"));
    // A finish record from before must not count for the new download. If it did, the frame would
    // unlock while the library is still sending.
    queue.PostCedMsg(1, 4, 0, 0, {"", "ThdFinished:1"}); // left over from an earlier download

    h.btnDownload()->setEnabled(true);
    h.btnDownload()->click();
    EXPECT_EQ(h.btnDownload()->text(), t("msgCC"));
    EXPECT_FALSE(h.toolbar->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.frame->Running(); }, 20000));
    EXPECT_TRUE(h.unlocked());
    EXPECT_EQ(sim.fontLibrary(), data);
    EXPECT_EQ(h.proA()->maximum(), 4);
    EXPECT_EQ(h.proA()->value(), 4);
    // The result box follows; then the label and the bar are cleared.
    rec.expect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.boxes.empty(); }, 30000));
    // The seconds depend on the machine, so just the text around the number is compared.
    EXPECT_TRUE(rec.boxes[0].text.startsWith(successText() + "("));
    EXPECT_TRUE(rec.boxes[0].text.endsWith("s)"));
    EXPECT_TRUE(h.lblProgressInfo()->text().isEmpty());
    EXPECT_TRUE(h.proA()->isHidden());
    EXPECT_EQ(gPortOpen.load(), 0);
}

TEST_F(FontLibType2, CancelStopsTheLibraryAndTheNextDownloadRuns) {
    start(true);
    FrameHost h;
    h.frame->Queue = &queue;
    gFtnModel.set("Pellin 912"); // the type-1 key and the type-2 list: the library's way only
    // The file is large, 300 blocks, so the download is still running when the bar reaches 3 and
    // the cancel is pressed.
    const QByteArray data = RandomBytes(300 * 4096);
    files.write("font.bin", data);
    h.txtFileName()->setText(files.file("font.bin"));
    h.btnDownload()->setEnabled(true);
    h.btnDownload()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.proA()->value() >= 3; }, 20000));
    h.btnDownload()->click();
    // The window does not wait: the library's download ends on the job's worker, then the frame is idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.frame->Running(); }, 20000));
    EXPECT_TRUE(h.unlocked());
    EXPECT_FALSE(PortHolder::instance().held());
    // An incomplete library in the printer proves that the cancel really cut the transfer short
    // and did not merely follow its end.
    EXPECT_FALSE(sim.fontLibraryComplete());
    EXPECT_EQ(gPortOpen.load(), 0);
    EXPECT_EQ(h.frame->Type1Thread(), nullptr); // never the quick download for this model

    // 5000 bytes take two packets, so this run is short. Its complete arrival shows that the
    // cancel left neither the port nor the frame blocked.
    const QByteArray small = RandomBytes(5000);
    files.write("small.bin", small);
    h.txtFileName()->setText(files.file("small.bin"));
    rec.expect();
    h.btnDownload()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.boxes.empty(); }, 20000));
    EXPECT_EQ(sim.fontLibrary(), small);
}

// A download through the library that ended by itself leaves the frame idle:
// the next press starts one that runs locked, shows the cancel caption and is
// cancelled by the press after it.
TEST_F(FontLibType2, TwoDownloadsInARowEachRunAndCancelAsTheFirst) {
    start(true);
    FrameHost h;
    h.frame->Queue = &queue;
    gFtnModel.set("Wexlan 625");
    files.write("small.bin", RandomBytes(5000));
    h.txtFileName()->setText(files.file("small.bin"));
    h.btnDownload()->setEnabled(true);
    rec.expect();
    h.btnDownload()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.boxes.empty(); }, 20000)); // its result box
    // Once the result box has been shown, both states must be clear. If one stayed set, the next
    // press would be taken for a cancel and not start a download.
    EXPECT_FALSE(h.frame->Running());
    EXPECT_FALSE(h.frame->Busy());
    EXPECT_EQ(h.btnDownload()->text(), t("msgDL"));

    const QByteArray large = RandomBytes(300 * 4096);
    files.write("large.bin", large);
    h.txtFileName()->setText(files.file("large.bin"));
    h.btnDownload()->click();
    // Checked straight after the click, without a wait: the frame counts as running and is locked
    // before the click returns.
    EXPECT_TRUE(h.frame->Running());
    EXPECT_TRUE(h.frame->Busy());
    EXPECT_EQ(h.btnDownload()->text(), t("msgCC"));
    EXPECT_FALSE(h.toolbar->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.proA()->value() >= 3; }, 20000));
    h.btnDownload()->click(); // cancels
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.frame->Running(); }, 20000));
    EXPECT_FALSE(h.frame->Busy());
    EXPECT_TRUE(h.unlocked());
    EXPECT_FALSE(sim.fontLibraryComplete());
    EXPECT_EQ(gPortOpen.load(), 0);
}

TEST_F(FontLibType2, WithoutTheLibraryNothingLocks) {
    start(false);
    FrameHost h;
    gFtnModel.set("Wexlan 625");
    files.write("font.bin", "x");
    h.txtFileName()->setText(files.file("font.bin"));
    rec.expect();
    h.btnDownload()->setEnabled(true);
    h.btnDownload()->click();
    // The box is already there when the click returns, so the missing library is noticed before
    // any work is handed to the background.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, t("Lang_FontLibNeedsCmdLib"));
    EXPECT_TRUE(h.unlocked());
    EXPECT_FALSE(h.frame->Running());
    EXPECT_EQ(sim.connectionsAccepted(), 0);
}
