/*
 * Adding a button and every change of the port holder both end in refresh(), which compares the
 * holder's state with its own list of greyed buttons and so restores no others.
 */
#include "transfer/TransferStarters.h"

#include "printer/PortHolder.h"

#include <QWidget>

TransferStarters::TransferStarters(QObject* owner, std::function<bool(QWidget*)> keep)
    : QObject(owner), m_keep(std::move(keep)) {
    connect(&PortHolder::instance(), &PortHolder::heldChanged, this, [this](bool) { refresh(); });
}

void TransferStarters::add(QWidget* starter) {
    if (!starter) return;
    m_starters << starter;
    refresh();
}

void TransferStarters::add(std::initializer_list<QWidget*> starters) {
    for (QWidget* w : starters)
        if (w) m_starters << w;
    refresh();
}

void TransferStarters::refresh() {
    // The state now, not the one the signal carried: it may have changed on its way.
    const bool held = PortHolder::instance().held();
    for (const QPointer<QWidget>& w : std::as_const(m_starters)) {
        if (!w) continue;
        const bool kept = m_keep && m_keep(w);
        const bool greyed = m_greyed.contains(w);
        // A button already disabled, by itself or through its parent, is not recorded, so the
        // release below leaves it alone.
        if (held && !kept && !greyed && w->isEnabled()) {
            w->setEnabled(false);
            m_greyed << w;
        } else if ((!held || kept) && greyed) {
            w->setEnabled(true);
            m_greyed.removeAll(w);
        }
    }
    // Deleted widgets turn into null pointers, which are dropped here; in m_starters they stay and
    // the loop skips them.
    m_greyed.removeAll(nullptr);
}
