#pragma once
// The edition profile: what the running edition looks like and offers.
// A switch means on only when it is 1 (the logo switch: whenever it is not 0).
#include <QString>
#include <QStringList>
#include <functional>

class TOemClass {
public:
    TOemClass();
    virtual ~TOemClass();
    TOemClass(const TOemClass&) = delete;
    TOemClass& operator=(const TOemClass&) = delete;

    // The edition's own model list; the plain profile has none.
    virtual QString GetModelList();
    // The plain profile does nothing; every edition also prepares its user-data folder.
    virtual void InitEdition();
    // Makes <working folder>/Config/OcUserData/ and stores it (ending in the
    // separator) as UserDataFolder. A failure is logged; the path is kept.
    void PrepareUserDataFolder();
    // The edition class name, for logs and tests ("TOemClass" for the plain one).
    virtual QString ClassName() const { return QStringLiteral("TOemClass"); }

    static bool On(int sw) { return sw == 1; }

    // Models offered by the model combo box; indexPrinterList is "_PrinterList"
    // of section "Global" of the language index file.
    QStringList OfferedModels(const QString& indexPrinterList) const;
    // The version shown: own version text or "_Version" of section "Global".
    QString ShownVersion(const QString& indexVersion) const;

    // Texts the window title is made of, read by the window that shows it.
    struct CaptionTexts {
        QString caption;      // language key "Caption"
        QString partComp;     // language text "Lang_CaptionPartComp"
        QString word;         // language text "Lang_All_00210171_12"
        QString indexVersion; // "_Version" of section "Global"
        bool debugMode = false;
    };
    // The parts that are there, one blank apart (a window title).
    static QString JoinCaption(const QStringList& parts);
    QString MainCaption(const CaptionTexts& texts) const;

    // Fields, in their order.
    QString ToolType;
    QString OemCo;
    QString PathDelim;
    QString UserDataFolder;
    int UseOwnModelList = 0;
    int OwnModelListOffered = 0;
    QString OwnModelList;
    int CheckModelList = 0;
    int CheckLanguageList = 0;
    int UseOwnLangNames = 0;
    QString OwnLangNames;
    int UseOwnLangIds = 0;
    QString OwnLangIds;
    int UseOwnSecondModelList = 0;
    QString OwnSecondModelList;
    int CaptionStyle = 0;
    int CaptionWordSwitch = 0;
    QString CaptionSuffix;
    int UseOwnVersion = 0;
    QString VersionText;
    int AboutPanelSwitch = 2;
    int AboutPanelVisible = 1;
    int LogoSwitch = 1;
    QString LogoFile;
    int ClearLogoOnFailure = 0;
    int CompanyIntroVisible = 1;
    int AboutButtonVisible = 1;
    int AboutNameSwitch = 2;
    QString AboutName;
    int AppTitleSwitch = 2;
    QString AppTitle;
    int RightsLineSwitch = 2;
    QString RightsLine;
    int WebLineSwitch = 2;
    QString WebLine;
    int MailLineSwitch = 2;
    QString MailLine;
    int PhoneLineSwitch = 2;
    QString PhoneLine;
    int SeventhAboutSwitch = 2;
    QString SeventhAbout;
    int MainWindowSwitch = 0; // 1: the alternative main window replaces the full one
};

// Display name of a language id ("2052") as the language object holds it.
// Until the language object provides its names, they are read from section
// "Global" of the language index file.
using LangDisplayNameFn = std::function<QString(const QString& langId)>;
void SetOemLangDisplayNames(LangDisplayNameFn fn); // nullptr restores the default
QString OemLangDisplayName(const QString& langId);

// What an edition constructor may look at besides the catalogue.
struct OemBuildContext {
    bool debugMode = false;
    bool realModeMarker = false; // the second debug marker: test models for two editions
};
// The program's debug mode as given, the marker as found now.
OemBuildContext CurrentOemBuildContext(bool debugMode);

// The profile of an edition choice: the first edition key equal to oemCo when
// the tool type is exactly "Zelto", else the plain profile. The caller owns it.
TOemClass* NewOemProfile(const QString& toolType, const QString& oemCo, const OemBuildContext& ctx);

// Every edition key, in the order of the choice.
QStringList OemEditionKeys();
