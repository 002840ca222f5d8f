// The model application and the connection refresh of the main window,
// offscreen, with the later subsystems' steps recorded.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/DebugLog.h"
#include "app/IniFile.h"
#include "app/mdlGlobal.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "app/uAppCreateF.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "mainwindow/ModelApplySteps.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/ProtocolGeneration.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "ui_PageCT.h"
#include "ui_frm_SetTool.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct RecordingSteps : TModelApplySteps {
    QStringList* log;
    explicit RecordingSteps(QStringList* l) : log(l) {}
    void Run(const QString& step) override { *log << step; }
    void ControlRules(int first, int last) override {
        *log << QStringLiteral("rules %1-%2").arg(first).arg(last);
    }
    void LoadDefaultSettings(const QString& d) override { *log << "LoadDefaultSettings " + d; }
    void Passed(const QString& step) override { *log << "= " + step; }
    void SetFirmwareHint(const QString& t) override { *log << "hint " + t; }
    void AppendFirmwareHint(const QString& t) override { *log << "hint+ " + t; }
};

class ModelApply : public ::testing::Test {
protected:
    void SetUp() override {
        savedArgs = gCommandLineArgs;
        gCommandLineArgs = {"lablyn"};
        gNotFactory = 1;
        gDebugAsked = gDebugAnswer = false;
        gFirstModelChangeDone = false;
        ProtocolGen = 0;
        const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
        for (const QString& f : data.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(f), app.file(f)));
        SetAppFolderOverride(app.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        SetModelApplySteps(std::make_unique<RecordingSteps>(&log));
        rec.allowAll();
        QWidget* w = RunStartup(CurrentLifecycle());
        window = qobject_cast<TfrmSetTool*>(w);
        ASSERT_NE(window, nullptr);
        window->startupTimer->stop();
        // The language application of the start-up applied the first model;
        // these cases start from a window that has applied none.
        window->firstApplyDone = false;
        gFirstModelChangeDone = false;
        QFile::remove(gQarnVar->PrtInfoPath);
        log.clear();
        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
    }
    void TearDown() override {
        delete window;
        if (gGlobalVar) FreeGlobalObjects();
        SetModelApplySteps(nullptr);
        ClearCmdWordReplacements();
        if (gPrinterHandle.load()) PrtLibDestroy();
        printer.stop();
        gPortString = "USB";
        gUsbPortString = "USB";
        gComPortString = "COM,BAUDRATE_9600";
        gNetPortString = "NET,192.168.0.33";
        gOemCo.clear();
        ProtocolGen = 0;
        gFirstModelChangeDone = false;
        SetAppFolderOverride({});
        qunsetenv("LOCALAPPDATA");
        gCommandLineArgs = savedArgs;
    }
    // Puts these models into the model combo, without applying any.
    void models(const QStringList& names) {
        window->ui->Combobox5->clear();
        window->ui->Combobox5->addItems(names);
    }
    void pick(const QString& name) {
        window->ui->Combobox5->setCurrentIndex(window->ui->Combobox5->findText(name));
    }
    QStringList portTypes() {
        QStringList t;
        for (int i = 0; i < window->ui->cbbPortType->count(); ++i)
            t << window->ui->cbbPortType->itemText(i);
        return t;
    }
    void remember(const QString& model, const QString& id, const QString& port) {
        gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", model + "_LastPortTypeId", id);
        gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", model + "_LastPrtPort", port);
    }
    QString diary(const char* section, const char* key) {
        return IniFile::read(gQarnVar->PrtInfoPath, section, key);
    }

    TempDir app, local;
    RecordingNotifier rec;
    QStringList log;
    TfrmSetTool* window = nullptr;
    QStringList savedArgs;
    sim::PrinterSim printer;
};

QString neitherListModel() {
    for (const QString& m : ListModels(LocalModelList("SecondPage")))
        if (!InBinaryParamList(m) && !InVersionQueryList(m) && !FtnIsSupportedByModel(FTNNo_PortType1, m) &&
            !ModelOccursIn(m, LocalModelList("ThreePort")) && NormalizeModelName(m, 1) == m)
            return m;
    return {};
}

} // namespace

