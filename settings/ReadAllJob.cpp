#include "settings/ReadAllJob.h"

#include "app/mdlGlobalVar.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/Worker.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"

namespace {

// The port of the pass is closed on every way out.
struct PassPort {
    ~PassPort() { ClosePortDelayed(); }
};

} // namespace

ReadAllJob::ReadAllJob(QObject* owner) : QObject(owner), m_owner(owner), m_worker(new Worker(this)) {
    connect(m_worker, &Worker::failed, this,
            [](const QString& text) { ShowBox(MsgIcon::Error, gErrTitle, text); });
    connect(m_worker, &Worker::finished, this, [this] {
        m_worker->stop(); // the job has left: this frees its thread at once
        m_running = false;
        emit finished();
    });
}

ReadAllJob::~ReadAllJob() {
    m_worker->stop();
}

bool ReadAllJob::start(Setup setup) {
    if (m_running) return false;
    m_running = true;
    QObject* owner = m_owner;
    m_worker->start(
        QStringLiteral("20240701_180101"), [owner, s = std::move(setup)](const std::atomic<bool>& stop) {
            auto post = [owner](std::function<void()> f) {
                QMetaObject::invokeMethod(
                    owner, [f = std::move(f)] { SlotGuard(QStringLiteral("20240701_180102"), f); },
                    Qt::QueuedConnection);
            };
            const SettingsContext& c = s.context;
            // 1. A port that does not open ends the pass with its box.
            QString error;
            if (!OpenCurrentPortEx(error, false)) {
                post([error] { ShowBox(MsgIcon::Error, gErrTitle, error); });
                return;
            }
            PassPort port;
            // 2.
            gParamReadFailText.set({});
            gParamReadCount = 0;
            bool good = true;
            ReadTally tally(c.text(QStringLiteral("_Err_ReadData")), stop);
            // 3.
            if (s.fillSpeeds) s.fillSpeeds(c);
            // 4.-14.
            for (const SettingsPage& page : s.pages) {
                if (stop) break;
                if (!page.read || !page.inReadPass(c)) continue;
                PageRead r = page.read(c, tally);
                if (r.apply) post(std::move(r.apply));
                if (r.result != 0 || stop) continue;
                if (page.counts == SettingsPage::Counts::Fails) {
                    good = false;
                } else if (page.counts == SettingsPage::Counts::DebugBox) {
                    if (c.debug)
                        post([text = r.description] {
                            if (gGlobalVar) gGlobalVar->ShowTestError(text);
                        });
                    else
                        good = false;
                }
            }
            // 15. One box for the whole pass; a cancelled pass shows none.
            if (!good && !stop) {
                const QString tip = c.text(QStringLiteral("readDataErrorTip"));
                const QString text = !c.factory && !tip.isEmpty() ? tip : gParamReadFailText.get();
                post([text] { ShowBox(MsgIcon::Error, gErrTitle, text); });
            }
        });
    return true;
}

void ReadAllJob::cancel() {
    if (m_running) m_worker->requestStop();
}

void ReadAllJob::stop() {
    m_worker->stop();
}
