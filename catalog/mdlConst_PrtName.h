#pragma once
// The model catalogue: model-name constants and model lists, held as data in
// ModelCatalog.dat (written by catalog/gen/gen_catalog.py, compiled in as a
// resource) and loaded once, on first use, by any thread.
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class ModelCatalog {
public:
    struct Constant {
        QString id;
        QString role;          // "typed", "aliasEdition", "aliasCatalogue", "edition", "member"
        QString editionName;   // kind 0
        QString catalogueName; // kind 1 (the same text for untyped constants)
    };
    struct List {
        QString id;
        bool composed = false;
        QStringList parts; // composed: fragments and "@constant"; literal: the one text
        QString text;      // the built list
    };

    static const ModelCatalog& instance();
    // Parses catalogue data; errors() lists every fault found.
    static ModelCatalog fromText(const QString& text);

    bool ok() const { return m_errors.isEmpty(); }
    QStringList errors() const { return m_errors; }

    // A constant's name; kind 0 = edition name, 1 = catalogue name (only typed
    // constants differ). Unknown id: empty.
    QString constant(const QString& id, int kind = 1) const;
    const QVector<Constant>& constants() const { return m_constants; }
    // Edition name and catalogue name of every alias entry, in table order.
    const QVector<QPair<QString, QString>>& aliasTable() const { return m_alias; }

    // The text of a catalogue list; an unknown id gives the empty text.
    QString list(const QString& id) const;
    bool hasList(const QString& id) const { return m_listIndex.contains(id); }
    const QVector<List>& lists() const { return m_lists; }

    // A model list kept by one operation, by its role; unknown role: empty.
    QString localList(const QString& role) const { return m_local.value(role); }
    QStringList localRoles() const { return m_local.keys(); }

    // Model whose test template the printer stores (n = 1..3).
    QString testTemplateModel(int n) const { return m_templates.value(n); }

    // An edition's model list ("own", "second", "debugextra", "realextra"):
    // comma-separated distinct names, without framing commas.
    QString editionModels(const QString& className, const QString& what) const;
    QStringList editionParts(const QString& className, const QString& what) const {
        return m_edition.value(className + "|" + what);
    }

private:
    QString resolveEditionPart(const QString& part, QStringList* out) const;

    QStringList m_errors;
    QVector<Constant> m_constants;
    QHash<QString, int> m_constIndex;
    QVector<QPair<QString, QString>> m_alias;
    QVector<List> m_lists;
    QHash<QString, int> m_listIndex;
    QHash<QString, QString> m_local;
    QHash<int, QString> m_templates;
    QHash<QString, QStringList> m_edition;
};

// Membership: "," + model + "," occurs in the list (case-sensitive, no trimming).
bool ModelInList(const QString& model, const QString& list);
// The distinct non-empty entries, in order of first appearance.
QStringList ListModels(const QString& list);

// Lists read outside the feature table.
QString PrintSpeedModelsA();
QString PrintSpeedModelsB();
QString PrintSpeedModelsC();
QString PrintSpeedModelsD();
QString PrintSpeedModelsE();
QString PrintSpeedModelsF();
QString PrintSpeedModelsG();
QString PrintSpeedModelsH();
QString PrintSpeedModelsI();
QString PrintSpeedModelsJ();
QString PrintSpeedModelsK();
QString PrintSpeedModelsL();
QString PrintSpeedModelsM();
QString PrintSpeedModelsN();
QString HideTabOtherAModels();

// Operation-local lists by role (see ModelCatalog.dat, "local" lines).
QString LocalModelList(const QString& role);
QString TestTemplateModel(int n);
