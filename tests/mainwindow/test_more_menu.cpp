// The window's firmware version check and its More menu, on the real window
// against the simulator.
#include "EventWait.h"
#include "SimSync.h"
#include "WindowFixture.h"
#include "app/FormByte2Str.h"
#include "app/mdlConstLangV.h"
#include "core/DialogFactory.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/frm_SetTool2.h"
#include "tools/FirmwareCheck.h"
#include "tools/FirmwareCheckGroup.h"
#include "tools/FormCheckPrtFwVer.h"
#include "tools/FormCheckVer.h"
#include "tools/FormTestMain.h"
#include "tools/MoreMenu.h"
#include "tools/ToolForms.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"
#include "transfer/FrameDownPaperRollKey.h"

#include "ui_PageConfig.h"
#include "ui_PageDFU.h"
#include "ui_PageSystem.h"
#include "ui_frm_SetTool2.h"

#include <QAction>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Stands in for the online lookup and grants access at once. Tests steer it through version and
// fail, and read from asked which names were looked up.
class FakeLookup : public FirmwareLookup {
public:
    bool Granted() override { return true; }
    bool Find(const QString&, const QString& name, QString& v, QString& a) override {
        // Noted before the failure below, so a lookup that throws is still counted as asked.
        asked << name;
        if (fail) throw std::runtime_error("lookup down");
        v = version;
        a = "https://lablyn.example/fw.bin";
        // An empty version means nothing was found, so a test that sets no version gets the
        // not-found answer.
        return !v.isEmpty();
    }
    QString version;
    QStringList asked;
    bool fail = false;
};

// The key download window as another build brings it: it takes its mode by name.
class FakeKeyDialog : public QDialog {
    Q_OBJECT
public:
    // Has to be invokable, because the caller knows no type for this window and reaches the method
    // through Qt's meta-object by its name.
    Q_INVOKABLE void SetDownloadType(int mode) { modes().push_back(mode); }
    // Shared by the instances, since a dialog is created anew for an item and may be gone when the
    // test reads the modes. It survives from one test to the next as well, so a test clears it
    // before use.
    static std::vector<int>& modes() {
        static std::vector<int> m;
        return m;
    }
};

// Points the window's tools at the simulated printer and puts the global hooks back afterwards.
// Tests set the dialog answers first, trigger an item by its object name, and then compare boxes
// and received frames.
class MoreMenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before printer and window are used.
        if (HasFatalFailure()) return;
        SetCurrentPortString(printer.portString());
        // Pauses between printer steps become empty calls, which keeps the tests quick; the former
        // hook is kept for TearDown.
        previousPause = SetToolPauseHook([](int) {});
    }
    void TearDown() override {
        SetToolPauseHook(previousPause);
        // The lookup is a local object of a test, so the global pointer to it must not outlive
        // that test.
        SetFirmwareLookup(nullptr);
        // Registrations are global too; a factory left behind would bring its window into the next
        // test.
        RegisterDialog(kKeyDownloadDialog, nullptr);
        RegisterDialog(kFontDownloadDialog, nullptr);
        if (gGlobalVar) gGlobalVar->DebugMode = false;
        WindowTest::TearDown();
    }
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    // Waits for the item's work before returning, so frames and boxes can be compared right after
    // the call. A dialog opened by the item runs inside this call, so its answer must be set
    // beforehand. QAction::trigger() does nothing on a disabled action.
    void trigger(const char* name) {
        QAction* a = action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        settle();
    }
    // The items' printer work runs on a worker: wait for it, its results and its boxes.
    static void settle() {
        // A job that does not end makes this a fatal failure of the helper, not of the calling
        // test, which goes on with its next line.
        ASSERT_TRUE(SpinUntil([] { return PortJob::activeJobs() == 0; }));
    }
    QStringList boxTexts() const {
        QStringList t;
        for (const MsgRequest& r : rec.boxes)
            t << r.text;
        return t;
    }
    // Turns the received frames into short lines for comparison. A key frame becomes verb, number
    // and value in hexadecimal, such as "setkey 131=01"; other frames become verb, word and
    // arguments, such as "setval eth_switch on".
    QStringList frameWords() const {
        QStringList w;
        for (const sim::Frame& f : printer.frames()) {
            if (f.kind == sim::Frame::Kind::Key)
                w << QStringLiteral("%1 %2=%3")
                         .arg(QString::fromLatin1(f.verb))
                         .arg(f.id)
                         .arg(QString::fromLatin1(f.value.toHex()));
            else
                w << QString::fromLatin1(f.verb + " " + f.word +
                                         (f.args.isEmpty() ? "" : " " + f.args.join(' ')));
        }
        return w;
    }
    void answerInput(const QString& text) {
        // The text is captured by value, because the handler runs later, when the item opens its
        // dialog and this function has returned.
        rec.onDialog([text](QDialog& d) {
            auto* in = qobject_cast<QInputDialog*>(&d);
            // A dialog of another kind is turned down, so the test goes on and fails on its result
            // instead of waiting for input.
            if (!in) return int(QDialog::Rejected);
            in->setTextValue(text);
            return int(QDialog::Accepted);
        });
    }
    static QString t(const char* key) { return ToolText(QString::fromLatin1(key)); }
    ToolPauseHook previousPause;
};

} // namespace

