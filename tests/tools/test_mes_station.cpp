// The production-line test station against the printer simulator: the
// sequence and its lines, retries, read errors, the device id, cancel, the
// limits file and the window's own thread.
#include "ToolFixture.h"
#include "WindowExchanges.h"
#include "core/IniFile.h"
#include "platform/FileReplace.h"
#include "tools/MesRun.h"
#include "tools/ToolJob.h"
#include "tools/frm_MesDialog.h"
#include "tools/frm_MesError.h"
#include "tools/frm_MesMain.h"
#include "tools/glo_MesGlobal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <deque>

using sim::MesReply;

namespace {

// Joins the parts of a retry question, which the run hands over as one string.
const QString kCrLf = QStringLiteral("\r\n");

// The sequence as the operator sees it: code, name key suffix, what the reply is.
enum class Kind { Text, Value, Flag, Operator };
// The name is a suffix: put after "Msg_Mes_" it is the key of the item's text. The kind decides
// which memo lines an item leaves when it passes.
struct Item {
    uint16_t code;
    const char* name;
    Kind kind;
};
// The order is part of what is tested: codes() is compared with it, and codesUpTo() cuts it at the
// failing item. There are 32 items, each sent once in a run without retries.
const Item kSequence[] = {
    {237, "Machine_Code_Write", Kind::Text},
    {3, "Sram_Test", Kind::Value},
    {5, "Voltage_Test", Kind::Value},
    {4, "Temperature_Test", Kind::Value},
    {202, "Usb_Host_Test", Kind::Flag},
    {561, "Ethernet_Ip_Check", Kind::Flag},
    {36, "Serial_Port_Test", Kind::Flag},
    {24, "Read_Sensor_LEDH", Kind::Value},
    {23, "Read_Sensor_LEDL", Kind::Value},
    {255, "Read_Sensor_Diff_PAPER", Kind::Value},
    {26, "Read_Sensor_REGH1", Kind::Value},
    {25, "Read_Sensor_REGL1", Kind::Value},
    {256, "Read_Sensor_Diff_Label", Kind::Value},
    {18, "Read_Sensor_REGH2", Kind::Value},
    {6, "Read_Sensor_REGL2", Kind::Value},
    {257, "Read_Sensor_Diff_BLACK_T1", Kind::Value},
    {204, "Firmware_Crc_Value", Kind::Value},
    {503, "Bootloader_Crc", Kind::Value},
    {242, "Font_Crc_Test", Kind::Value},
    {31, "Feed_Button_Press", Kind::Flag},
    {30, "Feed_Button_Release", Kind::Flag},
    {218, "Pause_Button_Press", Kind::Flag},
    {217, "Pause_Button_Release", Kind::Flag},
    {352, "Calibration_Button_Press", Kind::Flag},
    {353, "Calibration_Button_Release", Kind::Flag},
    {55, "Ribbon_Movement_Reflection", Kind::Flag},
    {56, "Ribbon_Movement_No_Reflection", Kind::Flag},
    {8, "Cover_Open_Test", Kind::Flag},
    {27, "Cover_Close_Test", Kind::Flag},
    {43, "Buzzer_Test", Kind::Operator},
    {9, "Led_Test", Kind::Operator},
    {42, "Print_Test", Kind::Operator},
};

// Answers the run's questions from queues, like an operator at the window.
class ScriptOperator : public MesOperator {
public:
    // Cancelling from here sets the flag in the middle of an item's output, at a line number the
    // test can count. The run finds out when it next asks Cancelled(). A negative limit switches
    // this off.
    void AppendLine(const QString& line) override {
        lines << line;
        if (cancelAfterLines >= 0 && lines.size() >= cancelAfterLines) cancelled = true;
    }
    // The prefixes keep retry questions and judgement questions apart in the one list, so a test
    // can check their order as well as their text.
    int AskRetry(const QString& text) override { return next(retry, "R: " + text); }
    int AskOperator(const QString& text) override { return next(judge, "O: " + text); }
    bool Cancelled() const override { return cancelled; }

