/*
 * Turns console text into bytes and exchanges them with the printer through ToolJob. An exchange
 * has a worker part, which gets copies of what it needs, and an end part, which works on the
 * engine's own fields. A repeated run holds the port and goes round from the send timer to a tick
 * to tickEnded, which arms the timer again; a failed write may detour through the recovery timer
 * and recover. A run that ends goes through finishEnd, which closes the port, gives it back and
 * only then reports.
 */
#include "tools/ConsoleEngine.h"

#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
// One value for the whole process, so a change through SetRecoveryPauseForTests reaches every
// engine.
int gRecoveryPauseMs = 6000;
// Bounds both the length edit and the read buffers, so a larger number from a caller does not
// reach the port calls.
constexpr int kMaxReadLength = 256;

void commandError() {
    ShowBox(MsgIcon::Error, gErrTitle, QStringLiteral("Command Error!"));
}
} // namespace

// ---- texts and bytes ----

QByteArray ConsoleEngine::TextToBytes(const QString& text, int method) {
    switch (method) {
    case Utf8:
        return text.toUtf8();
    case Cp866:
        return EncodeCp866(text);
    case Cp855:
        return EncodeCp855(text);
    case Cp1251:
        return EncodeCp1251(text);
    case Cp932:
        return EncodeCp932(text);
    default:
        return Codepage::toAnsi(text);
    }
}

// The cases here, in TextToBytes and in BytesToText must stay in step: a load method added to only
// one of them is taken as ANSI by the others.
int ConsoleEngine::CodePageOf(int method) {
    switch (method) {
    case Utf8:
        return 65001;
    case Cp866:
        return 866;
    case Cp855:
        return 855;
    case Cp1251:
        return 1251;
    case Cp932:
        return 932;
    default:
        return Codepage::current();
    }
}

// The text only comes back unchanged with the method that made the bytes. Bytes that are not valid
// UTF-8 turn into replacement characters and cannot be recovered from the text.
QString ConsoleEngine::BytesToText(const QByteArray& bytes, int method) {
    switch (method) {
    case Utf8:
        return QString::fromUtf8(bytes);
    case Cp866:
        return DecodeCp866(bytes);
    case Cp855:
        return DecodeCp855(bytes);
    case Cp1251:
        return DecodeCp1251(bytes);
    case Cp932:
        return DecodeCp932(bytes);
    default:
        return Codepage::fromAnsi(bytes);
    }
}

std::optional<QByteArray> ConsoleEngine::CreateSendByteArray(const QString& text, bool hexView, int method) {
    // In hexadecimal view the load method plays no part, as the pieces already are the bytes.
    if (!hexView) return TextToBytes(text, method);
    QByteArray bytes;
    // A bad piece sends nothing: zeros in its place would reach the printer as data.
    if (!TryParseCommandBytes(text, bytes)) {
        commandError();
        return std::nullopt;
    }
    return bytes;
}

QString ConsoleEngine::TextToHex(const QString& text, int method, bool blankAfterEach) {
    const QByteArray bytes = TextToBytes(text, method);
    if (!blankAfterEach) return BytesToHexText(bytes);
    return ReadBackText(bytes);
}

std::optional<QString> ConsoleEngine::HexToText(const QString& hex, int method) {
    QByteArray bytes;
    if (!TryParseCommandBytes(hex, bytes)) {
        commandError();
        return std::nullopt;
    }
    return BytesToText(bytes, method);
}

QString ConsoleEngine::ReadBackText(const QByteArray& bytes) {
    QString out;
    AppendBytesHexSpaced(bytes, out);
    return out;
}

QString ConsoleEngine::PageTextOf(const QString& plainText) {
    QString t = plainText;
    // Folding to LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb" goes to "a\nb"
    // and then back to "a\r\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\n'), QStringLiteral("\r\n"));
    return t;
}

