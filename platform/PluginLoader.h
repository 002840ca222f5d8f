#pragma once
// Loading a plug-in by its absolute path only (never through the search path).
#include <QString>

void* PluginLoad(const QString& absolutePath, QString* error = nullptr); // nullptr on failure
void* PluginSymbol(void* module, const char* name);                      // nullptr when missing
void PluginFree(void* module);
