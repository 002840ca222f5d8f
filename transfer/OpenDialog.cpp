/*
 * Cuts a "text|patterns" filter into Qt name filters and runs the dialog with them for one
 * existing file.
 */
#include "transfer/OpenDialog.h"

#include "core/Notifier.h"

#include <QFileDialog>

QStringList OpenDialogFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    // Goes pair by pair; a last text without patterns is dropped, so "a|*.a|b" gives one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt parts patterns by blanks: "*.bmp;*.png" becomes "*.bmp *.png".
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        const QString text = parts[i];
        // The dialog reads the patterns from the last parentheses of the text.
        out << (text.endsWith("(" + patterns + ")") ? text : text + " (" + patterns + ")");
    }
    return out;
}

QString RunOpenDialog(QFileDialog& dialog, const QString& filter) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(OpenDialogFilters(filter));
    if (notifier().execDialog(dialog) != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}
