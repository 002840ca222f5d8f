/*
 * Gives the shared variables their storage and first values; apart from the unit, the texts are
 * empty until start-up code or LoadCommonMessages fills them.
 */
#include "core/mdlGlobal.h"

QStringList gCommandLineArgs;

int32_t gNotFactory = 1;
int32_t gTestedRun = 0;
bool gDebugAsked = false;
bool gDebugAnswer = false;
std::atomic<int32_t> gNumericModePermitted{0};
std::atomic<int32_t> ProtocolGen{0};
QString gPrinterLanguage;
QString gUnitText = QStringLiteral("mm");

QString gAppDir;
QString gLangDir;
QString gLangFileName;
QString gLangId;
QString gToolType;
QString gOemCo;

QString gMsgTitle;
QString gErrTitle;
QString gWarnTitle;
TErrTexts gErrTexts;
