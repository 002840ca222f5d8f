// The model application and the connection refresh of the main window,
// offscreen, with the later subsystems' steps recorded.
#include "WindowFixture.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "mainwindow/PortDialogs.h"
#include "ui_FormNetSet.h"
#include "ui_PageCT.h"

#include <QDateTime>
#include <QThread>

using ModelApply = WindowTest;

// Each model offers its own set of port types, and a remembered type counts only when the model
// offers it. The ids in the memory are 1 for USB, 2 for COM, 3 for LPT and 4 for ETH. A remembered
// id that is not on offer ends at USB, and the port string in use follows it.
TEST_F(ModelApply, PortTypesByModel) {
    // value(0) turns an empty model list into an empty string instead of reading past its end,
    // which is what the assertion below catches.
    const QString usbOnly = ListModels(ModelCatalog::instance().list(FTNNo_PortType1)).value(0);
    const QString three = ListModels(LocalModelList("ThreePort")).value(0);
    const QString plain = neitherListModel();
    ASSERT_FALSE(usbOnly.isEmpty());
    models({usbOnly, three, plain});
    // Both rows remember a type their model lacks: serial for the model that offers USB alone,
    // parallel for the one without LPT. The third model gets no memory because just its list of
    // types is compared.
    remember(usbOnly, "2", "COM3,9600,n,8,1,n");
    remember(three, "3", "LPT2");
    window->firstApplyDone = true;
    gPortString = printer.portString(); // never opened: the rows below decide before any I/O matters

    pick(usbOnly);
    applyModel();
    EXPECT_EQ(portTypes(), QStringList{"USB"});
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "USB");
    EXPECT_EQ(gPortString.get(), "USB");

    pick(three);
    applyModel();
    EXPECT_EQ(portTypes(), (QStringList{"USB", "COM", "ETH"}));
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "USB"); // LPT is not offered
    EXPECT_EQ(gPortString.get(), gUsbPortString);

    pick(plain);
    applyModel();
    EXPECT_EQ(portTypes(), (QStringList{"USB", "COM", "LPT", "ETH"}));
}

// The first application takes the remembered type and string and spreads the string to three
// places: the port in use, the kept serial string and the device object. A later choice in the
// combo box writes the model's memory at once, with no dialog and no further application.
TEST_F(ModelApply, RememberedPortPerModelAndTheKeptSerialString) {
    const QString a = neitherListModel();
    ASSERT_FALSE(a.isEmpty());
    models({a});
    remember(a, "2", "COM4,19200,n,8,1,c");
    pick(a);
    applyModel(); // the first application: no I/O
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "COM");
    EXPECT_EQ(gPortString.get(), "COM4,19200,n,8,1,c");
    // The remembered string also replaces the kept serial string, so going to another type and
    // back to COM finds COM4 again and not the initial serial string.
    EXPECT_EQ(gComPortString, "COM4,19200,n,8,1,c");
    EXPECT_EQ(gQarnVar->DevPrt->PortString.get(), "COM4,19200,n,8,1,c");
    EXPECT_TRUE(window->uiCT->chkSendAndRead->isChecked());
    EXPECT_EQ(ProtocolGen, 2);

    // Choosing ETH stores its id and the network port now in use at once.
    window->ui->cbbPortType->setCurrentIndex(window->ui->cbbPortType->findText("ETH"));
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPortTypeId"), "4");
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPrtPort"),
              "NET,192.168.0.33");
    EXPECT_EQ(gPortString.get(), "NET,192.168.0.33");
    EXPECT_FALSE(window->uiCT->chkSendAndRead->isChecked());
    // Choosing USB stores the kept USB string as the model's port.
    window->ui->cbbPortType->setCurrentIndex(0);
    // The type list begins with USB, hence index 0.
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPrtPort"), "USB");
}

// With this gOemCo value and portMemoryHeld false, the first application passes over the
// remembered ETH port and stays on USB. The memory counts from the next application on.
TEST_F(ModelApply, EditionThatKeepsTheDefaultPortOnTheFirstApplication) {
    const QString a = neitherListModel();
    models({a});
    remember(a, "4", printer.portString());
    gOemCo = "Zelto_WENDAL";
    window->portMemoryHeld = false;
    pick(a);
    applyModel();
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "USB");
    EXPECT_EQ(gPortString.get(), "USB");
    // Without writing the row again, the second application would find the USB that the first one
    // stored, and the ETH expectations could not hold.
    remember(a, "4", printer.portString()); // the first application stored USB
    applyModel();                           // a later one reads the memory and opens it
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "ETH");
    EXPECT_EQ(gPortString.get(), printer.portString());
    EXPECT_EQ(gPortOpen, 0);
}