    QStringList lines, questions;
    std::deque<int> retry;                   // nothing queued: an unexpected question, answered NG
    std::deque<int> judge{Pass, Pass, Pass}; // the three operator items pass
    int cancelAfterLines = -1;
    bool cancelled = false;

private:
    // Answers are used up in the order they were queued. An empty queue records a failure and
    // answers Ng, because Ng ends the run, while Retry could keep it asking without end.
    int next(std::deque<int>& q, const QString& question) {
        questions << question;
        if (q.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return Ng;
        }
        const int a = q.front();
        q.pop_front();
        return a;
    }
};

// The value a sound simulated printer reports for an item.
uint32_t simValue(uint16_t code) {
    // Byte 0 is the type, so the value sits in bytes 1 to 4. The loop starts at the highest: 60 09
    // 00 00 gives 9 after byte 2 and 0x960, which is 2400, after byte 1.
    const QByteArray b = sim::PrinterSim::defaultMesReply(code).bytes; // type, then the value LE
    uint32_t v = 0;
    for (int i = 4; i >= 1; --i)
        v = (v << 8) | uint8_t(b[i]);
    return v;
}

// The limits stay text, as the edits and the file hold them. Each call builds a new table, so a
// test can change a copy without touching the defaults.
QHash<QString, QString> defaultLimits() {
    QHash<QString, QString> l;
    for (const MesLimitKey& k : kMesLimitKeys)
        l.insert(QString::fromLatin1(k.key), QString::fromLatin1(k.def));
    return l;
}

// Joins the simulated printer, the scripted operator and a table of limits. A test scripts replies
// and changes op and limits first, then calls run(), then compares the frames the printer got with
// the lines the operator got.
class MesTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone, so the failure
        // has to be asked for here before going on.
        if (HasFatalFailure()) return;
        LoadMesTexts();
        limits = defaultLimits();
        // A run needs an id: with an empty one it ends before the first request.
        limits["Mes_DeviceId"] = "ABC123";
    }

    // The whole sequence runs on the calling thread and is over on return. The limits are handed
    // over at this point, so changes to them belong before the call.
    MesRun::Outcome run() {
        AllowWindowThreadExchanges("the test thread runs the station's sequence as the window's worker does");
        MesRun r(op, gMesTexts, limits);
        return r.Run();
    }
    QString t(const QString& key) const { return gMesTexts.value(key); }
    QString name(const char* suffix) const { return t(QStringLiteral("Msg_Mes_") + suffix); }
    // Expected lines are filled from the loaded texts, so the tests check which text is used for
    // what, not its wording.
    QString pass(const char* suffix) const { return FillFirst(t("Msg_Mes_Item_Pass"), name(suffix)); }
    QString ng(const char* suffix) const { return FillFirst(t("Msg_Mes_Item_Ng"), name(suffix)); }
    QString value(uint32_t v) const { return FillFirst(t("Msg_Mes_Curt_Item_Read_Int"), QString::number(v)); }
    QString readError() const { return t("Msg_Mes_Param_Read_Error"); }
    // The reason may itself be two lines, such as the failed item and its value; the question
    // comes after it on a line of its own.
    QString retryQuestion(const QString& why) const {
        return "R: " + why + kCrLf + t("Msg_Mes_ReTry_Or_Not");
    }
    QString finish() const { return t("Msg_Mes_Finish_And_Next"); }

    // Frames of other kinds are left out, so counts and positions refer to the test requests
    // alone.
    std::vector<sim::Frame> mesFrames() const {
        std::vector<sim::Frame> out;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Mes) out.push_back(f);
        return out;
    }
    QList<int> codes() const {
        QList<int> c;
        for (const sim::Frame& f : mesFrames())
            c << f.id;
        return c;
    }
    // The given code is included, since a failing item has been sent as well. A code that is not
    // in the sequence would give the whole sequence.
    static QList<int> codesUpTo(int code) {
        QList<int> c;
        for (const Item& i : kSequence) {
            c << i.code;
            if (i.code == code) break;
        }
        return c;
    }
    // Tries to write one byte and takes an error for a closed port. On an open port the byte would
    // go out, so tests call this after they have compared the frames.
    static bool portClosed() {
        const UnnotedExchanges test;
        const uint8_t b = 0;
        return PrtWriteData(&b, 1) != 0;
    }
    QStringList tail(int n) const { return op.lines.mid(op.lines.size() - n); }

    ScriptOperator op;
    QHash<QString, QString> limits;
};

} // namespace

TEST_F(MesTest, AllPassRunsTheSequenceInOrder) {
    // The run reads these as decimal: 4096 is 0x1000, 8192 is 0x2000, and 305419896 is 0x12345678,
    // the value scripted below, so the font item passes.
    limits["Mes_Font_Start_Addr"] = "4096";
    limits["Mes_Font_Length"] = "8192";
    limits["Mes_Font_Crc"] = "305419896";
    printer.setMesScript(242, {MesReply::value(0x12345678)});

    EXPECT_EQ(run(), MesRun::Outcome::Passed);

    QList<int> all;
    QStringList expected;
    // Each passing item leaves its pass line, then the text or value if it has one, then an empty
    // line. Flag and operator items have nothing to show between the two.
    for (const Item& i : kSequence) {
        all << i.code;
        expected << pass(i.name);
        if (i.kind == Kind::Text) expected << FillFirst(t("Msg_Mes_Curt_Item_Read_Str"), "ABC123");
        // simValue() knows the simulator's default replies and not the scripted one, so item 242
        // is written out.
        if (i.kind == Kind::Value) expected << value(i.code == 242 ? 0x12345678u : simValue(i.code));
        expected << "";
    }
    expected << finish();
    EXPECT_EQ(codes(), all);
    EXPECT_EQ(op.lines, expected);
    // Three judgement questions and no retry question: nothing failed on the way.
    EXPECT_EQ(op.questions,
              (QStringList{"O: " + FillFirst(t("Msg_Mes_Curt_Test_Item"), name("Buzzer_Test")),
                           "O: " + FillFirst(t("Msg_Mes_Curt_Test_Item"), name("Led_Test")),
                           "O: " + FillFirst(t("Msg_Mes_Curt_Test_Item"), name("Print_Test"))}));

    const auto frames = mesFrames();
    // The id travels between the code and a newline, with no count.
    EXPECT_EQ(frames.front().bytes, QByteArray::fromHex("12B957455450 4D5443 ED00") + "ABC123\n");
    // Frame 18 is the nineteenth item, the font CRC. Its request carries start address and length,
    // four bytes each, low byte first: 00 10 00 00 and 00 20 00 00.
    EXPECT_EQ(frames[18].bytes.toHex(' '), "12 b9 57 45 54 50 4d 54 43 f2 00 00 10 00 00 00 20 00 00");
    // The other requests have neither payload nor trailer: nine magic bytes and two for the code
    // make 11.
    for (const sim::Frame& f : frames)
        if (f.id != 237 && f.id != 242) {
            EXPECT_EQ(f.bytes.size(), 11) << f.id;
        }
    EXPECT_NE(std::find(pauses.begin(), pauses.end(), 100), pauses.end());
    EXPECT_TRUE(portClosed());
    EXPECT_TRUE(rec.boxes.empty());
}

