/*
 * Picks the language of the program, loads its texts into a table and hands them out by key
 * through the global object gConstLangV. The constructor works in a fixed order: command line,
 * index file name, folders, choice of language, text table, language names, then the language
 * library. CurrentLangId ties the steps together, since it is both the INI section to read and,
 * through ResolveLanguageFile, the choice of file. A choice the user saves goes to an index file
 * in the user folder, whose keys win over those in the application folder when the next object is
 * built. The functions at the end give a form and its controls the font named by the global font
 * settings.
 */
#include "app/mdlConstLangV.h"
#include "app/UnsavedFile.h"

#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "libs/lexomi/LexomiBinding.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>
#include <mutex>

int gLangComboIndex = -1;
// ApplyLanguageFont reads name and size at each call; while they are empty, a form keeps the
// family and size it has.
QString gLangFontName;
QString gLangFontSize;
QString gLangFontCharset;

// Owned by CreateConstLangV and FreeConstLangV. It is null before the first and after the second,
// so code that may run at such times has to test it.
TConstLangV* gConstLangV = nullptr;

namespace {
// The lower layers ask for texts of the language object through this look-up.
// It reads whichever object is current, so registering it once is enough.
void registerLangTextSource() {
    // Every constructor comes through here, also when the object is replaced; the flag lets just
    // the first one register the look-up.
    static std::once_flag once;
    std::call_once(once, [] {
        // With no current object the answer is an empty string. That covers the constructor as
        // well, because CreateConstLangV assigns the pointer after construction has finished.
        SetLangTextSource(
            [](const QString& key) -> QString { return gConstLangV ? gConstLangV->Text(key) : QString(); });
    });
}
} // namespace

// The id is the decimal Windows language id, used as INI section and as file suffix. LangNames is
// filled and searched by position in this table, so both must keep the same order. An empty switch
// means the language cannot be chosen on the command line.
const std::array<LanguageInfo, 10> kLanguages = {{
    {"2052", "-CN", "Lang_Word_CN"},
    {"1033", "-EN", "Lang_Word_EN"},
    {"1028", "-TW", "Lang_Word_TW"},
    {"1036", "", "Lang_Word_Fy"},
    {"1034", "-ES", "Lang_Word_ES"},
    {"1049", "-RU", "Lang_Word_RU"},
    {"1041", "-JP", "Lang_Word_JP"},
    {"1046", "-PT", "Lang_Word_PT"},
    {"1042", "-HY", "Lang_Word_HY"},
    {"1045", "-BL", "Lang_Word_Bl"},
}};

