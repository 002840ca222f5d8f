// Binding of the optional command library: loaded by absolute path from the
// program folder's "PrtDll/", every wrapper works without it.
#include "app/CommandsDll.h"

#include "app/mdlGlobalVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"
#include "platform/PluginLoader.h"
#include "printer/CmdsIoCallbacks.h"
#include "printer/TConstVar.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <vector>

// One list drives both the name table and the binding, so the two cannot drift apart. Each name
// must also be a member of TCommandsDll, or CMDS_BIND does not compile, and it is the exact symbol
// looked up in the library. An entry taken out here leaves its member null, and the wrapper that
// uses it then quietly does nothing.
#define CMDS_ENTRIES(X)                                                                                      \
    X(CmdsInit)                                                                                              \
    X(CmdsUnInit)                                                                                            \
    X(Cmn_GetHexadecimalStrNum)                                                                              \
    X(Cmn_HexadecimalStrToBytes)                                                                             \
    X(Cmn_BytesToStrByCharUntilZero)                                                                         \
    X(Cmds_SetPrinterDefName)                                                                                \
    X(Cmds_SetPrinterBasName)                                                                                \
    X(Cmds_SetToolType)                                                                                      \
    X(Cmds_SetOemCo)                                                                                         \
    X(Cmds_TrySetAppToReady)                                                                                 \
    X(Cmds_GetAppIsReady)                                                                                    \
    X(Cmds_TransformPrtName)                                                                                 \
    X(Cmds_TransformPrtMapModel)                                                                             \
    X(Cmds_SetIsDebug)                                                                                       \
    X(Cmds_SetBaseDbgPath)                                                                                   \
    X(Cmds_SetLogFile)                                                                                       \
    X(Cmds_DoTest)                                                                                           \
    X(Cmds_GetPrtFirmwareLastOutputInfo)                                                                     \
    X(Cmds_GetPermissionByNo)                                                                                \
    X(Cmds_RegIoIsPortOpen)                                                                                  \
    X(Cmds_RegIoOpenPort)                                                                                    \
    X(Cmds_RegIoClosePort)                                                                                   \
    X(Cmds_RegIoWriteData)                                                                                   \
    X(Cmds_RegIoReadData)                                                                                    \
    X(Cmds_RegIoReadBuf)                                                                                     \
    X(Cmds_RegIoReadDataEOF)                                                                                 \
    X(Cmds_RegIoReadBufEOF)                                                                                  \
    X(Cmds_IsPortOpen)                                                                                       \
    X(Cmds_OpenPort)                                                                                         \
    X(Cmds_ClosePort)                                                                                        \
    X(Cmds_WriteData)                                                                                        \
    X(Cmds_ReadData)                                                                                         \
    X(Cmds_ReadBuf)                                                                                          \
    X(Cmds_ReadDataEOF)                                                                                      \
    X(Cmds_ReadBufEOF)                                                                                       \
    X(Cmds_PrtDown_FontLib_font_download)                                                                    \
    X(Cmds_PrtDown_FontLib_font_download__Stop)                                                              \
    X(Cmds_RegCommunicationED)

namespace {

#define CMDS_NAME(n) #n,
// Each name is turned into a string followed by a comma, so the order and the number of texts
// follow the list above.
const char* const kEntryNames[] = {CMDS_ENTRIES(CMDS_NAME)};
#undef CMDS_NAME

// An input text in its own zero-filled buffer: at most kCdxTextLen - 1 units.
struct InText {
    // The zero fill supplies the terminator: at most kCdxTextLen - 1 units are copied in, so the
    // last one stays zero.
    CdxChar buf[kCdxTextLen] = {};
    explicit InText(const QString& text) {
        // Longer text is cut without notice. If kCdxTextLen were 256, a text of 300 units would
        // keep 255, or 254 when unit 255 is the first half of a pair.
        qsizetype n = std::min<qsizetype>(text.size(), kCdxTextLen - 1);
        // Never leave half of a surrogate pair at the cut.
        if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate()) --n;
        // n counts 16-bit units and is scaled by the size of CdxChar, so the copy is right only
        // while CdxChar is as wide as Qt's UTF-16 unit.
        std::memcpy(buf, text.utf16(), size_t(n) * sizeof(CdxChar));
    }
};

