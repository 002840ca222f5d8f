/*
 * Drives a printer through an object with its own handle, open flag and last error. A typed getter
 * or setter picks the binary key protocol or a text frame, opens the port if asked, exchanges the
 * data and closes the port again. The raw port and I/O calls first ask PortCallAllowed and return
 * kPortHeldResult when the port may not be used here. Handle starts null and must be filled before
 * a port can open.
 */
#include "printer/mdlDevPrt.h"
#include "libs/lintar/Lintar.h"

#include "printer/FrameValue.h"
#include "printer/PortHolder.h"
#include "printer/WireValue.h"
#include "printer/mdlPrtPort.h"

#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PrtCmd.h"
#include "printer/SecretFrames.h"

#include <QElapsedTimer>
#include <functional>
#include <mutex>
#include <thread>
#include <zlib.h>

namespace {

// The loaded language object is asked first; the language file is the fallback when it gives an
// empty text.
QString LangText(const QString& key) {
    const QString t = LangObjectText(key);
    if (!t.isEmpty()) return t;
    return GetLangText(gLangFileName, gLangId, key);
}

std::mutex gModelSourceGuard;
// The function-local static is built on first use, so registering a source does not depend on the
// order in which globals are initialised. Access it only with gModelSourceGuard held.
std::function<QString()>& modelSource() {
    static std::function<QString()> source;
    return source;
}

QString CurrentModel() {
    // The callback is copied under the lock and called after it is released, so a callback that
    // itself registers a source, or is slow, does not block on this mutex.
    std::function<QString()> source;
    {
        std::lock_guard g(gModelSourceGuard);
        source = modelSource();
    }
    return source ? source() : QString();
}

} // namespace

TDevPrt::TDevPrt()
    : Prefix(TextPrefix()), CrLf("\r\n"), GetValWord("getval "), DoWord("do "), WDfu("\"dfu\""),
      WOta("\"ota\""), WResetPrinter("\"reset_printer\""), WFormatDisk("\"fs_fatfs_format_disk\""),
      WBtEnterOta("\"bt_enter_ota\""), WBtParaReset("\"bt_para_reset\""),
      WFontDownloadQuick("\"font_download_quick\""), WRfidCalibrate("\"rfid_calibrate\""),
      WBtSwitch("\"bt_switch\""), WBtSvcMask("\"bt_svcmask\""), WBtGetVersion("\"bt_get_version\""),
      WPrinter("\"printer\""), WModel("\"model\""), WPackLength("\"pack_length\""),
      WPaperWidth("\"paper_width\""), WEthernetSwitch("\"ethernet_switch\""), WEthSwitch("\"eth_switch\""),
      WWlanSwitch("\"wlan_switch\""), WWlanKeyRequire("\"wlan_key_require\""),
      WUseCapacity("\"use_capacity\""), WV00("\"V00\""), WV01("\"V01\""), WV02("\"V02\""), WV03("\"V03\""),
      WV04("\"V04\""), WDisplayLanguage("\"display_language\""), WRfidWr("\"rfid_wr\""),
      WRfidReadPower("\"rfid_read_power\""), WRfidWritePower("\"rfid_write_power\""),
      WRfidPosOffset("\"rfid_pos_offset\"") {
    // zlib's table is copied into fixed 32-bit entries, because its element type may be wider on
    // some platforms.
    const z_crc_t* table = get_crc_table();
    for (size_t i = 0; i < CrcTable.size(); ++i)
        CrcTable[i] = uint32_t(table[i]);
}

// ---- port ----

int TDevPrt::PortOpenRaw(const QString& portString) {
    if (!PortCallAllowed("TDevPrt::PortOpenRaw")) return kPortHeldResult;
    // The mode is read once, so that a lock taken here is also released on failure even if the
    // global changes during the open.
    const bool locking = gPrinterTaskLockMode;
    if (locking && AcquirePrinterTaskLock() != 0) return -1;
    const PrinterHandle h = Handle;
    // A null handle is answered here with its own result code, without a call into the library.
    const int r = h ? PortOpen(h, portString) : InvalidHandleResult;
    // A port that did not open must not keep other processes out.
    if (r != 0 && locking) ReleasePrinterTaskLock();
    return r;
}

