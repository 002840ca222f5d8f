// Port strings, the four port dialogs and the address edits.
#include "ConnFixture.h"
#include "core/mdlFunction.h"
#include "mainwindow/PortDialogs.h"
#include "mainwindow/TIPInputHelper.h"
#include "libs/renvo/Renvo.h"
#include "printer/PortHolder.h"
#include "ui_FormLPTSet.h"
#include "ui_FormNetSet.h"
#include "ui_FormRS232Set.h"
#include "ui_FormUsbPort.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// What the operator does: picks an item (-1: leaves the combo empty).
void choose(QComboBox* combo, const QString& text) {
    // findText gives -1 for a text the list does not hold, and setCurrentIndex(-1) then clears the
    // selection. The tables below use "" this way to leave a part of the port string unchosen.
    const int i = combo->findText(text, Qt::MatchExactly);
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a pick by the user. It is
    // emitted by hand so the dialog can tell a choice from a preset; without it the tests on last
    // choices would find none recorded.
    if (i >= 0) emit combo->activated(i);
}

// Types into whichever widget has the focus, one key at a time.
void typeKeys(const char* keys) {
    // The focus widget is asked for again before each key, because a key can move the focus:
    // "192.168" starts in one octet edit and ends in the next. Some widget must have the focus
    // when this is called.
    for (const char* k = keys; *k; ++k)
        QTest::keyClick(QApplication::focusWidget(), *k);
}

// Shows the window and waits until it is active, because hasFocus() and
// QApplication::focusWidget() only give useful answers in an active window. A failed wait returns
// from this helper alone; the calling test goes on.
void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
}

} // namespace

namespace {
// Every widget that comes into being, in order.
class CreationRecorder : public QObject {
public:
    // A filter on the application object sees the events of the other objects in its thread, so no
    // widget has to be known in advance. Widgets built before this constructor ran are not
    // recorded.
    CreationRecorder() { qApp->installEventFilter(this); }
    ~CreationRecorder() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Qt sends Create from the QWidget constructor, when the derived dialog is not built yet.
        // Only the address is kept, to be compared later and not used as a dialog.
        if (e->type() == QEvent::Create) created << o;
        // False passes the event on, so watching changes nothing for the widgets.
        return false;
    }
    QList<QObject*> created;
};
class PortDialogsStartUp : public ConnFixture {};
} // namespace

TEST_F(PortDialogsStartUp, CreatedInTheOrderLptNetworkSerialUsb) {
    // Existing dialogs go first and the recorder is set up before the creation, since only widgets
    // built while its filter is installed get into the list.
    FreePortDialogs();
    CreationRecorder rec;
    CreatePortDialogs();
    // The pointers are copied after CreatePortDialogs has set them. The lookup must also come
    // before FreePortDialogs, while they still stand for live widgets.
    const QList<QObject*> dialogs = {frmLPTSet, frmNetSet, frmRS232Set, Form21};
    QList<qsizetype> at;
    for (QObject* d : dialogs) {
        ASSERT_NE(d, nullptr);
        at << rec.created.indexOf(d);
    }
    FreePortDialogs();
    // indexOf gives -1 for a dialog that was not recorded. A missing first one would still pass as
    // sorted (-1, 4, 9, 12), so it is checked by itself; a later one missing breaks the ascending
    // order (0, -1, 9, 12).
    EXPECT_GE(at[0], 0);
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()))
        << at[0] << " " << at[1] << " " << at[2] << " " << at[3];
}

// The ids 1 to 4 have texts, and ids on either side of that range give an empty one. The way back
// from text to id is checked only for rows with a text, as the empty text stands for several ids
// and gives 0.
TEST(PortStrings, TypeTextsAndIds) {
    const struct {
        int id;
        const char* text;
    } rows[] = {{0, ""}, {1, "USB"}, {2, "COM"}, {3, "LPT"}, {4, "ETH"}, {5, ""}, {-1, ""}};
    for (const auto& r : rows) {
        EXPECT_EQ(PortTypeText(r.id), QString(r.text)) << r.id;
        if (*r.text) {
            EXPECT_EQ(PortTypeIndexOfText(r.text), r.id);
        }
    }
    // The text must match exactly: other case, a space before or after, or an unknown name all
    // give 0, the id that names no type.
    for (const char* t : {"", "usb", "Com", "eth ", "NET", " LPT"})
        EXPECT_EQ(PortTypeIndexOfText(t), 0) << t;
}

// The list ",,A," has an empty entry, so a plain search for the model between two commas would
// find "" there. "A" against ",AB," shows that a whole entry has to match, not its beginning.
TEST(PortStrings, EmptyModelOccursInNoList) {
    EXPECT_FALSE(ModelOccursIn("", ",,A,"));
    EXPECT_TRUE(ModelOccursIn("A", ",,A,"));
    EXPECT_FALSE(ModelOccursIn("A", ",AB,"));
}

using PortMemoryTest = ConnFixture;

// The model name is the first part of each key, spaces and brackets included. Saving the type
// leaves the port's key empty; that one is written when a port is confirmed.
TEST_F(PortMemoryTest, SaveWritesModelAndIdButNotThePort) {
    SavePortSettingForModel("M 1 (A)", 4);
    EXPECT_EQ(stored("M 1 (A)_LastPrt"), "M 1 (A)");
    EXPECT_EQ(stored("M 1 (A)_LastPortTypeId"), "4");
    EXPECT_EQ(stored("M 1 (A)_LastPrtPort"), "");
    const PortMemory m = ReadPortMemory("M 1 (A)");
    EXPECT_EQ(m.typeId, "4");
    EXPECT_EQ(m.lastPrt, "M 1 (A)");
}

