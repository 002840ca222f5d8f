// The printer's lists of the files it stores: pictures in every command
// form, fonts (packet and DPL listings), templates; and what goes back into
// a command from such a list.
#include "FuzzSupport.h"
#include "transfer/StoredFileCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    const QString answer = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const DplBytes dpl;

    QStringList names;
    for (const PictureForm form :
         {PictureForm::Zpl, PictureForm::Dpl, PictureForm::Tspl, PictureForm::Epl, PictureForm::Packet}) {
        for (const bool all : {false, true}) {
            const PictureListing listing = ParsePictureListing(form, answer, all, dpl);
            names += listing.entries;
        }
    }
    for (const int generation : {1, 2})
        for (const FontRow& row :
             ParsePacketFonts(answer, generation, QStringLiteral("RAM"), QStringLiteral("FLASH")))
            names << row.name;
    if (const auto rows = ParseDplFonts(answer, dpl, QStringLiteral("FLASH")))
        for (const FontRow& row : *rows)
            names << row.name;
    for (const int generation : {1, 2}) {
        for (const bool noMapping : {false, true}) {
            TemplateNaming naming;
            naming.generation = generation;
            naming.noMapping = noMapping;
            naming.zplGen2 = generation == 2;
            for (const QString& name : ParseTemplateListing(answer, naming)) {
                FUZZ_CHECK(name.contains(QLatin1String(".prn"), Qt::CaseInsensitive));
                TemplateNameToPrinter(name, naming);
            }
        }
    }

    // Only a name that fits a command goes back into one.
    names.removeDuplicates();
    for (const QString& n : names) {
        for (const bool raw : {false, true}) {
            if (!NameFitsCommand(n, raw, dpl)) continue;
            for (const PictureForm form :
                 {PictureForm::Zpl, PictureForm::Dpl, PictureForm::Tspl, PictureForm::Epl}) {
                PicturePrintText(form, n, dpl);
                PictureDeleteLines(form, n, dpl);
            }
            DplFontDeleteLine(n, dpl);
        }
    }
    PictureDeleteAllLines(PictureForm::Tspl, names, dpl);
    return 0;
}
