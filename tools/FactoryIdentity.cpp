#include "tools/FactoryIdentity.h"

#include "app/MainWindowContext.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolServices.h"
#include "tools/Unit5.h"

#include <QLabel>
#include <QPushButton>

FactoryIdentityControls FactoryIdentityControls::Of(const MainWindowContext& w) {
    FactoryIdentityControls c;
    c.window = w.window;
    c.pnlWaiting = w.control<QLabel>(QStringLiteral("pnlWaiting"));
    c.Button9 = w.control<QPushButton>(QStringLiteral("Button9"));
    c.refreshConnectionInfo = w.refreshConnectionInfo;
    return c;
}

FactoryIdentity::FactoryIdentity(const MainWindowContext& window, QObject* owner)
    : FactoryIdentity(FactoryIdentityControls::Of(window), owner) {}

FactoryIdentity::FactoryIdentity(FactoryIdentityControls controls, QObject* owner)
    : QObject(owner), c(std::move(controls)) {
    if (c.Button9)
        connect(c.Button9, &QPushButton::clicked, this,
                [this] { SlotGuard(QStringLiteral("20240701_360101"), [this] { Button9Click(); }); });
}

void FactoryIdentity::Button9Click() {
    {
        ToolPortGuard token;
        if (!token.ok()) return;
        if (InVersionQueryList(CurrentPrtModel())) {
            // A printer that cannot be reached answers nothing: generation 1,
            // and the dialog's own open reports the port.
            QString unreachable;
            ToolSession port(ToolSession::Kind::CurrentPort, unreachable);
            ProtocolGen = port.ok() ? DetectProtocolGen() : 1;
        } else {
            ProtocolGen = DetectProtocolGen();
        }
    }
    bool setDone = false;
    {
        // The port is closed and free for others however the dialog ends.
        struct Release {
            ~Release() {
                ClosePort();
                gPortOpen = 0;
            }
        } release;
        TForm5 dialog;
        notifier().execDialog(dialog);
        setDone = dialog.FSetDone;
    }
    if (!setDone) return;
    struct Busy {
        explicit Busy(const FactoryIdentityControls& c) {
            if (gGlobalVar)
                gGlobalVar->ShowBusyPanel(c.window, c.pnlWaiting, 430,
                                          ToolText(QStringLiteral("Lang_Word_WaitReadPrtBasicInfo")));
        }
        ~Busy() {
            if (gGlobalVar) gGlobalVar->HideBusyPanel();
        }
    } busy(c);
    ToolPause(1000);
    if (c.refreshConnectionInfo) c.refreshConnectionInfo();
}
