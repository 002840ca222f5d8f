#include "printer/PortHolder.h"

#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace {
thread_local const void* tActingFor = nullptr;

// Set by the application's constructor on its thread; compared, not asked of
// Qt, so threads Qt does not know get no thread object for a port call.
std::atomic<Qt::HANDLE> gMainThreadId{nullptr};
std::atomic<int> gWindowExchanges{0};
std::atomic<const char*> gFirstWindowExchange{nullptr};
std::atomic<int> gUnnoted{0};

void rememberMainThread() {
    gMainThreadId = QThread::currentThreadId();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(rememberMainThread)

void NoteWindowThreadExchange(const char* what) {
    if (QThread::currentThreadId() != gMainThreadId.load(std::memory_order_relaxed)) return;
    if (!QCoreApplication::instance() || gUnnoted.load() > 0) return;
    const char* none = nullptr;
    gFirstWindowExchange.compare_exchange_strong(none, what);
    ++gWindowExchanges;
}

int WindowThreadExchanges() {
    return gWindowExchanges.load();
}

QString FirstWindowThreadExchange() {
    const char* first = gFirstWindowExchange.load();
    return first ? QString::fromLatin1(first) : QString();
}

void SuspendWindowExchangeNotes(int delta) {
    gUnnoted += delta;
}

void ResetWindowThreadExchanges() {
    gWindowExchanges = 0;
    gFirstWindowExchange = nullptr;
}

PortHolder::PortHolder() {
    // A give on another thread (a test's) still lets what waits run on the window's thread.
    // Queued: what waits never runs inside the give that freed the port.
    connect(
        this, &PortHolder::heldChanged, this,
        [this](bool held) {
            if (!held) runWhenFree();
        },
        Qt::QueuedConnection);
}

PortHolder& PortHolder::instance() {
    static PortHolder* holder = [] {
        auto* h = new PortHolder; // lives as long as the program: jobs may give it back at exit
        // Its signal is queued to the window thread whichever thread first asked for it.
        if (QCoreApplication* app = QCoreApplication::instance()) h->moveToThread(app->thread());
        return h;
    }();
    return *holder;
}

bool PortHolder::take(const void* owner) {
    if (!owner) return false;
    const void* none = nullptr;
    if (!m_owner.compare_exchange_strong(none, owner)) return false;
    emit heldChanged(true);
    return true;
}

void PortHolder::give(const void* owner, bool later) {
    const void* current = owner;
    if (!owner || !m_owner.compare_exchange_strong(current, nullptr)) return;
    if (!later) {
        emit heldChanged(false);
        return;
    }
    // The state then decides: the port may have been taken again meanwhile.
    QMetaObject::invokeMethod(
        this, [this] { emit heldChanged(held()); }, Qt::QueuedConnection);
}

bool PortHolder::mayUseHere() const {
    const void* owner = m_owner.load();
    return !owner || tActingFor == owner;
}

const void* PortHolder::actingFor() {
    return tActingFor;
}

void PortHolder::whenFree(QObject* context, std::function<void()> f) {
    if (!context || !f) return;
    m_whenFree.push_back({context, context, std::move(f)});
    if (!held()) runWhenFree();
}

void PortHolder::dropWhenFree(const QObject* context) {
    m_whenFree.erase(std::remove_if(m_whenFree.begin(), m_whenFree.end(),
                                    [context](const Waiting& w) { return w.key == context; }),
                     m_whenFree.end());
}

void PortHolder::runWhenFree() {
    // A box shown here runs events: a second run meanwhile would stack boxes.
    if (m_running) return;
    m_running = true;
    while (!held() && !m_whenFree.empty()) {
        Waiting w = std::move(m_whenFree.front());
        m_whenFree.erase(m_whenFree.begin());
        if (w.context) SlotGuard(QStringLiteral("20261217_500102"), w.f);
    }
    m_running = false;
}

void WhenPortFree(QObject* context, std::function<void()> f) {
    PortHolder::instance().whenFree(context, std::move(f));
}

PortActing::PortActing(const void* owner) : m_previous(tActingFor) {
    tActingFor = owner;
}

PortActing::~PortActing() {
    tActingFor = m_previous;
}

QString PortBusyText() {
    return CurrentLangText("Lang_Tool_PortBusy");
}

void ShowPortBusy() {
    ShowBox(MsgIcon::Warning, gWarnTitle, PortBusyText());
}

bool RefuseWhilePortHeld(const void* owner, bool quiet) {
    PortHolder& h = PortHolder::instance();
    if (!h.held() || (owner && h.heldBy(owner))) return false;
    if (!quiet) ShowPortBusy();
    return true;
}
