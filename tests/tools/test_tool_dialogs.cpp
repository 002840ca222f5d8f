// The calibration, arm-mode and code-page dialogs against the simulator.
#include "ToolFixture.h"
#include "printer/KeyCmd.h"
#include "printer/mdlDevPrt.h"
#include "tools/FormAdvC.h"
#include "tools/FormArmMode.h"
#include "tools/FormPressureCalibration.h"
#include "tools/FormPrintCodePage.h"

#include "ui_FormAdvC.h"
#include "ui_FormArmMode.h"
#include "ui_FormPressureCalibration.h"
#include "ui_FormPrintCodePage.h"

#include "app/TValueLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

// Base for the dialog tests. Presses only start the work on a dialog's worker, so each test waits
// with settled() or pump() before it looks at results.
class Dialogs : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        shareDevicePort();
    }
    QStringList sent(int count) {
        printer.waitForFrames(size_t(count), 20000);
        return words();
    }
    // at() throws if the frame has not arrived, so callers check sent() or words() first. A frame
    // without arguments gives an empty array, the same as an argument sent empty.
    QByteArray arg(int frame) const { return printer.frames().at(size_t(frame)).args.value(0); }
};

} // namespace

TEST_F(Dialogs, AdvancedCalibrationSendsBothLengthsAsTyped) {
    // The second row leaves both fields empty: the two commands still go out, with empty values.
    const struct { const char *paper, *gap; } rows[] = {{"12", "3"}, {"", ""}};
    for (const auto& r : rows) {
        // A new dialog per row, so an Accepted from the previous row cannot pass for this one.
        TForm3 dlg;
        dlg.ui->Edit6->setText(r.paper);
        dlg.ui->Edit7->setText(r.gap);
        printer.clearFrames();
        dlg.btnSetClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(sent(2), QStringList({"setval calibration_paper_len", "setval calibration_gap_len"}));
        EXPECT_EQ(arg(0), r.paper);
        EXPECT_EQ(arg(1), r.gap);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Non-digits do not get in.
    TForm3 dlg;
    dlg.ui->Edit6->setText("");
    // Typed as key presses, because setText is not held back by an input validator. The letter is
    // dropped and the digits remain.
    QTest::keyClicks(dlg.ui->Edit6, "1a2");
    EXPECT_EQ(dlg.ui->Edit6->text(), "12");
    // A port that does not open: its box, nothing sent, the dialog stays.
    printer.setRefuseConnections(true);
    printer.clearFrames();
    rec.expect();
    dlg.btnSetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(rec.boxes.size(), 1u);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(words().isEmpty());
}

// Each field is brought into its range before sending, and the three values go out in a single
// command.
TEST_F(Dialogs, PressureCalibrationClampsAndConfirms) {
    TlblPressureX dlg;
    // 5 is cut to 1, the empty field becomes 0 and 50 is raised to 100, which gives the argument
    // 1,0,100 in the order X, Y, Z.
    dlg.ui->txtX->setText("5");
    dlg.ui->txtY->setText("");
    dlg.ui->txtZ->setText("50");
    rec.expect();
    dlg.btnSetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(1), QStringList{"setval pressure_calibration"});
    EXPECT_EQ(arg(0), "1,0,100");
    // The corrected values also appear in the fields, so the user sees what was sent.
    EXPECT_EQ(dlg.ui->txtX->text(), "1");
    EXPECT_EQ(dlg.ui->txtY->text(), "0");
    EXPECT_EQ(dlg.ui->txtZ->text(), "100");
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, SuccessText());
    // Above the range, and a text that is no number: its message, nothing sent.
    dlg.ui->txtZ->setText("900");
    // The upper end of the third field is 400; CheckValue corrects the field without sending.
    dlg.CheckValue(dlg.ui->txtZ);
    EXPECT_EQ(dlg.ui->txtZ->text(), "400");
    // Unlike an empty field, which counts as 0, this text stops the whole send.
    dlg.ui->txtX->setText("--");
    printer.clearFrames();
    rec.boxes.clear();
    rec.expect();
    dlg.btnSetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(rec.boxes.size(), 1u);
    EXPECT_FALSE(printer.waitForFrames(1, 200));
}

