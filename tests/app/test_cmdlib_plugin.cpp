// The binding against the recording test library, the CmdsInit-only library
// and the real plug-in (switches, names, hex helpers, port entries, release
// service over loopback HTTP).
#include "JobScope.h"
#include "CmdlibFixture.h"
#include "EventWait.h"
#include "HttpStub.h"
#include "WindowExchanges.h"

#include "catalog/mdlFtnTable.h"
#include "printer/CmdsIoCallbacks.h"
#include "printer/TConstVar.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The recording library writes each call it gets as a line into the file named by CDX_TEST_LOG.
// Tests clear that file, act, and compare the lines with the expected list, which checks arguments
// and order together.
class PluginTest : public CmdlibTest {
protected:
    void SetUp() override {
        CmdlibTest::SetUp();
        // Set before a test loads the library, so that the calls made while loading are recorded
        // as well.
        qputenv("CDX_TEST_LOG", QFile::encodeName(logDir.file("calls.log")));
    }
    void TearDown() override {
        // The variable stays set until the base class has finished its own tear-down.
        CmdlibTest::TearDown();
        qunsetenv("CDX_TEST_LOG");
    }
    QStringList calls() const {
        QStringList l = QString::fromUtf8(logDir.read("calls.log")).split('\n');
        // The line break after the last call would otherwise leave an empty item and spoil every
        // comparison.
        l.removeAll(QString());
        return l;
    }
    void clearCalls() { logDir.write("calls.log", {}); }
    TempDir logDir;
};

// Read once for all tests. If the file cannot be opened, the text "missing" takes its place and
// gives the library no switches.
const QByteArray kShippedIni = [] {
    QFile f(CDX_SOURCE_INI);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}();

} // namespace

TEST_F(PluginTest, StartUpCallsInOrderAndUnInitLast) {
    installPlugin(CDX_RECORDING_PLUGIN);
    CreateGlobalVar(true, false);
    ASSERT_NE(gGlobalVar->CmdsDll->Module, nullptr);
    // The expected log name carries today's date as eight digits, as in logfile20240501.log.
    const QString logName = "logfile" + QDate::currentDate().toString("yyyyMMdd") + ".log";
    // The text after a colon is the argument the library received. The readiness query comes last,
    // and its result is what AppIsReady holds.
    EXPECT_EQ(calls(),
              QStringList({"CmdsInit", "Cmds_SetIsDebug:0",
                           "Cmds_SetBaseDbgPath:", "Cmds_SetLogFile:" + logName, "Cmds_SetToolType:Zelto",
                           "Cmds_SetOemCo:Zelto_QARN", "Cmds_TrySetAppToReady", "Cmds_GetAppIsReady"}));
    EXPECT_EQ(gGlobalVar->AppIsReady, 1);

    clearCalls();
    RegisterIoCallbacks();
    // Cmds_RegCommunicationED is the last name in the entry table but the first one called here:
    // the calling order is separate from the table order.
    EXPECT_EQ(calls(), QStringList({"Cmds_RegCommunicationED", "Cmds_RegIoIsPortOpen", "Cmds_RegIoOpenPort",
                                    "Cmds_RegIoClosePort", "Cmds_RegIoWriteData", "Cmds_RegIoReadData"}));
    clearCalls();
    FreeGlobalVar();
    EXPECT_EQ(calls(), QStringList({"CmdsUnInit"}));
}

