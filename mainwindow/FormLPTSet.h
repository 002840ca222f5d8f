#pragma once
// The parallel port dialog: "LPT1" to "LPT4".
#include "mainwindow/PortDialog.h"

#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TfrmLPTSet;
} // namespace Ui

class TfrmLPTSet : public TPortDialog {
    Q_OBJECT
public:
    explicit TfrmLPTSet(QWidget* parent = nullptr);
    ~TfrmLPTSet() override;
    std::unique_ptr<Ui::TfrmLPTSet> ui;

    void FormShow() override;
    void btnOKClick();
    // True when the machine has a device for one of LPT1 to LPT4.
    static bool AnyParallelPort();

private:
    void showDevice();
};

// Created once at start-up (CreatePortDialogs).
extern TfrmLPTSet* frmLPTSet;
