// The identity dialog's pick lists beside the program: the makers and the
// other one-entry-a-line lists, and the printer names of each maker in
// "PrinterList.ini". What the lists give is read as the dialog reads it, and
// every entry the dialog would take is saved and read back unchanged.
#include "FuzzSupport.h"
#include "tools/PickList.h"

#include <QDir>
#include <QFile>

namespace {

QStringList shownOf(const QStringList& lines) {
    return ApplyLeadingBlankRule(lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // A text list (the makers), then the printer-name list.
    const QList<QByteArray> parts = FuzzParts(data, size, 2);
    const QString own = FuzzDir() + "own/", shipped = FuzzDir() + "shipped/";
    QDir(own).removeRecursively();
    QDir().mkpath(shipped);
    const PickLists lists(own, shipped);
    FuzzFile("shipped/" + PickLists::FileName(PickListKind::Makers), parts[0]);
    FuzzFile("shipped/" + PickLists::FileName(PickListKind::HeadModels), parts[0]);
    FuzzFile("shipped/" + PickLists::FileName(PickListKind::PrinterNames), parts[1]);

    const QStringList makers = shownOf(lists.lines(PickListKind::Makers));
    QStringList takenMakers;
    QString maker;
    for (const QString& m : makers) {
        MakerSectionRefusal(m);
        if (PickEntryRefusal(PickListKind::Makers, m).isEmpty() &&
            PickEntryOutsideCodePage(PickListKind::Makers, m).isEmpty())
            takenMakers << m;
        if (maker.isEmpty() && !m.isEmpty() && MakerSectionRefusal(m).isEmpty()) maker = m;
        lists.printerNames(m);
    }
    QString error;
    if (lists.save(PickListKind::Makers, takenMakers, {}, &error))
        FUZZ_CHECK(shownOf(lists.lines(PickListKind::Makers)) == shownOf(takenMakers));

    // A line added to a list: the list as it was, and the line after it.
    QStringList takenModels;
    for (const QString& m : shownOf(lists.lines(PickListKind::HeadModels)))
        if (PickEntryRefusal(PickListKind::HeadModels, m).isEmpty() &&
            PickEntryOutsideCodePage(PickListKind::HeadModels, m).isEmpty())
            takenModels << m;
    if (!takenModels.isEmpty()) {
        const QStringList before = lists.lines(PickListKind::HeadModels);
        const QString value = takenModels.constFirst() + "x";
        const bool there = before.contains(value, Qt::CaseInsensitive);
        if (lists.appendUniqueLine(PickListKind::HeadModels, value, &error))
            FUZZ_CHECK(lists.lines(PickListKind::HeadModels) ==
                       (there ? before : before + QStringList{value}));
    }

    if (maker.isEmpty()) return 0;
    QStringList names;
    for (const QString& n : lists.printerNames(maker))
        if (!n.isEmpty() && PickEntryRefusal(PickListKind::PrinterNames, n).isEmpty()) names << n;
    if (!names.isEmpty() && lists.save(PickListKind::PrinterNames, names, maker, &error))
        FUZZ_CHECK(lists.printerNames(maker) == names);
    return 0;
}
