#pragma once
// The language object: which language the program shows, where its texts are
// read from, the optional language library, and the common texts of the
// current language.
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QWidget;
class LexomiBinding;

// Set by the main window; read by GetLangText and ApplyLanguageFont.
extern int gLangComboIndex;      // item of the language combo box of the current language
extern QString gLangFontName;    // "_FontName" of the current language
extern QString gLangFontSize;    // "_FontSize", decimal text
extern QString gLangFontCharset; // "_FontCharset", decimal text (no Qt counterpart)

// The system language as a Windows language id; -1 for a locale we have no id
// for (its text "-1" can never be part of a list of ids).
int LocaleToLanguageId(const QLocale& locale);
// Spanish territories, Portuguese (Portugal), Chinese (Hong Kong, Macao) fold
// into the language the program ships; every other id stays as it is.
int MapSystemLanguageId(int id);

struct LanguageInfo {
    const char* id;
    const char* cmdSwitch; // empty: no switch
    const char* nameKey;   // display-name key of section "Global"
};
// The ten languages, in the program's order (CN, EN, TW, Fy, ES, RU, JP, PT, HY, Bl).
extern const std::array<LanguageInfo, 10> kLanguages;

class TConstLangV {
public:
    // What the object takes from its surroundings; tests pass their own.
    struct Environment {
        QStringList args;      // argv, program name first
        int systemLangId = -1; // unmapped Windows id of the system language
        QString systemLangName;
        bool debugMode = false;
        QString appFolder; // absolute, with trailing separator
        // Per-user folder (trailing separator): the user's language choice is
        // kept there, never in the shipped index file. Empty: it cannot be kept.
        QString userFolder;
    };
    static Environment CurrentEnvironment();

    TConstLangV();
    explicit TConstLangV(Environment env);
    ~TConstLangV();
    TConstLangV(const TConstLangV&) = delete;
    TConstLangV& operator=(const TConstLangV&) = delete;

    // The ten ids (other units compare the current id with them).
    const QString LangIdCN{"2052"}, LangIdEN{"1033"}, LangIdTW{"1028"}, LangIdFy{"1036"}, LangIdES{"1034"},
        LangIdRU{"1049"}, LangIdJP{"1041"}, LangIdPT{"1046"}, LangIdHY{"1042"}, LangIdBl{"1045"};
    // Display names from section "Global" of the index file, in kLanguages order.
    std::array<QString, 10> LangNames;
    QString DisplayName(const QString& id) const;

    QString AppFolder;
    QString LangFolder;
    QString LangIniName;
    QString CurrentLangId;

    QString GetCommandLineLanguage();
    QString ChooseLanguage(QString* name = nullptr);
    // The language ChooseLanguage would choose now, without fixing the choice.
    QString PickLanguage(QString* name = nullptr) const;
    void SetLanguageIniName();
    void SetLanguageId(const QString& id);
    QString ResolveLanguageFile(const QString& file, const QString& section) const;
    // Writes the choice into the per-user copy of the index file; a failure is
    // reported to the user once.
    bool SaveLanguageChoice(const QString& id, const QString& name);
    // The per-user index file (empty without a per-user folder).
    QString UserIndexFile() const;
    // A key of section "LanguageCollect": the user's file first, then the shipped one.
    QString ReadCollectValue(const QString& key) const;

    // Language library call sites.
    void LoadLangLibrary();
    void CallLangInit();
    void CallLangUnInit();
    void SetLibraryLanguageId(const QString& id);
    void SetLibraryFileName(const QString& path);
    void ApplyDllLanguage();
    bool LibraryLoaded() const;

    // Texts.
    void LoadTexts();
    void LoadMessageTitles();
    QString ReadText(const QString& file, const QString& section, const QString& key) const;
    QString ReadCurrentText(const QString& key) const;
    QString ReadLibraryText(const QString& file, const QString& section, const QString& key) const;

    // The text table: the entry of a key (empty for a key not in the table).
    QString Text(const QString& key) const { return m_texts.value(key); }
    // The second "Lang_All_00210058_11" entry, always from the language file.
    QString TransferProgressTemplate() const { return m_transferProgress; }
    QString OnCaption() const { return m_on; }
    QString OffCaption() const { return m_off; }

    // The keys of the table.
    static const QStringList& FileTextKeys();
    static const QStringList& LibraryTextKeys();

private:
    Environment m_env;
    bool m_cmdLineDecided = false;
    QString m_cmdLineLangId;
    bool m_iniNameSet = false;
    bool m_chosen = false;
    QString m_chosenId, m_chosenName;

    QString m_libPath;
    std::unique_ptr<LexomiBinding> m_lib;

    QHash<QString, QString> m_texts;
    QString m_transferProgress;
    QString m_on, m_off;
    std::array<QString, 4> m_portWords;
};

extern TConstLangV* gConstLangV;
void CreateConstLangV();
void FreeConstLangV();

// Gives a form and its controls the font of the current language.
void ApplyLanguageFont(QWidget* form);
// base with the family and point size of a language (an empty name or a size
// that is not a positive number keeps that part of base).
QFont LanguageFont(const QFont& base, const QString& name, const QString& sizeText);