TEST_F(PortMemoryTest, ConfirmedPortOfEachTypeIsKeptForTheModelAndRestored) {
    const struct {
        const char* port;
        const char* key; // the confirmed port's own key; none for USB
    } rows[] = {{"COM3,9600,n,8,1,n", "M7_LastPrtPort_COM"},
                {"LPT2", "M7_LastPrtPort_LPT"},
                {"NET,127.0.0.1,9100", "M7_LastPrtPort_ETH"},
                {"USB", nullptr}};
    // Each confirmation overwrites the shared key M7_LastPrtPort, so after the last row it holds
    // "USB". The serial and network strings can then only come back from the keys of their own
    // types.
    for (const auto& r : rows) {
        ConfirmPortString("M7", r.port);
        EXPECT_EQ(stored("M7_LastPrtPort"), r.port);
        if (r.key) {
            EXPECT_EQ(stored(r.key), r.port);
        }
    }
    EXPECT_EQ(stored("M7_LastPrtPort_USB"), "");
    // A new run starts from the initial strings; the model brings its own back,
    // and a string of another type under a type's key is not taken.
    ResetConnectionGlobals();
    q->WriteSysPmValue("SysPm_LastPrtPort", "M7_LastPrtPort_LPT", "COM9,9600");
    // The LPT key now holds a serial string, which does not fit its type, so gLptPortString stays
    // at the initial LPT1 while the other two are restored.
    RestoreConfirmedPorts("M7");
    EXPECT_EQ(gComPortString, "COM3,9600,n,8,1,n");
    EXPECT_EQ(gLptPortString, "LPT1");
    EXPECT_EQ(gNetPortString, "NET,127.0.0.1,9100");
    // This model has nothing stored, and restoring it leaves the strings as they are instead of
    // emptying them. The network string of M7 therefore remains.
    RestoreConfirmedPorts("another model");
    EXPECT_EQ(gNetPortString, "NET,127.0.0.1,9100");
}

// ---------------------------------------------------------------- serial

class SerialDialog : public ConnFixture {
protected:
    // The dialog is made after the base fixture is set up and destroyed before it is torn down, so
    // it never outlives the state it works on. The model key is the prefix of what it stores, as
    // in M1_LastPrtPort.
    void SetUp() override {
        ConnFixture::SetUp();
        dlg = std::make_unique<TfrmRS232Set>();
        dlg->SetModelKey("M1");
    }
    void TearDown() override {
        dlg.reset();
        ConnFixture::TearDown();
    }
    std::unique_ptr<TfrmRS232Set> dlg;
};

TEST_F(SerialDialog, ListsAndStartChoices) {
    auto& u = *dlg->ui;
    EXPECT_EQ(u.cbbComNO->count(), 256);
    EXPECT_EQ(u.cbbComNO->itemText(0), "COM1");
    EXPECT_EQ(u.cbbComNO->itemText(255), "COM256");
    EXPECT_EQ(u.cbbBaudRate->count(), 12);
    EXPECT_EQ(u.cbbBaudRate->itemText(11), "921600");
    for (QComboBox* c :
         {u.cbbComNO, u.cbbBaudRate, u.cbbDataBits, u.cbbParity, u.cbbStopBits, u.cbbFlowControl})
        EXPECT_FALSE(c->isEditable());
    dlg->FormShow(); // nothing remembered: the start choices
    // The order of the parts is port, baud rate, parity, data bits, stop bits, flow control.
    // Parity comes before the data bits here, although the tables below list the bits first.
    EXPECT_EQ(dlg->BuildPortString(), "COM1,38400,n,8,1,c");
}

// None gives n and Odd gives o; Even, Mark and Space all give e. For flow control None is n,
// RTS/CTS is c and Xon/Xoff is x. An empty choice drops its comma too: COM5, 4800, 8 bits and 1
// stop bit give "COM5,4800,8,1", without an empty field between them.
TEST_F(SerialDialog, PortStringOfEveryChoice) {
    const struct {
        const char *com, *baud, *bits, *parity, *stop, *flow, *expected;
    } rows[] = {
        {"COM1", "9600", "8", "None", "1", "None", "COM1,9600,n,8,1,n"},
        {"COM2", "1200", "7", "Odd", "1.5", "RTS/CTS", "COM2,1200,o,7,1.5,c"},
        {"COM3", "115200", "8", "Even", "2", "Xon/Xoff", "COM3,115200,e,8,2,x"},
        {"COM256", "921600", "8", "Mark", "1", "Xon/Xoff", "COM256,921600,e,8,1,x"},
        {"COM10", "14400", "7", "Space", "2", "None", "COM10,14400,e,7,2,n"},
        // Empty choices leave their part out.
        {"COM4", "2400", "", "", "", "", "COM4,2400"},
        {"COM5", "4800", "8", "", "1", "", "COM5,4800,8,1"},
        {"COM6", "19200", "", "Odd", "", "RTS/CTS", "COM6,19200,o,c"},
    };
    auto& u = *dlg->ui;
    for (const auto& r : rows) {
        choose(u.cbbComNO, r.com);
        choose(u.cbbBaudRate, r.baud);
        choose(u.cbbDataBits, r.bits);
        choose(u.cbbParity, r.parity);
        choose(u.cbbStopBits, r.stop);
        choose(u.cbbFlowControl, r.flow);
        EXPECT_EQ(dlg->BuildPortString(), QString(r.expected)) << r.expected;
    }
}

