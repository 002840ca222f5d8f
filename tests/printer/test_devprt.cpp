// The printer device object against the simulated printer on loopback.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/FrameValue.h"
#include "printer/KeyCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QByteArray P("\x1B\x1C\x26\x20\x56\x31\x20", 7);

// A catalogue model with the feature that does not always take the key protocol.
QString ModelWith(const char* key) {
    // The lookup is called for its third argument, which receives the models that have the
    // feature. Models in KeyOnly or SecondKeyLayout are passed over because they make
    // UsesKeyProtocol true even at generation 2, and a caller that expects text frames would get
    // key frames. With no match the name is empty, which the caller has to check.
    QString list;
    FtnIsSupportedByModel(key, QString(), &list);
    for (const QString& m : ListModels(list))
        if (!ModelInList(m, LocalModelList("KeyOnly")) && !ModelInList(m, LocalModelList("SecondKeyLayout")))
            return m;
    return {};
}

// Runs a TDevPrt against a simulated printer with the library handle in place but the port still
// closed, so each test decides who opens it. Generation 2 gives the text protocol for SIM-200,
// generation 1 the key protocol.
class DevPrtSim : public ::testing::Test {
protected:
    explicit DevPrtSim(int generation = 2) : printer("SIM-200", generation, sim::kBare) {}
    void SetUp() override {
        ProtocolGen = generation() == 1 ? 1 : 2;
        gNumericModePermitted = 0;
        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
        // PrtLibCreate has to run before gPrinterHandle is copied into the device below, because
        // OpenPort fails with -6 on an empty handle.
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        TQarnVar::Environment env;
        env.appFolder = dir.path();
        env.userDataFolder = dir.path();
        env.args = {"lablyn"};
        q = std::make_unique<TQarnVar>(env);
        gQarnVar = q.get();
        dev = q->DevPrt;
        dev->Handle = gPrinterHandle.load();
        dev->LibReady = 1;
        dev->PortString = printer.portString();
    }
    void TearDown() override {
        // The port is closed while the library handle and the printer still exist. gQarnVar is
        // cleared before q is destroyed so that the global does not point at a dead object.
        dev->ClosePort(false);
        gQarnVar = nullptr;
        q.reset();
        PrtLibDestroy();
        ProtocolGen = 0;
        gNumericModePermitted = 0;
        printer.stop();
    }
    int generation() const { return printer.generation(); }
    std::vector<sim::Frame> received(size_t count) {
        // A timeout after 20 s is not reported here, so callers check the size of the list. It
        // holds everything since the last clearFrames, so a surplus frame that has arrived shows
        // up too.
        printer.waitForFrames(count, 20000);
        return printer.frames();
    }

    TempDir dir;
    sim::PrinterSim printer{sim::kBare};
    RecordingNotifier rec;
    std::unique_ptr<TQarnVar> q;
    TDevPrt* dev = nullptr;
};

class DevPrtSimGen1 : public DevPrtSim {
protected:
    DevPrtSimGen1() : DevPrtSim(1) {}
};

} // namespace

TEST(DevPrt, Crc32Vectors) {
    TDevPrt d;
    const QByteArray digits = "123456789";
    const auto* b = reinterpret_cast<const uint8_t*>(digits.constData());
    EXPECT_EQ(d.Crc32Update(0, b, 9), 0xCBF43926u);
    // Feeding a result back in as the start value continues the checksum: with cut 4, "1234" and
    // then "56789" give the same value as all nine digits at once. A length of 0 returns the start
    // value, so an empty block does not disturb the chain.
    for (size_t cut : {1u, 4u, 8u})
        EXPECT_EQ(d.Crc32Update(d.Crc32Update(0, b, cut), b + cut, 9 - cut), 0xCBF43926u) << cut;
    EXPECT_EQ(d.Crc32Update(0x12345678u, b, 0), 0x12345678u);
    EXPECT_EQ(d.Crc32Update(0, b, 0), 0u);
    EXPECT_EQ(d.CrcTable[0], 0u);
    EXPECT_EQ(d.CrcTable[1], 0x77073096u);
    EXPECT_EQ(d.CrcTable[255], 0x2D02EF8Du);
}

