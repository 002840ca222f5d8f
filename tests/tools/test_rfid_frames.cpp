// The RFID test frame and the intelligent-variable rows against the printer
// simulator: what goes on the wire, what is refused before any traffic, and
// what the operator is told.
#include "DialogFixture.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test gets a fresh frame on top of the base fixture. Widgets are looked up by object name
// and the result is not checked for null, so renaming a widget in the frame makes these tests
// dereference a null pointer instead of failing with a message.
class RfidFrame : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // frame would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        frame = std::make_unique<TfraRfidTest>();
    }
    void TearDown() override {
        // The frame goes first, the reverse of SetUp, so its destructor runs while everything the
        // base set up still stands.
        frame.reset();
        DialogFixture::TearDown();
    }
    QLineEdit* edit(const char* name) const { return frame->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) const { return frame->findChild<QPushButton*>(name); }
    // Sets the edit's text and leaves it, as the operator does.
    void leave(QLineEdit* e, const QString& text) {
        e->setText(text);
        // setText does not raise editingFinished in Qt, so the signal is raised by hand; without
        // it the correction on leaving would not run.
        emit e->editingFinished();
    }
    // This range and the next are spelled out in English instead of being looked up with t(), so
    // the rows that use them count on English being the active language.
    QString powerRange() const { return "The power must be between 0 and 27."; }
    QString lengthRange() const { return "The read length must be between 2 and 12."; }

    std::unique_ptr<TfraRfidTest> frame;
};

class IntelligentVar : public DialogFixture {};

} // namespace

// The accepted rows sit on the bounds 0 and 27 and the refused 28 one past them. The offset row
// with 350 shows that the power limit does not apply to the offset.
TEST_F(RfidFrame, PowersOutsideZeroToTwentySevenAreRefusedBeforeAnyTraffic) {
    const struct {
        const char* edit;
        const char* button;
        const char* text;
        QString box;        // the one box shown
        QStringList frames; // what the printer got
    } rows[] = {
        {"edtReadPower", "btnReadPower_Set", "28", powerRange(), {}},
        {"edtReadPower", "btnReadPower_Set", "1x", powerRange(), {}},
        {"edtWritePower", "btnWritePower_Set", "", powerRange(), {}},
        {"edtReadPower", "btnReadPower_Set", "0", SuccessText(), {"setval rfid_read_power 0"}},
        {"edtWritePower", "btnWritePower_Set", "27", SuccessText(), {"setval rfid_write_power 27"}},
        {"edtPosOffset", "btnPosOffset_Set", "350", SuccessText(), {"setval rfid_pos_offset 350"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.button) + " " + r.text);
        printer.clearFrames();
        // Taken anew for each row, because the count includes the connections of the accepted rows
        // before it.
        const int connections = printer.connectionsAccepted();
        // The text is set without leaving the edit, so 28 is not pulled down to 27 first and the
        // Set button has to do its own range check.
        edit(r.edit)->setText(QString::fromLatin1(r.text));
        rec.boxes.clear();
        rec.expect();
        button(r.button)->click();
        ASSERT_TRUE(settled());
        // The whole list is compared, so a second box after the expected one fails as well.
        ASSERT_EQ(boxTexts(), QStringList{r.box});
        if (r.frames.isEmpty())
            expectNoTraffic(connections);
        else
            EXPECT_EQ(lines(r.frames.size()), r.frames);
    }
}

