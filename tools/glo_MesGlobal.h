#pragma once
// The production-line test station's program-wide values: where its limits
// file lives, the keys of that file, and the station's texts of the current
// language.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

// Folders end with the separator. The limits file lives in the program's
// writable data folder; a file shipped beside the program is read while the
// user has none of their own.
struct TMesPaths {
    QString AppPath;          // the writable data folder
    QString ConfigPath;       // AppPath + "Config/"
    QString MesFilesPath;     // ConfigPath + "MesFiles/"
    QString ParamFile;        // MesFilesPath + "MesParamConfig.ini"
    QString ShippedParamFile; // the same file below the program folder
};
extern TMesPaths gMesPaths;

// The station's texts (message and item-name keys), read by the window.
extern QHash<QString, QString> gMesTexts;

// Builds the paths from the writable data folder (the per-user folder when
// the program has one, else the program folder) and makes the two folders.
// False when they could not be made.
bool InitMesPaths();
bool InitMesPaths(const QString& dataFolder, const QString& programFolder);

inline const QString kMesSection = QStringLiteral("MesParams");

struct MesLimitKey {
    const char* key;
    const char* def;
};
// The keys of the limits file in file order, with their defaults.
extern const std::array<MesLimitKey, 28> kMesLimitKeys;

// The keys of the station's message texts: 9 messages and the 32 item names.
const QStringList& MesMessageKeys();
// Fills gMesTexts from the current language: those 41 and the cancel line.
void LoadMesTexts();
