#pragma once
// The values a freshly reset printer answers with, so every query of the
// program gets a plausible answer from the simulator.
namespace sim {
class PrinterSim;
void loadDefaultState(PrinterSim& printer);
// The part of it that the single-function dialogs use (SimDialogs.cpp).
void loadDialogState(PrinterSim& printer);
// Bluetooth and Wi-Fi enterprise values (part of the default state).
void loadWirelessState(PrinterSim& printer);
// What the printer streams after do "graph_sensor" (a sensor graph as CSV
// lines) and do "dump_text_on" (print data); for trying the program, not part
// of the default state.
void loadStreamState(PrinterSim& printer);
// The factory identity: maker, names, screen and head, asset, switches.
void loadIdentityState(PrinterSim& printer);
} // namespace sim