int TDevPrt::PortCloseRaw() {
    if (!PortCallAllowed("TDevPrt::PortCloseRaw")) return kPortHeldResult;
    if (gPrinterTaskLockMode) {
        const int r = ReleasePrinterTaskLock();
        if (r != 0) return r;
    }
    return PortClose(Handle);
}

bool TDevPrt::OpenPortEx(QString& errorText, bool showBox) {
    errorText.clear();
    // An open port is a success at once, without a call to the device. The flag alone decides
    // this, so LastError keeps its earlier value.
    if (PortOpenFlag != 0) return true;
    const QString port = PortString;
    const int r = PortOpenRaw(port);
    LastError = r;
    if (r == 0) {
        // The flag changes only after a successful open, so a failed attempt leaves the object
        // closed and the next call tries again.
        PortOpenFlag = -1;
        return true;
    }
    const PrinterHandle h = Handle;
    // Only a positive result with a handle is looked up as a port error. Other failures, such as
    // the -1 for a task lock that was not obtained, show the common text alone.
    const QString detail = r > 0 && h ? PortErrorText(h) : QString();
    WriteDebugLog(QStringLiteral("TDevPrt open \"%1\" failed: %2 %3").arg(port).arg(r).arg(detail));
    const QString text = LangText("_Err_OpenPort");
    errorText = detail.isEmpty() ? text : text + "\n" + detail;
    if (showBox) ShowBox(MsgIcon::Error, LangText("_MSG_Title_Error"), errorText);
    return false;
}

bool TDevPrt::OpenPort(bool showBox) {
    QString text;
    return OpenPortEx(text, showBox);
}

bool TDevPrt::ClosePortEx(QString& errorText, bool showBox) {
    errorText.clear();
    // Closing a port this object has not opened succeeds and sends nothing to the device.
    if (PortOpenFlag == 0) return true;
    const int r = PortCloseRaw();
    LastError = r;
    if (r == 0) {
        // After a failed close the flag stays set, so a later ClosePort tries again.
        PortOpenFlag = 0;
        return true;
    }
    errorText = LangText("Lang_Word_ClosePortFail");
    if (showBox) ShowBox(MsgIcon::Error, LangText("_MSG_Title_Error"), errorText);
    return false;
}

bool TDevPrt::ClosePort(bool showBox) {
    QString text;
    return ClosePortEx(text, showBox);
}

int TDevPrt::WriteData(const uint8_t* bytes, int count, bool trace) {
    // A refused call is still traced when asked for, with kPortHeldResult in the result column.
    // The leading :: selects the library function, since the plain name would find the members of
    // this class.
    const int r = PortCallAllowed("TDevPrt::WriteData") ? ::WriteData(Handle, bytes, count) : kPortHeldResult;
    if (trace) {
        QString line =
            QStringLiteral("  Action:下发请求指令 ([...]请求指令):,Res:") + QString::number(r) + ",Data:";
        line += TraceFrameHex(bytes, count); // secret values never reach the log
        WriteDebugLog(line);
    }
    return r;
}

int TDevPrt::ReadData(uint8_t* buffer, int count, int& got) {
    // Zeroed before the permission check, so a refused read reports no bytes.
    got = 0;
    if (!PortCallAllowed("TDevPrt::ReadData")) return kPortHeldResult;
    return ::ReadData(Handle, buffer, count, got);
}

int TDevPrt::ReadDataEOF(uint8_t* buffer, int offset, int count, uint8_t switch1, uint8_t switch2, int& got) {
    got = 0;
    if (!PortCallAllowed("TDevPrt::ReadDataEOF")) return kPortHeldResult;
    return ::ReadDataEOF(Handle, buffer, offset, count, switch1, switch2, got);
}

