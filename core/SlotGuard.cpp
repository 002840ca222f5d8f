/*
 * Runs a callable and turns whatever it throws into a tagged text, shown in a box on the
 * application's thread and otherwise written to stderr. SlotGuard() catches,
 * CurrentExceptionText() finds the message and TaggedText() appends the tag.
 */
#include "core/SlotGuard.h"

#include "core/Notifier.h"
#include "core/mdlGlobal.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

QString TaggedText(const QString& text, const QString& tag) {
    QString t = tag.startsWith("ERRNO:") ? tag : "ERRNO:" + tag;
    return text + " (" + t + ")";
}

QString TagMessage(const QString& tag, const QString& message) {
    QString t = tag.startsWith("ERRNO:") ? tag : "ERRNO:" + tag;
    return t + "," + message;
}

// Rethrows to get the type back. LablynError must be caught before std::exception, its base, to
// return its QString directly. A null pointer gives an empty text.
QString CurrentExceptionText(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const LablynError& x) {
        return x.text();
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}

bool SlotGuard(const QString& tag, const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (...) {
        QString text = TaggedText(CurrentExceptionText(std::current_exception()), tag);
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            ShowBox(MsgIcon::Error, gErrTitle, text);
        else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return false;
    }
}
