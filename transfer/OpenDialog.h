#pragma once
// The file choice of the transfer pages: filters written as "text|patterns"
// pairs ("bin file(*.bin)|*.bin|all file(*.*)|*.*"), the dialog run through the
// notifier so that tests can answer it.
#include <QString>
#include <QStringList>

class QFileDialog;

// The name filters of the dialog for such a filter text.
QStringList OpenDialogFilters(const QString& filter);
// Runs the open dialog with the filter; the chosen path, or empty when none was chosen.
QString RunOpenDialog(QFileDialog& dialog, const QString& filter);