namespace {

// The index file holds the LanguageCollect section with the choice of language and the Global
// section with the language names. The file names of the single languages are built in
// ResolveLanguageFile and have to match this stem.
const QString kIndexFileName = QStringLiteral("UtilityLanguage.ini");
const QString kLibraryFile = QStringLiteral("PrtDll/Lexomi.so");

// In an id the low ten bits are the primary language and the bits above them the sub-language:
// 0x080A is language 0x0A, sub-language 2.
struct LocaleId {
    QLocale::Language language;
    QLocale::Territory territory;
    int id;
};

// Windows language ids of the locales the program can meet; the ten
// languages, every Spanish territory and the territories that fold into one
// of the ten, plus the nearest relatives that must stay apart from them.
const LocaleId kLocaleIds[] = {
    {QLocale::Chinese, QLocale::China, 0x0804},
    {QLocale::Chinese, QLocale::Taiwan, 0x0404},
    {QLocale::Chinese, QLocale::HongKong, 0x0C04},
    {QLocale::Chinese, QLocale::Macao, 0x1404},
    {QLocale::Chinese, QLocale::Singapore, 0x1004},
    {QLocale::English, QLocale::UnitedStates, 0x0409},
    {QLocale::English, QLocale::UnitedKingdom, 0x0809},
    {QLocale::English, QLocale::Australia, 0x0C09},
    {QLocale::English, QLocale::Canada, 0x1009},
    {QLocale::English, QLocale::NewZealand, 0x1409},
    {QLocale::English, QLocale::Ireland, 0x1809},
    {QLocale::English, QLocale::India, 0x4009},
    {QLocale::French, QLocale::France, 0x040C},
    {QLocale::French, QLocale::Belgium, 0x080C},
    {QLocale::French, QLocale::Canada, 0x0C0C},
    {QLocale::French, QLocale::Switzerland, 0x100C},
    {QLocale::French, QLocale::Luxembourg, 0x140C},
    {QLocale::Spanish, QLocale::Spain, 0x0C0A},
    {QLocale::Spanish, QLocale::Mexico, 0x080A},
    {QLocale::Spanish, QLocale::Guatemala, 0x100A},
    {QLocale::Spanish, QLocale::CostaRica, 0x140A},
    {QLocale::Spanish, QLocale::Panama, 0x180A},
    {QLocale::Spanish, QLocale::DominicanRepublic, 0x1C0A},
    {QLocale::Spanish, QLocale::Venezuela, 0x200A},
    {QLocale::Spanish, QLocale::Colombia, 0x240A},
    {QLocale::Spanish, QLocale::Peru, 0x280A},
    {QLocale::Spanish, QLocale::Argentina, 0x2C0A},
    {QLocale::Spanish, QLocale::Ecuador, 0x300A},
    {QLocale::Spanish, QLocale::Chile, 0x340A},
    {QLocale::Spanish, QLocale::Uruguay, 0x380A},
    {QLocale::Spanish, QLocale::Paraguay, 0x3C0A},
    {QLocale::Spanish, QLocale::Bolivia, 0x400A},
    {QLocale::Spanish, QLocale::ElSalvador, 0x440A},
    {QLocale::Spanish, QLocale::Honduras, 0x480A},
    {QLocale::Spanish, QLocale::Nicaragua, 0x4C0A},
    {QLocale::Spanish, QLocale::PuertoRico, 0x500A},
    {QLocale::Spanish, QLocale::UnitedStates, 0x540A},
    {QLocale::Spanish, QLocale::LatinAmerica, 0x580A},
    {QLocale::Spanish, QLocale::Cuba, 0x5C0A},
    {QLocale::Russian, QLocale::Russia, 0x0419},
    {QLocale::Russian, QLocale::Moldova, 0x0819},
    {QLocale::Japanese, QLocale::Japan, 0x0411},
    {QLocale::Portuguese, QLocale::Brazil, 0x0416},
    {QLocale::Portuguese, QLocale::Portugal, 0x0816},
    {QLocale::Korean, QLocale::SouthKorea, 0x0412},
    {QLocale::Polish, QLocale::Poland, 0x0415},
    {QLocale::German, QLocale::Germany, 0x0407},
    {QLocale::Italian, QLocale::Italy, 0x0410},
};

// The keys read from the language files.
const char* const kFileTextKeys[] = {
    "_MSG_Title_Message",
    "Lang_Word_BreakDown",
    "Lang_Word_Colon",
    "Lang_Word_Exclamation",
    "Lang_Word_Space",
    "_Err_OpenPort",
    "_MSG_Title_Error",
    "_MSG_Title_Warn",
    "Lang_Word_Success",
    "Lang_Word_fail",
    "Lang_Word_Open",
    "Lang_Word_Close",
    "Lang_Word_Set",
    "Lang_Word_Progress",
    "Lang_Word_Download",
    "Lang_Word_Timeout",
    "Lang_Word_multiconn",
    "Lang_Word_randomaddr",
    "Lang_Word_svcmask",
    "_OK",
    "_Cancel",
    "Lang_Word_AdvancedSettings",
    "Lang_Word_AdvancedS1",
    "Lang_Word_SetBTFunction",
    "Lang_Word_simple_pairing",
    "Lang_EnterOTAUpdate",
    "Lang_bt_ParaReseted",
    "Lang_bt_svcmask_IsNotValid",
    "Lang_CaptionPartComp",
    "cmbWorkMode1",
    "cmbWorkMode2",
    "cmbAction1",
    "cmbAction2",
    "cmbAction3",
    "cmbAction4",
    "cmbAction5",
    "btnT_Fonts",
    "lblSelectFont",
    "msgSSC",
    "FormDownloadFont_ErrIO",
    "msgSF",
    "SLang_msgDeleteCurFontTip",
    "SLang_msgDeleteAllFontTip",
    "Lang_Word_Waiting",
    "Lang_Word_WaitReadPrtBasicInfo",
    "Lang_Word_DownloadFile",
    "Lang_Word_ClosePortFail",
    "Lang_Word_WaitPrtReady",
    "Lang_Word_Read",
    "Lang_Word_PaperWidth",
    "Lang_ReadPaperWidthFail",
    "Lang_Word_PleaseInput1",
    "Lang_Word_PleaseInput2",
    "Lang_Word_PleaseSelect1",
    "Lang_Word_PleaseSelect2",
    "Lang_Word_MustNum1",
    "Lang_Word_MustNum2",
    "Lang_Word_NumRange1",
    "Lang_Word_NumRange2",
    "Lang_Word_NetSwitch1",
    "Lang_Word_NetSwitch2",
    "Lang_Word_WifiSwitch1",
    "Lang_Word_WifiSwitch2",
    "Lang_Word_Open2",
    "Lang_Word_Close2",
    "Lang_Word_Open3",
    "Lang_Word_Close3",
    "Lang_Word_NetOrWifiSwitchOn",
    "Lang_Word_MustPwd1",
    "Lang_Word_MustPwd2",
    "Lang_Word_NeededY",
    "Lang_Word_NeededN",
    "Lang_Word_SendSucc",
    "Lang_Word_2_SendSucc",
    "Lang_Word_BtPwd_IsNotValid",
    "Lang_Word_2_BtPwd_IsNotValid",
    "Lang_Word_BtPwd",
    "Lang_Word_Bt",
    "Lang_Word_Pwd",
    "Lang_Word_IsNotValid",
    "Lang_Word_LenNum",
    "Lang_Word_WifiPwdLenMin",
    "Lang_Word_WifiPwdLenMax",
    "Lang_Word_WifiPwd",
    "Lang_Word_LenMin",
    "Lang_Word_LenMax",
    "Lang_Word_FileNameLenMax",
    "Lang_Word_FileName",
    "Lang_Word_Len",
    "Lang_Word_LabelPrtSetTool",
    "Lang_Word_PrtSetTool",
    "Lang_Word_Label",
    "Lang_Word_Prt",
    "Lang_Word_Tool",
    "Lang_Word_Mobile",
    "Lang_Word_POS",
    "Lang_Word_MobilePrtSetTool",
    "Lang_Word_PosPrtSetTool",
    "Lang_Word_PrtUtilityTool",
    "Lang_Word_Version",
    "Lang_Word_AutoTempFileExistsD1",
    "Lang_Word_FileExistsD1",
    "Lang_Word_AutoTempFileExists1",
    "Lang_Word_FileExists1",
    "Lang_Word_NoRepeatDown1",
    "Lang_Word_AutoTempFileOpenSucc",
    "Lang_Word_AutoTempFileOpenFail",
    "Lang_Word_AutoTempFileCloseSucc",
    "Lang_Word_AutoTempFileCloseFail",
    "Lang_Word_IntelligentVar_11",
    "Lang_Word_IntelligentVar_21",
    "Lang_Word_IntelligentVar_22",
    "Lang_Zelto_00010001_11",
    "Lang_Zelto_00010002_11",
    "Lang_Zelto_00010003_11",
    "Lang_Zelto_00010004_11",
    "Lang_Zelto_00010005_11",
    "Lang_Zelto_00010006_11",
};

// The library-served numbered keys: "number[-last]:ending[-last],..." items.
const char* const kNumberedKeySpec =
    "00010001:11 00010002:11 00010003:11 00010004:11 00010005:11 00010006:11-16 00010007:11 00010008:11 "
    "00010009:11-12 00010010:11 00010011:11 00010012:11 00010013:11 00010014:11 00010015:11 00010018:11 "
    "00010019:11 00010020:11 00010021:11 00010022:11 00010023:11 00010024:11 00010025:11 "
    "00010026:11-16,21-24,31-33 00010027:11-12 00010028:11 00010029:11-13 00010031:11 00210001:11 "
    "00210002:11 00210003:11 00210004:11-12 00210005:11 00210006:11 00210007:11 00210055:11 00210056:11 "
    "00210057:11 00210058:11 00210067:11-12 00210068-00210079:11 00210080:11-12,31-36,51-56,71-76 "
    "00210081:11-14 00210082:11-27 00210086:11 00210087:11 00210088:11 00210089:11-29 00210090:11 "
    "00210091:11-19 00210092:11-14 00210093:11 00210094:11-17 00210095:11 00210096:11 00210097:11 "
    "00210098:11-12 00210099:11-14 00210100:11-13 00210101:11-12 00210102:11-15 00210103:11 "
    "00210104:11-12 00210105:11-13 00210106:11-13 00210107-00210119:11 00210120:11-15 "
    "00210121-00210125:11 00210126:11-12 00210127:11-14 00210128:11-15 00210129:11-24,51 00210130:11 "
    "00210131:11-15 00210132:11-13 00210133:11 00210134:11 00210135:11 00210136:11-13 00210137:11 "
    "00210138:11 00210139:11-12 00210140-00210166:11 00210167:14,71 00210168:11-12 00210169:11-13 "
    "00210170:11 00210171:11-13,16-17,20-21 00210172:11-14 00210173:11 00210174:11-12 00210178:11-14 "
    "00210179:12-13 00210180:11 00210181:11-19 00210184:11 00210185:11 00210186:11-13 00210187:11-13 "
    "00210188:11-19 00210189:11 00210190:11-16 00210191:11 00210193:12-14 00210194:11-12 "
    "00210197:11-20,51 00210198:11-12 00210200:11-14 00210201:11-13 00210202:11-15 00210207:16 "
    "00210208:16 00210209:11-14 00210210:11-12 00210211:11-13 00210212:11 00210213:11 00210214:11 "
    "00210215:11-14 00210216:11-20 00210217:11-12 00210218:11 00210219:11-15 00210220:11 00210221:11-12 "
    "00210222:11 00210223:11 00210224-00210227:11-12 00210228:11 00210229:11 00210230:11 00210231:11-12 "
    "00210232:11-13 00210233-00210236:11-12 00210237:11 00210238:11 00210239:12 00210240:11 00210241:11 "
    "00210242:11-13 00210243:11-12 00210244:11 00210245:11-12 00210246:11-12 00210247-00210252:11 "
    "00210253:11-20 00210254:11-14 00210255:11 00210256:11 00210257:11 00210258:15 00210262:11-13 "
    "00210263:11 00210264:11 00210265:11-12 00210266:11-14 00210269:11 00210270:11 00210271:11 "
    "00210272-00210274:11-13 00210275:11-12,51-53 00210276-00210279:11 00210280:11-12 "
    "00210281-00210294:11 00210295:11-12 00210296-00210300:11 00210301:11-13 00210302:11 00210303:11-12 "
    "00210304-00210310:11 00210311:11-14 00210312:11 00210313:11 00210325-00210345:11 00210346:11-12 "
    "00210347:11 00210348:11 00210349:11-13 00210350:11 00210351:11 00210352:11-13 00210353:11-17 "
    "00210354:11 00210355:11";

// Each item crosses a range of numbers with one or more ranges of endings.
// "00210224-00210227:11-12" gives four numbers with two endings, so eight keys from
// Lang_All_00210224_11 to Lang_All_00210227_12.
QStringList ExpandNumberedKeys() {
    QStringList keys;
    for (const QString& item : QString::fromLatin1(kNumberedKeySpec).split(' ', Qt::SkipEmptyParts)) {
        const QStringList halves = item.split(':');
        const QStringList numbers = halves[0].split('-');
        // An item without a dash falls back to its first number and becomes a range of one. toInt
        // reads base ten, so the leading zeros do no harm, and %08d puts them back when the key is
        // built.
        const int first = numbers[0].toInt(), last = numbers.value(1, numbers[0]).toInt();
        for (int n = first; n <= last; ++n)
            for (const QString& range : halves[1].split(',')) {
                // Commas separate the ranges of endings: "11-12,31-36,51-56,71-76" yields 2 + 6 +
                // 6 + 6 = 20 keys for its number.
                const QStringList ends = range.split('-');
                const int lo = ends[0].toInt(), hi = ends.value(1, ends[0]).toInt();
                for (int e = lo; e <= hi; ++e)
                    keys << QString::asprintf("Lang_All_%08d_%02d", n, e);
            }
    }
    return keys;
}

// Sub-languages from 21 up, such as 0x540A for the United States, fail the test and so are not
// folded into 1034.
bool IsSpanishId(int id) {
    // 0x040A, 0x080A, ... 0x500A: the primary language 0x0A with sub-languages 1 to 20.
    return (id & 0x3FF) == 0x0A && (id >> 10) >= 1 && (id >> 10) <= 20;
}

} // namespace

