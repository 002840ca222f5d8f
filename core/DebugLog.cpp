/*
 * Decides whether debug mode is on and writes the daily debug log. WriteDebugLog() does nothing
 * outside debug mode; otherwise it takes the log folder, and AppendLogLine() stamps and masks the
 * text and appends it under the named lock. A failed write is reported once and never thrown at
 * the caller. Folder overrides, clock, secrets, test writer and log lock are process-wide, each
 * read and set under a mutex. InitDebugLogLock() turns on the extra in-process lock,
 * DeleteDebugLogLock() turns it off.
 */
#include "core/DebugLog.h"

#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "platform/FileReplace.h"
#include "platform/NamedLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// Guards the two folder overrides and the clock below. It is not recursive, so nothing that takes
// it may be called while it is held.
std::mutex gOverrideMutex;
QString gMarkerRootOverride;
QString gAppFolderOverride;
std::function<QDateTime()> gClock;

std::mutex gSecretsMutex;
QStringList gSecrets;

std::atomic<bool> gLogFailureReported{false};

std::mutex* gDebugLogLock = nullptr; // the helper unit's critical section
// Guards the pointer gDebugLogLock, not the log itself.
std::mutex gDebugLogLockGuard;

QString withSlash(QString s) {
    // An empty path stays empty; with a slash added it would become the file system root.
    if (!s.isEmpty() && !s.endsWith('/')) s += '/';
    return s;
}

void makePathLevels(const QString& base, const QStringList& levels) {
    QString p = base;
    QDir().mkpath(p);
    for (const QString& l : levels) {
        // mkdir() makes a single level, so each parent has to be made before its child. The base
        // must end in a slash, since the names are simply appended.
        p += l + "/";
        QDir().mkdir(p);
    }
}

} // namespace

// The override set by SetMarkerRoot() wins over the environment variable, and that over the home
// folder. An empty value counts as not set, so setting an empty override takes it back.
QString MarkerRoot() {
    std::lock_guard g(gOverrideMutex);
    if (!gMarkerRootOverride.isEmpty()) return withSlash(gMarkerRootOverride);
    QString env = qEnvironmentVariable("LABLYN_MARKER_ROOT");
    if (!env.isEmpty()) return withSlash(env);
    return withSlash(QDir::homePath());
}

void SetMarkerRoot(const QString& root) {
    std::lock_guard g(gOverrideMutex);
    gMarkerRootOverride = root;
}

QString GetAppFolder() {
    {
        std::lock_guard g(gOverrideMutex);
        if (!gAppFolderOverride.isEmpty()) return withSlash(gAppFolderOverride);
    }
    // applicationDirPath() needs the application object; before there is one, the folder comes
    // from the link to the running executable.
    if (QCoreApplication::instance()) return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath());
}

void SetAppFolderOverride(const QString& folder) {
    std::lock_guard g(gOverrideMutex);
    gAppFolderOverride = folder;
}

QString MarkerFolderPath() {
    return MarkerRoot() + "qq47316952841756/";
}
bool DebugMarkerExists() {
    return QFileInfo::exists(MarkerFolderPath() + "kvorn47316952841756" + ".txt");
}
bool AppMarkerExists() {
    return QFileInfo::exists(GetAppFolder() + "q58203649175530" + ".txt");
}

// A given answer overrules the markers. Otherwise both files must exist, and they are looked up on
// disk at each call, so adding or removing one takes effect while the program runs.
bool IsDebugMode() {
    if (gDebugAsked) return gDebugAnswer;
    return DebugMarkerExists() && AppMarkerExists();
}

bool RealModeMarkerExists() {
    return QFileInfo::exists(MarkerFolderPath() + "kvorn47316952841756" + "-" + "Real.txt");
}

QString GetRealModeRemark() {
    return QStringLiteral("(TEST_DBGF1OFREALISY)");
}

QString DebugBaseFolderPath() {
    return MarkerFolderPath() + "Base_Zelto_" + "20191110_084601" + "/";
}