TEST_F(SerialDialog, ParityAndFlowInTheLanguageGiveTheLettersOfTheirPlaces) {
    // Holds copies of the three language globals and writes them back in its destructor, so they
    // are restored on every way out of the test and the next test does not run in French.
    struct Language {
        QString dir, file, id;
        ~Language() {
            gLangDir = dir;
            gLangFileName = file;
            gLangId = id;
        }
    } kept{gLangDir, gLangFileName, gLangId};
    gLangDir = QStringLiteral(LABLYN_SOURCE_DIR "/data/files/");
    gLangFileName = "UtilityLanguage.ini";
    gLangId = "1036";
    auto& u = *dlg->ui;
    // FormShow fills the combos with the texts of the language set above, so the globals have to
    // be changed before it.
    dlg->FormShow();
    EXPECT_EQ(u.cbbParity->itemText(0), "Aucune");
    EXPECT_EQ(u.cbbParity->itemText(1), "Impaire");
    EXPECT_EQ(u.cbbFlowControl->itemText(0), "Aucun");
    const struct {
        int parity, flow;
        const char* expected;
    } rows[] = {{0, 0, "COM1,9600,n,8,1,n"},
                {1, 1, "COM1,9600,o,8,1,c"},
                {2, 2, "COM1,9600,e,8,1,x"},
                {3, 0, "COM1,9600,e,8,1,n"},
                {4, 1, "COM1,9600,e,8,1,c"}};
    choose(u.cbbComNO, "COM1");
    choose(u.cbbBaudRate, "9600");
    choose(u.cbbDataBits, "8");
    choose(u.cbbStopBits, "1");
    for (const auto& r : rows) {
        // The item is set by its place because its text depends on the language. The letter must
        // follow the place too: place 3 for parity with place 0 for flow gives e and n, as Mark
        // and None do in English.
        u.cbbParity->setCurrentIndex(r.parity);
        u.cbbFlowControl->setCurrentIndex(r.flow);
        EXPECT_EQ(dlg->BuildPortString(), QString(r.expected)) << r.expected;
    }
    // A remembered port presets the translated items by their letters.
    remember("M1", "2", "COM7,57600,o,7,2,x");
    dlg->FormShow();
    EXPECT_EQ(u.cbbParity->currentText(), "Impaire");
    EXPECT_EQ(dlg->BuildPortString(), "COM7,57600,o,7,2,x");
}

TEST_F(SerialDialog, OkMakesTheStringCurrentAndRemembersIt) {
    // This string and gPortOpen start from values that differ from the expected ones, so the
    // checks below prove that OK wrote them.
    q->DevPrt->PortString = "USB";
    gPortOpen = -1;
    auto& u = *dlg->ui;
    choose(u.cbbComNO, "COM2");
    choose(u.cbbBaudRate, "9600");
    choose(u.cbbParity, "Mark");
    dlg->btnOKClick();
    // FormShow is not called here. The 8, the 1 and the c come from the choices the combos have
    // from construction; the test picks only the port, the baud rate and Mark, which gives e.
    const QString s = "COM2,9600,e,8,1,c";
    EXPECT_EQ(gComPortString, s);
    EXPECT_EQ(gPortString.get(), s);
    EXPECT_EQ(q->DevPrt->PortString.get(), s);
    EXPECT_EQ(stored("M1_LastPrtPort"), s);
    EXPECT_EQ(gPortOpen, 0);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(SerialDialog, OkWithoutAPortOrABaudRateSaysWhatIsMissingAndChangesNothing) {
    for (QComboBox* missing : {dlg->ui->cbbComNO, dlg->ui->cbbBaudRate}) {
        // Showing the form again in each pass refills the combo emptied in the pass before, so
        // only one of the two is missing at a time.
        dlg->FormShow();
        missing->setCurrentIndex(-1);
        rec.expect();
        dlg->btnOKClick();
        ASSERT_FALSE(rec.boxes.empty());
        EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Error);
        EXPECT_NE(dlg->result(), QDialog::Accepted);
    }
    // Still the initial string of the global, so neither of the refused clicks reached it.
    EXPECT_EQ(gComPortString, "COM,BAUDRATE_9600");
    EXPECT_EQ(stored("M1_LastPrtPort"), "");
}

TEST_F(SerialDialog, PresetFromTheRememberedPort) {
    auto& u = *dlg->ui;
    remember("M1", "2", "COM7,57600,o,7,2,x");
    dlg->FormShow();
    EXPECT_EQ(dlg->BuildPortString(), "COM7,57600,o,7,2,x");

    // A part that names no item leaves its combo empty.
    remember("M1", "2", "COM7,57600,q,7,3,c");
    dlg->FormShow();
    // The parity letter q and the 3 stop bits match no item. The other parts are still preset, and
    // the string leaves the two empty ones out: port, baud rate, 7 data bits, c.
    EXPECT_EQ(u.cbbParity->currentIndex(), -1);
    EXPECT_EQ(u.cbbStopBits->currentIndex(), -1);
    EXPECT_EQ(dlg->BuildPortString(), "COM7,57600,7,c");

    // Five parts (no parity): no preset at all.
    choose(u.cbbComNO, "COM3");
    choose(u.cbbBaudRate, "1200");
    remember("M1", "2", "COM9,9600,8,1,n");
    dlg->FormShow();
    // The remembered string would have shown COM9 and 9600. With five parts it is not clear which
    // one is absent, so none is used and the operator's own picks stay.
    EXPECT_EQ(u.cbbComNO->currentText(), "COM3");
    EXPECT_EQ(u.cbbBaudRate->currentText(), "1200");
}

TEST_F(SerialDialog, OtherRememberedTypeSelectsTheLastChoices) {
    auto& u = *dlg->ui;
    choose(u.cbbComNO, "COM12");
    choose(u.cbbFlowControl, "None");
    remember("M1", "2", "COM7,57600,o,7,2,x");
    dlg->FormShow(); // presets do not count as choices
    remember("M1", "4", "NET,127.0.0.1,9100");
    dlg->FormShow();
    // Only the port and the flow control were picked by the operator, so they come back as COM12
    // and n. The rest are start choices, 38400, n, 8 and 1, and nothing of the preset COM7 string
    // from the first show is left.
    EXPECT_EQ(dlg->BuildPortString(), "COM12,38400,n,8,1,n");
}