// An exact pair of language and territory wins. The script decides just for Chinese locales that
// the table does not list, so Hong Kong keeps its own id 0x0C04 here and is folded later by
// MapSystemLanguageId.
int LocaleToLanguageId(const QLocale& locale) {
    for (const LocaleId& l : kLocaleIds)
        if (l.language == locale.language() && l.territory == locale.territory()) return l.id;
    // A Chinese locale without a known territory: the script tells which.
    if (locale.language() == QLocale::Chinese)
        return locale.script() == QLocale::TraditionalHanScript ? 0x0404 : 0x0804;
    // The value -1 passes through MapSystemLanguageId unchanged and reaches PickLanguage as the
    // text "-1"; a candidate that is not in List gives way to the default language there.
    return -1;
}

// Folds regional ids into a language that has texts: 0x080A (Mexico) becomes 1034, 0x0816
// (Portugal) becomes 1046, Hong Kong and Macao become 1028. Other ids come back as they are, so
// 0x0809 (United Kingdom) stays 2057 and is not turned into 1033.
int MapSystemLanguageId(int id) {
    if (IsSpanishId(id)) return 1034;
    if (id == 0x0816) return 1046;
    if (id == 0x0C04 || id == 0x1404) return 1028;
    return id;
}

// The list is built at the first call and kept for the life of the program, so the returned
// reference stays valid.
const QStringList& TConstLangV::FileTextKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const char* key : kFileTextKeys)
            k << QString::fromLatin1(key);
        return k;
    }();
    return keys;
}