// Checks both directions at the library boundary: long inputs are shortened before the call, and
// outputs that fill their buffer are read no further than its end.
TEST_F(PluginTest, InputsAreCutTo254UnitsAndOutputsReadOnlyToTheBufferEnd) {
    installPlugin(CDX_RECORDING_PLUGIN);
    CreateGlobalVar(true, false);
    TGlobalVar& g = *gGlobalVar;
    clearCalls();
    g.SetPrinterDefName(QString(300, 'a'));
    // The emoji takes two UTF-16 units, at positions 253 and 254. A plain cut at 254 would keep
    // its first half alone, so the cut steps back to 253.
    g.SetPrinterBasName(QString(253, 'b') + QString::fromUtf8("\U0001F600") +
                        "cc"); // no half pair at the cut
    EXPECT_EQ(calls(), QStringList({"Cmds_SetPrinterDefName:" + QString(254, 'a'),
                                    "Cmds_SetPrinterBasName:" + QString(253, 'b')}));

    uint8_t changed = 0;
    QString name;
    EXPECT_EQ(g.TransformPrtName("X", changed, name), 1);
    // The expected lengths are the room each output has: 255 units for names and short texts, 1024
    // for the fifth firmware output.
    EXPECT_EQ(name, QString(255, 'N'));
    QString o1, o2, o3, o4, o5;
    EXPECT_EQ(g.GetPrtFirmwareLastOutputInfo("u", "f", o1, o2, o3, o4, o5), 1);
    EXPECT_EQ(o1, QString(255, 'F'));
    EXPECT_EQ(o4, QString(255, 'F'));
    EXPECT_EQ(o5, QString(1024, 'L'));
    uint8_t granted = 0;
    QString text;
    EXPECT_EQ(g.QueryPermissionByNo("1", granted, text), 1);
    EXPECT_EQ(text, QString(255, 'P'));
    const uint8_t bytes[4] = {1, 2, 3, 4};
    QString chars;
    g.BytesToStrByCharUntilZero(bytes, 0, 4, chars);
    // Four bytes go in and five units come back, one more than the byte count.
    EXPECT_EQ(chars, QString(5, 'B'));

    QString dlText;
    int32_t number = 0;
    QByteArray id;
    EXPECT_EQ(g.FontLibDownload("/tmp/x.bin", dlText, number, id), 1);
    EXPECT_EQ(dlText, QString(255, 'T'));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(id, QByteArray(255, 'I')); // the reported count is clamped to the buffer
    clearCalls();
    // An identifier of 400 bytes is cut too: the library is told 255, the same limit as for the
    // identifier it hands out.
    EXPECT_EQ(g.FontLibDownloadStop(QByteArray(400, 'I')), 1);
    EXPECT_EQ(calls(), QStringList({"Cmds_PrtDown_FontLib_font_download__Stop:255"}));
}

// The variable keeps the library's raw result, where 2 is a refusal. Code that tested it for
// non-zero would take the refusal as a grant.
TEST_F(PluginTest, PermissionTwoLeavesTheNumericSwitchOff) {
    installPlugin(CDX_RECORDING_PLUGIN);
    CreateGlobalVar(true, false);
    InitNumericModePermission();
    EXPECT_EQ(gNumericModePermitted, 2); // readers compare with 1
    EXPECT_NE(gNumericModePermitted, 1);
}

TEST_F(PluginTest, VersionProbeRunsOnlyInDebugMode) {
    installPlugin(CDX_RECORDING_PLUGIN);
    CreateGlobalVar(true, false);
    CreateConstVar();
    clearCalls();
    QueryFirmwareVersion();
    // Outside debug mode the probe returns without touching the library, not even to open the
    // port.
    EXPECT_TRUE(calls().isEmpty());
    gGlobalVar->DebugMode = true;
    QueryFirmwareVersion();
    gGlobalVar->DebugMode = false;
    // The list fixes the whole sequence: open, count the bytes of the hex text, convert them,
    // write, turn the reply into text, close.
    EXPECT_EQ(calls(),
              QStringList({"Cmds_OpenPort:0",
                           "Cmn_GetHexadecimalStrNum:1b 1c 26 20 56 31 20 67 65 74 76 61 6c 20 22 76 65 72 "
                           "73 69 6f 6e 22 0d 0a",
                           "Cmn_HexadecimalStrToBytes", "Cmds_WriteData:3", "Cmn_BytesToStrByCharUntilZero",
                           "Cmds_ClosePort:0"}));
    FreeConstVar();
}

TEST_F(PluginTest, PortEntriesGetAPresetResultCell) {
    installPlugin(CDX_RECORDING_PLUGIN);
    CreateGlobalVar(true, false);
    clearCalls();
    // 77 and 78 are junk that must not reach the library. The wrapper has to overwrite the cell
    // with the "none" code before each call.
    int32_t code = 77;
    gGlobalVar->CmdsOpenPort(&code);
    code = 78;
    gGlobalVar->CmdsClosePort(&code);
    EXPECT_EQ(calls(), QStringList({"Cmds_OpenPort:" + QString::number(kCdxOpenNone),
                                    "Cmds_ClosePort:" + QString::number(kCdxCloseNone)}));
}