QString GetDebugBaseFolder() {
    // Outside debug mode nothing is created and the result is a fixed text that is not empty, so
    // isEmpty() does not tell that the mode is off, unlike with GetDebugLogFolder().
    if (!IsDebugMode()) return QStringLiteral("x/x\\x");
    QString base = DebugBaseFolderPath();
    QDir().mkpath(base);
    return base;
}

QString GetDebugLogFolder() {
    if (!IsDebugMode()) return {};
    QString base = DebugBaseFolderPath();
    QString folder = base + "Log/DebugLog/";
    if (!QDir(folder).exists()) makePathLevels(base, {"Log", "DebugLog"});
    return folder;
}

// The folder must already end in a slash. The name holds only the day, so the first line after
// midnight starts a new file.
QString LogFileNameFor(const QString& folder, const QDateTime& when) {
    return folder + "logfile" + when.toString("yyyyMMdd") + ".log";
}

QByteArray FormatLogLine(const QDateTime& when, const QString& text) {
    QString line = when.toString("yyyy-MM-dd hh:mm:ss.zzz") + ":" + MaskSecrets(text);
    // UTF-8, so lines in every language (and the start-up line "运行时间:") stay readable.
    return line.toUtf8() + "\r\n";
}

void SetLogClock(std::function<QDateTime()> clock) {
    std::lock_guard g(gOverrideMutex);
    gClock = std::move(clock);
}

QDateTime LogNow() {
    std::function<QDateTime()> c;
    {
        std::lock_guard g(gOverrideMutex);
        // Copied under the mutex and called after it is released, so a clock that itself calls a
        // function taking this mutex does not deadlock.
        c = gClock;
    }
    return c ? c() : QDateTime::currentDateTime();
}

NamedLock& LogMutex() {
    // A function static is built once, at first use, even when several threads arrive together, so
    // the whole process shares one lock object.
    static NamedLock lock(QStringLiteral("LOG_Mutex_0E6D16E74D5F41099016BA0F1AD3D876"));
    return lock;
}

namespace {

// Told once a run: on stderr, and in a box shown when the window thread is
// free again (a log line may be written anywhere, also between exchanges).
void reportLogFailure(const QString& file, const QString& reason) {
    // exchange() returns the old value, so of several threads failing at once only one goes on to
    // report.
    if (gLogFailureReported.exchange(true)) return;
    std::fprintf(stderr, "lablyn: cannot write the debug log %s (%s)\n", QFile::encodeName(file).constData(),
                 reason.toLocal8Bit().constData());
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object no event loop could show the box, so the stderr line is all
    // there is.
    if (!app) return;
    const QString text = FileNotWrittenText(QDir::toNativeSeparators(file), reason);
    QMetaObject::invokeMethod(
        app, [text] { ShowBox(MsgIcon::Error, gErrTitle, text); }, Qt::QueuedConnection);
}

} // namespace

bool AppendLogLine(const QString& folder, const QString& text) {
    // Declared outside the try so that the handler can name the file; still empty if the failure
    // came before the name was made.
    QString file;
    try {
        // One reading of the clock serves both stamp and file name, so a line written around
        // midnight lands in the file of its own day.
        const QDateTime now = LogNow();
        const QByteArray line = FormatLogLine(now, text);
        file = LogFileNameFor(folder, now);
        NamedLock& m = LogMutex();
        QString reason;
        m.lock();
        // A line that does not fit is taken back whole: the log never ends in half a line.
        const bool ok = AppendToFile(file, line, &reason);
        m.unlock();
        // Reported only after the unlock, so other writers do not wait for it.
        if (!ok) reportLogFailure(file, reason);
        return ok;
    } catch (...) {
        reportLogFailure(file, QStringLiteral("debug log write failed"));
        return false;
    }
}

void ResetLogFailureReport() {
    gLogFailureReported = false;
}

namespace {
std::mutex gTestWindowLogLock;
std::function<void(const QString&)> gTestWindowLog;
} // namespace

void SetTestWindowLog(std::function<void(const QString&)> writer) {
    std::lock_guard g(gTestWindowLogLock);
    gTestWindowLog = std::move(writer);
}