// These keys are kept apart from FileTextKeys because LoadTexts asks the library for them when it
// offers a read function.
const QStringList& TConstLangV::LibraryTextKeys() {
    static const QStringList keys = [] {
        QStringList k = {"FrameRfidTest_lblReadLength", "FrameRfidTest_lblRfidLength",
                         "FrameRfidTest_lblReadPower", "FrameRfidTest_lblWritePower",
                         "FrameRfidTest_lblPosOffset"};
        // Continues the series begun in kFileTextKeys, which holds the numbers 1 to 6: this adds
        // Lang_Zelto_00010007_11 to Lang_Zelto_00010012_11.
        for (int i = 7; i <= 12; ++i)
            k << QString::asprintf("Lang_Zelto_000100%02d_11", i);
        k << ExpandNumberedKeys();
        return k;
    }();
    return keys;
}

// Gathers the outside inputs in one place, so that the other constructor can be given different
// ones.
TConstLangV::Environment TConstLangV::CurrentEnvironment() {
    Environment env;
    env.args = gCommandLineArgs;
    const QLocale system = QLocale::system();
    env.systemLangId = LocaleToLanguageId(system);
    env.systemLangName = QLocale::languageToString(system.language()) + " (" +
                         QLocale::territoryToString(system.territory()) + ")";
    // Without gGlobalVar the mode and the application folder come from free functions, but the
    // user folder stays empty. The user's index file is then not read, and SaveLanguageChoice
    // fails.
    env.debugMode = gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
    env.appFolder = gGlobalVar ? gGlobalVar->AppFolder : GetAppFolder();
    if (gGlobalVar) env.userFolder = gGlobalVar->UserFolder;
    return env;
}

