#include "mainwindow/DialogFactory.h"

#include "core/Notifier.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace {
QHash<QString, DialogMaker>& makers() {
    static QHash<QString, DialogMaker> m;
    return m;
}
} // namespace

void RegisterDialog(const QString& className, DialogMaker maker) {
    if (maker)
        makers().insert(className, std::move(maker));
    else
        makers().remove(className);
}

bool DialogRegistered(const QString& className) {
    return makers().contains(className);
}

bool RunRegisteredDialog(const QString& className) {
    const auto it = makers().constFind(className);
    if (it == makers().constEnd()) return false;
    std::unique_ptr<QDialog> dlg((*it)());
    if (!dlg) return false;
    notifier().execDialog(*dlg);
    return true;
}
