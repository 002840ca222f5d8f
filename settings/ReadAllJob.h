#pragma once
// The read-all pass on a thread of its own: it opens the port, reads every page
// the model has in the pass's order and hands each page's values to the
// window through queued calls; it never waits on the window. A cancel is
// looked at before each field; the owner stops it, and waits, when it goes.
#include "settings/PageRegistry.h"
#include "settings/SettingsContext.h"

#include <QObject>
#include <functional>
#include <vector>

class Worker;

class ReadAllJob : public QObject {
    Q_OBJECT
public:
    struct Setup {
        SettingsContext context;
        std::vector<SettingsPage> pages; // in the pass's order
        // Step 3: the print speeds, computed on the reading thread.
        std::function<void(const SettingsContext&)> fillSpeeds;
    };

    // owner: where the page values and boxes go (the window's thread).
    explicit ReadAllJob(QObject* owner);
    ~ReadAllJob() override;

    // False while a pass still runs.
    bool start(Setup setup);
    // The pass ends before its next field; the fields read so far stay.
    void cancel();
    // Cancels and waits for the pass to end.
    void stop();
    bool running() const { return m_running; }

signals:
    // On the owner's thread, after every value and box of the pass.
    void finished();

private:
    QObject* m_owner;
    Worker* m_worker;
    bool m_running = false;
};
