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
} // namespace

void ReportUnsavedFile(const QString& path, const QString& reason, bool userChoice) {
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!logged().contains(where)) {
        logged().insert(where);
        WriteDebugLog("File not written: " + where + (reason.isEmpty() ? QString() : " (" + reason + ")"));
    }
    if (!userChoice || shown().contains(where)) return;
    shown().insert(where);
    QString text = GetLangText(gLangFileName, gLangId, QStringLiteral("Lang_FileNotWritten"));
    // Before any language is known the box still says what happened.
    if (text.isEmpty())
        text = QStringLiteral(
            "The file \"%1\" could not be written. The change is lost when the program closes.");
    text = text.arg(where);
    if (!reason.isEmpty()) text += "\n" + reason;
    ShowBox(MsgIcon::Error, gErrTitle, text);
}

void ResetUnsavedFileReports() {
    logged().clear();
    shown().clear();
}
