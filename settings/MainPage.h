#pragma once
// The main settings page (tab tabComSet): its reader asks the printer for the
// fifteen fields and hands back what the controls are to show; its writer
// turns what the controls show into the frames to send. Neither touches a
// control, so the reader can run on the reading thread.
#include "settings/WirePlan.h"

#include <QHash>
#include <QString>
#include <optional>

struct SettingsContext;
class ReadTally;

// What the reader found, field by field; an empty optional leaves the control as it is.
struct MainPageValues {
    std::optional<int> ribbonIndex;
    // Print mode: cutter type and retreat set while reading, then the mode's caption.
    std::optional<int> cutterTypeIndex; // -1: no item
    bool retreatToFirst = false;
    std::optional<QString> printModeCaption;
    bool printModeByKey = false; // the print-mode change handler follows
    std::optional<QString> maxLen, tearOff;
    std::optional<QString> sensorSelectCaption, powerUpCaption, headCloseCaption;
    std::optional<QString> protocolCaption;
    bool protocolRead = false; // the density range follows the language
    std::optional<int> buzzerIndex;
    std::optional<QString> speed;
    std::optional<QString> density;
    std::optional<QString> paperSensorCaption;
    bool paperSensorRead = false; // the paper-sensor change follows
    std::optional<QString> reprintCaption, mileageCaption;
    std::optional<QString> heatAdj;
    int result = -1; // -1 every attempted field was read, 0 otherwise
};

// Reads on the port the caller holds open.
MainPageValues ReadMainPageValues(const SettingsContext& c, ReadTally& tally);

// What the writer reads from the page.
struct MainPageForm {
    QString ribbon, printMode, maxLen, tearOff, sensorSelect, powerUp, headClose, protocol, speed, density,
        paperSensor, reprint, mileage, heatAdj;
    int cutterTypeIndex = -1, speedIndex = -1, buzzerIndex = -1, paperSensorIndex = -1, powerUpIndex = -1;
    QHash<QString, bool> flags; // read/write flags by name (missing: unchecked)
    bool flag(const char* name) const { return flags.value(QString::fromLatin1(name)); }
};

// The frames of the main page, in the writer's field order.
WirePlan MainPageWritePlan(const MainPageForm& f, const SettingsContext& c);

// Whether reprint after error is supported and writable for the model; writable
// keeps what the caller gave it when neither key decides.
void GetReprintAfterErrorStyle(const SettingsContext& c, bool& supported, bool& writable);

// The language names shown against the printer's names (ignoring case); other texts unchanged.
QString PrinterToUiLanguageName(const SettingsContext& c, const QString& name);
QString UiToPrinterLanguageName(const SettingsContext& c, const QString& name);