// The offset takes what its hint says, a whole number of 0 or more, also
// when the value came from the printer: anything else is refused by name.
TEST_F(RfidFrame, AnOffsetItsHintExcludesIsRefusedByName) {
    // The name in the refusal comes from the label itself, so the expected text follows the
    // caption whatever it is.
    const QString refusal =
        FillFirst(t("Lang_Word_ValueAtLeast"), {frame->findChild<QLabel*>("lblPosOffset")->text(), "0"});
    const struct {
        const char* text;
        bool fromPrinter;
        QStringList frames; // empty: refused
    } rows[] = {
        {"-5", true, {}},
        {"-5", false, {}},
        {"", false, {}},
        {"1.5", false, {}},
        {"0", false, {"setval rfid_pos_offset 0"}},
        {"12", true, {"setval rfid_pos_offset 12"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text) + (r.fromPrinter ? " read" : " set"));
        if (r.fromPrinter) {
            // For these rows the value travels through a real read. The check after it proves that
            // even -5 arrives in the edit unchanged, so it is the Set button that must refuse it.
            printer.setText("rfid_pos_offset", r.text);
            button("btnPosOffset_Get")->click();
            ASSERT_TRUE(settled());
            ASSERT_EQ(edit("edtPosOffset")->text(), QString::fromLatin1(r.text));
        } else {
            edit("edtPosOffset")->setText(QString::fromLatin1(r.text));
        }
        // Cleared only after the read, as its getval frame and connection would otherwise count as
        // traffic of the Set click.
        printer.clearFrames();
        const int connections = printer.connectionsAccepted();
        rec.boxes.clear();
        rec.expect();
        button("btnPosOffset_Set")->click();
        ASSERT_TRUE(settled());
        if (r.frames.isEmpty()) {
            EXPECT_EQ(boxTexts(), QStringList{refusal});
            expectNoTraffic(connections);
        } else {
            EXPECT_EQ(boxTexts(), QStringList{SuccessText()});
            EXPECT_EQ(lines(r.frames.size()), r.frames);
        }
    }
}

// Values beyond a bound move to that bound and an empty edit takes the lower one: a read length of
// 15 becomes 12, and an empty one becomes 2. The offset has a lower bound only, so 999 stays.
TEST_F(RfidFrame, LeavingAnEditBringsItIntoRange) {
    const struct {
        const char* edit;
        const char* typed;
        const char* after;
    } rows[] = {
        {"edtReadLength", "15", "12"},  {"edtReadLength", "1", "2"},  {"edtReadLength", "", "2"},
        {"edtReadLength", "7", "7"},    {"edtReadPower", "30", "27"}, {"edtWritePower", "", "0"},
        {"edtReadPower", "-3", "0"},    {"edtPosOffset", "-5", "0"},  {"edtPosOffset", "", "0"},
        {"edtPosOffset", "999", "999"},
    };
    for (const auto& r : rows) {
        // setText bypasses the edit's input check, which is how a text like -3 can get in here at
        // all.
        leave(edit(r.edit), QString::fromLatin1(r.typed));
        EXPECT_EQ(edit(r.edit)->text(), r.after) << r.edit << " " << r.typed;
    }
    // Only digits can be typed or pasted: nothing that could end a quoted value.
    QLineEdit* e = edit("edtPosOffset");
    e->clear();
    // Every key is judged alone, so the quote, the blank and the letter drop out and 1, 2 and 3
    // remain.
    QTest::keyClicks(e, "1\"2 3a");
    EXPECT_EQ(e->text(), "123");
    // Inserted text is judged as a whole: one bad character rejects all of it, so 4 and 5 do not
    // arrive either.
    e->insert("4\r\n\"5");
    EXPECT_EQ(e->text(), "123");
    EXPECT_TRUE(printer.frames().empty());
}

