// INI files as the program reads them (settings, configuration, limits and
// language files): every section and key read back, one value written and
// read again.
#include "FuzzSupport.h"
#include "core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile::decodeText(bytes, IniFile::EightBit::LanguageCodePage);
    const QString path = FuzzFile(QStringLiteral("fuzz.ini"), bytes);
    IniFile ini(path);
    const QStringList sections = ini.sections();
    for (const QString& s : sections) {
        FUZZ_CHECK(ini.sectionExists(s));
        for (const QString& k : ini.keys(s)) {
            FUZZ_CHECK(ini.keyExists(s, k));
            FUZZ_CHECK(ini.lineOf(s, k) > 0);
            ini.readString(s, k);
        }
    }
    IniFile::read(path, sections.value(0), QStringLiteral("key"));

    // A write keeps the file readable and its value readable as written.
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.constFirst();
    const QStringList keys = ini.keys(section);
    const QString key = keys.isEmpty() ? QStringLiteral("Key") : keys.constLast();
    if (ini.writeString(section, key, QStringLiteral("written value"))) {
        FUZZ_CHECK(ini.readString(section, key) == QLatin1String("written value"));
        FUZZ_CHECK(IniFile(path).readString(section, key) == QLatin1String("written value"));
        FUZZ_CHECK(IniFile(path).sections().size() == std::max<qsizetype>(sections.size(), 1));
    }
    return 0;
}
