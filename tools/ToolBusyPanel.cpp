/*
 * Shows the busy panel through gGlobalVar and keeps a Cancel button under it. The constructor
 * makes the button once, hidden, and wires it to the job; show() then labels and places it anew on
 * each call, and hide() puts both away.
 */
#include "tools/ToolBusyPanel.h"

#include "app/mdlGlobalVar.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QLabel>
#include <QPushButton>

ToolBusyPanel::ToolBusyPanel(QWidget* window, QLabel* panel, ToolJob* job, QObject* owner)
    : QObject(owner), m_window(window), m_panel(panel) {
    if (!panel || !panel->parentWidget()) return;
    m_cancel = new QPushButton(panel->parentWidget());
    m_cancel->setObjectName(QStringLiteral("btnWaitingCancel"));
    m_cancel->hide();
    if (job) connect(m_cancel, &QPushButton::clicked, job, &ToolJob::cancel);
}

void ToolBusyPanel::show(const QString& text) {
    if (gGlobalVar) gGlobalVar->ShowBusyPanel(m_window, m_panel, 430, text);
    if (!m_cancel || !m_panel) return;
    // The panel may have moved (its place follows the window); Cancel sits below it.
    m_cancel->setParent(m_panel->parentWidget());
    m_cancel->setText(ToolText(QStringLiteral("_Cancel")));
    const QRect r = m_panel->geometry();
    // QRect::right() is left + width - 1, so the right edges line up: a panel at x 0 and 430 wide
    // has right 429, and the button covers 330 to 429.
    m_cancel->setGeometry(r.right() - 99, r.bottom() + 5, 100, 28);
    // A change of parent hides a widget, so this has to come after setParent().
    m_cancel->show();
    m_cancel->raise();
}

void ToolBusyPanel::hide() {
    if (m_cancel) m_cancel->hide();
    if (gGlobalVar && m_panel) gGlobalVar->HideBusyPanel();
}
