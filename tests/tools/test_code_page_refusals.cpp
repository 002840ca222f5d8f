// Text the language's code page cannot hold, on the tools' write paths: each
// refuses it by the field's name before the port is taken, so no frame with
// "?" in place of a letter reaches the printer.
#include "DialogFixture.h"
#include "core/DebugLog.h"
#include "tools/FormAdvC.h"
#include "tools/FormArmMode.h"
#include "tools/FormCommandTest.h"
#include "tools/FormCommands.h"
#include "tools/FormTestMain.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/ToolForms.h"

#include "ui_FormAdvC.h"
#include "ui_FormArmMode.h"
#include "ui_FormCommandTest.h"
#include "ui_FormCommands.h"
#include "ui_FormTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <functional>

namespace {

class CodePageRefusals : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        if (HasFatalFailure()) return;
        shareDevicePort();
        // The key and Test windows are debug windows.
        SetMarkerRoot(markers.path());
        gDebugAsked = gDebugAnswer = true;
    }
    void TearDown() override {
        FreeCommandsForm();
        FreeTestMainForm();
        ClearSecrets();
        gDebugAsked = gDebugAnswer = false;
        SetMarkerRoot({});
        DialogFixture::TearDown();
    }
    TempDir markers;
};

// Greek and Chinese letters: code page 1252 of the English texts has neither.
const QString kOutside = QString::fromUtf8("SN-Ωmega-打印机");

} // namespace

TEST_F(CodePageRefusals, EveryToolRefusesTheTextByTheFieldsNameAndSendsNothing) {
    const struct {
        const char* path;
        // Puts the text into the field, presses the button and returns the field's caption.
        std::function<QString()> act;
    } rows[] = {
        {"intelligent variable",
         [] {
             TfraIntelligentVar row;
             row.SetVarNo(3);
             row.ValueEdit()->setText(kOutside); // as a read of the printer can bring it
             row.findChild<QPushButton*>("btnSetIntelligentVar")->click();
             return row.findChild<QLabel*>("lblIntelligentVar")->text();
         }},
        {"arm blow time",
         [] {
             TForm1 dlg;
             dlg.ui->txtArmBlowTime->setText(kOutside);
             dlg.setParam();
             return dlg.ui->lblArmBlowTime->text();
         }},
        {"advanced calibration gap",
         [] {
             TForm3 dlg;
             dlg.ui->Edit6->setText("12");
             dlg.ui->Edit7->setText(kOutside);
             dlg.btnSetClick();
             return dlg.ui->Label19->text();
         }},
        {"key window value",
         [] {
             EnsureCommandsForm();
             Ui::TfrmFormCommands& ui = *gCommandsForm->ui();
             ui.cmbStrKey->setCurrentIndex(0);
             ui.edtSKValue->setText(kOutside);
             ui.btnSet->click();
             return ui.cmbStrKey->currentText();
         }},
        {"Test window template name",
         [] {
             EnsureTestMainForm();
             Ui::TfrmTestMain& ui = *gTestMainForm->ui();
             ui.edtTmp->setText(kOutside);
             gTestMainForm->btnTmp_DelCurClick();
             return ui.pagecA->tabText(ui.pagecA->indexOf(ui.tabsB));
         }},
        {"raw command dialog, text view",
         [] {
             T_frmCommandTest dlg;
             dlg.FormShow();
             Ui::T_frmCommandTest& ui = *dlg.ui();
             {
                 const QSignalBlocker b1(ui.rdoChar), b2(ui.rdoHex);
                 ui.rdoChar->setChecked(true);
             }
             ui.RE1->setPlainText(kOutside);
             dlg.btnSendClick();
             return ui.tabCommandPages->tabText(0);
         }},
        {"raw command dialog, view turned to hexadecimal",
         [] {
             T_frmCommandTest dlg;
             dlg.FormShow();
             Ui::T_frmCommandTest& ui = *dlg.ui();
             {
                 const QSignalBlocker b1(ui.rdoChar), b2(ui.rdoHex);
                 ui.rdoChar->setChecked(true);
             }
             ui.RE1->setPlainText(kOutside);
             ui.rdoHex->setChecked(true);
             // The page keeps its letters and its view: no "3F" stands for them.
             EXPECT_EQ(ui.RE1->toPlainText(), kOutside);
             EXPECT_TRUE(ui.rdoChar->isChecked());
             return ui.tabCommandPages->tabText(0);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        printer.clearFrames();
        const int connections = printer.connectionsAccepted();
        rec.boxes.clear();
        rec.expect();
        const QString field = r.act();
        ASSERT_TRUE(settled());
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, FillFirst(t("Lang_Word_NotInCodePage"), field));
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
        EXPECT_FALSE(field.isEmpty());
        expectNoTraffic(connections);
    }
}

// The same fields with letters of the code page go out as typed.
TEST_F(CodePageRefusals, LettersOfTheCodePageGoOut) {
    const QString held = QString::fromUtf8("Café");
    {
        TForm3 dlg;
        dlg.ui->Edit6->setText(held);
        dlg.ui->Edit7->setText("3");
        dlg.btnSetClick();
        ASSERT_TRUE(settled());
        ASSERT_TRUE(printer.waitForFrames(2, 20000));
        EXPECT_EQ(printer.frames().at(0).args.value(0), QByteArray("caf\xE9"));
    }
    printer.clearFrames();
    T_frmCommandTest dlg;
    dlg.FormShow();
    Ui::T_frmCommandTest& ui = *dlg.ui();
    {
        const QSignalBlocker b1(ui.rdoChar), b2(ui.rdoHex);
        ui.rdoChar->setChecked(true);
    }
    ui.RE1->setPlainText(held);
    ui.rdoHex->setChecked(true);
    EXPECT_EQ(ui.RE1->toPlainText(), "43 61 66 E9 ");
    EXPECT_TRUE(rec.boxes.empty());
}
