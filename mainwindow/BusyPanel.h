#pragma once
// Shows the window's busy panel for the length of a step, also when an
// exception passes. A box or dialog opened meanwhile hides the panel first, so
// that no message stands over a half-hidden panel.
#include "app/mdlGlobalVar.h"
#include "core/Notifier.h"

#include <QString>

class QLabel;
class QWidget;

class BusyPanel {
public:
    BusyPanel(QWidget* window, QLabel* panel, const QString& text) : m_hider(&notifier()) {
        if (gGlobalVar) gGlobalVar->ShowBusyPanel(window, panel, 430, text);
        m_previous = setNotifier(&m_hider);
    }
    ~BusyPanel() {
        setNotifier(m_previous);
        if (gGlobalVar) gGlobalVar->HideBusyPanel();
    }
    BusyPanel(const BusyPanel&) = delete;
    BusyPanel& operator=(const BusyPanel&) = delete;

private:
    class Hider : public Notifier {
    public:
        explicit Hider(Notifier* inner) : m_inner(inner) {}
        MsgAnswer show(const MsgRequest& request) override {
            hide();
            return m_inner->show(request);
        }
        int execDialog(QDialog& dialog) override {
            hide();
            return m_inner->execDialog(dialog);
        }

    private:
        static void hide() {
            if (gGlobalVar) gGlobalVar->HideBusyPanel();
        }
        Notifier* m_inner;
    };
    Hider m_hider;
    Notifier* m_previous = nullptr;
};
