#pragma once
// A settings context of fixture models: feature keys and model lists are set
// by the case, everything else has the program's start values.
#include "catalog/mdlConst_PrtName.h"
#include "settings/SettingsContext.h"

#include <initializer_list>

inline SettingsContext FixtureContext(const QString& model = QStringLiteral("M-1")) {
    SettingsContext c;
    c.model = c.displayName = c.displayCopy = c.comboText = model;
    c.generation = 2;
    c.texts = {{"_Err_ReadData", " read error"},
               {"Lang_MaxiMumLen_IsNotNum", "MAXLEN"},
               {"Lang_Density_Range", "DENSITY %d..%d"},
               {"Lang_PaperGap_SensorSTransmissive", "GAP-TRANS"},
               {"Lang_PaperBlackOrContinuous_SensorSReflective", "BLACK-REFL"},
               {"Lang_Word_BtPwd_IsNotValid", "PIN %d"},
               {"Lang_Word_NetOrWifiSwitchOn", "NET-WIFI"},
               {"Lang_Word_WifiPwdLenMin", "KEYMIN %d"},
               {"Lang_Word_WifiPwdLenMax", "KEYMAX %d"},
               {"Lang_Word_ValueInvalid", "INVALID %s"},
               {"Lang_All_00010014_11", "CHOOSE {0}"},
               {"Lang_All_00210128_15", "KEYNEEDED"},
               {"cmbAction4", "Cutter"}};
    return c;
}

// The model into the list of each role.
inline void Put(SettingsContext& c, std::initializer_list<const char*> roles, const QString& name = {}) {
    for (const char* r : roles)
        c.lists[QString::fromLatin1(r)] += QStringLiteral(",%1,").arg(name.isEmpty() ? c.model : name);
}
inline void Give(SettingsContext& c, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        c.features.insert(QString::fromLatin1(k));
}