TEST(DevPrt, LanguageValuesAndPrebuiltFrames) {
    TDevPrt d;
    const std::pair<int, const char*> cases[] = {{0, "\"V00\""}, {1, "\"V01\""},  {2, "\"V02\""},
                                                 {4, "\"V04\""}, {12, "\"V12\""}, {123, "\"V123\""}};
    for (auto [i, v] : cases)
        EXPECT_EQ(TDevPrt::LanguageValue(i), QByteArray(v)) << i;
    EXPECT_EQ(TDevPrt::LanguageValue(4), d.WV04);
    QByteArray f;
    d.BuildEnterOtaCmd(f);
    EXPECT_EQ(f, P + "do \"ota\"\r\n");
    d.BuildGetPackLengthCmd(f);
    EXPECT_EQ(f, P + "getval \"pack_length\"\r\n");
    EXPECT_EQ(d.PortString.get(), "USB");
    EXPECT_EQ(d.PortOpenFlag, 0);
    EXPECT_EQ(d.LibReady, 0);
}

TEST(DevPrt, EmptyHandleFailsWithMinusSixAndTheBoxOnlyWhenAsked) {
    RecordingNotifier rec;
    // This object was given no library handle. The box count goes from 0 to 1 on the call with
    // true and stays 1 after OpenPortEx with false.
    TDevPrt d;
    EXPECT_FALSE(d.OpenPort(false));
    EXPECT_EQ(d.LastError, -6);
    EXPECT_EQ(d.PortOpenFlag, 0);
    rec.expect();
    EXPECT_FALSE(d.OpenPort(true));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    QString text = "stale";
    EXPECT_FALSE(d.OpenPortEx(text, false));
    EXPECT_EQ(rec.boxes.size(), 1u);
    // Closing a port that is not held does nothing.
    d.LastError = 99;
    EXPECT_TRUE(d.ClosePort(true));
    EXPECT_EQ(d.LastError, 99);
}

TEST_F(DevPrtSim, TwoOpensMakeOneLibraryOpen) {
    ASSERT_TRUE(dev->OpenPort(true));
    // PortOpenFlag is -1 while the port is held and 0 when it is not; the -1 is no error code.
    EXPECT_EQ(dev->PortOpenFlag, -1);
    EXPECT_EQ(dev->LastError, 0);
    // A second open must not reach the library: with a port string that
    // cannot connect it would fail and drop the connection.
    dev->PortString = "NET,127.0.0.1,1";
    EXPECT_TRUE(dev->OpenPort(true));
    QString answer;
    int count = 0;
    dev->GetVal(dev->WPaperWidth, count, answer);
    EXPECT_EQ(answer, "100");
    EXPECT_EQ(printer.connectionsAccepted(), 1);
    // Opens are not counted: one close after two opens releases the port, and a further close
    // still succeeds.
    EXPECT_TRUE(dev->ClosePort(true));
    EXPECT_EQ(dev->PortOpenFlag, 0);
    EXPECT_TRUE(dev->ClosePort(true));
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(DevPrtSim, FramesOnTheWire) {
    ASSERT_TRUE(dev->OpenPort(false));
    QString a;
    int count = 0;
    dev->GetVal(dev->WBtGetVersion, count, a);
    EXPECT_EQ(a, "v5.0.b2");
    EXPECT_EQ(count, 7);
    // Success is 0 for SetVal but 1 for SendDo and EnterDfu, so their results cannot be tested
    // alike.
    EXPECT_EQ(dev->SetVal(dev->WDisplayLanguage, "V04"), 0);
    EXPECT_EQ(dev->SendDo(dev->WFormatDisk, false), 1);
    EXPECT_EQ(dev->EnterDfu(true), 1);
    const auto f = received(4);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].bytes, P + "getval \"bt_get_version\"\r\n");
    EXPECT_EQ(f[1].bytes, P + "setval \"display_language\" \"V04\"\r\n");
    EXPECT_EQ(f[2].bytes, P + "do \"fs_fatfs_format_disk\"\r\n");
    EXPECT_EQ(f[3].bytes, P + "do \"dfu\"\r\n");
    EXPECT_EQ(printer.text("display_language"), "V04");
}

