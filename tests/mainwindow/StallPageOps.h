#pragma once
// The rows of the main window for bench_window_stall: the page switches that
// read the printer, each on a window started afresh with a model that reads.
#include "WindowStallBench.h"

QList<stall::Operation> PageSwitchStallOperations();
