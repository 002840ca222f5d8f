#pragma once
// Greys the starters of printer jobs while any job holds the port and gives
// each one back the state its own logic wants once the port is free. The
// control's own enable and disable calls made meanwhile count for later and
// never make it look live while the port is held.
#include <QList>
#include <QObject>
#include <functional>

class QWidget;

class PortGate : public QObject {
    Q_OBJECT
public:
    explicit PortGate(QObject* parent = nullptr);
    // Guards the control from now on; greyed at once when the port is held.
    void add(QWidget* control);
    // What the control's own logic wants: its state once the port is free.
    static bool wanted(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void grey(QWidget* control);

    QList<QWidget*> m_controls;
    bool m_greyed = false;
    bool m_setting = false; // our own setEnabled calls
};
