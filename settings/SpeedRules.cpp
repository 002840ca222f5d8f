/*
 * Picks the print speeds to offer from a model's feature keys, its membership in named model lists
 * and the resolution text. The tests run from top to bottom and the first one that holds returns,
 * so their order decides which rule wins for a model that several would match. Feature keys come
 * before the lists, and a context that matches nothing gets 2 to 4.
 */
#include "settings/SpeedRules.h"

#include "catalog/mdlFtnTable.h"
#include "core/mdlFunction.h"
#include "settings/SettingsContext.h"

namespace {

// Both ends are included; a start above the end gives an empty list.
QStringList range(int from, int to) {
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QString::number(i);
    return l;
}

} // namespace

QStringList speedsFor(const SettingsContext& c) {
    const QString& dpi = c.dpiText;
    const bool d203 = dpi == QLatin1String("203"), d300 = dpi == QLatin1String("300"),
               d600 = dpi == QLatin1String("600");
    auto in = [&](const char* role) { return c.in(QString::fromLatin1(role)); };
    // The display copy goes through the decorated-list test.
    auto copyIn = [&](const QString& list) { return ListContainsEx(c.displayCopy, list, nullptr, nullptr); };

    // a-c replace the whole list.
    const QString noDpiKey = QString::fromLatin1(FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012);
    if (c.has(noDpiKey) || copyIn(c.featureLists.value(noDpiKey))) return range(2, 12);
    // At 600 this key decides nothing, and the tests below still run.
    if (c.has(QString::fromLatin1(FTNNo_SpeedType1))) {
        if (d203) return range(4, 8);
        if (d300) return range(3, 6);
    }
    if (c.has(QString::fromLatin1(FTNNo_SpeedType2)) && d203) return range(2, 8);

    // Extensions start at 5 so that the joined list stays ascending without a gap or repeat: with
    // range(5, 8) it runs from 2 to 8.
    QStringList l = range(2, 4);
    if (copyIn(c.list("PrintSpeedModelsE")) && d203) return l + range(5, 8);
    if (in("PrintSpeedModelsO") && d203) return range(4, 8);
    // The display name sets the top speed: 8 for list P, which is asked first, 6 for Q, otherwise
    // 5.
    if (in("PrintSpeedModelsA") && d203) {
        if (c.listHas("PrintSpeedModelsP", c.displayName)) return l + range(5, 8);
        if (c.listHas("PrintSpeedModelsQ", c.displayName)) return l + range(5, 6);
        return l + range(5, 5);
    }
    if (in("PrintSpeedModelsR") && d203) return l + range(5, 8);
    if ((in("PrintSpeedModelsB") || in("PrintSpeedModelsS")) && d203) return l + range(5, 6);
    if (in("PrintSpeedModelsC") && d203) return l + range(5, 7);
    if (in("PrintSpeedModelsD") && d203) return l + range(5, 8);
    if (in("PrintSpeedModelsT") && d203) return l + range(5, 10);
    if (in("PrintSpeedModelsF") && d203) return l + range(5, 12);
    if (in("PrintSpeedModelsG") && d203) return l + range(5, 14);
    if ((copyIn(c.list("PrintSpeedModelsJ")) || in("PrintSpeedModelsU")) && d300) return l + range(5, 6);
    if (in("PrintSpeedModelsH") && d300) return l + range(5, 5);
    // Both tests must hold here, while for K below either one is enough.
    if (in("PrintSpeedModelsI") && c.listHas("PrintSpeedModelsI", c.comboText) && d300)
        return l + range(5, 6);
    if ((in("PrintSpeedModelsK") || c.listHas("PrintSpeedModelsK", c.comboText)) && d300)
        return l + range(5, 8);
    if (in("PrintSpeedModelsL") && d300) return l + range(5, 10);
    if (in("PrintSpeedModelsM") && d300) return l + range(5, 12);
    if (in("PrintSpeedModelsV") && d300) return range(2, 3);
    if (in("PrintSpeedModelsN") && d600) return l + range(5, 6);
    if (in("PrintSpeedModelsW") && d600) return l + range(5, 8);
    return l;
}
