/*
 * Thin wrappers over dlopen, dlsym and dlclose that accept a null module, so a failed load needs
 * no extra check.
 */
#include "platform/PluginLoader.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

void* PluginLoad(const QString& absolutePath, QString* error) {
    // A relative name would make the loader search its folders; refuse it.
    if (!QFileInfo(absolutePath).isAbsolute()) {
        if (error) *error = "not an absolute path: " + absolutePath;
        return nullptr;
    }
    // RTLD_NOW resolves undefined functions here, so a missing one fails the load, not a later
    // call.
    void* h = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h && error) *error = QString::fromLocal8Bit(::dlerror());
    return h;
}

void* PluginSymbol(void* module, const char* name) {
    if (!module) return nullptr;
    return ::dlsym(module, name);
}

void PluginFree(void* module) {
    if (module) ::dlclose(module);
}
