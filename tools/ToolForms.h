#pragma once
// Windows of the tools that live beyond a single action and are freed at shut-down.
class QWidget;

extern QWidget* frmFormCommands; // key get/set console
extern QWidget* frmTestMain;     // debug test window

// Each clears its reference, then frees the window; nothing when it never existed.
void FreeCommandsForm();
void FreeTestMainForm();
