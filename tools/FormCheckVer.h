#pragma once
// The version-check dialog of the system page: the printer's firmware version
// and, when the look-up is offered, the latest release.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmCheckVer;
}
class FirmwareCheckRun;

class TfrmCheckVer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckVer(QWidget* parent = nullptr);
    ~TfrmCheckVer() override;

    void SetPrinterName(const QString& name);
    void FormCreate();
    void FormShow();
    void btnCheckPrtFwVerClick();
    // The version read or a check runs on the dialog's worker.
    bool busy() const;
    template <class T> T* control(const char* name) const { return findChild<T*>(QString::fromLatin1(name)); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::TfrmCheckVer> ui;
    QString m_printerName;
    bool m_shown = false;
    FirmwareCheckRun* m_check;
};
