/*
 * Reads and writes small files in a folder that is deleted with the object.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDir::TempDir() {
    m_dir.setAutoRemove(true);
}

QString TempDir::path() const {
    return m_dir.path() + "/";
}

void TempDir::write(const QString& name, const QByteArray& bytes) const {
    // Makes missing subfolders first, so "PrtDll/Cendrix.ini" can be written into an empty folder.
    QDir().mkpath(QFileInfo(file(name)).absolutePath());
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray TempDir::read(const QString& name) const {
    QFile f(file(name));
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