TEST_F(ModelApply, PortTypesByModel) {
    const QString usbOnly = ListModels(ModelCatalog::instance().list(FTNNo_PortType1)).value(0);
    const QString three = ListModels(LocalModelList("ThreePort")).value(0);
    const QString plain = neitherListModel();
    ASSERT_FALSE(usbOnly.isEmpty());
    models({usbOnly, three, plain});
    remember(usbOnly, "2", "COM3,9600,n,8,1,n");
    remember(three, "3", "LPT2");
    window->firstApplyDone = true;
    gPortString = printer.portString(); // never opened: the rows below decide before any I/O matters

    pick(usbOnly);
    window->ApplySelectedModel();
    EXPECT_EQ(portTypes(), QStringList{"USB"});
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "USB");
    EXPECT_EQ(gPortString.get(), "USB");

    pick(three);
    window->ApplySelectedModel();
    EXPECT_EQ(portTypes(), (QStringList{"USB", "COM", "ETH"}));
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "USB"); // LPT is not offered
    EXPECT_EQ(gPortString.get(), gUsbPortString);

    pick(plain);
    window->ApplySelectedModel();
    EXPECT_EQ(portTypes(), (QStringList{"USB", "COM", "LPT", "ETH"}));
}

TEST_F(ModelApply, RememberedPortPerModelAndTheKeptSerialString) {
    const QString a = neitherListModel();
    ASSERT_FALSE(a.isEmpty());
    models({a});
    remember(a, "2", "COM4,19200,n,8,1,c");
    pick(a);
    window->ApplySelectedModel(); // the first application: no I/O
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "COM");
    EXPECT_EQ(gPortString.get(), "COM4,19200,n,8,1,c");
    EXPECT_EQ(gComPortString, "COM4,19200,n,8,1,c");
    EXPECT_EQ(gQarnVar->DevPrt->PortString.get(), "COM4,19200,n,8,1,c");
    EXPECT_TRUE(window->uiCT->chkSendAndRead->isChecked());
    EXPECT_EQ(ProtocolGen, 2);

    // Choosing ETH stores its id at once; the port key waits for the dialog.
    window->ui->cbbPortType->setCurrentIndex(window->ui->cbbPortType->findText("ETH"));
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPortTypeId"), "4");
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPrtPort"),
              "COM4,19200,n,8,1,c");
    EXPECT_EQ(gPortString.get(), "NET,192.168.0.33");
    EXPECT_FALSE(window->uiCT->chkSendAndRead->isChecked());
    // Choosing USB stores the kept USB string as the model's port.
    window->ui->cbbPortType->setCurrentIndex(0);
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm_LastPrtPort", a + "_LastPrtPort"), "USB");
}

TEST_F(ModelApply, EditionThatKeepsTheDefaultPortOnTheFirstApplication) {
    const QString a = neitherListModel();
    models({a});
    remember(a, "4", printer.portString());
    gOemCo = "Zelto_WENDAL";
    window->portMemoryHeld = false;
    pick(a);
    window->ApplySelectedModel();
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "USB");
    EXPECT_EQ(gPortString.get(), "USB");
    remember(a, "4", printer.portString()); // the first application stored USB
    window->ApplySelectedModel();           // a later one reads the memory and opens it
    EXPECT_EQ(window->ui->cbbPortType->currentText(), "ETH");
    EXPECT_EQ(gPortString.get(), printer.portString());
    EXPECT_EQ(gPortOpen, 0);
}

