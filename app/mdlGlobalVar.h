#pragma once
// The one global state object: folders, debug mode, the edition values and
// profile, the please-wait window, the log mutex, the command library.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "libs/cendrix/Cendrix.h"

class QWidget;
class QLabel;
class TfrmWaiting;
class TOemClass;
class NamedLock;
struct TCommandsDll; // app/CommandsDll.h

class TGlobalVar {
public:
    TGlobalVar(bool debugAsked, bool debugAnswer);
    ~TGlobalVar();
    TGlobalVar(const TGlobalVar&) = delete;
    TGlobalVar& operator=(const TGlobalVar&) = delete;

    // Fields, in their order.
    QString CrLf;
    QString AppFolder;
    QString PathDelim;
    bool DebugMode = false;
    QString DebugBaseFolder;
    QString DebugStamp;
    QString DriveRoot;
    QString MarkerFolder;
    QString UserFolder;
    QString ErrorCaption, InfoCaption, QuestionCaption;
    int32_t MsgFormHeight = 390;
    int32_t MsgFormWidth = 396;
    QWidget* BusyWindow = nullptr;
    QLabel* BusyPanel = nullptr;
    TfrmWaiting* WaitingForm = nullptr;
    NamedLock* LogMutex = nullptr;
    QString AppPath, ConfigFolder;
    bool AppPathsKnown = false;
    bool OptionFileKnown = false;
    QString OptionFileName;
    bool OptionValuesRead = false;
    QString ToolType, OemCo;
    TOemClass* OemProfile = nullptr;
    bool OemProfileCreated = false;
    int32_t ConnPortType = 0;
    int32_t ChosenPortType = 0;
    QString CmdsDllPath;
    TCommandsDll* CmdsDll = nullptr; // entry points of the optional command library
    uint8_t AppIsReady = 0;          // the library's answer at start-up
    void* CedMutexHandle = nullptr;

    // Edition choice.
    void CreateOemProfile(const QString& toolType, const QString& oemCo);
    void FreeOemProfile();

    // Queries computed once.
    void GetAppPaths(QString* appPath, QString* configFolder, bool* known);
    void GetOptionFileName(QString* name, bool* known);
    void GetToolTypeAndOemCo(QString* toolType, QString* oemCo, bool* known);
    QString ReadOptionValue(const QString& fileName, const QString& section, const QString& key);

    // Standard message boxes.
    void ShowError(const QString& text);
    void ShowTestError(const QString& text);
    void ShowInfo(const QString& text);
    bool AskOkCancel(const QString& text);

    // Message windows, busy panel, please-wait window.
    void ShowMessageFormOk(const QString& text);
    void ShowMessageForm(const QString& text, int height, int width);
    int AskMessageFormOkCancel(const QString& text, int height, int width);
    // paintNow: painted before the call returns, for a step that keeps the
    // window's thread; a job on a worker leaves the painting to the event loop.
    void ShowBusyPanel(QWidget* window, QLabel* panel, int width, const QString& text, bool paintNow = true);
    void HideBusyPanel();
    void CreateWaitingForm();
    void PlaceWaitingForm(bool centred);
    void ApplyWaitingFormLanguage();

    // Small services.
    void Delay(uint32_t ms);
    static uint32_t TickDiff(uint32_t first, uint32_t second);
    static uint32_t TickCount();
    QString Translate(const QString& text) const { return text; }
    void TraceNoOp(const QString&) const {}
    bool DebugMarkerExists() const;

    // Debug log.
    void WriteLog(const QString& text);
    QString GetLogFolder();
    QString GetLogFileName();
    void OpenLogMutex();
    void CloseLogMutex();

    // The optional command library (loaded while the object is built).
    void InitCommandsDll();
    void UninitCommandsDll();
    void LoadCommandsDll();
    void FreeCommandsDll();
    // Wrappers: without the library or the entry they make no call and yield 0, false or "".
    void CmdsInit();
    void CmdsUnInit();
    void TrySetAppToReady();
    uint8_t GetAppIsReady();
    void SetIsDebug(bool debug);
    void SetBaseDbgPath(const QString& folder);
    void SetLogFile(const QString& file);
    void SetToolType(const QString& value);
    void SetOemCo(const QString& value);
    void SetPrinterDefName(const QString& name);
    void SetPrinterBasName(const QString& name);
    int32_t QueryPermissionByNo(const QString& number, uint8_t& granted, QString& text);
    int32_t GetPermissionByNo(const QString& number);
    uint8_t TransformPrtName(const QString& name, uint8_t& changed, QString& out);
    uint8_t GetPrtFirmwareLastOutputInfo(const QString& serviceUrl, const QString& family, QString& out1,
                                         QString& out2, QString& out3, QString& out4, QString& out5);
    void RegIoIsPortOpen(CdxIoIsPortOpen fn);
    void RegIoOpenPort(CdxIoOpenPort fn);
    void RegIoClosePort(CdxIoClosePort fn);
    void RegIoWriteData(CdxIoWriteData fn);
    void RegIoReadData(CdxIoReadData fn);
    void RegCommunicationED(CdxCommunicationEvent fn);
    int32_t CmdsIsPortOpen();
    int32_t CmdsOpenPort(int32_t* code);
    int32_t CmdsClosePort(int32_t* code);
    int32_t CmdsWriteData(const uint8_t* bytes, int32_t count);
    int32_t CmdsReadData(uint8_t* buffer, int32_t size, int32_t* got);
    int32_t GetHexadecimalStrNum(const QString& hex);
    void HexadecimalStrToBytes(const QString& hex, int32_t count, uint8_t* buffer, int32_t bufferLen);
    void BytesToStrByCharUntilZero(const uint8_t* buffer, int32_t start, int32_t count, QString& out);
    uint8_t FontLibDownload(const QString& fileName, QString& outText, int32_t& outNumber, QByteArray& id);
    uint8_t FontLibDownloadStop(const QByteArray& id);

private:
    void DebugSelfCheck();
};

extern TGlobalVar* gGlobalVar;
void CreateGlobalVar(bool debugAsked, bool debugAnswer);
void FreeGlobalVar();
