// The generic applier: controls found by objectName, every kind of change,
// and names that are not there reported instead of silently skipped.
#include "core/ControlChange.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The widget is handed to its parent at construction, so Qt deletes it with that parent. With a
// null parent nobody owns it until a later call such as addTab takes it in. The objectName set
// here is the key that ControlChange entries use.
template <class T> T* Named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// Keep win as the owner of the whole tree: the raw pointers stay valid only as long as this
// struct. No test shows the window, which limits what visibility checks can tell.
struct Window {
    QMainWindow win;
    QTabWidget* tabs;
    QWidget* tabA;
    QWidget* tabB;
    QLabel* label;
    QPushButton* button;
    QGroupBox* group;
    QLineEdit* edit;
    QComboBox* combo;
    QTreeWidget* tree;
    QMenu* menu;
    QAction* action;

    Window() {
        win.setObjectName("frmTest");
        auto* central = new QWidget(&win);
        win.setCentralWidget(central);
        tabs = Named<QTabWidget>(central, "pcMain");
        // Both pages start without a parent and go under the tab widget through addTab. The order
        // of those calls fixes the indexes used in the checks: tabA is 0, tabB is 1.
        tabA = Named<QWidget>(nullptr, "tabA");
        tabB = Named<QWidget>(nullptr, "tabB");
        tabs->addTab(tabA, "A");
        tabs->addTab(tabB, "B");
        label = Named<QLabel>(tabA, "lblOne");
        button = Named<QPushButton>(tabA, "btnOne");
        group = Named<QGroupBox>(tabB, "grpOne");
        edit = Named<QLineEdit>(group, "edtOne");
        combo = Named<QComboBox>(group, "cmbOne");
        tree = Named<QTreeWidget>(group, "lvOne");
        menu = Named<QMenu>(&win, "mitemSub");
        // A menu entry is a QAction and no widget, so the applier has to look beyond QWidget
        // children to find it.
        action = menu->addAction("x");
        action->setObjectName("mitemLeaf");
    }
};

} // namespace

TEST(ControlApplier, AppliesEveryKindByObjectName) {
    Window w;
    ControlApplier a(&w.win);
    // The entries of cmbOne come before its select, since index 2 exists only once "a", "b" and
    // "c" are in.
    const QStringList missing = a.apply({
        ControlChange::caption("lblOne", "L"),
        ControlChange::caption("btnOne", "B"),
        ControlChange::caption("grpOne", "G"),
        ControlChange::caption("edtOne", "E"),
        ControlChange::caption("tabB", "Second"),
        ControlChange::caption("mitemSub", "Sub"),
        ControlChange::caption("mitemLeaf", "Leaf"),
        ControlChange::caption("frmTest", "Title"),
        ControlChange::visible("tabA", false),
        ControlChange::visible("btnOne", false),
        ControlChange::visible("mitemSub", false),
        ControlChange::enabled("mitemLeaf", false),
        ControlChange::readOnly("edtOne", true),
        ControlChange::itemList("cmbOne", {"a", "b", "c"}),
        ControlChange::select("cmbOne", 2),
        ControlChange::itemList("lvOne", {"Name", "Size"}),
        ControlChange::geometry("lblOne", 19, 319, -1, -1),
        ControlChange::fontSize("lblOne", 12),
    });
    EXPECT_TRUE(missing.isEmpty()) << missing.join(",").toStdString();
    EXPECT_EQ(w.label->text(), "L");
    EXPECT_EQ(w.button->text(), "B");
    EXPECT_EQ(w.group->title(), "G");
    EXPECT_EQ(w.edit->text(), "E");
    // A page's caption is the text on its tab, held by the tab widget and not by the page.
    EXPECT_EQ(w.tabs->tabText(1), "Second");
    EXPECT_EQ(w.menu->title(), "Sub");
    EXPECT_EQ(w.action->text(), "Leaf");
    EXPECT_EQ(w.win.windowTitle(), "Title");
    EXPECT_FALSE(w.tabs->isTabVisible(0));
    EXPECT_TRUE(w.tabs->isTabVisible(1));
    // isHidden tells an explicit hide apart; isVisible would be false for every child of a window
    // that was never shown.
    EXPECT_TRUE(w.button->isHidden());
    // A submenu is hidden through the action that stands for it in its parent menu.
    EXPECT_FALSE(w.menu->menuAction()->isVisible());
    EXPECT_FALSE(w.action->isEnabled());
    EXPECT_TRUE(w.edit->isReadOnly());
    EXPECT_EQ(w.combo->count(), 3);
    EXPECT_EQ(w.combo->currentIndex(), 2);
    // For a tree, the item list becomes the column headings, so "Size" lands in column 1.
    EXPECT_EQ(w.tree->headerItem()->text(1), "Size");
    // No layout manages tabA, so nothing moves the label afterwards. Only the position is checked,
    // not the outcome of the -1 sizes.
    EXPECT_EQ(w.label->pos(), QPoint(19, 319));
    EXPECT_EQ(w.label->font().pointSize(), 12);
    for (const char* n : {"lblOne", "tabB", "mitemSub", "mitemLeaf", "frmTest"})
        EXPECT_FALSE(ControlApplier::captionOf(a.find(n).value(0)).isEmpty()) << n;
    // Neither page is on screen here, so isShown has to report the tab's own state: tabA was
    // hidden above, tabB was not.
    EXPECT_FALSE(ControlApplier::isShown(w.tabA));
    EXPECT_TRUE(ControlApplier::isShown(w.tabB));
}

TEST(ControlApplier, ReportsNamesThatAreNotThereAndPassesWindowSteps) {
    Window w;
    ControlApplier a(&w.win);
    QStringList steps;
    a.onWindowChange = [&](const ControlChange& c) { steps << c.name; };
    const QStringList missing =
        a.apply({ControlChange::visible("lblOen", false), ControlChange::caption("lblOne", "x"),
                 ControlChange::caption("lblOen", "y"), ControlChange::call("DoThing"),
                 ControlChange::windowFlag("SomeFlag", true),
                 // a kind the control cannot take counts as not applied
                 ControlChange::itemList("lblOne", {"a"})});
    // lblOen fails twice yet is listed once. lblOne is listed although its caption went through,
    // because its item list did not.
    EXPECT_EQ(missing, (QStringList{"lblOen", "lblOne"}));
    // Calls and window flags reach the callback in list order, and their names do not count as
    // missing.
    EXPECT_EQ(steps, (QStringList{"DoThing", "SomeFlag"}));
    EXPECT_EQ(w.label->text(), "x");
}
