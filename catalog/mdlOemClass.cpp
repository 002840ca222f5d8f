#include "catalog/mdlOemClass.h"

#include "app/mdlGlobal.h"

#include <QDir>

TOemClass::TOemClass() : PathDelim(kPathDelim) {}
TOemClass::~TOemClass() = default;

QString TOemClass::GetModelList() { return {}; }
void TOemClass::InitEdition() {}

void TOemClass::PrepareUserDataFolder() {
    QString folder = QDir::currentPath() + PathDelim + "Config";
    if (!QDir(folder).exists()) QDir().mkpath(folder);
    folder += PathDelim + "OcUserData" + PathDelim;
    if (!QDir(folder).exists()) QDir().mkdir(folder);
    UserDataFolder = folder;
}

TOemClass* NewOemProfile(const QString&, const QString&) {
    // The edition table comes with the catalogue; until then every choice is plain.
    return new TOemClass;
}
