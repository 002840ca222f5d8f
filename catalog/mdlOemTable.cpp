// The edition table: one row per edition, one table-driven profile class.
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlOemClass.h"

#include <QHash>

namespace {

// Which language names get a remark in debug mode.
enum class Remarks {
    // Each value is a rule that languageNames applies per language id. Outside debug mode the
    // row's rule is replaced by None, so these choices affect debug runs only.
    None,
    RussianOnly,
    All,
    // Marks the same ids as All, then appends Japanese and French at the end of the names.
    AllPlusJpFr,
    AllButJpPlusJpFr,
    // The Japanese entry carries the Russian remark, and the other languages stay plain.
    JapaneseAsRussian,
    RussianPolish,
    SpanishRussian,
    // Ignores the row's ids and uses a fixed set of seven languages.
    Kelvor
};
// Whether the class answers GetModelList with its own list.
enum class ModelListAnswer { Base, Always, WhenOwnListUsed };

// Bit flags, so each value must stay a distinct power of two. A row combines them with |: NoCI |
// NoAboutButton | ClearLogo is 1 + 2 + 4 = 7.
enum : unsigned { NoCI = 1, NoAboutButton = 2, ClearLogo = 4, AltMain = 8 };

// Rows are filled by position, so a new field or a changed order here must be carried through
// every row of kEditions.
struct EditionRow {
    // Compared whole and case-sensitively with the edition choice, so "Zelto_QARN" does not match
    // "Zelto_QARN_Esmir".
    const char* key;
    // Also the lookup name for the edition's model lists in the catalogue. Zelto_Kelvor and
    // Zelto_OSTREL share one class name and therefore the same lists and the same ClassName
    // answer.
    const char* className;
    const char* langIds; // nullptr: ids come from "LanguageIDList" of the language file
    // 2 adds the partComp text to the title, 1 adds the bracketed suffix, and any other value
    // gives caption and version alone.
    int captionStyle;
    // Read by MainCaption in style 1 only, where it puts the word text in place of the caption;
    // the rows that set it all use that style.
    bool captionWord;
    const char* captionSuffix;
    const char* version;
    bool aboutShown;
    const char* logo;
    unsigned other;
    const char* aboutName;
    const char* appTitle;
    Remarks remarks;
    ModelListAnswer modelList;
};

// Shared id lists. Their order is the order of the names, so inserting an id in the middle shifts
// the later entries for every row that uses the constant.
constexpr const char* L6 = "2052,1028,1033,1034,1049,1041";
constexpr const char* L5 = "2052,1028,1033,1034,1049";
constexpr const char* PU = "Printer Utility";
constexpr const char* ZUL = "Zelto Utility For Label";
using R = Remarks;
using M = ModelListAnswer;

// In the order in which the choice compares the keys.
// clang-format off
const EditionRow kEditions[] = {
    {"Zelto_Zelto", "TZeltoZelto", L6, 0, false, "", "V1.0.0.74", true, "qarn.png", 0, ZUL, PU, R::All, M::Always},
    {"Zelto_ELKORA", "TZeltoElkora", L6, 0, false, "", "V1.0.0.0", true, "qarn.png", 0, "ELKORA Utility For Label", PU, R::AllButJpPlusJpFr, M::Always},
    {"Zelto_RAVELL", "TZeltoRavell", L5, 0, false, "", "V1.0.0.1", true, "qarn.png", 0, ZUL, PU, R::AllPlusJpFr, M::Always},
    {"Zelto_FactoryIsN_Zelto", "TZeltoFactoryIsNZelto", L5, 0, false, "", "V1.0.0.1", true, "qarn.png", 0, ZUL, PU, R::AllPlusJpFr, M::Always},
    {"Zelto_Hestor", "TZeltoHestor", "2052,1028,1033,1034,1049,1045,1046", 1, false, "", "V1.0.0.32", true, "qarn.png", 0, "QARN Utility Fsor Label", PU, R::RussianPolish, M::Base},
    {"Zelto_Grevil", "TZeltoGrevil", L6, 0, false, "", "V1.0.0.0", true, "qarn.png", 0, "Grevil Utility For Label", PU, R::AllButJpPlusJpFr, M::Base},
    {"Zelto_ULVARA", "TZeltoUlvara", "2052,1033,1049", 1, false, "", "V1.0.0.5", true, "qarn.png", NoCI | NoAboutButton, "ULVARA Utility For Label", "ULVARA Utility", R::RussianOnly, M::Base},
    {"Zelto_KASTOR", "TZeltoKastor", "2052,1033,1049", 1, false, "", "V1.0.0.5", false, "qarn.png", 0, "KASTOR Utility For Label", "KASTOR Utility", R::RussianOnly, M::Base},
    {"Zelto_QARN", "TZeltoQarn", L5, 0, false, "", "V1.0.0.5", false, "qarn.png", 0, "QARN Utility For Label", PU, R::RussianOnly, M::Base},
    {"Zelto_QARN_Esmir", "TZeltoQarn_Esmir", L5, 0, false, "", "V1.0.0.2", false, "qarn.png", 0, "QARN Utility For Label", PU, R::RussianOnly, M::Base},
    {"Zelto_lorvan", "TZeltoLorvan", L5, 1, false, "Lorvan", "V1.0.0.3", false, "qarn.png", 0, "QARN Utility For Label", PU, R::SpanishRussian, M::Base},
    {"Zelto_PROJECT", "TZeltoProject01", L5, 2, false, "", "V1.0.0.0", true, "qarn.png", 0, ZUL, PU, R::All, M::WhenOwnListUsed},
    {"Zelto_MIRVEL", "TZeltoMirvel", L5, 1, false, "MIRVEL INDUSTRIAL", "V1.0.0.3", false, "LGPic.png", NoCI | NoAboutButton | ClearLogo, ZUL, PU, R::All, M::Always},
    {"Zelto_Kelvor", "TZeltoKelvor", nullptr, 1, false, "KELVOR", "V1.0.0.1", false, "qarn.png", AltMain, "Zelto Utility", PU, R::Kelvor, M::Always},
    {"Zelto_OSTREL", "TZeltoKelvor", nullptr, 1, false, "KELVOR", "V1.0.0.1", false, "qarn.png", AltMain, "Zelto Utility", PU, R::Kelvor, M::Always},
    {"Zelto_Jastin", "TZeltoJastin", L5, 1, false, "Jastin", "V1.0.0.1", false, "qarn.png", 0, ZUL, PU, R::All, M::Always},
    {"Zelto_ILVANE", "TZeltoIlvane", L5, 1, false, "ILVANE", "V1.0.0.8", true, "LGPic.png", NoCI | NoAboutButton, ZUL, PU, R::AllPlusJpFr, M::Always},
    {"Zelto_Falkor", "TZeltoFalkor", L5, 1, false, "FALKOR", "V1.0.0.6", false, "LGPic.png", 0, "FALKOR Utility For Label", PU, R::AllPlusJpFr, M::Always},
    {"Zelto_Pavrin", "TZeltoPavrin", L5, 1, false, "Pavrin", "V1.0.0.1", false, "ImagePic.png", 0, "Pavrin Utility For Label", PU, R::AllPlusJpFr, M::Always},
    {"Zelto_DELVAR_Neutral", "TZeltoDelvarNeutral", L5, 1, true, "", "V1.0.0.5", false, "ImagePic.png", 0, PU, PU, R::AllPlusJpFr, M::Always},
    {"Zelto_CORSAN", "TZeltoCorsan", L5, 1, true, "CORSAN", "V1.0.0.4", false, "ImagePic.png", 0, PU, PU, R::AllPlusJpFr, M::Always},
    {"Zelto_JORVEL", "TZeltoJorvel", L6, 0, false, "", "V1.0.0.3", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_ISKARA", "TZeltoIskara", L6, 0, false, "", "V1.0.0.0", true, "LGPic.png", NoCI | NoAboutButton, "ISKARA Utility", "ISKARA Utility", R::None, M::Base},
    {"Zelto_HALVIK", "TZeltoHalvik", L6, 0, false, "", "V1.0.0.0", false, "LGPic.png", NoCI | NoAboutButton, "HALVIK Utility", "HALVIK Utility", R::None, M::Base},
    {"Zelto_GORSEL", "TZeltoGorsel", L6, 0, false, "", "V1.0.0.0", true, "LGPic.png", NoCI | NoAboutButton, "GORSEL Utility", "GORSEL Utility", R::None, M::Base},
    {"Zelto_QUESSOR", "TZeltoQuessor", L6, 0, false, "", "V1.0.0.2", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_BOSTIQ", "TZeltoBostiq", L6, 0, false, "", "V1.0.0.0", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_Neutral_OfPrinter", "TZeltoNeutralPrinter", L5, 1, true, "", "V1.0.0.0", false, "ImagePic.png", 0, PU, PU, R::AllPlusJpFr, M::Always},
    {"Zelto_BELVAR", "TZeltoBelvar", L5, 0, false, "", "V1.0.0.0", false, "qarn.png", 0, PU, PU, R::RussianOnly, M::Base},
    {"Zelto_ALBRIN", "TZeltoAlbrin", L5, 0, false, "", "V1.0.0.1", false, "qarn.png", 0, PU, PU, R::RussianOnly, M::Base},
    {"Zelto_ZORAVA", "TZeltoZorava", L5, 0, false, "", "V1.0.0.0", false, "qarn.png", 0, PU, "Utility Tool for ZORAVA", R::RussianOnly, M::Base},
    {"Zelto_YSELIN", "TZeltoYselin", L6, 0, false, "", "V1.0.0.3", true, "LGPic.png", NoCI | NoAboutButton, PU, "Utility Tool for YSELIN", R::JapaneseAsRussian, M::Base},
    {"Zelto_XARVO", "TZeltoXarvo", "1046,1033", 0, false, "", "V1.0.0.22", false, "qarn.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_WENDAL", "TZeltoWendal", "2052,1033", 0, false, "", "V1.0.0.4", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_CARVEL", "TZeltoCarvel", "2052,1033", 0, false, "", "V1.0.0.0", false, "LGPic.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_CARVELS", "TZeltoCarvelS", "2052,1033", 0, false, "", "V1.0.0.0", false, "LGPic.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_Common", "TZeltoCommon", "2052,1033", 0, false, "", "V1.0.0.2", false, "LGPic.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_ORVANE", "TZeltoOrvane", "2052,1033", 0, false, "", "V1.0.0.4", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_ORVANES", "TZeltoOrvaneS", "2052,1033,1049", 0, false, "", "V1.0.0.4", true, "LGPic.png", NoCI, PU, PU, R::None, M::Base},
    {"Zelto_NOLSEN", "TZeltoNolsen", "2052,1046,1033", 0, false, "", "V1.0.0.1", false, "LGPic.png", 0, "NOLSEN Utility", "NOLSEN Utility", R::None, M::Base},
    {"Zelto_Lumira", "TZeltoLumira", "2052,1033", 0, false, "", "V1.0.0.0", true, "qarn.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_MARVIK", "TZeltoMarvik", "2052,1042,1033", 0, false, "", "V1.0.0.0", true, "LGPic.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_PELKOR", "TZeltoPelkor", "2052,1033", 0, false, "", "V1.0.0.2", false, "LGPic.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_QUORIN", "TZeltoQuorin", "2052,1033,1028,1049", 0, false, "", "V1.0.0.3", false, "LGPic.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_WENDALS", "TZeltoWendalS", "2052,1033", 0, false, "", "V1.0.0.3", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_TARNEL", "TZeltoTarnel", "2052,1033,1049", 0, false, "", "V1.0.0.1", false, "LGPic.png", 0, PU, PU, R::None, M::Base},
    {"Zelto_SORVIK", "TZeltoSorvik", L6, 0, false, "", "V1.0.0.2", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_DUNMAR", "TZeltoDunmar", L6, 0, false, "", "V1.0.0.0", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_AMBREL", "TZeltoAmbrel", L6, 0, false, "", "V1.0.0.0", true, "LGPic.png", NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_FENWYN", "TZeltoFenwyn", "2052,1033,1034,1036,1045", 0, false, "", "V1.0.0.0", true, "LGPic.png", NoCI | NoAboutButton, PU, PU, R::None, M::Base},
    {"Zelto_Vestin", "TZeltoVestin", "2052,1033", 0, false, "", "V1.0.0.1", true, "LGPic.png", 0, PU, PU, R::None, M::Base},
};
// clang-format on

QString remarkOf(const QString& id) {
    static const QHash<QString, QString> remarks = {
        {"2052", QString::fromUtf8("(备注:简体中文)")}, {"1028", QString::fromUtf8("(备注:繁体中文)")},
        {"1033", QString::fromUtf8("(备注:English)")},  {"1034", QString::fromUtf8("(备注:西班牙语)")},
        {"1049", QString::fromUtf8("(备注:俄语)")},     {"1041", QString::fromUtf8("(备注:日语)")},
        {"1036", QString::fromUtf8("(备注:法语)")},     {"1045", QString::fromUtf8("(备注:波兰语)")}};
    // An id without a remark, such as 1046 or 1042, gives an empty string, so withRemark then
    // returns the bare display name.
    return remarks.value(id);
}

QString withRemark(const QString& id) {
    return OemLangDisplayName(id) + remarkOf(id);
}

// The language names of an edition, in combo box order.
QString languageNames(const EditionRow& row, bool debugMode) {
    // A row without ids gets these four for its names. The constructor leaves UseOwnLangIds at 0
    // for such a row, so the names are its own while the ids are not.
    const QStringList ids = row.langIds ? QString::fromLatin1(row.langIds).split(',')
                                        : QStringList{"2052", "1028", "1033", "1034"};
    QStringList names;
    Remarks r = debugMode ? row.remarks : Remarks::None;
    // Handled before the loop because its seven names do not follow the row's ids. Outside debug
    // mode r is None, so a Kelvor row falls through and gets the four plain names.
    if (r == Remarks::Kelvor) {
        for (const char* id : {"2052", "1028", "1033", "1034", "1041", "1036", "1049"})
            names << withRemark(id);
        return names.join(',');
    }
    // One name is added per id, in id order, so the nth name belongs to the nth id; only the extra
    // debug names further down have no id.
    for (const QString& id : ids) {
        bool remark = false;
        switch (r) {
        case Remarks::RussianOnly:
            remark = id == "1049";
            break;
        // Both rules treat the listed ids alike; they differ after the loop, where AllPlusJpFr
        // adds two names. With the five ids of L5 that makes 7 names against 5 ids.
        case Remarks::All:
        case Remarks::AllPlusJpFr:
            remark = true;
            break;
        // Japanese stays plain at its own position and appears again with its remark at the end.
        // The six ids of L6 thus give 8 names.
        case Remarks::AllButJpPlusJpFr:
            remark = id != "1041";
            break;
        case Remarks::RussianPolish:
            remark = id == "1049" || id == "1045";
            break;
        case Remarks::SpanishRussian:
            remark = id == "1034" || id == "1049";
            break;
        // None and JapaneseAsRussian come here and leave remark false; the latter gets its one
        // special entry just below.
        default:
            break;
        }
        if (r == Remarks::JapaneseAsRussian && id == "1041")
            names << OemLangDisplayName(id) + remarkOf("1049");
        else
            names << (remark ? withRemark(id) : OemLangDisplayName(id));
    }
    // Names without an id, for trying languages the edition does not list.
    if (r == Remarks::AllPlusJpFr || r == Remarks::AllButJpPlusJpFr)
        names << withRemark("1041") << withRemark("1036");
    return names.join(',');
}

// Adds a comma only between two non-empty lists, so "A" and "B,C" give "A,B,C" and an empty side
// leaves no stray comma. Duplicates are kept.
QString appendModels(const QString& list, const QString& more) {
    if (more.isEmpty()) return list;
    return list.isEmpty() ? more : list + "," + more;
}

// One class serves every edition: the row supplies the differences, and the constructor copies
// most of them into the base fields. GetModelList and ClassName go back to the row at each call.
class TOemEdition : public TOemClass {
public:
    // The base constructor has already filled in the plain profile, so a field not assigned here
    // keeps its plain value.
    TOemEdition(const EditionRow& row, const OemBuildContext& ctx) : m_row(row) {
        const ModelCatalog& cat = ModelCatalog::instance();
        const QString cls = QString::fromLatin1(row.className);
        UseOwnModelList = 1;
        OwnModelListOffered = 1;
        // The model list grows in a fixed order: own models, debug extras, then marker extras. The
        // last two conditions are independent, so the marker adds its models even when debug mode
        // is off.
        OwnModelList = cat.editionModels(cls, "own");
        if (ctx.debugMode) OwnModelList = appendModels(OwnModelList, cat.editionModels(cls, "debugextra"));
        if (ctx.realModeMarker)
            OwnModelList = appendModels(OwnModelList, cat.editionModels(cls, "realextra"));
        CheckModelList = 0;
        CheckLanguageList = 0;
        UseOwnLangNames = 1;
        // Names are resolved now and stored as text. A provider installed through
        // SetOemLangDisplayNames after construction does not change them.
        OwnLangNames = languageNames(row, ctx.debugMode);
        if (row.langIds) {
            UseOwnLangIds = 1;
            OwnLangIds = QString::fromLatin1(row.langIds);
        }
        UseOwnSecondModelList = 1;
        OwnSecondModelList = cat.editionModels(cls, "second");
        CaptionStyle = row.captionStyle;
        CaptionWordSwitch = row.captionWord ? 1 : 0;
        CaptionSuffix = QString::fromUtf8(row.captionSuffix);
        UseOwnVersion = 1;
        VersionText = QString::fromLatin1(row.version);
        // The switch fields start at 2 in the base class, which On reads as off; 1 is the value
        // that turns them on.
        AboutPanelSwitch = 1;
        AboutPanelVisible = row.aboutShown ? 1 : 0;
        LogoFile = QString::fromLatin1(row.logo);
        // The flags only move a field away from its base value. A row with 0 keeps the company
        // intro and the about button visible, the failed logo uncleared and the full main window.
        if (row.other & ClearLogo) ClearLogoOnFailure = 1;
        if (row.other & NoCI) CompanyIntroVisible = 0;
        if (row.other & NoAboutButton) AboutButtonVisible = 0;
        if (row.other & AltMain) MainWindowSwitch = 1;
        AboutNameSwitch = 1;
        AboutName = QString::fromUtf8(row.aboutName);
        AppTitleSwitch = 1;
        AppTitle = QString::fromUtf8(row.appTitle);
    }

    // Answers separately from OfferedModels: a Base edition returns an empty list here although
    // OwnModelList is filled and still reaches the model combo box.
    QString GetModelList() override {
        switch (m_row.modelList) {
        case ModelListAnswer::Always:
            return OwnModelList;
        // The constructor sets UseOwnModelList to 1, so this equals Always until someone changes
        // that public field.
        case ModelListAnswer::WhenOwnListUsed:
            return On(UseOwnModelList) ? OwnModelList : QString();
        default:
            return TOemClass::GetModelList();
        }
    }

    // Folder creation waits for this call rather than running in the constructor, so
    // UserDataFolder is empty until InitEdition has run. The folder is based on the working
    // directory at that moment.
    void InitEdition() override {
        TOemClass::InitEdition();
        PrepareUserDataFolder();
    }

    QString ClassName() const override { return QString::fromLatin1(m_row.className); }

private:
    // A reference, not a copy, so the row must outlive the profile. The rows of kEditions do, as
    // they have static storage; a temporary row would leave it dangling.
    const EditionRow& m_row;
};

} // namespace

// Follows table order, so reordering kEditions also reorders the result.
QStringList OemEditionKeys() {
    QStringList keys;
    for (const EditionRow& row : kEditions)
        keys << QString::fromLatin1(row.key);
    return keys;
}

TOemClass* NewOemProfile(const QString& toolType, const QString& oemCo, const OemBuildContext& ctx) {
    // Any other tool type skips the table, even when oemCo matches a key. The first equal key
    // wins, so a second row with the same key would never be chosen.
    if (toolType == QLatin1String("Zelto"))
        for (const EditionRow& row : kEditions)
            if (oemCo == QLatin1String(row.key)) return new TOemEdition(row, ctx);
    // Reached for a foreign tool type and for an unknown key alike, so the result is never null.
    // The caller deletes it through the base pointer, which the virtual destructor allows.
    return new TOemClass;
}
