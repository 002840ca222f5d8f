/*
 * Runs a printer through a fixed series of test stages in one port session and writes the results
 * to the operator and the debug log. Run chains the stages, and each stage its items, so the first
 * failure ends the test. An item builds its request, sends it through exchange and judges the
 * reply; flag and value items can be repeated through giveUp, whereas a text item gets one
 * attempt. An abort is remembered in a flag that stopped() checks along with the operator's
 * cancel, which is how Run tells a cancelled run from a failed one.
 */
#include "tools/MesRun.h"

#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolServices.h"
#include "tools/unit_MesUnit.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// A limit in UTF-8 bytes, not characters.
constexpr int kDeviceIdMaxBytes = 16;

QString hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' '));
}
} // namespace

// The last argument is the lower bound for a range and the reference for the other kinds, which
// ignore the maximum. Both ends of a range belong to it: with 10 to 20, 10 and 20 pass.
bool MesCompare(int kind, uint32_t value, uint32_t maximum, uint32_t minOrReference) {
    switch (kind) {
    case MesRange:
        return minOrReference <= value && value <= maximum;
    case MesGreater:
        return value > minOrReference;
    case MesLess:
        return value < minOrReference;
    case MesEqual:
        return value == minOrReference;
    case MesNotEqual:
        return value != minOrReference;
    default:
        // An unknown kind fails the item, so a wrong code cannot let a printer pass.
        return false;
    }
}

uint32_t MesParseUInt32(const QString& text, uint32_t def) {
    if (text.isEmpty()) return def;
    uint64_t v = 0;
    for (QChar ch : text) {
        // A sign, blank or letter anywhere discards the whole text: "12a" gives def, not 12.
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return def;
        v = v * 10 + uint64_t(ch.unicode() - '0');
        // Tested after each digit, so the 64-bit sum cannot wrap however long the text is.
        // 4294967295 is still accepted, 4294967296 gives def.
        if (v > 0xFFFFFFFFull) return def;
    }
    return uint32_t(v);
}

QByteArray MesUInt32ToBytes(uint32_t value) {
    QByteArray b;
    TGlobalFunc::PutInt32LE(value, b, 0);
    return b;
}

