#include "settings/ReadAllJob.h"

#include "app/mdlGlobalVar.h"
#include "core/Notifier.h"
#include "core/mdlGlobal.h"
#include "printer/PortJob.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"

namespace {

// The port of the pass is closed on every way out.
struct PassPort {
    ~PassPort() { ClosePortDelayed(); }
};

} // namespace

ReadAllJob::ReadAllJob(QObject* owner) : QObject(owner), m_job(new PortJob(this)) {}

ReadAllJob::~ReadAllJob() {
    m_job->abandon();
}

bool ReadAllJob::begin() {
    return m_job->begin();
}

void ReadAllJob::abort() {
    m_job->end();
    emit finished();
}

bool ReadAllJob::cancelled() const {
    return m_job->cancelled();
}

bool ReadAllJob::start(Setup setup) {
    if (m_job->running() || (!m_job->active() && !m_job->begin())) return false;
    m_job->run(
        QStringLiteral("20240701_180101"),
        [s = std::move(setup)](const PortStage& stage) {
            const std::atomic<bool>& stop = stage.stopFlag();
            const SettingsContext& c = s.context;
            // A port that does not open ends the pass with its box.
            QString error;
            if (!OpenCurrentPortEx(error, false)) {
                stage.box(MsgIcon::Error, gErrTitle, error);
                return;
            }
            PassPort port;
            ClearParamReadFailures();
            gParamReadCount = 0;
            bool good = true;
            ReadTally tally(c.text(QStringLiteral("_Err_ReadData")), stop);
            tally.lookForLateAnswers(c.text(QStringLiteral("Lang_Read_Late")), kLateAnswerLookMs);
            // The print speeds.
            if (s.fillSpeeds) s.fillSpeeds(c);
            // The pages in their order.
            for (const SettingsPage& page : s.pages) {
                if (stop) break;
                if (!page.read || !page.inReadPass(c)) continue;
                PageRead r = page.read(c, tally);
                if (r.apply) stage.post(std::move(r.apply));
                if (r.result == 0 && !stop && page.counts == SettingsPage::Counts::Fails) good = false;
            }
            // One box for the whole pass: a line naming the fields not read, a
            // line naming those answered outside their values, a line for each
            // answered too late; a cancelled pass shows none. The tip, where the
            // language has one, comes first, unless every field named was only
            // answered late. An answer outside a field's values is told whatever
            // page gave it.
            if (!gParamReadUnknown.get().isEmpty()) good = false;
            if (!good && !stop) {
                const bool allLate = tally.late() > 0 && tally.late() == int(tally.failures().size());
                const QString tip = c.text(QStringLiteral("readDataErrorTip"));
                const QString list = ParamReadReport(c);
                QString text = list;
                if (!c.factory && !tip.isEmpty() && !allLate)
                    text = list.isEmpty() ? tip : tip + QStringLiteral("\r\n\r\n") + list;
                stage.box(MsgIcon::Error, gErrTitle, text);
            }
        },
        [this] {
            m_job->end();
            emit finished();
        });
    return true;
}

void ReadAllJob::cancel() {
    m_job->cancel();
}

void ReadAllJob::stop() {
    m_job->abandon();
}

bool ReadAllJob::running() const {
    return m_job->active();
}
