#include "tools/ToolForms.h"

#include <QWidget>

QWidget* frmFormCommands = nullptr;
QWidget* frmTestMain = nullptr;

void FreeCommandsForm() {
    QWidget* w = frmFormCommands;
    frmFormCommands = nullptr;
    delete w;
}

void FreeTestMainForm() {
    QWidget* w = frmTestMain;
    frmTestMain = nullptr;
    delete w;
}
