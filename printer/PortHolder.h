#pragma once
// The one holder of the printer port. Every job that speaks to the printer
// (a settings pass, a transfer, a console send, a tool, the model detection)
// is a PortJob (printer/PortJob.h), which takes the holder before its first
// exchange and gives it back once its worker has stopped touching the port.
// A job that finds it held is refused at once with the busy text; nothing
// waits for it unseen. Every port call from a thread that does not act for
// the holder is refused as well, so two jobs never interleave on the wire
// even where a caller forgot to ask.
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class PortHolder : public QObject {
    Q_OBJECT
public:
    static PortHolder& instance();

    // Takes the port for owner; false when anyone holds it (owner too: a
    // job takes it once). The threads that may use the port for owner mark
    // themselves with PortActing.
    bool take(const void* owner);
    // With later, heldChanged is emitted on the next turn of the window's
    // loop (a job whose owner is being destroyed: its starters must not hear it now).
    void give(const void* owner, bool later = false);
    bool held() const { return m_owner.load() != nullptr; }
    bool heldBy(const void* owner) const { return owner && m_owner.load() == owner; }
    const void* owner() const { return m_owner.load(); }
    // True when the calling thread may use the port now: nobody holds it, or
    // this thread acts for the holder.
    bool mayUseHere() const;
    // The job the calling thread acts for (null on a thread that acts for none).
    static const void* actingFor();

    // Runs f on context's thread once no job holds the port: at once when
    // none does. What a job or its results want to show waits here, so that
    // no modal loop runs while the port is held. Entries of a context that
    // has gone are dropped; drop() drops those of a context earlier.
    void whenFree(QObject* context, std::function<void()> f);
    void dropWhenFree(const QObject* context);
    // Runs what waits, while the port stays free (the window's thread).
    void runWhenFree();

signals:
    // Whenever the port is taken or freed; reaches the window thread queued,
    // so starters of other jobs can grey and come back.
    void heldChanged(bool held);

private:
    PortHolder();
    struct Waiting {
        QPointer<QObject> context;
        const QObject* key;
        std::function<void()> f;
    };
    mutable std::mutex m_mutex;
    std::atomic<const void*> m_owner{nullptr};
    std::vector<Waiting> m_whenFree; // the window's thread only
    bool m_running = false;          // runWhenFree is under way (a box of it may run events)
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

// Runs f on context's thread once no job holds the port (see PortHolder::whenFree).
void WhenPortFree(QObject* context, std::function<void()> f);

// Exchanges belong on workers: one on the window thread freezes the window for
// as long as the printer takes. Every port call notes the ones made on the
// application's main thread (none without an application), refused ones
// included; the program only counts them, tests fail on them.
void NoteWindowThreadExchange(const char* what);
// How many were noted since the last reset, and the first one's name.
int WindowThreadExchanges();
QString FirstWindowThreadExchange();
void ResetWindowThreadExchanges();
// While positive, the window thread's exchanges are not noted (a test's own).
void SuspendWindowExchangeNotes(int delta);

// The one text of a refused job, in the current language.
QString PortBusyText();
// The warning box with it.
void ShowPortBusy();
// The one refusal of a job's start: true (after the busy box unless quiet)
// when the port is held by anyone but owner.
bool RefuseWhilePortHeld(const void* owner = nullptr, bool quiet = false);
