#pragma once
// The raw-command consoles (the window's console page and the stand-alone
// dialog) without their widgets: page text to bytes and back, the numbers of
// their edits, and the exchanges with the printer: a single send, a repeated
// send on the owner's timer, a read on demand, each on a worker. What they
// send is exactly what the operator typed; that is their job.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ToolJob;

class ConsoleEngine : public QObject {
    Q_OBJECT
public:
    // Item index of the load-method choice: how page text becomes bytes.
    enum LoadMethod { Ansi = 0, Utf8 = 1, Cp866 = 2, Cp855 = 3, Cp1251 = 4, Cp932 = 5 };

    // Text to bytes by load method; any other method is ANSI.
    static QByteArray TextToBytes(const QString& text, int method);
    // The code page a load method writes text in (65001 for UTF-8).
    static int CodePageOf(int method);
    static QString BytesToText(const QByteArray& bytes, int method);
    // The bytes a page sends: its text by load method, or in hexadecimal view
    // its hexadecimal pieces. A piece that is no hexadecimal number shows
    // "Command Error!" and nothing is to be sent (nullopt).
    static std::optional<QByteArray> CreateSendByteArray(const QString& text, bool hexView, int method);
    // View changes: "41 42" (the dialog: "41 42 ") and back; nullopt after
    // "Command Error!" when the hexadecimal text has a bad piece.
    static QString TextToHex(const QString& text, int method, bool blankAfterEach = false);
    static std::optional<QString> HexToText(const QString& hex, int method);
    // "XX " per byte: how read answers are shown.
    static QString ReadBackText(const QByteArray& bytes);
    // Rich-edit text as the printer gets it (lines end in CR LF) and back.
    static QString PageTextOf(const QString& plainText);
    static QString PlainTextOf(const QString& pageText);

    // The interval edit: blank becomes "0", under 100 becomes "100". Texts
    // that are no number are left as they are.
    static QString NormalisedSleepTime(const QString& text);
    // The answer length edit: over 256 becomes "256", 0 or less "1".
    static QString NormalisedReadLength(const QString& text);
    // The edit's whole number; nullopt after a message naming the text.
    static std::optional<int> WholeNumber(const QString& text);
    // "Repeat" two blanks, the count and the count word.
    static QString CountCaption(const QString& repeatText, int count, const QString& countWord);

    // The console page opens the current port with the command layer's box
    // and reads with ReadExact; the dialog opens the library port itself
    // ("<open failed>:<code>") and reads once.
    enum class Flavor { Page, Dialog };
    // Everything but readBack, reconnect and stopCount is told on the owner's
    // thread; those three are asked there before each exchange.
    struct Hooks {
        std::function<bool()> readBack;  // read an answer after each send
        std::function<bool()> reconnect; // page: reconnect after a failed repeated write
        // page: the stop count, asked after each repeated send (nullopt: none)
        std::function<std::optional<int>()> stopCount;
        std::function<void(const QString&)> appendRead; // answer text for the answer area
        std::function<void()> sent;                     // a single send went out
        std::function<void(int)> sendCounted;           // repeated sends so far
        std::function<void(int)> reconnectFailed;       // failed reconnections so far
        std::function<void()> idle; // a run or a single exchange has ended; nothing runs now
    };
    // sendTimer is the owner's repeat timer; the engine makes it single-shot.
    ConsoleEngine(Flavor flavor, QTimer* sendTimer, Hooks hooks, QObject* parent = nullptr);
    ~ConsoleEngine() override;

    // The exchanges run on the engine's worker: the window stays live while
    // the printer answers slowly or not at all, and Stop ends them.
    //
    // A single send: opens the port, writes the bytes once, reads an answer
    // when asked ("_Err_ReadData" when none came) and closes. False when it
    // did not start (the port is held by another job: the busy box; or the
    // engine is busy).
    bool SendOnce(const QByteArray& bytes, int readLength);
    // A repeated run: the run holds the port from its start to its end, so no
    // other job gets between its writes; the port opens on the worker and
    // stays open, one write per tick of the send timer. False when nothing
    // started. A port that does not open ends the run with its box.
    bool StartRepeat(const QByteArray& bytes, int intervalMs, int readLength);
    // Ends a run, or cancels a single exchange; the port is closed as soon as
    // no exchange runs.
    void Stop();
    bool running() const { return m_running; }
    // A run or a single exchange is under way.
    bool busy() const;
    // Opens, reads what the printer has sent, shows it, closes. False (busy
    // box) while the engine or another job holds the port.
    bool ReadOnDemand(int readLength);
    ToolJob& job() const { return *m_job; }

    int readLength() const { return m_readLength; }
    int sendCount() const { return m_sendCount; }
    int reconnectFailures() const { return m_reconnectFailures; }

    // The pause after a failed repeated write (6000 ms); tests shorten it.
    static void SetRecoveryPauseForTests(int ms);

private:
    struct Tick {
        int write = 0;
        QByteArray answer;
    };
    bool readBackOn() const { return m_hooks.readBack && m_hooks.readBack(); }
    void timSendTimer();
    void tickEnded(const Tick& tick);
    void failedWrite();
    void recover();
    // Ends the run; afterwards runs once its port is closed and given back.
    void endRun(std::function<void()> afterwards = {});
    void finishEnd();
    void becameIdle();

    Flavor m_flavor;
    QPointer<QTimer> m_sendTimer;
    QTimer* m_recoveryTimer;
    Hooks m_hooks;
    ToolJob* m_job;
    bool m_running = false;
    bool m_portOpen = false; // the run's port, as the window knows it
    QByteArray m_sendBytes;
    int m_readLength = 0;
    int m_sendCount = 0;
    int m_reconnectFailures = 0;
    std::vector<std::function<void()>> m_afterEnd;
};
