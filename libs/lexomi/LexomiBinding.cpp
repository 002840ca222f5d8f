/*
 * Loads the plug-in library, resolves its entry points by name and passes Qt strings to them as
 * zero-terminated UTF-16. load has to succeed before the other calls have any effect; after that
 * each one checks its own function pointer. The pointers lead into the loaded library, so they are
 * set and cleared together with its handle.
 */
#include "libs/lexomi/LexomiBinding.h"

#include "platform/PluginLoader.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

namespace {
// The pointer belongs to s and holds only while s lives unchanged, so it may serve as a call
// argument but must not be stored.
const char16_t* wide(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

template <typename Fn> Fn lookup(void* handle, const char* name) {
    return reinterpret_cast<Fn>(PluginSymbol(handle, name));
}
} // namespace

LexomiBinding::~LexomiBinding() {
    unload();
}

bool LexomiBinding::load(const QString& absolutePath) {
    unload();
    m_error.clear();
    const QFileInfo info(absolutePath);
    // Only an absolute path: a bare name would be looked for along the
    // library search path, a relative one from the working folder.
    if (!info.isAbsolute() || !info.isFile()) {
        m_error = "not an existing absolute path: " + absolutePath;
        return false;
    }
    m_handle = PluginLoad(absolutePath, &m_error);
    if (!m_handle) {
        if (m_error.isEmpty()) m_error = QStringLiteral("dlopen failed");
        return false;
    }
    // A missing entry point does not fail the load; hasReadIni() tells whether the one that
    // readIni needs was found.
    m_init = lookup<LangInitFn>(m_handle, "LangInit");
    m_unInit = lookup<LangUnInitFn>(m_handle, "LangUnInit");
    m_setId = lookup<LangSetLanguageIDFn>(m_handle, "LangSetLanguageID");
    m_setFile = lookup<LangSetLanguageFN_FullNameFn>(m_handle, "LangSetLanguageFN_FullName");
    m_get = lookup<LangGetFn>(m_handle, "LangGet");
    m_readIni = lookup<LangReadIniFn>(m_handle, "LangReadIni");
    return true;
}

// Does not call LangUnInit; a caller that wants it must call unInit() first, while the pointer is
// still set.
void LexomiBinding::unload() {
    PluginFree(m_handle);
    m_handle = nullptr;
    m_init = nullptr;
    m_unInit = nullptr;
    m_setId = nullptr;
    m_setFile = nullptr;
    m_get = nullptr;
    m_readIni = nullptr;
}

void LexomiBinding::init() {
    if (m_init) m_init();
}

void LexomiBinding::unInit() {
    if (m_unInit) m_unInit();
}

void LexomiBinding::setLanguageId(const QString& id) {
    if (m_setId) m_setId(wide(id));
}

void LexomiBinding::setFileName(const QString& path) {
    if (m_setFile) m_setFile(wide(path));
}

std::optional<QString> LexomiBinding::readIni(const QString& file, const QString& section,
                                              const QString& key) {
    if (!m_readIni) return std::nullopt;
    // The entry point takes a non-const key, so it gets a private copy. At most 254 units are
    // copied into the zeroed 255, which leaves a terminator in place.
    std::array<char16_t, kLexomiTextSize> keyBuf{};
    const qsizetype keyLen = std::min<qsizetype>(key.size(), kLexomiTextSize - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(key.utf16()), keyLen, keyBuf.begin());
    // One unit more than the plug-in is told, so the text ends within the
    // buffer even when the plug-in fills all it may.
    std::array<char16_t, kLexomiTextSize + 1> out{};
    m_readIni(wide(file), wide(section), keyBuf.data(), out.data(), kLexomiTextSize);
    out.back() = 0;
    const auto end = std::find(out.begin(), out.end(), char16_t(0));
    return QString(reinterpret_cast<const QChar*>(out.data()), qsizetype(end - out.begin()));
}
