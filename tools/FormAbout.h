#pragma once
// The about box: product name, version, rights, web, mail and telephone lines
// and the logo, each from the language file or from the edition profile.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAbout;
}
class QLabel;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    void FormCreate();
    void FormShow();
    void InitLanguage();
    // The web and the mail value: each opens its own address (web page, mail).
    void lblWS1Click(QLabel* source);
    void lblWS1MouseMove(QLabel* source);
    void lblWS1MouseLeave(QLabel* source);
    void btnCloseClick() { close(); }

    QLabel* label(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLogoAndBrand();
    std::unique_ptr<Ui::TfrmAbout> ui;
};

// The brand texts of the two models of one edition that carry their own about box.
struct AboutBrandTexts {
    static const char* const Web;
    static const char* const Mail;
    static const char* const Phone;
};