// The first application takes the protocol generation from the model list and sends nothing. A
// later one opens the port and asks the printer, whose answers then replace the listed values.
TEST_F(ModelApply, LaterApplicationAsksAVersionQueryPrinter) {
    const QString v = ListModels(VersionQueryModelList()).value(0);
    models({v});
    remember(v, "4", printer.portString());
    pick(v);
    applyModel();
    EXPECT_EQ(ProtocolGen, 1); // from the list
    EXPECT_TRUE(printer.frames().empty());

    printer.setText("printer_version", "V10.2");
    printer.setText("dpi", "300");
    applyModel();
    // The frames reach the simulated printer on their own time, so the test waits for two of them
    // before it reads the list.
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    QStringList words;
    for (const auto& f : printer.frames())
        words << QString::fromLatin1(f.verb + " " + f.word);
    // Comparing the whole list fixes the order, version before resolution, and also rules out
    // further queries.
    EXPECT_EQ(words, (QStringList{"getval printer_version", "getval dpi"}));
    EXPECT_EQ(ProtocolGen, 2);
    EXPECT_EQ(gDpiText, "300");
    EXPECT_EQ(window->DpiValue, 300);
    // 300 dots per inch divided by 25.4 is about 11.8 dots per millimetre, held as the whole
    // number 12.
    EXPECT_EQ(gDotsPerMm, 12);

    // No printer: the open fails with its box and the generation stays; the
    // port-open flag a download left set is cleared all the same.
    rec.boxes.clear();
    printer.setRefuseConnections(true);
    gPortOpen = -1;
    applyModel();
    EXPECT_EQ(ProtocolGen, 2);
    EXPECT_FALSE(rec.boxes.empty());
    EXPECT_EQ(gPortOpen, 0);
}

// The log has to start with the exact run of steps in expected and end with the five in tail.
// Between the two, just the relative places of three steps are fixed, so other steps may be added
// there without touching this test.
TEST_F(ModelApply, OrderOfTheSteps) {
    const QString a = neitherListModel();
    models({a});
    pick(a);
    // Entries logged by the startup and by picking the model would otherwise stand before the
    // first expected step.
    log.clear();
    applyModel();
    const QStringList expected = {
        "DisableSetButton",
        "= ModelNames",
        "= PortTypes",
        "= ProtocolGen",
        "FillReprintAfterErrorCombo",
        "= LastSelPrtName",
        "= CommandLibraryAndPrintModes",
        "FillPaperSensorCombo",
        "FillSensorSelectCombo",
        "rules 1-2",
        "BuildBasicSettings2Page",
        "rules 3-3",
        "= SecondListModel",
        "rules 4-12",
        "rules 13-18",
        "= LayoutTestButtons", // the function-test page lays itself out
        "rules 19-21",
        "FillRibbonAndProtocolLists",
        "= ScreenFileKinds",
    };
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.mid(0, expected.size()), expected);
    const QStringList tail = {"FillMediaPowerUpCombo", "FillHeadCloseCombo", "FillDhcpCombo",
                              "FillCodePageList", "= LayoutMainWindow"};
    EXPECT_EQ(log.mid(log.size() - tail.size()), tail);
    // Serial fields and value lists come first, then the customer codes, then the layout for the
    // model.
    EXPECT_LT(log.indexOf("SerialFieldsAndValueLists"), log.indexOf("= CustomerCodes"));
    EXPECT_LT(log.indexOf("= CustomerCodes"), log.indexOf("ApplyModelLayout"));
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm", "LastSelPrtName"), a);
    EXPECT_EQ(gQarnVar->GetPrtModelName(), a);
    EXPECT_EQ(gFtnModel.get(), a);
}

// NumberCode and NumberName are two comma-separated lists paired by position into "code=name"
// entries. Each #0 in a code stands for one NUL character, which has to survive reading and
// joining.
TEST_F(ModelApply, CustomerCodesKeepTheirNulCharacters) {
    app.write("Number.ini", "[Number]\nNumberCode=#0#0#0#0,AB12\nNumberName=None,Shop\n");
    const QString a = neitherListModel();
    models({a});
    pick(a);
    applyModel();
    // The pointer is fetched once and read again after the second application, so this test relies
    // on the list being refilled in place, not replaced by another object.
    const QStringList* list = gQarnVar->Values.List(TValueLists::CustomerCode);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0), QString(4, QChar(0)) + "=None");
    // Four NULs, the equals sign and "None" make 9 characters. Text cut at the first NUL would be
    // shorter.
    EXPECT_EQ(list->at(0).size(), 9);
    EXPECT_EQ(list->at(1), "AB12=Shop");

    // Two codes against one name cannot be paired. The list ends up empty, with neither a
    // half-filled entry nor the two entries of the previous application left.
    app.write("Number.ini", "[Number]\nNumberCode=1,2\nNumberName=One\n");
    applyModel();
    EXPECT_TRUE(list->isEmpty());
}

