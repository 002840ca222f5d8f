#pragma once
// The rows of the transfer pages for bench_window_stall: each operation that
// talks to the printer from a transfer page or frame, started as its click.
#include "WindowStallBench.h"

QList<stall::Operation> TransferStallOperations();
