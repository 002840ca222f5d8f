/*
 * Builds change records and carries them out on live Qt objects. A list goes through apply() in
 * order; applyOne() hands window flags and calls to the onWindowChange handler and looks the other
 * names up, and applyTo() then acts on each object found according to its class. captionOf() and
 * isShown() read the state back by testing classes in the same order as applyTo(), so a class
 * added to one side has to be added to the other at the same place.
 */
#include "core/ControlChange.h"

#include "core/ControlIndex.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// A caption on a progress bar stands before its percentage.
const QString kProgressSuffix = QStringLiteral("  %p%");

// Fields the kind does not use keep their defaults, which operator== relies on when it compares
// them all.
ControlChange make(const QString& n, ControlChange::Kind k, int rule) {
    ControlChange c;
    c.name = n;
    c.kind = k;
    c.rule = rule;
    return c;
}

// The tab widget a page belongs to, and the page's index there.
QTabWidget* tabOf(QObject* o, int* index) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is that stack and
    // its grandparent the tab widget.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs) return nullptr;
    const int i = tabs->indexOf(w);
    // On every failing path *index is left as the caller set it; it may be used only when a tab
    // widget is returned.
    if (i < 0) return nullptr;
    *index = i;
    return tabs;
}

} // namespace

ControlChange ControlChange::visible(const QString& n, bool v, int rule) {
    auto c = make(n, Visible, rule);
    c.flag = v;
    return c;
}
ControlChange ControlChange::enabled(const QString& n, bool v, int rule) {
    auto c = make(n, Enabled, rule);
    c.flag = v;
    return c;
}
ControlChange ControlChange::readOnly(const QString& n, bool v, int rule) {
    auto c = make(n, ReadOnly, rule);
    c.flag = v;
    return c;
}
ControlChange ControlChange::caption(const QString& n, const QString& t, int rule) {
    auto c = make(n, Caption, rule);
    c.text = t;
    return c;
}
ControlChange ControlChange::itemList(const QString& n, const QStringList& items, int rule) {
    auto c = make(n, Items, rule);
    c.items = items;
    return c;
}
ControlChange ControlChange::select(const QString& n, int index, int rule) {
    auto c = make(n, Select, rule);
    c.number = index;
    return c;
}
ControlChange ControlChange::geometry(const QString& n, int l, int t, int w, int h, int rule) {
    auto c = make(n, Geometry, rule);
    c.left = l;
    c.top = t;
    c.width = w;
    c.height = h;
    return c;
}
ControlChange ControlChange::fontSize(const QString& n, int size, int rule) {
    auto c = make(n, FontSize, rule);
    c.number = size;
    return c;
}
ControlChange ControlChange::windowFlag(const QString& n, bool v, int rule) {
    auto c = make(n, Flag, rule);
    c.flag = v;
    return c;
}
ControlChange ControlChange::call(const QString& n, int rule) {
    return make(n, Call, rule);
}

// The rule number is left out on purpose: the same change made by two different rules counts as
// equal.
bool ControlChange::operator==(const ControlChange& o) const {
    return name == o.name && kind == o.kind && flag == o.flag && text == o.text && items == o.items &&
           number == o.number && left == o.left && top == o.top && width == o.width && height == o.height;
}

// The result points into the caller's list, so it lasts only until that list is changed or
// destroyed.
const ControlChange* LastChange(const ControlChanges& changes, const QString& name,
                                ControlChange::Kind kind) {
    // Searched from the back, because changes are applied in order and the last one is what the
    // control ends up with.
    for (auto it = changes.crbegin(); it != changes.crend(); ++it)
        if (it->kind == kind && it->name == name) return &*it;
    return nullptr;
}

ControlApplier::ControlApplier(QObject* root) : m_root(root) {}

