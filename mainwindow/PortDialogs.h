#pragma once
// The four port dialogs of the running program.
#include "mainwindow/FormLPTSet.h"
#include "mainwindow/FormNetSet.h"
#include "mainwindow/FormRS232Set.h"
#include "mainwindow/FormUsbPort.h"

// Created once at start-up, freed at shut-down.
void CreatePortDialogs();
void FreePortDialogs();