// Combobox5Change is called directly, and settled() has to return before the diary is read. The
// port points at the simulated printer and the application counts as a later one, so the
// connection is really tried and the result in the diary depends on it.
TEST_F(ModelApply, EachModelChangeAddsADiaryTriple) {
    const QString a = neitherListModel();
    models({a});
    pick(a);
    window->firstApplyDone = true;
    gPortString = printer.portString();
    remember(a, "4", printer.portString());
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    const QString first = diary("PrtInfo_PrtName", "Get_PrtName_BeforeInfo");
    EXPECT_TRUE(first.startsWith("Dt:"));
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");
    EXPECT_EQ(diary("PrtInfo_OpenPort", "OpenPortRes"), "UnKnown");
    EXPECT_EQ(diary("PrtInfo_OpenPort", "OpenPortPrtPort"), printer.portString());
    // The model name goes under PrinterName, while PrtName in the same section stays empty.
    EXPECT_EQ(diary("PrtInfo", "PrtName"), "");
    EXPECT_EQ(diary("PrtInfo", "PrinterName"), a);
    EXPECT_EQ(window->ui->Combobox5->currentText(), a);
    // A later stamp: the clock has passed the millisecond of the first one.
    const QDateTime firstAt = QDateTime::currentDateTime();
    ASSERT_TRUE(SpinUntil([&] { return QDateTime::currentDateTime() > firstAt; }));
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    // Only a new stamp shows that the second change wrote its own entry, since the result reads
    // "Succ" both times.
    EXPECT_NE(diary("PrtInfo_PrtName", "Get_PrtName_BeforeInfo"), first);
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");

    // A printer that refuses the connection is no success in the diary.
    printer.setRefuseConnections(true);
    rec.boxes.clear();
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    EXPECT_FALSE(rec.boxes.empty()) << "the port's error box";
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Fail");
    printer.setRefuseConnections(false);
    // A failed attempt must not stick: once the printer accepts connections again, the next change
    // overwrites "Fail".
    window->Combobox5Change();
    EXPECT_TRUE(settled());
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");
}

// With LibReady at 0 the refresh leaves the diary untouched, so the key reads back empty, which
// differs from both "Succ" and "Fail".
TEST_F(ModelApply, NoDiaryWithoutAPrinterHandle) {
    gQarnVar->DevPrt->LibReady = 0;
    window->RefreshConnectionInfo();
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "");
}

