/*
 * Two pure decision functions turn the model's roles and feature keys, plus the current selection,
 * into a result struct that describes what the controls should do. No widget is touched here: an
 * input index of -1 means the item is not there, and a sensor result of -2 leaves the sensor combo
 * alone.
 */
#include "settings/MainPageChoices.h"

#include "catalog/mdlFtnTable.h"
#include "settings/SettingsContext.h"

PrintModeEffect PrintModeChangeEffect(const SettingsContext& c, const QString& caption,
                                      const QString& value) {
    using C = PrintModeEffect::Cutter;
    PrintModeEffect e;
    // The first matching role wins. With FirstCutterTypeKey, value "10" gives Show in generation 1
    // but Hide in any other.
    if (c.in(SpRole::FirstCutterTypeKey)) {
        if ((value == QLatin1String("1") || value == QLatin1String("5")) && c.generation == 1) {
            e.cutter = C::FirstItemLocked;
            e.retreatToFirst = true;
        } else if (value == QLatin1String("10") && c.generation == 1) {
            e.cutter = C::Show;
            e.retreatToFirst = true;
        } else {
            e.cutter = C::Hide;
        }
        e.runCutterTypeChange = true;
    } else if (c.in(SpRole::TextCutterType)) {
        // This role goes by the shown caption, so the caption must be in the same language as the
        // text of cmbAction4.
        e.cutter = caption == c.text(QStringLiteral("cmbAction4")) ? C::Show : C::Hide;
    } else if (c.in(SpRole::CutterChoice)) {
        if (value == QLatin1String("10")) {
            e.cutter = C::Show;
            e.retreatToFirst = true;
        } else {
            e.cutter = C::Hide;
        }
        e.runCutterTypeChange = true;
    } else {
        e.cutter = C::Invisible;
        e.runCutterTypeChange = true;
    }
    return e;
}

namespace {

// Enabled state of an action by its two feature keys.
bool actionEnabled(const SettingsContext& c, const char* always, const char* onlyContinuous,
                   const PaperSensorInput& in) {
    // The first key wins over the second. With neither, the action is enabled on everything but
    // continuous paper; a continuousIdx of -1 therefore enables it.
    if (c.has(QString::fromLatin1(always))) return true;
    const bool onContinuous = in.continuousIdx != -1 && in.selected == in.continuousIdx;
    if (c.has(QString::fromLatin1(onlyContinuous))) return onContinuous;
    return !onContinuous;
}

} // namespace

PaperSensorEffect PaperSensorChangeEffect(const SettingsContext& c, const PaperSensorInput& in) {
    PaperSensorEffect e;
    e.headCloseEnabled =
        actionEnabled(c, FTNNo_ZHeadClose_PaperS_1, FTNNo_ZHeadClose_PaperS_2_continuous_1, in);
    e.powerUpEnabled =
        actionEnabled(c, FTNNo_ZMediaPowerUp_PaperS_1, FTNNo_ZMediaPowerUp_PaperS_2_continuous_1, in);
    const bool onGap = in.gapIdx != -1 && in.selected == in.gapIdx;
    if (in.autoPick && !c.has(QString::fromLatin1(FTNNo_SensorSelect_PaperS_1))) {
        if (onGap && in.transmissiveIdx != -1)
            e.sensorSelect = in.transmissiveIdx;
        else if (in.reflectiveIdx != -1)
            e.sensorSelect = in.reflectiveIdx;
    }
    // This comes last on purpose: it overrides the automatic pick and applies even when autoPick
    // is false.
    if (c.in(SpRole::GapFollows)) e.sensorSelect = onGap ? 1 : 2;
    return e;
}