// One item per row gets a reply that fails its rule, and the operator gives up on it. Nothing
// after that item may be sent, yet the finish line is still written and the port closed.
TEST_F(MesTest, TheFirstItemThatFinallyFailsEndsTheRun) {
    struct Case {
        const char* what;
        uint16_t code;
        const char* name;
        MesReply reply;
        QString limitKey, limitValue;
        QStringList tail; // the memo's last lines before the finish line
        QString question;
    };
    // The voltage row sets the minimum to 20000 against a default maximum of 10000, so the
    // printer's 2410 fails like any other value would. The temperature row uses 0x80000001, which
    // would print as a negative number if it were taken as signed.
    const Case cases[] = {
        {"paper difference above its maximum",
         255,
         "Read_Sensor_Diff_PAPER",
         MesReply::value(20000),
         {},
         {},
         {ng("Read_Sensor_Diff_PAPER"), value(20000), ""},
         ng("Read_Sensor_Diff_PAPER") + kCrLf + value(20000)},
        {"values print unsigned",
         4,
         "Temperature_Test",
         MesReply::value(2147483649u),
         {},
         {},
         {ng("Temperature_Test"), value(2147483649u), ""},
         ng("Temperature_Test") + kCrLf + value(2147483649u)},
        {"minimum above maximum fails every value",
         5,
         "Voltage_Test",
         MesReply::value(2410),
         "Mes_Vol_Min",
         "20000",
         {ng("Voltage_Test"), value(2410), ""},
         ng("Voltage_Test") + kCrLf + value(2410)},
        {"SRAM reads 0",
         3,
         "Sram_Test",
         MesReply::value(0),
         {},
         {},
         {ng("Sram_Test"), value(0), ""},
         ng("Sram_Test") + kCrLf + value(0)},
        {"firmware CRC differs",
         204,
         "Firmware_Crc_Value",
         MesReply::value(7),
         {},
         {},
         {ng("Firmware_Crc_Value"), value(7), ""},
         ng("Firmware_Crc_Value") + kCrLf + value(7)},
        {"font CRC differs",
         242,
         "Font_Crc_Test",
         MesReply::value(1),
         {},
         {},
         {ng("Font_Crc_Test"), value(1), ""},
         ng("Font_Crc_Test") + kCrLf + value(1)},
        {"serial port fails",
         36,
         "Serial_Port_Test",
         MesReply::flag(2),
         {},
         {},
         {ng("Serial_Port_Test"), ""},
         ng("Serial_Port_Test")},
        {"cover flag 0",
         27,
         "Cover_Close_Test",
         MesReply::flag(0),
         {},
         {},
         {ng("Cover_Close_Test"), ""},
         ng("Cover_Close_Test")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripts, frames, answers and limits are all put back, because a reply or a changed bound
        // left from the row before would decide this one.
        printer.clearMesScripts();
        printer.clearFrames();
        op = ScriptOperator();
        op.retry = {MesOperator::Ng};
        limits = defaultLimits();
        limits["Mes_DeviceId"] = "ABC123";
        if (!c.limitKey.isEmpty()) limits[c.limitKey] = c.limitValue;
        printer.setMesScript(c.code, {c.reply});

        EXPECT_EQ(run(), MesRun::Outcome::Failed);
        EXPECT_EQ(codes(), codesUpTo(c.code));
        EXPECT_EQ(op.lines.back(), finish());
        // One line more than expected is fetched and the finish line cut off again: for three
        // lines, tail(4) and then the first three.
        EXPECT_EQ(tail(int(c.tail.size()) + 1).mid(0, c.tail.size()), c.tail);
        // The question carries the same item and value lines that go to the memo, so the operator
        // sees the reading before deciding.
        EXPECT_EQ(op.questions, QStringList{retryQuestion(c.question)});
        EXPECT_FALSE(op.lines.contains(pass(c.name)));
        EXPECT_TRUE(portClosed());
    }
}

TEST_F(MesTest, RetryTestsTheItemAgainUntilItPasses) {
    // Scripted replies are used one per request, so this item is sent three times: two failures,
    // then a pass.
    printer.setMesScript(202, {MesReply::flag(2), MesReply::flag(2), MesReply::flag(1)});
    printer.setMesScript(5, {MesReply::raw("short"), MesReply::value(2400)});
    // The answers go by the order of the sequence: the first is for the voltage item, which comes
    // before the USB item, the other two are for USB.
    op.retry = {MesOperator::Retry, MesOperator::Retry, MesOperator::Retry};
    // The buzzer takes the first two answers, Retry and Pass; the LED and print items take one
    // each.
    op.judge = {MesOperator::Retry, MesOperator::Pass, MesOperator::Pass, MesOperator::Pass};

    EXPECT_EQ(run(), MesRun::Outcome::Passed);
    EXPECT_EQ(codes().count(202), 3);
    EXPECT_EQ(codes().count(5), 2);
    EXPECT_EQ(codes().count(43), 2); // the operator's Retry sends the request again
    EXPECT_EQ(op.lines.count(pass("Usb_Host_Test")), 1);
    // A try that is repeated leaves nothing in the memo. The failure lines are written once the
    // operator gives the item up.
    EXPECT_FALSE(op.lines.contains(ng("Usb_Host_Test")));
    EXPECT_FALSE(op.lines.contains(readError()));
    // The list is cut at three because the judgement questions of the operator items follow.
    EXPECT_EQ(op.questions.mid(0, 3),
              (QStringList{retryQuestion(readError()), retryQuestion(ng("Usb_Host_Test")),
                           retryQuestion(ng("Usb_Host_Test"))}));
    EXPECT_EQ(op.lines.back(), finish());
}

// Whatever is wrong with a reply, the operator sees the same read error, and the item can be
// retried or given up like one with a bad value.
TEST_F(MesTest, RepliesThatAreNoAnswerAreReadErrors) {
    const QByteArray head = QByteArray::fromHex("12B9574554504D5443");
    // The short reply has two of the four value bytes. The wrong magic differs in its last byte,
    // 44 for 43, and would otherwise be a sound value of 1. The empty text is a sound packet of
    // the wrong type.
    const struct {
        const char* what;
        MesReply reply;
    } replies[] = {
        {"silence", MesReply::silence()},
        {"disconnect", MesReply::disconnect()},
        {"garbage", MesReply::raw("hello printer, this is no packet")},
        {"short", MesReply::raw(head + QByteArray::fromHex("0500020102"))},
        {"wrong magic", MesReply::raw(QByteArray::fromHex("12B9574554504D5444"
                                                          "05000201000000"))},
        {"unknown type", MesReply::raw(head + QByteArray::fromHex("05000901000000"))},
        {"empty text where a value belongs", MesReply::text("")},
    };
    // One item that reads a value and one that reads a flag, so that both kinds meet each bad
    // reply.
    const struct {
        uint16_t code;
        const char* name;
    } items[] = {{5, "Voltage_Test"}, {202, "Usb_Host_Test"}};
    for (const auto& item : items) {
        for (const auto& r : replies) {
            SCOPED_TRACE(testing::Message() << item.code << " " << r.what);
            printer.clearMesScripts();
            printer.clearFrames();
            op = ScriptOperator();
            op.retry = {MesOperator::Ng};
            printer.setMesScript(item.code, {r.reply});
            EXPECT_EQ(run(), MesRun::Outcome::Failed);
            EXPECT_EQ(codes(), codesUpTo(item.code));
            EXPECT_EQ(op.questions, QStringList{retryQuestion(readError())});
            // The read error stands where the value would be; no number is shown, because none was
            // read.
            EXPECT_EQ(tail(4), (QStringList{ng(item.name), readError(), "", finish()}));
            EXPECT_FALSE(op.lines.contains(pass(item.name)));
            EXPECT_TRUE(portClosed());
        }
    }
}

TEST_F(MesTest, DeviceIdGoesOutAsUtf8AndIsComparedWithWhatWasSent) {
    // The stage is called directly here and not through run(), so the test gives its own
    // permission and opens the port itself further down.
    AllowWindowThreadExchanges("the test thread runs the station's stage as the window's worker does");
    // The comparison ignores case, so ABC123 answers abc123, but takes no longer text: ABC1234
    // fails. It is made against the bytes sent: of the mixed id 14 bytes go out, and the echo of
    // those 14 passes. The memo shows an echo one character per byte, hence the Latin-1 reading of
    // UTF-8 bytes.
    const struct {
        QString id;
        MesReply reply;
        QByteArray payload;
        bool passes;
        QString echo; // empty: no valid reply
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", MesReply::echo(), "ABCDEFGHIJKLMNOP", true, "ABCDEFGHIJKLMNOP"},
        {QString::fromUtf8("AB测试设备编号"), MesReply::echo(), QString::fromUtf8("AB测试设备").toUtf8(),
         true, QString::fromLatin1(QString::fromUtf8("AB测试设备").toUtf8())},
        {"abc123", MesReply::text("ABC123"), "abc123", true, "ABC123"},
        {"ABC123", MesReply::text("ABC124"), "ABC123", false, "ABC124"},
        {"ABC123", MesReply::text("ABC1234"), "ABC123", false, "ABC1234"},
        {"ABC123", MesReply::silence(), "ABC123", false, {}},
    };
    ASSERT_TRUE(OpenCurrentPort());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        printer.setMesScript(237, {c.reply});
        printer.clearFrames();
        op = ScriptOperator();
        // The id is the one entry given: this stage needs none of the numeric limits.
        MesRun r(op, gMesTexts, {{"Mes_DeviceId", c.id}});
        EXPECT_EQ(r.RunDeviceIdStage(), c.passes);
        // Fatal on purpose, since the next two checks index the first frame.
        ASSERT_EQ(mesFrames().size(), 1u);
        EXPECT_EQ(mesFrames()[0].value, c.payload);
        EXPECT_EQ(mesFrames()[0].trailer, "\n");
        // The local variable hides the method of the same name even inside its own initializer, so
        // this-> is needed.
        const QString name = this->name("Machine_Code_Write");
        const QString first = FillFirst(t(c.passes ? "Msg_Mes_Item_Pass" : "Msg_Mes_Item_Ng"), name);
        // An echo that differs is still shown, to let the operator compare. The read error takes
        // its place when there was no valid reply.
        const QString second =
            c.echo.isEmpty() && !c.passes ? readError() : FillFirst(t("Msg_Mes_Curt_Item_Read_Str"), c.echo);
        EXPECT_EQ(op.lines, (QStringList{first, second, ""}));
        EXPECT_TRUE(op.questions.isEmpty()); // the device id is never retried
    }
}