// ---------------------------------------------------------------- network

class NetDialog : public ConnFixture {
protected:
    void SetUp() override {
        ConnFixture::SetUp();
        dlg = std::make_unique<TfrmNetSet>();
        dlg->SetModelKey("M2");
    }
    void TearDown() override {
        dlg.reset();
        ConnFixture::TearDown();
    }
    std::unique_ptr<TfrmNetSet> dlg;
};

// The edit named edtSubnetMask holds the port number, the last part of the string. With nothing
// remembered the address is the one designed into the form, and the spaces around the port are cut
// off before it is used.
TEST_F(NetDialog, DesignValuesAndOk) {
    dlg->FormShow();
    dlg->ui->edtSubnetMask->setText(" 9100 ");
    dlg->btnIPOKClick();
    EXPECT_EQ(gNetPortString, "NET,10.0.20.222,9100");
    EXPECT_EQ(gPortString.get(), "NET,10.0.20.222,9100");
    EXPECT_EQ(stored("M2_LastPrtPort"), "NET,10.0.20.222,9100");
}

TEST_F(NetDialog, PresetOnlyFromAThreePartNetworkString) {
    auto& u = *dlg->ui;
    remember("M2", "4", "NET,127.0.0.5,9101");
    dlg->FormShow();
    EXPECT_EQ(u.txtIP1->text() + "." + u.txtIP2->text() + "." + u.txtIP3->text() + "." + u.txtIP4->text(),
              "127.0.0.5");
    EXPECT_EQ(u.edtSubnetMask->text(), "9101");

    // Each row breaks one condition: no port part, a type other than 4, an address of three
    // octets, a type that is no number. A preset wrongly taken would show an octet 9 or the port
    // 1; the 5 and 9101 are left from the accepted string above.
    for (const auto& [type, port] : {std::pair{"4", "NET,127.0.0.9"}, std::pair{"2", "NET,127.0.0.9,1"},
                                     std::pair{"4", "NET,127.0.9,1"}, std::pair{"x", "NET,127.0.0.9,1"}}) {
        remember("M2", type, port);
        dlg->FormShow();
        EXPECT_EQ(u.txtIP4->text(), "5") << port;
        EXPECT_EQ(u.edtSubnetMask->text(), "9101") << port;
    }
}

TEST_F(NetDialog, PortEditTakesDigitsOnly) {
    // The backspace character has to be accepted along with the digits, since the Backspace key
    // passes the same check; refused, it could not delete anything in the edit.
    for (QChar c : QString("0123456789\b"))
        EXPECT_TRUE(TfrmNetSet::CheckImportNumber(c)) << int(c.unicode());
    for (QChar c : QString(".a -,:"))
        EXPECT_FALSE(TfrmNetSet::CheckImportNumber(c)) << int(c.unicode());
    showActive(*dlg);
    dlg->ui->edtSubnetMask->clear();
    dlg->ui->edtSubnetMask->setFocus();
    // The a, the dot and the space are dropped one by one while the digits around them go in,
    // which leaves 9100. A paste is treated differently, as the next test shows.
    QTest::keyClicks(dlg->ui->edtSubnetMask, "9a1.0 0");
    EXPECT_EQ(dlg->ui->edtSubnetMask->text(), "9100");
    QTest::keyClick(dlg->ui->edtSubnetMask, Qt::Key_Backspace);
    EXPECT_EQ(dlg->ui->edtSubnetMask->text(), "910");
}

// A paste is held to the keys' rule: one character the edit refuses refuses
// it whole and the edit stays as it was; digits go in.
TEST_F(NetDialog, PasteWithACharacterTheEditRefusesLeavesItUnchanged) {
    auto& u = *dlg->ui;
    showActive(*dlg);
    const struct {
        QLineEdit* edit;
        const char* pasted;
        const char* shown;
    } rows[] = {
        {u.txtIP1, "1.2", "7"},       {u.txtIP2, "1a", "7"},          {u.txtIP3, " 12", "7"},
        {u.txtIP4, "-1", "7"},        {u.txtIP4, "25", "725"},        {u.edtSubnetMask, "91 00", "7"},
        {u.edtSubnetMask, "9x", "7"}, {u.edtSubnetMask, "91", "791"},
    };
    // The shortcut and the edit's paste() are two ways to the same text, and the rule must hold
    // for both.
    for (bool keys : {true, false})
        for (const auto& r : rows) {
            SCOPED_TRACE(r.edit->objectName().toStdString() + " <- " + r.pasted +
                         (keys ? " by keys" : " by the menu"));
            r.edit->setText("7");
            r.edit->setFocus();
            // The cursor goes to the end with nothing selected, so an accepted paste is added
            // after the 7: 25 gives 725. A refused one leaves the 7 alone, which also shows that
            // the edit was not cleared first.
            r.edit->end(false);
            QApplication::clipboard()->setText(QString::fromLatin1(r.pasted));
            if (keys)
                QTest::keySequence(r.edit, QKeySequence::Paste);
            else
                r.edit->paste();
            EXPECT_EQ(r.edit->text(), r.shown);
        }
}

