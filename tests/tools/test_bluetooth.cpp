// The Bluetooth dialogs: the advanced-settings panel, the Bluetooth dialog and
// the service-mask dialog against the simulator.
#include "WirelessFixture.h"
#include "tools/FormAdvancedSettings.h"
#include "tools/FormSet_Bt_1.h"
#include "tools/FormSet_Bt_svcmask.h"
#include "tools/FrameSet_Bt_svcmask.h"

#include "ui_FormAdvancedSettings.h"
#include "ui_FormSet_Bt_1.h"
#include "ui_FrameSet_Bt_svcmask.h"

namespace {

// Model predicate for FirstModel: six features must be supported together, and && stops at the
// first one missing. It is not the opposite of noBluetooth, since a model with part of the set
// satisfies neither and is picked for neither role.
bool hasBluetooth(const QString& m) {
    return FtnIsSupportedByModel(FTNNo_Bluetooth_0_SetBTFun, m) &&
           FtnIsSupportedByModel(FTNNo_Bluetooth_0_SimplePairing, m) &&
           FtnIsSupportedByModel(FTNNo_Bluetooth_0_Svcmask, m) &&
           FtnIsSupportedByModel(FTNNo_Bluetooth_0_Version, m) &&
           FtnIsSupportedByModel(FTNNo_Bluetooth_0_EnterOta, m) &&
           FtnIsSupportedByModel(FTNNo_Bluetooth_0_ParaReset, m);
}
// Walks eight feature keys and gives false at the first one the model supports, so true means that
// none of the eight is there. MultiConn and Randomaddr are on this list although hasBluetooth does
// not ask for them.
bool noBluetooth(const QString& m) {
    for (const char* k :
         {FTNNo_Bluetooth_0_SimplePairing, FTNNo_Bluetooth_0_MultiConn, FTNNo_Bluetooth_0_Randomaddr,
          FTNNo_Bluetooth_0_Svcmask, FTNNo_Bluetooth_0_Version, FTNNo_Bluetooth_0_EnterOta,
          FTNNo_Bluetooth_0_ParaReset, FTNNo_Bluetooth_0_SetBTFun})
        if (FtnIsSupportedByModel(k, m)) return false;
    return true;
}

// Fixture holding one model name from each end of the feature range. Tests that depend on features
// call useModel with one of them before they construct the dialog.
class Bluetooth : public WirelessFixture {
protected:
    void SetUp() override {
        WirelessFixture::SetUp();
        // A fatal assertion in the base SetUp leaves just that function; without this check the
        // model search would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        withBt = FirstModel(hasBluetooth);
        withoutBt = FirstModel(noBluetooth);
        // An empty name means that no model matched the predicate. As a fatal failure in SetUp it
        // keeps the test body from running without a usable model.
        ASSERT_FALSE(withBt.isEmpty());
        ASSERT_FALSE(withoutBt.isEmpty());
    }
    QString on() const { return ToolText("Lang_Word_Open"); }
    QString off() const { return ToolText("Lang_Word_Close"); }
    // Text of the single box after a restart: two messages joined by CR LF. Changing the separator
    // breaks both tests that compare with it.
    QString restartText() const { return ToolText("msgSSC") + "\r\n" + ToolText("msgSRP"); }
    QString withBt, withoutBt;
};

} // namespace