// The id is checked before anything is sent. The run counts as failed and writes the finish line,
// but no line for the item; the reason comes in a box.
TEST_F(MesTest, AnEmptyDeviceIdSendsNothing) {
    limits["Mes_DeviceId"] = "";
    rec.expect();
    EXPECT_EQ(run(), MesRun::Outcome::Failed);
    // Events still waiting are handled first, so that a box arriving through the event loop is
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, FillFirst(t("Msg_Mes_Item_Param_Not_Null"), name("Machine_Code_Write")));
    EXPECT_TRUE(mesFrames().empty());
    EXPECT_EQ(op.lines, QStringList{finish()});
    EXPECT_TRUE(portClosed());
}

TEST_F(MesTest, CancelStopsBetweenItemsAndSaysSo) {
    op.cancelAfterLines = 5; // after the SRAM item's lines
    EXPECT_EQ(run(), MesRun::Outcome::Cancelled);
    EXPECT_EQ(codes(), (QList<int>{237, 3}));
    EXPECT_EQ(tail(2), (QStringList{t("Lang_Mes_Cancelled"), finish()}));
    EXPECT_TRUE(portClosed());
}

// A port that cannot be opened has an outcome of its own. Unlike a failed run it leaves the memo
// empty, without even the finish line.
TEST_F(MesTest, APrinterThatIsNotThereWritesNothing) {
    printer.setRefuseConnections(true);
    rec.expect();
    EXPECT_EQ(run(), MesRun::Outcome::NotOpened);
    EXPECT_TRUE(op.lines.isEmpty());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.startsWith(gErrTexts.OpenPort));
}

