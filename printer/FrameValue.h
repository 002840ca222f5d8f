#pragma once
// What a quoted value of a text frame may hold. The printer reads
// `setval word "value"` up to the closing quote and the end of the line, so a
// value with a double quote, CR, LF or NUL would end the frame early and send
// the rest as a command of its own. Such a value is refused whole, before the
// port opens: never cut, escaped or changed.
#include <QByteArray>
#include <QString>

bool IsFrameValue(const QString& value);
// The same rule on the bytes that go out (after the code-page conversion).
bool IsFrameValue(const QByteArray& bytes);

// The refusal box text for such a value of the named field: the field's
// name, then what a value of a text frame must not hold.
QString FrameValueRefusal(const QString& field);