TEST_F(Bluetooth, AdvancedPanelPlacesItsButtonByFeature) {
    const struct { bool feature; } rows[] = {{true}, {false}};
    for (const auto& r : rows) {
        useModel(r.feature ? withBt : withoutBt);
        TfrmAdvancedSettings dlg;
        QPushButton* b = dlg.ui->btnSetBTFunction;
        EXPECT_EQ(dlg.windowTitle(), ToolText("Lang_Word_AdvancedS1"));
        EXPECT_EQ(b->text(), ToolText("Lang_Word_SetBTFunction"));
        EXPECT_EQ(b->isHidden(), !r.feature);
        // The width follows the button whether it is shown or not: a button 100 pixels wide gives
        // 324 in both rows. The height is what tells the rows apart.
        EXPECT_EQ(dlg.width(), b->width() * 3 + 24) << r.feature;
        // One row: the button, margins above and below; none: 6 pixels.
        EXPECT_EQ(dlg.height(), r.feature ? b->height() + 12 : 6) << r.feature;
        if (r.feature) {
            EXPECT_EQ(b->pos(), QPoint(6, 6));
        }
    }
    // The button opens the Bluetooth dialog.
    useModel(withBt);
    TfrmAdvancedSettings dlg;
    bool opened = false;
    // Answers the dialog in place of a user. The cast gives null for a dialog of another class, so
    // opened stays false unless the Bluetooth dialog itself came up.
    rec.onDialog([&](QDialog& d) {
        opened = dynamic_cast<TfrmSet_Bt_1*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    dlg.ui->btnSetBTFunction->click();
    EXPECT_TRUE(opened);
}

TEST_F(Bluetooth, ReadFillsEveryRowAndOnlyExactWordsSelect) {
    useModel(withBt);
    printer.setText("bt_simple_pairing", "enable");
    printer.setText("bt_multiconn", "disable");
    printer.setText("bt_randomaddr", "ENABLE"); // letter case counts
    printer.setText("bt_svcmask", "0x1f");
    TfrmSet_Bt_1 dlg;
    EXPECT_FALSE(dlg.ui->btnSet->isEnabled());
    EXPECT_EQ(dlg.ui->cmbbt_multiconn->count(), 2);
    EXPECT_EQ(dlg.ui->cmbbt_multiconn->itemText(0), on());
    EXPECT_EQ(dlg.ui->cmbbt_multiconn->itemText(1), off());
    EXPECT_FALSE(dlg.ui->edtBt_get_version->isEnabled());
    // Select an entry first, so that the -1 expected after the read proves that the unmatched
    // "ENABLE" cleared the choice, not that the box had been empty from the start.
    dlg.ui->cmbbt_randomaddr->setCurrentIndex(0);
    dlg.ui->btnGet->click();
    ASSERT_TRUE(settled());
    // The order of the requests is part of the expectation, with the version asked last; the test
    // of a silent value builds on that order.
    EXPECT_EQ(sent(5), QStringList({"getval bt_simple_pairing", "getval bt_multiconn", "getval bt_randomaddr",
                                    "getval bt_svcmask", "getval bt_get_version"}));
    EXPECT_EQ(dlg.ui->cmbbt_simple_pairing->currentText(), on());
    EXPECT_EQ(dlg.ui->cmbbt_multiconn->currentText(), off());
    EXPECT_EQ(dlg.ui->cmbbt_randomaddr->currentIndex(), -1);
    // The mask is shown in capitals, prefix included: the printer holds 0x1f and the edit shows
    // 0X1F.
    EXPECT_EQ(dlg.ui->edtbt_svcmask->text(), "0X1F");
    EXPECT_EQ(dlg.ui->edtBt_get_version->text(), "V5.0.B2");
    EXPECT_TRUE(dlg.ui->btnSet->isEnabled());
    EXPECT_TRUE(portClosed());
}

TEST_F(Bluetooth, ReadStopsAtTheFirstValueNotGiven) {
    useModel(withBt);
    const struct {
        const char* silent;
        QStringList sent;
    } rows[] = {
        {"bt_multiconn", {"getval bt_simple_pairing", "getval bt_multiconn"}},
        {"bt_svcmask",
         {"getval bt_simple_pairing", "getval bt_multiconn", "getval bt_randomaddr", "getval bt_svcmask"}},
    };
    for (const auto& r : rows) {
        // Both must go before each row. A leftover silence on bt_multiconn would end the second
        // row's read at its second request, and old frames would be counted as new ones.
        printer.clearFaults();
        printer.clearFrames();
        printer.setWordFault(r.silent, sim::Fault::silence());
        TfrmSet_Bt_1 dlg;
        // The version comes last in the read, so a stop at either silent word must leave this text
        // as it is.
        dlg.ui->edtBt_get_version->setText("kept");
        dlg.ui->btnGet->click();
        ASSERT_TRUE(settled());
        EXPECT_EQ(sent(size_t(r.sent.size())), r.sent) << r.silent;
        EXPECT_EQ(dlg.ui->edtBt_get_version->text(), "kept");
        EXPECT_TRUE(dlg.ui->btnSet->isEnabled()); // whatever the read found
        EXPECT_TRUE(rec.boxes.empty());
    }
}

TEST_F(Bluetooth, ModelWithoutFeaturesRestartsOnly) {
    useModel(withoutBt);
    TfrmSet_Bt_1 dlg;
    // findChildren searches the whole tree below the tab, so nested captions and edits are checked
    // along with the direct children.
    for (QWidget* w : dlg.ui->tabsA->findChildren<QWidget*>())
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    dlg.ui->btnGet->click();
    ASSERT_TRUE(settled());
    // With no feature there is nothing to ask: the read ends without a byte sent, yet it still
    // enables Set.
    EXPECT_TRUE(transcript().isEmpty());
    EXPECT_TRUE(dlg.ui->btnSet->isEnabled());
    rec.expect();
    dlg.ui->btnSet->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(1), QStringList{"do reset_printer"});
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, restartText());
    EXPECT_TRUE(portClosed());
}