// Returns the planned pause in milliseconds, before PrtWaitAnswerOn scales it. How the wait itself
// ended is passed out only through waitResult.
int TDevPrt::WaitAfterWrite(const QString& kind, const AnswerEnd& end, int* waitResult) {
    const int ms = AnswerPauseAfterWrite(PortString, kind);
    const int r = PrtWaitAnswerOn(Handle, ms, end);
    if (waitResult) *waitResult = r;
    return ms;
}

// Reads and throws away input until a read fails or brings nothing, or a limit on bytes or time is
// reached.
void TDevPrt::DrainInput(int /*pauseMs*/) {
    uint8_t buf[128];
    QElapsedTimer clock;
    clock.start();
    int bytes = 0;
    for (;;) {
        int got = 0;
        const int r = ReadData(buf, int(sizeof buf), got);
        if (r != 0 || got <= 0) break;
        bytes += got;
        // A printer that never stops sending must not hold the caller forever.
        if (bytes >= kDrainMaxBytes || clock.elapsed() >= kDrainMaxMs) break;
    }
}

// ---- protocol ----

void TDevPrt::GetVal(const QByteArray& word, int& count, QString& answer) {
    // One query and its answer: old input is dropped, the frame is sent, the wait runs until the
    // answer's NUL or the end of the pause, and a single read collects it. The order matters,
    // since input dropped after the write could be the answer itself.
    answer.clear();
    count = 0;
    PrtDiscardStaleInputOn(Handle, word); // a late answer to an earlier query is not this one's
    WriteData(Prefix + GetValWord + word + CrLf, false);
    // One read follows: the pause waits for the NUL that ends a text answer.
    int waited = 0;
    WaitAfterWrite(QString(), AnswerEnd::nulMark(), &waited);
    uint8_t buf[256] = {};
    int got = 0;
    const int r = ReadDataEOF(buf, 0, 128, 0, 0, got);
    // The reported count is bounded before it is used as an index into buf.
    got = std::clamp(got, 0, 128);
    count = got;
    // A read that failed, or a printer that closed the connection mid-answer: no answer.
    if (r != 0 || waited == LT_ERR_DISCONNECTED) return;
    // NUL bytes are left out, and each other byte becomes the character with the same code, with
    // no code page conversion.
    for (int i = 0; i < got; ++i)
        if (buf[i] != 0) answer += QChar(buf[i]);
}

// Sends one setting as text. The word brings its own quotes and the value gets them here, so
// WBtSwitch with on gives setval "bt_switch" "on" after the prefix, then CR LF.
int TDevPrt::SetVal(const QByteArray& word, const QString& value) {
    const QByteArray bytes = Codepage::toAnsi(value);
    // A value that would end the frame early sends nothing at all.
    if (!IsFrameValue(value) || !IsFrameValue(bytes)) return kValueRefused;
    const int r = WriteData(Prefix + "setval " + word + " \"" + bytes + "\"" + CrLf, false);
    // Library write errors are folded into -1, which keeps them apart from kValueRefused, -2.
    return r == 0 ? 0 : -1;
}

// The result is the reverse of WriteData's: 1 for sent, 0 for failed. The library's own code is
// kept in LastError.
int TDevPrt::SendDo(const QByteArray& word, bool trace) {
    const int r = WriteData(Prefix + DoWord + word + CrLf, trace);
    LastError = r;
    return r == 0 ? 1 : 0;
}

// Only fills the frame; sending it is left to the caller.
void TDevPrt::BuildEnterOtaCmd(QByteArray& frame) const {
    frame = Prefix + DoWord + WOta + CrLf;
}

void TDevPrt::BuildGetPackLengthCmd(QByteArray& frame) const {
    frame = Prefix + GetValWord + WPackLength + CrLf;
}

