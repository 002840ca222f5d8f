#pragma once
// The open dialogs of the transfer pages: the filter set by each user before
// it runs, the dialog run through the notifier (tests answer it).
#include <QString>

class QFileDialog;
class QWidget;

// A non-native open dialog for existing files, named `name`, owned by `parent`.
QFileDialog* NewOpenDialog(QWidget* parent, const QString& name);
// Runs the dialog with `filter` (Qt form, "Name (*.a *.b);;..."); the chosen
// file's full path, or empty when it was cancelled.
QString ChooseFile(QFileDialog* dialog, const QString& filter);
