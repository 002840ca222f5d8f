/*
 * Turns a failed write into a log line and, for a user's choice, into an error box or a message
 * held by the thread's innermost collector. Collectors stack through tCollector and m_outer, so
 * they must end in reverse order of creation.
 */
#include "app/UnsavedFile.h"

#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
QSet<QString>& logged() {
    static QSet<QString> s;
    return s;
}
QSet<QString>& shown() {
    static QSet<QString> s;
    return s;
}
thread_local UnsavedFileCollector* tCollector = nullptr;
} // namespace

UnsavedFileCollector::UnsavedFileCollector() : m_outer(tCollector) {
    tCollector = this;
}

UnsavedFileCollector::~UnsavedFileCollector() {
    tCollector = m_outer;
}

void ReportUnsavedFile(const QString& path, const QString& reason, bool userChoice) {
    // The absolute form lets relative and absolute spellings of a file share one entry.
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!logged().contains(where)) {
        logged().insert(where);
        WriteDebugLog("File not written: " + where + (reason.isEmpty() ? QString() : " (" + reason + ")"));
    }
    if (!userChoice) return;
    // A collected message does not mark the file as shown, so a later failure outside a collector
    // still brings its box.
    if (!tCollector) {
        if (shown().contains(where)) return;
        shown().insert(where);
    }
    const QString text = FileNotWrittenText(where, reason);
    if (tCollector) {
        if (!tCollector->m_messages.contains(text)) tCollector->m_messages << text;
        return;
    }
    ShowBox(MsgIcon::Error, gErrTitle, text);
}

void ResetUnsavedFileReports() {
    logged().clear();
    shown().clear();
}