TEST_F(Dialogs, ArmModeAndBlowTime) {
    TForm1 dlg;
    // Fatal, since the fifth entry is read next.
    ASSERT_EQ(dlg.ui->cmbArmMode->count(), 5);
    EXPECT_EQ(dlg.ui->cmbArmMode->itemText(4), ToolText("lblArmMode_Item5"));
    // Values above 5000 are cut to 5000; empty and negative ones become 0. The last row is in
    // range and leaves 250 in the field, which is the blow time sent below.
    const struct {
        const char *typed, *kept;
    } rows[] = {{"7000", "5000"}, {"", "0"}, {"-5", "0"}, {"250", "250"}};
    for (const auto& r : rows) {
        dlg.ui->txtArmBlowTime->setText(r.typed);
        dlg.CheckValue();
        EXPECT_EQ(dlg.ui->txtArmBlowTime->text(), r.kept) << r.typed;
    }
    // The zero-based index of the entry is what gets sent, here 2.
    dlg.ui->cmbArmMode->setCurrentIndex(2);
    rec.expect();
    dlg.setParam();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(2), QStringList({"setval arm_mode", "setval blow_time"}));
    EXPECT_EQ(arg(0), "2");
    EXPECT_EQ(arg(1), "250");
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, SuccessText());
}

TEST_F(Dialogs, CodePageBatchFromTheChosenEntryToTheEnd) {
    // Generation 2: the identifier between the colons.
    const QString gen2 = FirstModel([](const QString& m) { return InRole("CountryCodePageExclusion", m); });
    useModel(gen2);
    // Set after the model is chosen, so the batch runs with this generation whatever the choice of
    // model did to it.
    ProtocolGen = 2;
    TForm24 dlg;
    dlg.LoadCodePages();
    ASSERT_GT(dlg.ui->cmbCodepage->count(), 0);
    // No entry chosen: the hint, nothing else.
    rec.expect();
    dlg.Button1Click();
    EXPECT_EQ(rec.boxes.back().text, QString::fromUtf8("请选择代码页开始打印，代码页顺序从上而下"));
    EXPECT_TRUE(dlg.ui->Button1->isEnabled());
    EXPECT_FALSE(dlg.ui->Button2->isEnabled());
    // The check for a chosen entry comes before the port: not even a connection was made.
    EXPECT_EQ(printer.connectionsAccepted(), 0);

    const int cp437 = dlg.ui->cmbCodepage->findText("9 : CP437 : CP_437");
    // findText gives -1 for a missing text, and the index is used on the list right after this.
    ASSERT_GE(cp437, 0);
    // Entry list and combo box are cut down to the same single entry, because an index in the box
    // is also the position in CodePages. The run then ends after one page.
    dlg.CodePages = {dlg.CodePages.at(cp437)};
    dlg.ui->cmbCodepage->clear();
    dlg.ui->cmbCodepage->addItem("9 : CP437 : CP_437");
    dlg.ui->cmbCodepage->setCurrentIndex(0);
    dlg.ui->txtPrintTime->setText("100");
    rec.boxes.clear();
    rec.expect();
    dlg.Button1Click();
    EXPECT_FALSE(dlg.ui->Button1->isEnabled());
    // The batch advances on a timer, so events have to be handled while waiting.
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
    EXPECT_EQ(rec.boxes.back().text, QString::fromUtf8("全部执行完成"));
    EXPECT_EQ(words(), QStringList({"setval code_page", "do configguration_page"}));
    // The middle part of "9 : CP437 : CP_437" is sent, not the number in front.
    EXPECT_EQ(arg(0), "CP437");
    EXPECT_EQ(dlg.ui->Edit2->text(), "9 : CP437 : CP_437");
    EXPECT_EQ(dlg.ui->Edit5->text(), "1");
    EXPECT_FALSE(dlg.timeRead->isActive());
    // The end of the batch stops the timer but leaves the port open; only Button2 closes it. The
    // flag is -1 while open and 0 when closed.
    ASSERT_EQ(q->DevPrt->PortOpenFlag.load(), -1) << "open for the run";
    dlg.Button2Click();
    EXPECT_TRUE(dlg.ui->Button1->isEnabled());
    // Stop closes the port on the dialog's worker, then gives it back.
    ASSERT_TRUE(settled());
    EXPECT_EQ(q->DevPrt->PortOpenFlag.load(), 0);
    EXPECT_FALSE(PortHolder::instance().held());
}

