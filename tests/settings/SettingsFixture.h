/*
 * Builds the settings data that tests pass to page readers and write plans without starting the
 * application. A case starts from FixtureContext, adds roles with Put and feature keys with Give,
 * and then calls FillMainPageLists if it needs value lists or captions. That call works on a
 * snapshot taken by FixtureValueContext, so roles, keys and the generation have to be set before
 * it. CaptionIn then looks up in the filled lists what a page should show.
 */
#pragma once
// A settings context of fixture models: feature keys and model lists are set
// by the case, everything else has the program's start values.
#include "app/ValueLists.h"
#include "catalog/mdlConst_PrtName.h"
#include "settings/SettingsContext.h"

#include <initializer_list>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// One name serves as model, display name and combo text, so a case that depends on their
// difference has to set them itself.
inline SettingsContext FixtureContext(const QString& model = QStringLiteral("M-1")) {
    SettingsContext c;
    c.model = c.displayName = c.displayCopy = c.comboText = model;
    c.generation = 2;
    // Short texts that keep their placeholders, so an expected message such as "DENSITY 0..15"
    // shows both which text was chosen and which figures went in.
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
               {"Lang_Word_ValueTakes", "TAKES %s %s..%s"},
               {"Lang_Word_NeedsWorkMode", "NEEDS %s %s"},
               {"Lang_All_00010014_11", "CHOOSE {0}"},
               {"Lang_All_00210128_15", "KEYNEEDED"},
               {"cmbAction4", "Cutter"}};
    return c;
}

// The model into the list of each role.
inline void Put(SettingsContext& c, std::initializer_list<const char*> roles, const QString& name = {}) {
    // Names are appended with a comma on both sides: M-1 and then M-2 give ",M-1,,M-2,". The first
    // use of a role creates its list. Without a name the context's own model goes in.
    for (const char* r : roles)
        c.lists[QString::fromLatin1(r)] += QStringLiteral(",%1,").arg(name.isEmpty() ? c.model : name);
}
inline void Give(SettingsContext& c, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        c.features.insert(QString::fromLatin1(k));
}

// Captions are their keys in angle brackets; label captions their names after "cap:".
inline ValueListContext FixtureValueContext(const SettingsContext& c) {
    ValueListContext v;
    v.model = v.displayName = c.model;
    v.generation = c.generation;
    v.numericSwitch = c.numericSwitch;
    v.factory = c.factory;
    v.langId = c.langId;
    // The lambdas below hold copies, so the result may outlive the context it came from, and a
    // later Put or Give does not reach it.
    const QSet<QString> features = c.features;
    const QHash<QString, QString> lists = c.lists;
    v.hasFtn = [features](const QString& k) { return features.contains(k); };
    v.inList = [lists](const QString& name, const QString& role) {
        return ModelInList(name, lists.value(role));
    };
    v.text = [](const QString& k) { return "<" + k + ">"; };
    return v;
}

// Fills the main page's value lists and print-mode arrays as the model application would.
inline void FillMainPageLists(SettingsContext& c) {
    const ValueListContext v = FixtureValueContext(c);
    using Id = TValueLists::Id;
    // Points into the context itself, so the fill functions write straight into c.values while v
    // stays as it was taken.
    auto l = [&](Id id) { return &c.values[size_t(id)]; };
    ValueLists::FillRibbonList(v, l(Id::Ribbon));
    ValueLists::FillZMediaPowerUpList(v, l(Id::ZMediaPowerUp));
    ValueLists::FillZHeadCloseList(v, l(Id::ZHeadClose));
    ValueLists::FillPaperSensorList(v, l(Id::PaperSensor), 2);
    ValueLists::FillSensorSelectList(v, l(Id::SensorSelect), 2);
    ValueLists::FillZPrintModeList(v, l(Id::ZPrintMode));
    ValueLists::FillProtocolList(v, l(Id::Protocol));
    // The last argument follows the generation: 2 for generation 1, otherwise 1. A generation
    // changed after this call leaves the wrong variant in the list.
    ValueLists::FillReprintAfterErrorList(v, l(Id::ReprintAfterError), c.generation == 1 ? 2 : 1);
    ValueLists::FillMileageSwitchList(v, l(Id::MileageSwitch));
    ValueLists::BuildBlTypeLists(v, c.printModeWords, c.printModeCaptions);
    // Replaces the "Cutter" that FixtureContext gave cmbAction4, so the expected text depends on
    // whether a case has called this function.
    for (const char* k : {"cmbAction3", "cmbAction4"})
        c.texts[k] = QStringLiteral("<%1>").arg(QLatin1String(k));
    // The captions turn up at the start of read failure messages, for example "cap:edtlbl_Codepage
    // read error".
    for (const char* label :
         {"lblRibbon", "lblZPrintMode", "lblMaximumLen", "lblZTearOff", "lblSensorSelect", "lblZMediaPowerUp",
          "lblZHeadClose", "lblProtocol", "Label14", "lblSpeed", "lblDensity", "lblPaperSensor",
          "lblReprintAfterError", "lblMilleageSwitch", "Label19", "edtlbl_Codepage"})
        c.captions[label] = QStringLiteral("cap:%1").arg(QLatin1String(label));
}

// The caption of a value in one of the context's lists.
inline QString CaptionIn(const SettingsContext& c, TValueLists::Id id, const QString& value) {
    QString caption;
    // Needed for the call but not passed on; the caller gets the caption alone.
    int found = 0;
    ValueLists::CaptionOfValue(value, c.valueList(id), caption, 0, found);
    return caption;
}
