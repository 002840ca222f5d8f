#pragma once
// One change of one control, named by its objectName, and the generic applier
// that finds the control in a window and carries the change out. Rules and
// caption tables produce lists of these, so they can be checked without a window.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct ControlChange {
    enum Kind {
        Visible,  // flag
        Enabled,  // flag
        ReadOnly, // flag: edits and combo boxes
        Caption,  // text: label, button, group box, tab, menu item, window
        Items,    // items: combo box items, list-view column captions
        Select,   // number: combo box item (-1: none)
        Geometry, // left, top, width, height; -1 keeps that value
        FontSize, // number: point size
        Flag,     // a named flag of the window (no control): flag
        Call,     // a named step of the window (no control)
    };
    QString name;
    Kind kind = Visible;
    bool flag = false;
    QString text;
    QStringList items;
    int number = 0;
    int left = -1, top = -1, width = -1, height = -1;
    int rule = 0; // the rule or step that made it, for traces

    static ControlChange visible(const QString& n, bool v, int rule = 0);
    static ControlChange enabled(const QString& n, bool v, int rule = 0);
    static ControlChange readOnly(const QString& n, bool v, int rule = 0);
    static ControlChange caption(const QString& n, const QString& t, int rule = 0);
    static ControlChange itemList(const QString& n, const QStringList& items, int rule = 0);
    static ControlChange select(const QString& n, int index, int rule = 0);
    static ControlChange geometry(const QString& n, int l, int t, int w, int h, int rule = 0);
    static ControlChange fontSize(const QString& n, int size, int rule = 0);
    static ControlChange windowFlag(const QString& n, bool v, int rule = 0);
    static ControlChange call(const QString& n, int rule = 0);

    bool namesControl() const { return kind != Flag && kind != Call; }
    bool operator==(const ControlChange& o) const;
};
using ControlChanges = QVector<ControlChange>;

// The last change of a kind to a control in a list (nullptr: none).
const ControlChange* LastChange(const ControlChanges& changes, const QString& name, ControlChange::Kind kind);

// Finds controls by objectName under a root (menus and actions included) and
// applies changes. A change naming a control that is not there is not applied;
// apply() returns those names so that callers and tests see them.
class ControlApplier {
public:
    explicit ControlApplier(QObject* root);
    // Flag and Call changes go here; without a handler they are ignored.
    std::function<void(const ControlChange&)> onWindowChange;

    QStringList apply(const ControlChanges& changes);
    bool applyOne(const ControlChange& change);

    // Every object under the root with that objectName, through the root's
    // index: a pass names hundreds of controls in a tree of thousands.
    QList<QObject*> find(const QString& name) const;
    bool exists(const QString& name) const { return !find(name).isEmpty(); }

    // The caption a control shows now (the same places a Caption change writes).
    static QString captionOf(QObject* object);
    static bool isShown(QObject* object);

private:
    static bool applyTo(QObject* object, const ControlChange& change);
    QPointer<QObject> m_root;
};