TEST_F(Dialogs, CodePageBatchGeneration1WritesSixteenBits) {
    const QString gen1 = FirstModel([](const QString& m) { return InRole("CountryCodePageExclusion", m); });
    useModel(gen1);
    ProtocolGen = 1;
    TForm24 dlg;
    // Here the number in front counts: it becomes the value of the key write.
    dlg.CodePages = {"437=437 : CP437 : CP_437", "4996=4996 : STAR_NORMAL : CP_STAR_NORMAL"};
    TValueLists::FillComboFromList(dlg.ui->cmbCodepage, &dlg.CodePages);
    dlg.ui->cmbCodepage->setCurrentIndex(0);
    dlg.ui->txtPrintTime->setText("100");
    rec.expect();
    dlg.Button1Click();
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty(); }));
    // Each page takes three commands: write the key, save, print the configuration page.
    EXPECT_EQ(words(), QStringList({"setkey 322", "do save_param_zone", "do configguration_page",
                                    "setkey 322", "do save_param_zone", "do configguration_page"}));
    const std::vector<sim::Frame> f = printer.frames();
    // Low byte first: 437 is 0x01B5, sent as B5 01.
    EXPECT_EQ(f[0].value, QByteArray("\xB5\x01", 2));
    // 4996 is 0x1384, sent as 84 13.
    EXPECT_EQ(f[3].value, QByteArray("\x84\x13", 2));
    EXPECT_EQ(f[0].access, 1);
    EXPECT_EQ(dlg.steps(), 3); // two pages, then the end
    // The port is still open after the last page, so the run is stopped before the dialog goes
    // away.
    dlg.Button2Click();
}

TEST_F(Dialogs, CodePageBatchEndsWhenTheLineGoes) {
    const QString gen2 = FirstModel([](const QString& m) { return InRole("CountryCodePageExclusion", m); });
    useModel(gen2);
    ProtocolGen = 2;
    TForm24 dlg;
    dlg.CodePages = {"9=9 : CP437 : CP_437", "10=10 : CP850 : CP_850", "11=11 : CP852 : CP_852"};
    TValueLists::FillComboFromList(dlg.ui->cmbCodepage, &dlg.CodePages);
    dlg.ui->cmbCodepage->setCurrentIndex(0);
    dlg.ui->txtPrintTime->setText("100");
    // The printer goes away after the first page and takes no new connection.
    printer.pushFault(sim::Fault::silence());
    printer.pushFault(sim::Fault::disconnect());
    // The number of boxes depends on where the loss is noticed, so any number is let through and
    // only their kind is checked at the end.
    rec.allowAll();
    dlg.Button1Click();
    // A page takes two commands in generation 2, so two frames mean the first page is out.
    ASSERT_TRUE(pump([&] { return printer.frames().size() >= 2; }));
    printer.setRefuseConnections(true);
    ASSERT_TRUE(pump([&] { return !rec.boxes.empty() && !dlg.timeRead->isActive(); }));
    ASSERT_TRUE(pump([&] { return !dlg.timeRead->isActive(); }));
    // Whatever was queued before the stop is handled: nothing starts the timer again.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.timeRead->isActive());
    // Two pages make three steps in the generation 1 test, so three pages would make four. Fewer
    // than four shows that the batch broke off early.
    EXPECT_LT(dlg.steps(), 4);
    bool reported = false;
    for (const MsgRequest& b : rec.boxes)
        reported |= b.icon == MsgIcon::Error;
    EXPECT_TRUE(reported);
    rec.allowAll(false);
    dlg.Button2Click();
}