// Each row applies a remembered port, chooses a type, cancels its dialog and applies again. The
// choice itself already switches the port, so cancelling does not go back to the earlier type. In
// the first row COM9 is applied, choosing LPT puts LPT1 in use and stores id 3, and both survive
// the cancel and the next application. In the last row the type does not change, so the port stays
// COM9.
TEST_F(ModelApply, CancelledPortDialogLeavesTheChosenTypeAndItsPortInUse) {
    const QString a = neitherListModel();
    models({a});
    pick(a);
    const struct {
        const char* typeId; // confirmed before
        const char* port;
        const char* shown;
        const char* chosen; // then chosen, and its dialog cancelled
        const char* inUse;  // the chosen type's kept port
    } cases[] = {
        {"2", "COM9,9600,n,8,1,n", "COM", "LPT", "LPT1"},
        {"2", "COM9,9600,n,8,1,n", "COM", "ETH", "NET,192.168.0.33"},
        {"4", "NET,127.0.0.1,9100", "ETH", "COM", "COM,BAUDRATE_9600"},
        {"4", "NET,127.0.0.1,9100", "ETH", "LPT", "LPT1"},
        {"3", "LPT2", "LPT", "ETH", "NET,192.168.0.33"},
        {"1", "USB", "USB", "COM", "COM,BAUDRATE_9600"},
        {"2", "COM9,9600,n,8,1,n", "COM", "COM", "COM9,9600,n,8,1,n"},
    };
    // The type shown, the port opened and the model's memory say the same.
    auto agree = [&](const char* shown, const char* port, const char* step) {
        EXPECT_EQ(window->ui->cbbPortType->currentText(), shown) << step;
        EXPECT_EQ(gPortString.get(), port) << step;
        EXPECT_EQ(gQarnVar->DevPrt->PortString.get(), port) << step;
        EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPortTypeId"),
                  QString::number(PortTypeIndexOfText(shown)))
            << step;
        EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPrtPort"), port) << step;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " -> " + c.chosen);
        // Applying a row overwrites the kept string of its type. Without this reset, COM9 from the
        // first rows would still be kept when the ETH to COM row expects the initial serial
        // string.
        gComPortString = "COM,BAUDRATE_9600";
        gLptPortString = "LPT1";
        gNetPortString = "NET,192.168.0.33";
        remember(a, c.typeId, c.port);
        window->firstApplyDone = false; // no printer I/O in these rows
        applyModel();
        agree(c.shown, c.port, "applied");
        window->ui->cbbPortType->setCurrentIndex(window->ui->cbbPortType->findText(c.chosen));
        QPoint dialogCentre;
        // The handler stands in for the user. The dialog is shown first because its frame position
        // is meaningful only then, and the centre is copied out for the check after the click.
        rec.onDialog([&](QDialog& d) {
            d.show();
            dialogCentre = d.frameGeometry().center();
            d.reject();
            return int(QDialog::Rejected);
        });
        window->btnPortSetClick();
        // The Manhattan length adds the horizontal and vertical offsets, so 3 pixels across and 1
        // down still pass.
        EXPECT_LE((dialogCentre - window->frameGeometry().center()).manhattanLength(), 4)
            << "centred on the window";
        agree(c.chosen, c.inUse, "cancelled");
        // The application above counts as the first one, so the flag is cleared again to keep the
        // next one from opening the port.
        window->firstApplyDone = false;
        applyModel();
        agree(c.chosen, c.inUse, "applied again");
    }
}

// A serial port is remembered, then the network type is chosen and its dialog never opened. Both
// the choice and the next application have to end on the kept network string, not on COM9.
TEST_F(ModelApply, ChosenTypeWithoutAConfirmedPortOpensThatTypesKeptPort) {
    const QString a = neitherListModel();
    models({a});
    pick(a);
    remember(a, "2", "COM9,9600,n,8,1,n");
    applyModel();
    // ETH chosen, its dialog never opened: the model keeps its serial port
    // string under the network type id.
    window->ui->cbbPortType->setCurrentIndex(window->ui->cbbPortType->findText("ETH"));
    EXPECT_EQ(gPortString.get(), gNetPortString);
    window->firstApplyDone = false;
    applyModel();
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "ETH");
    EXPECT_EQ(gPortString.get(), gNetPortString);
    EXPECT_EQ(gNetPortString, "NET,192.168.0.33") << "the serial string is not taken as a network one";
}

// One catalogue model in the list the program starts with, and the program
// shut down and started again as a user does: the port the user set in the
// network dialog survives switching the type away and back, and a restart.
class PortOverARestart : public WindowTest {
protected:
    // The model chosen asks for its version and is in neither of the lists that cut down the port
    // types, so all four types can be chosen. Its name must also be unchanged by normalization,
    // because restart() compares the combo box text with it.
    void prepare() override {
        for (const QString& m : ListModels(VersionQueryModelList()))
            if (!FtnIsSupportedByModel(FTNNo_PortType1, m) &&
                !ModelOccursIn(m, LocalModelList("ThreePort")) && NormalizeModelName(m, 1) == m) {
                model = m;
                break;
            }
        ASSERT_FALSE(model.isEmpty());
        ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", model));
    }
    // The window goes before the global objects, and its pointer is cleared so that a failed
    // startup does not leave it pointing at a deleted window. The port strings are set back by
    // hand because the test process lives on: a port that was never saved would otherwise still be
    // in memory and look as if it had been restored.
    void restart() {
        delete window;
        window = nullptr;
        FreeGlobalObjects();
        // A new process starts from the initial port strings.
        gPortString = "USB";
        gUsbPortString = "USB";
        gComPortString = "COM,BAUDRATE_9600";
        gLptPortString = "LPT1";
        gNetPortString = "NET,192.168.0.33";
        window = qobject_cast<TfrmSetTool*>(RunStartup(CurrentLifecycle()));
        ASSERT_NE(window, nullptr);
        // A stopped timer cannot fire in the middle of the checks that follow.
        window->startupTimer->stop();
        ASSERT_TRUE(settled());
        ASSERT_EQ(window->ui->Combobox5->currentText(), model);
    }
    // findText gives -1 for a missing type, and setting that index would clear the selection. The
    // assertion leaves just this helper, not the calling test, which then goes on to its own
    // checks.
    void choose(const char* type) {
        const int at = window->ui->cbbPortType->findText(type);
        ASSERT_GE(at, 0) << type;
        window->ui->cbbPortType->setCurrentIndex(at);
    }
    // The type shown, the port opened and the model's memory say the same.
    void agree(const QString& type, const QString& port) {
        EXPECT_EQ(window->ui->cbbPortType->currentText(), type);
        EXPECT_EQ(gPortString.get(), port);
        EXPECT_EQ(gQarnVar->DevPrt->PortString.get(), port);
        EXPECT_EQ(stored("_LastPortTypeId"), QString::number(PortTypeIndexOfText(type)));
        EXPECT_EQ(stored("_LastPrtPort"), port);
    }
    // The key is the model name followed by the suffix, so each model has its own type id and
    // port.
    QString stored(const char* suffix) {
        return IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", model + suffix);
    }
    QString model;
};

