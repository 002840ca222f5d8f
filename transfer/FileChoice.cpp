/*
 * Builds an open dialog that its caller can keep, and runs it with a fresh filter for the path of
 * one file.
 */
#include "transfer/FileChoice.h"

#include "core/Notifier.h"

#include <QFileDialog>

QFileDialog* NewOpenDialog(QWidget* parent, const QString& name) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(name);
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setFileMode(QFileDialog::ExistingFile);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    return d;
}

QString ChooseFile(QFileDialog* dialog, const QString& filter) {
    if (!dialog) return {};
    // Qt wants a list, so "A (*.a);;B (*.b)" becomes two filters.
    dialog->setNameFilters(filter.split(QStringLiteral(";;")));
    if (notifier().execDialog(*dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}
