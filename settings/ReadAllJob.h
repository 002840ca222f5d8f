#pragma once
// The read-all pass on a thread of its own: it holds the port for the whole
// pass, opens it, reads every page the model has in the pass's order and
// hands each page's values to the window through queued calls; it never
// waits on the window. A cancel is looked at before each field; the owner
// stops it, and waits, when it goes.
#include "settings/PageRegistry.h"
#include "settings/SettingsContext.h"

#include <QObject>
#include <functional>
#include <vector>

class PortJob;

class ReadAllJob : public QObject {
    Q_OBJECT
public:
    struct Setup {
        SettingsContext context;
        std::vector<SettingsPage> pages; // in the pass's order
        // The print speeds, computed on the reading thread before the pages are read.
        std::function<void(const SettingsContext&)> fillSpeeds;
    };

    // owner: where the page values and boxes go (the window's thread).
    explicit ReadAllJob(QObject* owner);
    ~ReadAllJob() override;

    // Takes the port for the pass from its first step on (the model's query
    // is a stage of it); false, after the busy box, while another job holds it.
    bool begin();
    PortJob* portJob() const { return m_job; }
    // Reads, beginning first when that has not been done; false while a pass
    // still reads, or (after the busy box) while another job holds the port.
    bool start(Setup setup);
    // Gives the port back without reading (the pass was cancelled before it
    // read); finished follows.
    void abort();
    // The pass ends before its next field; the fields read so far stay.
    void cancel();
    bool cancelled() const;
    // Ends the pass: its port comes back once the reading has stopped; nothing more of it is shown.
    void stop();
    bool running() const;

signals:
    // On the owner's thread, after every value and box of the pass, with the
    // port given back.
    void finished();

private:
    PortJob* m_job;
};