TEST_F(DevPrtSim, ActionsOpenAndCloseWhenAsked) {
    struct Action {
        std::function<int(TDevPrt&)> run;
        const char* word;
    };
    const Action actions[] = {
        {[](TDevPrt& d) { return d.ResetPrinter(true); }, "reset_printer"},
    };
    for (const Action& a : actions) {
        printer.clearFrames();
        EXPECT_EQ(a.run(*dev), 0) << a.word;
        EXPECT_EQ(dev->PortOpenFlag, 0) << a.word;
        const auto f = received(1);
        ASSERT_EQ(f.size(), 1u) << a.word;
        EXPECT_EQ(f[0].verb, "do");
        EXPECT_EQ(f[0].word, QByteArray(a.word));
    }
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(DevPrtSim, TextGettersAndSetters) {
    QString v;
    // With true the getter opens the port itself and closes it after a successful read; 1 means
    // success. The mask and the version come back in upper case, while the WLAN switch keeps its
    // lower-case off.
    EXPECT_EQ(dev->GetBtSvcMask(true, v), 1);
    EXPECT_EQ(v, "0X1F");
    EXPECT_EQ(dev->PortOpenFlag, 0); // closed after a success
    EXPECT_EQ(dev->GetBtVersion(true, v), 1);
    EXPECT_EQ(v, "V5.0.B2");
    EXPECT_EQ(dev->GetPaperWidth(true, v), 1);
    EXPECT_EQ(v, "100");
    EXPECT_EQ(dev->GetWlanSwitch(true, v), 1);
    EXPECT_EQ(v, "off");

    // The frame list is emptied here and read only after the next five calls, so the single frame
    // found then shows that the first four sent nothing. The getter still reports 1, the three
    // setters 0.
    printer.clearFrames();
    // No text word for simple pairing: nothing is sent.
    EXPECT_EQ(dev->GetBtSimplePairing(true, v), 1);
    EXPECT_EQ(v, "");
    EXPECT_EQ(dev->SetBtSimplePairing(true, "1"), 0);
    // Blank values send nothing.
    EXPECT_EQ(dev->SetEthSwitch(true, "   "), 0);
    EXPECT_EQ(dev->SetBtSwitch(true, ""), 0);
    // The text form sends the value as given.
    EXPECT_EQ(dev->SetBtSwitch(true, " off"), 1);
    const auto f = received(1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].bytes, P + "setval \"bt_switch\" \" off\"\r\n");
    EXPECT_EQ(dev->PortOpenFlag, 0);
}

TEST_F(DevPrtSim, ATextValueThatWouldEndTheFrameIsRefusedWhole) {
    // A quote would close the quoted value early and a CR or LF would end the frame, so what
    // follows it in the first and third rows would reach the printer as further command text.
    const struct {
        const char* what;
        QString value;
    } refused[] = {
        {"double quote", QStringLiteral("SN12\" x=\"1")},
        {"CR", QStringLiteral("AB\rCD")},
        {"LF", QStringLiteral("AB\nsetval \"x\"")},
        {"NUL", QString(QStringLiteral("AB")) + QChar(0) + QStringLiteral("CD")},
        {"quote alone", QStringLiteral("\"")},
    };
    ASSERT_TRUE(dev->OpenPort(false));
    printer.clearFrames();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(IsFrameValue(r.value));
        EXPECT_FALSE(IsFrameValue(r.value.toLatin1()));
        EXPECT_EQ(dev->SetVal(dev->WBtSvcMask, r.value), TDevPrt::kValueRefused);
    }
    EXPECT_TRUE(dev->ClosePort(false));
    // The connection that carried nothing is counted before the baseline is taken.
    ASSERT_TRUE(printer.waitConnectionsEnded(10000));
    // The typed setter refuses it before its port opens.
    const int connections = printer.connectionsAccepted();
    for (const auto& r : refused)
        EXPECT_EQ(dev->SetEthSwitch(true, r.value), 0) << r.what;
    EXPECT_EQ(printer.connectionsAccepted(), connections);
    EXPECT_EQ(dev->PortOpenFlag, 0);
    EXPECT_TRUE(printer.frames().empty());

    // Blanks, apostrophes, tabs and letters of the code page go out as they are.
    const QString fine = QStringLiteral("it's\ta 0x1F \u00e9");
    EXPECT_TRUE(IsFrameValue(fine));
    EXPECT_EQ(dev->SetEthSwitch(true, fine), 1);
    const auto f = received(1);
    ASSERT_EQ(f.size(), 1u);
    // The word already carries its own quotes, so none are added around it here. The letter U+00E9
    // leaves as the single byte E9, not as its two UTF-8 bytes.
    EXPECT_EQ(f[0].bytes, P + "setval " + dev->EthSwitchWord() + " \"it's\ta 0x1F \xE9\"\r\n");
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(DevPrtSim, EthSwitchWordFollowsTheFeature) {
    const QString with = ModelWith(FTNNo_eth_Switch_CmdType2);
    const QString without = "SIM-200";
    ASSERT_FALSE(with.isEmpty());
    ASSERT_TRUE(FtnIsSupportedByModel(FTNNo_eth_Switch_CmdType2, with));
    ASSERT_FALSE(FtnIsSupportedByModel(FTNNo_eth_Switch_CmdType2, without));
    printer.setText("eth_switch", "off");
    printer.setText("ethernet_switch", "on");
    struct Case {
        QString model;
        const char* word;
        const char* value;
    } cases[] = {{with, "eth_switch", "off"}, {without, "ethernet_switch", "on"}};
    for (const Case& c : cases) {
        q->SetPrtModelName(c.model);
        printer.clearFrames();
        QString v;
        EXPECT_EQ(dev->GetEthSwitch(true, v), 1);
        EXPECT_EQ(v, QString(c.value));
        EXPECT_EQ(dev->SetEthSwitch(true, "on"), 1);
        const auto f = received(2);
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].bytes, P + "getval \"" + c.word + "\"\r\n") << c.model.toStdString();
        EXPECT_EQ(f[1].bytes, P + "setval \"" + c.word + "\" \"on\"\r\n") << c.model.toStdString();
    }
}

