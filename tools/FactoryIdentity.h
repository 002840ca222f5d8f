#pragma once
// The production-line button of the settings panel: refreshes the protocol
// generation, opens the factory identity dialog and, once it wrote to the
// printer, reads the connection information again behind the busy panel.
#include <QObject>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class ToolBusyPanel;
class ToolJob;
struct MainWindowContext;

struct FactoryIdentityControls {
    QWidget* window = nullptr; // the busy panel's frame
    QLabel* pnlWaiting = nullptr;
    QPushButton* Button9 = nullptr;
    std::function<void()> refreshConnectionInfo;
    static FactoryIdentityControls Of(const MainWindowContext& window);
};

class FactoryIdentity : public QObject {
    Q_OBJECT
public:
    FactoryIdentity(const MainWindowContext& window, QObject* owner);
    FactoryIdentity(FactoryIdentityControls controls, QObject* owner);

    // Asks the generation on a worker, then opens the dialog.
    void Button9Click();
    // The generation read or the refresh after a write is under way.
    bool busy() const;

private:
    void openDialog();
    void closeAfterDialog(bool setDone);
    void refreshAfterWrite();

    FactoryIdentityControls c;
    ToolJob* m_job;
    ToolBusyPanel* m_busy;
    bool m_refreshing = false;
};
