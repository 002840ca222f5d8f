#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder with small file helpers.
class TempDir {
public:
    TempDir();
    QString path() const; // with trailing '/'
    QString file(const QString& name) const { return path() + name; }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
