#pragma once
// What the two capture windows (sensor wave data, print-data dump) share:
// their handlers' failure rule and the trimming of what they save.
#include <QByteArray>
#include <functional>

// Runs a capture window's handler: whatever it throws ends the capture (stop)
// and shows "ERRNO:," and the message in an error box.
void CaptureGuard(const std::function<void()>& handler, const std::function<void()>& stop);

// The bytes up to 0x20 (blanks and control characters) removed at both ends.
QByteArray TrimLowBytes(const QByteArray& text);
