#pragma once
// The buttons and menu items that start printer jobs, greyed while another
// job holds the port and back when it ends. Each keeps the state its own
// page gave it, also when the page changes it meanwhile: what the page
// disabled stays disabled afterwards.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QWidget;

class PortStarters : public QObject {
    Q_OBJECT
public:
    // ownHold: true while the port is held by the page's own job, whose
    // starters stay as they are (a repeated send keeps its Stop button).
    explicit PortStarters(QObject* parent, std::function<bool()> ownHold = {});
    void add(QWidget* starter);
    void add(QAction* starter);
    // Greys or restores after the holder's state; runs by itself on every change.
    void refresh();
    bool greyed() const { return m_greyed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T> void grey(T* starter);
    template <class T> void pageChanged(T* starter);

    std::function<bool()> m_ownHold;
    QList<QPointer<QWidget>> m_widgets;
    QList<QPointer<QAction>> m_actions;
    QHash<QObject*, bool> m_before; // enabled states while greyed
    bool m_greyed = false;
    bool m_applying = false; // the changes below are this object's own
};
