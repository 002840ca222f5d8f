/*
 * Reads a printer's firmware version over the port, looks up the latest release and tells the user
 * whether an update exists. start() puts the port read on m_job, versionRead() takes the result
 * and starts the look-up on m_lookup, and lookedUp() compares the two versions and opens a dialog
 * or a box. Both background steps write into a shared record that the finishing callback reads.
 * m_running spans both steps and pairs the wait cursor with its restore, while m_cancelled ends
 * the chain at the next callback.
 */
#include "tools/FirmwareCheck.h"

#include "app/FirmwareVersion.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/Worker.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormCheckPrtFwVer.h"
#include "tools/FormCheckVer.h"
#include "tools/ToolBusyPanel.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QApplication>
#include <QPushButton>
#include <exception>
#include <memory>

namespace {

constexpr char kLookupSwitch[] = "2477373862";
constexpr char kDebugLatestVersion[] = "1.00.48";

class LibraryLookup : public FirmwareLookup {
public:
    bool Granted() override {
        return gGlobalVar && gGlobalVar->GetPermissionByNo(QString::fromLatin1(kLookupSwitch)) == 1;
    }
    bool Find(const QString& serviceUrl, const QString& printerName, QString& version,
              QString& address) override {
        if (!gGlobalVar) return false;
        QString o3, o4, o5;
        return gGlobalVar->GetPrtFirmwareLastOutputInfo(serviceUrl, printerName, version, address, o3, o4,
                                                        o5) != 0;
    }
};

// Not owned: null selects the built-in look-up, and a replacement has to outlive a look-up already
// running with it.
FirmwareLookup* gLookup = nullptr;

bool debugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : QString();
}

// Needs a caught exception, as rethrowing a null exception_ptr is undefined.
QString failureText(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

FirmwareLookup& CurrentFirmwareLookup() {
    static LibraryLookup library;
    return gLookup ? *gLookup : library;
}

void SetFirmwareLookup(FirmwareLookup* lookup) {
    gLookup = lookup;
}

// Families are tried in order, so a model held by two lists takes the first member of the earlier
// one.
QString FirmwareLookupName(const QString& displayName) {
    for (const char* role :
         {"FirmwareFamilyA", "FirmwareFamilyB", "FirmwareFamilyC", "FirmwareFamilyD", "FirmwareFamilyE"}) {
        const QString list = LocalModelList(QString::fromLatin1(role));
        if (ModelInList(displayName, list)) return ListModels(list).value(0, displayName);
    }
    return displayName;
}

// The outputs are reset first, so an early return or a failed query leaves ok false and version
// empty.
void ReadPrinterFirmwareVersion(bool open, bool showErr, bool& ok, QString& version, bool* portOpened) {
    version.clear();
    ok = false;
    if (portOpened) *portOpened = false;
    bool opened = false;
    if (open) {
        QString error;
        if (!OpenCurrentPortEx(error, showErr)) return;
        opened = true;
    }
    // Also true when open is false: the caller's own port is then taken as open.
    if (portOpened) *portOpened = true;
    try {
        DrainInput();
        const QString model = currentModel();
        QByteArray word = "version";
        // A model in both lists is asked with "version", because the legacy list rules the longer
        // word out.
        if (!InLegacyTextList(model) && InVersionQueryList(model)) word = "printer_version";
        QString answer;
        int count = 0;
        GetValLogged(word, answer, count);
        // The count is that of the last read only; the text tells whether an answer came.
        if (!answer.isEmpty()) {
            version = answer;
            ok = true;
        }
    } catch (...) {
        // Only a port opened here is closed here; a caller's port is left to the caller, on
        // failure as on success.
        if (opened) ClosePort();
        throw;
    }
    if (opened) ClosePort();
}

FirmwareCheckRun::FirmwareCheckRun(QObject* owner, QWidget* window, QLabel* pnlWaiting)
    : QObject(owner), m_job(new ToolJob(this)), m_lookup(new Worker(this)),
      m_busy(new ToolBusyPanel(window, pnlWaiting, m_job, this)) {
    if (QPushButton* cancel = m_busy->cancelButton())
        connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
}

// Override cursors stack, so one pushed by an unfinished check would outlast this object.
FirmwareCheckRun::~FirmwareCheckRun() {
    if (m_running) QApplication::restoreOverrideCursor();
}

// A second run is refused before m_place is replaced, because the running check still calls
// through it. The wait cursor and m_running are set only once the job has accepted, which keeps
// end() balanced.
bool FirmwareCheckRun::start(const FirmwareCheckPlace& place) {
    if (m_running) return false;
    m_place = place;
    m_cancelled = false;
    m_busy->show(ToolText(QStringLiteral("Lang_Word_Waiting")));
    struct Read {
        QString version, failure;
        bool ok = false, portOpened = false;
    };
    auto read = std::make_shared<Read>();
    const bool started = m_job->start(
        [read](const PortStage&) {
            try {
                ReadPrinterFirmwareVersion(true, true, read->ok, read->version, &read->portOpened);
            } catch (...) {
                read->failure = failureText(std::current_exception());
            }
        },
        [this, read] { versionRead(read->version, read->ok, read->portOpened, read->failure); });
    if (!started) {
        m_busy->hide();
        return false;
    }
    m_running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Empties the old latest-version line only after the job was accepted. A failure here is
        // told, but the check goes on and start() still returns true.
        m_place.showLatest(QString());
    } catch (...) {
        ShowToolInfo(m_place.otherTag + failureText(std::current_exception()));
    }
    return true;
}