// An output text buffer, read back at most to its end.
struct OutText {
    // The calls that fill this buffer are mostly not told its length, so the size chosen must
    // match what the library's interface expects for that argument.
    std::vector<CdxChar> buf;
    explicit OutText(int len = kCdxTextLen) : buf(size_t(len), 0) {}
    CdxChar* data() { return buf.data(); }
    QString text() const {
        // Without a terminator the search stops at the end of the buffer, so the whole buffer
        // becomes the text and nothing behind it is read.
        const auto end = std::find(buf.begin(), buf.end(), CdxChar(0));
        return QString::fromUtf16(buf.data(), end - buf.begin());
    }
};

} // namespace

const char* const* CmdsEntryNames() {
    return kEntryNames;
}
int CmdsEntryCount() {
    // Derived from the array itself, so it follows the list when entries are added or removed.
    return int(sizeof kEntryNames / sizeof kEntryNames[0]);
}

void InitNumericModePermission() {
    // Takes the library's return value, not the separate granted flag. It is a snapshot: a later
    // change in the library's answer shows only after another call.
    gNumericModePermitted = gGlobalVar ? gGlobalVar->GetPermissionByNo(kPermNumericMode) : 0;
}

// ---- life cycle ----

void TGlobalVar::LoadCommandsDll() {
    // The table is created before the file is looked for. When the library is missing or fails to
    // load, the table stays with null entries and every wrapper falls back to its default.
    if (!CmdsDll) CmdsDll = new TCommandsDll;
    // The parts are joined without a separator, so AppFolder has to end with one.
    CmdsDllPath = AppFolder + kCmdsDllFile;
    // A missing file is a normal case and is not logged; only a file that exists but cannot be
    // loaded leaves a line in the log.
    if (!QFileInfo::exists(CmdsDllPath)) return;
    QString error;
    void* module = PluginLoad(CmdsDllPath, &error);
    if (!module) {
        WriteLog("Command library not loaded: " + error);
        return;
    }
    CmdsDll->Module = module;
// The cast takes the signature from the library's header. Nothing compares it with the loaded file
// at run time, so header and library have to match. Entries are bound one by one, and a null one
// switches off only its own wrapper.
#define CMDS_BIND(n) CmdsDll->n = reinterpret_cast<decltype(CmdsDll->n)>(PluginSymbol(module, #n));
    CMDS_ENTRIES(CMDS_BIND)
#undef CMDS_BIND
    // The model-name normalisation asks the library from now on.
    if (CmdsDll->Cmds_TransformPrtName)
        SetModelNameTransform([this](const QString& name, QString* answer) {
            uint8_t changed = 0;
            QString out;
            // The answer is handed over even when the result is "not changed", so the caller has
            // to go by the returned flag.
            const bool ok = TransformPrtName(name, changed, out) != 0;
            if (answer) *answer = out;
            return ok;
        });
}

void TGlobalVar::FreeCommandsDll() {
    TCommandsDll* d = CmdsDll;
    // The shared pointer is cleared first. A wrapper called during the rest of the release then
    // finds no library and returns its default instead of using a table about to be deleted. A
    // second call returns at once.
    CmdsDll = nullptr;
    if (!d) return;
    // Same condition as in LoadCommandsDll, so the transform is withdrawn just when loading
    // installed it. This must come before the module is released.
    if (d->Cmds_TransformPrtName) SetModelNameTransform(nullptr);
    // Released whenever it was loaded, also when its file has gone meanwhile.
    PluginFree(d->Module);
    // The table goes last, because its Module member is still needed for the release.
    delete d;
}

// The order matters: the entries are bound first, the library is initialised, then it gets its
// debug, log and tool settings, and only after that is it asked to become ready. Without the
// library each step does nothing and AppIsReady ends as 0.
void TGlobalVar::InitCommandsDll() {
    LoadCommandsDll();
    CmdsInit();
    SetIsDebug(DebugMode);
    SetBaseDbgPath(GetLogFolder());
    SetLogFile(GetLogFileName());
    SetToolType(ToolType);
    SetOemCo(OemCo);
    TrySetAppToReady();
    // Read after the attempt above, since that call returns no result of its own.
    AppIsReady = GetAppIsReady();
    // This query serves the log only; nothing is stored from it.
    if (DebugMode)
        WriteLog("Permission " + kPermFirmwareCheck + ": " +
                 QString::number(GetPermissionByNo(kPermFirmwareCheck)));
}