TEST_F(ModelApply, LaterApplicationAsksAVersionQueryPrinter) {
    const QString v = ListModels(VersionQueryModelList()).value(0);
    models({v});
    remember(v, "4", printer.portString());
    pick(v);
    window->ApplySelectedModel();
    EXPECT_EQ(ProtocolGen, 1); // from the list
    EXPECT_TRUE(printer.frames().empty());

    printer.setText("printer_version", "V10.2");
    printer.setText("dpi", "300");
    window->ApplySelectedModel();
    ASSERT_TRUE(printer.waitForFrames(2, 3000));
    QStringList words;
    for (const auto& f : printer.frames())
        words << QString::fromLatin1(f.verb + " " + f.word);
    EXPECT_EQ(words, (QStringList{"getval printer_version", "getval dpi"}));
    EXPECT_EQ(ProtocolGen, 2);
    EXPECT_EQ(gDpiText, "300");
    EXPECT_EQ(window->DpiValue, 300);
    EXPECT_EQ(gDotsPerMm, 12);

    // No printer: the open fails with its box and the generation stays.
    rec.boxes.clear();
    printer.setRefuseConnections(true);
    window->ApplySelectedModel();
    EXPECT_EQ(ProtocolGen, 2);
    EXPECT_FALSE(rec.boxes.empty());
}

TEST_F(ModelApply, OrderOfTheSteps) {
    const QString a = neitherListModel();
    models({a});
    pick(a);
    log.clear();
    window->ApplySelectedModel();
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
        "LayoutTestButtons",
        "rules 19-21",
        "FillRibbonAndProtocolLists",
        "= ScreenFileKinds",
    };
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.mid(0, expected.size()), expected);
    const QStringList tail = {"FillMediaPowerUpCombo", "FillHeadCloseCombo", "FillDhcpCombo",
                              "FillCodePageList", "= LayoutMainWindow"};
    EXPECT_EQ(log.mid(log.size() - tail.size()), tail);
    EXPECT_LT(log.indexOf("SerialFieldsAndValueLists"), log.indexOf("= CustomerCodes"));
    EXPECT_LT(log.indexOf("= CustomerCodes"), log.indexOf("ApplyModelLayout"));
    EXPECT_EQ(IniFile::read(gQarnVar->SysPmPath, "SysPm", "LastSelPrtName"), a);
    EXPECT_EQ(gQarnVar->GetPrtModelName(), a);
    EXPECT_EQ(gFtnModel.get(), a);
}

TEST_F(ModelApply, CustomerCodesKeepTheirNulCharacters) {
    app.write("Number.ini", "[Number]\nNumberCode=#0#0#0#0,AB12\nNumberName=None,Shop\n");
    const QString a = neitherListModel();
    models({a});
    pick(a);
    window->ApplySelectedModel();
    const QStringList* list = gQarnVar->Values.List(TValueLists::CustomerCode);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0), QString(4, QChar(0)) + "=None");
    EXPECT_EQ(list->at(0).size(), 9);
    EXPECT_EQ(list->at(1), "AB12=Shop");

    app.write("Number.ini", "[Number]\nNumberCode=1,2\nNumberName=One\n");
    window->ApplySelectedModel();
    EXPECT_TRUE(list->isEmpty());
}

TEST_F(ModelApply, EachModelChangeAddsADiaryTriple) {
    const QString a = neitherListModel();
    models({a});
    pick(a);
    window->firstApplyDone = true;
    gPortString = printer.portString();
    remember(a, "4", printer.portString());
    window->Combobox5Change();
    const QString first = diary("PrtInfo_PrtName", "Get_PrtName_BeforeInfo");
    EXPECT_TRUE(first.startsWith("Dt:"));
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");
    EXPECT_EQ(diary("PrtInfo_OpenPort", "OpenPortRes"), "UnKnown");
    EXPECT_EQ(diary("PrtInfo_OpenPort", "OpenPortPrtPort"), printer.portString());
    EXPECT_EQ(diary("PrtInfo", "PrtName"), "");
    EXPECT_EQ(diary("PrtInfo", "PrinterName"), a);
    EXPECT_EQ(window->ui->Combobox5->currentText(), a);
    QThread::msleep(5);
    window->Combobox5Change();
    EXPECT_NE(diary("PrtInfo_PrtName", "Get_PrtName_BeforeInfo"), first);
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "Succ");
}

TEST_F(ModelApply, NoDiaryWithoutAPrinterHandle) {
    gQarnVar->DevPrt->LibReady = 0;
    window->RefreshConnectionInfo();
    EXPECT_EQ(diary("PrtInfo_PrtName", "Get_PrtName_Res"), "");
}
