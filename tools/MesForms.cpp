/*
 * Centres windows and fills the shared parts of a question dialog. A subclass calls bind once its
 * form exists; the text may be set before that, since it is kept and put into the memo on show.
 */
#include "tools/MesForms.h"

#include "tools/ToolServices.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame, title bar included, is centred, and move() also places the frame.
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}

TMesAnswerDialog::TMesAnswerDialog(QWidget* owner) : QDialog(owner) {}

void TMesAnswerDialog::bind(QPlainTextEdit* memo, QPushButton* retry, QPushButton* ng) {
    m_memo = memo;
    setWindowTitle(ToolText(QStringLiteral("btnMesTest")));
    retry->setText(ToolText(QStringLiteral("btn_Mes_Retry")));
    ng->setText(ToolText(QStringLiteral("btn_Mes_Ng")));
    connect(retry, &QPushButton::clicked, this, [this] { btn_Mes_RetryClick(); });
    connect(ng, &QPushButton::clicked, this, [this] { btn_Mes_NgClick(); });
}

void TMesAnswerDialog::SetMessageText(const QString& text) {
    m_text = text;
    // Before bind there is no memo yet; showEvent catches up from m_text.
    if (m_memo) m_memo->setPlainText(text);
}

void TMesAnswerDialog::showEvent(QShowEvent* event) {
    if (m_memo) m_memo->setPlainText(m_text);
    CenterOnScreen(this);
    QDialog::showEvent(event);
}
