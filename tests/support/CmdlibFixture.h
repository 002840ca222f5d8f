/*
 * Gives each test a throwaway program folder, marker folder and LOCALAPPDATA, and takes them away
 * again afterwards. The fixture creates no program state itself: a test that wants the library
 * calls installPlugin first and then creates the state, as CmdlibPortTest::load does. The free
 * function below takes a TGlobalVar and checks what its wrappers report when no library answers.
 */
#pragma once
// A program folder of our own, optionally with a command library in PrtDll/.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/CommandsDll.h"
#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"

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
        // The program's state goes first, while the folder overrides and LOCALAPPDATA still point
        // at this test's folders.
        FreeGlobalVar();
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        gNumericModePermitted = 0;
    }
    // Copies a built plug-in into PrtDll/ under the library's file name.
    void installPlugin(const QString& built, const QByteArray& ini = {}) {
        // A failed ASSERT leaves only this helper, so the calling test carries on unless it checks
        // for the failure itself.
        ASSERT_TRUE(QDir().mkpath(app.path() + "PrtDll"));
        // QFile::copy does not overwrite, so a second install in the same test fails here.
        ASSERT_TRUE(QFile::copy(built, app.path() + kCmdsDllFile)) << built.toStdString();
        if (!ini.isEmpty()) app.write("PrtDll/Cendrix.ini", ini);
    }
    TempDir app, markers, local;
    // Declared after the folders, so it is destroyed before them and after TearDown: a box shown
    // during TearDown is still recorded.
    RecordingNotifier rec;
};

// Calls every wrapper with outputs preset to junk; checks the cleared values.
inline void expectAllWrappersCleared(TGlobalVar& g) {
    uint8_t granted = 7;
    QString text = "junk";
    EXPECT_EQ(g.QueryPermissionByNo(kPermNumericMode, granted, text), 0);
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(g.GetPermissionByNo(kPermFirmwareCheck), 0);

    uint8_t changed = 9;
    QString name = "junk";
    EXPECT_EQ(g.TransformPrtName("SIM-200", changed, name), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(name.isEmpty());

    QString o1 = "a", o2 = "b", o3 = "c", o4 = "d", o5 = "e";
    EXPECT_EQ(g.GetPrtFirmwareLastOutputInfo("http://127.0.0.1:9/", "SIM", o1, o2, o3, o4, o5), 0);
    for (const QString* o : {&o1, &o2, &o3, &o4, &o5})
        EXPECT_TRUE(o->isEmpty());

    EXPECT_EQ(g.GetAppIsReady(), 0);
    EXPECT_EQ(g.CmdsIsPortOpen(), 0);
    int32_t code = 77; // the result cells are preset also without the library
    EXPECT_EQ(g.CmdsOpenPort(&code), 0);
    EXPECT_EQ(code, kCdxOpenNone);
    code = 77;
    EXPECT_EQ(g.CmdsClosePort(&code), 0);
    EXPECT_EQ(code, kCdxCloseNone);
    uint8_t buf[9] = {1, 2, 3};
    int32_t got = 5;
    EXPECT_EQ(g.CmdsWriteData(buf, 3), 0);
    EXPECT_EQ(g.CmdsReadData(buf, 9, &got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(g.GetHexadecimalStrNum("1b 1c"), 0);
    // Writing the two bytes of "1b 1c" would put 0x1B in buf[0]; the 1 set above shows that
    // neither this call nor the read wrote there.
    g.HexadecimalStrToBytes("1b 1c", 2, buf, 9);
    EXPECT_EQ(buf[0], 1); // untouched
    QString bytesText = "junk";
    g.BytesToStrByCharUntilZero(buf, 0, 3, bytesText);
    EXPECT_TRUE(bytesText.isEmpty());

    QString dlText = "junk";
    int32_t dlNumber = 4;
    QByteArray id = "junk";
    EXPECT_EQ(g.FontLibDownload("/nonexistent.bin", dlText, dlNumber, id), 0);
    EXPECT_TRUE(dlText.isEmpty());
    EXPECT_EQ(dlNumber, 0);
    EXPECT_TRUE(id.isEmpty());
    EXPECT_EQ(g.FontLibDownloadStop("x"), 0);

    // Calls without an answer must simply do nothing.
    g.SetPrinterDefName("SIM-200");
    g.SetPrinterBasName("SIM-200");
    g.RegIoIsPortOpen(nullptr);
    g.RegCommunicationED(nullptr);
    // SetUp left the value at 0, so this checks that asking for the permission does not raise it
    // when nothing grants it.
    InitNumericModePermission();
    EXPECT_EQ(gNumericModePermitted, 0);
}
