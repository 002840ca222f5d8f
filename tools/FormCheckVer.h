#pragma once
// The version-check dialog of the system page: the printer's firmware version
// and, when the look-up is offered, the latest release.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmCheckVer;
}

class TfrmCheckVer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckVer(QWidget* parent = nullptr);
    ~TfrmCheckVer() override;

    void SetPrinterName(const QString& name);
    void FormCreate();
    void FormShow();
    void btnCheckPrtFwVerClick();
    template <class T> T* control(const char* name) const { return findChild<T*>(QString::fromLatin1(name)); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmCheckVer> ui;
    QString m_printerName;
    bool m_shown = false;
};