// The library loads, so Module is set, but its other entries are missing. Each wrapper must
// therefore test its own entry pointer; a test of Module alone would call through null.
TEST_F(PluginTest, ALibraryWithOnlyCmdsInitGetsOnlyThatCall) {
    installPlugin(CDX_INITONLY_PLUGIN);
    CreateGlobalVar(true, false);
    ASSERT_NE(gGlobalVar->CmdsDll->Module, nullptr);
    EXPECT_NE(gGlobalVar->CmdsDll->CmdsInit, nullptr);
    EXPECT_EQ(gGlobalVar->CmdsDll->CmdsUnInit, nullptr);
    expectAllWrappersCleared(*gGlobalVar);
    // Registration, the probe in debug mode and the release all run against the missing entries,
    // and the log must still show just the first call.
    RegisterIoCallbacks();
    gGlobalVar->DebugMode = true;
    QueryFirmwareVersion();
    FreeGlobalVar();
    EXPECT_EQ(calls(), QStringList({"CmdsInit"}));
}

// ---- the real plug-in ----

TEST_F(CmdlibTest, ShippedSwitchesGrantTheFirmwareCheckOnly) {
    installPlugin(CDX_REAL_PLUGIN, kShippedIni);
    CreateGlobalVar(true, false);
    TGlobalVar& g = *gGlobalVar;
    EXPECT_EQ(g.AppIsReady, 1);
    // A number that is switched off and one that is not listed both give result 2 and no grant;
    // only the text tells them apart.
    struct {
        const char* number;
        int32_t result;
        uint8_t granted;
        const char* text;
    } cases[] = {{"2477373862", 1, 1, "granted"},
                 {"2350869976", 2, 0, "refused"},
                 {"1234567890", 2, 0, "unknown"},
                 {"", 2, 0, "unknown"}};
    for (const auto& c : cases) {
        // No case expects 9, so a flag that the call leaves unwritten shows up as a mismatch.
        uint8_t granted = 9;
        QString text;
        EXPECT_EQ(g.QueryPermissionByNo(c.number, granted, text), c.result) << c.number;
        EXPECT_EQ(granted, c.granted) << c.number;
        EXPECT_EQ(text, QString(c.text)) << c.number;
    }
    InitNumericModePermission();
    EXPECT_EQ(gNumericModePermitted, 2);

    // The file is rewritten while the library stays loaded. The result moves from 2 to 1 without a
    // reload, so the switches are not fixed at load time.
    app.write("PrtDll/Cendrix.ini", "[Permission]\n2350869976=1\n");
    InitNumericModePermission();
    EXPECT_EQ(gNumericModePermitted, 1);
}

TEST_F(CmdlibTest, ModelNamesAreMappedFromTheLibrarysFile) {
    installPlugin(CDX_REAL_PLUGIN, "[ModelMap]\nSIM-200=SIM 200 Plus\nEmpty=\n");
    CreateGlobalVar(true, false);
    // Keys match in any letter case. A key with an empty value counts as no mapping, the same as
    // an unknown name, and the output is then cleared.
    struct {
        const char* in;
        uint8_t changed;
        const char* out;
    } cases[] = {{"SIM-200", 1, "SIM 200 Plus"},
                 {"sim-200", 1, "SIM 200 Plus"},
                 {"Other", 0, ""},
                 {"Empty", 0, ""},
                 {"", 0, ""}};
    for (const auto& c : cases) {
        // Both outputs start with values no case expects, which proves that they are written even
        // when nothing is mapped.
        uint8_t changed = 9;
        QString out = "junk";
        EXPECT_EQ(gGlobalVar->TransformPrtName(c.in, changed, out), c.changed) << c.in;
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(out, QString(c.out)) << c.in;
    }
    // The model selection's normalisation takes the library's mapping while it is loaded.
    EXPECT_EQ(NormalizeModelName("SIM-200", 1), "SIM 200 Plus");
    // Without a mapping the name passes through unchanged, although the wrapper itself returned an
    // empty text for it.
    EXPECT_EQ(NormalizeModelName("Other", 2), "Other");
    FreeGlobalVar();
    // Once the library is gone, the same name that was mapped above comes back as it is.
    EXPECT_EQ(NormalizeModelName("SIM-200", 1), "SIM-200");
}

