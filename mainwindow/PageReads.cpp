/*
 * Decides what opening a page asks of the printer and then carries out those reads over the
 * current port. PlanPageReads turns a page and model into flags without any input or output.
 * RunPageReads follows the flags in a fixed order, because the generation found early shapes the
 * storage and language reads after it.
 */
#include "mainwindow/PageReads.h"

#include "app/ProtocolGeneration.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "settings/Emulation.h"

PageReadPlan PlanPageReads(ReadingPage page, const QString& model) {
    PageReadPlan p;
    switch (page) {
    case ReadingPage::Files:
        // The storage figures first; the language, the template buttons and
        // the resolution follow on the same port.
        p.drain = p.versionQueryGeneration = p.space = true;
        p.printerLanguage = p.templateButtons = p.resolution = true;
        break;
    case ReadingPage::Fonts:
        p.drain = p.versionQueryGeneration = p.space = p.printerLanguage = true;
        break;
    case ReadingPage::Csv:
    case ReadingPage::Pdf:
        p.drain = p.versionQueryGeneration = p.everyModelGeneration = p.space = true;
        // The Rfid page differs only in not draining input first.
        break;
    case ReadingPage::Rfid:
        p.versionQueryGeneration = p.everyModelGeneration = p.space = true;
        break;
    case ReadingPage::Firmware:
        // Only the version-query models ask; the rest decide from the lists.
        if (!InBinaryParamList(model) && InVersionQueryList(model))
            p.drain = p.versionQueryGeneration = p.space = true;
        break;
    case ReadingPage::FontLibrary:
        p.everyModelGeneration = p.space = true;
        break;
    }
    return p;
}

void RunPageReads(const PageReadPlan& plan, PageReadInput in, PageReadResult& out,
                  const std::atomic<bool>& stop) {
    // On failure only the error text is filled in; opened keeps its value.
    if (!OpenCurrentPortEx(out.openError, false)) return;
    out.opened = true;
    out.codes = in.codes;
    // Declared after the successful open, so each later way out closes the port.
    struct Close {
        ~Close() { CloseCurrentPort(); }
    } close;
    // The stop flag is looked at before a read, not during one.
    auto next = [&stop](bool planned) { return planned && !stop.load(); };
    if (next(plan.drain)) DrainInput();
    if (next(plan.versionQueryGeneration) && InVersionQueryList(in.model)) DetectProtocolGen();
    if (next(plan.everyModelGeneration)) DetectProtocolGen();
    // Loaded after both detection steps.
    const int generation = ProtocolGen.load();
    if (next(plan.space)) out.space = FilesPage::ReadSpace(in.model, generation);
    if (next(plan.printerLanguage) &&
        ModelInList(in.model, LocalModelList(QStringLiteral("PrinterLanguageQuery")))) {
        in.settings.generation = generation;
        out.language = ReadPrinterLanguage(in.settings, in.language);
        // If no language was read, the window's known one is used.
        ReadDplControlCodeSet(out.codes, out.language.value_or(in.language), in.model);
    }
    if (next(plan.resolution)) {
        int length = 0;
        ReadPrinterDpi(length, out.dpiText);
    }
}
