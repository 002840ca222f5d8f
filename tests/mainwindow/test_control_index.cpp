// The window's name index must give what a tree search gives after every
// kind of change a pass makes to the tree once the index was built.
#include "core/ControlIndex.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The parent is set before the name, so a child joins the tree nameless and is renamed at once. An
// index that read names only on insertion would miss it.
template <class T> T* Named(QWidget* parent, const QString& name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

struct Tree {
    QWidget outside; // declared first: gone after the window
    QMainWindow win;
    QTabWidget* tabs;
    QWidget* page;
    Tree() {
        win.setObjectName("frmIndex");
        auto* central = Named<QWidget>(&win, "central");
        win.setCentralWidget(central);
        tabs = Named<QTabWidget>(central, "pcMain");
        page = Named<QWidget>(nullptr, "tabMain");
        tabs->addTab(page, "main");
        Named<QLabel>(page, "lblOne");
        Named<QLineEdit>(page, "edtOne");
        Named<QComboBox>(page, "cmbOne");
    }
};

// findChildren leaves out the object it starts from, so the root is checked separately and put
// first.
QList<QObject*> TreeSearch(QObject* root, const QString& name) {
    QList<QObject*> out;
    if (root->objectName() == name) out << root;
    return out + root->findChildren<QObject*>(name);
}

// The list comparison covers order as well as content, so duplicates must come out in tree order.
void ExpectSameAsTree(Tree& t, const QString& name) {
    ControlIndex* index = ControlIndex::of(&t.win);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->find(name), TreeSearch(&t.win, name)) << name.toStdString();
    // findChild looks at direct children before going deeper, so its pick can differ from the head
    // of the list above. With a second edtOne directly under central, it returns that one, while
    // findChildren meets the one on the page first. For frmIndex it returns null, as the window is
    // not its own child.
    EXPECT_EQ(index->first<QWidget>(name), t.win.findChild<QWidget*>(name)) << name.toStdString();
}

} // namespace

TEST(ControlIndex, GivesWhatATreeSearchGivesAfterEveryKindOfChange) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(Tree&)> change;
    };
    // A rename is checked from both sides: lblOne must be gone and lblOther must be found.
    const Case cases[] = {
        {"made with its parent", "lblNew", [](Tree& t) { Named<QLabel>(t.page, "lblNew"); }},
        {"built apart, then put in as a tab", "edtDeep",
         [](Tree& t) {
             // The subtree is complete before addTab attaches it, so edtDeep gets no new parent of
             // its own; only tabNew does.
             auto* tab = Named<QWidget>(nullptr, "tabNew");
             auto* box = Named<QWidget>(tab, "pnlBox");
             Named<QLineEdit>(box, "edtDeep");
             t.tabs->addTab(tab, "new");
         }},
        {"named after it was made", "lblLate",
         [](Tree& t) {
             // Named would set the name straight away, leaving no room for a lookup between
             // creation and naming.
             auto* l = new QLabel(t.page);
             ControlIndex::of(&t.win)->find("lblOne"); // takes it in while it has no name
             l->setObjectName("lblLate");
         }},
        {"renamed", "lblOne", [](Tree& t) { t.win.findChild<QLabel*>("lblOne")->setObjectName("lblOther"); }},
        {"renamed, old name looked up anew", "lblOther",
         [](Tree& t) { t.win.findChild<QLabel*>("lblOne")->setObjectName("lblOther"); }},
        {"deleted", "edtOne", [](Tree& t) { delete t.win.findChild<QLineEdit*>("edtOne"); }},
        {"moved out of the window", "cmbOne",
         [](Tree& t) { t.win.findChild<QComboBox*>("cmbOne")->setParent(&t.outside); }},
        {"a second of the name, of another kind", "edtOne", [](Tree& t) { Named<QLabel>(t.page, "edtOne"); }},
        {"a second of the name and kind, earlier in the tree", "edtOne",
         [](Tree& t) { Named<QLineEdit>(t.win.centralWidget(), "edtOne"); }},
        {"the window itself", "frmIndex", [](Tree&) {}},
        {"no such control", "btnNone", [](Tree&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh tree, so a deletion or rename cannot reach the next one.
        auto t = std::make_unique<Tree>();
        ControlIndex* index = ControlIndex::of(&t->win);
        ASSERT_NE(index, nullptr);
        // btnNone is looked up too, so a miss is also asked for before the change.
        for (const char* n : {"lblOne", "edtOne", "cmbOne", "btnNone"})
            index->find(n); // built before the change
        c.change(*t);
        ExpectSameAsTree(*t, c.name);
    }
}

TEST(ControlIndex, GoesWithItsWindow) {
    auto t = std::make_unique<Tree>();
    // QPointer turns null when its object is destroyed, so the last check can be made without
    // touching a dangling pointer.
    QPointer<ControlIndex> index = ControlIndex::of(&t->win);
    ASSERT_TRUE(index);
    // A second request for the same window must give the same index, not build another.
    EXPECT_EQ(ControlIndex::of(&t->win), index.data());
    t.reset();
    EXPECT_TRUE(index.isNull());
}