// ---- the window ----

namespace {

// Adds the window and its limits file. The window reads the file when it is built and writes it
// when it is destroyed, so a test has to write the file before building the window and read it
// after the window is gone.
class MesWindowTest : public MesTest {
protected:
    QString paramFile() const { return app.path() + "Config/MesFiles/MesParamConfig.ini"; }
    void writeParams(const QByteArray& text) {
        // QFile::open makes no folders, so the path has to exist first. Opening with WriteOnly
        // empties an older file, and without the Text flag the \r\n in the text is written as it
        // stands.
        QDir().mkpath(app.path() + "Config/MesFiles");
        QFile f(paramFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QString edit(TfrmMesMain& w, const char* key) {
        return w.LimitEdit(QString::fromLatin1(key))->text();
    }
    static QStringList memo(TfrmMesMain& w) {
        QStringList l = w.Memo1()->toPlainText().split('\n');
        return l;
    }
};

} // namespace

TEST_F(MesWindowTest, LimitsAreKeptInTheirFileInFileOrder) {
    {
        // The block ends the window's life, and with it comes the save; no test code calls
        // SaveLimits here.
        TfrmMesMain w;
        for (const MesLimitKey& k : kMesLimitKeys)
            EXPECT_EQ(edit(w, k.key), QString::fromLatin1(k.def)) << k.key; // no file yet: defaults
        w.LimitEdit("Mes_Vol_Min")->setText("2000");
        w.LimitEdit("Mes_Temp_Max")->setText("60");
        w.LimitEdit("Mes_DeviceId")->setText(QString::fromUtf8("设备-01"));
    }
    QFile f(paramFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Empty parts are skipped because the last line ends with a line break too. The 29 that remain
    // are the section header and 28 key lines.
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 29);
    EXPECT_EQ(lines[0], "[MesParams]");
    for (size_t i = 0; i < kMesLimitKeys.size(); ++i)
        EXPECT_TRUE(lines[int(i) + 1].startsWith(QString::fromLatin1(kMesLimitKeys[i].key) + "="))
            << lines[int(i) + 1].toStdString();
    EXPECT_TRUE(lines.contains("Mes_Vol_Min=2000"));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("Mes_DeviceId=设备-01")));

    TfrmMesMain again;
    EXPECT_EQ(edit(again, "Mes_Vol_Min"), "2000");
    EXPECT_EQ(edit(again, "Mes_Temp_Max"), "60");
    // This edit was not touched, so the saved file carried its default over.
    EXPECT_EQ(edit(again, "Mes_Vol_Max"), "10000");
    EXPECT_EQ(edit(again, "Mes_DeviceId"), QString::fromUtf8("设备-01"));
}

