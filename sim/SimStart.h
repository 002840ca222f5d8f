#pragma once
// The printer of the simulator's plain start: the defaults, the settings
// pages' values of its generation and what the program asks beyond them, each
// with a value the program's lists hold. Keys are answered in both
// generations, as the program asks a few of them of text-command printers too.
namespace sim {
class PrinterSim;
void loadPlainStart(PrinterSim& printer);
} // namespace sim
