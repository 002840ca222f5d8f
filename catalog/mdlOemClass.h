#pragma once
// The edition profile: what the running edition looks like and offers.
#include <QString>

class TOemClass {
public:
    TOemClass();
    virtual ~TOemClass();

    virtual QString GetModelList();
    virtual void InitEdition();
    void PrepareUserDataFolder();

    QString ToolType;
    QString OemCo;
    QString PathDelim;
    QString UserDataFolder;
    int MainWindowSwitch = 0; // 1: the alternative main window replaces the full one
};

// The profile of an edition choice: an edition key of the table when the tool
// type is exactly "Zelto", else the plain profile. The caller owns it.
TOemClass* NewOemProfile(const QString& toolType, const QString& oemCo);
