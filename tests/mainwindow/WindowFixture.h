#pragma once
// The main window started offscreen against a fixture program folder (the
// shipped data files), the later subsystems' steps recorded, and a printer
// simulator on loopback. prepare() runs before the window starts.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlGlobal.h"
#include "mainwindow/ModelApplySteps.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "startup/uAppCreateF.h"
#include "ui_frm_SetTool.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// A model of the second page's list in neither generation list, with one port
// list of its own and no name mapping: its application touches no printer.
inline QString neitherListModel() {
    for (const QString& m : ListModels(LocalModelList("SecondPage")))
        if (!InBinaryParamList(m) && !InVersionQueryList(m) && !FtnIsSupportedByModel(FTNNo_PortType1, m) &&
            !ModelOccursIn(m, LocalModelList("ThreePort")) && NormalizeModelName(m, 1) == m)
            return m;
    return {};
}

// The first catalogue model, by name, that fits pred, keeps the port it is given
// (no port rule, no name mapping) and asks the printer nothing when chosen.
inline QString PlainModelWhere(const std::function<bool(const QString&)>& pred) {
    QStringList all;
    for (const ModelCatalog::List& l : ModelCatalog::instance().lists())
        all << ListModels(l.text);
    all.removeDuplicates();
    all.sort();
    for (const QString& m : all)
        if (!FtnIsSupportedByModel(FTNNo_PortType1, m) && !ModelOccursIn(m, LocalModelList("ThreePort")) &&
            NormalizeModelName(m, 1) == m && !InBinaryParamList(m) && !InVersionQueryList(m) && pred(m))
            return m;
    return {};
}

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

class WindowTest : public ::testing::Test {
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
        SetMarkerRoot(markers.path()); // debug logs stay in the fixture
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        SetModelApplySteps(std::make_unique<RecordingSteps>(&log));
        rec.allowAll();
        prepare();
        if (HasFatalFailure()) return;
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
        gLptPortString = "LPT1";
        gNetPortString = "NET,192.168.0.33";
        gOemCo.clear();
        ProtocolGen = 0;
        gFirstModelChangeDone = false;
        gDebugAsked = gDebugAnswer = false;
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        gCommandLineArgs = savedArgs;
    }
    virtual void prepare() {}

    // Puts these models into the model combo, without applying any.
    void models(const QStringList& names) {
        window->ui->Combobox5->clear();
        window->ui->Combobox5->addItems(names);
    }
    // True once no job holds the port and no model change is under way: the
    // jobs' values are applied and their boxes shown (bounded, on events).
    bool settled(int timeoutMs = 30000) {
        return SpinUntil([this] { return !PortHolder::instance().held() && !window->ModelChangeRunning(); },
                         timeoutMs);
    }
    // The chosen model applied, its printer query (if any) answered.
    void applyModel() {
        window->ApplySelectedModel();
        ASSERT_TRUE(settled());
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

    TempDir app, markers, local;
    RecordingNotifier rec;
    QStringList log;
    TfrmSetTool* window = nullptr;
    QStringList savedArgs;
    sim::PrinterSim printer{sim::kBare};
};
