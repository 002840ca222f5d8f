#pragma once
// The ZPL and DPL pages: readers that ask the printer and hand back what the
// controls are to show (they touch no control, so the read pass can run them
// on its thread), and the frames their writers send.
#include "settings/WirePlan.h"

#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

struct SettingsContext;
class ReadTally;

struct ZplValues {
    std::optional<QString> printWidth, controlPrefix, formatPrefix, delimiter;
    int result = -1;
};
// Counts its four fields whether or not they are asked for.
ZplValues ReadZplValues(const SettingsContext& c, ReadTally& tally);

struct ZplForm {
    QString printWidth, controlPrefix, formatPrefix, delimiter;
    QHash<QString, bool> flags; // read/write flags by name
};
WirePlan ZplWritePlan(const ZplForm& f, const SettingsContext& c);
// A ZPL prefix or delimiter the printer can take: one printable ASCII character.
bool IsZplPrefixChar(const QString& trimmed);
// The caption of the first prefix the writer would refuse; empty when none.
QString ZplRefusedPrefix(const ZplForm& f, const SettingsContext& c);

struct DplValues {
    std::optional<QString> labelWidth;
    std::optional<QString> controlCodesCaption;
    bool rowsFollow = false; // the user-code rows are to be rebuilt for the new set
    QString description;     // failures, for the debug box
    int result = -1;
};
// Label width and control-code set; the user codes are read by the rows' manager.
DplValues ReadDplValues(const SettingsContext& c, ReadTally& tally);

struct DplForm {
    QString labelWidth, controlCodes; // controlCodes: the caption chosen
    QHash<QString, bool> flags;
};
// The writer's frames before and after the user codes: the control-code set, then the label width.
WirePlan DplControlCodesPlan(const DplForm& f, const SettingsContext& c);
WirePlan DplLabelWidthPlan(const DplForm& f, const SettingsContext& c);
// The user codes of the rows (name, value) the model has, whatever the flags.
// custom: the custom control-code set is chosen, so the rows are shown and an
// empty one is refused by name (it would leave the printer's code as it was).
WirePlan DplUserCodesPlan(const std::vector<std::pair<const struct TDplUserCode*, QString>>& codes,
                          const SettingsContext& c, bool custom = false);
// The caption of the first user code the writer would refuse; empty when none.
QString DplRefusedUserCode(const std::vector<std::pair<const struct TDplUserCode*, QString>>& codes,
                           const SettingsContext& c, bool custom = false);
// The model's DPL page is neither read by the pass nor written.
bool DplPageSkipped(const SettingsContext& c);
// A DPL user code as the generation takes it: decimal 0-255 at generation 1, else 1-2 hex digits.
bool IsDplUserCode(const QString& text, int generation);
