#pragma once
// Entry points of the optional command library, bound by TGlobalVar at start-up.
#include "libs/cendrix/Cendrix.h"

#include <QString>

// File of the library, below the program folder.
inline const QString kCmdsDllFile = QStringLiteral("PrtDll/Cendrix.so");

// The feature switches the program asks.
inline const QString kPermNumericMode = QStringLiteral("2350869976");
inline const QString kPermFirmwareCheck = QStringLiteral("2477373862");

struct TCommandsDll {
    void* Module = nullptr;
    // The 38 entries, in the order they are looked up; empty until bound.
    decltype(&::CmdsInit) CmdsInit = nullptr;
    decltype(&::CmdsUnInit) CmdsUnInit = nullptr;
    decltype(&::Cmn_GetHexadecimalStrNum) Cmn_GetHexadecimalStrNum = nullptr;
    decltype(&::Cmn_HexadecimalStrToBytes) Cmn_HexadecimalStrToBytes = nullptr;
    decltype(&::Cmn_BytesToStrByCharUntilZero) Cmn_BytesToStrByCharUntilZero = nullptr;
    decltype(&::Cmds_SetPrinterDefName) Cmds_SetPrinterDefName = nullptr;
    decltype(&::Cmds_SetPrinterBasName) Cmds_SetPrinterBasName = nullptr;
    decltype(&::Cmds_SetToolType) Cmds_SetToolType = nullptr;
    decltype(&::Cmds_SetOemCo) Cmds_SetOemCo = nullptr;
    decltype(&::Cmds_TrySetAppToReady) Cmds_TrySetAppToReady = nullptr;
    decltype(&::Cmds_GetAppIsReady) Cmds_GetAppIsReady = nullptr;
    decltype(&::Cmds_TransformPrtName) Cmds_TransformPrtName = nullptr;
    decltype(&::Cmds_TransformPrtMapModel) Cmds_TransformPrtMapModel = nullptr;
    decltype(&::Cmds_SetIsDebug) Cmds_SetIsDebug = nullptr;
    decltype(&::Cmds_SetBaseDbgPath) Cmds_SetBaseDbgPath = nullptr;
    decltype(&::Cmds_SetLogFile) Cmds_SetLogFile = nullptr;
    decltype(&::Cmds_DoTest) Cmds_DoTest = nullptr;
    decltype(&::Cmds_GetPrtFirmwareLastOutputInfo) Cmds_GetPrtFirmwareLastOutputInfo = nullptr;
    decltype(&::Cmds_GetPermissionByNo) Cmds_GetPermissionByNo = nullptr;
    decltype(&::Cmds_RegIoIsPortOpen) Cmds_RegIoIsPortOpen = nullptr;
    decltype(&::Cmds_RegIoOpenPort) Cmds_RegIoOpenPort = nullptr;
    decltype(&::Cmds_RegIoClosePort) Cmds_RegIoClosePort = nullptr;
    decltype(&::Cmds_RegIoWriteData) Cmds_RegIoWriteData = nullptr;
    decltype(&::Cmds_RegIoReadData) Cmds_RegIoReadData = nullptr;
    decltype(&::Cmds_RegIoReadBuf) Cmds_RegIoReadBuf = nullptr;
    decltype(&::Cmds_RegIoReadDataEOF) Cmds_RegIoReadDataEOF = nullptr;
    decltype(&::Cmds_RegIoReadBufEOF) Cmds_RegIoReadBufEOF = nullptr;
    decltype(&::Cmds_IsPortOpen) Cmds_IsPortOpen = nullptr;
    decltype(&::Cmds_OpenPort) Cmds_OpenPort = nullptr;
    decltype(&::Cmds_ClosePort) Cmds_ClosePort = nullptr;
    decltype(&::Cmds_WriteData) Cmds_WriteData = nullptr;
    decltype(&::Cmds_ReadData) Cmds_ReadData = nullptr;
    decltype(&::Cmds_ReadBuf) Cmds_ReadBuf = nullptr;
    decltype(&::Cmds_ReadDataEOF) Cmds_ReadDataEOF = nullptr;
    decltype(&::Cmds_ReadBufEOF) Cmds_ReadBufEOF = nullptr;
    decltype(&::Cmds_PrtDown_FontLib_font_download) Cmds_PrtDown_FontLib_font_download = nullptr;
    decltype(&::Cmds_PrtDown_FontLib_font_download__Stop) Cmds_PrtDown_FontLib_font_download__Stop = nullptr;
    decltype(&::Cmds_RegCommunicationED) Cmds_RegCommunicationED = nullptr;
};

// The entry names in binding order (38).
const char* const* CmdsEntryNames();
int CmdsEntryCount();

// gNumericModePermitted := the library's answer for the numeric-value switch
// (0 without the library). Readers count it as on only when it is 1.
void InitNumericModePermission();

// Hands the program's port callbacks to the command library, communication
// event first (the application-state object calls this once, from the main
// window's set-up).
void RegisterIoCallbacks();

// Debug mode only: a "version" query over the library's own port; the answer is
// discarded. Nothing happens outside debug mode or without the library.
void QueryFirmwareVersion();
