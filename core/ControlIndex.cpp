#include "core/ControlIndex.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace {
QHash<const QObject*, ControlIndex*>& indexes() {
    static QHash<const QObject*, ControlIndex*> all;
    return all;
}
// Past this many additions without a look-up, a fresh walk is cheaper than sorting them.
constexpr size_t kAddedLimit = 20000;
} // namespace

ControlIndex* ControlIndex::of(QObject* root) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!root || !app || QThread::currentThread() != app->thread() || root->thread() != app->thread())
        return nullptr;
    ControlIndex*& index = indexes()[root];
    if (!index) {
        index = new ControlIndex(root);
        // Goes with its root.
        QObject::connect(root, &QObject::destroyed, index, [index] { delete index; });
    }
    return index;
}

ControlIndex::ControlIndex(QObject* root) : m_root(root) {
    QCoreApplication::instance()->installEventFilter(this);
}

ControlIndex::~ControlIndex() {
    indexes().remove(m_root.data());
    // The root may already be gone: remove by value.
    for (auto it = indexes().begin(); it != indexes().end();)
        it = it.value() == this ? indexes().erase(it) : std::next(it);
}

bool ControlIndex::eventFilter(QObject* watched, QEvent* event) {
    if (m_built && event->type() == QEvent::ChildAdded) {
        if (m_added.size() >= kAddedLimit) {
            m_built = false; // the next look-up walks the tree again
            m_added.clear();
        } else {
            m_added.emplace_back(static_cast<QChildEvent*>(event)->child());
        }
    }
    return QObject::eventFilter(watched, event);
}

// Where an object stands under the root, as findChildren meets it: child
// positions from the root down (the root itself: none).
QList<qsizetype> ControlIndex::placeOf(const QObject* o) const {
    QList<qsizetype> place;
    for (; o && o != m_root.data(); o = o->parent())
        place.prepend(o->parent() ? o->parent()->children().indexOf(const_cast<QObject*>(o)) : 0);
    return place;
}

bool ControlIndex::under(const QObject* o) const {
    for (; o; o = o->parent())
        if (o == m_root.data()) return true;
    return false;
}

void ControlIndex::takeIn(QObject* o) {
    if (!o->objectName().isEmpty()) m_byName[o->objectName()] << o;
}

void ControlIndex::build() {
    m_byName.clear();
    m_added.clear();
    takeIn(m_root.data());
    for (QObject* o : m_root->findChildren<QObject*>())
        takeIn(o);
    m_built = true;
}

void ControlIndex::takeInAdded() {
    std::vector<QPointer<QObject>> added;
    added.swap(m_added);
    for (const QPointer<QObject>& o : added) {
        if (!o || !under(o)) continue;
        // Its own children were added before it was; they come with it here.
        const QString name = o->objectName();
        bool known = false;
        if (!name.isEmpty())
            for (const QPointer<QObject>& k : m_byName.value(name))
                known = known || k == o;
        if (known) continue;
        takeIn(o);
        for (QObject* c : o->findChildren<QObject*>()) {
            const QString n = c->objectName();
            if (n.isEmpty()) continue;
            bool seen = false;
            for (const QPointer<QObject>& k : m_byName.value(n))
                seen = seen || k == c;
            if (!seen) m_byName[n] << c;
        }
    }
}

QList<QObject*> ControlIndex::find(const QString& name) {
    QList<QObject*> out;
    if (!m_root || name.isEmpty()) return out;
    if (!m_built)
        build();
    else if (!m_added.empty())
        takeInAdded();
    auto it = m_byName.find(name);
    if (it != m_byName.end()) {
        // Gone, renamed or moved elsewhere since: dropped.
        it->removeIf([&](const QPointer<QObject>& o) { return !o || o->objectName() != name || !under(o); });
        for (const QPointer<QObject>& o : *it)
            out << o.data();
        if (out.size() > 1) {
            // Several of one name come in the tree's order, whenever each was taken in.
            QList<std::pair<QList<qsizetype>, QObject*>> placed;
            for (QObject* o : out)
                placed.append({placeOf(o), o});
            std::sort(placed.begin(), placed.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            out.clear();
            for (const auto& p : placed)
                out << p.second;
        }
    }
    if (out.isEmpty()) {
        // Named after it was taken in.
        if (m_root->objectName() == name) out << m_root.data();
        out += m_root->findChildren<QObject*>(name);
        QList<QPointer<QObject>>& list = m_byName[name];
        list.clear();
        for (QObject* o : out)
            list << o;
    }
    return out;
}
