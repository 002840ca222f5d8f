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
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!logged().contains(where)) {
        logged().insert(where);
        WriteDebugLog("File not written: " + where + (reason.isEmpty() ? QString() : " (" + reason + ")"));
    }
    if (!userChoice) return;
    if (!tCollector) {
        if (shown().contains(where)) return;
        shown().insert(where);
    }
    QString text = GetLangText(gLangFileName, gLangId, QStringLiteral("Lang_FileNotWritten"));
    // Before any language is known the box still says what happened.
    if (text.isEmpty())
        text = QStringLiteral(
            "The file \"%1\" could not be written. The change is lost when the program closes.");
    text = text.arg(where);
    if (!reason.isEmpty()) text += "\n" + reason;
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
