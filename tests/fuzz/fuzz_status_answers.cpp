// The printer's status and information answers as the printer panel and the
// storage figures show them: the 5 status bytes, the counters and the head
// mileage, the used and free storage, the resolution and the printer language.
#include "FuzzSupport.h"
#include "core/mdlFunction.h"
#include "settings/Emulation.h"
#include "tools/PrinterStatus.h"
#include "transfer/StoredFileCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    // Status bytes, counter, mileage, used storage, free storage, resolution, printer language.
    const QList<QByteArray> parts = FuzzParts(data, size, 7);
    const auto text = [&parts](int i) { return QString::fromLatin1(parts[i]); };

    const QByteArray& status = parts[0];
    const auto textOf = [](const QString& key) { return key; };
    for (const StatusFacts facts : {StatusFacts{1, false, false}, StatusFacts{1, false, true},
                                    StatusFacts{2, false, false}, StatusFacts{2, true, false}}) {
        const QStringList keys = PrinterStatusKeys(status, facts);
        FUZZ_CHECK(keys.size() <= 18);
        const QString shown = DecodePrinterStatus(status, facts, textOf, QStringLiteral("ERR"));
        FUZZ_CHECK(!shown.endsWith(QLatin1String("\r\n")));
        FUZZ_CHECK(status.size() >= 5 || shown.endsWith(QLatin1String("ERR")));
    }

    QString shown;
    if (FormatCount(text(1), shown)) FUZZ_CHECK(!shown.isEmpty() || text(1).isEmpty());
    for (const MileageFacts facts : {MileageFacts{true, true, false}, MileageFacts{true, false, false},
                                     MileageFacts{false, true, false}, MileageFacts{false, true, true}}) {
        QString mileage;
        if (FormatMileage(text(2), facts, mileage)) FUZZ_CHECK(!mileage.isEmpty());
    }

    QString error;
    const QString used = FormatIntText(text(3), &error);
    const QString free = FormatIntText(text(4), &error);
    SpaceInfoText(QStringLiteral("{0} free, {1} used"), free, used);

    const ResolutionFigures r = ResolutionFiguresFor(text(5));
    FUZZ_CHECK(r.dotsPerMm > 0 && r.maxImageWidthDots > 0);
    LanguageOfAnswer(text(6));
    return 0;
}