TEST_F(NetDialog, OctetEditsMoveOnWithDotAndThirdCharacter) {
    auto& u = *dlg->ui;
    showActive(*dlg);
    for (QLineEdit* e : {u.txtIP1, u.txtIP2, u.txtIP3, u.txtIP4}) {
        EXPECT_EQ(e->maxLength(), 3);
        e->clear();
    }
    u.txtIP1->setFocus();
    // The 2 is the third character and already moves the focus to the second edit. The dot then
    // arrives in an empty edit and does nothing, so it does not skip an octet, and 168 fills the
    // second edit and moves on again.
    typeKeys("192.168");
    EXPECT_EQ(u.txtIP1->text(), "192");
    EXPECT_EQ(u.txtIP2->text(), "168");
    EXPECT_TRUE(u.txtIP3->hasFocus()); // the third character moved on

    // Letters and other keys are dropped; "." alone moves on.
    typeKeys("1x-.");
    // The 1 is taken, the x and the minus are dropped, and the dot moves on because this edit is
    // no longer empty.
    EXPECT_EQ(u.txtIP3->text(), "1");
    EXPECT_TRUE(u.txtIP4->hasFocus());

    typeKeys("254.9");
    // The edit is full after 254 and has no successor, so neither the dot nor the 9 has an effect.
    // The first edit is checked as well, to show that the focus does not wrap round and put the 9
    // there.
    EXPECT_EQ(u.txtIP4->text(), "254");
    EXPECT_TRUE(u.txtIP4->hasFocus()); // nowhere after the fourth
    EXPECT_EQ(u.txtIP1->text(), "192");

    // A hidden or disabled next edit does not take the focus.
    u.txtIP2->setEnabled(false);
    // The first edit still holds 192, so a dot would move on if the second edit were enabled.
    u.txtIP1->setFocus();
    QTest::keyClick(u.txtIP1, '.');
    EXPECT_TRUE(u.txtIP1->hasFocus());

    // A dot in an empty edit stays there.
    u.txtIP2->setEnabled(true);
    // The fourth edit can take the focus here, so only the emptiness of the third keeps the dot
    // from moving on.
    u.txtIP3->clear();
    u.txtIP3->setFocus();
    typeKeys(".");
    EXPECT_TRUE(u.txtIP3->hasFocus());
}

// ---------------------------------------------------------------- parallel

using LptDialog = ConnFixture;

TEST_F(LptDialog, PresetAndOk) {
    TfrmLPTSet dlg;
    dlg.SetModelKey("M3");
    auto& u = *dlg.ui;
    EXPECT_EQ(u.cbbLPT->count(), 4);
    u.cbbLPT->setCurrentIndex(2);
    remember("M3", "1", "LPT3");
    dlg.FormShow();
    // LPT3 was remembered under type 1, which is USB, so it is not used. Setting the index by
    // program did not count as a choice either, and the form goes back to its first item. Under
    // type 3 the same kind of string is preset.
    EXPECT_EQ(u.cbbLPT->currentText(), "LPT1");
    remember("M3", "3", "LPT4");
    dlg.FormShow();
    EXPECT_EQ(u.cbbLPT->currentText(), "LPT4");
    remember("M3", "3", "LPT9");
    dlg.FormShow();
    EXPECT_EQ(u.cbbLPT->currentIndex(), -1);
    rec.expect(); // nothing chosen: said so, nothing taken over
    dlg.btnOKClick();
    // The global keeps its initial LPT1, and the store still has the LPT9 that remember put there,
    // so the refused OK wrote to neither.
    EXPECT_EQ(gLptPortString, "LPT1");
    EXPECT_EQ(stored("M3_LastPrtPort"), "LPT9");

    u.cbbLPT->setCurrentIndex(1);
    dlg.btnOKClick();
    EXPECT_EQ(gLptPortString, "LPT2");
    EXPECT_EQ(gPortString.get(), "LPT2");
    EXPECT_EQ(stored("M3_LastPrtPort"), "LPT2");
}

// ---------------------------------------------------------------- USB picker

class UsbPicker : public ConnFixture {
protected:
    // The library must exist before a dialog opens a printer through it. If the assertion fails,
    // the test body is skipped, but TearDown still runs.
    void SetUp() override {
        ConnFixture::SetUp();
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    }
    void TearDown() override {
        SetUsbEnumerator(nullptr);
        PrtLibDestroy();
        ConnFixture::TearDown();
    }
    static UsbPrinterInfo printer(uint8_t bus, uint8_t port, const char* product, const char* serial) {
        UsbPrinterInfo p;
        p.bus = bus;
        p.ports = {port};
        p.vendorId = 0x1a2b;
        p.productId = 0x0c3d;
        p.manufacturer = "Maker";
        p.product = product;
        p.serial = serial;
        return p;
    }
    // The list and the result are captured by value, so the enumerator stays usable after attach
    // returns and gives the same answer at every call. A result other than 0 plays a failed
    // enumeration.
    void attach(std::vector<UsbPrinterInfo> list, int result = 0) {
        SetUsbEnumerator([list, result](int& r) {
            r = result;
            return list;
        });
    }
};

TEST_F(UsbPicker, ListsThePrintersAndSelectsTheCurrentOne) {
    const auto a = printer(1, 2, "P100", "A1"), b = printer(3, 4, "P200", "B2");
    attach({a, b});
    // The second printer is made current, so that index 1 below cannot be mistaken for the default
    // of the first item.
    gUsbPortString = "USB," + UsbDevicePath(b);
    TForm21 dlg;
    dlg.SetModelKey("M4");
    rec.expect();
    rec.expect(); // each printer found is shown once
    dlg.InitUSBPort();
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(gUsbDeviceList.size(), 2);
    ASSERT_EQ(dlg.ui->cbbUsbNO->count(), 2);
    EXPECT_EQ(dlg.ui->cbbUsbNO->currentIndex(), 1);
    // The combo shows one piece of the device path, the text between its first and second
    // backslash, while the port string confirmed below carries the whole path.
    EXPECT_EQ(dlg.ui->cbbUsbNO->itemText(0), UsbDevicePath(a).section('\\', 1, 1));

    dlg.ui->cbbUsbNO->setCurrentIndex(0);
    const PrinterHandle before = gPrinterHandle.load();
    // Cleared beforehand so that the 1 below is known to come from the confirmation.
    q->DevPrt->LibReady = 0;
    dlg.btnConfirmClick();
    EXPECT_EQ(gUsbPortString, "USB," + UsbDevicePath(a));
    EXPECT_EQ(gPortString.get(), gUsbPortString);
    EXPECT_EQ(stored("M4_LastPrtPort"), gUsbPortString);
    EXPECT_EQ(gLastPortError, 0);
    EXPECT_EQ(q->DevPrt->LibReady, 1);
    EXPECT_EQ(q->DevPrt->Handle.load(), gPrinterHandle.load());
    EXPECT_NE(gPrinterHandle.load(), nullptr);
    (void)before;
}

