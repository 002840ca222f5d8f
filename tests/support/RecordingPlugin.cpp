// A command library for tests: logs every call (with its text argument) to the
// file named by CDX_TEST_LOG, and fills every output buffer to its very end
// without a terminator. Built a second time with CDX_ONLY_INIT: CmdsInit only.
#include "libs/cendrix/Cendrix.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Opens, appends and closes on each call, so a line can be read as soon as the call returns. The
// variable is looked up every time; without it nothing is logged.
void logLine(const std::string& line) {
    const char* path = std::getenv("CDX_TEST_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

#ifndef CDX_ONLY_INIT
// The text as received: up to its terminator, never more than 300 units.
std::string textOf(const CdxChar* t) {
    // A null pointer gives an empty string, and a unit of 128 or more becomes '?', so the log
    // stays plain ASCII: the unit 233 is logged as '?'.
    std::string s;
    for (int i = 0; t && i < 300 && t[i]; ++i)
        s += t[i] < 128 ? char(t[i]) : '?';
    return s;
}

// Writes exactly len units and no terminator, so the caller's buffer must hold len and whoever
// reads it must stop at that length.
void fill(CdxChar* out, int len, CdxChar c) {
    for (int i = 0; i < len; ++i)
        out[i] = c;
}
#endif

} // namespace

extern "C" {

void CmdsInit(void) {
    logLine("CmdsInit");
}

#ifndef CDX_ONLY_INIT
void CmdsUnInit(void) {
    logLine("CmdsUnInit");
}
int32_t Cmn_GetHexadecimalStrNum(const CdxChar* hex) {
    logLine("Cmn_GetHexadecimalStrNum:" + textOf(hex));
    // The same for any text; a 3 therefore shows that the library answered, where the wrapper
    // without a library gives 0.
    return 3;
}
void Cmn_HexadecimalStrToBytes(const CdxChar*, int32_t count, uint8_t* buffer, int32_t bufferLen) {
    logLine("Cmn_HexadecimalStrToBytes");
    // Stops at the smaller of count and bufferLen: count 2 with a buffer of 9 writes A0 and A1 and
    // leaves the other seven bytes alone.
    for (int i = 0; i < count && i < bufferLen; ++i)
        buffer[i] = uint8_t(0xA0 + i);
}
void Cmn_BytesToStrByCharUntilZero(const uint8_t*, int32_t, int32_t count, CdxChar* out) {
    logLine("Cmn_BytesToStrByCharUntilZero");
    // One unit more than count, so the terminator's place is overwritten too: count 3 writes four
    // 'B'.
    fill(out, count + 1, u'B');
}
// Each setter logs its own name and the text it got, such as "Cmds_SetToolType:Zelto", and keeps
// nothing.
#define SETTER(name)                                                                                         \
    void name(const CdxChar* t) {                                                                            \
        logLine(std::string(#name ":") + textOf(t));                                                         \
    }
SETTER(Cmds_SetPrinterDefName)
SETTER(Cmds_SetPrinterBasName)
SETTER(Cmds_SetToolType)
SETTER(Cmds_SetOemCo)
SETTER(Cmds_SetBaseDbgPath)
SETTER(Cmds_SetLogFile)
void Cmds_TrySetAppToReady(void) {
    logLine("Cmds_TrySetAppToReady");
}
uint8_t Cmds_GetAppIsReady(void) {
    logLine("Cmds_GetAppIsReady");
    return 1;
}
uint8_t Cmds_TransformPrtName(const CdxChar* name, CdxChar* out) {
    logLine("Cmds_TransformPrtName:" + textOf(name));
    // Success is reported with all kCdxTextLen units in use, so a caller that looks for a
    // terminator alone would run past the buffer.
    fill(out, kCdxTextLen, u'N');
    return 1;
}
// Reports 0, leaves the output untouched and writes no log line.
uint8_t Cmds_TransformPrtMapModel(const CdxChar*, CdxChar*) {
    return 0;
}
void Cmds_SetIsDebug(uint8_t d) {
    logLine("Cmds_SetIsDebug:" + std::to_string(d));
}
int32_t Cmds_DoTest(void) {
    return 0;
}
uint8_t Cmds_GetPrtFirmwareLastOutputInfo(const CdxChar* url, const CdxChar* family, CdxChar* o1, CdxChar* o2,
                                          CdxChar* o3, CdxChar* o4, CdxChar* o5) {
    logLine("Cmds_GetPrtFirmwareLastOutputInfo:" + textOf(url) + "," + textOf(family));
    for (CdxChar* o : {o1, o2, o3, o4})
        fill(o, kCdxTextLen, u'F');
    // The fifth output is filled to kCdxLongTextLen, unlike the four before it, so its buffer has
    // to be sized by that constant.
    fill(o5, kCdxLongTextLen, u'L');
    return 1;
}
int32_t Cmds_GetPermissionByNo(const CdxChar* number, uint8_t* granted, CdxChar* text) {
    logLine("Cmds_GetPermissionByNo:" + textOf(number));
    *granted = 1;
    fill(text, kCdxTextLen, u'P');
    // Only the return value depends on the number: 2 for this one, 1 for any other. The granted
    // flag and the text are the same for both.
    return textOf(number) == "2350869976" ? 2 : 1;
}
// The callback is an unnamed parameter and is dropped, so this library never calls back into the
// program; the log line is the only trace of the registration.
#define REG(name, type)                                                                                      \
    void name(type) {                                                                                        \
        logLine(#name);                                                                                      \
    }
REG(Cmds_RegIoIsPortOpen, CdxIoIsPortOpen)
REG(Cmds_RegIoOpenPort, CdxIoOpenPort)
REG(Cmds_RegIoClosePort, CdxIoClosePort)
REG(Cmds_RegIoWriteData, CdxIoWriteData)
REG(Cmds_RegIoReadData, CdxIoReadData)
REG(Cmds_RegIoReadBuf, CdxIoReadOther)
REG(Cmds_RegIoReadDataEOF, CdxIoReadOther)
REG(Cmds_RegIoReadBufEOF, CdxIoReadOther)
REG(Cmds_RegCommunicationED, CdxCommunicationEvent)
int32_t Cmds_IsPortOpen(void) {
    return 1;
}
int32_t Cmds_OpenPort(int32_t* code) {
    // Logs the code as it arrives, which shows what the caller preset, and leaves it unchanged.
    // The pointer must not be null.
    logLine("Cmds_OpenPort:" + std::to_string(*code));
    return 1;
}
int32_t Cmds_ClosePort(int32_t* code) {
    logLine("Cmds_ClosePort:" + std::to_string(*code));
    return 1;
}
int32_t Cmds_WriteData(const uint8_t*, int32_t count) {
    // The log holds the byte count, not the bytes.
    logLine("Cmds_WriteData:" + std::to_string(count));
    return 1;
}
// Claims a full read every time: a count of 9 gives nine 'v' and got = 9. It is not logged.
int32_t Cmds_ReadData(uint8_t* buffer, int32_t count, int32_t* got) {
    for (int i = 0; i < count; ++i)
        buffer[i] = 'v';
    *got = count;
    return 1;
}
// Like the two EOF reads below, returns 0 without touching the buffer or the count.
int32_t Cmds_ReadBuf(uint8_t*, int32_t, int32_t*) {
    return 0;
}
int32_t Cmds_ReadDataEOF(uint8_t*, int32_t, int32_t*) {
    return 0;
}
int32_t Cmds_ReadBufEOF(uint8_t*, int32_t, int32_t*) {
    return 0;
}
uint8_t Cmds_PrtDown_FontLib_font_download(const CdxChar* name, CdxChar* outText, int32_t* outNumber,
                                           uint8_t* outId, int32_t* idLen) {
    logLine("Cmds_PrtDown_FontLib_font_download:" + textOf(name));
    fill(outText, kCdxTextLen, u'T');
    *outNumber = 42;
    // The id is filled to its last byte, so the length reported next has to be cut to kCdxIdLen
    // before anything is copied.
    for (int i = 0; i < kCdxIdLen; ++i)
        outId[i] = 'I';
    *idLen = 100000; // more than the buffer holds
    return 1;
}
uint8_t Cmds_PrtDown_FontLib_font_download__Stop(const uint8_t*, int32_t len) {
    // Logs the length alone, as the id is raw bytes with no terminator to rely on.
    logLine("Cmds_PrtDown_FontLib_font_download__Stop:" + std::to_string(len));
    return 1;
}
#endif

} // extern "C"