QList<QObject*> ControlApplier::find(const QString& name) const {
    QList<QObject*> out;
    // m_root turns null by itself when the root is destroyed; look-ups then find nothing instead
    // of touching a dead object.
    if (!m_root || name.isEmpty()) return out;
    if (ControlIndex* index = ControlIndex::of(m_root)) return index->find(name);
    // findChildren() leaves out the object it is called on, so the root is tested separately and
    // comes first.
    if (m_root->objectName() == name) out << m_root.data();
    out += m_root->findChildren<QObject*>(name);
    return out;
}

// A failed change does not stop the ones after it. A name is returned once however often it fails,
// and also when the control exists but its class cannot take the change, such as an item list for
// a label.
QStringList ControlApplier::apply(const ControlChanges& changes) {
    QStringList missing;
    for (const ControlChange& c : changes)
        if (!applyOne(c) && !missing.contains(c.name)) missing << c.name;
    return missing;
}

bool ControlApplier::applyOne(const ControlChange& c) {
    if (!c.namesControl()) {
        if (onWindowChange) onWindowChange(c);
        // Counts as done even without a handler, so names of window flags and calls never show up
        // among the missing ones.
        return true;
    }
    // Several objects may share one name; the change goes to all of them and succeeds if at least
    // one takes it.
    const QList<QObject*> objects = find(c.name);
    bool done = false;
    // applyTo() stands left of the || so that it runs for every object; the other way round, the
    // first success would keep the rest from being changed.
    for (QObject* o : objects)
        done = applyTo(o, c) || done;
    return done;
}

bool ControlApplier::applyTo(QObject* o, const ControlChange& c) {
    int tabIndex = -1;
    // Tested before everything else: a change that names a tab page is meant for its tab, although
    // the page is a plain widget too.
    QTabWidget* tabs = tabOf(o, &tabIndex);
    auto* menu = qobject_cast<QMenu*>(o);
    // A menu is shown, hidden and greyed through its menuAction(), the entry in the parent menu or
    // menu bar. As QMenu is also a QWidget, the action has to be tried before w, or
    // setVisible(true) would open the menu itself.
    auto* action = menu ? menu->menuAction() : qobject_cast<QAction*>(o);
    auto* w = qobject_cast<QWidget*>(o);

    switch (c.kind) {
    case ControlChange::Visible:
        if (tabs)
            tabs->setTabVisible(tabIndex, c.flag);
        else if (action)
            action->setVisible(c.flag);
        else if (w)
            w->setVisible(c.flag);
        else
            return false;
        return true;
    case ControlChange::Enabled:
        if (tabs)
            tabs->setTabEnabled(tabIndex, c.flag);
        else if (action)
            action->setEnabled(c.flag);
        else if (w)
            w->setEnabled(c.flag);
        else
            return false;
        return true;
    case ControlChange::ReadOnly:
        if (auto* e = qobject_cast<QLineEdit*>(o))
            e->setReadOnly(c.flag);
        else if (auto* t = qobject_cast<QTextEdit*>(o))
            t->setReadOnly(c.flag);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(o))
            p->setReadOnly(c.flag);
        else if (!w)
            return false;
        return true;
    case ControlChange::Caption:
        // Goes from particular classes to general ones. Menus must come before the isWindow()
        // test, as a popup menu is a window as well. The property fallbacks ask the meta-object
        // first, because setProperty() with an undeclared name would just create a dynamic
        // property and the change would wrongly look done.
        if (tabs)
            tabs->setTabText(tabIndex, c.text);
        else if (menu)
            menu->setTitle(c.text);
        else if (action)
            action->setText(c.text);
        else if (auto* l = qobject_cast<QLabel*>(o))
            l->setText(c.text);
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            b->setText(c.text);
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            g->setTitle(c.text);
        else if (auto* e = qobject_cast<QLineEdit*>(o))
            e->setText(c.text);
        else if (auto* t = qobject_cast<QTextEdit*>(o))
            t->setPlainText(c.text);
        else if (auto* p = qobject_cast<QProgressBar*>(o))
            p->setFormat(c.text + kProgressSuffix);
        else if (w && w->isWindow())
            w->setWindowTitle(c.text);
        else if (o->metaObject()->indexOfProperty("text") >= 0)
            o->setProperty("text", c.text);
        else if (o->metaObject()->indexOfProperty("title") >= 0)
            o->setProperty("title", c.text);
        else
            return false;
        return true;
    case ControlChange::Items:
        if (auto* cb = qobject_cast<QComboBox*>(o)) {
            // Clearing drops the current item, so a Select change for the same box has to stand
            // after its Items change in the list.
            cb->clear();
            cb->addItems(c.items);
        } else if (auto* tw = qobject_cast<QTreeWidget*>(o)) {
            // For a tree the items are column captions; its rows stay as they are.
            tw->setHeaderLabels(c.items);
        } else if (auto* lw = qobject_cast<QListWidget*>(o)) {
            lw->clear();
            lw->addItems(c.items);
        } else {
            return false;
        }
        return true;
    case ControlChange::Select:
        // With 3 items, 2 selects the last one, while 3 or more gives -1, no selection.
        if (auto* cb = qobject_cast<QComboBox*>(o))
            cb->setCurrentIndex(c.number < cb->count() ? c.number : -1);
        else
            return false;
        return true;
    case ControlChange::Geometry: {
        if (!w) return false;
        // Negative values keep what is there: a widget at 10,20 sized 100x30, given 50, -1, -1,
        // 40, ends up at 50,20 sized 100x40. A negative position therefore cannot be asked for.
        const QRect g = w->geometry();
        w->setGeometry(c.left >= 0 ? c.left : g.x(), c.top >= 0 ? c.top : g.y(),
                       c.width >= 0 ? c.width : g.width(), c.height >= 0 ? c.height : g.height());
        return true;
    }
    case ControlChange::FontSize: {
        // Qt accepts only point sizes above 0, and 0 is also the default of number.
        if (!w || c.number <= 0) return false;
        // Starts from a copy of the widget's font, so family, weight and style survive the new
        // size.
        QFont f = w->font();
        f.setPointSize(c.number);
        w->setFont(f);
        return true;
    }
    // applyOne() has already dealt with these two kinds; they stand here so that the switch covers
    // every Kind.
    case ControlChange::Flag:
    case ControlChange::Call:
        return true;
    }
    return false;
}