TEST_F(UsbPicker, UnknownCurrentSelectsTheFirstAndAFailedListChangesNothing) {
    attach({printer(1, 2, "P100", "A1")});
    TForm21 dlg;
    rec.allowAll();
    dlg.InitUSBPort();
    EXPECT_EQ(dlg.ui->cbbUsbNO->currentIndex(), 0);

    // The list fails after one that worked. The error goes to gLastPortError, and the printer
    // found before stays in the combo instead of being replaced by the empty list.
    attach({}, RV_ERR_USB);
    dlg.InitUSBPort();
    EXPECT_EQ(gLastPortError, RV_ERR_USB);
    EXPECT_EQ(dlg.ui->cbbUsbNO->count(), 1);
}

TEST_F(UsbPicker, ConfirmWhileAJobHoldsThePortKeepsTheHandleAndTheChoice) {
    attach({printer(1, 2, "P100", "A1")});
    TForm21 dlg;
    rec.allowAll();
    dlg.InitUSBPort();
    ASSERT_EQ(dlg.ui->cbbUsbNO->count(), 1);
    const PrinterHandle h = gPrinterHandle.load();
    const QString before = gUsbPortString;
    int job = 0;
    // The address of job serves as the holder's identity, so give must be called with the same
    // one. Taking the port stands in for a running job.
    ASSERT_TRUE(PortHolder::instance().take(&job));
    // InitUSBPort has already shown a box for the printer it found. Clearing the list here makes
    // the count below that of the confirmation alone.
    rec.boxes.clear();
    dlg.btnConfirmClick();
    // Released before the checks, so that a failing assertion cannot leave the port held for the
    // tests that follow.
    PortHolder::instance().give(&job);
    EXPECT_EQ(gPrinterHandle.load(), h);
    EXPECT_EQ(gUsbPortString, before);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes.front().icon, MsgIcon::Warning);
}

TEST_F(UsbPicker, ConfirmWithNothingShownDoesNothing) {
    attach({});
    TForm21 dlg;
    dlg.InitUSBPort();
    EXPECT_EQ(dlg.ui->cbbUsbNO->count(), 0);
    const PrinterHandle h = gPrinterHandle.load();
    dlg.btnConfirmClick();
    // With no item to confirm, no printer is opened and no string is built: the handle stays the
    // same and the USB string keeps its initial value.
    EXPECT_EQ(gPrinterHandle.load(), h);
    EXPECT_EQ(gUsbPortString, "USB");
}

// ---------------------------------------------------------------- texts, refusals, Esc

namespace {
// 1033 has to stay first: the titles test takes the titles of the first language as the English
// ones and compares those of the others with them.
const char* const kTenLanguages[] = {"1033", "2052", "1028", "1036", "1034",
                                     "1049", "1041", "1046", "1042", "1045"};
} // namespace

// The dialogs with the shipped language files and no USB printer attached.
class DialogTexts : public ConnFixture {
protected:
    // The globals are saved before they are changed, and TearDown puts them back and loads the
    // common messages again, so that those match the restored language too.
    void SetUp() override {
        ConnFixture::SetUp();
        saved = {gLangDir, gLangFileName, gLangId};
        gLangDir = QStringLiteral(LABLYN_SOURCE_DIR "/data/files/");
        gLangFileName = "UtilityLanguage.ini";
        use("1033");
        SetUsbEnumerator([](int& r) {
            r = 0;
            return std::vector<UsbPrinterInfo>{};
        });
    }
    void TearDown() override {
        SetUsbEnumerator(nullptr);
        gLangDir = saved[0];
        gLangFileName = saved[1];
        gLangId = saved[2];
        LoadCommonMessages();
        ConnFixture::TearDown();
    }
    // The common messages are loaded for one language at a time, so a change of gLangId alone
    // would leave them in the old one.
    void use(const char* id) {
        gLangId = id;
        LoadCommonMessages();
    }
    // Expected wording is read from the language file itself, so the tests hold for each language
    // without containing its texts.
    QString text(const char* key) { return GetLangText(gLangFileName, gLangId, key); }
    std::array<QString, 3> saved;
};

TEST_F(DialogTexts, TitleLabelsAndButtonsInEveryLanguage) {
    TfrmNetSet net;
    TfrmRS232Set com;
    TfrmLPTSet lpt;
    TForm21 usb;
    const std::vector<TPortDialog*> dialogs = {&net, &com, &lpt, &usb};
    std::vector<QString> englishTitles;
    for (const char* id : kTenLanguages) {
        use(id);
        for (size_t i = 0; i < dialogs.size(); ++i) {
            TPortDialog* d = dialogs[i];
            d->FormShow();
            const QString where = QString("%1 %2").arg(id, d->objectName());
            EXPECT_FALSE(d->windowTitle().trimmed().isEmpty()) << where.toStdString();
            // Fewer than four titles are stored only during the first pass, which adds one for
            // each dialog. From the second language on, each title is compared with the English
            // one at the same place.
            if (englishTitles.size() < dialogs.size())
                englishTitles.push_back(d->windowTitle());
            else
                EXPECT_NE(d->windowTitle(), englishTitles[i]) << where.toStdString() << " is still English";
            for (QPushButton* b : d->findChildren<QPushButton*>())
                EXPECT_FALSE(b->text().trimmed().isEmpty())
                    << where.toStdString() << " " << b->objectName().toStdString();
            // Every field label; the dots of the address and the device notes are no captions.
            for (QLabel* l : d->findChildren<QLabel*>()) {
                if (l->objectName().startsWith("dot") || l->objectName().endsWith("Device")) continue;
                EXPECT_FALSE(l->text().trimmed().isEmpty())
                    << where.toStdString() << " " << l->objectName().toStdString();
            }
        }
    }
}

