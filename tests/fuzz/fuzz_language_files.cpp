// Language files beside the program: the index file (the list of languages
// and the choice) and a language's own file, read as the language object
// reads them at start-up, then turned into the main window's captions.
#include "FuzzSupport.h"
#include "app/mdlConstLangV.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "mainwindow/CaptionTable.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // The index file, then the language's file.
    const QList<QByteArray> parts = FuzzParts(data, size, 2);
    QDir().mkpath(FuzzDir() + "lang");
    FuzzFile("lang/UtilityLanguage.ini", parts[0]);
    FuzzFile("lang/UtilityLanguage_1033.ini", parts[1]);

    TConstLangV::Environment env;
    env.args = {QStringLiteral("lablyn")};
    env.systemLangId = 0x0409;
    env.systemLangName = QStringLiteral("English (United States)");
    env.appFolder = FuzzDir() + "lang/";
    TConstLangV lang(env);
    // The language chosen reads the same file.
    if (IsKnownLanguageId(lang.CurrentLangId) && lang.CurrentLangId != QLatin1String("1033")) {
        FuzzFile("lang/UtilityLanguage_" + lang.CurrentLangId + ".ini", parts[1]);
        lang.LoadTexts();
    }
    QString name;
    lang.ChooseLanguage(&name);
    for (const QString& id : {QStringLiteral("2052"), QStringLiteral("1033")})
        lang.DisplayName(id);

    CaptionTexts texts;
    texts.file = [&lang](const QString& key) { return lang.ReadCurrentText(key); };
    texts.table = [&lang](const QString& key) { return lang.Text(key); };
    texts.word = [&lang](const QString& key) { return lang.Text(key); };
    CaptionTableChanges(texts);

    // Pick lists and other line files share the decoding.
    LoadTextFileLines(FuzzDir() + "lang/UtilityLanguage_1033.ini");
    return 0;
}
