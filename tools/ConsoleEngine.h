#pragma once
// The raw-command consoles (the window's console page and the stand-alone
// dialog) without their widgets: page text to bytes and back, the numbers of
// their edits, and the exchanges with the printer: a single send, a repeated
// send on the owner's timer, a read on demand. What they send is exactly what
// the operator typed; that is their job.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class PortHoldScope;

class ConsoleEngine : public QObject {
    Q_OBJECT
public:
    // Item index of the load-method choice: how page text becomes bytes.
    enum LoadMethod { Ansi = 0, Utf8 = 1, Cp866 = 2, Cp855 = 3, Cp1251 = 4, Cp932 = 5 };

    // Text to bytes by load method; any other method is ANSI.
    static QByteArray TextToBytes(const QString& text, int method);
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
    struct Hooks {
        std::function<bool()> readBack;  // read an answer after each send (asked at each send)
        std::function<bool()> reconnect; // page: reconnect after a failed repeated write
        // page: the stop count, asked after each repeated send (nullopt: none)
        std::function<std::optional<int>()> stopCount;
        std::function<void(const QString&)> appendRead; // answer text for the answer area
        std::function<void(int)> sendCounted;           // repeated sends so far
        std::function<void(int)> reconnectFailed;       // failed reconnections so far
        std::function<void()> runEnded;                 // a repeated run has stopped
    };
    // sendTimer is the owner's repeat timer; the engine makes it single-shot.
    ConsoleEngine(Flavor flavor, QTimer* sendTimer, Hooks hooks, QObject* parent = nullptr);
    ~ConsoleEngine() override;

    // Opens the port, writes the bytes once, reads an answer when asked
    // ("_Err_ReadData" when none came) and closes. False when nothing went out.
    bool SendOnce(const QByteArray& bytes, int readLength);
    // Opens the port and keeps it for a repeated run: one write per tick of
    // the send timer. False (nothing started) when the port did not open.
    bool StartRepeat(const QByteArray& bytes, int intervalMs, int readLength);
    // Ends a run: timers stopped, port closed.
    void Stop();
    bool running() const { return m_running; }
    // Opens, reads what the printer has sent, shows it, closes.
    void ReadOnDemand(int readLength);

    // Figures of the current run.
    const QByteArray& sendBytes() const { return m_sendBytes; }
    int readLength() const { return m_readLength; }
    int sendCount() const { return m_sendCount; }
    int reconnectFailures() const { return m_reconnectFailures; }

    // The pause after a failed repeated write (6000 ms); tests shorten it.
    static void SetRecoveryPauseForTests(int ms);

private:
    bool open();
    void close();
    bool readBackOn() const { return m_hooks.readBack && m_hooks.readBack(); }
    QByteArray readAnswer(int length);
    void timSendTimer();
    void failedWrite();
    void recover();
    void endRun(bool notify);

    Flavor m_flavor;
    QTimer* m_sendTimer;
    QTimer* m_recoveryTimer;
    Hooks m_hooks;
    std::unique_ptr<PortHoldScope> m_runToken;
    bool m_running = false;
    QByteArray m_sendBytes;
    int m_readLength = 0;
    int m_sendCount = 0;
    int m_reconnectFailures = 0;
};
