// The command library: feature switches and model names from Cendrix.ini,
// the release-service query, the port entries and the font-library download
// through the program's callbacks.
#include "libs/cendrix/Cendrix.h"

#include "libs/cendrix/CdxSupport.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>

using namespace cdx;

namespace {

// Guards all of gState; the entries below may be called from different threads.
std::mutex gStateMutex;
struct State {
    bool debug = false;
    QString dbgPath, logFile, toolType, oemCo, defName, basName;
    bool ready = false;
} gState;

// Takes a pointer to a member, so the six text setters share one locked assignment. A null value
// stores an empty text.
void setText(QString State::*field, const CdxChar* value) {
    std::lock_guard g(gStateMutex);
    gState.*field = fromC(value);
}

// A missing or non-numeric setting gives 5000 ms; numbers are held between 200 and 30000, so 50
// becomes 200 and 60000 becomes 30000.
int firmwareTimeoutMs() {
    bool ok = false;
    const int v = iniValue("Firmware", "TimeoutMs").toInt(&ok);
    return ok ? std::clamp(v, 200, 30000) : 5000;
}

} // namespace

extern "C" {

void CmdsInit(void) {}

void CmdsUnInit(void) {
    // Waits for the download's thread to end, so the call can take as long as the port callback in
    // progress.
    shutdownFontLibDownload();
}

// Gives the number of bytes the text stands for, which is the buffer size the next function needs:
// "1b 1c 26" gives 3. Invalid text and text without digits both give 0.
int32_t Cmn_GetHexadecimalStrNum(const CdxChar* hex) {
    bool ok = false;
    const QByteArray b = parseHex(fromC(hex), &ok);
    return ok ? int32_t(b.size()) : 0;
}

void Cmn_HexadecimalStrToBytes(const CdxChar* hex, int32_t count, uint8_t* buffer, int32_t bufferLen) {
    if (!buffer || count <= 0 || bufferLen <= 0) return;
    bool ok = false;
    const QByteArray b = parseHex(fromC(hex), &ok);
    if (!ok) return;
    // The smallest of the three limits counts: 3 parsed bytes, a count of 5 and a buffer of 2 copy
    // 2 bytes. The rest of the buffer is left as it was, and so is all of it when the text is
    // invalid.
    const int n = std::min({int(count), int(bufferLen), int(b.size())});
    std::copy_n(reinterpret_cast<const uint8_t*>(b.constData()), n, buffer);
}

// Widens each byte to one unit without decoding, so a multi-byte character comes out as several
// units. The bytes 41 42 00 43 with start 0 and count 4 give "AB".
void Cmn_BytesToStrByCharUntilZero(const uint8_t* buffer, int32_t start, int32_t count, CdxChar* out) {
    if (!out) return;
    // Written before the arguments are checked, so a refused call still leaves a terminated, empty
    // text.
    out[0] = 0;
    if (!buffer || start < 0 || count <= 0) return;
    int32_t i = 0;
    for (; i < count && buffer[start + i] != 0; ++i)
        out[i] = CdxChar(buffer[start + i]);
    out[i] = 0;
}

void Cmds_SetPrinterDefName(const CdxChar* name) {
    setText(&State::defName, name);
}
void Cmds_SetPrinterBasName(const CdxChar* name) {
    setText(&State::basName, name);
}
void Cmds_SetToolType(const CdxChar* value) {
    setText(&State::toolType, value);
}
void Cmds_SetOemCo(const CdxChar* value) {
    setText(&State::oemCo, value);
}
void Cmds_SetBaseDbgPath(const CdxChar* folder) {
    setText(&State::dbgPath, folder);
}
void Cmds_SetLogFile(const CdxChar* file) {
    setText(&State::logFile, file);
}

// Any value other than 0 switches it on.
void Cmds_SetIsDebug(uint8_t debug) {
    std::lock_guard g(gStateMutex);
    gState.debug = debug != 0;
}

void Cmds_TrySetAppToReady(void) {
    std::lock_guard g(gStateMutex);
    // Nothing in the interface sets this back, so once ready it stays ready.
    gState.ready = true;
}

uint8_t Cmds_GetAppIsReady(void) {
    std::lock_guard g(gStateMutex);
    return gState.ready ? 1 : 0;
}

// Looks the trimmed name up in the "ModelMap" section, ignoring case. With 0 the output is left
// untouched, so the caller has to check the result before using it.
uint8_t Cmds_TransformPrtName(const CdxChar* name, CdxChar* out) {
    const QString model = fromC(name).trimmed();
    if (model.isEmpty()) return 0;
    const QString mapped = iniValue("ModelMap", model);
    if (mapped.isEmpty()) return 0;
    toC(mapped, out);
    return 1;
}

// Kept for callers of older versions; maps nothing.
uint8_t Cmds_TransformPrtMapModel(const CdxChar*, CdxChar*) {
    return 0;
}

int32_t Cmds_DoTest(void) {
    return 0;
}

// Queries the service on the caller's thread and returns after the answer or the time limit, so a
// user interface should not call it from its main thread.
uint8_t Cmds_GetPrtFirmwareLastOutputInfo(const CdxChar* serviceUrl, const CdxChar* family, CdxChar* out1,
                                          CdxChar* out2, CdxChar* out3, CdxChar* out4, CdxChar* out5) {
    // Cleared before the query, so a failure leaves empty texts and not old content. toC skips
    // null pointers, so a caller may leave out texts it does not need.
    for (CdxChar* o : {out1, out2, out3, out4})
        toC({}, o);
    toC({}, out5, kCdxLongTextLen);
    FirmwareInfo info;
    if (!queryFirmware(fromC(serviceUrl), fromC(family), firmwareTimeoutMs(), info)) return 0;
    toC(info.version, out1);
    toC(info.url, out2);
    toC(info.date, out3);
    toC(info.checksum, out4);
    toC(info.notes, out5, kCdxLongTextLen);
    return 1;
}

// Just the value "1" in the "Permission" section grants. A missing number, or one with an empty
// value, is "unknown"; any other value is "refused". Both give 2, so the text alone tells them
// apart.
int32_t Cmds_GetPermissionByNo(const CdxChar* number, uint8_t* granted, CdxChar* text) {
    const QString no = fromC(number).trimmed();
    const QString v = no.isEmpty() ? QString() : iniValue("Permission", no);
    const bool yes = v == "1";
    if (granted) *granted = yes ? 1 : 0;
    toC(yes ? "granted" : v.isEmpty() ? "unknown" : "refused", text);
    return yes ? 1 : 2;
}

// The registration entries swap one atomic pointer, and null removes a callback. A running
// download loads the write, read, close and event pointers anew for each use, so a change reaches
// it in mid-transfer.
void Cmds_RegIoIsPortOpen(CdxIoIsPortOpen fn) {
    callbacks().isOpen = fn;
}
void Cmds_RegIoOpenPort(CdxIoOpenPort fn) {
    callbacks().open = fn;
}
void Cmds_RegIoClosePort(CdxIoClosePort fn) {
    callbacks().close = fn;
}
void Cmds_RegIoWriteData(CdxIoWriteData fn) {
    callbacks().write = fn;
}
void Cmds_RegIoReadData(CdxIoReadData fn) {
    callbacks().read = fn;
}
void Cmds_RegIoReadBuf(CdxIoReadOther fn) {
    callbacks().readBuf = fn;
}
void Cmds_RegIoReadDataEOF(CdxIoReadOther fn) {
    callbacks().readDataEof = fn;
}
void Cmds_RegIoReadBufEOF(CdxIoReadOther fn) {
    callbacks().readBufEof = fn;
}
void Cmds_RegCommunicationED(CdxCommunicationEvent fn) {
    callbacks().event = fn;
}

int32_t Cmds_IsPortOpen(void) {
    // Loaded once into a local, so the pointer tested is the pointer called; the port entries
    // below do the same. Without a callback the answer is 0, the same as "no".
    const CdxIoIsPortOpen f = callbacks().isOpen;
    return f ? f() : 0;
}

int32_t Cmds_OpenPort(int32_t* code) {
    const CdxIoOpenPort f = callbacks().open;
    return f ? f(code) : 0;
}

int32_t Cmds_ClosePort(int32_t* code) {
    const CdxIoClosePort f = callbacks().close;
    return f ? f(code) : 0;
}

int32_t Cmds_WriteData(const uint8_t* bytes, int32_t count) {
    const CdxIoWriteData f = callbacks().write;
    // A count of 0 is passed on to the callback here, while Cmds_ReadData refuses it.
    return f && bytes && count >= 0 ? f(bytes, count) : 0;
}

int32_t Cmds_ReadData(uint8_t* buffer, int32_t count, int32_t* got) {
    // Set first, so a refused read reports 0 bytes and not the caller's old value.
    if (got) *got = 0;
    const CdxIoReadData f = callbacks().read;
    return f && buffer && count > 0 ? f(buffer, count, got) : 0;
}

// The other read variants read nothing.
static int32_t readNothing(int32_t* got) {
    // The count is cleared, so a caller that looks at it alone also sees an empty read.
    if (got) *got = 0;
    return 0;
}
int32_t Cmds_ReadBuf(uint8_t*, int32_t, int32_t* got) {
    return readNothing(got);
}
int32_t Cmds_ReadDataEOF(uint8_t*, int32_t, int32_t* got) {
    return readNothing(got);
}
int32_t Cmds_ReadBufEOF(uint8_t*, int32_t, int32_t* got) {
    return readNothing(got);
}

uint8_t Cmds_PrtDown_FontLib_font_download(const CdxChar* fileName, CdxChar* outText, int32_t* outNumber,
                                           uint8_t* outId, int32_t* idLen) {
    QString message;
    int32_t serial = 0;
    QByteArray id;
    // fromC reads at most kCdxTextLen units, so a longer path is cut and then fails the file check
    // or names another file.
    const bool ok = startFontLibDownload(fromC(fileName), message, serial, id);
    // Filled on success as well as on refusal: "started" or the reason.
    toC(message, outText);
    if (outNumber) *outNumber = serial;
    // The identifier is copied without a terminator, so the caller needs idLen to know where it
    // ends. Without outId the length is reported as 0.
    const int n = std::min<int>(int(id.size()), kCdxIdLen);
    if (outId) std::copy_n(reinterpret_cast<const uint8_t*>(id.constData()), n, outId);
    if (idLen) *idLen = outId ? n : 0;
    return ok ? 1 : 0;
}

uint8_t Cmds_PrtDown_FontLib_font_download__Stop(const uint8_t* id, int32_t idLen) {
    // The length is checked before the bytes are read. The identifier must match in full; that of
    // an earlier download gives 0 and leaves the current one running.
    if (!id || idLen <= 0 || idLen > kCdxIdLen) return 0;
    return stopFontLibDownload(QByteArray(reinterpret_cast<const char*>(id), idLen)) ? 1 : 0;
}

} // extern "C"

// A download still running when the library is unloaded must not outlive it.
__attribute__((destructor)) static void cdxUnload() {
    // After CmdsUnInit has done the same work this finds no download and returns at once, unless
    // another was started in between.
    shutdownFontLibDownload();
}
