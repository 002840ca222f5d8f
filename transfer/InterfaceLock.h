#pragma once
// The controls a transfer disables while it runs, each with the enabled state
// it had, given back afterwards. Locking only disables; unlocking restores
// what was recorded, so a control that was disabled before stays disabled.
#include <QPointer>
#include <QWidget>
#include <vector>

// One locked control and its enabled state before the lock.
struct TTyp_UlkIFace {
    QPointer<QWidget> Control;
    bool Enabled = true;
};

class TLockedControls {
public:
    // The manual unlock button: shown by LockInterface in debug mode only, hidden by UnlockInterface.
    void SetUnlockButton(QWidget* button) { m_unlockButton = button; }

    void AddLockedControl(QWidget* control, bool enabled);
    void ClearLockedControls();
    // Disables every recorded control, in list order.
    void LockInterface();
    // Restores every recorded state in list order (a control recorded twice:
    // the later entry wins), empties the list and hides the unlock button.
    void UnlockInterface();

    const std::vector<TTyp_UlkIFace>& Entries() const { return m_entries; }

private:
    std::vector<TTyp_UlkIFace> m_entries;
    QPointer<QWidget> m_unlockButton;
};

// Locks on construction what the list holds and unlocks on every way out.
class InterfaceLock {
public:
    explicit InterfaceLock(TLockedControls& list) : m_list(list) { m_list.LockInterface(); }
    ~InterfaceLock() { m_list.UnlockInterface(); }
    InterfaceLock(const InterfaceLock&) = delete;
    InterfaceLock& operator=(const InterfaceLock&) = delete;

private:
    TLockedControls& m_list;
};
