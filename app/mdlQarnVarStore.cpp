// The settings store of TQarnVar: the system settings, the connection diary,
// the per-model user settings and the start-up duties towards the command library.
#include "app/CommandsDll.h"
#include "app/UnsavedFile.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The host of the firmware-release service; the command library does the look-up.
const QString kServiceHost = QStringLiteral("update.lablyn.example");

// Values may come from the printer: one line, no control characters.
QString IniSafe(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) out += c;
    return out;
}

} // namespace

QString TQarnVar::BuiltInServiceUrl() {
    return "https://" + kServiceHost + "/portal/Zelto/getList";
}

bool TQarnVar::EnsureFile(const QString& path, bool userChoices) {
    if (QFileInfo::exists(path)) return true;
    // One made by someone else meanwhile stays as it is.
    QString why;
    if (CreateFileIfMissing(path, &why)) return true;
    // The program goes on with defaults; the user learns that nothing is kept.
    ReportUnsavedFile(path, why, userChoices);
    return false;
}

bool TQarnVar::WriteValue(const QString& path, const QString& section, const QString& key,
                          const QString& value, bool userChoices) {
    if (!EnsureFile(path, userChoices)) return false;
    QString why;
    if (IniFile::write(path, section, key, IniSafe(value), &why)) return true;
    ReportUnsavedFile(path, why, userChoices);
    return false;
}

void TQarnVar::LoadSysPm() {
    // The defaults hold also when the store cannot be had at all.
    LastSelPrtName.clear();
    ServiceUrl = BuiltInServiceUrl();
    CheckFwWhenRun = "0";
    CheckFwWhenSel = "0";
    if (!QFileInfo::exists(SysPmPath)) return;
    const QStringList keys = {SysPmKeyLastSelPrtName, SysPmKeyServiceUrl, SysPmKeyCheckWhenRun,
                              SysPmKeyCheckWhenSel};
    const QStringList defaults = {LastSelPrtName, ServiceUrl, CheckFwWhenRun, CheckFwWhenSel};
    IniFile ini(SysPmPath);
    // Names compare as the store is written: without regard to letter case, so
    // a "[sysPM]" store keeps its values. The missing keys go in with one save;
    // a store that has them all is not written at all.
    QList<QPair<QString, QString>> missing;
    for (int i = 0; i < keys.size(); ++i)
        if (!ini.keyExists(SysPmSection, keys[i])) missing.append({keys[i], defaults[i]});
    if (!missing.isEmpty() && !ini.writeStrings(SysPmSection, missing))
        ReportUnsavedFile(SysPmPath, ini.lastError(), true);
    ini.reload();
    // Keys the full disk kept out count with their defaults for this run.
    LastSelPrtName = ini.readString(SysPmSection, SysPmKeyLastSelPrtName, LastSelPrtName);
    CheckFwWhenRun = ini.readString(SysPmSection, SysPmKeyCheckWhenRun, CheckFwWhenRun);
    CheckFwWhenSel = ini.readString(SysPmSection, SysPmKeyCheckWhenSel, CheckFwWhenSel);
    // The stored address is never read back: a changed file cannot redirect the look-up.
}

void TQarnVar::ReadSysPmValue(const QString& section, const QString& key, QString& value) {
    value.clear();
    if (!EnsureFile(SysPmPath, true)) return;
    value = IniFile::read(SysPmPath, section, key);
}

bool TQarnVar::WriteSysPmValue(const QString& section, const QString& key, const QString& value) {
    return WriteValue(SysPmPath, section, key, value, true);
}

void TQarnVar::ReadPrtInfoStore(const QString& section, const QString& key, QString& value) {
    value.clear();
    EnsureFile(PrtInfoPath, false);
    const IniFile own(PrtInfoPath);
    if (own.keyExists(section, key)) {
        value = own.readString(section, key);
        return;
    }
    value = IniFile::read(ShippedPrtInfoPath, section, key);
}

