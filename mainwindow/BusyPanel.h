#pragma once
// Shows the window's busy panel for the length of a step, also when an exception passes.
#include "app/mdlGlobalVar.h"

#include <QString>

class QLabel;
class QWidget;

class BusyPanel {
public:
    BusyPanel(QWidget* window, QLabel* panel, const QString& text) {
        if (gGlobalVar) gGlobalVar->ShowBusyPanel(window, panel, 430, text);
    }
    ~BusyPanel() {
        if (gGlobalVar) gGlobalVar->HideBusyPanel();
    }
    BusyPanel(const BusyPanel&) = delete;
    BusyPanel& operator=(const BusyPanel&) = delete;
};
