/*
 * Builds the program's shared state in one constructor and offers the services that read it:
 * cached option values, boxes, a busy panel, timing and a debug log. The constructor fixes the
 * folders and DebugMode first, because logging and the source of the edition values depend on
 * them, and starts the command library last. Path and option queries do their work on the first
 * call, set a flag and answer from the fields afterwards.
 */
#include "app/mdlGlobalVar.h"

#include "app/FormTestCfg.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFormWaiting.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "platform/NamedLock.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <time.h>

TGlobalVar* gGlobalVar = nullptr;

// A second call keeps the existing object and ignores both arguments. gGlobalVar is still null
// while the constructor runs, so code reached from there cannot rely on it.
void CreateGlobalVar(bool debugAsked, bool debugAnswer) {
    if (!gGlobalVar) gGlobalVar = new TGlobalVar(debugAsked, debugAnswer);
}

void FreeGlobalVar() {
    TGlobalVar* p = gGlobalVar;
    // Cleared first, so code reached from the destructor finds null instead of a half-destroyed
    // object.
    gGlobalVar = nullptr;
    delete p;
}

TGlobalVar::TGlobalVar(bool debugAsked, bool debugAnswer) {
    AppPathsKnown = false;
    OptionFileKnown = false;
    OptionValuesRead = false;
    PathDelim = kPathDelim;
    CrLf = "\r\n";
    AppFolder = GetAppFolder();

    // Per-user folder, created at start-up; nothing else uses it.
    QString local = gGlobalFunc ? gGlobalFunc->GetLocalAppData() : qEnvironmentVariable("LOCALAPPDATA");
    QString folder = local + PathDelim + "Zelto" + PathDelim;
    QDir().mkpath(folder);
    folder += "UserData" + PathDelim;
    // TQarnVar later keeps PrtInfo.ini and PrtConfig_User.ini in this folder.
    QDir().mkdir(folder);
    UserFolder = folder;

    DebugMode = false;
    DriveRoot = MarkerRoot();
    MarkerFolder = MarkerFolderPath();
    // Unless the caller has already settled the question, both marker files must exist; one alone
    // leaves debug mode off.
    if (!debugAsked)
        DebugMode = QFileInfo::exists(MarkerFolder + "kvorn47316952841756" + ".txt") &&
                    QFileInfo::exists(AppFolder + "q58203649175530" + ".txt");
    else
        DebugMode = debugAnswer;

    DebugStamp = "20191110_084601";
    DebugBaseFolder = DebugMode ? DebugBaseFolderPath() : QStringLiteral("x/x\\x");

    // Logging starts only here because WriteLog depends on DebugMode and DebugBaseFolder, both set
    // above.
    OpenLogMutex();
    WriteLog("");
    WriteLog(QString::fromUtf8("运行时间:") +
             QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss-zzz"));

    MsgFormHeight = 390;
    MsgFormWidth = 396;
    DebugSelfCheck();

    GetAppPaths(nullptr, nullptr, nullptr);
    GetOptionFileName(nullptr, nullptr);
    // In debug mode this can open the test dialog while the object is still being built.
    GetToolTypeAndOemCo(nullptr, nullptr, nullptr);

    ConnPortType = 0;
    ChosenPortType = 0;
    InitCommandsDll();
}

TGlobalVar::~TGlobalVar() {
    // Every step runs; a destructor never throws.
    try {
        FreeOemProfile();
    } catch (...) {
    }
    try {
        UninitCommandsDll();
    } catch (...) {
    }
    TfrmWaiting* w = WaitingForm;
    WaitingForm = nullptr;
    delete w;
    CloseLogMutex();
}

void TGlobalVar::DebugSelfCheck() {
    if (!DebugMode) return;
    QThread::msleep(369);
}

// ---- edition ----

void TGlobalVar::CreateOemProfile(const QString& toolType, const QString& oemCo) {
    // FreeOemProfile leaves this flag set, so a profile is created at most once in the object's
    // life, even after it has been freed.
    if (OemProfileCreated) return;
    const bool debugMode = gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
    TOemClass* p = NewOemProfile(toolType, oemCo, CurrentOemBuildContext(debugMode));
    p->ToolType = toolType;
    p->OemCo = oemCo;
    p->InitEdition();
    // Published only after InitEdition returns; until then OemProfile does not point to the new
    // profile.
    OemProfile = p;
    OemProfileCreated = true;
}

void TGlobalVar::FreeOemProfile() {
    TOemClass* p = OemProfile;
    OemProfile = nullptr;
    delete p;
}

// ---- queries ----

void TGlobalVar::GetAppPaths(QString* appPath, QString* configFolder, bool* known) {
    if (!AppPathsKnown) {
        AppPath = GetAppFolder();
        ConfigFolder = AppPath;
        AppPathsKnown = true;
    }
    if (appPath) *appPath = AppPath;
    if (configFolder) *configFolder = ConfigFolder;
    if (known) *known = AppPathsKnown;
}

void TGlobalVar::GetOptionFileName(QString* name, bool* known) {
    if (!OptionFileKnown) {
        OptionFileName = "Option.ini";
        OptionFileKnown = true;
    }
    if (name) *name = OptionFileName;
    if (known) *known = OptionFileKnown;
}

void TGlobalVar::GetToolTypeAndOemCo(QString* toolType, QString* oemCo, bool* known) {
    if (!OptionValuesRead) {
        bool fromDialog = false;
        if (DebugMode) {
            QString t, o;
            ShowTestCfg(t, o);
            // The dialog's values count only as a pair: a tool type with an empty OemCo is
            // dropped, and both values then come from Option.ini.
            if (!t.isEmpty() && !o.isEmpty()) {
                ToolType = t;
                OemCo = o;
                fromDialog = true;
            }
        }
        if (!fromDialog) {
            ToolType = ReadOptionValue("Option.ini", "Option", "ToolType");
            OemCo = ReadOptionValue("Option.ini", "Option", "OemCo");
        }
        // Set even when the file was missing, so empty values are kept and later calls do not read
        // again.
        OptionValuesRead = true;
    }
    if (toolType) *toolType = ToolType;
    if (oemCo) *oemCo = OemCo;
    if (known) *known = OptionValuesRead;
}

QString TGlobalVar::ReadOptionValue(const QString& fileName, const QString& section, const QString& key) {
    // Makes sure ConfigFolder is filled before the full path is built from it.
    GetAppPaths(nullptr, nullptr, nullptr);
    const QString full = ConfigFolder + fileName;
    if (!QFileInfo::exists(full)) {
        ShowError("File ... Not File(ERRNO:20191220_152701)");
        return {};
    }
    return IniFile::read(full, section, key);
}

// ---- boxes ----

void TGlobalVar::ShowError(const QString& text) {
    ShowBox(MsgIcon::Error, ErrorCaption, text);
}

void TGlobalVar::ShowTestError(const QString& text) {
    ErrorCaption = QString::fromUtf8("测试对话框");
    ShowError(text);
}

void TGlobalVar::ShowInfo(const QString& text) {
    ShowBox(MsgIcon::Information, InfoCaption, text);
}

bool TGlobalVar::AskOkCancel(const QString& text) {
    return AskOkCancelBox(QuestionCaption, text, true, true);
}

void TGlobalVar::ShowMessageFormOk(const QString& text) {
    RunMessageForm(1, text);
}

void TGlobalVar::ShowMessageForm(const QString& text, int height, int width) {
    RunMessageForm(0, text, height, width);
}

int TGlobalVar::AskMessageFormOkCancel(const QString& text, int height, int width) {
    return RunMessageForm(3, text, height, width) ? 1 : 0;
}

void TGlobalVar::ShowBusyPanel(QWidget* window, QLabel* panel, int width, const QString& text,
                               bool paintNow) {
    // Remembered even when null, which turns a later HideBusyPanel into a no-op.
    BusyWindow = window;
    BusyPanel = panel;
    if (!window || !panel) return;
    panel->resize(width, panel->height());
    panel->setText(text);
    panel->setVisible(true);
    const QRect outer = window->frameGeometry();
    // Centred in the window's frame, then lifted 50 pixels: a 300x100 panel in an 800x600 frame
    // goes to (250, 200).
    panel->move((outer.width() - panel->width()) / 2, (outer.height() - panel->height()) / 2 - 50);
    panel->raise();
    if (!paintNow) return;
    panel->repaint();
    // Paint only: a click queued meanwhile must not start a second step inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TGlobalVar::HideBusyPanel() {
    if (BusyPanel) BusyPanel->setVisible(false);
}

void TGlobalVar::CreateWaitingForm() {
    if (WaitingForm) return;
    WaitingForm = new TfrmWaiting;
    // Parked far above the screen at y = -6000 until PlaceWaitingForm(true) centres it.
    PlaceWaitingForm(false);
}

void TGlobalVar::PlaceWaitingForm(bool centred) {
    if (!WaitingForm) return;
    if (centred) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            // The available area leaves out space reserved by the desktop, such as a task bar.
            QRect r = s->availableGeometry();
            WaitingForm->move(r.center() - QPoint(WaitingForm->width() / 2, WaitingForm->height() / 2));
        }
    } else {
        WaitingForm->move(WaitingForm->x(), -6000);
    }
}

