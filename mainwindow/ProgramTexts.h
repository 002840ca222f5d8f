#pragma once
// Message texts of the current language that transfers, dialogs and consoles
// show later, kept by their language key. Written by the language application
// on the user-interface thread; read from any thread.
#include <QString>

QString ProgramText(const QString& key);
void SetProgramText(const QString& key, const QString& text);

extern QString gReadDataErrorTip; // "readDataErrorTip"
extern QString gLangName;         // display name of the current language
