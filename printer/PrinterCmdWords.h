#pragma once
// The vocabulary of the printer's text protocol, in the order the printer
// firmware documents it. Entries carry their own double quotes.
#include <QByteArray>
#include <vector>

// The template-print entry of test template n (1 to 3): the model's test template "<model>.prn".
QByteArray TemplatePrintWord(int n);

// The frame parts come first: CR LF, text prefix, block prefix, "END" CR LF, "getval ", "setval ".
const std::vector<QByteArray>& PrinterCmdWords();

// The table entry of a bare word ("reset_printer" -> "\"reset_printer\""). Throws
// LablynError for a word the printer does not know.
const QByteArray& CmdWord(const char* bare);

// Debug start-up: the word sent in place of a bare word ("soh_code" -> "control_codes").
// Set on the user-interface thread before any printer traffic.
void ReplaceCmdWord(const char* bare, const char* replacementBare);
void ClearCmdWordReplacements();