TConstLangV::TConstLangV() : TConstLangV(CurrentEnvironment()) {}

TConstLangV::TConstLangV(Environment env) : m_env(std::move(env)), m_lib(std::make_unique<LexomiBinding>()) {
    registerLangTextSource();
    // Has to come before ChooseLanguage, because PickLanguage starts from the switch found here.
    GetCommandLineLanguage();
    // ResolveLanguageFile compares file names with LangIniName, so the name must be set before the
    // first read.
    SetLanguageIniName();
    AppFolder = m_env.appFolder;
    // Paths are joined by plain concatenation from here on, so the folder must end with a slash.
    // An empty folder stays empty and leaves the paths relative instead of pointing at the root.
    if (!AppFolder.isEmpty() && !AppFolder.endsWith('/')) AppFolder += '/';
    LangFolder = AppFolder;
    // Settles CurrentLangId, which LoadTexts needs as the section and for the file name.
    ChooseLanguage();
    LoadTexts();
    // The section "Global" is no language id, so these reads go to the index file and not to the
    // file of the current language.
    for (size_t i = 0; i < kLanguages.size(); ++i)
        LangNames[i] = ReadText(LangIniName, "Global", QString::fromLatin1(kLanguages[i].nameKey));
    m_portWords = {"USB", "COM", "LPT", "ETH"};
    // The three library steps depend on each other: load it, initialise it, then tell it the
    // language and the file.
    LoadLangLibrary();
    CallLangInit();
    ApplyDllLanguage();
}

