#pragma once
// The program started offscreen from a fixture program folder with the shipped
// language files, three catalogue models whose remembered port is a printer
// simulator, and the language changed as the user changes it.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlGlobal.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "startup/uAppCreateF.h"

#include "ui_PageSystem.h"
#include "ui_frm_SetTool.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

class LanguageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        savedArgs = gCommandLineArgs;
        gCommandLineArgs = {"lablyn", "-EN"};
        gNotFactory = 1;
        gDebugAsked = gDebugAnswer = false;
        const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
        for (const QString& f : data.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(f), app.file(f)));
        // Three catalogue models, not in sorted order.
        models = ListModels(LocalModelList("SerialLess")).mid(0, 3);
        ASSERT_EQ(models.size(), 3);
        ASSERT_TRUE(
            IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", models.join(',')));
        SetAppFolderOverride(app.path());
        SetMarkerRoot(markers.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
    }
    void TearDown() override {
        SetScreenAreaOverride({});
        delete window;
        printer.stop();
        gPortString = "USB";
        gOemCo.clear();
        if (gGlobalVar) FreeGlobalObjects();
        if (gPrinterHandle.load()) PrtLibDestroy();
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        gCommandLineArgs = savedArgs;
        QApplication::setApplicationDisplayName({});
    }
    void start() {
        window = qobject_cast<TfrmSetTool*>(RunStartup(CurrentLifecycle()));
        ASSERT_NE(window, nullptr);
        window->startupTimer->stop();
        // The start-up's own model job asks the port the model had before the
        // simulator was set below; it ends (and tells of that port) first.
        rec.allowAll();
        ASSERT_TRUE(settled());
        rec.allowAll(false);
        rec.boxes.clear();
        // Every later model application opens the port: the models' remembered
        // port is the simulator.
        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
        for (const QString& m : models) {
            gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", m + "_LastPortTypeId", "4");
            gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", m + "_LastPrtPort", printer.portString());
        }
    }
    // No job holds the port and no model change is under way (bounded, on events).
    bool settled(int timeoutMs = 30000) {
        return SpinUntil([this] { return !PortHolder::instance().held() && !window->ModelChangeRunning(); },
                         timeoutMs);
    }
    // The user picks a model.
    void pickModel(int index) {
        window->ui->Combobox5->setCurrentIndex(index);
        window->Combobox5Change();
        EXPECT_TRUE(settled());
    }
    QComboBox* langCombo() { return window->uiSystem->cbbLanguageList; }
    void choose(const QString& id) {
        const int i = window->langIdList.indexOf(id);
        ASSERT_GE(i, 0) << id.toStdString();
        langCombo()->setCurrentIndex(i);
        window->cbbLanguageListChange();
        EXPECT_TRUE(settled());
    }

    TempDir app, markers, local;
    RecordingNotifier rec;
    TfrmSetTool* window = nullptr;
    QStringList savedArgs;
    QStringList models;
    sim::PrinterSim printer{sim::kBare};
};