TEST_F(DevPrtSim, FailedGetterLeavesThePortOpenForTheNextOpen) {
    // The fault silences one answer: the getter returns -1, empties the stale text and keeps the
    // port held. The next getter therefore never uses the new port string, and its success closes
    // the port.
    printer.pushFault(sim::Fault::silence());
    QString v = "stale";
    EXPECT_EQ(dev->GetPaperWidth(true, v), -1);
    EXPECT_EQ(v, "");
    EXPECT_EQ(dev->PortOpenFlag, -1);
    dev->PortString = "NET,127.0.0.1,1"; // would fail if opened again
    EXPECT_EQ(dev->GetPaperWidth(true, v), 1);
    EXPECT_EQ(v, "100");
    EXPECT_EQ(dev->PortOpenFlag, 0);
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(DevPrtSim, KeyProtocolChoice) {
    // Generation 1, permitted numeric mode or a place in either model list is enough for the key
    // protocol; otherwise generations 2 and 0 both mean text. The last two rows keep generation 2
    // and numeric 0, so the list alone decides.
    struct Case {
        int gen;
        int numeric;
        QString model;
        bool key;
    } cases[] = {
        {2, 0, "SIM-200", false},
        {1, 0, "SIM-200", true},
        {2, 1, "SIM-200", true},
        {0, 0, "SIM-200", false},
        {2, 0, LocalModelList("KeyOnly").split(',', Qt::SkipEmptyParts).value(0), true},
        {2, 0, LocalModelList("SecondKeyLayout").split(',', Qt::SkipEmptyParts).value(0), true},
    };
    for (const Case& c : cases) {
        ProtocolGen = c.gen;
        gNumericModePermitted = c.numeric;
        q->SetPrtModelName(c.model);
        EXPECT_EQ(TDevPrt::UsesKeyProtocol(), c.key)
            << c.gen << " " << c.numeric << " " << c.model.toStdString();
    }
}

TEST_F(DevPrtSim, DrainEndsOnAPrinterThatNeverStops) {
    ASSERT_TRUE(dev->OpenPort(false));
    printer.pushFault(sim::Fault::endless());
    dev->SendDo(dev->WResetPrinter, false);
    // The drain has to stop by its own limit, since the printer never falls silent. The second
    // function ends the sending, so that a drain without a limit fails the test instead of hanging
    // it.
    EXPECT_TRUE(EndsWithin(
        60000, [&] { dev->DrainInput(100); }, [&] { printer.clearFaults(); }));
    printer.clearFaults();
}

TEST_F(DevPrtSimGen1, WlanSwitchIsAGetkeyOf132) {
    // The one-byte answer becomes text only for 0 and 1. A 2 gives an empty string, yet the getter
    // still returns 1, so a caller must look at the value as well.
    struct Case {
        char byte;
        const char* value;
    } cases[] = {{1, "1"}, {0, "0"}, {2, ""}};
    for (const Case& c : cases) {
        printer.setKey(ParamIds::WifiSwitch, QByteArray(1, c.byte));
        printer.clearFrames();
        QString v = "stale";
        EXPECT_EQ(dev->GetWlanSwitch(true, v), 1);
        EXPECT_EQ(v, QString(c.value));
        const auto f = received(1);
        ASSERT_GE(f.size(), 1u);
        EXPECT_EQ(f[0].kind, sim::Frame::Kind::Key);
        EXPECT_EQ(f[0].verb, "getkey");
        EXPECT_EQ(f[0].id, 132);
        EXPECT_EQ(f[0].length, 1);
        EXPECT_EQ(f[0].access, uint8_t(gNotFactory));
    }
    EXPECT_EQ(dev->PortOpenFlag, 0);
}

TEST_F(DevPrtSimGen1, KeyGettersAndSetters) {
    printer.setKey(ParamIds::EthSwitch, QByteArray(1, char(7)));
    QString v;
    EXPECT_EQ(dev->GetEthSwitch(true, v), 1);
    EXPECT_EQ(v, "7");
    EXPECT_EQ(dev->GetBtSimplePairing(true, v), 1);
    EXPECT_EQ(v, "1");

    printer.clearFrames();
    // The key form trims blanks and converts to one byte, where the text form sends the blanks
    // along: " 0 " becomes the byte 00 and "255" becomes FF, the largest value that fits.
    EXPECT_EQ(dev->SetBtSimplePairing(true, " 0 "), 1);
    EXPECT_EQ(dev->SetBtSwitch(true, "255"), 1);
    const auto f = received(2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].verb, "setkey");
    EXPECT_EQ(f[0].id, ParamIds::BtSimplePairing);
    EXPECT_EQ(f[0].value, QByteArray(1, '\0'));
    EXPECT_EQ(f[1].id, 138);
    EXPECT_EQ(f[1].value, QByteArray(1, char(0xFF)));
    EXPECT_EQ(printer.key(ParamIds::BtSimplePairing), QByteArray(1, '\0'));

    // A value outside one byte or not a number is not sent; nothing throws.
    printer.clearFrames();
    // 256 and -1 lie outside 0 to 255; 1x, 0x10 and maybe are neither plain decimal numbers nor
    // switch words. Each gives 0, and the port is closed afterwards.
    for (const char* bad : {"256", "-1", "1x", "0x10", "maybe"})
        EXPECT_EQ(dev->SetBtSwitch(true, bad), 0) << bad;
    EXPECT_EQ(dev->PortOpenFlag, 0);
    EXPECT_FALSE(printer.waitForFrames(1, 300));
    // A switch word goes out as its number.
    EXPECT_EQ(dev->SetBtSwitch(true, "on"), 1);
    const auto on = received(1);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].value, QByteArray(1, char(1)));
}

