/*
 * Filters the keys of four octet edits and moves the focus along them. A key press goes through
 * eventFilter to EditKeyPress, which passes or drops it; a passed digit changes the text, and that
 * signal leads to EditChange, which moves on at three characters. Both paths work only after
 * HookEdits.
 */
#include "mainwindow/TIPInputHelper.h"

#include <QKeyEvent>
#include <QLineEdit>

bool IsDigitOrBackspace(QChar key) {
    return key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

bool IsTypedKey(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Backspace) return true;
    if (key.text().isEmpty()) return false;
    // Shortcuts such as Ctrl+C may carry text as well, so the modifiers are tested before the
    // character.
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QChar c = key.text().at(0);
    // Enter carries 0x0D and Delete may carry 0x7F; both fall outside the range and count as not
    // typed.
    return c.unicode() >= 0x20 && c.unicode() != 0x7F;
}

TIPInputHelper::TIPInputHelper(QLineEdit* e1, QLineEdit* e2, QLineEdit* e3, QLineEdit* e4) : QObject(e1) {
    m_edits = {e1, e2, e3, e4};
    for (auto& e : m_edits)
        if (e) e->setMaxLength(3);
}

void TIPInputHelper::HookEdits() {
    for (auto& e : m_edits) {
        if (!e) continue;
        e->installEventFilter(this);
        QLineEdit* edit = e;
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChange(edit); });
    }
}

int TIPInputHelper::indexOf(const QObject* edit) const {
    for (int i = 0; i < 4; ++i)
        if (m_edits[size_t(i)] == edit) return i;
    return -1;
}

bool TIPInputHelper::EditKeyPress(QLineEdit* edit, QChar key) {
    if (key == QLatin1Char('.')) {
        // A dot right after a full octet moved on by itself finds the next edit
        // empty; it must not skip that octet too.
        if (edit && !edit->text().isEmpty()) FocusNext(edit);
        return false;
    }
    return IsDigitOrBackspace(key);
}

void TIPInputHelper::EditChange(QLineEdit* edit) {
    // The focus test keeps an address filled in by the program from moving the cursor.
    if (edit && edit->hasFocus() && edit->text().size() == 3) FocusNext(edit);
}

void TIPInputHelper::FocusNext(QLineEdit* edit) {
    const int i = indexOf(edit);
    // Index 3 is the last octet and has no successor; -1 is an edit outside this set.
    if (i < 0 || i >= 3) return;
    QLineEdit* next = m_edits[size_t(i + 1)];
    if (next && next->isEnabled() && next->isVisible() && next->focusPolicy() != Qt::NoFocus)
        next->setFocus();
}

bool TIPInputHelper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const int i = indexOf(watched);
    if (!edit || i < 0) return QObject::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    // Keys without a typed character (arrows, Tab, Esc, Enter) are not input.
    if (!IsTypedKey(*k)) return false;
    const QChar key = k->key() == Qt::Key_Backspace ? QChar(8) : k->text().at(0);
    // EditKeyPress returns true to let a key through, while a filter returns true to swallow it,
    // hence the negation.
    return !EditKeyPress(edit, key);
}
