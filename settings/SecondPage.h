#pragma once
// The second settings page: which rows a model gets, a reader that asks the
// printer and hands back what the controls are to show (it touches no
// control, so the read pass can run it on its thread), and the frames of its
// writer and of the print-height button.
#include "settings/WirePlan.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct SettingsContext;
class ReadTally;

// The rows of the page for the model, in order; each row its controls by
// name, the row's flag first. A control in two rows ends where the later puts it.
struct Page2Layout {
    std::vector<QStringList> rows;
    std::vector<std::pair<QString, QString>> labelTexts; // label, language key; in order
    bool fillQrVersions = false, fillSensorGear = false, fillLearnLevels = false;
};
Page2Layout SecondPageLayout(const SettingsContext& c);

// Left edge of a row's n-th control and the top of row n (counted from 1).
int Page2RowLeft(int position);
int Page2RowTop(int row);

struct Page2Values {
    int result = -1;                 // 0 when a field whose failure counts could not be read
    QHash<QString, QString> texts;   // edits
    QHash<QString, QString> selects; // combo boxes: item text to select; empty selects nothing
};
// Counts its 22 field slots whether or not they are asked for.
Page2Values ReadPage2Values(const SettingsContext& c, ReadTally& tally);

struct Page2Form {
    QHash<QString, QString> texts; // edit texts and the combo boxes' current texts, by control name
    QHash<QString, bool> flags;    // read/write flags by name
    QSet<QString> known;           // controls read well or edited since the page was laid out
};
// Fields without a flag go out only while their control is known.
WirePlan Page2WritePlan(const Page2Form& f, const SettingsContext& c);
// The print height of its own button: only at generation 1 for the print-height models.
WirePlan Page2HeightPlan(const QString& text, bool flag, const SettingsContext& c);

// The controls whose values are written without a flag.
const QStringList& Page2UnflaggedControls();