bool TQarnVar::WritePrtInfoStore(const QString& section, const QString& key, const QString& value) {
    return WriteValue(PrtInfoPath, section, key, value, false);
}

bool TQarnVar::WritePrtInfoStore(const QString& section, const QList<QPair<QString, QString>>& pairs) {
    return WritePrtInfoStore({{section, pairs}});
}

bool TQarnVar::WritePrtInfoStore(const QList<IniFile::SectionPairs>& sections) {
    if (!EnsureFile(PrtInfoPath, false)) return false;
    QList<IniFile::SectionPairs> safe;
    for (const auto& [section, pairs] : sections) {
        safe.append({section, {}});
        for (const auto& [key, value] : pairs)
            safe.back().second.append({key, IniSafe(value)});
    }
    if (IniFile(PrtInfoPath).writeSections(safe)) return true;
    ReportUnsavedFile(PrtInfoPath,
                      QFileInfo(PrtInfoPath).isWritable() ? QString() : QStringLiteral("read-only"), false);
    return false;
}

// ---- per-model user settings ----

QString TQarnVar::SafeFolderName(const QString& model) {
    QString out;
    for (QChar c : model) {
        const ushort u = c.unicode();
        const bool bad = u < 0x20 || u == 0x7F || c == '/' || c == '\\';
        out += bad ? QChar('_') : c;
    }
    // "." and ".." (or any run of dots) would leave the folder.
    if (!out.isEmpty() && out.count('.') == out.size()) out.fill('_');
    return out;
}

QString TQarnVar::UserCfgKey(const QString& model, const QString& keyName) {
    return "(" + model.leftJustified(60, '_') + "){FTN999}" + " - (" + "frmSysPara" + ")" + " - " + keyName +
           "_CfgValue";
}

void TQarnVar::GetUserCfgFolder(QString& folder) const {
    folder.clear();
    const QString base = m_env.userDataFolder;
    // Without a user-data folder the files stand in the working folder.
    if (base.isEmpty() || !QFileInfo(base).isDir()) return;
    QString path = base + "UcByPrt" + kPathDelim;
    const QString name = SafeFolderName(m_prtModelName);
    if (!name.isEmpty()) path += name + kPathDelim;
    if (!QDir().mkpath(path)) {
        WriteDebugLog("User settings folder " + path + " cannot be created");
        return;
    }
    folder = path;
}

int TQarnVar::ReadUserCfg(const QString& keyName, const QString& settingName, QString& value) {
    value.clear();
    QString folder;
    GetUserCfgFolder(folder);
    const QString file = folder + "Uc__frmSysPara" + "__" + settingName + ".ini";
    if (!EnsureFile(file, true)) return 0;
    value = IniFile::read(file, "UserConfig", UserCfgKey(IniSafe(m_prtModelName), keyName));
    return 0;
}

int TQarnVar::WriteUserCfg(const QString& keyName, const QString& settingName, const QString& value) {
    QString folder;
    GetUserCfgFolder(folder);
    const QString file = folder + "Uc__frmSysPara" + "__" + settingName + ".ini";
    WriteValue(file, "UserConfig", UserCfgKey(IniSafe(m_prtModelName), keyName), value, true);
    return 0;
}

// ---- model list of the alternative main window ----

void TQarnVar::GetPrinterList(QStringList& list, QString& langList, QString& editionList) const {
    langList = GetLangText(gLangFileName, "Global", "_PrinterList");
    const TOemClass* profile = gGlobalVar ? gGlobalVar->OemProfile : nullptr;
    editionList = profile ? profile->OwnModelList : QString();
    const bool own = profile && TOemClass::On(profile->UseOwnModelList);
    list = (own ? editionList : langList).split(QLatin1Char(','));
}

// ---- the optional command library ----

void TQarnVar::RegisterIoCallbacks() {
    ::RegisterIoCallbacks();
}

void TQarnVar::QueryFirmwareVersion() {
    ::QueryFirmwareVersion();
}