// Covers the page in two parts: first the steps that offer or withdraw the check, then the check
// itself with a newer version, a failing lookup and a silent printer. The parts share one window
// and one lookup, so records are cleared in between.
TEST_F(MoreMenuTest, FirmwarePageCheckFollowsTheGrantAndShowsWhatItRead) {
    Ui::PageDFU& dfu = *window->uiDFU;
    TModelApplySteps& steps = DefaultModelApplySteps();
    struct {
        // Order matters: in the second case the hiding step comes after the permitting one and has
        // the last word.
        QStringList steps;
        bool offered;
    } cases[] = {
        {{"FirmwareCheckRefused"}, false},
        {{"FirmwareCheckPermitted", "HideFirmwareCheck"}, false}, // granted, but not for this printer
        {{"FirmwareCheckPermitted"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.join(",").toStdString());
        for (const QString& step : c.steps)
            steps.Run(step);
        // isHidden() reads the button's own state; isVisible() would also be false whenever the
        // page around it is not being shown.
        EXPECT_EQ(dfu.btnChkPrtFwVer->isHidden(), !c.offered);
        EXPECT_EQ(dfu.btnChkPrtFwVer->isEnabled(), c.offered);
        EXPECT_EQ(dfu.edtPFwLastOutVer->isEnabled(), c.offered);
        EXPECT_EQ(dfu.txtSupport_PFwCurrVer->text(),
                  t(c.offered ? "Lang_All_00010024_11" : "Lang_All_00010023_11"));
    }
    // Setting replaces the text and appending adds to it, so "A" followed by " B" gives "A B".
    steps.SetFirmwareHint("A");
    steps.AppendFirmwareHint(" B");
    EXPECT_EQ(dfu.edtPFwLastOutVer->text(), "A B");

    // A member of a firmware family is looked up by the family's first name.
    const QStringList family = ListModels(LocalModelList("FirmwareFamilyA"));
    // With fewer than two members the last name would equal the first, and the test could not tell
    // whether the name was replaced.
    ASSERT_GE(family.size(), 2);
    // The model name is set to one outside the family while the display name is its last member,
    // so the family has to be found through the display name.
    gQarnVar->SetPrtModelName(neitherListModel());
    gQarnVar->SetPrtDisplayName(family.last());
    printer.setText("version", "1.00.48");
    FakeLookup lookup;
    lookup.version = "1.00.50";
    SetFirmwareLookup(&lookup);
    QStringList offered;
    // Turning the offer down ends the run there; the recorded line shows that the check's own
    // dialog was opened with the version found.
    rec.onDialog([&offered](QDialog& d) {
        auto* f = qobject_cast<TfrmCheckPrtFwVer*>(&d);
        offered << (f ? f->VersionLine() : QStringLiteral("<other dialog>"));
        return int(QDialog::Rejected);
    });
    dfu.btnChkPrtFwVer->click();
    // The click just starts the check. The results may be read once its run is over.
    ASSERT_TRUE(SpinUntil([&] { return !window->firmwareCheck->run().running(); }));
    EXPECT_EQ(lookup.asked, QStringList{family.first()});
    EXPECT_EQ(offered, QStringList{FillFirst(t("Lang_All_00210068_11"), "1.00.50")});
    // The version read from the printer goes to two places, this page and the main window's
    // version field, and they have to agree.
    EXPECT_EQ(dfu.edtPFwCurrVer->text(), "1.00.48");
    EXPECT_EQ(window->ui->txtVersion->text(), "1.00.48");
    EXPECT_EQ(dfu.edtPFwLastOutVer->text(), FillFirst(t("Lang_All_00210068_11"), "1.00.50"));
    // The check opens the port itself, so it must have released it by the end of its run.
    EXPECT_EQ(gPortOpen.load(), 0);

    // A failing lookup is told with the page's own tag, then as nothing found.
    printer.setText("version", "1.00.48");
    // Makes Find throw, which must reach the user as a box and not escape from the worker. The
    // order of the two boxes is part of the comparison.
    lookup.fail = true;
    rec.boxes.clear();
    dfu.btnChkPrtFwVer->click();
    ASSERT_TRUE(SpinUntil([&] { return !window->firmwareCheck->run().running(); }));
    EXPECT_EQ(boxTexts(), QStringList({"ERRNO:20200819_165001,Msg:lookup down", t("Lang_All_00210078_11")}));
    lookup.fail = false;

    // A silent printer: nothing looked up, the boxes empty, the user told.
    lookup.asked.clear();
    // The printer stops answering this one word, so the run fails at its first read, before a name
    // is looked up.
    printer.setWordFault("version", sim::Fault::silence());
    rec.boxes.clear();
    dfu.btnChkPrtFwVer->click();
    ASSERT_TRUE(SpinUntil([&] { return !window->firmwareCheck->run().running(); }));
    EXPECT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});
    EXPECT_TRUE(lookup.asked.isEmpty());
    // The fields still held versions from the earlier runs; they have to be emptied so that old
    // values are not taken for the current printer's.
    EXPECT_TRUE(dfu.edtPFwCurrVer->text().isEmpty());
    EXPECT_TRUE(dfu.edtPFwLastOutVer->text().isEmpty());

    // The system page's button opens the version-check dialog.
    QStringList dialogs;
    rec.onDialog([&dialogs](QDialog& d) {
        dialogs << (qobject_cast<TfrmCheckVer*>(&d) ? "TfrmCheckVer" : "other");
        return int(QDialog::Rejected);
    });
    window->uiSystem->btnCheckPrtFwVer->click();
    EXPECT_EQ(dialogs, QStringList{"TfrmCheckVer"});
}