TEST_F(CmdlibTest, HexHelpersOfTheLibrary) {
    installPlugin(CDX_REAL_PLUGIN, kShippedIni);
    CreateGlobalVar(true, false);
    TGlobalVar& g = *gGlobalVar;
    // Spaces and commas between pairs are ignored, and either letter case works. A character that
    // is no hex digit, or an odd number of digits, makes the whole text count 0 and not just its
    // bad part.
    struct {
        const char* hex;
        int32_t count;
    } counts[] = {{"1b 1c 26", 3}, {"1B1C", 2}, {"0d,0a", 2}, {"", 0}, {"1g", 0}, {"123", 0}};
    for (const auto& c : counts)
        EXPECT_EQ(g.GetHexadecimalStrNum(c.hex), c.count) << c.hex;

    // The text holds five bytes but the buffer size is given as three, so DE AD BE are written.
    // The fourth cell is a guard that must keep its 0x55.
    uint8_t buf[4] = {0, 0, 0, 0x55};
    g.HexadecimalStrToBytes("de ad be ef 01", 5, buf, 3); // never past the buffer
    EXPECT_EQ(buf[0], 0xDE);
    EXPECT_EQ(buf[2], 0xBE);
    EXPECT_EQ(buf[3], 0x55);

    const uint8_t bytes[] = {'x', 'a', 'b', 0, 'c'};
    QString out;
    // From index 1, four bytes are a, b, zero and c: the zero ends the text at "ab". The call
    // below has no zero in its two bytes, so the count ends it at "xa".
    g.BytesToStrByCharUntilZero(bytes, 1, 4, out);
    EXPECT_EQ(out, "ab");
    g.BytesToStrByCharUntilZero(bytes, 0, 2, out);
    EXPECT_EQ(out, "xa");
}