// The number is padded to two digits and not cut when longer: 7 gives "V07", 12 gives "V12" and
// 123 gives "V123", with the double quotes as part of the value.
QByteArray TDevPrt::LanguageValue(int index) {
    if (index == 0) return "\"V00\"";
    if (index == 1) return "\"V01\"";
    return "\"V" + QByteArray::number(index).rightJustified(2, '0') + "\"";
}

// Continues a CRC-32 over data that comes in blocks. Start with 0 and pass each result into the
// next call; the final value equals that of one call over the joined blocks. An empty or null
// block returns start unchanged.
uint32_t TDevPrt::Crc32Update(uint32_t start, const uint8_t* bytes, size_t count) {
    if (count == 0 || !bytes) return start;
    uLong crc = start;
    // zlib takes at most uInt bytes per call.
    while (count > 0) {
        // A block of 3 GiB is taken in three calls of 1 GiB each.
        const uInt n = uInt(std::min<size_t>(count, 1u << 30));
        crc = crc32(crc, bytes, n);
        bytes += n;
        count -= n;
    }
    return uint32_t(crc);
}

// ---- actions ----

int TDevPrt::EnterDfu(bool trace) {
    return SendDo(WDfu, trace);
}

// Sends the command even when the open failed and returns 0 in either case, so the result does not
// tell whether the printer got it.
int TDevPrt::actionDo(const QByteArray& word, bool openPort) {
    if (openPort) OpenPort(true);
    SendDo(word, false);
    if (openPort) ClosePort(true);
    return 0;
}

int TDevPrt::ResetPrinter(bool openPort) {
    return actionDo(WResetPrinter, openPort);
}

// ---- typed getters and setters ----

void SetCurrentModelSource(std::function<QString()> source) {
    // The lock pairs with the one in CurrentModel, so a reader copies either the old source or the
    // new one, not one half replaced.
    std::lock_guard g(gModelSourceGuard);
    modelSource() = std::move(source);
}

// Three tests in order: generation 1 decides without looking at the model, then the two model
// lists, then the numeric mode. With none of them met, the text protocol is used.
bool TDevPrt::UsesKeyProtocol() {
    if (ProtocolGen == 1) return true;
    const QString model = CurrentModel();
    if (ModelInList(model, LocalModelList("SecondKeyLayout")) ||
        ModelInList(model, LocalModelList("KeyOnly")))
        return true;
    return gNumericModePermitted == 1;
}

// The word follows the current model, so it is looked up for each call and not stored.
QByteArray TDevPrt::EthSwitchWord() const {
    return FtnIsSupportedByModel(FTNNo_eth_Switch_CmdType2, CurrentModel()) ? WEthSwitch : WEthernetSwitch;
}

// Shared path of the typed getters. textOnly forces the text protocol even on a key printer, and
// id is then not used. It returns 1 for an answer and -1 for none, and value is cleared first so
// that no old text is left in it.
int TDevPrt::typedGet(bool openPort, const QByteArray& word, int id, bool textOnly, ByteForm form,
                      QString& value) {
    value.clear();
    const bool key = !textOnly && UsesKeyProtocol();
    // No text word: a printer of the text protocol has nothing to say.
    if (!key && word.isEmpty()) return 1;
    if (openPort) OpenPort(true); // goes on whatever the open gave
    bool ok = false;
    if (key) {
        uint8_t okFlag = 0, b = 0;
        GetKeyByte(kvtByte, okFlag, uint8_t(gNotFactory), uint16_t(id), b, false);
        ok = okFlag == 1;
        if (ok) {
            // Decimal passes any byte on. ZeroOne passes only 0 and 1: a byte of 5 leaves value
            // empty while the call still returns 1, so callers of that form must check for an
            // empty text.
            if (form == ByteForm::Decimal)
                value = QString::number(b);
            else if (b <= 1)
                value = QString::number(b);
        }
    } else {
        int count = 0;
        GetVal(word, count, value);
        ok = !value.isEmpty() || count > 0;
    }
    if (!ok) return -1; // the port stays open; the next OpenPort finds it so
    if (openPort) ClosePort(true);
    return 1;
}

