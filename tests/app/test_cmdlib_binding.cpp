// The command-library binding: absent library, a library with one entry only,
// the recording test library and the real plug-in.
#include "CmdlibFixture.h"

#include <gtest/gtest.h>

// With no library the CmdsDll object still exists and only its Module is null, so callers can use
// the wrappers without checking first. No message box may appear.
TEST_F(CmdlibTest, WithoutPrtDllEveryWrapperYieldsItsClearedValues) {
    CreateGlobalVar(true, false);
    ASSERT_NE(gGlobalVar, nullptr);
    EXPECT_EQ(gGlobalVar->CmdsDllPath, app.path() + "PrtDll/Cendrix.so");
    ASSERT_NE(gGlobalVar->CmdsDll, nullptr);
    EXPECT_EQ(gGlobalVar->CmdsDll->Module, nullptr);
    EXPECT_EQ(gGlobalVar->AppIsReady, 0);
    expectAllWrappersCleared(*gGlobalVar);
    FreeGlobalVar();
    EXPECT_TRUE(rec.boxes.empty());
}

// A file that cannot be loaded must leave the same state as no file.
TEST_F(CmdlibTest, ANonLibraryFileInPrtDllIsIgnored) {
    ASSERT_TRUE(QDir().mkpath(app.path() + "PrtDll"));
    app.write("PrtDll/Cendrix.so", "not a library");
    CreateGlobalVar(true, false);
    EXPECT_EQ(gGlobalVar->CmdsDll->Module, nullptr);
    expectAllWrappersCleared(*gGlobalVar);
}

// Names are checked at both ends and around the middle, so an entry added or moved between them
// shifts a later index and fails here.
TEST(CmdlibNames, ThirtyEightEntriesInBindingOrder) {
    ASSERT_EQ(CmdsEntryCount(), 38);
    const char* const* n = CmdsEntryNames();
    EXPECT_STREQ(n[0], "CmdsInit");
    EXPECT_STREQ(n[18], "Cmds_GetPermissionByNo");
    EXPECT_STREQ(n[19], "Cmds_RegIoIsPortOpen");
    EXPECT_STREQ(n[37], "Cmds_RegCommunicationED");
}
