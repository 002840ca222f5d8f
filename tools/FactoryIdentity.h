#pragma once
// The production-line button of the settings panel: refreshes the protocol
// generation, opens the factory identity dialog and, once it wrote to the
// printer, reads the connection information again behind the busy panel.
#include <QObject>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;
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

    void Button9Click();

private:
    FactoryIdentityControls c;
};
