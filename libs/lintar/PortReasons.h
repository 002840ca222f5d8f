#pragma once
// Why a port failed, in the user's language: the second line of the box that
// says a port did not open or a write went wrong. Each reason has a key of the
// language files; a file without it gives the English text.
#include <QString>
#include <QStringList>
#include <cstdint>

// The text of `key` with {0}, {1}, ... put in; `english` (same places) when
// the current language file has no text for it.
QString PortReason(const char* key, const char* english, const QStringList& args = {});
// An operating-system error number: the common ones by key, others as the system words them.
QString ErrnoReason(int err);
// A USB library error code, the same way.
QString UsbReason(int err);
// Why a write gave up: how much went and how long the printer then took nothing.
QString WriteStallText(const QString& name, int taken, int count, int64_t idleMs);
// What an awaited answer did, `ms` after the request went out: none came, it
// came only after the wait had ended, a part of it came.
QString SilentReason(int64_t ms);
QString LateReason(int64_t ms);
QString PartReason(int got, int count, int64_t ms);