QString ConsoleEngine::PlainTextOf(const QString& pageText) {
    QString t = pageText;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// ---- numbers of the edits ----

namespace {
std::optional<int> toInt(const QString& text) {
    bool ok = false;
    // Empty text, fractions and values beyond int all fail the conversion and give nullopt, so
    // callers can tell them from a typed 0.
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

QString ConsoleEngine::NormalisedSleepTime(const QString& text) {
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("0") : text;
    const std::optional<int> v = toInt(t);
    // Blank text has become "0" by now and so leaves as "100", as do "99" and "-5"; "250" and
    // "abc" pass unchanged.
    if (v && *v < 100) return QStringLiteral("100");
    return t;
}

QString ConsoleEngine::NormalisedReadLength(const QString& text) {
    const std::optional<int> v = toInt(text);
    if (!v) return text;
    // "300" becomes "256", "0" and "-4" become "1", and "12" stays as typed.
    if (*v > kMaxReadLength) return QString::number(kMaxReadLength);
    if (*v <= 0) return QStringLiteral("1");
    return text;
}

std::optional<int> ConsoleEngine::WholeNumber(const QString& text) {
    const std::optional<int> v = toInt(text);
    if (!v) ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_NotWholeNumber")), text));
    return v;
}

QString ConsoleEngine::CountCaption(const QString& repeatText, int count, const QString& countWord) {
    return repeatText + QStringLiteral("  ") + QString::number(count) + countWord;
}

// ---- exchanges ----

namespace {

// What runs on the worker, by flavour. Boxes asked for there reach the window
// in their turn.
bool openPort(ConsoleEngine::Flavor flavor) {
    // A false result has already asked for its box, so callers just return without a message of
    // their own.
    if (flavor == ConsoleEngine::Flavor::Page) return OpenCurrentPortChecked();
    const int r = PrtPortOpen(gPortString);
    gLastPortError = r;
    if (r == 0) return true;
    ShowToolError(gErrTexts.OpenPort + ":" + QString::number(r));
    return false;
}

void closePort(ConsoleEngine::Flavor flavor) {
    if (flavor == ConsoleEngine::Flavor::Page)
        ClosePort();
    else
        gLastPortError = PrtPortClose();
}

QByteArray readAnswer(ConsoleEngine::Flavor flavor, int length) {
    // The buffer is made from this length and the reads write into it, so it has to be in range
    // before either happens.
    length = std::clamp(length, 1, kMaxReadLength);
    QByteArray buf(length, '\0');
    auto* data = reinterpret_cast<uint8_t*>(buf.data());
    int got = 0;
    if (flavor == ConsoleEngine::Flavor::Page) {
        WaitAfterWrite(QStringLiteral("DL"), AnswerEnd::byteCount(length));
        ReadExact(data, length, &got);
    } else {
        WaitAfterWrite(QString(), AnswerEnd::byteCount(length));
        PrtReadData(data, length, got);
    }
    // The reported count is clamped before it cuts the buffer; when nothing came the array is
    // empty, which callers take as no answer.
    buf.truncate(std::clamp(got, 0, length));
    return buf;
}

// Gives 0 for success. Callers need the code itself, not just a yes or no, because tickEnded
// treats kPortHeldResult differently from other failures.
int writeBytes(const QByteArray& bytes) {
    const int r = PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    gLastPortError = r;
    return r;
}

} // namespace

void ConsoleEngine::SetRecoveryPauseForTests(int ms) {
    gRecoveryPauseMs = ms;
}

ConsoleEngine::ConsoleEngine(Flavor flavor, QTimer* sendTimer, Hooks hooks, QObject* parent)
    : QObject(parent), m_flavor(flavor), m_sendTimer(sendTimer), m_recoveryTimer(new QTimer(this)),
      m_hooks(std::move(hooks)), m_job(new ToolJob(this)) {
    // One tick re-arms the next once its exchange has ended, so a slow printer never piles ticks up.
    m_sendTimer->stop();
    m_sendTimer->setSingleShot(true);
    // With the engine as context, both connections end with it, even if the owner's send timer
    // lives longer.
    connect(m_sendTimer, &QTimer::timeout, this, [this] { timSendTimer(); });
    m_recoveryTimer->setSingleShot(true);
    connect(m_recoveryTimer, &QTimer::timeout, this, [this] { recover(); });
}

ConsoleEngine::~ConsoleEngine() {
    // Emptied first, so that nothing ending during the teardown can call into the owner.
    m_hooks = {};
    m_running = false;
    if (m_sendTimer) m_sendTimer->stop();
    m_recoveryTimer->stop();
    // An exchange in flight ends at its stop; then the run's port is closed, before the engine goes.
    const bool open = std::exchange(m_portOpen, false);
    const Flavor flavor = m_flavor;
    // The closing step takes copies and does not touch the engine. It closes only a run's port,
    // since a single exchange closes its own.
    m_job->stopAndWait([open, flavor](const PortStage&) {
        if (open) closePort(flavor);
    });
}

// Between two ticks, or during the recovery pause, no job runs, yet the run still owns the port;
// m_running covers that gap.
bool ConsoleEngine::busy() const {
    return m_running || m_job->running();
}

void ConsoleEngine::becameIdle() {
    // A callback run just before may have started something new, and then idle must not be told
    // yet.
    if (!busy() && m_hooks.idle) m_hooks.idle();
}

bool ConsoleEngine::SendOnce(const QByteArray& bytes, int readLength) {
    if (busy()) return false;
    m_reconnectFailures = 0;
    m_sendBytes = bytes;
    m_readLength = readLength;
    m_sendCount = 0;
    // The hook is asked here and its answer goes to the worker as a copy, so a change of the
    // setting affects the next exchange, not this one.
    const bool readBack = readBackOn();
    const Flavor flavor = m_flavor;
    return m_job->start(
        [this, flavor, bytes, readBack, readLength](const PortStage& job) {
            if (!openPort(flavor)) return;
            // What was pending belongs to an earlier command, not to this one's answer.
            if (readBack) PrtDiscardStaleInput();
            if (writeBytes(bytes) != 0) {
                // Once the port is open, each way out of this worker part has to close it, this
                // one included.
                closePort(flavor);
                ShowWriteFailed();
                return;
            }
            // Posted before the read, so the owner learns that the command went out even if the
            // answer is slow or missing.
            job.post([this] {
                if (m_hooks.sent) m_hooks.sent();
            });
            QByteArray answer;
            if (readBack && !job.cancelled()) answer = readAnswer(flavor, readLength);
            closePort(flavor);
            // A stopped read says nothing: the operator ended it.
            if (!readBack || job.cancelled()) return;
            if (answer.isEmpty()) {
                ShowToolError(gErrTexts.ReadData);
                return;
            }
            job.post([this, text = ReadBackText(answer)] {
                if (m_hooks.appendRead) m_hooks.appendRead(text);
            });
        },
        [this] { becameIdle(); });
}

bool ConsoleEngine::StartRepeat(const QByteArray& bytes, int intervalMs, int readLength) {
    if (busy()) return false;
    // Taken before any field changes, so a refusal leaves the last run's counts readable. The hold
    // is given back in finishEnd, or below if the job does not start.
    if (!m_job->holdPort()) return false;
    m_reconnectFailures = 0;
    m_sendBytes = bytes;
    m_readLength = readLength;
    m_sendCount = 0;
    // Set before the job starts, because its end part takes a cleared flag as a stop that came
    // while the port was opening.
    m_running = true;
    m_portOpen = false;
    m_sendTimer->setInterval(std::max(intervalMs, 1));
    const Flavor flavor = m_flavor;
    const bool started = m_job->start(
        [this, flavor](const PortStage& job) {
            const bool opened = openPort(flavor);
            // Posted, not set on the worker, as the field belongs to the engine's thread. The end
            // part below relies on this having run first.
            job.post([this, opened] { m_portOpen = opened; });
        },
        [this] {
            if (m_running && !m_portOpen) m_running = false; // its box tells why
            if (!m_running) return finishEnd();
            // The first write therefore comes one interval after the opening.
            if (m_sendTimer) m_sendTimer->start();
        });
    if (!started) {
        m_running = false;
        m_job->releasePort();
    }
    return started;
}

void ConsoleEngine::timSendTimer() {
    if (!m_running) return;
    const bool readBack = readBackOn();
    const int length = m_readLength;
    const QByteArray bytes = m_sendBytes;
    const Flavor flavor = m_flavor;
    // Shared by both parts: the worker fills it, and tickEnded reads it only after the worker part
    // is over, so it needs no lock.
    auto tick = std::make_shared<Tick>();
    const bool started = m_job->start(
        [flavor, bytes, readBack, length, tick](const PortStage& job) {
            tick->write = writeBytes(bytes);
            if (tick->write == 0 && readBack && !job.cancelled()) tick->answer = readAnswer(flavor, length);
        },
        [this, tick] { tickEnded(*tick); });
    if (!started) {
        // The port was taken from the run (the busy box says so): it is the other job's now.
        m_portOpen = false;
        endRun();
    }
}

// Each way out must arm a timer, end the run or follow an end already made; otherwise the run
// would stand still while holding the port.
void ConsoleEngine::tickEnded(const Tick& tick) {
    if (!m_running) return finishEnd(); // stopped meanwhile
    if (tick.write == kPortHeldResult) {
        // Keeps finishEnd from closing a port that another job is using.
        m_portOpen = false;
        return endRun([] { ShowPortBusy(); });
    }
    if (tick.write != 0) return failedWrite();
    // A missing answer is passed over in silence here, unlike in SendOnce, and the send still
    // counts.
    if (!tick.answer.isEmpty() && m_hooks.appendRead) m_hooks.appendRead(ReadBackText(tick.answer));
    ++m_sendCount;
    if (m_hooks.sendCounted) m_hooks.sendCounted(m_sendCount);
    if (!m_running) return; // stopped from a hook
    // Asked anew after each send, so the limit can change during a run. With 3, sends one and two
    // arm the timer and the third stops; 0 still lets one send out, as the check follows the
    // write.
    const std::optional<int> stop = m_hooks.stopCount ? m_hooks.stopCount() : std::nullopt;
    if (stop && m_sendCount >= *stop) {
        Stop();
        return;
    }
    if (m_sendTimer) m_sendTimer->start();
}

void ConsoleEngine::failedWrite() {
    // The dialog ends at its first failed write. m_portOpen keeps its value, so the end of the run
    // still closes the port.
    const bool reconnect = m_flavor == Flavor::Page && m_hooks.reconnect && m_hooks.reconnect();
    if (!reconnect) {
        // Without reconnection the port is gone for good: the run ends, and says why.
        return endRun([] { ShowWriteFailed(); });
    }
    // A printer that restarts needs a while before it takes a connection.
    m_recoveryTimer->start(gRecoveryPauseMs);
}

void ConsoleEngine::recover() {
    if (!m_running) return;
    auto reopened = std::make_shared<bool>(false);
    const bool started = m_job->start(
        [reopened](const PortStage&) {
            ClosePortDelayed();
            QString error;
            *reopened = OpenCurrentPortEx(error, false);
        },
        [this, reopened] {
            if (!m_running) return finishEnd();
            m_portOpen = *reopened;
            if (!*reopened) {
                // A later success does not reset this; it counts the failures of the whole run.
                ++m_reconnectFailures;
                if (m_hooks.reconnectFailed) m_hooks.reconnectFailed(m_reconnectFailures);
            }
            // Armed after a failed reopening too: if the next write fails, failedWrite leads back
            // here after another pause, until a write succeeds or the run ends. The flag is
            // checked again because the hook may have called Stop.
            if (m_running && m_sendTimer) m_sendTimer->start();
        });
    if (!started) {
        m_portOpen = false;
        endRun();
    }
}

void ConsoleEngine::Stop() {
    if (m_running) return endRun();
    m_job->cancel(); // a single exchange ends at its next check
}

void ConsoleEngine::endRun(std::function<void()> afterwards) {
    if (afterwards) m_afterEnd.push_back(std::move(afterwards));
    // Cleared before the job is cancelled, since the end parts read it to know that they must go
    // to finishEnd.
    m_running = false;
    if (m_sendTimer) m_sendTimer->stop();
    // A stop during the pause takes effect at once instead of waiting for the reconnection.
    m_recoveryTimer->stop();
    // An exchange in flight is asked to stop; its end closes the port.
    if (m_job->running()) return m_job->cancel();
    // With nothing in flight no end part will come, so the last step is taken here.
    finishEnd();
}

void ConsoleEngine::finishEnd() {
    // Used on both ways out, with or without a port to close. The list is emptied before it is
    // walked, so a callback that ends another run adds to a new list.
    const auto done = [this] {
        m_job->releasePort();
        // What the end has to say comes once the port is free.
        for (const std::function<void()>& f : std::exchange(m_afterEnd, {}))
            f();
        becameIdle();
    };
    if (!m_portOpen) return done();
    // Cleared before the closing job starts, so a second pass through here does not close the port
    // again.
    m_portOpen = false;
    // No exchange runs now, and the run still holds the port: its worker closes it.
    const Flavor flavor = m_flavor;
    // If the closing job does not start, done still runs, so the hold is given back and the queued
    // messages appear.
    if (!m_job->start([flavor](const PortStage&) { closePort(flavor); }, done)) done();
}

bool ConsoleEngine::ReadOnDemand(int readLength) {
    if (busy()) {
        ShowPortBusy();
        return false;
    }
    m_readLength = readLength;
    const Flavor flavor = m_flavor;
    return m_job->start(
        [this, flavor, readLength](const PortStage& job) {
            if (!openPort(flavor)) return;
            const int length = std::clamp(readLength, 1, kMaxReadLength);
            QByteArray buf(length, '\0');
            auto* data = reinterpret_cast<uint8_t*>(buf.data());
            int got = 0;
            // No write came before this read, so the waiting step of readAnswer has no place here.
            if (flavor == Flavor::Page)
                ReadExact(data, length, &got);
            else
                PrtReadDataTimeout(data, length, got, 2, 100);
            buf.truncate(std::clamp(got, 0, length));
            closePort(flavor);
            // An empty read adds nothing and shows no box, since the printer may simply have had
            // nothing to say.
            if (buf.isEmpty()) return;
            // The page marks the end of each read with one more blank.
            const QString text =
                ReadBackText(buf) + (flavor == Flavor::Page ? QStringLiteral(" ") : QString());
            // On the page, the bytes 41 42 arrive as "41 42" and two blanks; in the dialog, with
            // one.
            job.post([this, text] {
                if (m_hooks.appendRead) m_hooks.appendRead(text);
            });
        },
        [this] { becameIdle(); });
}
