#pragma once
// The shipped English language file for a test, the language globals restored afterwards.
#include "core/mdlGlobal.h"

#include <QString>

class LangScope {
public:
    LangScope() : m_dir(gLangDir), m_file(gLangFileName), m_id(gLangId) {
        gLangDir = QStringLiteral(LABLYN_SOURCE_DIR "/data/files/");
        gLangFileName = QStringLiteral("UtilityLanguage.ini");
        gLangId = QStringLiteral("1033");
    }
    ~LangScope() {
        gLangDir = m_dir;
        gLangFileName = m_file;
        gLangId = m_id;
    }
    LangScope(const LangScope&) = delete;
    LangScope& operator=(const LangScope&) = delete;

private:
    QString m_dir, m_file, m_id;
};
