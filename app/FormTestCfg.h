#pragma once
// Developer dialog that replaces the edition values at start-up (debug mode only).
#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class TfrmTestCfg;
}

class TfrmTestCfg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTestCfg(QWidget* parent = nullptr);
    ~TfrmTestCfg() override;

    QString ResultToolType;
    QString ResultOemCo;

    void btnChangeAClick();
    void btnOkClick() { close(); }
    void btnCancelClick() { close(); }
    void mmoADblClick() { tmCloseF.stop(); }
    void tmCloseFTimer() { close(); }

    QTimer tmCloseF;
    Ui::TfrmTestCfg* ui() const { return m_ui.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TfrmTestCfg> m_ui;
};

// Shows the dialog modally; the two texts it returns are empty unless changed.
void ShowTestCfg(QString& toolType, QString& oemCo);
