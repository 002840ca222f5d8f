#pragma once
// Keeps exceptions from leaving a slot, a thread body or a destructor: the
// failure is tagged with the place's error tag and shown (or logged off the
// user-interface thread).
#include <QString>
#include <exception>
#include <functional>

// "ERRNO:20200909_102701" style tag of the place; appended as " (ERRNO:...)".
QString TaggedText(const QString& text, const QString& tag);
// "ERRNO:tag," + message: how a failure is passed on.
QString TagMessage(const QString& tag, const QString& message);
// Message of whatever was thrown.
QString CurrentExceptionText(std::exception_ptr e);

// Runs f; on an exception shows an error box "message (ERRNO:tag)". Returns false when f threw.
bool SlotGuard(const QString& tag, const std::function<void()>& f);

// An exception that carries a text (the program's counterpart of a tagged failure).
class LablynError : public std::exception {
public:
    explicit LablynError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QByteArray m_utf8;
};
