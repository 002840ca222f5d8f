#pragma once
// The main window's busy panel while a tool job runs: its text, and a Cancel
// button below it that asks the job to end.
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;
class ToolJob;

class ToolBusyPanel : public QObject {
    Q_OBJECT
public:
    // window: the panel's frame; panel: the window's pnlWaiting (both may be
    // missing in tests: nothing is shown then).
    ToolBusyPanel(QWidget* window, QLabel* panel, ToolJob* job, QObject* owner);
    void show(const QString& text);
    void hide();
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_panel;
    QPushButton* m_cancel = nullptr;
};
