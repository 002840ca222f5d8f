#pragma once
// The main window. Its destruction runs the program-wide shut-down.
#include <QMainWindow>

class TfrmSetTool : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmSetTool(QWidget* parent = nullptr);
    ~TfrmSetTool() override;
};

extern TfrmSetTool* frmSetTool;

// Creates the main window of the edition (start-up step 12) and the port dialogs.
QWidget* CreateMainForm();
void CreatePortForms();
