#pragma once
// The objects under a root (a window or form) by objectName, without a tree
// search per look-up: a window of thousands of controls is walked once, and
// what is added under it later is taken in at the next look-up. A name the
// index does not hold is searched for in the tree, so a control named after
// it was indexed is still found. Main thread only.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class ControlIndex : public QObject {
public:
    // The root's index, made on first use; nullptr without an application
    // object (nothing would tell it about new controls).
    static ControlIndex* of(QObject* root);

    // Every object under the root (the root included) with that name, in the
    // order findChildren gives them.
    QList<QObject*> find(const QString& name);

    // The object findChild<T*>(name) gives under the root (the root excluded).
    template <class T> T* first(const QString& name) {
        T* hit = nullptr;
        for (QObject* o : find(name)) {
            if (o == m_root.data()) continue;
            if (T* t = qobject_cast<T*>(o)) {
                if (hit) return m_root->findChild<T*>(name); // two of a kind: the tree's order decides
                hit = t;
            }
        }
        return hit;
    }

    ~ControlIndex() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ControlIndex(QObject* root);
    void build();
    void takeIn(QObject* o);
    void takeInAdded();
    bool under(const QObject* o) const;
    QList<qsizetype> placeOf(const QObject* o) const;

    QPointer<QObject> m_root;
    bool m_built = false;
    QHash<QString, QList<QPointer<QObject>>> m_byName;
    std::vector<QPointer<QObject>> m_added; // children added anywhere since the last look-up
};

// A control by name under root through the root's index (a tree search when there is none).
template <class T> T* FindControl(QObject* root, const QString& name) {
    if (!root) return nullptr;
    if (ControlIndex* index = ControlIndex::of(root)) return index->first<T>(name);
    return root->findChild<T*>(name);
}
