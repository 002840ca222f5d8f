#pragma once
// A program folder of our own, optionally with a command library in PrtDll/.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/CommandsDll.h"
#include "app/DebugLog.h"
#include "app/mdlGlobal.h"
#include "app/mdlGlobalVar.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class CmdlibTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppFolderOverride(app.path());
        SetMarkerRoot(markers.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        app.write("Option.ini", "[Option]\r\nToolType=Zelto\r\nOemCo=Zelto_QARN\r\n");
        gNumericModePermitted = 0;
    }
    void TearDown() override {
        FreeGlobalVar();
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        gNumericModePermitted = 0;
    }
    // Copies a built plug-in into PrtDll/ under the library's file name.
    void installPlugin(const QString& built, const QByteArray& ini = {}) {
        ASSERT_TRUE(QDir().mkpath(app.path() + "PrtDll"));
        ASSERT_TRUE(QFile::copy(built, app.path() + kCmdsDllFile)) << built.toStdString();
        if (!ini.isEmpty()) app.write("PrtDll/Cendrix.ini", ini);
    }
    TempDir app, markers, local;
    RecordingNotifier rec;
};
