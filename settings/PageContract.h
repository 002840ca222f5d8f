#pragma once
// What every page reader and writer reports to. A reader counts each field it
// asks the printer for and names each field it could not read; a writer names
// each field it could not write. Readers may run on the reading thread, so
// the read bookkeeping is atomic or guarded.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

// A text appended to by one thread and read by another.
class GuardedText {
public:
    QString get() const {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_text;
    }
    void set(const QString& text) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_text = text;
    }
    void append(const QString& text) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_text += text;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

// A list appended to by one thread and read by another.
class GuardedList {
public:
    QStringList get() const {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_items;
    }
    void clear() {
        std::lock_guard<std::mutex> g(m_mutex);
        m_items.clear();
    }
    void append(const QString& item) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_items << item;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_items;
};

// Fields the running read pass has attempted, and its failure lines (each
// named field: caption, error text, CR LF, in reader order).
extern std::atomic<int> gParamReadCount;
extern GuardedText gParamReadFailText;
// The captions of the fields the printer did not answer, and of those whose
// answer is not one of the field's values (a list value not found, a number
// that is no number, an address that is no address).
// The fields a read pass did not read, those answered with none of their
// values, and the lines of those answered too late.
extern GuardedList gParamReadUnread, gParamReadUnknown, gParamReadLate;
// Maximum of the read pass's progress bar: 45, and 60 for good once a long-read model was read.
extern std::atomic<int> gParamReadMax;

// Empties the failure lines and lists before a read.
void ClearParamReadFailures();
struct SettingsContext;
// The one box of a read: a line naming the fields not read, a line naming
// those with an answer outside their values; empty when every field was read.
QString ParamReadReport(const SettingsContext& c);

class ReadTally {
public:
    // errReadText: the language text of "_Err_ReadData"; abort: asked before each field.
    ReadTally(QString errReadText, std::function<bool()> abort = {})
        : m_errRead(std::move(errReadText)), m_abort(std::move(abort)) {}
    // stop: the pass's flag, also handed to readers that take it as it is.
    ReadTally(QString errReadText, const std::atomic<bool>& stop)
        : m_errRead(std::move(errReadText)), m_abort([&stop] { return stop.load(); }), m_stop(&stop) {}

    // Before a field is asked for.
    void attempt() { gParamReadCount.fetch_add(1); }
    void attempt(int fields) { gParamReadCount.fetch_add(fields); }
    // A field that could not be read: its label caption, the error text, CR LF.
    void failed(const QString& caption);
    // For a reader that holds the open port on its worker: each failure looks
    // on for the answer of the query that failed, up to lookMs (no more looks
    // once one found nothing: a silent printer is not waited for again), only
    // to name it; a field answered late says so with its word (`lateText`,
    // "{0}" the word) instead of being listed as not read.
    void lookForLateAnswers(QString lateText, int lookMs) {
        m_lateText = std::move(lateText);
        m_lookMs = lookMs;
    }
    // A field the printer answered with something that is none of its values:
    // named as a field not read is, and nothing of it is shown.
    void unknown(const QString& caption) {
        gParamReadFailText.append(caption + m_errRead + QStringLiteral("\r\n"));
        gParamReadUnknown.append(caption);
        m_failed << caption;
    }
    // How many of the failures were answered late.
    int late() const { return m_late; }
    bool aborted() const { return m_abort && m_abort(); }
    const std::atomic<bool>* stopFlag() const { return m_stop; }
    const QStringList& failures() const { return m_failed; }

private:
    QString m_errRead;
    std::function<bool()> m_abort;
    const std::atomic<bool>* m_stop = nullptr;
    QStringList m_failed;
    QString m_lateText;
    int m_lookMs = 0;
    int m_late = 0;
};

class WriteTally {
public:
    // A field whose value the wire conversion or a setter refused; the pass goes on.
    void refused(const QString& caption) {
        m_notWritten << caption;
        m_refused << caption;
    }
    // A field whose frame the link did not take whole (its write failed, or
    // the printer closed the link or stopped taking bytes before it had it
    // all): it is where the link was lost, and nothing after it goes out.
    // reason: the port's own words.
    void sendFailed(const QString& caption, const QString& reason = {}) {
        m_notWritten << caption;
        if (!m_linkLost) {
            m_lostAt = caption;
            m_reason = reason;
        }
        m_linkLost = true;
    }
    bool linkLost() const { return m_linkLost; }
    const QString& lostAt() const { return m_lostAt; }
    const QString& linkReason() const { return m_reason; }
    bool clean() const { return m_notWritten.isEmpty(); }
    // Refused fields, and the field the link was lost at.
    const QStringList& notWritten() const { return m_notWritten; }
    // The refused ones alone.
    const QStringList& refusedFields() const { return m_refused; }

private:
    QStringList m_notWritten, m_refused;
    QString m_lostAt, m_reason;
    bool m_linkLost = false;
};
