/*
 * Sizes and centres the port dialog when it opens, and keeps its field values so that cancelling
 * can put them back.
 */
#include "mainwindow/PortDialog.h"

#include <QWindow>

void TPortDialog::showEvent(QShowEvent* event) {
    FormShow();
    // Sized for the captions just set, centred on the opener.
    adjustSize();
    if (QWidget* top = m_owner ? m_owner->window() : nullptr) {
        move(top->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        // Both native windows must exist before they can be linked.
        if (top->windowHandle() && windowHandle()) windowHandle()->setTransientParent(top->windowHandle());
    }
    // Comes after FormShow, so the values it has set are the ones kept.
    KeepShown();
    QDialog::showEvent(event);
}

void TPortDialog::KeepShown() {
    m_shownTexts.clear();
    m_shownItems.clear();
    for (QLineEdit* e : findChildren<QLineEdit*>())
        m_shownTexts.append({e, e->text()});
    for (QComboBox* c : findChildren<QComboBox*>())
        m_shownItems.append({c, c->currentIndex()});
}

void TPortDialog::RestoreShown() {
    for (const auto& [edit, text] : m_shownTexts)
        if (edit) edit->setText(text);
    for (const auto& [combo, index] : m_shownItems)
        if (combo) combo->setCurrentIndex(index);
}

// Restores before the base class closes the dialog.
void TPortDialog::reject() {
    RestoreShown();
    QDialog::reject();
}
