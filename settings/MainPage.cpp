#include "settings/MainPage.h"

#include "app/ValueLists.h"
#include "catalog/mdlFtnTable.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "settings/FieldProtocol.h"
#include "settings/PageContract.h"
#include "settings/SettingsContext.h"
#include "settings/SpeedRules.h"
#include "settings/ValueChecks.h"

#include <algorithm>

namespace {

using Id = TValueLists::Id;

// Reads of one field on the open port; false when nothing usable came. (The
// count of the text query is that of its last read, so the answer decides.)
bool readText(const char* word, QString& answer) {
    int count = 0;
    GetValLogged(CmdWord(word), answer, count);
    return !answer.isEmpty();
}

bool readByte(uint16_t id, uint8_t access, int& value) {
    uint8_t ok = 0, b = 0;
    GetKeyByte(kvtByte, ok, access, id, b, false);
    value = b;
    return ok == 1;
}

bool readSignedWord(uint16_t id, uint8_t access, int& value) {
    uint8_t ok = 0;
    uint16_t w = 0;
    GetKeyWord(kvtWord, ok, access, id, w, false);
    value = int16_t(w);
    return ok == 1;
}

// The caption of a value in a list, when the list holds it.
std::optional<QString> captionOf(const SettingsContext& c, Id list, const QString& value, int mode = 0) {
    QString caption;
    int found = 0;
    ValueLists::CaptionOfValue(value, c.valueList(list), caption, mode, found);
    if (!found) return std::nullopt;
    return caption;
}

QString valueOf(const SettingsContext& c, Id list, const QString& caption, bool& found) {
    QString value;
    int f = 0;
    ValueLists::ValueOfCaption(caption, c.valueList(list), value, f);
    found = f != 0;
    return value;
}

// The items of the buzzer-volume combo (off, low, medium, high).
constexpr int kBuzzerVolumes = 4;

bool isNumber(const QString& text, int& n) {
    long long v = 0;
    if (!ParseInteger(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    n = int(v);
    return true;
}

} // namespace

void GetReprintAfterErrorStyle(const SettingsContext& c, bool& supported, bool& writable) {
    if (c.has(QString::fromLatin1(FTNNo_ReprintAfterError_SupportStyle__02_IsN))) {
        supported = writable = false;
    } else if (c.has(QString::fromLatin1(FTNNo_ReprintAfterError_SupportStyle__01_IsY))) {
        supported = writable = true;
    } else {
        supported = false;
    }
}

QString PrinterToUiLanguageName(const SettingsContext& c, const QString& name) {
    for (size_t i = 0; i < c.printerLanguageNames.size(); ++i)
        if (c.printerLanguageNames[i].compare(name, Qt::CaseInsensitive) == 0) return c.uiLanguageNames[i];
    return name;
}

QString UiToPrinterLanguageName(const SettingsContext& c, const QString& name) {
    for (size_t i = 0; i < c.uiLanguageNames.size(); ++i)
        if (c.uiLanguageNames[i].compare(name, Qt::CaseInsensitive) == 0) return c.printerLanguageNames[i];
    return name;
}

// ---------------------------------------------------------------- reading

MainPageValues ReadMainPageValues(const SettingsContext& c, ReadTally& t) {
    MainPageValues v;
    const bool key = FieldProtocol(c, MainPageRule()) == Wire::Key;
    const bool second = c.in(SpRole::SecondKeyLayout);
    const uint8_t access = c.access;
    auto fail = [&](const char* label) {
        t.failed(c.caption(QString::fromLatin1(label)));
        v.result = 0;
    };
    // An answer that is none of the field's values: named, and nothing of it shown.
    auto unknown = [&](const char* label) {
        t.unknown(c.caption(QString::fromLatin1(label)));
        v.result = 0;
    };
    // A list value shown by its caption, or named as unknown.
    auto listCaption = [&](std::optional<QString>& out, Id list, const QString& value, const char* label,
                           int mode = 0) {
        out = captionOf(c, list, value, mode);
        if (!out) unknown(label);
    };
    // One field read as a list value: by key the byte as a decimal number, else the word.
    auto listField = [&](uint16_t id, const char* word, QString& value) {
        int n = 0;
        if (key) {
            if (!readByte(id, access, n)) return false;
            value = QString::number(n);
            return true;
        }
        return readText(word, value);
    };
    // A number field: a signed word by key, else the text answer as a number;
    // an answer that is no number is named as unknown.
    auto numberField = [&](uint16_t id, const char* word, bool wordWide, int& n, const char* label) {
        if (key) {
            if (wordWide ? readSignedWord(id, access, n) : readByte(id, access, n)) return true;
            fail(label);
            return false;
        }
        QString answer;
        if (!readText(word, answer)) {
            fail(label);
            return false;
        }
        if (isNumber(answer, n)) return true;
        unknown(label);
        return false;
    };
    const UnitRule unit = UnitRule::of(c);

    // Ribbon.
    if (t.aborted()) return v;
    t.attempt();
    {
        QString word;
        int n = 0;
        bool ok = key ? readByte(ParamIds::Ribbon, access, n) : readText("sw_ribbon", word);
        if (key) word = n == 0 ? QStringLiteral("off") : QStringLiteral("on");
        if (!ok)
            fail("lblRibbon");
        else if (word.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            v.ribbonIndex = 1;
        else if (word.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
            v.ribbonIndex = 0;
        else
            unknown("lblRibbon");
    }

    // Print mode.
    if (t.aborted()) return v;
    t.attempt();
    if (!key) {
        QString answer;
        if (!readText("print_mode", answer)) {
            fail("lblZPrintMode");
        } else {
            int type = 0;
            if (c.in(SpRole::TextCutterType) && answer == QLatin1String("cutter") &&
                readByte(ParamIds::CutterType, access, type))
                v.cutterTypeIndex = type;
            QString caption;
            ValueLists::LookupParallel(answer, c.printModeWords, c.printModeCaptions, caption);
            if (!caption.isEmpty())
                v.printModeCaption = caption;
            else
                unknown("lblZPrintMode");
        }
    } else {
        QString value;
        bool ok = true;
        int m = 0;
        if (c.in(SpRole::FirstCutterTypeKey) || c.in(SpRole::SecondCutterTypeKey)) {
            ok = readByte(ParamIds::PrintMode, access, m);
            if (ok) {
                value = QString::number(m);
                v.cutterTypeIndex = 0;
                int sub = 0;
                if (m == 1 && (ok = readByte(ParamIds::PrintMode2, access, sub))) {
                    if (sub == 1) {
                        value = QStringLiteral("5");
                    } else if (sub == 2) {
                        value = QStringLiteral("10");
                        int type = 0;
                        v.cutterTypeIndex = readByte(ParamIds::CutterType, access, type) ? type : -1;
                        v.retreatToFirst = true;
                    }
                }
            }
        } else if (second) {
            int a = 0, b = 0;
            ok = readByte(ParamIds::PrintModeKey2A, access, a) &&
                 readByte(ParamIds::PrintModeKey2B, access, b);
            if (ok) {
                if (a == 1) {
                    int five = 0;
                    ok = readByte(ParamIds::PrintModeKey2C, access, five);
                    value = five == 1 ? QStringLiteral("5") : QStringLiteral("1");
                } else {
                    value = b == 1 ? QStringLiteral("3") : QStringLiteral("2");
                }
            }
        } else {
            ok = readByte(ParamIds::PrintMode, access, m);
            value = QString::number(m);
        }
        if (!ok) {
            fail("lblZPrintMode");
        } else {
            listCaption(v.printModeCaption, Id::ZPrintMode, value, "lblZPrintMode");
            v.printModeByKey = v.printModeCaption.has_value();
        }
    }

    // Maximum length, in the page unit.
    if (t.aborted()) return v;
    t.attempt();
    {
        int n = 0;
        QString shown;
        if (numberField(ParamIds::MaxLength, "max_length", true, n, "lblMaximumLen")) {
            if (CcC(QString::number(n), unit, shown))
                v.maxLen = shown;
            else
                unknown("lblMaximumLen");
        }
    }

    // Tear-off; a model that does not show it is not asked.
    if (!c.has(QString::fromLatin1(FTNNo_TearOff_NotVisible))) {
        if (t.aborted()) return v;
        t.attempt();
        int n = 0;
        if (numberField(ParamIds::TearOff, "tear_off", true, n, "lblZTearOff")) {
            QString shown = QString::number(n);
            if (c.in(SpRole::TearOffInUnits)) CcC(QString::number(n), unit, shown);
            v.tearOff = shown;
        }
    }

    // Sensor choice, power-up action, head-close action.
    struct ListRead {
        uint16_t id;
        const char* word;
        Id list;
        const char* label;
        std::optional<QString>* out;
    } lists[] = {
        {second ? ParamIds::SensorChoiceKey2 : ParamIds::SensorChoice, "sensor_select", Id::SensorSelect,
         "lblSensorSelect", &v.sensorSelectCaption},
        {second ? ParamIds::PowerUpActionKey2 : ParamIds::PowerUpAction, "media_power_up", Id::ZMediaPowerUp,
         "lblZMediaPowerUp", &v.powerUpCaption},
        {ParamIds::HeadCloseAction, "head_close", Id::ZHeadClose, "lblZHeadClose", &v.headCloseCaption},
    };
    for (const ListRead& r : lists) {
        if (t.aborted()) return v;
        t.attempt();
        QString value;
        if (listField(r.id, r.word, value))
            listCaption(*r.out, r.list, value, r.label);
        else
            fail(r.label);
    }

    // Printer language, shown by the names of the page.
    if (t.aborted()) return v;
    t.attempt();
    {
        QString value;
        if (!listField(ParamIds::PrinterLanguage, "ppl", value)) {
            fail("lblProtocol");
        } else {
            // The printer's own name of a language (TSC) stands for the page's (TSPL).
            const std::optional<QString> caption = captionOf(c, Id::Protocol, value, kCompareIgnoreCase);
            const bool printerName = std::any_of(
                c.printerLanguageNames.begin(), c.printerLanguageNames.end(),
                [&](const QString& name) { return name.compare(value, Qt::CaseInsensitive) == 0; });
            std::optional<QString> shown = caption;
            if (!c.has(QString::fromLatin1(FTNNo_Zlj_Show2Print_UseIsN)))
                shown = PrinterToUiLanguageName(c, caption.value_or(value));
            else if (!caption && printerName)
                shown = captionOf(c, Id::Protocol, PrinterToUiLanguageName(c, value), kCompareIgnoreCase);
            if (shown && (caption || printerName)) {
                v.protocolCaption = shown;
                v.protocolRead = true;
            } else {
                unknown("lblProtocol");
            }
        }
    }

    // Buzzer volume, for the models that have it.
    if (c.has(QString::fromLatin1(FTNNo_Wmqyl)) || second) {
        if (t.aborted()) return v;
        t.attempt();
        int index = 0;
        bool ok = false;
        bool number = true;
        if (!key) {
            QString answer;
            ok = readText("buzzer", answer);
            number = !ok || isNumber(answer, index);
        } else if (second) {
            int on = 0;
            ok = readByte(ParamIds::BuzzerSwitch, access, on);
            if (ok && on != 0) ok = readByte(ParamIds::BuzzerVolume, access, index);
        } else {
            ok = readByte(ParamIds::BuzzerVolume, access, index);
        }
        if (!ok)
            fail("Label14");
        else if (!number || index < 0 || index >= kBuzzerVolumes)
            unknown("Label14");
        else
            v.buzzerIndex = index;
    }

    // Print speed and density.
    if (t.aborted()) return v;
    t.attempt();
    {
        int n = 0;
        // A speed the model's list lacks would show as another one.
        if (numberField(ParamIds::Speed, "speed", true, n, "lblSpeed")) {
            if (speedsFor(c).contains(QString::number(n)))
                v.speed = QString::number(n);
            else
                unknown("lblSpeed");
        }
    }
    if (t.aborted()) return v;
    t.attempt();
    {
        int n = 0;
        if (numberField(ParamIds::Density, "density", false, n, "lblDensity")) v.density = QString::number(n);
    }

    // Paper sensor; the sensor change follows without the automatic sensor choice.
    if (t.aborted()) return v;
    t.attempt();
    {
        QString value;
        if (listField(ParamIds::PaperSensor, "media_sensor", value)) {
            listCaption(v.paperSensorCaption, Id::PaperSensor, value, "lblPaperSensor");
            v.paperSensorRead = v.paperSensorCaption.has_value();
        } else {
            fail("lblPaperSensor");
        }
    }

    // Reprint after error: by the generation alone.
    bool supported = false, writable = false;
    GetReprintAfterErrorStyle(c, supported, writable);
    if (supported) {
        if (t.aborted()) return v;
        t.attempt();
        QString value;
        int n = 0;
        bool ok = false;
        if (c.generation == 1) {
            ok = readByte(ParamIds::ReprintAfterError, access, n);
            value = QString::number(n);
        } else {
            ok = readText("reprint_after_error", value);
        }
        if (ok)
            listCaption(v.reprintCaption, Id::ReprintAfterError, value, "lblReprintAfterError");
        else
            fail("lblReprintAfterError");
    }

    // Mileage switch: by key with access byte 1, for the one model started with "-Agent".
    if (c.in(SpRole::MileageSwitch) && c.agent) {
        if (t.aborted()) return v;
        t.attempt();
        int n = 0;
        if (readByte(ParamIds::MileageSwitch, 1, n))
            listCaption(v.mileageCaption, Id::MileageSwitch, QString::number(n), "lblMilleageSwitch");
        else
            fail("lblMilleageSwitch");
    }

    // Heat adjustment: always a text command.
    if (!c.has(QString::fromLatin1(FTNNo_HeatAdj_SupportStyle__02_IsN))) {
        if (t.aborted()) return v;
        t.attempt();
        QString answer;
        if (readText("heat_adj", answer))
            v.heatAdj = answer;
        else
            fail("Label19");
    }
    return v;
}

// ---------------------------------------------------------------- writing

WirePlan MainPageWritePlan(const MainPageForm& f, const SettingsContext& c) {
    WirePlan plan;
    const bool key = FieldProtocol(c, MainPageRule()) == Wire::Key;
    const bool second = c.in(SpRole::SecondKeyLayout);
    const bool reduced = c.in(SpRole::ReducedSettings);
    const uint8_t access = c.access;
    const WireField byte{1, false, nullptr};
    const WireField word{2, true, nullptr};
    auto cap = [&](const char* label) { return c.caption(QString::fromLatin1(label)); };
    auto on = [&](const char* flag) { return !reduced && f.flag(flag); };
    const UnitRule unit = UnitRule::of(c);

    // Ribbon.
    if (on("chkRwFlag_Ribbon")) {
        bool found = false;
        const QString value = valueOf(c, Id::Ribbon, f.ribbon, found);
        if (found) {
            if (key)
                PlanSetKey(plan, cap("lblRibbon"), ParamIds::Ribbon, byte, value, access);
            else
                PlanSetVal(plan, cap("lblRibbon"), "sw_ribbon", value);
        }
    }

    // Print mode.
    if (on("chkRwFlag_ZPrintMode")) {
        const QString label = cap("lblZPrintMode");
        if (!key) {
            QString mode;
            ValueLists::LookupParallelReverse(f.printMode, c.printModeWords, c.printModeCaptions, mode);
            if (!mode.isEmpty()) {
                PlanSetVal(plan, label, "print_mode", mode);
                if (c.in(SpRole::TextCutterType) && mode == QLatin1String("cutter") && f.cutterTypeIndex >= 0)
                    PlanSetKey(plan, label, ParamIds::CutterType, byte, QString::number(f.cutterTypeIndex),
                               access);
            }
        } else {
            bool found = false;
            const QString v = valueOf(c, Id::ZPrintMode, f.printMode, found);
            if (found && (c.in(SpRole::FirstCutterTypeKey) || c.in(SpRole::SecondCutterTypeKey))) {
                QString mode = v, sub = QStringLiteral("0"), type = QStringLiteral("0");
                if (v == QLatin1String("5")) {
                    mode = sub = QStringLiteral("1");
                } else if (v == QLatin1String("1")) {
                    mode = QStringLiteral("1");
                } else if (v == QLatin1String("10") && f.cutterTypeIndex >= 0) {
                    mode = QStringLiteral("1");
                    sub = QStringLiteral("2");
                    type = QString::number(f.cutterTypeIndex);
                }
                PlanSetKey(plan, label, ParamIds::PrintMode, byte, mode, access);
                PlanSetKey(plan, label, ParamIds::PrintMode2, byte, sub, access);
                PlanSetKey(plan, label, ParamIds::CutterType, byte, type, access);
            } else if (second) {
                // The second layout splits the mode over three switches.
                const bool five = found && v == QLatin1String("5");
                const bool cutter = f.printMode == c.text(QStringLiteral("cmbAction4")) || five;
                const bool peel = f.printMode == c.text(QStringLiteral("cmbAction3"));
                PlanSetKey(plan, label, ParamIds::PrintModeKey2A, byte, cutter ? "1" : "0", access);
                PlanSetKey(plan, label, ParamIds::PrintModeKey2B, byte, peel ? "1" : "0", access);
                PlanSetKey(plan, label, ParamIds::PrintModeKey2C, byte, five ? "1" : "0", access);
            } else if (found) {
                PlanSetKey(plan, label, ParamIds::PrintMode, byte, v, access);
            }
        }
    }

    // Maximum length, in dots.
    if (on("chkRwFlag_MaxiMumLen") && !f.maxLen.trimmed().isEmpty()) {
        QString dots;
        if (!BbB(f.maxLen.trimmed(), unit, dots))
            PlanRefused(plan, cap("lblMaximumLen"));
        else if (key)
            PlanSetKey(plan, cap("lblMaximumLen"), ParamIds::MaxLength, word, dots, access);
        else if (!c.in(SpRole::SerialNumber))
            PlanSetVal(plan, cap("lblMaximumLen"), "max_length", dots);
    }

    // Tear-off.
    if (on("chkRwFlag_TearOff") && !c.in(SpRole::NoTearOffWrite) && !f.tearOff.trimmed().isEmpty()) {
        QString value = f.tearOff.trimmed();
        const bool ok = !c.in(SpRole::TearOffInUnits) || BbB(value, unit, value);
        if (!ok)
            PlanRefused(plan, cap("lblZTearOff"));
        else if (key)
            PlanSetKey(plan, cap("lblZTearOff"), ParamIds::TearOff, word, value, access);
        else
            PlanSetVal(plan, cap("lblZTearOff"), "tear_off", value);
    }

    bool paperFound = false;
    const QString paperValue = valueOf(c, Id::PaperSensor, f.paperSensor, paperFound);

    // Power-up action; by key only with a known paper sensor.
    if (on("chkRwFlag_ZMediaPowerUp")) {
        bool found = false;
        const QString value = valueOf(c, Id::ZMediaPowerUp, f.powerUp, found);
        if (found && !key)
            PlanSetVal(plan, cap("lblZMediaPowerUp"), "media_power_up", value);
        else if (found && paperFound)
            PlanSetKey(plan, cap("lblZMediaPowerUp"),
                       second ? ParamIds::PowerUpActionKey2 : ParamIds::PowerUpAction, byte, value, access);
    }

    // Head-close action; by key not while the paper sensor's value is "0".
    if (on("chkRwFlag_ZHeadClose")) {
        bool found = false;
        const QString value = valueOf(c, Id::ZHeadClose, f.headClose, found);
        if (found && !key)
            PlanSetVal(plan, cap("lblZHeadClose"), "head_close", value);
        else if (found && paperFound && paperValue != QLatin1String("0"))
            PlanSetKey(plan, cap("lblZHeadClose"), ParamIds::HeadCloseAction, byte, value, access);
    }

    // Printer language.
    if (on("chkRwFlag_Protocol")) {
        bool found = false;
        const QString value = valueOf(c, Id::Protocol, f.protocol, found);
        if (found && !key) {
            const QString name = c.has(QString::fromLatin1(FTNNo_Zlj_Show2Print_UseIsN))
                                     ? f.protocol
                                     : UiToPrinterLanguageName(c, f.protocol);
            PlanSetVal(plan, cap("lblProtocol"), "ppl", name);
        } else if (found) {
            PlanSetKey(plan, cap("lblProtocol"), ParamIds::PrinterLanguage,
                       WireField{1, false, &PrinterLanguageCodes(second)}, value, access);
        }
    }

    // Print speed.
    if (on("chkRwFlag_Speed") && f.speedIndex >= 0) {
        if (key)
            PlanSetKey(plan, cap("lblSpeed"), ParamIds::Speed, word, f.speed, access);
        else
            PlanSetVal(plan, cap("lblSpeed"), "speed", f.speed);
    }

    // Density.
    if (on("chkRwFlag_Density") && !f.density.trimmed().isEmpty()) {
        if (key)
            PlanSetKey(plan, cap("lblDensity"), ParamIds::Density, byte, f.density.trimmed(), access);
        else
            PlanSetVal(plan, cap("lblDensity"), "density", f.density.trimmed());
    }

    // Reprint after error: by the generation alone.
    bool supported = false, writable = false;
    GetReprintAfterErrorStyle(c, supported, writable);
    if (on("chkRwFlag_ReprintAfterError") && writable) {
        bool found = false;
        const QString value = valueOf(c, Id::ReprintAfterError, f.reprint, found);
        if (found && c.generation == 1)
            PlanSetKey(plan, cap("lblReprintAfterError"), ParamIds::ReprintAfterError, byte, value, access);
        else if (found)
            PlanSetVal(plan, cap("lblReprintAfterError"), "reprint_after_error", value);
    }

    // Mileage switch: no flag, key only, access byte 1.
    if (c.in(SpRole::MileageSwitch) && c.agent) {
        bool found = false;
        const QString value = valueOf(c, Id::MileageSwitch, f.mileage, found);
        if (found) PlanSetKey(plan, cap("lblMilleageSwitch"), ParamIds::MileageSwitch, byte, value, 1);
    }

    // Heat adjustment: always a text command.
    if (on("chkRwFlag_HeatAdj") && !c.has(QString::fromLatin1(FTNNo_HeatAdj_SupportStyle__02_IsN)) &&
        !f.heatAdj.isEmpty())
        PlanSetVal(plan, cap("Label19"), "heat_adj", f.heatAdj);

    // Paper sensor.
    if (on("chkRwFlag_PaperSensor") && paperFound) {
        if (key)
            PlanSetKey(plan, cap("lblPaperSensor"), ParamIds::PaperSensor, byte, paperValue, access);
        else if (!(c.in(SpRole::TextCutterType) && f.powerUpIndex == 1 && f.paperSensorIndex == 0))
            PlanSetVal(plan, cap("lblPaperSensor"), "media_sensor", paperValue);
    }

    // Sensor choice.
    if (on("chkRwFlag_SensorSelect")) {
        bool found = false;
        const QString value = valueOf(c, Id::SensorSelect, f.sensorSelect, found);
        if (found && key)
            PlanSetKey(plan, cap("lblSensorSelect"),
                       second ? ParamIds::SensorChoiceKey2 : ParamIds::SensorChoice, byte, value, access);
        else if (found)
            PlanSetVal(plan, cap("lblSensorSelect"), "sensor_select", value);
    }

    // Buzzer volume: a switch and the volume by key.
    if (on("chkRwFlag_BuzzerVolume") && (c.has(QString::fromLatin1(FTNNo_Wmqyl_Set)) || second) &&
        f.buzzerIndex >= 0) {
        const QString index = QString::number(f.buzzerIndex);
        if (key) {
            PlanSetKey(plan, cap("Label14"), ParamIds::BuzzerSwitch, byte, f.buzzerIndex != 0 ? "1" : "0",
                       access);
            PlanSetKey(plan, cap("Label14"), ParamIds::BuzzerVolume, byte, index, access);
        } else {
            PlanSetVal(plan, cap("Label14"), "buzzer", index);
        }
    }
    return plan;
}