TConstLangV::~TConstLangV() {
    // Must run while the library is still loaded.
    CallLangUnInit();
    m_lib->unload(); // released by its handle, whether or not the file is still there
}

// An id that is not in kLanguages gives an empty string.
QString TConstLangV::DisplayName(const QString& id) const {
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (id == QLatin1String(kLanguages[i].id)) return LangNames[i];
    return {};
}

// Looks at the first argument alone and compares it exactly, including case: "-EN" selects 1033,
// "-en" selects nothing. The outcome is kept even when it is empty, so later calls return it
// without another search.
QString TConstLangV::GetCommandLineLanguage() {
    if (m_cmdLineDecided) return m_cmdLineLangId;
    m_cmdLineDecided = true;
    if (m_env.args.size() < 2) return m_cmdLineLangId;
    const QString& first = m_env.args[1];
    for (const LanguageInfo& l : kLanguages) {
        // The test for an empty switch keeps an empty first argument from selecting 1036, whose
        // switch is empty.
        if (*l.cmdSwitch && first == QLatin1String(l.cmdSwitch)) {
            m_cmdLineLangId = QString::fromLatin1(l.id);
            // PickLanguage takes its candidate from CurrentLangId when a switch was given, so both
            // members are set together.
            CurrentLangId = m_cmdLineLangId;
            break;
        }
    }
    return m_cmdLineLangId;
}

// Later steps override earlier ones: system language or switch, debug language, default when List
// lacks the candidate, FirstLanguageID, and last the saved choice. With a Mexican system the
// candidate is 1034, yet a stored SettingLanagueId of 1033 wins, and it would win over a command
// line switch too.
QString TConstLangV::PickLanguage(QString* name) const {
    const int mapped = MapSystemLanguageId(m_env.systemLangId);
    QString candidate = m_cmdLineLangId.isEmpty() ? QString::number(mapped) : CurrentLangId;
    if (m_env.debugMode) candidate = "1049";
    QString chosenName = m_env.systemLangName;
    auto collect = [this](const char* key) { return ReadCollectValue(QString::fromLatin1(key)); };
    // List is one string and this is a substring test, so its separators do not matter.
    if (!collect("List").contains(candidate)) {
        candidate = m_env.debugMode ? QStringLiteral("2052") : collect("DefaultLanguageID");
        chosenName = collect("DefaultLanguageName");
    }
    if (!collect("FirstLanguageID").isEmpty()) {
        candidate = collect("FirstLanguageID");
        chosenName = collect("FirstLanguageName");
    }
    // The spelling of these keys must stay the same as in SaveLanguageChoice, or a saved choice is
    // no longer found.
    if (!collect("SettingLanagueId").isEmpty()) {
        candidate = collect("SettingLanagueId");
        chosenName = collect("SettingLanagueName");
    }
    if (name) *name = chosenName;
    return candidate;
}

// The decision is made once per object. Later calls return the stored result and leave
// CurrentLangId alone, so they do not undo a SetLanguageId.
QString TConstLangV::ChooseLanguage(QString* name) {
    if (!m_chosen) {
        m_chosenId = PickLanguage(&m_chosenName);
        CurrentLangId = m_chosenId;
        m_chosen = true;
    }
    if (name) *name = m_chosenName;
    return m_chosenId;
}

// The flag makes a second call harmless: a name assigned in the meantime is kept.
void TConstLangV::SetLanguageIniName() {
    if (m_iniNameSet) return;
    LangIniName = kIndexFileName;
    m_iniNameSet = true;
}

// Changes which section and file later reads use. The loaded table keeps the former language until
// LoadTexts runs, and the library keeps it until ApplyDllLanguage runs.
void TConstLangV::SetLanguageId(const QString& id) {
    CurrentLangId = id;
}

// With LangFolder "/app/" and current language 1033, the index file with section "1033" becomes
// "/app/UtilityLanguage_1033.ini", while section "Global" stays in "/app/UtilityLanguage.ini".
QString TConstLangV::ResolveLanguageFile(const QString& file, const QString& section) const {
    // A file of the language folder by name or by its full path (the main window
    // gives the application-state object the full path of the index file).
    const QString name =
        !LangFolder.isEmpty() && file.startsWith(LangFolder) ? file.mid(LangFolder.size()) : file;
    // Requiring a known id keeps a stray value in CurrentLangId from forming the name of a
    // language file; such a read stays with the index file.
    if (name == LangIniName && section == CurrentLangId && IsKnownLanguageId(CurrentLangId))
        return LangFolder + "UtilityLanguage_" + CurrentLangId + ".ini";
    return LangFolder + name;
}

