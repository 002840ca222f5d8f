/*
 * Keeps message texts in one hash behind a mutex; lookups return a copy, and a key that was not
 * stored gives an empty string.
 */
#include "mainwindow/ProgramTexts.h"

#include <QHash>
#include <mutex>

QString gReadDataErrorTip;
QString gLangName;

namespace {
std::mutex gMutex;
QHash<QString, QString>& texts() {
    static QHash<QString, QString> t;
    return t;
}
} // namespace

QString ProgramText(const QString& key) {
    std::lock_guard<std::mutex> g(gMutex);
    return texts().value(key);
}

void SetProgramText(const QString& key, const QString& text) {
    std::lock_guard<std::mutex> g(gMutex);
    texts().insert(key, text);
}
