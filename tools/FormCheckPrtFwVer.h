#pragma once
// Offers a newer firmware release and opens its download address.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmCheckPrtFwVer;
}

class TfrmCheckPrtFwVer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckPrtFwVer(QWidget* parent = nullptr);
    ~TfrmCheckPrtFwVer() override;

    void FormCreate();
    void SetNewVersion(const QString& version, const QString& address);
    // Opens the address when it is a web address; otherwise tells the user.
    void btnDownPrtFwVerClick();
    QString VersionLine() const;

private:
    std::unique_ptr<Ui::TfrmCheckPrtFwVer> ui;
    QString m_version, m_address;
};
