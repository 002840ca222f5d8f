#include "tools/FactoryIdentity.h"

#include "app/MainWindowContext.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "tools/PortStarters.h"
#include "tools/ToolBusyPanel.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"
#include "tools/Unit5.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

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
    : QObject(owner), c(std::move(controls)), m_job(new ToolJob(this)),
      m_busy(new ToolBusyPanel(c.window, c.pnlWaiting, m_job, this)) {
    if (c.Button9) {
        connect(c.Button9, &QPushButton::clicked, this,
                [this] { SlotGuard(QStringLiteral("20240701_360101"), [this] { Button9Click(); }); });
        (new PortStarters(this))->add(c.Button9);
    }
}

bool FactoryIdentity::busy() const {
    return m_job->running() || m_refreshing;
}

void FactoryIdentity::Button9Click() {
    if (busy()) return;
    // The generation is asked on the worker; the dialog opens once the port is free again.
    auto generation = std::make_shared<int>(ProtocolGen.load());
    m_busy->show(ToolText(QStringLiteral("Lang_Word_Waiting")));
    const bool started = m_job->start(
        [generation](const PortStage&) {
            if (InVersionQueryList(CurrentPrtModel())) {
                // A printer that cannot be reached answers nothing: generation 1,
                // and the dialog's own open reports the port.
                QString unreachable;
                ToolSession port(ToolSession::Kind::CurrentPort, unreachable);
                *generation = port.ok() ? DetectProtocolGen() : 1;
            } else {
                *generation = DetectProtocolGen();
            }
        },
        [this, generation] {
            m_busy->hide();
            ProtocolGen = *generation;
            openDialog();
        });
    if (!started) m_busy->hide();
}

void FactoryIdentity::openDialog() {
    // The port is closed and free for others however the dialog ends.
    struct Release {
        FactoryIdentity* self;
        bool setDone = false;
        ~Release() {
            try {
                self->closeAfterDialog(setDone);
            } catch (...) {
                // The close is all this could do.
            }
        }
    } release{this};
    TForm5 dialog;
    notifier().execDialog(dialog);
    release.setDone = dialog.FSetDone;
}

void FactoryIdentity::closeAfterDialog(bool setDone) {
    gPortOpen = 0;
    const auto then = [this, setDone] {
        if (setDone) refreshAfterWrite();
    };
    // On the worker; a port another job holds by now is that job's to close.
    if (PortHolder::instance().held() || !m_job->start([](const PortStage&) { ClosePort(); }, then)) then();
}

void FactoryIdentity::refreshAfterWrite() {
    // The printer restarts after a write: the connection is read again a second later.
    m_refreshing = true;
    m_busy->show(ToolText(QStringLiteral("Lang_Word_WaitReadPrtBasicInfo")));
    ToolPauseThen(this, 1000, [this] {
        struct Done {
            FactoryIdentity* self;
            ~Done() {
                self->m_busy->hide();
                self->m_refreshing = false;
            }
        } done{this};
        if (c.refreshConnectionInfo) c.refreshConnectionInfo();
    });
}
