#pragma once
// What the main page's change handlers do, decided without the controls.
#include <QString>

struct SettingsContext;

// The print-mode change: what happens to the cutter type and the cutter retreat.
struct PrintModeEffect {
    enum class Cutter {
        FirstItemLocked, // item 0, visible, disabled
        Show,            // visible and enabled, item kept
        Hide,            // item -1, invisible, disabled
        Invisible,       // invisible; item and enabled state kept
    };
    Cutter cutter = Cutter::Invisible;
    bool retreatToFirst = false;      // cmbCutterRetreat to item 0
    bool runCutterTypeChange = false; // which also sets the retreat to item 0
};
// caption: the text of cmbZPrintMode; value: its list value.
PrintModeEffect PrintModeChangeEffect(const SettingsContext& c, const QString& caption, const QString& value);

// The paper-sensor change.
struct PaperSensorInput {
    int selected = -1; // item of cmbPaperSensor
    int gapIdx = -1, continuousIdx = -1, transmissiveIdx = -1, reflectiveIdx = -1;
    bool autoPick = true;
};
struct PaperSensorEffect {
    bool headCloseEnabled = true;
    bool powerUpEnabled = true;
    int sensorSelect = -2; // item for cmbSensorSelect, -2 keeps it
};
PaperSensorEffect PaperSensorChangeEffect(const SettingsContext& c, const PaperSensorInput& in);
