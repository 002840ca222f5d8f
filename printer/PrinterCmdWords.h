#pragma once
// The vocabulary of the printer's text protocol, in the order the printer
// firmware documents it. Entries carry their own double quotes.
#include <QByteArray>
#include <vector>

// Models whose test templates the three template-print entries name.
extern const char* const kTemplateModel1;
extern const char* const kTemplateModel2;
extern const char* const kTemplateModel3;

// The frame parts come first: CR LF, text prefix, block prefix, "END" CR LF, "getval ", "setval ".
const std::vector<QByteArray>& PrinterCmdWords();

// The table entry of a bare word ("reset_printer" -> "\"reset_printer\""). Throws
// LablynError for a word the printer does not know.
const QByteArray& CmdWord(const char* bare);