TEST_F(DialogTexts, NetworkOkRefusesAnOctetOrAPortOutOfRangeAndKeepsEverything) {
    TfrmNetSet dlg;
    dlg.SetModelKey("M2");
    remember("M2", "4", "NET,127.0.0.5,9101");
    showActive(dlg);
    auto& u = *dlg.ui;
    // The order matches the refused number in the table: 1 to 4 are the octets and 5 is the port,
    // so fields[refused - 1] is the edit that must get the focus.
    QLineEdit* const fields[5] = {u.txtIP1, u.txtIP2, u.txtIP3, u.txtIP4, u.edtSubnetMask};
    const struct {
        const char* texts[5];
        int refused; // 1 to 4: that octet; 5: the port
    } cases[] = {
        {{"999", "0", "0", "1", "9100"}, 1},  {{"10", "", "0", "1", "9100"}, 2},
        {{"10", "0", "256", "1", "9100"}, 3}, {{"10", "0", "0", " ", "9100"}, 4},
        {{"1a", "0", "0", "1", "9100"}, 1}, // pasted, not typed
        {{"10", "0", "0", "1", "0"}, 5},      {{"10", "0", "0", "1", "99999"}, 5},
        {{"10", "0", "0", "1", ""}, 5},       {{"10", "0", "0", "1", "65536"}, 5},
    };
    // setText does not pass through the rule for keys and pastes, so values such as "1a" reach OK
    // and its own check is what refuses them.
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i)
            fields[i]->setText(c.texts[i]);
        const size_t before = rec.boxes.size();
        rec.expect();
        dlg.btnIPOKClick();
        ASSERT_EQ(rec.boxes.size(), before + 1) << c.texts[c.refused - 1];
        const QString message = rec.boxes.back().text;
        if (c.refused <= 4) {
            // The message has to name the field in the current language and say which octet is
            // meant; for the port it has to give the upper limit instead.
            EXPECT_TRUE(message.contains(text("lblIP"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::number(c.refused))) << message.toStdString();
        } else {
            EXPECT_TRUE(message.contains(text("FormETH_lblPort"))) << message.toStdString();
            EXPECT_TRUE(message.contains("65535")) << message.toStdString();
        }
        EXPECT_TRUE(fields[c.refused - 1]->hasFocus()) << message.toStdString();
        EXPECT_TRUE(dlg.isVisible());
        // After each refusal the global strings still have their initial values and the store has
        // the remembered port, so nothing was written before the check was complete.
        EXPECT_EQ(gNetPortString, "NET,192.168.0.33");
        EXPECT_EQ(gPortString.get(), "USB");
        EXPECT_EQ(stored("M2_LastPrtPort"), "NET,127.0.0.5,9101");
    }
    // The edges of the ranges pass.
    for (int i = 0; i < 5; ++i)
        fields[i]->setText(QStringList{"0", "255", "10", "1", "65535"}[i]);
    // 0 and 255 are the ends of an octet's range and 65535 is the highest port; 256 and 65536 were
    // refused above.
    dlg.btnIPOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(gNetPortString, "NET,0.255.10.1,65535");
    EXPECT_EQ(stored("M2_LastPrtPort"), "NET,0.255.10.1,65535");
}

TEST_F(DialogTexts, EscClosesEveryDialogAsCancelAndEnterConfirms) {
    TfrmNetSet net;
    TfrmRS232Set com;
    TfrmLPTSet lpt;
    TForm21 usb;
    const struct {
        TPortDialog* dialog;
        QWidget* focus;
    } cases[] = {{&net, net.ui->txtIP2}, {&net, net.ui->edtSubnetMask}, {&com, com.ui->cbbComNO},
                 {&com, com.ui->btnOK},  {&lpt, lpt.ui->cbbLPT},        {&usb, usb.ui->cbbUsbNO}};
    for (const auto& c : cases) {
        c.dialog->SetModelKey("M5");
        showActive(*c.dialog);
        c.focus->setFocus();
        QTest::keyClick(c.focus, Qt::Key_Escape);
        // Rejected is also the result of a dialog that was never closed, so it is the visibility
        // that shows Esc had an effect.
        EXPECT_FALSE(c.dialog->isVisible()) << c.focus->objectName().toStdString();
        EXPECT_EQ(c.dialog->result(), QDialog::Rejected) << c.focus->objectName().toStdString();
    }
    EXPECT_EQ(stored("M5_LastPrtPort"), "");
    EXPECT_EQ(gPortString.get(), "USB");

    // Enter in the port edit is the default button, OK.
    showActive(net);
    net.ui->edtSubnetMask->setFocus();
    QTest::keyClick(net.ui->edtSubnetMask, Qt::Key_Return);
    EXPECT_EQ(net.result(), QDialog::Accepted);
    // Nothing was remembered for M5 and the port in use is USB, so Enter confirms the address and
    // port designed into the form.
    EXPECT_EQ(stored("M5_LastPrtPort"), "NET,10.0.20.222,9100");
}

