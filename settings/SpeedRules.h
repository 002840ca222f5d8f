#pragma once
// The print speeds the main page offers for a model at a resolution.
#include <QStringList>

struct SettingsContext;

// The items of cmbPrintSpeed, ascending, for the context's model names,
// feature keys, model lists and resolution text.
QStringList speedsFor(const SettingsContext& c);
