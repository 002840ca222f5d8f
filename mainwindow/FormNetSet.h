#pragma once
// The network port dialog: four octet edits and the TCP port make "NET,a.b.c.d,port".
#include "mainwindow/PortDialog.h"

#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TfrmNetSet;
} // namespace Ui
class TIPInputHelper;

class TfrmNetSet : public TPortDialog {
    Q_OBJECT
public:
    explicit TfrmNetSet(QWidget* parent = nullptr);
    ~TfrmNetSet() override;
    std::unique_ptr<Ui::TfrmNetSet> ui;
    TIPInputHelper* ipHelper = nullptr;

    // Captions, then the preset from the model's remembered port.
    void FormShow() override;
    void btnIPOKClick();
    // Octets 0 to 255, all four filled, and a TCP port 1 to 65535; a refusal names the field.
    bool CheckFields();
    // Key filter of the port edit: digits and backspace.
    static bool CheckImportNumber(QChar key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the edits from "NET,a.b.c.d,port"; false (nothing changed) for another shape.
    bool preset(const QString& port);
};

// Created once at start-up (CreatePortDialogs).
extern TfrmNetSet* frmNetSet;
