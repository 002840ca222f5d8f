#include "printer/PortHolder.h"

#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QCoreApplication>
#include <QThread>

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

UnnotedExchanges::UnnotedExchanges() {
    ++gUnnoted;
}

UnnotedExchanges::~UnnotedExchanges() {
    --gUnnoted;
}

void ResetWindowThreadExchanges() {
    gWindowExchanges = 0;
    gFirstWindowExchange = nullptr;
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

bool PortHolder::take(const void* owner, bool actHere) {
    if (!owner) return false;
    {
        std::lock_guard lk(m_mutex);
        const void* current = m_owner.load();
        if (current && current != owner) return false;
        if (current == owner) {
            ++m_depth;
            if (actHere) m_actingThread = std::this_thread::get_id();
            return true;
        }
        m_owner = owner;
        m_depth = 1;
        m_actingThread = actHere ? std::this_thread::get_id() : std::thread::id();
    }
    emit heldChanged(true);
    return true;
}

void PortHolder::give(const void* owner) {
    {
        std::lock_guard lk(m_mutex);
        if (!owner || m_owner.load() != owner) return;
        if (--m_depth > 0) return;
        m_owner = nullptr;
        m_depth = 0;
        m_actingThread = std::thread::id();
    }
    emit heldChanged(false);
}

bool PortHolder::mayUseHere() const {
    const void* owner = m_owner.load();
    if (!owner) return true;
    if (tActingFor == owner) return true;
    std::lock_guard lk(m_mutex);
    return m_owner.load() == nullptr ||
           (m_actingThread != std::thread::id() && m_actingThread == std::this_thread::get_id());
}

PortActing::PortActing(const void* owner) : m_previous(tActingFor) {
    tActingFor = owner;
}

PortActing::~PortActing() {
    tActingFor = m_previous;
}

PortHoldScope::PortHoldScope(bool quiet) {
    m_held = PortHolder::instance().take(this, true);
    if (!m_held && !quiet) ShowPortBusy();
}

PortHoldScope::~PortHoldScope() {
    release();
}

void PortHoldScope::release() {
    if (m_held) PortHolder::instance().give(this);
    m_held = false;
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