void TGlobalVar::UninitCommandsDll() {
    // An exception from the library's own shutdown is swallowed so that the release below still
    // takes place.
    try {
        CmdsUnInit();
    } catch (...) {
    }
    FreeCommandsDll();
}

// ---- wrappers ----

#define CMDS_FN(n) (CmdsDll ? CmdsDll->n : nullptr)

void TGlobalVar::CmdsInit() {
    // CMDS_FN gives null both when there is no table and when the entry is unbound, so this one
    // test covers both cases. All wrappers below rely on it.
    if (auto f = CMDS_FN(CmdsInit)) f();
}
void TGlobalVar::CmdsUnInit() {
    if (auto f = CMDS_FN(CmdsUnInit)) f();
}
void TGlobalVar::TrySetAppToReady() {
    if (auto f = CMDS_FN(Cmds_TrySetAppToReady)) f();
}
uint8_t TGlobalVar::GetAppIsReady() {
    auto f = CMDS_FN(Cmds_GetAppIsReady);
    // 0 also stands for "no library", which callers cannot tell from a library that is not ready.
    return f ? f() : 0;
}
void TGlobalVar::SetIsDebug(bool debug) {
    if (auto f = CMDS_FN(Cmds_SetIsDebug)) f(debug ? 1 : 0);
}

#define CMDS_SET_TEXT(method, entry)                                                                         \
    void TGlobalVar::method(const QString& value) {                                                          \
        if (auto f = CMDS_FN(entry)) {                                                                       \
            InText in(value);                                                                                \
            f(in.buf);                                                                                       \
        }                                                                                                    \
    }
// Each line generates one setter that copies the text into an InText. That buffer ends with the
// call, so its pointer is valid only while the entry runs, and text beyond kCdxTextLen - 1 units
// is cut.
CMDS_SET_TEXT(SetBaseDbgPath, Cmds_SetBaseDbgPath)
CMDS_SET_TEXT(SetLogFile, Cmds_SetLogFile)
CMDS_SET_TEXT(SetToolType, Cmds_SetToolType)
CMDS_SET_TEXT(SetOemCo, Cmds_SetOemCo)
CMDS_SET_TEXT(SetPrinterDefName, Cmds_SetPrinterDefName)
CMDS_SET_TEXT(SetPrinterBasName, Cmds_SetPrinterBasName)
#undef CMDS_SET_TEXT

int32_t TGlobalVar::QueryPermissionByNo(const QString& number, uint8_t& granted, QString& text) {
    // Outputs are reset before the entry is looked up, so a caller without the library sees 0 and
    // an empty text rather than values left from an earlier query.
    granted = 0;
    text.clear();
    auto f = CMDS_FN(Cmds_GetPermissionByNo);
    if (!f) return 0;
    InText in(number);
    OutText out;
    const int32_t r = f(in.buf, &granted, out.data());
    text = out.text();
    return r;
}

// Only the library's return value goes back to the caller; the granted flag and the text end in
// the trace. Use QueryPermissionByNo when those are needed.
int32_t TGlobalVar::GetPermissionByNo(const QString& number) {
    uint8_t granted = 0;
    QString text;
    const int32_t r = QueryPermissionByNo(number, granted, text);
    TraceNoOp(number + ": " + QString::number(granted) + " " + text);
    return r;
}

uint8_t TGlobalVar::TransformPrtName(const QString& name, uint8_t& changed, QString& out) {
    changed = 0;
    out.clear();
    auto f = CMDS_FN(Cmds_TransformPrtName);
    if (!f) return 0;
    InText in(name);
    OutText o;
    // The entry's one result serves both as the changed flag and as the return value, so the two
    // always agree.
    changed = f(in.buf, o.data());
    out = o.text();
    return changed;
}

