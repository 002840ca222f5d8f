/*
 * Keeps a table from class name to maker function, so a dialog can be created or run by name
 * alone. Registering a name again replaces its maker.
 */
#include "core/DialogFactory.h"

#include "core/Notifier.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace {
// Built on first use, so a registration made during static initialisation already finds the table.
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

QDialog* CreateRegisteredDialog(const QString& className) {
    const auto it = makers().constFind(className);
    return it == makers().constEnd() ? nullptr : (*it)();
}

bool RunRegisteredDialog(const QString& className) {
    std::unique_ptr<QDialog> dlg(CreateRegisteredDialog(className));
    // Also reached when a registered maker returns nullptr.
    if (!dlg) return false;
    notifier().execDialog(*dlg);
    return true;
}