TEST_F(Bluetooth, WriteSendsTheChosenWordsTheTrimmedMaskThenTheRestart) {
    useModel(withBt);
    TfrmSet_Bt_1 dlg;
    // Entry 0 stands for "enable" and entry 1 for "disable", the same order in which the read test
    // finds the on and off texts.
    dlg.ui->cmbbt_simple_pairing->setCurrentIndex(0);
    dlg.ui->cmbbt_multiconn->setCurrentIndex(1);
    dlg.ui->cmbbt_randomaddr->setCurrentIndex(-1); // nothing chosen: not written
    dlg.ui->edtbt_svcmask->setText(" AB12 ");
    // No read ran in this test, so Set is still disabled, and Qt ignores click() on a disabled
    // button.
    dlg.ui->btnSet->setEnabled(true);
    rec.expect();
    dlg.ui->btnSet->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(4), QStringList({"setval bt_simple_pairing enable", "setval bt_multiconn disable",
                                    "setval bt_svcmask AB12", "do reset_printer"}));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, restartText());
    EXPECT_TRUE(portClosed());
}

TEST_F(Bluetooth, MaskOfAnotherLengthIsRefusedBeforeAnyTraffic) {
    useModel(withBt);
    // The length counts after trimming and must be four: these give 3, 5, 0 and 2. The last one
    // has six characters as typed, so a check before trimming would judge another length.
    for (const char* mask : {"ABC", "ABCDE", "", "  AB  "}) {
        TfrmSet_Bt_1 dlg;
        dlg.ui->edtbt_svcmask->setText(mask);
        rec.boxes.clear();
        rec.expect();
        // Called directly because Set is disabled before a read and a click would be ignored.
        dlg.btnSetClick();
        ASSERT_TRUE(settled());
        ASSERT_EQ(rec.boxes.size(), 1u) << mask;
        EXPECT_EQ(rec.boxes[0].text, ToolText("Lang_bt_svcmask_IsNotValid"));
        EXPECT_EQ(printer.connectionsAccepted(), 0) << mask;
    }
    // Hidden (a model without the mask) it is not checked.
    useModel(withoutBt);
    TfrmSet_Bt_1 dlg;
    dlg.ui->edtbt_svcmask->setText("ABC");
    // The mask "ABC" would fail by its length; it passes here because the check is skipped for a
    // hidden edit.
    EXPECT_TRUE(dlg.CheckSvcMask());
}

TEST_F(Bluetooth, AMaskThatWouldBreakItsFrameIsRefusedByNameInBothDialogs) {
    useModel(withBt);
    const QString refusal = ToolText("Lang_Word_svcmask") + "\r\n" + ToolText("Lang_Tool_BadFrameText");
    // Each mask has exactly four characters, so it passes the length rule and the refusal must
    // come from the character itself: a quote, CR, LF or a zero character.
    const QString masks[] = {QStringLiteral("A\"1B"), QStringLiteral("\"AB\""), QStringLiteral("A\rBC"),
                             QStringLiteral("AB\nC"), QStringLiteral("AB") + QChar(0) + QStringLiteral("C")};
    for (const QString& mask : masks) {
        SCOPED_TRACE(mask.toStdString());
        TfrmSet_Bt_1 dlg;
        dlg.ui->edtbt_svcmask->setText(mask);
        dlg.ui->btnSet->setEnabled(true);
        rec.boxes.clear();
        rec.expect();
        dlg.ui->btnSet->click();
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, refusal);

        // The same mask goes through the service-mask dialog, which must give the identical text,
        // the field's caption first.
        TfrmSet_Bt_svcmask single;
        single.frame->ui->edtbt_svcmask->setText(mask);
        rec.boxes.clear();
        rec.expect();
        single.frame->ui->btnSetbt_svcmask->click();
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, refusal);
    }
    // The count runs over both dialogs and all five masks, so a single connection in any round
    // shows here.
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