// Asks both stages to stop, whichever is under way. m_running stays set until that stage reports
// back and end() runs, so no new check starts in between.
void FirmwareCheckRun::cancel() {
    if (!m_running) return;
    m_cancelled = true;
    m_job->cancel();
    m_lookup->requestStop();
}

// May run twice for one check: the cursor is restored only while m_running is set, so that test
// has to come before the reset.
void FirmwareCheckRun::end() {
    m_busy->hide();
    if (m_running) QApplication::restoreOverrideCursor();
    m_running = false;
}

void FirmwareCheckRun::versionRead(const QString& current, bool ok, bool portOpened, const QString& failure) {
    try {
        if (!failure.isEmpty()) {
            end();
            return ShowToolInfo(m_place.otherTag + failure);
        }
        m_place.showCurrent(current);
        if (m_cancelled || !ok) {
            end();
            // A port that did not open has had its box; a silent printer is told here.
            if (!m_cancelled && portOpened) ShowToolError(gErrTexts.ReadData);
            return;
        }
        m_current = current;
        // The look-up needs no port: it runs after the port is free again.
        const QString url = gQarnVar ? gQarnVar->ServiceUrl : QString();
        const QString name = m_place.printerName;
        // Picked before the worker starts, so a later SetFirmwareLookup does not change the
        // look-up of this run.
        FirmwareLookup* lookup = &CurrentFirmwareLookup();
        struct Found {
            bool found = false;
            QString latest, address, failure;
        };
        auto found = std::make_shared<Found>();
        // Connected anew for each look-up and dropped after one signal; a lasting connection would
        // call back with the records of earlier runs too.
        connect(
            m_lookup, &Worker::finished, this,
            [this, found] {
                m_lookup->stop();
                lookedUp(found->found, found->latest, found->address, found->failure);
            },
            Qt::SingleShotConnection);
        m_lookup->start(QStringLiteral("20200819_172801"),
                        [lookup, url, name, found](const std::atomic<bool>&) {
                            try {
                                found->found = lookup->Find(url, name, found->latest, found->address);
                            } catch (...) {
                                found->failure = failureText(std::current_exception());
                                found->found = false;
                            }
                        });
    } catch (...) {
        end();
        ShowToolInfo(m_place.otherTag + failureText(std::current_exception()));
    }
}

void FirmwareCheckRun::lookedUp(bool found, QString latest, const QString& address, const QString& failure) {
    // Ends the run before any box or dialog opens, so the wait cursor and the busy panel do not
    // stay up behind it.
    end();
    if (m_cancelled) return;
    try {
        QString link = address;
        if (!failure.isEmpty()) ShowToolInfo(m_place.lookupTag + failure);
        if (!found) {
            ShowToolInfo(ToolText(QStringLiteral("Lang_All_00210078_11")));
            // Debug mode goes on with the fixed version and no link, so the comparison below still
            // runs without a known release.
            if (!debugMode()) return;
            latest = QString::fromLatin1(kDebugLatestVersion);
            link.clear();
        }
        m_place.showLatest(FillFirst(ToolText(m_place.lineKey), latest));
        // Numeric parts: 1.00.10 is newer than 1.00.9.
        if (TGlobalFunc().CompareVersions(latest, m_current) > 0) {
            TfrmCheckPrtFwVer dialog;
            dialog.SetNewVersion(latest, link);
            notifier().execDialog(dialog);
        } else {
            // Equal versions land here, and so does a printer ahead of the release, such as
            // 1.00.49 against 1.00.48.
            ShowToolInfo(ToolText(QStringLiteral("Lang_All_00210072_11")));
        }
    } catch (...) {
        ShowToolInfo(m_place.otherTag + failureText(std::current_exception()));
    }
}

void ShowVersionCheckDialog() {
    TfrmCheckVer dialog;
    dialog.SetPrinterName(gQarnVar ? gQarnVar->GetPrtDisplayName() : QString());
    notifier().execDialog(dialog);
}