void TestWindowLog(const QString& text) {
    std::function<void(const QString&)> writer;
    {
        std::lock_guard g(gTestWindowLogLock);
        // The writer is copied and then called without the lock, so it may call SetTestWindowLog()
        // or log again itself.
        writer = gTestWindowLog;
    }
    if (writer) writer(text);
}

void WriteDebugLog(const QString& text) {
    if (!IsDebugMode()) return;
    std::mutex* lock;
    {
        std::lock_guard g(gDebugLogLockGuard);
        lock = gDebugLogLock;
    }
    // Without the in-process lock, lines are still kept apart by the named lock in
    // AppendLogLine().
    if (lock) {
        std::lock_guard g(*lock);
        AppendLogLine(GetDebugLogFolder(), text);
    } else {
        AppendLogLine(GetDebugLogFolder(), text);
    }
}

bool IsSecretWord(const QString& word) {
    QString w = word.trimmed();
    // One pair of quotes is taken off, so "BT_PWD" with its quotes matches too. The size test
    // keeps a lone quote from counting as a pair.
    if (w.size() >= 2 && w.startsWith('"') && w.endsWith('"')) w = w.mid(1, w.size() - 2);
    static const char* const words[] = {"bt_pwd", "wlan_key", "wifi_client_key", "WifiApKey", "WifiStaKey"};
    for (const char* s : words)
        if (w.compare(QLatin1String(s), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool IsSecretKeyId(unsigned id) {
    return id == 0x69 || id == 0x7B || id == 0x7D;
}

// Works in two passes: registered values are replaced wherever they stand, then whatever follows a
// key word is masked, registered or not.
QString MaskSecrets(const QString& text) {
    QString out = text;
    {
        std::lock_guard g(gSecretsMutex);
        for (const QString& s : gSecrets)
            if (!s.isEmpty()) out.replace(s, kSecretMask);
    }
    // The value after a pin/password/key word: "bt_pwd" "12 4;", password=abc, "wlan_key","abc".
    // A quoted value is masked up to its closing quote (blanks and ";" included);
    // a quote that never closes masks the rest of the line.
    static const QRegularExpression re(
        R"re(((?:[A-Za-z_]*(?:pin|password|passwd|pwd|psk|passphrase)|wifi_?key|wlan_?key|wpa_?key|wep_?key|wifi_client_key|wifi_?(?:ap|sta)_?key)"?\s*[=:, ]\s*)(?:"([^"]*)("?)|([^"\s,;]+)))re",
        QRegularExpression::CaseInsensitiveOption);
    QString masked;
    qsizetype from = 0;
    // In bt_pwd=1234; group 1 is "bt_pwd=" and stays, 1234 gives way to the mask, and the ";" is
    // copied with the text before the next match or at the end.
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        masked += out.mid(from, m.capturedStart() - from) + m.captured(1);
        // Group 2 has a start only if the value was quoted, even when it is empty, which a test
        // for empty text would miss. Group 3 is the closing quote, or nothing if it never came.
        if (m.capturedStart(2) >= 0)
            masked += QLatin1Char('"') + QLatin1String(kSecretMask) + m.captured(3);
        else
            masked += QLatin1String(kSecretMask);
        from = m.capturedEnd();
    }
    masked += out.mid(from);
    return masked;
}

void RegisterSecret(const QString& value) {
    std::lock_guard g(gSecretsMutex);
    if (!value.isEmpty() && !gSecrets.contains(value)) gSecrets << value;
}

void ClearSecrets() {
    std::lock_guard g(gSecretsMutex);
    gSecrets.clear();
}

void InitDebugLogLock() {
    std::lock_guard g(gDebugLogLockGuard);
    // A second call keeps the existing mutex, which another thread may be holding.
    if (!gDebugLogLock) gDebugLogLock = new std::mutex;
}

// Call it only when no thread is inside WriteDebugLog(), which goes on using its copy of the
// pointer after releasing the guard. Calling it twice does no harm, as the pointer is null by
// then.
void DeleteDebugLogLock() {
    std::lock_guard g(gDebugLogLockGuard);
    delete gDebugLogLock;
    gDebugLogLock = nullptr;
}

bool DebugLogLockInitialised() {
    std::lock_guard g(gDebugLogLockGuard);
    return gDebugLogLock != nullptr;
}