uint8_t TGlobalVar::GetPrtFirmwareLastOutputInfo(const QString& serviceUrl, const QString& family,
                                                 QString& out1, QString& out2, QString& out3, QString& out4,
                                                 QString& out5) {
    // All five are cleared up front, so the early return leaves no stale texts behind.
    out1.clear();
    out2.clear();
    out3.clear();
    out4.clear();
    out5.clear();
    auto f = CMDS_FN(Cmds_GetPrtFirmwareLastOutputInfo);
    if (!f) return 0;
    InText url(serviceUrl), fam(family);
    // The fifth text gets the long buffer, the other four the default size. The order of the
    // arguments must therefore not be swapped.
    OutText o1, o2, o3, o4, o5(kCdxLongTextLen);
    const uint8_t r = f(url.buf, fam.buf, o1.data(), o2.data(), o3.data(), o4.data(), o5.data());
    out1 = o1.text();
    out2 = o2.text();
    out3 = o3.text();
    out4 = o4.text();
    out5 = o5.text();
    return r;
}

// The callback is passed on unchanged and not remembered here. A registration made before the
// library is loaded is lost and has to be repeated afterwards; this holds for all the Reg wrappers
// below.
void TGlobalVar::RegIoIsPortOpen(CdxIoIsPortOpen fn) {
    if (auto f = CMDS_FN(Cmds_RegIoIsPortOpen)) f(fn);
}
void TGlobalVar::RegIoOpenPort(CdxIoOpenPort fn) {
    if (auto f = CMDS_FN(Cmds_RegIoOpenPort)) f(fn);
}
void TGlobalVar::RegIoClosePort(CdxIoClosePort fn) {
    if (auto f = CMDS_FN(Cmds_RegIoClosePort)) f(fn);
}
void TGlobalVar::RegIoWriteData(CdxIoWriteData fn) {
    if (auto f = CMDS_FN(Cmds_RegIoWriteData)) f(fn);
}
void TGlobalVar::RegIoReadData(CdxIoReadData fn) {
    if (auto f = CMDS_FN(Cmds_RegIoReadData)) f(fn);
}
void TGlobalVar::RegCommunicationED(CdxCommunicationEvent fn) {
    if (auto f = CMDS_FN(Cmds_RegCommunicationED)) f(fn);
}

int32_t TGlobalVar::CmdsIsPortOpen() {
    auto f = CMDS_FN(Cmds_IsPortOpen);
    // 0 is also the answer without the library.
    return f ? f() : 0;
}
int32_t TGlobalVar::CmdsOpenPort(int32_t* code) {
    // The cell starts at the first open result, with the library or without it.
    if (code) *code = gConstVar ? gConstVar->OpenResultNone : int32_t(kCdxOpenNone);
    auto f = CMDS_FN(Cmds_OpenPort);
    return f ? f(code) : 0;
}
int32_t TGlobalVar::CmdsClosePort(int32_t* code) {
    // Preset as in CmdsOpenPort, so the cell has a defined value even when no entry is called.
    if (code) *code = gConstVar ? gConstVar->CloseResultNone : int32_t(kCdxCloseNone);
    auto f = CMDS_FN(Cmds_ClosePort);
    return f ? f(code) : 0;
}
int32_t TGlobalVar::CmdsWriteData(const uint8_t* bytes, int32_t count) {
    auto f = CMDS_FN(Cmds_WriteData);
    return f ? f(bytes, count) : 0;
}
int32_t TGlobalVar::CmdsReadData(uint8_t* buffer, int32_t size, int32_t* got) {
    // Zeroed before the lookup, so a caller that uses the count after a read without the library
    // takes no bytes from its buffer.
    if (got) *got = 0;
    auto f = CMDS_FN(Cmds_ReadData);
    return f ? f(buffer, size, got) : 0;
}

int32_t TGlobalVar::GetHexadecimalStrNum(const QString& hex) {
    auto f = CMDS_FN(Cmn_GetHexadecimalStrNum);
    if (!f) return 0;
    // The text passes through InText, so the count covers only what fits into kCdxTextLen - 1
    // units.
    InText in(hex);
    return f(in.buf);
}

// Without the library the buffer is left untouched, so the caller has to initialise it.
void TGlobalVar::HexadecimalStrToBytes(const QString& hex, int32_t count, uint8_t* buffer,
                                       int32_t bufferLen) {
    auto f = CMDS_FN(Cmn_HexadecimalStrToBytes);
    if (!f) return;
    InText in(hex);
    f(in.buf, count, buffer, bufferLen);
}

