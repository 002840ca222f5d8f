#include "tools/PortStarters.h"

#include "printer/PortHolder.h"

#include <QAction>
#include <QWidget>

PortStarters::PortStarters(QObject* parent, std::function<bool()> ownHold)
    : QObject(parent), m_ownHold(std::move(ownHold)) {
    connect(&PortHolder::instance(), &PortHolder::heldChanged, this, [this] { refresh(); });
}

void PortStarters::add(QWidget* starter) {
    if (!starter) return;
    m_widgets << starter;
    if (!m_greyed) return refresh();
    m_before.insert(starter, starter->isEnabled());
    starter->setEnabled(false);
}

void PortStarters::add(QAction* starter) {
    if (!starter) return;
    m_actions << starter;
    if (!m_greyed) return refresh();
    m_before.insert(starter, starter->isEnabled());
    starter->setEnabled(false);
}

void PortStarters::refresh() {
    // The signal is queued: the holder's state now is what counts.
    const bool grey = PortHolder::instance().held() && !(m_ownHold && m_ownHold());
    if (grey == m_greyed) return;
    m_greyed = grey;
    auto apply = [this, grey](auto* starter) {
        if (!starter) return;
        if (grey) {
            m_before.insert(starter, starter->isEnabled());
            starter->setEnabled(false);
        } else {
            starter->setEnabled(m_before.value(starter, true));
        }
    };
    for (const QPointer<QWidget>& w : m_widgets)
        apply(w.data());
    for (const QPointer<QAction>& a : m_actions)
        apply(a.data());
    if (!grey) m_before.clear();
}
