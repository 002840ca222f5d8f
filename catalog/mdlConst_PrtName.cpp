/*
 * Parses the tab-separated catalogue text into constants, aliases, model lists and edition
 * entries, then answers look-ups by id. The text is read in one pass, so a line can refer only to
 * constants defined above it; edition entries are resolved after the pass. Faults are collected
 * while parsing goes on, and a catalogue with faults still serves what it could read. The free
 * functions at the end all go through the one shared instance.
 */
#include "catalog/mdlConst_PrtName.h"

#include <QFile>
#include <QSet>

namespace {

// A lone "," passes, since it both starts and ends with a comma; an empty part passes too.
bool isFragment(const QString& part) {
    return part.isEmpty() || (part.startsWith(',') && part.endsWith(','));
}

// An unopened resource yields empty text, which fromText() records as an error.
QString loadResourceText() {
    QFile f(QStringLiteral(":/catalog/ModelCatalog.dat"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The list must have commas at both ends: "B" is found in ",A,B," but not in "A,B". The commas
// also keep "B" from matching inside "AB".
bool ModelInList(const QString& model, const QString& list) {
    return list.contains(QLatin1Char(',') + model + QLatin1Char(','));
}

// Framing commas produce empty entries, which are dropped: ",A,B,,A," gives A, B.
QStringList ListModels(const QString& list) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& e : list.split(QLatin1Char(','))) {
        if (e.isEmpty() || seen.contains(e)) continue;
        seen.insert(e);
        out << e;
    }
    return out;
}

const ModelCatalog& ModelCatalog::instance() {
    // Function-local static: built once, safe from any thread.
    static const ModelCatalog catalog = [] {
        ModelCatalog c = fromText(loadResourceText());
        // Faults are only logged here; callers get the catalogue either way.
        if (!c.ok()) qWarning("model catalogue: %s", qPrintable(c.errors().join("; ")));
        return c;
    }();
    return catalog;
}

ModelCatalog ModelCatalog::fromText(const QString& text) {
    ModelCatalog c;
    if (text.isEmpty()) {
        c.m_errors << "no catalogue data";
        return c;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    // n counts from 0, the reported line number from 1.
    auto fail = [&](int n, const QString& why) { c.m_errors << QString("line %1: %2").arg(n + 1).arg(why); };
    auto addConst = [&](int n, const Constant& k) {
        // The first definition stays in force; the later one is reported and dropped.
        if (c.m_constIndex.contains(k.id)) return fail(n, "constant defined twice: " + k.id);
        // A comma inside a name would split it into two entries once it stands in a list.
        if (k.editionName.contains(',') || k.catalogueName.contains(','))
            return fail(n, "model name with a comma: " + k.id);
        // The size before the append is the position the new entry gets, so the index goes in
        // first.
        c.m_constIndex.insert(k.id, int(c.m_constants.size()));
        c.m_constants << k;
    };
    // The pointer aims into m_constants, so it must not be kept beyond the next addConst().
    auto constRef = [&](int n, const QString& id) -> const Constant* {
        auto it = c.m_constIndex.constFind(id);
        if (it == c.m_constIndex.constEnd()) {
            fail(n, "unknown constant: " + id);
            return nullptr;
        }
        return &c.m_constants[*it];
    };
    auto addList = [&](int n, List l) {
        if (c.m_listIndex.contains(l.id)) return fail(n, "list defined twice: " + l.id);
        if (!l.text.startsWith(',') || !l.text.endsWith(','))
            return fail(n, "list not framed by commas: " + l.id);
        c.m_listIndex.insert(l.id, int(c.m_lists.size()));
        c.m_lists << l;
    };

    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString& what = f[0];
        if (what == "typed" && f.size() == 4) {
            addConst(n, {f[1], "typed", f[2], f[3]});
        } else if (what == "const" && f.size() == 4) {
            // Field 2 is the role here; the one name in field 3 serves as both edition and
            // catalogue name.
            addConst(n, {f[1], f[2], f[3], f[3]});
        } else if (what == "alias" && (f.size() == 2 || f.size() == 3)) {
            // With one id, both names come from that constant; with two, the edition name comes
            // from the first and the catalogue name from the second.
            const Constant* ed = constRef(n, f[1]);
            const Constant* cat = f.size() == 3 ? constRef(n, f[2]) : ed;
            if (ed && cat) c.m_alias.append({ed->editionName, cat->catalogueName});
        } else if (what == "list" && f.size() == 3) {
            addList(n, {f[1], false, {f[2]}, f[2]});
        } else if (what == "compose" && f.size() >= 3) {
            // Joins the parts in order: ",A,", "@c", ",B," with M as the catalogue name of c gives
            // ",A,M,B,". Two constants in a row need a "," part between them.
            List l{f[1], true, f.mid(2), {}};
            bool good = true;
            for (int i = 0; i < l.parts.size(); ++i) {
                const QString& p = l.parts[i];
                if (p.startsWith('@')) {
                    // A constant stands between commas, so it is an entry of its own.
                    bool framed = i > 0 && i + 1 < l.parts.size() && l.parts[i - 1].endsWith(',') &&
                                  l.parts[i + 1].startsWith(',');
                    const Constant* k = constRef(n, p.mid(1));
                    // constRef() has already reported an unknown id. The loop goes on so that
                    // further bad parts of this line are reported too.
                    if (!k || !framed) {
                        if (k) fail(n, "constant not between commas in " + l.id);
                        good = false;
                        continue;
                    }
                    l.text += k->catalogueName;
                } else if (isFragment(p)) {
                    l.text += p;
                } else {
                    fail(n, "bad part in " + l.id);
                    good = false;
                }
            }
            // A list with a bad part is left out whole, so its id stays unknown to list() and to
            // edition entries.
            if (good) addList(n, l);
        } else if (what == "local" && f.size() == 3) {
            if (!f[2].startsWith(',') || !f[2].endsWith(',')) fail(n, "local list not framed: " + f[1]);
            c.m_local.insert(f[1], f[2]);
        } else if (what == "template" && f.size() == 3) {
            c.m_templates.insert(f[1].toInt(), f[2]);
        } else if (what == "edition" && f.size() >= 4) {
            // The key joins class name and purpose, as editionParts() does; the two must keep the
            // same form.
            c.m_edition.insert(f[1] + "|" + f[2], f.mid(3));
        } else {
            fail(n, "unreadable line");
        }
    }
    // Edition parts must resolve.
    for (auto it = c.m_edition.constBegin(); it != c.m_edition.constEnd(); ++it)
        for (const QString& p : it.value()) {
            QStringList dummy;
            QString err = c.resolveEditionPart(p, &dummy);
            if (!err.isEmpty()) c.m_errors << it.key() + ": " + err;
        }
    return c;
}

QString ModelCatalog::constant(const QString& id, int kind) const {
    auto it = m_constIndex.constFind(id);
    if (it == m_constIndex.constEnd()) return {};
    const Constant& k = m_constants[*it];
    return kind == 0 ? k.editionName : k.catalogueName;
}

QString ModelCatalog::list(const QString& id) const {
    auto it = m_listIndex.constFind(id);
    return it == m_listIndex.constEnd() ? QString() : m_lists[*it].text;
}

// The first character selects the kind: "%" expands a list, "@" takes a constant, "=" gives a
// literal name without commas. Returns an empty text on success and appends to out only then.
QString ModelCatalog::resolveEditionPart(const QString& part, QStringList* out) const {
    if (part.startsWith('%')) {
        if (!hasList(part.mid(1))) return "unknown list " + part;
        *out << ListModels(list(part.mid(1)));
    } else if (part.startsWith('@')) {
        if (!m_constIndex.contains(part.mid(1))) return "unknown constant " + part;
        *out << constant(part.mid(1), 0); // editions offer the edition name
    } else if (part.startsWith('=') && part.size() > 1 && !part.contains(',')) {
        *out << part.mid(1);
    } else {
        return "bad part " + part;
    }
    return {};
}

QString ModelCatalog::editionModels(const QString& className, const QString& what) const {
    QStringList names;
    // Errors are ignored here, as fromText() has recorded them; a part that fails adds no names.
    for (const QString& p : editionParts(className, what))
        resolveEditionPart(p, &names);
    // Parts may overlap: a list ",A,B," followed by "=B" and "=C" gives "A,B,C".
    names.removeDuplicates();
    return names.join(',');
}

// The id must match the one in the catalogue data; an unknown id gives an empty text, in which
// ModelInList() finds no model.
static QString L(const char* id) {
    return ModelCatalog::instance().list(QLatin1String(id));
}

QString PrintSpeedModelsA() {
    return L("PrintSpeedModelsA");
}
QString PrintSpeedModelsB() {
    return L("PrintSpeedModelsB");
}
QString PrintSpeedModelsC() {
    return L("PrintSpeedModelsC");
}
QString PrintSpeedModelsD() {
    return L("PrintSpeedModelsD");
}
QString PrintSpeedModelsE() {
    return L("PrintSpeedModelsE");
}
QString PrintSpeedModelsF() {
    return L("PrintSpeedModelsF");
}
QString PrintSpeedModelsG() {
    return L("PrintSpeedModelsG");
}
QString PrintSpeedModelsH() {
    return L("PrintSpeedModelsH");
}
QString PrintSpeedModelsI() {
    return L("PrintSpeedModelsI");
}
QString PrintSpeedModelsJ() {
    return L("PrintSpeedModelsJ");
}
QString PrintSpeedModelsK() {
    return L("PrintSpeedModelsK");
}
QString PrintSpeedModelsL() {
    return L("PrintSpeedModelsL");
}
QString PrintSpeedModelsM() {
    return L("PrintSpeedModelsM");
}
QString PrintSpeedModelsN() {
    return L("PrintSpeedModelsN");
}
QString HideTabOtherAModels() {
    return L("HideTabOtherAModels");
}

QString LocalModelList(const QString& role) {
    return ModelCatalog::instance().localList(role);
}
QString TestTemplateModel(int n) {
    return ModelCatalog::instance().testTemplateModel(n);
}
