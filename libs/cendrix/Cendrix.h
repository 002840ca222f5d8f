#pragma once
// The C interface of the optional command library (PrtDll/libCendrix.so).
// Shared by the plug-in and the program's binding; plain C types only.
//
// Texts are zero-terminated UTF-16. Every output text is a zero-filled buffer
// of kCdxTextLen units (the fifth firmware text: kCdxLongTextLen); the library
// writes at most len - 1 units and a terminator. Input texts come in buffers
// of kCdxTextLen units. Callbacks answer 1 for yes and 0 for no.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CDX_API __attribute__((visibility("default")))

enum { kCdxTextLen = 255, kCdxLongTextLen = 1024, kCdxIdLen = 255 };

typedef char16_t CdxChar;

// Port callbacks of the program.
typedef int32_t (*CdxIoIsPortOpen)(void);
typedef int32_t (*CdxIoOpenPort)(int32_t* code);
typedef int32_t (*CdxIoClosePort)(int32_t* code);
typedef int32_t (*CdxIoWriteData)(const uint8_t* bytes, int32_t count);
typedef int32_t (*CdxIoReadData)(uint8_t* buffer, int32_t count, int32_t* got);
// Unused read variants: registered, never called.
typedef int32_t (*CdxIoReadOther)(uint8_t* buffer, int32_t count, int32_t* got);

// Communication event: a record kind, four integers by reference and seven
// byte fields (bytes + length). Kind 2 carries progress records.
typedef int32_t (*CdxCommunicationEvent)(int32_t kind, int32_t* eventKind, int32_t* subKind, int32_t* number1,
                                         int32_t* number2, const uint8_t* t1, int32_t l1, const uint8_t* t2,
                                         int32_t l2, const uint8_t* t3, int32_t l3, const uint8_t* t4,
                                         int32_t l4, const uint8_t* t5, int32_t l5, const uint8_t* t6,
                                         int32_t l6, const uint8_t* t7, int32_t l7);

// The callback kind of every progress record.
enum { kCdxRecordProgress = 2 };

// Records of the font-library download: kind 1 (the first integer of the
// callback) and a sub-kind (the second). The texts carry items made of a key that
// ends in a colon and its value: text 1 a label text (sub-kind 1), text 2 the
// state and control items (sub-kinds 3 and 4: "OpenPortState:", "DownResState:",
// "DownResState_2:", "ThdFinished:", "DownPkgResponseState:",
// "DownPkgResponseReadTimeNum:", "LblPInfo.Visible:", "proA.Visible:",
// "proA.Position:", "proA.Max:"), text 3 "Res_DownSeconds:" or, after a
// failed state, the reason in words; texts 3 to 5 of sub-kind 2 "CurrPkgIdx:",
// "TotalSize:" and "DownedSizeNum:". Text 6 is the file name, text 7 the
// download's identifier. The third integer is the packets acknowledged so far,
// the fourth the packet count. Every download ends with "ThdFinished:1".
enum {
    kCdxFontLibKind = 1,
    kCdxSubLabel = 1,
    kCdxSubProgress = 2,
    kCdxSubControls = 3,
    kCdxSubState = 4,
};

// Codes of the open and close callbacks.
enum {
    kCdxOpenNone = 0,
    kCdxOpenDone = 1,
    kCdxOpenFailed = 2,
    kCdxOpenAlready = 3,
    kCdxCloseNone = 0,
    kCdxCloseDone = 1,
    kCdxCloseFailed = 2,
    kCdxCloseNotOpen = 3,
};

CDX_API void CmdsInit(void);
CDX_API void CmdsUnInit(void);
CDX_API int32_t Cmn_GetHexadecimalStrNum(const CdxChar* hex);
CDX_API void Cmn_HexadecimalStrToBytes(const CdxChar* hex, int32_t count, uint8_t* buffer, int32_t bufferLen);
// out has room for count + 1 units.
CDX_API void Cmn_BytesToStrByCharUntilZero(const uint8_t* buffer, int32_t start, int32_t count, CdxChar* out);
CDX_API void Cmds_SetPrinterDefName(const CdxChar* name);
CDX_API void Cmds_SetPrinterBasName(const CdxChar* name);
CDX_API void Cmds_SetToolType(const CdxChar* value);
CDX_API void Cmds_SetOemCo(const CdxChar* value);
CDX_API void Cmds_TrySetAppToReady(void);
CDX_API uint8_t Cmds_GetAppIsReady(void);
CDX_API uint8_t Cmds_TransformPrtName(const CdxChar* name, CdxChar* out);
CDX_API uint8_t Cmds_TransformPrtMapModel(const CdxChar* name, CdxChar* out);
CDX_API void Cmds_SetIsDebug(uint8_t debug);
CDX_API void Cmds_SetBaseDbgPath(const CdxChar* folder);
CDX_API void Cmds_SetLogFile(const CdxChar* file);
CDX_API int32_t Cmds_DoTest(void);
CDX_API uint8_t Cmds_GetPrtFirmwareLastOutputInfo(const CdxChar* serviceUrl, const CdxChar* family,
                                                  CdxChar* out1, CdxChar* out2, CdxChar* out3, CdxChar* out4,
                                                  CdxChar* out5);
CDX_API int32_t Cmds_GetPermissionByNo(const CdxChar* number, uint8_t* granted, CdxChar* text);
CDX_API void Cmds_RegIoIsPortOpen(CdxIoIsPortOpen fn);
CDX_API void Cmds_RegIoOpenPort(CdxIoOpenPort fn);
CDX_API void Cmds_RegIoClosePort(CdxIoClosePort fn);
CDX_API void Cmds_RegIoWriteData(CdxIoWriteData fn);
CDX_API void Cmds_RegIoReadData(CdxIoReadData fn);
CDX_API void Cmds_RegIoReadBuf(CdxIoReadOther fn);
CDX_API void Cmds_RegIoReadDataEOF(CdxIoReadOther fn);
CDX_API void Cmds_RegIoReadBufEOF(CdxIoReadOther fn);
CDX_API int32_t Cmds_IsPortOpen(void);
CDX_API int32_t Cmds_OpenPort(int32_t* code);
CDX_API int32_t Cmds_ClosePort(int32_t* code);
CDX_API int32_t Cmds_WriteData(const uint8_t* bytes, int32_t count);
CDX_API int32_t Cmds_ReadData(uint8_t* buffer, int32_t count, int32_t* got);
CDX_API int32_t Cmds_ReadBuf(uint8_t* buffer, int32_t count, int32_t* got);
CDX_API int32_t Cmds_ReadDataEOF(uint8_t* buffer, int32_t count, int32_t* got);
CDX_API int32_t Cmds_ReadBufEOF(uint8_t* buffer, int32_t count, int32_t* got);
// Starts the download on a thread of the library. outId receives the
// download's identifier (at most kCdxIdLen bytes, *idLen of them).
CDX_API uint8_t Cmds_PrtDown_FontLib_font_download(const CdxChar* fileName, CdxChar* outText,
                                                   int32_t* outNumber, uint8_t* outId, int32_t* idLen);
// Stops the download and waits until it has ended (its last records posted).
CDX_API uint8_t Cmds_PrtDown_FontLib_font_download__Stop(const uint8_t* id, int32_t idLen);
CDX_API void Cmds_RegCommunicationED(CdxCommunicationEvent fn);

#ifdef __cplusplus
}
#endif
