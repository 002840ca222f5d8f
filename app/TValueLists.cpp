/*
 * Snapshots the program-wide state into a ValueListContext, used whole only when no source was
 * given: a source that wants these callbacks must start from ProgramContext() or set them itself.
 */
#include "app/TValueLists.h"

#include "app/mdlConstLangV.h"
#include "core/mdlGlobal.h"
#include "catalog/mdlFtnTable.h"

TValueLists::TValueLists(ContextSource source) : m_source(std::move(source)) {}

ValueListContext TValueLists::Context() const {
    return m_source ? m_source() : ProgramContext();
}

ValueListContext TValueLists::ProgramContext() {
    ValueListContext c;
    c.numericSwitch = gNumericModePermitted.load();
    c.editionKey = gOemCo;
    // The language object's id wins as soon as that object exists.
    c.langId = gConstLangV ? gConstLangV->CurrentLangId : gLangId;
    c.hasFtn = [](const QString& key) { return FtnIsSupported(key); };
    c.inList = CatalogueListTest;
    c.text = [](const QString& key) { return gConstLangV ? gConstLangV->ReadCurrentText(key) : QString(); };
    c.langName = [](const QString& nameKey) {
        if (!gConstLangV) return QString();
        // LangNames runs parallel to kLanguages, so both must keep one order; an unknown key gives
        // an empty name.
        for (size_t i = 0; i < kLanguages.size(); ++i)
            if (nameKey == QLatin1String(kLanguages[i].nameKey)) return gConstLangV->LangNames[i];
        return QString();
    };
    // Until the texts are loaded the language object has no captions yet.
    if (gConstLangV && !gConstLangV->OnCaption().isEmpty()) {
        c.onCaption = gConstLangV->OnCaption();
        c.offCaption = gConstLangV->OffCaption();
    }
    return c;
}
