#pragma once
// What the test station's two question dialogs share.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

void CenterOnScreen(QWidget* window);

// A question about one test item: its text in a memo, Retry (result 2) and NG
// (result 3). Closing the dialog any other way counts as Retry.
class TMesAnswerDialog : public QDialog {
    Q_OBJECT
public:
    QString MessageText() const { return m_text; }
    void SetMessageText(const QString& text);

    void btn_Mes_RetryClick() { done(2); }
    void btn_Mes_NgClick() { done(3); }

protected:
    explicit TMesAnswerDialog(QWidget* owner);
    // The subclass's memo and buttons, after its form was set up.
    void bind(QPlainTextEdit* memo, QPushButton* retry, QPushButton* ng);
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_memo = nullptr;
    QString m_text;
};
