#pragma once
// Program-wide variables shared by every subsystem. Each is written by the unit
// named beside it; everything here is touched on the user-interface thread only,
// unless it is atomic.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>

// The program's arguments as given (program name first), captured by start-up
// before QApplication takes out its own.
extern QStringList gCommandLineArgs;

// Start-up flags (command line, debug question); fixed once start-up is done.
extern int32_t gNotFactory;                        // 0 in factory mode: access byte of key commands
extern int32_t gTestedRun;                         // 1 with "-Tested"
extern bool gDebugAsked;                           // the debug-mode question was asked
extern bool gDebugAnswer;                          // ... and answered with OK
extern std::atomic<int32_t> gNumericModePermitted; // numeric-value switch of the command library
// Command generation of the chosen printer: 0 undecided, 1 key protocol, 2 text commands.
extern std::atomic<int32_t> ProtocolGen;
// Printer language as last read or chosen, lower case ("auto", "zpl", "epl",
// "dpl", "tspl", "cpcl"); empty until first read. User-interface thread only.
extern QString gPrinterLanguage;
// The unit of the settings pages' length fields: "mm" at start, "Inch" after
// the inch switch. User-interface thread only.
extern QString gUnitText;

// Folders and language of the running program.
extern QString gAppDir;       // program folder, with trailing separator
extern QString gLangDir;      // language index file folder
extern QString gLangFileName; // "UtilityLanguage.ini"
extern QString gLangId;       // current language id, decimal text
extern QString gToolType;
extern QString gOemCo;

// Common titles and error texts of the current language (LoadCommonMessages).
extern QString gMsgTitle;
extern QString gErrTitle;
extern QString gWarnTitle;

struct TErrTexts {
    QString CreatePrinter; // "_Err_CreatePrinter"
    QString OpenPort;      // "_Err_OpenPort"
    QString WriteData;     // "_Err_WriteData"
    QString ReadData;      // "_Err_ReadData"
    QString CheckSum;      // "_Err_CheckSum"
    QString InvalidNet;    // "_Err_InvailedNetValue"
    QString E_IC;          // "_E_IC"
    QString E_ITW;         // "_E_ITW"
};
extern TErrTexts gErrTexts;

// The path separator of this platform, used where folder texts are joined.
inline const QString kPathDelim = QStringLiteral("/");
