#pragma once
// Loads the optional language plug-in and calls it. Every call is a no-op when
// the plug-in or the entry point is missing.
#include "libs/lexomi/LexomiApi.h"

#include <QString>
#include <optional>

class LexomiBinding {
public:
    LexomiBinding() = default;
    ~LexomiBinding();
    LexomiBinding(const LexomiBinding&) = delete;
    LexomiBinding& operator=(const LexomiBinding&) = delete;

    // Loads only an absolute path to an existing file. False when not loaded.
    bool load(const QString& absolutePath);
    void unload();
    bool loaded() const { return m_handle != nullptr; }
    QString error() const { return m_error; }

    bool hasReadIni() const { return m_readIni != nullptr; }

    void init();
    void unInit();
    void setLanguageId(const QString& id);
    void setFileName(const QString& path);
    // The plug-in's text; nullopt when LangReadIni is not bound.
    std::optional<QString> readIni(const QString& file, const QString& section, const QString& key);

private:
    void* m_handle = nullptr;
    QString m_error;
    LangInitFn m_init = nullptr;
    LangUnInitFn m_unInit = nullptr;
    LangSetLanguageIDFn m_setId = nullptr;
    LangSetLanguageFN_FullNameFn m_setFile = nullptr;
    LangGetFn m_get = nullptr;
    LangReadIniFn m_readIni = nullptr;
};
