// The command-library binding: absent library, a library with one entry only,
// the recording test library and the real plug-in.
#include "CmdlibFixture.h"

#include <gtest/gtest.h>

namespace {

// Calls every wrapper with outputs preset to junk; checks the cleared values.
void expectAllWrappersCleared(TGlobalVar& g) {
    uint8_t granted = 7;
    QString text = "junk";
    EXPECT_EQ(g.QueryPermissionByNo(kPermNumericMode, granted, text), 0);
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(g.GetPermissionByNo(kPermFirmwareCheck), 0);

    // Non-zero and non-empty presets tell an output that was cleared from one that was never
    // written.
    uint8_t changed = 9;
    QString name = "junk";
    EXPECT_EQ(g.TransformPrtName("SIM-200", changed, name), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(name.isEmpty());

    QString o1 = "a", o2 = "b", o3 = "c", o4 = "d", o5 = "e";
    EXPECT_EQ(g.GetPrtFirmwareLastOutputInfo("http://127.0.0.1:9/", "SIM", o1, o2, o3, o4, o5), 0);
    for (const QString* o : {&o1, &o2, &o3, &o4, &o5}) EXPECT_TRUE(o->isEmpty());

    EXPECT_EQ(g.GetAppIsReady(), 0);
    EXPECT_EQ(g.CmdsIsPortOpen(), 0);
    int32_t code = 0;
    EXPECT_EQ(g.CmdsOpenPort(&code), 0);
    EXPECT_EQ(g.CmdsClosePort(&code), 0);
    uint8_t buf[9] = {1, 2, 3};
    // The count starts at 5, so the zero below shows that a failed read still reports no bytes.
    int32_t got = 5;
    EXPECT_EQ(g.CmdsWriteData(buf, 3), 0);
    EXPECT_EQ(g.CmdsReadData(buf, 9, &got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(g.GetHexadecimalStrNum("1b 1c"), 0);
    g.HexadecimalStrToBytes("1b 1c", 2, buf, 9);
    // Byte buffers are not cleared as the texts are. The first byte keeps its 1, so neither the
    // read nor the conversion has written there.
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
    // This call takes no object, unlike the wrappers above, so the result is checked in the global
    // variable that SetUp set to 0.
    InitNumericModePermission();
    EXPECT_EQ(gNumericModePermitted, 0);
}

} // namespace

TEST_F(CmdlibTest, WithoutPrtDllEveryWrapperYieldsItsClearedValues) {
    CreateGlobalVar(true, false);
    ASSERT_NE(gGlobalVar, nullptr);
    EXPECT_EQ(gGlobalVar->CmdsDllPath, app.path() + "PrtDll/Cendrix.so");
    ASSERT_NE(gGlobalVar->CmdsDll, nullptr);
    // The binding object exists even without a library, and only its module is null. That lets the
    // wrappers be called without checking for the library first.
    EXPECT_EQ(gGlobalVar->CmdsDll->Module, nullptr);
    EXPECT_EQ(gGlobalVar->AppIsReady, 0);
    expectAllWrappersCleared(*gGlobalVar);
    // Freed here so that the check for message boxes also covers the release. TearDown calls it
    // again, so a second call must be harmless.
    FreeGlobalVar();
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(CmdlibTest, ANonLibraryFileInPrtDllIsIgnored) {
    ASSERT_TRUE(QDir().mkpath(app.path() + "PrtDll"));
    // The file is found under the library's name but cannot be loaded, which must end in the same
    // state as having no file.
    app.write("PrtDll/Cendrix.so", "not a library");
    CreateGlobalVar(true, false);
    EXPECT_EQ(gGlobalVar->CmdsDll->Module, nullptr);
    expectAllWrappersCleared(*gGlobalVar);
}

// Positions count from 0, so 37 is the last of the 38 entries. Inserting or moving a name shifts
// the positions checked here.
TEST(CmdlibNames, ThirtyEightEntriesInBindingOrder) {
    ASSERT_EQ(CmdsEntryCount(), 38);
    const char* const* n = CmdsEntryNames();
    EXPECT_STREQ(n[0], "CmdsInit");
    EXPECT_STREQ(n[18], "Cmds_GetPermissionByNo");
    EXPECT_STREQ(n[19], "Cmds_RegIoIsPortOpen");
    EXPECT_STREQ(n[37], "Cmds_RegCommunicationED");
}