QString ControlApplier::captionOf(QObject* o) {
    int tabIndex = -1;
    if (QTabWidget* tabs = tabOf(o, &tabIndex)) return tabs->tabText(tabIndex);
    if (auto* menu = qobject_cast<QMenu*>(o)) return menu->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
    if (auto* t = qobject_cast<QTextEdit*>(o)) return t->toPlainText();
    if (auto* p = qobject_cast<QProgressBar*>(o)) {
        QString f = p->format();
        // Takes off what the Caption change added: "Copying  %p%" reads back as "Copying". A
        // format set elsewhere without that ending is returned whole.
        if (f.endsWith(kProgressSuffix)) f.chop(kProgressSuffix.size());
        return f;
    }
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) return w->windowTitle();
    if (o->metaObject()->indexOfProperty("text") >= 0) return o->property("text").toString();
    if (o->metaObject()->indexOfProperty("title") >= 0) return o->property("title").toString();
    return QString();
}

bool ControlApplier::isShown(QObject* o) {
    int tabIndex = -1;
    if (QTabWidget* tabs = tabOf(o, &tabIndex)) return tabs->isTabVisible(tabIndex);
    if (auto* menu = qobject_cast<QMenu*>(o)) return menu->menuAction()->isVisible();
    if (auto* a = qobject_cast<QAction*>(o)) return a->isVisible();
    // isHidden() tells the widget's own state. isVisible() would also be false for a shown control
    // whose window is not on screen yet.
    if (auto* w = qobject_cast<QWidget*>(o)) return !w->isHidden();
    return false;
}