// The number typed as the length ends the rfid_wr value, and the chosen item decides the two
// numbers before it. With item 0 and length 4 the frame carries r,h,2,1,4, the edit shows the 8
// hex characters E2801160 and the label shows 4.
TEST_F(RfidFrame, TagReadAsksForTheChosenAreaAndShowsItsLength) {
    auto* area = frame->findChild<QComboBox*>("cbxRfid");
    auto* length = frame->findChild<QLabel*>("lblRfidInputLength");
    ASSERT_EQ(area->count(), 2);
    EXPECT_EQ(area->currentIndex(), 0);
    // The odd length 7 lies within 2 to 12 and survives leaving the edit, yet the read refuses it
    // with the same range text as 14 and 0.
    const struct {
        int item;
        const char* readLength;
        QString value; // of setval "rfid_wr"; empty: refused
        const char* shownLength;
    } rows[] = {
        {0, "7", {}, ""},
        {0, "14", {}, ""},
        {1, "0", {}, ""},
        {0, "2", "r,h,2,1,2", "2"},
        {0, "4", "r,h,2,1,4", "4"},
        {0, "12", "r,h,2,1,12", "12"},
        {1, "12", "r,h,0,2,12", "12"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.readLength) + " item " + std::to_string(r.item));
        printer.clearFrames();
        const int connections = printer.connectionsAccepted();
        area->setCurrentIndex(r.item);
        edit("edtReadLength")->setText(QString::fromLatin1(r.readLength));
        rec.boxes.clear();
        if (r.value.isEmpty()) {
            rec.expect();
            button("btnRfid_Get")->click();
            ASSERT_TRUE(settled());
            EXPECT_EQ(boxTexts(), QStringList{lengthRange()});
            expectNoTraffic(connections);
            continue;
        }
        button("btnRfid_Get")->click();
        ASSERT_TRUE(settled());
        // A read that works shows its result in the edit alone, so there is no success box as
        // there is after a Set.
        EXPECT_TRUE(rec.boxes.empty());
        EXPECT_EQ(lines(1), QStringList{"setval rfid_wr " + r.value});
        // Each byte is two hex characters, so length 12 takes all 24 characters of the tag and
        // shorter lengths take its beginning.
        const int n = QString::fromLatin1(r.readLength).toInt();
        EXPECT_EQ(edit("edtRfid")->text(),
                  QString::fromLatin1(QByteArray("E2801160600002084C7B3A1F").left(2 * n)));
        EXPECT_EQ(length->text(), r.shownLength);
    }
    // The tag's length in bytes; an odd count of hex characters has none.
    for (const auto& [text, shown] :
         {std::pair{QString(24, 'A'), "12"}, {QString(23, 'A'), ""}, {QString(), "0"}}) {
        // The label follows the edit's text however it got there, so no read is needed for this
        // check.
        edit("edtRfid")->setText(text);
        EXPECT_EQ(length->text(), shown) << text.size();
    }
}

TEST_F(RfidFrame, ReadsFillTheEditAndAnEmptyAnswerIsAReadError) {
    const struct {
        const char* button;
        const char* edit;
        const char* word;
        QByteArray value;
    } rows[] = {
        {"btnReadPower_Get", "edtReadPower", "rfid_read_power", "20"},
        {"btnWritePower_Get", "edtWritePower", "rfid_write_power", "22"},
        {"btnPosOffset_Get", "edtPosOffset", "rfid_pos_offset", "3"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        printer.setText(r.word, r.value);
        // A value that differs from every answer in the table, so the check after the click can
        // pass only if the read really wrote the edit.
        edit(r.edit)->setText("9");
        printer.clearFrames();
        button(r.button)->click();
        ASSERT_TRUE(settled());
        EXPECT_EQ(edit(r.edit)->text(), QString::fromLatin1(r.value));
        EXPECT_EQ(lines(1), QStringList{QStringLiteral("getval %1").arg(r.word)});
        // Silence: the edit stays empty and the operator is told.
        printer.setWordFault(r.word, sim::Fault::silence());
        rec.expect();
        button(r.button)->click();
        ASSERT_TRUE(settled());
        EXPECT_EQ(edit(r.edit)->text(), "");
        // value(0) yields an empty text when no box came, so the check fails cleanly instead of
        // indexing past the end.
        EXPECT_EQ(boxTexts().value(0), gErrTexts.ReadData);
        // Dropped here so that the tag read after the loop finds only its own box.
        rec.boxes.clear();
        printer.clearFaults();
    }
    // A silent tag read is a read error too.
    printer.setRfidTag({});
    rec.expect();
    button("btnRfid_Get")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});
}

TEST_F(RfidFrame, CalibrationAndADeadPrinter) {
    rec.expect();
    button("btnCalibrate")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(lines(1), QStringList{"do rfid_calibrate"});
    EXPECT_EQ(boxTexts(), QStringList{SuccessText()});

    // No printer: the open error alone, never a success.
    printer.setRefuseConnections(true);
    for (const char* b : {"btnCalibrate", "btnReadPower_Set", "btnReadPower_Get", "btnRfid_Get"}) {
        // A valid power lets the Set click get past its range check to the connection. It is set
        // each round because a read in between may change it. The tag read relies on the length
        // the frame starts with.
        edit("edtReadPower")->setText("5");
        rec.boxes.clear();
        rec.expect();
        button(b)->click();
        ASSERT_TRUE(settled());
        // Exactly one box: neither a success nor a read error may follow the open error.
        ASSERT_EQ(rec.boxes.size(), 1u) << b;
        EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort)) << b;
    }
}

