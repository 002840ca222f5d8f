#pragma once
// Catalogue models for opening the pages that read the printer: one that
// reads its printer language on the Files and Font pages, one that asks the
// printer for its generation, one that does neither. Each keeps the port it
// was given (no port-type limit, no name mapping) and is outside the
// binary-parameter list.
#include "app/ProtocolGeneration.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"

#include <QString>
#include <QStringList>

enum class PageModel {
    PrinterLanguage, // reads its printer language on the Files and Font pages
    VersionQuery,    // asks the printer for its generation (and shows the font-library page)
    Neither,         // decides its generation from the lists alone
};

inline QString PageModelOf(PageModel kind) {
    auto inRole = [](const QString& m, const char* role) {
        return ModelInList(m, LocalModelList(QString::fromLatin1(role)));
    };
    QStringList all;
    for (const char* role : {"PrinterLanguageQuery", "VersionQuery", "SecondPage"})
        all += ListModels(LocalModelList(QString::fromLatin1(role)));
    for (const QString& m : all) {
        if (FtnIsSupportedByModel(FTNNo_PortType1, m) || NormalizeModelName(m, 1) != m ||
            InBinaryParamList(m))
            continue;
        const bool version = InVersionQueryList(m);
        switch (kind) {
        case PageModel::PrinterLanguage:
            if (inRole(m, "PrinterLanguageQuery") && !version) return m;
            break;
        case PageModel::VersionQuery:
            if (version && !inRole(m, "InnerFont")) return m;
            break;
        case PageModel::Neither:
            if (!version) return m;
            break;
        }
    }
    return {};
}
