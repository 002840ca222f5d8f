#pragma once
// The resizable modal message window for long texts.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmFormMsgBox;
}

class TfrmFormMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFormMsgBox(QWidget* parent = nullptr);
    ~TfrmFormMsgBox() override;

    void SetInfoText(const QString& text);
    void ShowButtons();
    // Smallest size; the window cannot be made smaller than this.
    void SetMinSize(int height, int width);

    int MinHeight = 113;
    int MinWidth = 396;
    int Result = 0; // 1 when OK was pressed
    int Mode = 0;   // 0/1: OK only; 3: OK and Cancel

    Ui::TfrmFormMsgBox* ui() const { return m_ui.get(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormResize();
    void btnOkClick();
    void btnCancelClick();
    std::unique_ptr<Ui::TfrmFormMsgBox> m_ui;
};

// Shows the window modally over the active window, through the notifier (so
// tests can answer it). Mode as above; true when OK was pressed. A size of 0
// keeps the window's own start size.
bool RunMessageForm(int mode, const QString& text, int height = 0, int width = 0);
