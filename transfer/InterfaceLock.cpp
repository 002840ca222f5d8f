/*
 * Disables a recorded list of controls and later gives each its recorded state. Controls are added
 * before LockInterface; UnlockInterface empties the list, so the next lock needs them added again.
 */
#include "transfer/InterfaceLock.h"

#include "core/DebugLog.h"

void TLockedControls::AddLockedControl(QWidget* control, bool enabled) {
    m_entries.push_back({control, enabled});
}

void TLockedControls::ClearLockedControls() {
    while (!m_entries.empty())
        m_entries.pop_back();
}

void TLockedControls::LockInterface() {
    for (const TTyp_UlkIFace& e : m_entries)
        if (e.Control) e.Control->setEnabled(false);
    if (IsDebugMode() && m_unlockButton) m_unlockButton->show();
}

void TLockedControls::UnlockInterface() {
    // A control destroyed during the lock has left a null QPointer and is skipped.
    for (const TTyp_UlkIFace& e : m_entries)
        if (e.Control) e.Control->setEnabled(e.Enabled);
    ClearLockedControls();
    if (m_unlockButton) m_unlockButton->hide();
}