TEST_F(RfidFrame, CaptionsFollowTheLanguageAndTheEdition) {
    EXPECT_EQ(button("btnReadPower_Get")->text(), t("Lang_Word_Read"));
    EXPECT_EQ(button("btnPosOffset_Set")->text(), t("Lang_Word_Set"));
    EXPECT_EQ(button("btnCalibrate")->text(), t("Lang_All_00210216_18"));
    auto* area = frame->findChild<QComboBox*>("cbxRfid");
    // The second item is chosen so that the later index check shows ApplyLanguage going back to
    // the first. The count of 2 shows that the items are replaced and not appended.
    area->setCurrentIndex(1);
    gOemCo = "Zelto_YSELIN";
    gLangId = "1041";
    frame->ApplyLanguage();
    EXPECT_EQ(button("btnCalibrate")->text(), t("FrameRfidTest_btnCalibrate"));
    // Makes sure the two texts differ in this language; if they were equal, the check before would
    // pass without the edition having any effect.
    EXPECT_NE(button("btnCalibrate")->text(), t("Lang_All_00210216_18"));
    EXPECT_EQ(area->count(), 2);
    EXPECT_EQ(area->currentIndex(), 0);
    // These globals outlive the frame, so they are put back for later tests. The checks before use
    // EXPECT, so this is reached even after one of them fails.
    gOemCo.clear();
    gLangId = "1033";
}

// The row number counts from 1 and the variable from 0 with two digits, so row 10 is V09 and row 1
// is V00. VarWord includes the quotes, while the simulator's lines show the word without them.
TEST_F(IntelligentVar, RowTenReadsAndWritesV09) {
    TfraIntelligentVar row;
    row.SetVarNo(10);
    EXPECT_EQ(row.VarWord(), "\"V09\"");
    EXPECT_EQ(row.findChild<QLabel*>("lblIntelligentVar")->text(), "Variable 10");
    QLineEdit* value = row.ValueEdit();
    auto* get = row.findChild<QPushButton*>("btnGetIntelligentVar");
    auto* set = row.findChild<QPushButton*>("btnSetIntelligentVar");

    // Letters and digits, at most 16: nothing else can be typed.
    QTest::keyClicks(value, "AB\"c 1-23456789012345678");
    // The quote, the blank and the hyphen drop out; the three letters and the first thirteen
    // digits fill the 16 places and the rest is cut off.
    EXPECT_EQ(value->text(), "ABc1234567890123");
    value->clear();
    value->insert("AB\r\n\"c");
    EXPECT_EQ(value->text(), "");
    QTest::keyClicks(value, "AB\"c 1-23456789012345678");
    rec.expect();
    set->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(lines(1), QStringList{"setval V09 ABc1234567890123"});
    EXPECT_EQ(boxTexts(), QStringList{SuccessText()});

    printer.clearFrames();
    printer.setText("V09", "LOT7");
    get->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(value->text(), "LOT7");
    EXPECT_EQ(lines(1), QStringList{"getval V09"});
    // An empty answer leaves the text as it was.
    printer.setWordFault("V09", sim::Fault::silence());
    // This differs from the RFID frame, where a silent read empties the edit.
    get->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(value->text(), "LOT7");

    TfraIntelligentVar first;
    first.SetVarNo(1);
    EXPECT_EQ(first.VarWord(), "\"V00\"");
}

// The value X1 is one the row accepts, so the click gets as far as the refused connection. The
// single box must then be the open error, with no success after it.
TEST_F(IntelligentVar, AFailedWriteIsNoSuccess) {
    TfraIntelligentVar row;
    row.SetVarNo(3);
    row.ValueEdit()->setText("X1");
    printer.setRefuseConnections(true);
    rec.expect();
    row.findChild<QPushButton*>("btnSetIntelligentVar")->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort));
}