void TGlobalVar::BytesToStrByCharUntilZero(const uint8_t* buffer, int32_t start, int32_t count,
                                           QString& out) {
    out.clear();
    auto f = CMDS_FN(Cmn_BytesToStrByCharUntilZero);
    // A negative count is turned away before it becomes a buffer size: -2 would give -1 units, a
    // huge number once converted to size_t.
    if (!f || count < 0) return;
    // One unit per byte plus the terminator: a count of 9 gives 10 units.
    OutText o(count + 1);
    f(buffer, start, count, o.data());
    out = o.text();
}

uint8_t TGlobalVar::FontLibDownload(const QString& fileName, QString& outText, int32_t& outNumber,
                                    QByteArray& id) {
    outText.clear();
    outNumber = 0;
    id.clear();
    auto f = CMDS_FN(Cmds_PrtDown_FontLib_font_download);
    if (!f) return 0;
    InText in(fileName);
    OutText o;
    uint8_t idBuf[kCdxIdLen] = {};
    int32_t idLen = 0;
    const uint8_t r = f(in.buf, o.data(), &outNumber, idBuf, &idLen);
    outText = o.text();
    // The reported length is clamped because a negative one would make QByteArray look for a
    // terminator, and one above kCdxIdLen would read past idBuf. The id is kept as bytes with its
    // length, so zeros inside it survive for FontLibDownloadStop.
    id = QByteArray(reinterpret_cast<const char*>(idBuf), std::clamp<int32_t>(idLen, 0, kCdxIdLen));
    return r;
}

uint8_t TGlobalVar::FontLibDownloadStop(const QByteArray& id) {
    auto f = CMDS_FN(Cmds_PrtDown_FontLib_font_download__Stop);
    if (!f) return 0;
    uint8_t idBuf[kCdxIdLen] = {};
    // A longer id is cut to kCdxIdLen and a shorter one is followed by zeros; the library is given
    // the length actually copied.
    const int32_t n = std::min<int32_t>(int32_t(id.size()), kCdxIdLen);
    std::memcpy(idBuf, id.constData(), size_t(n));
    return f(idBuf, n);
}

void RegisterIoCallbacks() {
    // Needs the global object and an already bound library; otherwise the calls below have no
    // effect.
    if (!gGlobalVar) return;
    gGlobalVar->RegCommunicationED(IoCommunicationEvent);
    gGlobalVar->RegIoIsPortOpen(IoIsPortOpen);
    gGlobalVar->RegIoOpenPort(IoOpenPort);
    gGlobalVar->RegIoClosePort(IoClosePort);
    gGlobalVar->RegIoWriteData(IoWriteData);
    gGlobalVar->RegIoReadData(IoReadData);
}

void QueryFirmwareVersion() {
    TGlobalVar* g = gGlobalVar;
    if (!g || !g->DebugMode) return;
    g->CmdsIsPortOpen();
    // Only a starting value for the call. The result is not examined, and the exchange below is
    // tried whatever the open returned.
    int32_t code = gConstVar ? gConstVar->OpenResultNone : kCdxOpenNone;
    g->CmdsOpenPort(&code);
    g->CmdsIsPortOpen();
    try {
        const QString hex = "1b 1c 26 20 56 31 20 67 65 74 76 61 6c 20 22 76 65 72 73 69 6f 6e 22 0d 0a";
        // The text lists 25 byte values. The clamp keeps whatever count the library reports within
        // the 64 bytes of the frame, and without the library it is 0.
        const int32_t n = std::clamp(g->GetHexadecimalStrNum(hex), 0, 64);
        uint8_t frame[64] = {};
        g->HexadecimalStrToBytes(hex, n, frame, int32_t(sizeof frame));
        g->CmdsWriteData(frame, n);
        uint8_t answer[9] = {};
        int32_t got = 0;
        // The read asks for at most 9 bytes, so a longer answer reaches the log only with its
        // beginning.
        g->CmdsReadData(answer, int32_t(sizeof answer), &got);
        QString text;
        // The count comes from the library and is held to the size of the answer before it is used
        // as a length.
        g->BytesToStrByCharUntilZero(answer, 0, std::clamp<int32_t>(got, 0, int32_t(sizeof answer)), text);
        g->WriteLog("Command library version probe: " + text);
    } catch (...) {
    }
    int32_t closeCode = gConstVar ? gConstVar->CloseResultNone : kCdxCloseNone;
    g->CmdsClosePort(&closeCode);
    g->CmdsIsPortOpen();
}
