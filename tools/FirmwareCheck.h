#pragma once
// The firmware version check: the printer's version read, the latest-release
// look-up (through the optional command library) and the check both the
// firmware page and the version-check dialog run.
#include <QObject>
#include <QString>
#include <functional>

// Reads the printer's firmware version: "version" for the legacy-text models,
// "printer_version" for the version-query family, else "version". Opens and
// closes the current port when asked to open it (the open-failed box only
// when showErr); ok when an answer came. portOpened, when given, tells
// whether the port was open for the read (a silent printer rather than a
// port that did not open).
void ReadPrinterFirmwareVersion(bool open, bool showErr, bool& ok, QString& version,
                                bool* portOpened = nullptr);

// The latest released firmware of a printer; the program asks the command
// library, tests give their own.
class FirmwareLookup {
public:
    virtual ~FirmwareLookup() = default;
    // Whether the look-up is offered (feature switch "2477373862").
    virtual bool Granted() = 0;
    // The latest version and its download address; false when nothing is known.
    virtual bool Find(const QString& serviceUrl, const QString& printerName, QString& version,
                      QString& address) = 0;
};
FirmwareLookup& CurrentFirmwareLookup();
// nullptr restores the command-library look-up; the caller keeps ownership.
void SetFirmwareLookup(FirmwareLookup* lookup);

// The name the firmware page looks up: the first member of the first of the
// five firmware families holding the model, else the model itself.
QString FirmwareLookupName(const QString& displayName);

// One check. `showCurrent`/`showLatest` put the version read and the latest
// version line where the caller shows them; `lineKey` is the language key of
// that line; `lookupTag` and `otherTag` the place tags of a failure in the
// look-up and anywhere else.
struct FirmwareCheckPlace {
    QString printerName;
    QString lineKey;
    QString lookupTag;
    QString otherTag;
    std::function<void(const QString&)> showCurrent;
    std::function<void(const QString&)> showLatest;
};

// Runs checks for its owner: the version read on a tool job (the port held
// for it alone), then the look-up on a worker of its own (the port free
// again), the results and the boxes on the owner's thread. The hour-glass
// and, when a busy panel is given, the panel with Cancel show meanwhile.
class ToolJob;
class ToolBusyPanel;
class Worker;
class QLabel;
class QWidget;
class FirmwareCheckRun : public QObject {
    Q_OBJECT
public:
    explicit FirmwareCheckRun(QObject* owner, QWidget* window = nullptr, QLabel* pnlWaiting = nullptr);
    ~FirmwareCheckRun() override;
    // False when a check runs, or (with the busy box) when another job holds the port.
    bool start(const FirmwareCheckPlace& place);
    void cancel();
    bool running() const { return m_running; }
    ToolJob& job() const { return *m_job; }

private:
    void versionRead(const QString& current, bool ok, bool portOpened, const QString& failure);
    void lookedUp(bool found, QString latest, const QString& address, const QString& failure);
    void end();

    FirmwareCheckPlace m_place;
    ToolJob* m_job;
    Worker* m_lookup;
    ToolBusyPanel* m_busy;
    QString m_current;
    bool m_running = false;
    bool m_cancelled = false;
};

// The system page's version-check dialog for the current model, run modally.
void ShowVersionCheckDialog();