// A save that fails half way must leave the old file whole and nothing beside it. The window keeps
// the typed value, so the same save works once there is room.
TEST_F(MesWindowTest, AFullDiskKeepsTheLimitsFileAndSaysWhy) {
    writeParams("[MesParams]\r\nMes_Vol_Min=1200\r\n");
    auto bytes = [this] {
        QFile f(paramFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray old = bytes();
    TfrmMesMain w;
    w.LimitEdit("Mes_Vol_Min")->setText("1300");
    // The fault strikes in the write step, before the old file could have been replaced.
    SetFileFault({FileStep::Write, 1, ENOSPC});
    rec.expect();
    EXPECT_FALSE(w.SaveLimits());
    ClearFileFault();
    EXPECT_EQ(bytes(), old);
    // The folder listing shows that no partly written file is left next to the real one.
    EXPECT_EQ(QDir(app.path() + "Config/MesFiles").entryList(QDir::Files), QStringList{"MesParamConfig.ini"});
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains(QDir::toNativeSeparators(paramFile())));
    // strerror gives its text in the system's local encoding, hence fromLocal8Bit.
    EXPECT_TRUE(rec.boxes[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_TRUE(w.SaveLimits());
    EXPECT_EQ(IniFile::read(paramFile(), "MesParams", "Mes_Vol_Min"), "1300");
}

TEST_F(MesWindowTest, LimitsFromTheFilePassTheEditRule) {
    // A comment line and missing keys are no reason to refuse a file. Bounds made of digits go
    // through the same rule as typed ones, so 007 is shown as 7, and a missing key gets its
    // default.
    writeParams("; limits of line 3\r\n[MesParams]\r\nMes_Vol_Min=0\r\nMes_Vol_Max=007\r\n"
                "Mes_Temp_Max=4294967295\r\nMes_DeviceId=ABCDEFGHIJKLMNOPQRST\r\n");
    TfrmMesMain w;
    EXPECT_TRUE(w.limitsRefusal().isEmpty());
    EXPECT_EQ(edit(w, "Mes_Vol_Min"), "0");
    EXPECT_EQ(edit(w, "Mes_Vol_Max"), "7");
    EXPECT_EQ(edit(w, "Mes_Temp_Max"), "4294967295");
    EXPECT_EQ(edit(w, "Mes_LEDL_Max"), "10000");                // missing key
    EXPECT_EQ(edit(w, "Mes_DeviceId"), "ABCDEFGHIJKLMNOPQRST"); // the 16 are a typing limit only
    EXPECT_TRUE(rec.boxes.empty());
}

// A bound in the file that is not a plain number within 32 bits is refused with its line, not
// repaired. Typed into an edit, 99999999999 would be clamped; here it stays visible as written,
// and the refusal holds back the test run and the save at closing.
TEST_F(MesWindowTest, AMistypedBoundRefusesTheFileByLineAndKeyAndNoTestRuns) {
    const struct {
        const char* line; // the third line of the file, after the header and a sound bound
        const char* shown;
    } rows[] = {
        {"Mes_Vol_Min=4,800", "4,800"}, {"Mes_Vol_Min=1200mV", "1200mV"},
        {"Mes_Temp_Max=60C", "60C"},    {"Mes_Vol_Min=-5", "-5"},
        {"Mes_LEDH_Max=", ""},          {"Mes_Temp_Max=99999999999", "99999999999"},
        {"Mes_Font_Crc=0x1F", "0x1F"},  {"Mes_REGL2_Min=12.5", "12.5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const QByteArray text =
            QByteArray("[MesParams]\r\nMes_Vol_Max=5000\r\n") + r.line + "\r\nMes_DeviceId=ABC123\r\n";
        writeParams(text);
        // The part before the first equals sign is the key, for example Mes_Vol_Min.
        const QString key = QString::fromLatin1(r.line).section('=', 0, 0);
        const QString refusal =
            FillFirst(ToolText("Lang_Mes_LimitsRefused"),
                      {QDir::toNativeSeparators(paramFile()), "3", QString::fromLatin1(r.line)});
        // Boxes of the row before are dropped, so the counts of one and two hold for this window.
        rec.boxes.clear();
        {
            rec.expect();
            // The first box comes while the window is being built; pressing Start brings the same
            // text again and starts no job.
            TfrmMesMain w;
            ASSERT_EQ(rec.boxes.size(), 1u);
            EXPECT_EQ(rec.boxes[0].text, refusal);
            EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
            EXPECT_EQ(w.limitsRefusal(), refusal);
            EXPECT_EQ(edit(w, key.toLatin1().constData()), r.shown) << "shown as written";
            EXPECT_EQ(edit(w, "Mes_Vol_Max"), "5000");

            rec.expect();
            w.StartButton()->click();
            EXPECT_FALSE(w.job().running());
            ASSERT_EQ(rec.boxes.size(), 2u);
            EXPECT_EQ(rec.boxes[1].text, refusal);
            w.LimitEdit("Mes_Vol_Max")->setText("6000"); // an edit in the window is not written over the file
        }
        // Still two after the window is gone: closing neither saves nor adds a box.
        EXPECT_EQ(rec.boxes.size(), 2u);
        QFile f(paramFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), text) << "kept as the operator wrote it";
    }
    // Checked after all rows: Start was pressed in each, and the printer never saw a connection.
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    EXPECT_TRUE(mesFrames().empty());
}

TEST_F(MesWindowTest, AFileShippedBesideTheProgramServesUntilTheUserHasOne) {
    // Declared before the window, so it is destroyed after it; the window saves into this folder
    // on its way out.
    TempDir user;
    writeParams("[MesParams]\r\nMes_Vol_Min=1200\r\n"); // below the program folder
    TfrmMesMain w;
    // The first folder is the user's, where limits are saved, the second the program's, which is
    // read as long as the user has no file. The window was built with the earlier paths, so it has
    // to load again.
    ASSERT_TRUE(InitMesPaths(user.path(), app.path()));
    w.LoadLimits();
    EXPECT_EQ(edit(w, "Mes_Vol_Min"), "1200");
    w.LimitEdit("Mes_Vol_Min")->setText("1300");
    ASSERT_TRUE(w.SaveLimits());
    EXPECT_EQ(IniFile::read(user.path() + "Config/MesFiles/MesParamConfig.ini", "MesParams", "Mes_Vol_Min"),
              "1300");
    // The save went to the user's folder, and the shipped file keeps its 1200.
    EXPECT_EQ(IniFile::read(paramFile(), "MesParams", "Mes_Vol_Min"), "1200");
    // Both files exist now, and the user's 1300 wins over the shipped 1200.
    w.LoadLimits();
    EXPECT_EQ(edit(w, "Mes_Vol_Min"), "1300");
}

TEST_F(MesWindowTest, AFolderThatCannotBeMadeGivesOneBox) {
    QFile blocker(app.path() + "Config"); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Held by pointer so that the test chooses the moment of destruction, which is when the save
    // runs into the blocked folder.
    auto w = std::make_unique<TfrmMesMain>();
    // Opening the window says nothing: limits that have not been saved yet are no error, and the
    // defaults serve.
    EXPECT_TRUE(rec.boxes.empty());
    rec.expect();
    w.reset();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.contains("MesParamConfig.ini"));
}

TEST_F(MesWindowTest, TypedCharactersFollowTheRules) {
    TfrmMesMain w;
    QLineEdit* e = w.LimitEdit("Mes_Vol_Max");
    // Deleting everything makes the rule put in a 0 with the caret behind it. The first digit
    // typed then gives 01, which the rule shows as 1.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "0");
    EXPECT_EQ(e->cursorPosition(), 1);
    QTest::keyClicks(e, "1a2-3. ");
    EXPECT_EQ(e->text(), "123");
    // Seven nines give 1239999999, which still fits. The eighth goes over 32 bits and is clamped,
    // and each further one is clamped again.
    QTest::keyClicks(e, "9999999999");
    EXPECT_EQ(e->text(), "4294967295");
    // The first 0 makes a leading zero, which is removed, and the caret stays at 1. The second
    // lands behind the 4, giving 40294967295, which is clamped to the same number.
    e->setCursorPosition(0);
    QTest::keyClicks(e, "00");
    EXPECT_EQ(e->text(), "4294967295");

    QLineEdit* id = w.LimitEdit("Mes_DeviceId");
    id->clear();
    QTest::keyClicks(id, "-ab cd.EFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(id->text(), "-ab cd.EFGHIJKLM"); // no key filter, 16 characters
}

// The run works on its own thread while the window shows its questions, so this covers what
// ScriptOperator replaces in the tests above: dialogs, memo and buttons.
TEST_F(MesWindowTest, TheRunGoesOnItsOwnThreadAndTheWindowAnswers) {
    // One failure and one pass make one request more than the sequence has items: 33 codes for 32
    // items.
    printer.setMesScript(202, {MesReply::flag(2), MesReply::flag(1)});
    TfrmMesMain w;
    w.LimitEdit("Mes_DeviceId")->setText("ABC123");
    QStringList asked;
    // Handlers are used in the order they are queued: the retry question of the USB item first,
    // then the three operator items.
    rec.onDialog([&](QDialog& d) {
        auto* e = qobject_cast<TfrmMesError*>(&d);
        EXPECT_TRUE(e);
        // EXPECT_TRUE does not stop the handler, so the pointer is tested again before use;
        // qobject_cast gives null for any other dialog.
        if (e) asked << e->MessageText();
        return 0; // the close box: Retry
    });
    for (int i = 0; i < 3; ++i)
        rec.onDialog([&](QDialog& d) {
            auto* o = qobject_cast<TfrmMesDialog*>(&d);
            EXPECT_TRUE(o);
            if (o) asked << o->MessageText();
            return 1;
        });
    // Old text put in on purpose: the first memo line checked below shows that Start clears the
    // memo.
    w.Memo1()->setPlainText("earlier run");
    w.StartButton()->click();
    // The click has returned while the run goes on, so the buttons already show the running state.
    EXPECT_FALSE(w.StartButton()->isEnabled());
    EXPECT_TRUE(w.CancelButton()->isEnabled());
    // The questions are answered during this wait, because the run needs the window's thread for
    // them.
    ASSERT_TRUE(w.job().waitFinished(15000));
    EXPECT_TRUE(w.StartButton()->isEnabled());
    EXPECT_FALSE(w.CancelButton()->isEnabled());
    EXPECT_EQ(w.lastOutcome(), MesRun::Outcome::Passed);
    EXPECT_EQ(codes().size(), 33);
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0], ng("Usb_Host_Test") + kCrLf + t("Msg_Mes_ReTry_Or_Not"));
    const QStringList lines = memo(w);
    EXPECT_EQ(lines.front(), pass("Machine_Code_Write"));
    EXPECT_EQ(lines.back(), finish());
    EXPECT_TRUE(portClosed());
}

// The run is blocked on its question when the cancel comes. It has to end as cancelled and not as
// failed, although the dialog closes with an answer as well.
TEST_F(MesWindowTest, CancelWakesTheRunWaitingForAnAnswer) {
    printer.setMesScript(202, {MesReply::flag(2)});
    TfrmMesMain w;
    w.LimitEdit("Mes_DeviceId")->setText("ABC123");
    rec.onDialog([&](QDialog&) {
        w.CancelButton()->click(); // what a stop does while the question is open
        return 2;
    });
    w.StartButton()->click();
    ASSERT_TRUE(w.job().waitFinished(15000));
    EXPECT_EQ(w.lastOutcome(), MesRun::Outcome::Cancelled);
    // The USB item is the last code and appears once, so the cancelled question led to no second
    // try.
    EXPECT_EQ(codes(), codesUpTo(202));
    const QStringList lines = memo(w);
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{t("Lang_Mes_Cancelled"), finish()}));
    EXPECT_TRUE(portClosed());
}

