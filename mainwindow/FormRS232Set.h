#pragma once
// The serial port dialog: port, baud rate, parity, data bits, stop bits and flow
// control make "COMn,baud[,parity][,bits][,stop][,flow]".
#include "mainwindow/PortDialog.h"

#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TfrmRS232Set;
} // namespace Ui

class TfrmRS232Set : public TPortDialog {
    Q_OBJECT
public:
    explicit TfrmRS232Set(QWidget* parent = nullptr);
    ~TfrmRS232Set() override;
    std::unique_ptr<Ui::TfrmRS232Set> ui;

    void FormShow() override;
    void btnOKClick();
    // The port string of the current choices; empty while port or baud rate is not chosen.
    QString BuildPortString() const;

protected:
    void KeepShown() override;
    void RestoreShown() override;

private:
    void showDevice();
    static QString textOr(const char* key, const QString& design);
    QStringList m_parityDesign;
    QString m_flowNoneDesign;
    std::array<int, 6> m_chosen{0, 6, 1, 0, 0, 1};
    std::array<int, 6> m_chosenShown = m_chosen;
};

// Created once at start-up (CreatePortDialogs).
extern TfrmRS232Set* frmRS232Set;
