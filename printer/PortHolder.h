#pragma once
// The one holder of the printer port. Every job that speaks to the printer
// (a settings pass, a transfer, a console send, a tool, the model detection)
// takes it before its first exchange and gives it back on every way out. A
// job that finds it held is refused at once with the busy text; nothing
// waits for it unseen. Opens, reads and writes on the shared port from a
// thread that does not act for the holder are refused as well, so two jobs
// never interleave on the wire even where a caller forgot to ask.
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

class PortHolder : public QObject {
    Q_OBJECT
public:
    static PortHolder& instance();

    // Takes the port for owner. True when it was free, or when owner holds it
    // already (each take then needs its own give). With actHere the calling
    // thread acts for owner until the last give; a job whose exchanges run on
    // a worker marks that thread with PortActing instead.
    bool take(const void* owner, bool actHere = true);
    void give(const void* owner);
    bool held() const { return m_owner.load() != nullptr; }
    bool heldBy(const void* owner) const { return owner && m_owner.load() == owner; }
    const void* owner() const { return m_owner.load(); }
    // True when the calling thread may use the port now: nobody holds it, or
    // this thread acts for the holder.
    bool mayUseHere() const;

signals:
    // Whenever the port is taken or freed; reaches the window thread queued,
    // so starters of other jobs can grey and come back.
    void heldChanged(bool held);

private:
    PortHolder() = default;
    mutable std::mutex m_mutex;
    std::atomic<const void*> m_owner{nullptr};
    int m_depth = 0;
    std::thread::id m_actingThread; // the taker's thread when it acts itself
};

// Marks the calling thread as acting for owner while it lives (a job's
// worker thread). Marks nest; the innermost counts.
class PortActing {
public:
    explicit PortActing(const void* owner);
    ~PortActing();
    PortActing(const PortActing&) = delete;
    PortActing& operator=(const PortActing&) = delete;

private:
    const void* m_previous;
};

// Takes the holder for a scope on the calling thread, which acts for it.
// When the port is held elsewhere it shows the busy box (unless quiet) and
// ok() is false. The holder is given back at release() or the end of scope.
class PortHoldScope {
public:
    explicit PortHoldScope(bool quiet = false);
    ~PortHoldScope();
    PortHoldScope(const PortHoldScope&) = delete;
    PortHoldScope& operator=(const PortHoldScope&) = delete;
    bool ok() const { return m_held; }
    void release();

private:
    bool m_held = false;
};

// Exchanges belong on workers: one on the window thread freezes the window for
// as long as the printer takes. Every open, close, read and write on a port
// notes the ones made on the application's main thread (none without an
// application); the program only counts them, tests fail on them.
void NoteWindowThreadExchange(const char* what);
// How many were noted since the last reset, and the first one's name.
int WindowThreadExchanges();
QString FirstWindowThreadExchange();
void ResetWindowThreadExchanges();
// While one lives, the window thread's exchanges are not noted: those a test
// makes itself (preparing the printer, tidying up) are not the program's.
class UnnotedExchanges {
public:
    UnnotedExchanges();
    ~UnnotedExchanges();
    UnnotedExchanges(const UnnotedExchanges&) = delete;
    UnnotedExchanges& operator=(const UnnotedExchanges&) = delete;
};

// The one text of a refused job, in the current language.
QString PortBusyText();
// The warning box with it.
void ShowPortBusy();
// True (after the busy box unless quiet) when the port is held by anyone but owner.
bool RefuseWhilePortHeld(const void* owner = nullptr, bool quiet = false);