// Follows a call the whole way round: from the program into the library, back through the
// registered callbacks to the port, and on to a simulated printer.
TEST_F(CmdlibTest, PortEntriesGoThroughTheProgramsCallbacks) {
    AllowWindowThreadExchanges(
        "the test thread calls the command library's port entries as the start-up job's worker does");
    // Kept so that the end of the test can put the process-wide setting back.
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    TempDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    sim::PrinterSim sim{sim::kBare};
    // The printer has to be running before its port string is taken further down.
    ASSERT_TRUE(sim.start());
    sim.setText("version", "1.23");
    installPlugin(CDX_REAL_PLUGIN, kShippedIni);
    CreateGlobalVar(true, false);
    CreateConstVar();
    gPrinterTaskLockMode = false;
    ASSERT_EQ(PrtLibCreate("RQ516"), 0);
    gPortString = sim.portString();
    gPortOpen = 0;

    // Before registration the library has no way to ask the program, and it reports the port as
    // closed.
    EXPECT_EQ(gGlobalVar->CmdsIsPortOpen(), 0); // nothing registered yet
    RegisterIoCallbacks();
    const TestJobScope job;
    gGlobalVar->DebugMode = true;
    QueryFirmwareVersion();
    gGlobalVar->DebugMode = false;
    // The printer receives on its own side of the connection, so the frame may be recorded later
    // than the probe returns. The assertion also ends the test before frames[0] is read from an
    // empty list.
    ASSERT_TRUE(sim.waitForFrames(1, 20000));
    const auto frames = sim.frames();
    EXPECT_EQ(frames[0].verb, "getval");
    EXPECT_EQ(frames[0].word, "version");
    EXPECT_EQ(gPortOpen, 0); // opened and closed again through the callbacks

    // The cell starts at 0 so that the 1 found afterwards must come from the call.
    int32_t code = 0;
    EXPECT_EQ(gGlobalVar->CmdsOpenPort(&code), 1);
    EXPECT_EQ(code, 1);
    // The program's own flag uses -1 for an open port, while the library's entries answer 1.
    EXPECT_EQ(gPortOpen, -1);
    EXPECT_EQ(gGlobalVar->CmdsIsPortOpen(), 1);
    EXPECT_EQ(gGlobalVar->CmdsClosePort(&code), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(gGlobalVar->CmdsIsPortOpen(), 0);

    FreeGlobalVar();
    PrtLibDestroy();
    FreeConstVar();
    // The port string and the environment outlive this test, so both are put back for the tests
    // that follow.
    gPortString = "USB";
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// ---- release service ----

TEST_F(CmdlibTest, FirmwareInformationFromTheReleaseService) {
    // Runs the look-up against a local HTTP stub: one good reply read field by field, then replies
    // and addresses that must all be refused.
    installPlugin(CDX_REAL_PLUGIN, "[Firmware]\nTimeoutMs=800\n");
    CreateGlobalVar(true, false);
    TGlobalVar& g = *gGlobalVar;
    QString o1, o2, o3, o4, o5;

    // The reply is made of key=value lines, and the line starting with # is skipped. The notes
    // carry a backslash and an n as two characters, which the library turns into a real line
    // break.
    HttpStub good(200, "# latest release\nversion=V2.10\nurl=https://127.0.0.1/fw/x.bin\ndate=2024-05-01\n"
                       "checksum=abc\nnotes=line1\\nline2\n");
    EXPECT_EQ(g.GetPrtFirmwareLastOutputInfo(good.url(), "SIM 200", o1, o2, o3, o4, o5), 1);
    // The space in the model name has to be encoded, or it would split the request line.
    EXPECT_EQ(good.requestLine(), "GET /fw/latest?model=SIM%20200 HTTP/1.1");
    EXPECT_EQ(o1, "V2.10");
    EXPECT_EQ(o2, "https://127.0.0.1/fw/x.bin");
    EXPECT_EQ(o3, "2024-05-01");
    EXPECT_EQ(o4, "abc");
    EXPECT_EQ(o5, "line1\nline2");

    // One wrong thing per row: a failing status with an otherwise readable body, a missing
    // version, an unsuitable address, no fields at all, and a body of 100 KiB.
    struct {
        int status;
        QByteArray body;
    } bad[] = {{404, "version=1"},
               {200, "url=http://127.0.0.1/x\n"},            // no version
               {200, "version=1\nurl=file:///etc/passwd\n"}, // not a web address
               {200, "<html>nothing</html>"},
               {200, QByteArray(100 * 1024, 'v')}}; // far too long
    for (const auto& b : bad) {
        HttpStub stub(b.status, b.body);
        // Filled with junk so that a refused reply is seen to clear the outputs and not merely to
        // leave them alone.
        o1 = o2 = o5 = "junk";
        EXPECT_EQ(g.GetPrtFirmwareLastOutputInfo(stub.url(), "SIM", o1, o2, o3, o4, o5), 0)
            << b.body.left(40).data();
        EXPECT_TRUE(o1.isEmpty() && o2.isEmpty() && o5.isEmpty());
    }

    // An empty address and a scheme other than HTTP fail as well, with no stub behind them.
    EXPECT_EQ(g.GetPrtFirmwareLastOutputInfo("", "SIM", o1, o2, o3, o4, o5), 0);
    EXPECT_EQ(g.GetPrtFirmwareLastOutputInfo("ftp://127.0.0.1/x", "SIM", o1, o2, o3, o4, o5), 0);
}

TEST_F(CmdlibTest, ADeadOrSilentServiceFailsInBoundedTime) {
    installPlugin(CDX_REAL_PLUGIN, "[Firmware]\nTimeoutMs=500\n");
    CreateGlobalVar(true, false);
    int closedPort = 0;
    {
        // The stub lives only inside this block. Its port number is kept, and after the block
        // nothing listens there, so a connection to it fails.
        HttpStub gone(200, "");
        closedPort = gone.port();
    }
    HttpStub silent(0, "");
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(closedPort) + "/fw";
    // The two addresses cover separate failures: no connection at all, and a connection that
    // brings no reply and has to run into the 500 ms limit.
    for (const QByteArray& url : {dead, silent.url()}) {
        QString o1, o2, o3, o4, o5;
        // A service that never answers would hold the look-up for good: it ends.
        EXPECT_TRUE(EndsWithin(
            60000,
            [&] {
                // The outputs are captured by reference, so the check after the wait sees what the
                // look-up left in them.
                EXPECT_EQ(gGlobalVar->GetPrtFirmwareLastOutputInfo(url, "SIM", o1, o2, o3, o4, o5), 0)
                    << url.data();
            },
            {}))
            << url.data();
        EXPECT_TRUE(o1.isEmpty());
    }
}
