#pragma once
// The sub-windows the shell opens by name ("TfrmAbout", "Tfrm_RTC", ...). The
// subsystems that build them register a maker; the shell never names their types.
#include <QString>
#include <functional>

class QDialog;

using DialogMaker = std::function<QDialog*()>;
void RegisterDialog(const QString& className, DialogMaker maker); // nullptr removes
bool DialogRegistered(const QString& className);

// Creates the dialog without an owner, runs it modally through the notifier and
// frees it, also when an exception passes. False when nothing is registered.
bool RunRegisteredDialog(const QString& className);
// Creates the dialog without running it (the caller owns it); nullptr when
// nothing is registered.
QDialog* CreateRegisteredDialog(const QString& className);
