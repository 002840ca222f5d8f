#include "mainwindow/PortDialog.h"

#include <QWindow>

void TPortDialog::showEvent(QShowEvent* event) {
    FormShow();
    // Sized for the captions just set, centred on the opener.
    adjustSize();
    if (QWidget* top = m_owner ? m_owner->window() : nullptr) {
        move(top->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        if (top->windowHandle() && windowHandle()) windowHandle()->setTransientParent(top->windowHandle());
    }
    QDialog::showEvent(event);
}
