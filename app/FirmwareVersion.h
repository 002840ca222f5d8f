#pragma once
// The printer's firmware version as the printer panel reads it, with the
// generation rule of that read. Shared by the information read and the
// firmware download, which both run it on a port they hold open.
#include <QString>
#include <functional>

// Model lists of the information reads (model catalogue), by role.
bool InLegacyTextList(const QString& model);
bool InAlternativeCounterList(const QString& model);
bool InCustomerVersionList(const QString& model);
bool InExtraBinaryList(const QString& model);
bool InStatusBit20List(const QString& model);
bool InCutterList(const QString& model);

// On the open port: asks the version word of the model and sets ProtocolGen
// by the read's own rule (version-query list: "V10" without "V20" gives 2,
// anything else, no answer included, 1; binary-parameter list 1; the
// extra-binary model 1; other models 2). Returns the answer as it came.
// Any thread; it neither drains, opens nor closes the port.
QString ReadFirmwareVersionText(const QString& model);

// Where a read version is shown (the printer panel's version edits). The
// window registers it; nullptr removes it.
void SetFirmwareVersionDisplay(std::function<void(const QString&)> show);
// ReadFirmwareVersionText, then the display gets the text on the
// user-interface thread (later, when called from a worker).
QString ReadFirmwareVersion(const QString& model);
