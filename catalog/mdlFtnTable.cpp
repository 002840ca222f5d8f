/*
 * Answers capability questions by looking a key up in a table built once from the model catalogue
 * and testing the model against that key's list. Family objects take their two flags from the same
 * catalogue whenever their name is set. Name normalisation runs in a fixed order: alias table
 * first, then the installed transform, then a log line.
 */
#include "catalog/mdlFtnTable.h"

#include "core/DebugLog.h"
#include "catalog/mdlConst_PrtName.h"

#include <QHash>

FtnModelText gFtnModel;

namespace {

struct FtnTable {
    QStringList keys;
    QHash<QString, QString> lists;
};

const FtnTable& table() {
    static const FtnTable t = [] {
        FtnTable t;
#define FTN_KEY(k) t.keys << QStringLiteral(#k);
#include "catalog/FtnKeys.inc"
#undef FTN_KEY
        const ModelCatalog& c = ModelCatalog::instance();
        // A key the catalogue has no list for stays in keys but gets no entry in lists, so FtnKeys
        // reports it while every support query on it answers false.
        for (const QString& k : t.keys)
            if (c.hasList(k)) t.lists.insert(k, c.list(k));
        return t;
    }();
    return t;
}

std::mutex gTransformMutex;
ModelNameTransform gTransform;

} // namespace

const QStringList& FtnKeys() {
    return table().keys;
}

bool FtnIsSupportedByModel(const QString& key, const QString& model, QString* list) {
    if (list) list->clear();
    const FtnTable& t = table();
    auto it = t.lists.constFind(key);
    if (it == t.lists.constEnd()) return false;
    // The ribbon key returns before *list is filled, so callers get an empty list even when the
    // answer is true.
    if (key == QLatin1String(FTNNo_IsRibbon)) {
        if (model == QLatin1String(kFtnFamilyName)) {
            TFTNQuelmo family;
            return family.IsRibbon();
        }
        return ModelInList(model, *it);
    }
    if (list) *list = *it;
    return ModelInList(model, *it);
}

bool FtnIsSupported(const QString& key, QString* list) {
    return FtnIsSupportedByModel(key, gFtnModel.get(), list);
}

void TFTNClass::SetName(const QString& name) {
    m_name = name;
    Refresh();
}

void TFTNClass::Refresh() {
    const ModelCatalog& c = ModelCatalog::instance();
    m_ribbon = ModelInList(m_name, c.list(QLatin1String(FTNNo_IsRibbon)));
    m_screenFile = ModelInList(m_name, c.list(QLatin1String(FTNNo_IsScreenFile)));
}

TFTNBaseQuelmo::TFTNBaseQuelmo() {
    SetName(QLatin1String(kFtnFamilyName));
}

void SetModelNameTransform(ModelNameTransform transform) {
    std::lock_guard<std::mutex> g(gTransformMutex);
    gTransform = std::move(transform);
}

QString NormalizeModelName(const QString& name, int traceKind) {
    QString result = name;
    for (const auto& [edition, catalogue] : ModelCatalog::instance().aliasTable())
        if (edition == name) {
            result = catalogue;
            break;
        }
    ModelNameTransform transform;
    {
        std::lock_guard<std::mutex> g(gTransformMutex);
        // Copied under the lock and called after it is released, so a transform may itself call
        // SetModelNameTransform without deadlock.
        transform = gTransform;
    }
    if (transform) {
        QString answer;
        if (transform(result, &answer) && answer != result) result = answer;
    }
    WriteDebugLog(QString("NormalizeModelName(%1): %2 -> %3").arg(traceKind).arg(name, result));
    return result;
}