TEST_F(MoreMenuTest, ItemsOfferedByDebugFactoryAndFeature) {
    QString list;
    // Called with an empty model just to obtain the feature's list through the last argument; its
    // return value is not used.
    FtnIsSupportedByModel(FTNNo_mitemDownPaperRollKey, QString(), &list);
    const QString keys = ListModels(list).value(0);
    ASSERT_FALSE(keys.isEmpty());
    struct Case {
        bool debug;
        // Inverted sense: 0 means factory mode, 1 means normal use.
        int notFactory;
        bool keyModel;
    } cases[] = {{false, 1, true}, {true, 1, true}, {false, 0, true}, {true, 0, true}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "debug " << c.debug << " factory " << (c.notFactory == 0)
                                          << " key model " << c.keyModel);
        gGlobalVar->DebugMode = c.debug;
        gNotFactory = c.notFactory;
        // Factory mode is held in two globals with opposite sense, so both are set together to
        // keep them consistent.
        gQarnVar->FactoryMode = c.notFactory == 0;
        gQarnVar->SetPrtModelName(c.keyModel ? keys : QStringLiteral("no such model"));
        // Applies rules 32 to 35 for the new state; changing the globals alone would leave the
        // actions as they were in the row before.
        window->ApplyModelControls(32, 35);
        window->InitFormFields();
        EXPECT_EQ(action("mitemResetPrinter")->isVisible(), c.debug);
        EXPECT_EQ(action("mitemTest")->isVisible(), c.debug);
        EXPECT_EQ(action("mitemSpTest")->isVisible(), c.debug);
        // The factory sub-menu only with its items: an empty one opens nothing.
        EXPECT_EQ(action("mitemFactory")->isVisible(), c.notFactory == 0 && c.keyModel);
        // Stays hidden in the five rows, whatever debug and factory mode say.
        EXPECT_FALSE(action("mitembtParameters")->isVisible());
    }
    // TearDown resets the debug flag but not the factory state, so it is put back here for the
    // tests that follow.
    gNotFactory = 1;
    gQarnVar->FactoryMode = false;
    // The restart item's form caption gives way to the language's.
    window->ApplyLanguage();
    EXPECT_EQ(action("mitemResetPrinter")->text(), gConstLangV->ReadCurrentText("btnResetPrinter"));
    // Items without an action are not live.
    for (const char* name :
         {"mitemCmd_StrKey", "mitem_MY_GetVal_PARA_use_capacity", "mitemWSwitchSet", "mitemWKeyRequireSet"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
}

// The third row returns to the first model: an item once hidden must come back when a model with
// the feature is chosen again.
TEST_F(MoreMenuTest, KeyDownloadItemsFollowTheirFeature) {
    QString list;
    FtnIsSupportedByModel(FTNNo_mitemDownPaperRollKey, QString(), &list);
    const QString with = ListModels(list).value(0);
    ASSERT_FALSE(with.isEmpty());
    struct {
        QString model;
        bool shown;
    } cases[] = {{with, true}, {QStringLiteral("no such model"), false}, {with, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        gQarnVar->SetPrtModelName(c.model);
        window->ApplyModelControls(35, 35);
        EXPECT_EQ(action("mitemDownPaperRollKey")->isVisible(), c.shown);
        EXPECT_EQ(action("mitemDownCarbonBeltKey")->isVisible(), c.shown);
    }
}

TEST_F(MoreMenuTest, DownloadItemsLightUpOnceTheirWindowIsRegistered) {
    // Despite its name, mitemDownFonts_2 belongs to this group: it opens the key download window,
    // while mitemDownFonts depends on the font window.
    const char* keyItems[] = {"mitemDownPaperRollKey", "mitemDownPaperRollKey_2", "mitemDownCarbonBeltKey",
                              "mitemDownCarbonBeltKey_2", "mitemDownFonts_2"};
    // The window registers the transfers' download windows; without them the items stay dark.
    EXPECT_TRUE(DialogRegistered(kKeyDownloadDialog));
    EXPECT_TRUE(DialogRegistered(kFontDownloadDialog));
    // Registering a null factory withdraws the window, which gives the state of a program without
    // it.
    RegisterDialog(kKeyDownloadDialog, nullptr);
    RegisterDialog(kFontDownloadDialog, nullptr);
    // The actions keep their state until this update, so it has to follow a change in the
    // registrations.
    window->moreMenu->UpdateDialogItems();
    for (const char* name : keyItems)
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    EXPECT_FALSE(action("mitemDownFonts")->isEnabled());

    RegisterDialog(kKeyDownloadDialog, [] { return new FakeKeyDialog; });
    // The menu refreshes its items when it is about to open, so emitting the signal has the effect
    // of UpdateDialogItems() without showing a menu that would wait for input.
    emit window->PMenuMore->aboutToShow();
    for (const char* name : keyItems)
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    FakeKeyDialog::modes().clear();
    for (const char* name : keyItems) {
        rec.onDialog([](QDialog&) { return int(QDialog::Rejected); });
        trigger(name);
    }
    // The mode tells the shared window what to download: the two paper roll items pass 2, the two
    // carbon belt items 3 and the font item 1. The order is that of keyItems.
    EXPECT_EQ(FakeKeyDialog::modes(), (std::vector<int>{2, 2, 3, 3, 1}));
    EXPECT_EQ(rec.dialogsRun, 5);
}

// Runs the same item under both protocols and then against a stopped printer. The restart must
// come after the setting, and success may be told just when both went out.
TEST_F(MoreMenuTest, EthernetSwitchWritesRestartsAndConfirms) {
    const QString model = neitherListModel();
    gQarnVar->SetPrtModelName(model);
    // The current model is held in two places, and the feature query may go by either, so both get
    // the same name.
    gFtnModel.set(model);
    // The command word depends on a feature of the model; asking the same function here keeps the
    // expectation right for whichever model neitherListModel() returns.
    const QByteArray word =
        FtnIsSupportedByModel(FTNNo_eth_Switch_CmdType2, model) ? "eth_switch" : "ethernet_switch";
    // Text protocol.
    ProtocolGen = 2;
    trigger("mitemNetSwitchSetOn");
    printer.waitForFrames(2, 20000);
    EXPECT_EQ(frameWords(), QStringList({"setval " + word + " on", "do reset_printer"}));
    EXPECT_EQ(boxTexts(), QStringList{SuccessText()});
    EXPECT_EQ(gPortOpen.load(), 0);

    // Key protocol: the number, then the restart.
    printer.clearFrames();
    rec.boxes.clear();
    // From here on the simulator has to answer key frames, or the item would wait for a reply that
    // does not come.
    printer.setAnswerKeys(true);
    ProtocolGen = 1;
    trigger("mitemNetSwitchSetOn");
    printer.waitForFrames(2, 20000);
    // value() gives an empty string when a frame is lacking, so a missing frame fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(frameWords().value(0), "setkey 131=01");
    EXPECT_EQ(frameWords().value(1), "do reset_printer");
    EXPECT_EQ(boxTexts(), QStringList{SuccessText()});

    // A printer that went away: its box, no restart, never success.
    printer.stop();
    rec.boxes.clear();
    trigger("mitemNetSwitchSetOff");
    // The wording of the box depends on how the connection fails, so the test asks for some box
    // and rules out the success text.
    EXPECT_FALSE(rec.boxes.empty());
    EXPECT_FALSE(boxTexts().contains(SuccessText()));
    // The protocol is global and TearDown does not reset it, so it goes back to 0 here.
    ProtocolGen = 0;
}

TEST_F(MoreMenuTest, ReadsShowTheValueAndAFailedReadShowsNothing) {
    gQarnVar->SetPrtModelName(neitherListModel());
    ProtocolGen = 2;
    printer.setText("paper_width", "104");
    printer.setText("wlan_switch", "on");
    // Which of the two words is asked depends on the model, so both are given the same answer.
    for (const char* word : {"eth_switch", "ethernet_switch"})
        printer.setText(word, "off");
    trigger("mitemPaperWidth");
    trigger("mitemWSwitchGet");
    trigger("mitemWKeyRequireGet");
    trigger("mitemNetSwitchGet");
    // One box per item in the order triggered; the value is shown bare, without a label.
    EXPECT_EQ(boxTexts(), QStringList({"104", "on", "on", "off"}));
    rec.boxes.clear();
    // With the printer silent on this word the item must end without a box, so that no empty or
    // old value is shown, and with the port closed.
    printer.setWordFault("paper_width", sim::Fault::silence());
    trigger("mitemPaperWidth");
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(gPortOpen.load(), 0);
    ProtocolGen = 0;
}

TEST_F(MoreMenuTest, BluetoothItemsAndTheRestartGoThroughTheDeviceObject) {
    gQarnVar->SetPrtModelName(neitherListModel());
    ProtocolGen = 2;
    // The version box puts this text before the value read, so a known "BT:" makes the expected
    // "BT:V5.0.B2" independent of the language.
    window->messageTexts.insert("Lang_Word_bt_version", "BT:");
    trigger("mitemBt_get_version");
    trigger("mitemBt_enter_ota");
    trigger("mitemBt_para_reset");
    trigger("mitemResetPrinter");
    printer.waitForFrames(4, 20000);
    EXPECT_EQ(frameWords(), QStringList({"getval bt_get_version", "do bt_enter_ota", "do bt_para_reset",
                                         "do reset_printer"}));
    // Four items were triggered but three boxes are expected: the plain restart reports nothing.
    EXPECT_EQ(boxTexts(), QStringList({"BT:V5.0.B2", t("Lang_EnterOTAUpdate"), t("Lang_bt_ParaReseted")}));
    // These items use the port of the device object, so its own flag is checked here and not the
    // global gPortOpen.
    EXPECT_EQ(gQarnVar->DevPrt->PortOpenFlag.load(), 0);
    ProtocolGen = 0;
}

TEST_F(MoreMenuTest, DeveloperWindowsAndNames) {
    // The model names only in debug mode.
    trigger("mitemGetPrtBasName");
    EXPECT_TRUE(rec.boxes.empty());
    gGlobalVar->DebugMode = true;
    QString display, base;
    window->GetCurModelNames(display, base);
    trigger("mitemGetPrtBasName");
    EXPECT_EQ(boxTexts(), QStringList{"Test - PrtDefName:" + display + ",PrtBasName:" + base});
    // One hexadecimal-text window, kept and shown again.
    trigger("mitemFrmByte2Str");
    QWidget* first = static_cast<QWidget*>(gQarnVar->DebugDialog);
    ASSERT_NE(first, nullptr);
    // Hidden first, so that the second trigger has to show the kept window again; an unchanged
    // pointer alone would not prove that.
    first->hide();
    trigger("mitemFrmByte2Str");
    EXPECT_EQ(static_cast<QWidget*>(gQarnVar->DebugDialog), first);
    EXPECT_TRUE(first->isVisible());
    // The Test window, shown without waiting.
    trigger("mitemFrmTestMain");
    ASSERT_NE(gTestMainForm, nullptr);
    EXPECT_TRUE(static_cast<QWidget*>(gTestMainForm)->isVisible());
    // The window is not modal and stays alive after the trigger, so the test frees it itself.
    FreeTestMainForm();
    // The window's width in the message form.
    QStringList shown;
    rec.onDialog([&shown](QDialog& d) {
        auto* text = d.findChild<QPlainTextEdit*>("mmoInfo");
        shown << (text ? text->toPlainText() : QStringLiteral("<no text>"));
        return int(QDialog::Accepted);
    });
    trigger("mitemMFWidth");
    EXPECT_EQ(shown, QStringList{QString::number(window->width())});
}

// Goes through the remaining test items in one window. They build on each other's state, such as
// the model picked before an unknown name is entered, so their order matters.
TEST_F(MoreMenuTest, TestItemsOnThePrinterAndTheWindow) {
    gGlobalVar->DebugMode = true;
    // The read buffer is cleared on the port as it is: nothing opened.
    trigger("mitemClearReadBuffer_1");
    EXPECT_TRUE(printer.frames().empty());
    EXPECT_EQ(gPortOpen.load(), 0);
    EXPECT_TRUE(rec.boxes.empty());

    // A file is stored first; otherwise the empty file list after formatting would prove nothing.
    printer.storeFile("labels", "A.PRN", "x");
    trigger("mitemFs_fatfs_format_disk");
    settle();
    ASSERT_TRUE(printer.waitForFrames(1, 20000));
    EXPECT_EQ(frameWords(), QStringList({"do fs_fatfs_format_disk"}));
    EXPECT_TRUE(printer.files().empty());

    // A name no model carries keeps the model; a known one is applied.
    models({"M-A", "M-B"});
    pick("M-A");
    // The answer is set before the trigger because the input dialog opens inside it.
    answerInput("no such model");
    trigger("mitemChangeCurPrtName");
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("无此机型")});
    EXPECT_EQ(window->ui->Combobox5->currentText(), "M-A");

    trigger("mitemTestInputData");
    Ui::PageConfig& c = *window->uiConfig;
    // The item fills the four parts of the address with fixed values. The last parts of mask and
    // gateway are checked too, so a mix-up between the three groups would show.
    EXPECT_EQ(QStringList({c.txtWIP1->text(), c.txtWIP2->text(), c.txtWIP3->text(), c.txtWIP4->text()}),
              QStringList({"192", "168", "1", "144"}));
    EXPECT_EQ(c.txtWSN4->text(), "0");
    EXPECT_EQ(c.txtWGate4->text(), "1");

    answerInput("SIM-9");
    trigger("mitemSetDefPrt");
    EXPECT_EQ(diary("T1", "DefPrt"), "SIM-9");

    // The alternative window runs modally; this window's model stays the current one.
    gQarnVar->SetPrtModelName("M-A");
    gFtnModel.set("M-A");
    QStringList hosted;
    rec.onDialog([&hosted](QDialog& d) {
        // The alternative window sits inside the dialog that hosts it, so it is found as a child
        // and not by the dialog's own type.
        if (auto* alt = d.findChild<TfrmSetTool2*>()) hosted << alt->ui->cmbPrts->currentText();
        return int(QDialog::Rejected);
    });
    trigger("mitemShowFrmSetTool2");
    // Exactly one dialog must have held such a window; without one the list stays empty and the
    // test ends here.
    ASSERT_EQ(hosted.size(), 1);
    EXPECT_EQ(gQarnVar->GetPrtModelName(), "M-A");
    EXPECT_EQ(gFtnModel.get(), "M-A");

    trigger("mitemTSystem");
    EXPECT_EQ(window->CurrentPage(), window->pnlSystem);
    EXPECT_TRUE(window->ui->btnT_System->isChecked());
}

