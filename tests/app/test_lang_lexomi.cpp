// The language plug-in and its binding: with it the numbered keys come from
// the plug-in, without it from the language files.
#include "TempDir.h"
#include "app/mdlConstLangV.h"
#include "libs/lexomi/LexomiBinding.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// A program folder with the index file, one language file and, when asked,
// the plug-in in PrtDll/.
struct ProgramFolder {
    TempDir d;
    explicit ProgramFolder(bool withPlugin) {
        d.write("UtilityLanguage.ini", "[LanguageCollect]\r\nList=2052,1033\r\nDefaultLanguageID=1033\r\n");
        d.write("UtilityLanguage_1033.ini", "[1033]\r\nLang_Word_Success=Success\r\n"
                                            "Lang_All_00210127_11=IP address\r\n"
                                            "Lang_All_00210058_11={0} MB\r\n");
        if (withPlugin) {
            QDir().mkpath(d.file("PrtDll"));
            EXPECT_TRUE(QFile::copy(LEXOMI_PLUGIN_PATH, d.file("PrtDll/Lexomi.so")));
        }
    }
    TConstLangV::Environment env() const {
        TConstLangV::Environment e;
        e.args = {"lablyn"};
        e.systemLangId = 0x0409;
        e.appFolder = d.path();
        return e;
    }
};

bool StillLoaded(const QString& path) {
    void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

} // namespace

TEST(LanguagePlugin, AbsentPluginLeavesEveryTextToTheFiles) {
    ProgramFolder p(false);
    TConstLangV lang(p.env());
    EXPECT_FALSE(lang.LibraryLoaded());
    EXPECT_EQ(lang.Text("Lang_All_00210127_11"), "IP address");
    lang.LoadTexts();
    EXPECT_EQ(lang.Text("Lang_All_00210127_11"), "IP address");
    EXPECT_EQ(lang.ReadLibraryText("UtilityLanguage.ini", "1033", "Lang_Word_Success"), "Success");
}

TEST(LanguagePlugin, ServesNumberedKeysOnceLoaded) {
    ProgramFolder p(true);
    TConstLangV lang(p.env());
    ASSERT_TRUE(lang.LibraryLoaded());
    // Told the resolved file at construction, so it answers like the file.
    EXPECT_EQ(lang.ReadLibraryText("UtilityLanguage.ini", "1033", "Lang_All_00210127_11"), "IP address");
    EXPECT_EQ(lang.ReadLibraryText("UtilityLanguage.ini", "1033", "lang_all_00210127_11"), "IP address");
    EXPECT_EQ(lang.ReadLibraryText("UtilityLanguage.ini", "2052", "Lang_All_00210127_11"), "");

    // Tell it a file without the key: its empty answer wins over the language file.
    p.d.write("Other.ini", "[1033]\r\nLang_Word_Timeout=x\r\n");
    lang.SetLibraryFileName(p.d.file("Other.ini"));
    lang.LoadTexts();
    EXPECT_EQ(lang.Text("Lang_All_00210127_11"), "");
    EXPECT_EQ(lang.Text("Lang_All_00210058_11"), "");
    // File keys and the transfer template still come from the language file.
    EXPECT_EQ(lang.Text("Lang_Word_Success"), "Success");
    EXPECT_EQ(lang.TransferProgressTemplate(), "{0} MB");

    // A language change tells the plug-in the new id and file.
    lang.SetLanguageId("1033");
    lang.ApplyDllLanguage();
    lang.LoadTexts();
    EXPECT_EQ(lang.Text("Lang_All_00210127_11"), "IP address");
}

TEST(LanguagePlugin, ReleasedWhenTheObjectGoes) {
    ProgramFolder p(true);
    const QString path = p.d.file("PrtDll/Lexomi.so");
    {
        TConstLangV lang(p.env());
        ASSERT_TRUE(lang.LibraryLoaded());
        EXPECT_TRUE(StillLoaded(path));
        QFile::remove(path); // released by its handle, even with the file gone
    }
    EXPECT_FALSE(StillLoaded(path));
}

TEST(LanguagePlugin, BindingRefusesRelativeAndMissingPaths) {
    LexomiBinding b;
    for (const char* path : {"PrtDll/Lexomi.so", "Lexomi.so", "/nonexistent/PrtDll/Lexomi.so"}) {
        EXPECT_FALSE(b.load(path)) << path;
        EXPECT_FALSE(b.loaded());
        EXPECT_FALSE(b.readIni("UtilityLanguage.ini", "1033", "k").has_value());
        b.init(); // every call is a no-op
        b.setLanguageId("1033");
    }
}

TEST(LanguagePlugin, TextsAreBoundedToTheBuffer) {
    TempDir d;
    const QString longText(400, QChar(0x4E2D)); // 400 units of one CJK character
    d.write("L.ini", "[1033]\r\nlong=" + longText.toUtf8() + "\r\nshort=abc\r\nquoted=\" a \"\r\n");
    LexomiBinding b;
    ASSERT_TRUE(b.load(LEXOMI_PLUGIN_PATH));
    b.init();
    b.setLanguageId("1033");
    b.setFileName(d.file("L.ini"));
    EXPECT_EQ(b.readIni("UtilityLanguage.ini", "1033", "long"), longText.left(kLexomiTextSize - 1));
    EXPECT_EQ(b.readIni("UtilityLanguage.ini", "1033", "short"), "abc");
    EXPECT_EQ(b.readIni("UtilityLanguage.ini", "1033", "quoted"), " a ");
    EXPECT_EQ(b.readIni("UtilityLanguage.ini", "1033", QString(300, 'k')), ""); // key cut to the buffer

    // The plug-in itself never writes past the size it is given.
    void* h = dlopen(LEXOMI_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto readIni = reinterpret_cast<LangReadIniFn>(dlsym(h, "LangReadIni"));
    auto get = reinterpret_cast<LangGetFn>(dlsym(h, "LangGet"));
    ASSERT_TRUE(readIni && get);
    for (int32_t size : {0, 1, 4}) {
        char16_t buf[8];
        std::fill(std::begin(buf), std::end(buf), u'#');
        char16_t key[] = u"short";
        const int32_t n = readIni(u"UtilityLanguage.ini", u"1033", key, buf, size);
        EXPECT_EQ(n, std::max(0, size - 1)) << size;
        if (size > 0) {
            EXPECT_EQ(buf[size - 1], 0) << size;
        }
        for (int i = size; i < 8; ++i)
            EXPECT_EQ(buf[i], u'#') << size;
    }
    char16_t out[16] = {};
    EXPECT_EQ(get(u"short", out, 16), 3);
    dlclose(h);
    b.unInit();
}