TEST_F(MesWindowTest, CancelDuringAnExchangeStopsBeforeTheNextItem) {
    printer.setMesScript(3, {MesReply::silence()}); // each try waits out the whole reply time
    TfrmMesMain w;
    w.LimitEdit("Mes_DeviceId")->setText("ABC123");
    w.StartButton()->click();
    // The first frame is the device id and the second the SRAM request, so the cancel below falls
    // while the run waits for a reply that will not come.
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    w.CancelButton()->click();
    // The limit is wider than in the tests above because the silent exchange has to run out before
    // the run can see the cancel.
    ASSERT_TRUE(w.job().waitFinished(60000));
    EXPECT_EQ(rec.dialogsRun, 0); // the read-error question never came up
    EXPECT_EQ(codes(), (QList<int>{237, 3}));
    EXPECT_EQ(memo(w).back(), finish());
    EXPECT_TRUE(memo(w).contains(t("Lang_Mes_Cancelled")));
    EXPECT_TRUE(portClosed());
}

// Closing in the middle of an exchange has to do three things: stop the run before its next item,
// ask no question of a window that is going away, and save the limits.
TEST_F(MesWindowTest, ClosingTheWindowStopsTheRunAndKeepsTheLimits) {
    printer.setMesScript(3, {MesReply::silence()});
    // Held by pointer, since the checks below have to come after the destruction that waits for
    // the run and saves.
    auto w = std::make_unique<TfrmMesMain>();
    w->LimitEdit("Mes_DeviceId")->setText("XYZ");
    w->StartButton()->click();
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    w->reject(); // returns at once; the window's destruction waits for the run to end
    w.reset();
    EXPECT_EQ(codes(), (QList<int>{237, 3})) << "no item after the one under way";
    EXPECT_EQ(rec.dialogsRun, 0);
    EXPECT_EQ(IniFile::read(paramFile(), "MesParams", "Mes_DeviceId"), "XYZ");
    EXPECT_TRUE(portClosed());
}

