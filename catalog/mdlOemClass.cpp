/*
 * Implements the plain edition profile and the rules that turn profile fields into what is
 * displayed: offered models, version and window title. The rules read the fields at each call, so
 * a derived profile changes the outcome by setting fields in its constructor. Language names go
 * through one replaceable provider, which falls back to the language file, and the constructor
 * stores them as text.
 */
#include "catalog/mdlOemClass.h"

#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QDir>
#include <mutex>

namespace {

std::mutex gLangNamesMutex;
LangDisplayNameFn gLangNames;

QString displayNameKey(const QString& id) {
    static const QHash<QString, QString> keys = {{"2052", "Lang_Word_CN"}, {"1033", "Lang_Word_EN"},
                                                 {"1028", "Lang_Word_TW"}, {"1036", "Lang_Word_Fy"},
                                                 {"1034", "Lang_Word_ES"}, {"1049", "Lang_Word_RU"},
                                                 {"1041", "Lang_Word_JP"}, {"1046", "Lang_Word_PT"},
                                                 {"1042", "Lang_Word_HY"}, {"1045", "Lang_Word_Bl"}};
    // An id outside the map yields an empty key, which defaultDisplayName turns into an empty name
    // without reading a file.
    return keys.value(id);
}

QString defaultDisplayName(const QString& id) {
    const QString key = displayNameKey(id);
    if (key.isEmpty()) return {};
    const QString file = gLangFileName.isEmpty() ? QStringLiteral("UtilityLanguage.ini") : gLangFileName;
    // Before the main window sets the language folder, it is the program folder.
    if (gLangDir.isEmpty()) return IniFile::read(GetAppFolder() + file, "Global", key);
    return GetLangText(file, "Global", key);
}

} // namespace

void SetOemLangDisplayNames(LangDisplayNameFn fn) {
    std::lock_guard<std::mutex> g(gLangNamesMutex);
    gLangNames = std::move(fn);
}

QString OemLangDisplayName(const QString& langId) {
    LangDisplayNameFn fn;
    {
        std::lock_guard<std::mutex> g(gLangNamesMutex);
        fn = gLangNames;
    }
    // The provider runs outside the lock, so it may take its time or replace itself through
    // SetOemLangDisplayNames.
    return fn ? fn(langId) : defaultDisplayName(langId);
}

static QString joinNames(const QStringList& ids) {
    QStringList names;
    for (const QString& id : ids)
        names << OemLangDisplayName(id);
    // An unknown id still contributes an empty entry, so the position of each name matches the
    // position of its id.
    return names.join(',');
}

TOemClass::TOemClass() : PathDelim(kPathDelim), LogoFile(QStringLiteral("qarn.png")) {
    OwnLangNames = joinNames({"2052", "1028", "1033", "1034", "1045"});
    OwnLangIds = QStringLiteral("2052,1028,1033,1034");
}

TOemClass::~TOemClass() = default;

QString TOemClass::GetModelList() {
    return {};
}
void TOemClass::InitEdition() {}

void TOemClass::PrepareUserDataFolder() {
    QString folder = QDir::currentPath() + PathDelim + "Config";
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        WriteDebugLog("PrepareUserDataFolder: cannot create " + folder);
    folder += PathDelim + "OcUserData" + PathDelim;
    // mkdir creates one level and so relies on Config existing from the step above; if that step
    // failed, this one fails too and both are logged.
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        WriteDebugLog("PrepareUserDataFolder: cannot create " + folder);
    UserDataFolder = folder;
}

QStringList TOemClass::OfferedModels(const QString& indexPrinterList) const {
    // Own list used but not offered gives an empty result, not the index list. With both switches
    // at 1 and the own list "A,,B" the result is A and B, since empty parts are dropped.
    const QString own = On(OwnModelListOffered) ? OwnModelList : QString();
    const QString list = On(UseOwnModelList) ? own : indexPrinterList;
    return list.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString TOemClass::ShownVersion(const QString& indexVersion) const {
    return On(UseOwnVersion) ? VersionText : indexVersion;
}

QString TOemClass::JoinCaption(const QStringList& parts) {
    QStringList shown;
    // Blank parts are dropped before joining, so a missing version or suffix leaves no double
    // blank in the title.
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) shown << p.trimmed();
    return shown.join(QLatin1Char(' '));
}

QString TOemClass::MainCaption(const CaptionTexts& t) const {
    const QString version = ShownVersion(t.indexVersion);
    const auto join = &TOemClass::JoinCaption;
    QString title;
    if (CaptionStyle == 2) {
        title = join({t.caption, version, t.partComp});
    } else if (CaptionStyle == 1) {
        title = join({On(CaptionWordSwitch) ? t.word : t.caption, version,
                      CaptionSuffix.isEmpty() ? QString() : "(" + CaptionSuffix + ")"});
    } else {
        title = join({t.caption, version});
    }
    if (t.debugMode) title += " (" + ToolType + " " + OemCo + ")";
    return title;
}

OemBuildContext CurrentOemBuildContext(bool debugMode) {
    OemBuildContext ctx;
    ctx.debugMode = debugMode;
    ctx.realModeMarker = RealModeMarkerExists();
    return ctx;
}