QByteArray MesDeviceIdPayload(const QString& id) {
    QByteArray bytes = id.toUtf8();
    if (bytes.size() <= kDeviceIdMaxBytes) return bytes;
    // With 15 ASCII letters and a two-byte character, byte 16 is that character's second half, so
    // the cut moves back to 15 and the character is left out whole.
    int cut = kDeviceIdMaxBytes;
    // Back off to the first byte of the character the limit falls in.
    while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

MesRun::MesRun(MesOperator& op, QHash<QString, QString> texts, QHash<QString, QString> limits)
    : m_op(op), m_texts(std::move(texts)), m_limits(std::move(limits)) {}

// ---- helpers ----

QString MesRun::text(const QString& key) const {
    const QString t = m_texts.value(key);
    return t.isEmpty() ? key : t; // a missing text never leaves a blank result line
}

QString MesRun::itemName(const char* suffix) const {
    return text(QStringLiteral("Msg_Mes_") + QString::fromLatin1(suffix));
}

QString MesRun::limitText(const char* key) const {
    // A missing limit reads as empty, so limit() turns it into the same default as a malformed
    // one.
    return m_limits.value(QString::fromLatin1(key));
}

uint32_t MesRun::limit(const char* key) const {
    return MesParseUInt32(limitText(key));
}

void MesRun::line(const QString& text) {
    // Blank separator lines reach the operator but not the log.
    if (!text.isEmpty()) WriteDebugLog("MES: " + text);
    m_op.AppendLine(text);
}

// The blank line closes an item, so only the last line of a result goes through here.
void MesRun::block(const QString& text) {
    line(text);
    line(QString());
}

QString MesRun::passLine(const QString& name) const {
    return FillFirst(text("Msg_Mes_Item_Pass"), name);
}
QString MesRun::ngLine(const QString& name) const {
    return FillFirst(text("Msg_Mes_Item_Ng"), name);
}
QString MesRun::valueLine(uint32_t value) const {
    return FillFirst(text("Msg_Mes_Curt_Item_Read_Int"), QString::number(value));
}

// Nothing here clears m_aborted again, so one abort stops the remaining items and stages too.
bool MesRun::stopped() const {
    return m_aborted || m_op.Cancelled();
}

MesRun::Reply MesRun::exchange(const QByteArray& request) {
    Reply r;
    // The reply tells its own length: the first pause ends once all of it is in.
    TransactBytes(request, r.bytes, AnswerEnd::selfDescribed(&TMesUnit::ReplyLength));
    // Read straight after the transaction, as the next port call may overwrite the global.
    r.linkFailed = gLastPortError != 0;
    WriteDebugLog("MES > " + hex(request) + " < " + hex(r.bytes));
    return r;
}

// ---- items ----

bool MesRun::giveUp(const QString& why, const QString& name, const QString& detail) {
    // Returns true when the item is over and false when it should be sent again. Any answer other
    // than Aborted or Ng counts as another attempt.
    const int answer = m_op.AskRetry(why + kCrLf + text("Msg_Mes_ReTry_Or_Not"));
    if (answer == MesOperator::Aborted) {
        // No failure line for this item: Run reports the whole run as cancelled.
        m_aborted = true;
        return true;
    }
    if (answer != MesOperator::Ng) return false;
    if (detail.isEmpty()) {
        block(ngLine(name));
    } else {
        line(ngLine(name));
        block(detail);
    }
    return true;
}

bool MesRun::TestBoolItem(const QString& name, uint16_t code) {
    QByteArray request;
    TMesUnit::BuildRequest(code, request);
    while (!stopped()) {
        // Reset for each attempt, so that an unreadable reply cannot inherit an earlier result.
        bool pass = false;
        const bool valid = TMesUnit::ReadBool(exchange(request).bytes, pass);
        if (pass) {
            block(passLine(name));
            return true;
        }
        // A reply that is no flag at all is a read error, not the printer's verdict.
        const QString readError = text("Msg_Mes_Param_Read_Error");
        if (valid ? giveUp(ngLine(name), name, {}) : giveUp(readError, name, readError)) return false;
    }
    // Reached when the run was stopped before or between attempts, with no result line for the
    // item.
    return false;
}

bool MesRun::valueItem(const QString& name, const QByteArray& request,
                       const std::function<bool(uint32_t)>& passes) {
    while (!stopped()) {
        uint32_t value = 0;
        if (TMesUnit::ReadInt(exchange(request).bytes, value)) {
            const QString detail = valueLine(value);
            // Only a value that was really read is judged; an unreadable reply takes the other
            // branch and its own message.
            if (passes(value)) {
                line(passLine(name));
                block(detail);
                return true;
            }
            // The question shows the measured value, and the same detail line goes into the result
            // if the operator accepts the failure.
            if (giveUp(ngLine(name) + kCrLf + detail, name, detail)) return false;
        } else {
            const QString readError = text("Msg_Mes_Param_Read_Error");
            if (giveUp(readError, name, readError)) return false;
        }
    }
    return false;
}

bool MesRun::TestIntItem(const QString& name, uint16_t code, uint32_t maximum, int kind,
                         uint32_t minOrReference) {
    QByteArray request;
    TMesUnit::BuildRequest(code, request);
    return valueItem(name, request, [=](uint32_t v) { return MesCompare(kind, v, maximum, minOrReference); });
}

bool MesRun::TestRangeItem(const QString& name, uint16_t code, uint32_t minimum, uint32_t maximum) {
    // The maximum goes before the kind, and the minimum travels last as minOrReference.
    return TestIntItem(name, code, maximum, MesRange, minimum);
}

bool MesRun::TestEqualItem(const QString& name, uint16_t code, uint32_t reference) {
    // The 0 fills the maximum, which MesEqual does not look at.
    return TestIntItem(name, code, 0, MesEqual, reference);
}

bool MesRun::TestNotEqualItem(const QString& name, uint16_t code, uint32_t reference) {
    return TestIntItem(name, code, 0, MesNotEqual, reference);
}

bool MesRun::TestFontCrcItem(const QString& name, uint16_t code, const QString& crcText,
                             const QString& lengthText, const QString& startText) {
    QByteArray request;
    // The start goes in as the data and the length as the argument behind the request; both are
    // parsed from decimal text.
    TMesUnit::BuildRequestWithData(code, MesUInt32ToBytes(MesParseUInt32(startText)), request,
                                   MesUInt32ToBytes(MesParseUInt32(lengthText)));
    const uint32_t expected = MesParseUInt32(crcText);
    return valueItem(name, request, [=](uint32_t v) { return v == expected; });
}

bool MesRun::TestTextItem(const QString& name, uint16_t code, const QString& text) {
    if (stopped()) return false;
    if (text.isEmpty()) {
        ShowBox(MsgIcon::Information, gMsgTitle, FillFirst(this->text("Msg_Mes_Item_Param_Not_Null"), name));
        return false;
    }
    // Only the device id is sent along. For any other code the request carries no data and the
    // printer's text is just compared with the expected one.
    const QByteArray sent = code == kDeviceIdCode ? MesDeviceIdPayload(text) : QByteArray();
    QByteArray request;
    TMesUnit::BuildRequestWithData(code, sent, request,
                                   code == kDeviceIdCode ? QByteArray("\n") : QByteArray());
    QString echo;
    // An unreadable reply fails the item at once, without a retry question.
    if (!TMesUnit::ReadText(exchange(request).bytes, echo)) {
        line(ngLine(name));
        block(this->text("Msg_Mes_Param_Read_Error"));
        return false;
    }
    // The printer keeps what went out: a cut id is compared as it was sent.
    const QByteArray expected = code == kDeviceIdCode ? sent : text.toUtf8();
    // ASCII case is ignored: "ab12" matches "AB12".
    const bool pass = AsciiLower(echo.toLatin1()) == AsciiLower(expected);
    line(pass ? passLine(name) : ngLine(name));
    block(FillFirst(this->text("Msg_Mes_Curt_Item_Read_Str"), echo));
    return pass;
}

bool MesRun::TestOperatorItem(const QString& name, uint16_t code) {
    QByteArray request;
    TMesUnit::BuildRequest(code, request);
    while (!stopped()) {
        // The printer acts on the request; its reply says nothing the operator cannot see.
        if (exchange(request).linkFailed) {
            // Nothing reached the printer: there is nothing for the operator to judge.
            const QString readError = text("Msg_Mes_Param_Read_Error");
            if (giveUp(readError, name, readError)) return false;
            continue;
        }
        // Pass and Ng settle the item and an abort ends the loop through stopped(). Any other
        // answer goes round again and sends the request anew, so the printer repeats the action.
        const int answer = m_op.AskOperator(FillFirst(text("Msg_Mes_Curt_Test_Item"), name));
        if (answer == MesOperator::Aborted) m_aborted = true;
        if (answer == MesOperator::Pass) {
            block(passLine(name));
            return true;
        }
        if (answer == MesOperator::Ng) {
            block(ngLine(name));
            return false;
        }
    }
    return false;
}

// ---- stages ----

bool MesRun::rangeByLimits(const char* suffix, uint16_t code, const char* limitName) {
    // "Vol" leads to the limits Mes_Vol_Min and Mes_Vol_Max.
    const QByteArray n(limitName);
    return TestRangeItem(itemName(suffix), code, limit(("Mes_" + n + "_Min").constData()),
                         limit(("Mes_" + n + "_Max").constData()));
}

bool MesRun::RunDeviceIdStage() {
    return TestTextItem(itemName("Machine_Code_Write"), kDeviceIdCode, limitText("Mes_DeviceId"));
}

bool MesRun::RunPowerStage() {
    // Any value but 0 passes the first item. The && keeps the later requests from being sent once
    // one has failed.
    return TestNotEqualItem(itemName("Sram_Test"), 3, 0) && rangeByLimits("Voltage_Test", 5, "Vol") &&
           rangeByLimits("Temperature_Test", 4, "Temp");
}

bool MesRun::RunInterfaceStage() {
    return TestBoolItem(itemName("Usb_Host_Test"), 202) && TestBoolItem(itemName("Ethernet_Ip_Check"), 561) &&
           TestBoolItem(itemName("Serial_Port_Test"), 36);
}

bool MesRun::RunSensorStage() {
    // The names of an item and its limits differ for the Diff entries: Diff_PAPER uses LED_Diff,
    // Diff_Label uses REG1_Diff and Diff_BLACK_T1 uses REG2_Diff.
    return rangeByLimits("Read_Sensor_LEDH", 24, "LEDH") && rangeByLimits("Read_Sensor_LEDL", 23, "LEDL") &&
           rangeByLimits("Read_Sensor_Diff_PAPER", 255, "LED_Diff") &&
           rangeByLimits("Read_Sensor_REGH1", 26, "REGH1") &&
           rangeByLimits("Read_Sensor_REGL1", 25, "REGL1") &&
           rangeByLimits("Read_Sensor_Diff_Label", 256, "REG1_Diff") &&
           rangeByLimits("Read_Sensor_REGH2", 18, "REGH2") &&
           rangeByLimits("Read_Sensor_REGL2", 6, "REGL2") &&
           rangeByLimits("Read_Sensor_Diff_BLACK_T1", 257, "REG2_Diff");
}

bool MesRun::RunCrcStage() {
    return TestEqualItem(itemName("Firmware_Crc_Value"), 204, limit("Mes_firmware_crc")) &&
           TestEqualItem(itemName("Bootloader_Crc"), 503, limit("Mes_bootloader_crc"));
}

bool MesRun::RunFontCrcStage() {
    return TestFontCrcItem(itemName("Font_Crc_Test"), 242, limitText("Mes_Font_Crc"),
                           limitText("Mes_Font_Length"), limitText("Mes_Font_Start_Addr"));
}

bool MesRun::RunButtonStage() {
    static const std::pair<const char*, uint16_t> items[] = {
        {"Feed_Button_Press", 31},
        {"Feed_Button_Release", 30},
        {"Pause_Button_Press", 218},
        {"Pause_Button_Release", 217},
        {"Calibration_Button_Press", 352},
        {"Calibration_Button_Release", 353},
        {"Ribbon_Movement_Reflection", 55},
        {"Ribbon_Movement_No_Reflection", 56},
        {"Cover_Open_Test", 8},
        {"Cover_Close_Test", 27},
    };
    // Items run in table order, each press ahead of its release and open ahead of close, and the
    // first failure skips the rest.
    for (const auto& [suffix, code] : items)
        if (!TestBoolItem(itemName(suffix), code)) return false;
    return true;
}

bool MesRun::RunOperatorStage() {
    return TestOperatorItem(itemName("Buzzer_Test"), 43) && TestOperatorItem(itemName("Led_Test"), 9) &&
           TestOperatorItem(itemName("Print_Test"), 42);
}

// ---- the run ----

MesRun::Outcome MesRun::Run() {
    ToolPause(100);
    // Ends the cancelled, completed and thrown ways out alike; a port that did not open returns
    // without this line.
    const auto finish = [this] { line(text("Msg_Mes_Finish_And_Next")); };
    // A cancel during the pause ends the run before the port is touched.
    if (stopped()) {
        line(text("Lang_Mes_Cancelled"));
        finish();
        return Outcome::Cancelled;
    }
    ToolSession port(ToolSession::Kind::CurrentPort); // its box tells why it did not open
    if (!port.ok()) return Outcome::NotOpened;
    bool passed = false;
    try {
        passed = RunDeviceIdStage() && RunPowerStage() && RunInterfaceStage() && RunSensorStage() &&
                 RunCrcStage() && RunFontCrcStage() && RunButtonStage() && RunOperatorStage();
    } catch (...) {
        // The port is closed before the closing line is written, here as on the normal way out,
        // and the exception then goes on to the caller.
        port.close();
        finish();
        throw;
    }
    port.close();
    // Looked at before passed, because a stopped item also returns false and would read as a
    // failure. A cancel that arrives after the last item has passed still gives Cancelled.
    if (stopped()) {
        line(text("Lang_Mes_Cancelled"));
        finish();
        return Outcome::Cancelled;
    }
    finish();
    return passed ? Outcome::Passed : Outcome::Failed;
}