// The Test menu's port items open and close the current port on a worker; a
// port another job holds is refused with the busy box and left alone.
TEST_F(MoreMenuTest, PortItemsOpenAndCloseOnAWorker) {
    gGlobalVar->DebugMode = true;
    // The simulator has counted connections since its start, so the test compares with this number
    // instead of an absolute one.
    const int before = printer.connectionsAccepted();
    trigger("mitemPortOpen");
    EXPECT_EQ(gLastPortError.load(), 0);
    // An arriving frame proves that the item left the port open after its worker ended; the error
    // code alone would not.
    ASSERT_TRUE(SyncFrames(printer)) << "the port is open: a frame on it arrives";
    EXPECT_EQ(printer.connectionsAccepted(), before + 1);
    trigger("mitemPortClose");
    EXPECT_TRUE(printer.waitConnectionsEnded(20000));

    // The variable's address serves as the identity of another holder. The same address has to be
    // handed back to give(), so the variable must live until then.
    int other = 0;
    ASSERT_TRUE(PortHolder::instance().take(&other));
    // Announces that a box is expected from the refused opening.
    rec.expect();
    trigger("mitemPortOpen");
    // Given back before the checks, so a failing comparison does not leave the port held for later
    // tests.
    PortHolder::instance().give(&other);
    EXPECT_EQ(boxTexts(), QStringList{PortBusyText()});
    // The count still includes just the connection from the first opening: a refused item must not
    // touch the port that another job is using.
    EXPECT_EQ(printer.connectionsAccepted(), before + 1) << "nothing opened";
}

// Uses the real windows that the main window registers, not the fake one, and so checks that the
// mode passed by name arrives in the frame.
TEST_F(MoreMenuTest, DownloadItemsOpenTheTransfersWindowsInTheirMode) {
    QStringList seen;
    auto record = [&](QDialog& d) {
        auto* key = qobject_cast<TfrmDownPaperRollKey*>(&d);
        // A key window is noted with its mode, such as "key 2"; another window with its class
        // name, so a wrong one shows up in the comparison.
        seen << (key ? "key " + QString::number(key->frame->Mode())
                     : QString::fromLatin1(d.metaObject()->className()));
        return int(QDialog::Rejected);
    };
    window->moreMenu->UpdateDialogItems();
    for (const char* name :
         {"mitemDownPaperRollKey", "mitemDownCarbonBeltKey_2", "mitemDownFonts_2", "mitemDownFonts"}) {
        // The answer is set again before each item, and rejecting it closes the window without
        // starting a download.
        rec.onDialog(record);
        trigger(name);
    }
    EXPECT_EQ(seen, (QStringList{"key 2", "key 3", "key 1", "TfrmDownFonts"}));
}

#include "test_more_menu.moc"