TEST_F(DialogTexts, ParallelDialogNamesItsDeviceOrSaysThereIsNone) {
    for (const char* id : {"1033", "1049"}) {
        use(id);
        TfrmLPTSet dlg;
        dlg.FormShow();
        EXPECT_EQ(dlg.ui->lblLPT->text(), text("FormCOM_lblComNO"));
        // Whether a parallel port exists depends on the machine running the test, so the
        // expectation follows what the dialog's own query reports.
        if (TfrmLPTSet::AnyParallelPort())
            EXPECT_TRUE(dlg.ui->lblLptDevice->text().startsWith("/dev/lp"));
        else
            EXPECT_EQ(dlg.ui->lblLptDevice->text(), text("FormLPT_NoPort"));
        dlg.ui->cbbLPT->setCurrentIndex(-1);
        rec.expect();
        dlg.btnOKClick();
        EXPECT_TRUE(rec.boxes.back().text.contains(text("FormCOM_lblComNO")));
        EXPECT_NE(rec.boxes.back().text, text("FormCOM_lblComNO")) << "a sentence, not the bare name";
    }
}

// ---------------------------------------------------------------- reopening

namespace {
enum class Close { CancelButton, EscKey };
// Closes the dialog in one of the two ways that must not keep anything. For Esc the key goes to
// the widget with the focus, as from a real keyboard, so the dialog has to be active.
void closeWithout(TPortDialog& d, QPushButton* cancel, Close how) {
    if (how == Close::CancelButton)
        cancel->click();
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(d.isVisible());
    ASSERT_EQ(d.result(), QDialog::Rejected);
}
QString shownAddress(const Ui::TfrmNetSet& u) {
    return u.txtIP1->text() + "." + u.txtIP2->text() + "." + u.txtIP3->text() + "." + u.txtIP4->text() + ":" +
           u.edtSubnetMask->text();
}
} // namespace

TEST_F(DialogTexts, ReopenedAfterCancelOrEscShowsThePortInUseNotWhatWasTyped) {
    TfrmNetSet net;
    TfrmRS232Set com;
    // The model's port type was just switched: nothing of its type remembered yet.
    remember("M6", "1", "USB");
    net.SetModelKey("M6");
    com.SetModelKey("M6");
    for (Close how : {Close::CancelButton, Close::EscKey}) {
        SCOPED_TRACE(how == Close::EscKey ? "Esc" : "Cancel");
        showActive(net);
        const QString before = shownAddress(*net.ui);
        net.ui->txtIP1->setFocus();
        net.ui->txtIP1->selectAll();
        typeKeys("192.168.9.9");
        net.ui->edtSubnetMask->setFocus();
        net.ui->edtSubnetMask->selectAll();
        QTest::keyClicks(net.ui->edtSubnetMask, QString(1000, '9'));
        // Makes sure the typing changed what is shown; otherwise the comparison after reopening
        // would pass without proving anything.
        ASSERT_NE(shownAddress(*net.ui), before);
        closeWithout(net, net.ui->btnIPCancel, how);
        showActive(net);
        EXPECT_EQ(shownAddress(*net.ui), before);
        // Closed again so that the next pass starts with a fresh show, which is what refills the
        // edits.
        net.reject();

        showActive(com);
        const QString offered = com.BuildPortString();
        choose(com.ui->cbbComNO, "COM5");
        choose(com.ui->cbbBaudRate, "115200");
        com.ui->cbbComNO->setFocus();
        closeWithout(com, com.ui->btnCancel, how);
        showActive(com);
        // COM5 and 115200 were picked as an operator does and would count as last choices, but
        // closing without OK drops them.
        EXPECT_EQ(com.BuildPortString(), offered);
        com.reject();
    }
    EXPECT_EQ(stored("M6_LastPrtPort"), "USB");
    EXPECT_EQ(gPortString.get(), "USB");
}

TEST_F(NetDialog, PresetFromThePortInUseWhenTheModelRemembersNoNetworkPort) {
    auto& u = *dlg->ui;
    // Type switched to ETH: the kept network port is in use, the model remembers its old port.
    remember("M2", "4", "USB");
    // The model remembers type 4 but a USB string, so its own memory gives no address and the port
    // in use is taken.
    gPortString = "NET,127.0.0.7,9107";
    dlg->FormShow();
    EXPECT_EQ(shownAddress(u), "127.0.0.7:9107");
    // The model's own remembered network port comes first.
    remember("M2", "4", "NET,127.0.0.5,9101");
    dlg->FormShow();
    EXPECT_EQ(shownAddress(u), "127.0.0.5:9101");
    // Neither is a network port: the edits keep what they show.
    remember("M2", "1", "USB");
    // With no network string in either place the edits are not reset to the design values; they
    // still show the address of the show before.
    gPortString = "USB";
    dlg->FormShow();
    EXPECT_EQ(shownAddress(u), "127.0.0.5:9101");
}

TEST_F(NetDialog, PortFieldTakesAtMostFiveDigits) {
    auto& u = *dlg->ui;
    showActive(*dlg);
    u.edtSubnetMask->setFocus();
    u.edtSubnetMask->selectAll();
    QTest::keyClicks(u.edtSubnetMask, "1234567");
    EXPECT_EQ(u.edtSubnetMask->text(), "12345");
    u.edtSubnetMask->selectAll();
    QApplication::clipboard()->setText(QString(1000, '9'));
    // A paste that is too long but all digits is cut to the five the field takes, not refused as
    // one with a wrong character is.
    QTest::keySequence(u.edtSubnetMask, QKeySequence::Paste);
    EXPECT_EQ(u.edtSubnetMask->text(), "99999");
    dlg->reject();
    // A remembered port longer than the field is not shown cut: no preset.
    remember("M2", "4", "NET,127.0.0.5,123456");
    dlg->FormShow();
    // The six digits of 123456 would be cut to 12345, a different port, so the remembered address
    // is not used either. The design values show, and the 99999 from the rejected dialog is gone.
    EXPECT_EQ(shownAddress(u), "10.0.20.222:9100");
}