// A limits file that is there but yields no limits, or holds a line that is
// none of section, key and comment, or cannot be read at all, is named with
// the file (and the line) before any run; no test runs on the built-in
// limits in its place, and closing the window leaves the operator's file as it was.
TEST_F(MesWindowTest, AFileThatYieldsNoLimitsIsNamedAndKeptAndNoTestRuns) {
    // Spells the expected text by character codes, since control characters and U+FFFD would be
    // hard to see in a literal.
    auto chars = [](std::initializer_list<char16_t> units) {
        QString out;
        for (const char16_t u : units)
            out += QChar(u);
        return out;
    };
    const QString file = QDir::toNativeSeparators(paramFile());
    // The sized byte arrays need their lengths because a zero byte would end the text early; the
    // literal is split before abc because those letters would be read as part of the hex escape.
    // In the refusal each odd byte is shown as the character of its own number, except 0x00, 0x01
    // and 0x7f, which become U+FFFD. A sound section further down does not rescue a file whose
    // first line cannot be read.
    const struct {
        const char* what;
        QByteArray bytes; // empty and folder: a folder where the file belongs
        bool folder;
        QString refusal;
    } rows[] = {
        {"empty", "", false, FillFirst(ToolText("Lang_Mes_LimitsNone"), {file, "MesParams"})},
        {"blank lines and comments", "\r\n; limits\r\n\r\n", false,
         FillFirst(ToolText("Lang_Mes_LimitsNone"), {file, "MesParams"})},
        {"misspelt section", "[MesParam]\r\nMes_Vol_Min=1200\r\n", false,
         FillFirst(ToolText("Lang_Mes_LimitsNone"), {file, "MesParams"})},
        {"random bytes",
         QByteArray("\x8f\x01\xfe\x7f"
                    "abc\x9c",
                    8),
         false,
         FillFirst(ToolText("Lang_Mes_LimitsLineUnread"),
                   {file, "1", chars({0x8f, 0xfffd, 0xfe, 0xfffd, 'a', 'b', 'c', 0x9c})})},
        {"random bytes with a NUL", QByteArray("\x00\xe3\x81\r\n[MesParams]\r\nMes_Vol_Min=9\r\n", 33), false,
         FillFirst(ToolText("Lang_Mes_LimitsLineUnread"), {file, "1", chars({0xfffd, 0xe3, 0x81})})},
        {"a line that is no key", "[MesParams]\r\nMes_Vol_Max=5000\r\nMes_Vol_Min 1200\r\n", false,
         FillFirst(ToolText("Lang_Mes_LimitsLineUnread"), {file, "3", "Mes_Vol_Min 1200"})},
        {"unreadable", "", true, FillFirst(ToolText("Lang_Mes_LimitsUnreadable"), file)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The row before may have left a file or a folder at this path, and each of the two calls
        // clears one of them.
        QFile::remove(paramFile());
        QDir(paramFile()).removeRecursively();
        if (r.folder)
            ASSERT_TRUE(QDir().mkpath(paramFile()));
        else
            writeParams(r.bytes);
        rec.boxes.clear();
        {
            rec.expect();
            TfrmMesMain w;
            ASSERT_EQ(rec.boxes.size(), 1u);
            EXPECT_EQ(rec.boxes[0].text, r.refusal);
            EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
            EXPECT_EQ(w.limitsRefusal(), r.refusal);

            rec.expect();
            w.StartButton()->click();
            EXPECT_FALSE(w.job().running());
            ASSERT_EQ(rec.boxes.size(), 2u);
            EXPECT_EQ(rec.boxes[1].text, r.refusal);
            w.LimitEdit("Mes_Vol_Max")->setText("6000"); // not written over the file at close
        }
        EXPECT_EQ(rec.boxes.size(), 2u);
        // A folder has no bytes to compare, so it is enough that it is still there as a folder.
        if (r.folder) {
            EXPECT_TRUE(QFileInfo(paramFile()).isDir());
        } else {
            QFile f(paramFile());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), r.bytes) << "kept as the operator wrote it";
        }
    }
    // The last row leaves a folder where the file belongs; it is taken away before the fixture
    // cleans up.
    QDir(paramFile()).removeRecursively();
    EXPECT_EQ(printer.connectionsAccepted(), 0);
    EXPECT_TRUE(mesFrames().empty());
}

// A pair whose minimum lies above its maximum fails whatever the printer
// says, as before; the operator is told which pair before the run starts.
TEST_F(MesWindowTest, APairNoValueCanPassIsNamedBeforeTheRun) {
    // The voltage pair is reversed. The temperature pair is equal, which the value 7 can still
    // pass, so the box must not name it.
    writeParams("[MesParams]\r\nMes_Vol_Min=5000\r\nMes_Vol_Max=100\r\nMes_Temp_Min=7\r\nMes_Temp_Max=7\r\n");
    // Silence holds the run at the SRAM item, which leaves time to see it running and to cancel
    // before the voltage item.
    printer.setMesScript(3, {MesReply::silence()});
    TfrmMesMain w;
    // Each bound is a sound number by itself, so the file is accepted and opening the window
    // brings no box.
    EXPECT_TRUE(w.limitsRefusal().isEmpty());
    EXPECT_TRUE(rec.boxes.empty());
    w.LimitEdit("Mes_DeviceId")->setText("ABC123");
    w.LimitEdit("Mes_LEDH_Min")->setText("20"); // typed in the window: named as well
    w.LimitEdit("Mes_LEDH_Max")->setText("19");
    rec.expect();
    w.StartButton()->click();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Warning);
    // All reversed pairs share one box, a line for each, with the pair from the file and the one
    // typed in the window treated alike.
    EXPECT_EQ(rec.boxes[0].text,
              FillFirst(ToolText("Lang_Mes_LimitsReversed"), {"Mes_Vol_Min=5000", "Mes_Vol_Max=100"}) + "\n" +
                  FillFirst(ToolText("Lang_Mes_LimitsReversed"), {"Mes_LEDH_Min=20", "Mes_LEDH_Max=19"}));
    EXPECT_TRUE(w.job().running()) << "the run goes on, with the rule that every value fails";
    ASSERT_TRUE(printer.waitForFrames(2, 20000));
    w.CancelButton()->click();
    ASSERT_TRUE(w.job().waitFinished(60000));
    EXPECT_TRUE(portClosed());
}