// Shared path of the typed setters. Checks that can refuse a value come before the open, so a
// refused value causes no port traffic. By key, "On" is sent as 1 while "300" is refused because
// it exceeds 255; by text, the value goes out as given, blanks included.
int TDevPrt::typedSet(bool openPort, const QByteArray& word, int id, const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return 0;
    const bool key = UsesKeyProtocol();
    if (!key && word.isEmpty()) return 0;
    // A value the key protocol cannot take is not sent; the port stays untouched.
    const WireValue byte = ToWireValue(WireField{}, Wire::Key, trimmed);
    if (key && !byte.ok) return 0;
    if (!key && !IsFrameValue(value)) return 0; // refused before the port opens
    if (openPort) OpenPort(true);
    int result = 1;
    if (key) {
        uint8_t okFlag = 0;
        SetKeyByte(kvtByte, okFlag, uint8_t(gNotFactory), uint16_t(id), int(byte.number));
        // Only the key protocol reports back here; by text the result stays 1 once the value has
        // passed the checks.
        result = okFlag != 0 ? 1 : 0;
    } else {
        SetVal(word, value); // the write result is not examined
    }
    if (openPort) ClosePort(true);
    return result;
}

int TDevPrt::GetBtSvcMask(bool openPort, QString& value) {
    // The id 0 is a filler, because a text-only query does not use it.
    const int r = typedGet(openPort, WBtSvcMask, 0, true, ByteForm::Decimal, value);
    value = value.toUpper();
    return r;
}

int TDevPrt::GetEthSwitch(bool openPort, QString& value) {
    return typedGet(openPort, EthSwitchWord(), ParamIds::EthSwitch, false, ByteForm::Decimal, value);
}

int TDevPrt::GetPaperWidth(bool openPort, QString& value) {
    return typedGet(openPort, WPaperWidth, 0, true, ByteForm::Decimal, value);
}

int TDevPrt::GetWlanKeyRequire(bool openPort, QString& value) {
    return typedGet(openPort, WWlanKeyRequire, ParamIds::WifiKeyRequired, false, ByteForm::Decimal, value);
}

int TDevPrt::GetWlanSwitch(bool openPort, QString& value) {
    // The only getter here that takes the ZeroOne form.
    return typedGet(openPort, WWlanSwitch, ParamIds::WifiSwitch, false, ByteForm::ZeroOne, value);
}

int TDevPrt::GetBtSimplePairing(bool openPort, QString& value) {
    // There is no text word for this setting. On a text printer the call returns 1 with an empty
    // value and does not open the port.
    return typedGet(openPort, QByteArray(), ParamIds::BtSimplePairing, false, ByteForm::Decimal, value);
}

int TDevPrt::GetBtSwitch(bool openPort, QString& value) {
    return typedGet(openPort, WBtSwitch, ParamIds::BtSwitch, false, ByteForm::Decimal, value);
}

int TDevPrt::GetBtVersion(bool openPort, QString& value) {
    const int r = typedGet(openPort, WBtGetVersion, 0, true, ByteForm::Decimal, value);
    value = value.toUpper();
    return r;
}

int TDevPrt::SetEthSwitch(bool openPort, const QString& value) {
    return typedSet(openPort, EthSwitchWord(), ParamIds::EthSwitch, value);
}

int TDevPrt::SetBtSimplePairing(bool openPort, const QString& value) {
    // With the empty word, a text printer gets nothing and the result is 0.
    return typedSet(openPort, QByteArray(), ParamIds::BtSimplePairing, value);
}

int TDevPrt::SetBtSwitch(bool openPort, const QString& value) {
    return typedSet(openPort, WBtSwitch, ParamIds::BtSwitch, value);
}