// An empty result means there is no user file, and both callers test for it. The folder is joined
// as it stands, so it has to end with a slash.
QString TConstLangV::UserIndexFile() const {
    return m_env.userFolder.isEmpty() ? QString() : m_env.userFolder + LangIniName;
}

// Each key is looked up separately, so the user file needs to hold just the keys it overrides. A
// key that is present but empty counts as well and hides the value of the application's index
// file.
QString TConstLangV::ReadCollectValue(const QString& key) const {
    const QString own = UserIndexFile();
    if (!own.isEmpty()) {
        const IniFile user(own);
        if (user.keyExists(QStringLiteral("LanguageCollect"), key))
            return user.readString(QStringLiteral("LanguageCollect"), key);
    }
    return ReadText(LangIniName, QStringLiteral("LanguageCollect"), key);
}

// Writes the choice to disk and nothing else: the running object keeps its language and its texts.
bool TConstLangV::SaveLanguageChoice(const QString& id, const QString& name) {
    const QString path = UserIndexFile();
    // Both keys under one save: a failed write keeps the old choice whole.
    IniFile ini(path);
    // The order matters: an empty path stops before a folder is created, and the folder must exist
    // before the file is written.
    const bool ok =
        !path.isEmpty() && QDir().mkpath(m_env.userFolder) &&
        ini.writeStrings("LanguageCollect", {{"SettingLanagueId", id}, {"SettingLanagueName", name}});
    if (!ok) ReportUnsavedFile(path.isEmpty() ? LangIniName : path, ini.lastError(), true);
    return ok;
}

void TConstLangV::LoadLangLibrary() {
    m_libPath = AppFolder + kLibraryFile;
    // A missing library is no error and leaves no log entry; a file that is there but fails to
    // load is logged, and the program goes on with the INI files.
    if (!QFileInfo(m_libPath).isFile()) return;
    if (!m_lib->load(m_libPath)) WriteDebugLog("language library not loaded: " + m_lib->error());
}

bool TConstLangV::LibraryLoaded() const {
    return m_lib->loaded();
}

void TConstLangV::CallLangInit() {
    m_lib->init();
}

void TConstLangV::CallLangUnInit() {
    m_lib->unInit();
}

void TConstLangV::SetLibraryLanguageId(const QString& id) {
    m_lib->setLanguageId(id);
}

void TConstLangV::SetLibraryFileName(const QString& path) {
    m_lib->setFileName(path);
}

// Needs to run again after a change of CurrentLangId, since the library holds its own id and file
// name. The file name is passed on just when the file exists.
void TConstLangV::ApplyDllLanguage() {
    if (!m_lib->loaded()) return;
    SetLibraryLanguageId(CurrentLangId);
    const QString file = ResolveLanguageFile(LangIniName, CurrentLangId);
    if (QFileInfo(file).isFile()) SetLibraryFileName(file);
}

// The section decides the file as well as the place in it, so the same file name can lead to two
// different files.
QString TConstLangV::ReadText(const QString& file, const QString& section, const QString& key) const {
    return IniFile::read(ResolveLanguageFile(file, section), section, key);
}

QString TConstLangV::ReadCurrentText(const QString& key) const {
    return ReadText(LangIniName, CurrentLangId, key);
}

// The file is read just when the library gives no answer; an empty text from the library is an
// answer and is returned.
QString TConstLangV::ReadLibraryText(const QString& file, const QString& section, const QString& key) const {
    if (auto text = m_lib->readIni(file, section, key)) return *text;
    return ReadText(file, section, key);
}

void TConstLangV::LoadMessageTitles() {
    m_texts.insert("_MSG_Title_Message", ReadCurrentText("_MSG_Title_Message"));
    m_texts.insert("_MSG_Title_Error", ReadCurrentText("_MSG_Title_Error"));
}