// The address is entered once through the dialog. Every row then switches types, restarts, checks
// what came back and returns to ETH, which is also the state the next row starts from.
TEST_F(PortOverARestart, EnteredAddressIsKeptAndTheStoredPortIsThePortInUse) {
    const QString entered = printer.portString();
    choose("ETH");
    rec.onDialog([&](QDialog& d) {
        auto* net = qobject_cast<TfrmNetSet*>(&d);
        if (!net) return int(QDialog::Rejected);
        // FormShow fills the fields from the stored port, so it has to run before the test types
        // into them or the entries would be overwritten.
        net->FormShow();
        const QStringList octets = entered.section(',', 1, 1).split('.');
        QLineEdit* edits[] = {net->ui->txtIP1, net->ui->txtIP2, net->ui->txtIP3, net->ui->txtIP4};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(octets[i]);
        net->ui->edtSubnetMask->setText(entered.section(',', 2));
        // The click runs the dialog's own confirmation, and result() hands its outcome back as if
        // the dialog had been run normally.
        net->ui->btnIPOK->click();
        return net->result();
    });
    window->btnPortSetClick();
    agree("ETH", entered);

    // A null port stands for the address entered, which is known only at run time.
    const struct {
        QStringList choices; // after the address was entered, before the restart
        const char* shown;   // after the restart
        const char* port;
    } cases[] = {
        {{"USB", "ETH"}, "ETH", nullptr}, {{"COM", "LPT", "ETH"}, "ETH", nullptr},
        {{"USB"}, "USB", "USB"},          {{"COM"}, "COM", "COM,BAUDRATE_9600"},
        {{"LPT"}, "LPT", "LPT1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choices.join(" then ").toStdString());
        for (const QString& type : c.choices) {
            choose(type.toLatin1().constData());
            // ETH must give the address entered and not the initial network string. The other
            // types are compared with the string currently kept for them.
            agree(type, type == "ETH" ? entered : KeptPortString(PortTypeIndexOfText(type)));
        }
        restart();
        const QString port = c.port ? QString(c.port) : entered;
        agree(c.shown, port);
        // Back on the network type: the address entered, in use and in its dialog.
        choose("ETH");
        agree("ETH", entered);
        // The model key is set before FormShow, which fills the fields checked below.
        frmNetSet->SetModelKey(model);
        frmNetSet->FormShow();
        const Ui::TfrmNetSet& u = *frmNetSet->ui;
        // Octets joined by dots, a comma and the last field rebuild the port string without its
        // leading "NET,".
        EXPECT_EQ(
            QStringList({u.txtIP1->text(), u.txtIP2->text(), u.txtIP3->text(), u.txtIP4->text()}).join('.') +
                "," + u.edtSubnetMask->text(),
            entered.section(',', 1));
    }

    // The restarted program reaches the printer at that address.
    printer.setText("printer_version", "V10.2");
    // Frames from earlier connections are dropped, so the version query found below must come from
    // this application.
    printer.clearFrames();
    // The restart made the next application a first one, which would not talk to the printer.
    window->firstApplyDone = true;
    applyModel();
    EXPECT_TRUE(printer.waitForFrame([](const sim::Frame& f) { return f.word == "printer_version"; }, 20000));
    EXPECT_TRUE(rec.boxes.empty());
}
