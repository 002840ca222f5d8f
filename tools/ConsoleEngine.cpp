#include "tools/ConsoleEngine.h"

#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolServices.h"

#include <QTimer>
#include <algorithm>

namespace {
int gRecoveryPauseMs = 6000;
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
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

QString ConsoleEngine::NormalisedSleepTime(const QString& text) {
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("0") : text;
    const std::optional<int> v = toInt(t);
    if (v && *v < 100) return QStringLiteral("100");
    return t;
}

QString ConsoleEngine::NormalisedReadLength(const QString& text) {
    const std::optional<int> v = toInt(text);
    if (!v) return text;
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

void ConsoleEngine::SetRecoveryPauseForTests(int ms) {
    gRecoveryPauseMs = ms;
}

ConsoleEngine::ConsoleEngine(Flavor flavor, QTimer* sendTimer, Hooks hooks, QObject* parent)
    : QObject(parent), m_flavor(flavor), m_sendTimer(sendTimer), m_recoveryTimer(new QTimer(this)),
      m_hooks(std::move(hooks)) {
    // One tick re-arms the next, so a slow printer never piles ticks up.
    m_sendTimer->stop();
    m_sendTimer->setSingleShot(true);
    connect(m_sendTimer, &QTimer::timeout, this, [this] { timSendTimer(); });
    m_recoveryTimer->setSingleShot(true);
    connect(m_recoveryTimer, &QTimer::timeout, this, [this] { recover(); });
}

ConsoleEngine::~ConsoleEngine() {
    m_hooks = {};
    if (m_running) endRun(false);
}

bool ConsoleEngine::open() {
    if (m_flavor == Flavor::Page) return OpenCurrentPortChecked();
    // The raw flavours open the port themselves: a download holding it is kept from them too.
    QString busy;
    if (RefusePortOpen(busy, true)) return false;
    const int r = PrtPortOpen(gPortString);
    gLastPortError = r;
    if (r == 0) return true;
    ShowToolError(gErrTexts.OpenPort + ":" + QString::number(r));
    return false;
}

void ConsoleEngine::close() {
    if (m_flavor == Flavor::Page)
        ClosePort();
    else
        gLastPortError = PrtPortClose();
}

QByteArray ConsoleEngine::readAnswer(int length) {
    length = std::clamp(length, 1, kMaxReadLength);
    QByteArray buf(length, '\0');
    auto* data = reinterpret_cast<uint8_t*>(buf.data());
    int got = 0;
    if (m_flavor == Flavor::Page) {
        WaitAfterWrite(QStringLiteral("DL"), AnswerEnd::byteCount(length));
        ReadExact(data, length, &got);
    } else {
        WaitAfterWrite(QString(), AnswerEnd::byteCount(length));
        PrtReadData(data, length, got);
    }
    buf.truncate(std::clamp(got, 0, length));
    return buf;
}

bool ConsoleEngine::SendOnce(const QByteArray& bytes, int readLength) {
    ToolPortGuard token;
    if (!token.ok() || m_running) return false;
    m_reconnectFailures = 0;
    m_sendBytes = bytes;
    m_readLength = readLength;
    m_sendCount = 0;
    if (!open()) return false;
    const bool readBack = readBackOn();
    // What was pending belongs to an earlier command, not to this one's answer.
    if (readBack) PrtDiscardStaleInput();
    const int r = PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    gLastPortError = r;
    if (r != 0) {
        close();
        ShowWriteFailed();
        return false;
    }
    if (readBack) {
        const QByteArray answer = readAnswer(readLength);
        if (answer.isEmpty())
            ShowToolError(gErrTexts.ReadData);
        else if (m_hooks.appendRead)
            m_hooks.appendRead(ReadBackText(answer));
    }
    close();
    return true;
}

bool ConsoleEngine::StartRepeat(const QByteArray& bytes, int intervalMs, int readLength) {
    if (m_running) return false;
    auto token = std::make_unique<PortHoldScope>();
    if (!token->ok()) return false;
    m_reconnectFailures = 0;
    m_sendBytes = bytes;
    m_readLength = readLength;
    m_sendCount = 0;
    if (!open()) return false;
    m_runToken = std::move(token);
    m_running = true;
    m_sendTimer->setInterval(std::max(intervalMs, 1));
    m_sendTimer->start();
    return true;
}

void ConsoleEngine::timSendTimer() {
    if (!m_running) return;
    const int r =
        PrtWriteData(reinterpret_cast<const uint8_t*>(m_sendBytes.constData()), int(m_sendBytes.size()));
    gLastPortError = r;
    if (r != 0) {
        failedWrite();
        return;
    }
    if (readBackOn()) {
        const QByteArray answer = readAnswer(m_readLength);
        if (!answer.isEmpty() && m_hooks.appendRead) m_hooks.appendRead(ReadBackText(answer));
    }
    ++m_sendCount;
    if (m_hooks.sendCounted) m_hooks.sendCounted(m_sendCount);
    if (!m_running) return; // stopped from a hook
    const std::optional<int> stop = m_hooks.stopCount ? m_hooks.stopCount() : std::nullopt;
    if (stop && m_sendCount >= *stop) {
        Stop();
        return;
    }
    m_sendTimer->start();
}

void ConsoleEngine::failedWrite() {
    const bool reconnect = m_flavor == Flavor::Page && m_hooks.reconnect && m_hooks.reconnect();
    if (!reconnect) {
        // Without reconnection the port is gone for good: the run ends, and says why.
        Stop();
        ShowWriteFailed();
        return;
    }
    // A printer that restarts needs a while before it takes a connection.
    m_recoveryTimer->start(gRecoveryPauseMs);
}

void ConsoleEngine::recover() {
    if (!m_running) return;
    ClosePortDelayed();
    QString error;
    if (!OpenCurrentPortEx(error, false)) {
        ++m_reconnectFailures;
        if (m_hooks.reconnectFailed) m_hooks.reconnectFailed(m_reconnectFailures);
    }
    if (m_running) m_sendTimer->start();
}

void ConsoleEngine::Stop() {
    if (m_running) endRun(true);
}

void ConsoleEngine::endRun(bool notify) {
    m_running = false;
    m_sendTimer->stop();
    m_recoveryTimer->stop();
    close();
    m_runToken.reset();
    if (notify && m_hooks.runEnded) m_hooks.runEnded();
}

void ConsoleEngine::ReadOnDemand(int readLength) {
    ToolPortGuard token;
    if (!token.ok()) return;
    m_readLength = readLength;
    if (!open()) return;
    const int length = std::clamp(readLength, 1, kMaxReadLength);
    QByteArray buf(length, '\0');
    auto* data = reinterpret_cast<uint8_t*>(buf.data());
    int got = 0;
    if (m_flavor == Flavor::Page)
        ReadExact(data, length, &got);
    else
        PrtReadDataTimeout(data, length, got, 2, 100);
    buf.truncate(std::clamp(got, 0, length));
    close();
    if (buf.isEmpty() || !m_hooks.appendRead) return;
    // The page marks the end of each read with one more blank.
    m_hooks.appendRead(ReadBackText(buf) + (m_flavor == Flavor::Page ? QStringLiteral(" ") : QString()));
}