void TGlobalVar::ApplyWaitingFormLanguage() {
    if (WaitingForm) WaitingForm->ApplyLanguage();
}

// ---- small services ----

uint32_t TGlobalVar::TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds cut to 32 bits, so the count wraps to 0 about every 49.7 days; compare two
    // counts through TickDiff only.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

// Example: first 4294967290 and second 10 give 16, though the counter wrapped in between.
uint32_t TGlobalVar::TickDiff(uint32_t first, uint32_t second) {
    // Unsigned arithmetic gives the true difference across the wrap.
    return second - first;
}

// Sleeps in 50 ms steps and checks the time after each, so even Delay(0) takes one step. On the
// application's thread, timers and other non-input events still run between steps, so their
// handlers can execute inside this call; other threads only sleep.
void TGlobalVar::Delay(uint32_t ms) {
    const uint32_t start = TickCount();
    do {
        QThread::msleep(50);
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // user input waits
    } while (TickDiff(start, TickCount()) <= ms);
}

bool TGlobalVar::DebugMarkerExists() const {
    // Without the leading :: the method would call itself endlessly.
    return ::DebugMarkerExists();
}

// ---- byte formatters ----

// ---- debug log ----

QString TGlobalVar::GetLogFolder() {
    // Outside debug mode the folder is empty and nothing is created on disk.
    if (!DebugMode) return {};
    QString folder = DebugBaseFolder + "Log/DebugLog/";
    if (!QDir(folder).exists()) QDir().mkpath(folder);
    return folder;
}

QString TGlobalVar::GetLogFileName() {
    return LogFileNameFor(GetLogFolder(), LogNow());
}

void TGlobalVar::WriteLog(const QString& text) {
    if (!DebugMode) return;
    AppendLogLine(GetLogFolder(), text);
}

void TGlobalVar::OpenLogMutex() {
    ::LogMutex();
    // The field only borrows the address of the lock returned by the global function, which the
    // field's own name hides here; hence the :: prefix.
    LogMutex = &::LogMutex();
}

void TGlobalVar::CloseLogMutex() {
    // Drops the borrowed pointer only; the lock itself is not destroyed here.
    LogMutex = nullptr;
}
