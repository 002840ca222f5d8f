/*
 * Disables the registered widgets and actions while PortHolder reports a held port, unless the
 * owner's own job holds it, and restores them afterwards. add() and the heldChanged signal both
 * lead to refresh(), which acts only when the wanted state differs from m_greyed. On greying, a
 * starter's own state goes into m_before, from which refresh() later restores it.
 */
#include "tools/PortStarters.h"

#include "printer/PortHolder.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

namespace {
// A starter's own state, not what its parents make of it.
bool ownEnabled(const QWidget* w) {
    // isEnabled() is also false under a disabled parent; recording that would leave the widget
    // disabled after the restore.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}
bool ownEnabled(const QAction* a) {
    return a->isEnabled();
}
} // namespace

PortStarters::PortStarters(QObject* parent, std::function<bool()> ownHold)
    : QObject(parent), m_ownHold(std::move(ownHold)) {
    connect(&PortHolder::instance(), &PortHolder::heldChanged, this, [this] { refresh(); });
}

void PortStarters::add(QWidget* starter) {
    if (!starter) return;
    m_widgets << starter;
    starter->installEventFilter(this);
    if (!m_greyed) return refresh();
    grey(starter);
}

void PortStarters::add(QAction* starter) {
    if (!starter) return;
    m_actions << starter;
    connect(starter, &QAction::enabledChanged, this, [this, starter] { pageChanged(starter); });
    if (!m_greyed) return refresh();
    grey(starter);
}

template <class T> void PortStarters::grey(T* starter) {
    m_before.insert(starter, ownEnabled(starter));
    // setEnabled() notifies at once; without this flag pageChanged() would store false over the
    // state just saved.
    m_applying = true;
    starter->setEnabled(false);
    m_applying = false;
}

template <class T> void PortStarters::pageChanged(T* starter) {
    // The page changed a starter while it is greyed: that state comes back at the end.
    if (!m_greyed || m_applying) return;
    m_before.insert(starter, ownEnabled(starter));
    // When the page enables a greyed starter, true is stored for the restore and the starter is
    // disabled again.
    if (!ownEnabled(starter)) return;
    m_applying = true;
    starter->setEnabled(false);
    m_applying = false;
}

bool PortStarters::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        if (auto* w = qobject_cast<QWidget*>(watched)) pageChanged(w);
    return QObject::eventFilter(watched, event);
}

void PortStarters::refresh() {
    // The signal is queued: the holder's state now is what counts.
    const bool grey = PortHolder::instance().held() && !(m_ownHold && m_ownHold());
    // Greying twice would record the disabled state as the starter's own.
    if (grey == m_greyed) return;
    m_greyed = grey;
    auto apply = [this, grey](auto* starter) {
        if (!starter) return;
        if (grey) return this->grey(starter);
        m_applying = true;
        starter->setEnabled(m_before.value(starter, true));
        m_applying = false;
    };
    for (const QPointer<QWidget>& w : m_widgets)
        apply(w.data());
    for (const QPointer<QAction>& a : m_actions)
        apply(a.data());
    if (!grey) m_before.clear();
}