TEST_F(Bluetooth, UpdateModeAndParameterRestore) {
    useModel(withBt);
    TfrmSet_Bt_1 dlg;
    rec.expect();
    dlg.ui->btnBt_enter_otaClick->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(1), QStringList{"do bt_enter_ota"});
    EXPECT_EQ(pauses, std::vector<int>{100});
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, ToolText("Lang_EnterOTAUpdate"));
    EXPECT_TRUE(portClosed());

    // Frames and pauses start afresh for the second action, but the boxes do not: its message is
    // therefore the second one, at index 1.
    printer.clearFrames();
    pauses.clear();
    rec.expect();
    dlg.ui->btnBt_para_reset->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(2), QStringList({"do bt_para_reset", "do reset_printer"}));
    EXPECT_EQ(pauses, std::vector<int>{100});
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(rec.boxes[1].text, ToolText("Lang_bt_ParaReseted"));
}

TEST_F(Bluetooth, ActionsSendNothingWhenThePortDoesNotOpen) {
    useModel(withBt);
    printer.setRefuseConnections(true);
    TfrmSet_Bt_1 dlg;
    for (QPushButton* b : {dlg.ui->btnBt_enter_otaClick, dlg.ui->btnBt_para_reset, dlg.ui->btnGet}) {
        rec.boxes.clear();
        rec.expect();
        b->click();
        ASSERT_TRUE(settled());
        ASSERT_EQ(rec.boxes.size(), 1u) << b->objectName().toStdString();
        // Compared by its beginning, since more text can follow the open error, such as a code.
        EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort));
    }
    // The pause of 100 belongs to an action whose port opened; a refused connection must end
    // before it.
    EXPECT_TRUE(pauses.empty());
    EXPECT_FALSE(dlg.ui->btnSet->isEnabled()); // no read ran
    printer.setRefuseConnections(false);
    EXPECT_EQ(printer.connectionsAccepted(), 0);
}

TEST_F(Bluetooth, ServiceMaskDialogReadsAndWrites) {
    TfrmSet_Bt_svcmask dlg;
    EXPECT_EQ(dlg.windowTitle(), ToolText("Lang_Word_Set") + ToolText("Lang_Word_svcmask"));
    TfraSet_Bt_svcmask* f = dlg.frame;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SvcMaskInvalidText, ToolText("Lang_bt_svcmask_IsNotValid"));
    f->ui->btnGetbt_svcmask->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(f->ui->edtbt_svcmask->text(), "0X1F");

    printer.clearFrames();
    // The blanks are trimmed but the letters go out in the case they were typed, unlike the text
    // shown after a read.
    f->ui->edtbt_svcmask->setText(" ab12 ");
    rec.expect();
    f->ui->btnSetbt_svcmask->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(2), QStringList({"setval bt_svcmask ab12", "do reset_printer"}));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, SuccessText());
    EXPECT_TRUE(portClosed());

    printer.clearFrames();
    f->ui->edtbt_svcmask->setText("ab1");
    rec.expect();
    f->ui->btnSetbt_svcmask->click();
    ASSERT_TRUE(settled());
    // The success box of the write above is still recorded, so the refusal is looked for at the
    // end of the list.
    EXPECT_EQ(rec.boxes.back().text, ToolText("Lang_bt_svcmask_IsNotValid"));
    // Waits a while for a frame instead of looking once, so that one sent late would still be
    // caught.
    EXPECT_FALSE(printer.waitForFrames(1, 200));
}
