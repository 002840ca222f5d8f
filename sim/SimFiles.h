#pragma once
// The stored files as the printer's own languages see them (SimFiles.cpp).
namespace sim {
class PrinterSim;
// The automatic-label mode word (part of the default state).
void loadFilesState(PrinterSim& printer);
} // namespace sim
