#include "app/PortGate.h"

#include "core/SlotGuard.h"
#include "printer/PortHolder.h"

#include <QEvent>
#include <QWidget>
#include <memory>

// The control's own wish is its force-disabled flag, which every setEnabled
// sets. The grey leaves that flag clear: a disable by the control's logic
// while greyed still shows in it, an enable comes as an event.

PortGate::PortGate(QObject* parent) : QObject(parent) {
    // The signal may come queued and late: the holder's state now decides.
    connect(&PortHolder::instance(), &PortHolder::heldChanged, this, [this](bool) { update(); });
}

void PortGate::add(QWidget* control) {
    if (!control || m_controls.contains(control)) return;
    m_controls.append(control);
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this, control] { m_controls.removeAll(control); });
    if (m_greyed) grey(control);
    update();
}

bool PortGate::wanted(const QWidget* control) {
    return control && !control->testAttribute(Qt::WA_ForceDisabled);
}

void PortGate::grey(QWidget* control) {
    const bool want = wanted(control);
    m_setting = true;
    control->setEnabled(false);
    control->setAttribute(Qt::WA_ForceDisabled, !want);
    m_setting = false;
}

void PortGate::update() {
    const bool held = PortHolder::instance().held();
    if (held == m_greyed) return;
    m_greyed = held;
    for (QWidget* w : m_controls) {
        if (held) {
            grey(w);
        } else {
            m_setting = true;
            w->setEnabled(wanted(w));
            m_setting = false;
        }
    }
}

bool PortGate::eventFilter(QObject* watched, QEvent* event) {
    // Enabled by its own logic (or a parent) while the port is held: greyed again.
    if (event->type() == QEvent::EnabledChange && m_greyed && !m_setting) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isEnabled()) grey(w);
    }
    return QObject::eventFilter(watched, event);
}