void TConstLangV::LoadTexts() {
    // A reload replaces the whole table: nothing of the former language stays.
    m_texts.clear();
    LoadMessageTitles();
    // One snapshot of the language's file for the whole table, not a file check per key.
    const IniFile current(ResolveLanguageFile(LangIniName, CurrentLangId));
    // The snapshot was opened for CurrentLangId, so the section has to be that same id.
    auto currentText = [&](const QString& key) { return current.readString(CurrentLangId, key); };
    for (const QString& key : FileTextKeys()) {
        QString text = currentText(key);
        // In these two texts the character '1' is a marker and is dropped: a stored "1 1" becomes
        // a single blank. The second one is also trimmed, so no blanks remain at its ends.
        if (key == QLatin1String("Lang_Word_Space"))
            text.remove('1');
        else if (key == QLatin1String("btnT_Fonts"))
            text = text.remove('1').trimmed();
        m_texts.insert(key, text);
    }
    // These two captions are the same in every language and do not come from the files.
    m_on = QStringLiteral("ON");
    m_off = QStringLiteral("OFF");
    // Asked once for the whole loop. With a read function each key goes to the library first and
    // falls back to the file; without one the snapshot serves these keys too.
    const bool fromLibrary = m_lib->hasReadIni();
    for (const QString& key : LibraryTextKeys())
        m_texts.insert(key,
                       fromLibrary ? ReadLibraryText(LangIniName, CurrentLangId, key) : currentText(key));
    // Comes from the file even when the table entry with the same key was served by the library.
    m_transferProgress = currentText(QStringLiteral("Lang_All_00210058_11"));
}

// The old object is destroyed first, so its library is shut down and released before the new
// object loads it again. Pointers to the old object are invalid after this call.
void CreateConstLangV() {
    FreeConstLangV();
    gConstLangV = new TConstLangV();
}

// The pointer is cleared before the delete, so a text look-up during destruction finds no object
// instead of one that is half gone. A call with no object does nothing.
void FreeConstLangV() {
    TConstLangV* p = gConstLangV;
    gConstLangV = nullptr;
    delete p;
}

namespace {

// A control keeps its own font when the form's font changes.
void PinFont(QWidget* w) {
    // Setting a font attribute, even to the value it already has, marks it in Qt as the widget's
    // own, and it is then no longer inherited from the parent. Family and size are pinned this
    // way; other attributes still follow the form.
    QFont own = w->font();
    own.setFamily(own.family());
    own.setPointSizeF(own.pointSizeF());
    w->setFont(own);
}

// The kinds of control that take the language's font.
bool TakesLanguageFont(QWidget* w) {
    // The label named lblUnit is turned down here and so gets its font pinned by
    // ApplyLanguageFont.
    if (auto* label = qobject_cast<QLabel*>(w)) return label->objectName() != QLatin1String("lblUnit");
    // QFrame is matched by its exact class name, because a cast would also accept the many widgets
    // derived from it.
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
           qobject_cast<QGroupBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTabWidget*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
           QLatin1String(w->metaObject()->className()) == QLatin1String("QFrame");
}

} // namespace

// The base font supplies whatever the settings do not: name "" with size " 12 " changes the size
// alone. A size of "10.5" is no integer, so the size of the base stays.
QFont LanguageFont(const QFont& base, const QString& name, const QString& sizeText) {
    bool sizeOk = false;
    const int size = sizeText.trimmed().toInt(&sizeOk);
    QFont f = base;
    if (!name.isEmpty()) f.setFamily(name);
    if (sizeOk && size > 0) f.setPointSize(size); // an empty or invalid size keeps the size
    return f;
}

// Works in three steps whose order matters: pin the controls that keep their font, change the
// form, then set those controls that still differ. If the form came first, the controls to be
// pinned would already have inherited its new font.
void ApplyLanguageFont(QWidget* form) {
    if (!form) return;
    // A control that shows the font already keeps inheriting it: every font change
    // costs an event down its subtree, and a combo box builds its popup list on one.
    auto apply = [](QWidget* w, bool always) {
        const QFont f = LanguageFont(w->font(), gLangFontName, gLangFontSize);
        if (always || f != w->font()) w->setFont(f);
    };
    // The form's controls are its named widgets; the inner parts of a control
    // (a combo box's edit, a tab bar) follow their control.
    QList<QWidget*> controls;
    // The search goes through the whole tree below the form, so controls inside group boxes and
    // tab pages are found too.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) controls << w;
    }
    QList<QWidget*> take;
    for (QWidget* w : controls) {
        if (TakesLanguageFont(w))
            take << w;
        else
            PinFont(w);
    }
    // The form gets the font even if it looks the same, so that the font is its own and is passed
    // down to the children.
    apply(form, true);
    for (QWidget* w : take)
        apply(w, false);
}
