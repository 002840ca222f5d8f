#pragma once
// Debug mode (marker files) and the daily debug log.
#include <QDateTime>
#include <QString>
#include <functional>

class NamedLock;

// Where the debug marker folder lives: $LABLYN_MARKER_ROOT, else the user's home.
QString MarkerRoot();
void SetMarkerRoot(const QString& root); // empty restores the default
// The program folder (folder of the executable), with a trailing separator.
QString GetAppFolder();
void SetAppFolderOverride(const QString& folder); // for tests; empty restores

QString MarkerFolderPath(); // root + "qq47316952841756/"
bool DebugMarkerExists();
bool AppMarkerExists();
bool IsDebugMode();
bool RealModeMarkerExists();
QString GetRealModeRemark();

QString DebugBaseFolderPath(); // marker folder + "Base_Zelto_20191110_084601/"
QString GetDebugBaseFolder();  // created in debug mode; "x/x\x" otherwise
QString GetDebugLogFolder();   // created in debug mode; empty otherwise

// The writer of the helper unit: does nothing outside debug mode.
void WriteDebugLog(const QString& text);

// The debug Test window's log lives in a layer above: start-up registers its
// writer (nullptr removes it); until then lines sent here go nowhere.
void SetTestWindowLog(std::function<void(const QString&)> writer);
void TestWindowLog(const QString& text);

// Shared by every writer of the log file.
QString LogFileNameFor(const QString& folder, const QDateTime& when);
QByteArray FormatLogLine(const QDateTime& when, const QString& text);
// Appends one line under the named log mutex. Never throws; a failure leaves
// the file as it was, drops the line and is told once a run (stderr and one
// box). Returns whether it was written.
bool AppendLogLine(const QString& folder, const QString& text);
void ResetLogFailureReport();                       // tests
void SetLogClock(std::function<QDateTime()> clock); // nullptr restores the real clock
QDateTime LogNow();
NamedLock& LogMutex();

// Secrets never reach the log: registered values and the values of
// pin/password/key-like words are replaced by kSecretMask (a quoted value up
// to its closing quote, blanks and ";" included).
inline constexpr char kSecretMask[] = "***";
QString MaskSecrets(const QString& text);
// The printer's secret words ("bt_pwd", "wlan_key", "wifi_client_key",
// "WifiApKey", "WifiStaKey"; quotes and case do not count) and key ids
// (Bluetooth PIN 0x69, Wi-Fi keys 0x7B and 0x7D): their values are never logged.
bool IsSecretWord(const QString& word);
bool IsSecretKeyId(unsigned id);
void RegisterSecret(const QString& value);
void ClearSecrets();

// The helper unit's own lock (initialised by ParseCommandLineSwitches).
void InitDebugLogLock();
void DeleteDebugLogLock();
bool DebugLogLockInitialised();