TEST_F(DevPrtSim, TraceLineOfAWrite) {
    TempDir markers;
    SetMarkerRoot(markers.path());
    gDebugAsked = true;
    gDebugAnswer = true;
    SetLogClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8)); });
    ASSERT_TRUE(dev->OpenPort(false));
    const uint8_t bytes[] = {0x1B, 0x0A, 0xFF};
    // Only the write with true is traced. The file must equal one line, so a trace of the second
    // write, or of the OpenPort before it, would fail the comparison.
    EXPECT_EQ(dev->WriteData(bytes, 3, true), 0);
    EXPECT_EQ(dev->WriteData(bytes, 3, false), 0);
    SetLogClock(nullptr);
    SetMarkerRoot({});
    gDebugAsked = false;
    gDebugAnswer = false;
    QFile log(markers.path() +
              "qq47316952841756/Base_Zelto_20191110_084601/Log/DebugLog/logfile20260304.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log writer encodes the line; compare with its own encoding of ours.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 8));
    // Each byte is listed as its index from 0 and two upper-case hex digits, so 0x0A appears as
    // 1:0A and does not break the line.
    EXPECT_EQ(log.readAll(),
              FormatLogLine(when, QStringLiteral("  Action:下发请求指令 ([...]请求指令):,Res:0,Data:"
                                                 ",0:1B,1:0A,2:FF")));
}
