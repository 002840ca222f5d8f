#include "CaptionCheck.h"

#include "core/ControlChange.h"
#include "core/IniFile.h"
#include "core/mdlGlobal.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Words, not signs ("...", "%p%"), come from a language file.
bool HasWords(const QString& caption) {
    return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetter(); }) &&
           !caption.contains('%');
}

// The page of a tab the user can pick.
bool PageOfAShownTab(QWidget* w) {
    QWidget* stack = w->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(w) >= 0 && tabs->isTabVisible(tabs->indexOf(w));
}

bool IsBox(const QWidget* w) {
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w);
}

} // namespace

// Every text of a language file, also as a caption may show it (ones removed,
// numbers put in).
QSet<QString> LanguageTexts(const QString& id) {
    QSet<QString> out;
    const IniFile file(gLangDir + "UtilityLanguage_" + id + ".ini");
    for (const QString& key : file.keys(id)) {
        const QString v = file.readString(id, key);
        out << v.trimmed() << QString(v).remove('1').trimmed();
        if (v.contains("%1"))
            for (int n = 1; n <= 5; ++n)
                out << v.arg(n);
    }
    return out;
}

// Why a shown control's caption is cut; empty when it is whole.
QString CutCaption(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    auto widest = [&fm](const QString& text) {
        int most = 0;
        for (const QString& line : text.split('\n'))
            most = std::max(most, fm.horizontalAdvance(QString(line).remove('&')));
        return most;
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return {};
        if (l->wordWrap()) {
            // What cannot go onto two lines: a word, or a single sign of a script that breaks anywhere.
            QTextBoundaryFinder lines(QTextBoundaryFinder::Line, l->text());
            for (qsizetype from = 0, to = lines.toNextBoundary(); to > 0;
                 from = to, to = lines.toNextBoundary()) {
                const QString word = l->text().mid(from, to - from).trimmed();
                if (fm.horizontalAdvance(word) > l->width()) return "word " + word;
            }
            return l->heightForWidth(l->width()) > l->height() + 1 ? QStringLiteral("lines") : QString();
        }
        return widest(l->text()) > l->contentsRect().width() ? QStringLiteral("width") : QString();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return widest(b->text()) > b->width() - 4 ? QStringLiteral("width") : QString();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return widest(g->title()) > g->width() - 8 ? QStringLiteral("title") : QString();
    // Read-only boxes that stand for labels.
    if (auto* e = qobject_cast<QLineEdit*>(w);
        e && e->isReadOnly() && e->objectName().startsWith("edtlbl", Qt::CaseInsensitive))
        return widest(e->text()) > e->contentsRect().width() - 4 ? QStringLiteral("box") : QString();
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
        QTabBar* bar = t->tabBar();
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i)) continue;
            if (bar->tabRect(i).width() < fm.horizontalAdvance(t->tabText(i))) return "tab " + t->tabText(i);
            // A tab past the end is scrolled to, when the bar scrolls.
            if (bar->tabRect(i).right() > bar->width() && !bar->usesScrollButtons())
                return "tab out of sight " + t->tabText(i);
        }
    }
    return {};
}

// A choice box too narrow for one of its items shows it cut.
QString CutItem(const QComboBox* c) {
    if (c->isEditable()) return {};
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    for (int i = 0; i < c->count(); ++i) {
        const QString item = c->itemText(i);
        const QSize need = c->style()->sizeFromContents(
            QStyle::CT_ComboBox, &opt, QSize(c->fontMetrics().horizontalAdvance(item), c->height()), c);
        if (need.width() > c->width())
            return QStringLiteral("item %1 needs %2 px in %3").arg(item).arg(need.width()).arg(c->width());
    }
    return {};
}

// A control placed by hand lies inside its parent and clear of the boxes beside it.
QString Misplaced(QWidget* w) {
    QWidget* p = w->parentWidget();
    if (!p || w->isWindow() || p->layout() || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
        return {};
    // Parts of compound controls and scrolled contents are placed by their owners.
    for (QWidget* a = p; a; a = a->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(a) || qobject_cast<QComboBox*>(a) ||
            qobject_cast<QAbstractSpinBox*>(a) || qobject_cast<QTabBar*>(a))
            return {};
    auto at = [](const QRect& r) {
        return QStringLiteral(" (%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // A page behind another tab keeps its old size until it is shown; it takes
    // the size of the page in front.
    QRect room = p->rect();
    if (PageOfAShownTab(p))
        room = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget())->currentWidget()->rect();
    if (!room.contains(w->geometry())) return "outside its parent" + at(w->geometry()) + " in" + at(room);
    // Controls one can click or read do not lie over each other.
    auto solid = [](const QWidget* c) {
        return IsBox(c) || qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QLineEdit*>(c) ||
               qobject_cast<const QComboBox*>(c) || qobject_cast<const QAbstractSpinBox*>(c);
    };
    for (QObject* o : p->children()) {
        auto* s = qobject_cast<QWidget*>(o);
        if (!s || s == w || !s->isVisibleTo(p) || s->isWindow() || s->objectName().startsWith("qt_"))
            continue;
        if (!(IsBox(s) || (solid(w) && solid(s)))) continue;
        if (s->geometry().intersects(w->geometry()))
            return at(w->geometry()) + " under " + s->objectName() + at(s->geometry());
    }
    return {};
}

// Why a control the user can reach has no name for assistive tools.
QString Unnamed(QWidget* w, const QList<QLabel*>& labels) {
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                         (qobject_cast<QAbstractSlider*>(w) && !w->inherits("QScrollBar"));
    if (!control || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) return {};
    // Parts of compound controls are named by their control.
    for (QWidget* a = w->parentWidget(); a; a = a->parentWidget())
        if (qobject_cast<QComboBox*>(a) || qobject_cast<QAbstractSpinBox*>(a) || qobject_cast<QTabBar*>(a))
            return {};
    // Read-only boxes that stand for labels are captions themselves.
    if (auto* e = qobject_cast<QLineEdit*>(w);
        e && e->isReadOnly() && e->objectName().startsWith("edtlbl", Qt::CaseInsensitive))
        return {};
    if (!w->accessibleName().trimmed().isEmpty()) return {};
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !QString(b->text()).remove('&').trimmed().isEmpty())
        return {};
    for (const QLabel* l : labels)
        if (l->buddy() == w && !l->text().trimmed().isEmpty()) return {};
    return QStringLiteral("no name of its own, no caption and no label");
}

// A scroll area whose contents need scrolling leaves no room of its page empty below it.
QString ShortScrollArea(QWidget* w) {
    auto* area = qobject_cast<QScrollArea*>(w);
    QWidget* p = w->parentWidget();
    if (!area || !area->widget() || !p || area->widget()->height() <= area->viewport()->height()) return {};
    QRect room = p->rect();
    if (PageOfAShownTab(p))
        room = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget())->currentWidget()->rect();
    const QRect g = area->geometry();
    int below = room.bottom() - g.bottom();
    for (QObject* o : p->children()) {
        auto* s = qobject_cast<QWidget*>(o);
        if (!s || s == w || !s->isVisibleTo(p) || s->isWindow()) continue;
        const QRect sg = s->geometry();
        if (sg.top() > g.bottom() && sg.left() <= g.right() && sg.right() >= g.left())
            below = std::min(below, sg.top() - g.bottom() - 1);
    }
    // A frame's margin is no empty room.
    return below > 12 ? QStringLiteral("ends %1 px above the end of its page").arg(below) : QString();
}

// A window narrower than its title: the title bar's icon and buttons take
// their room beside the text.
QString CutTitle(QWidget* window) {
    const QString title = window->windowTitle().trimmed();
    if (title.isEmpty()) return {};
    const int need = window->fontMetrics().horizontalAdvance(title) + kTitleBarRoom;
    return need > window->width()
               ? QStringLiteral("title %1 needs %2 px in %3").arg(title).arg(need).arg(window->width())
               : QString();
}

QString EmptyMenu(const QMenu* menu) {
    bool offers = false;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        if (QMenu* sub = a->menu()) {
            const QString inner = EmptyMenu(sub);
            if (!inner.isEmpty()) return inner;
        }
        offers = true;
    }
    return offers ? QString() : menu->objectName();
}

namespace {

// Shown when the root is, on whichever tab it lies.
bool ShownIn(QWidget* w, QWidget* root) {
    for (QWidget* a = w; a && a != root; a = a->parentWidget())
        if (!a->isVisibleTo(a->parentWidget()) && !PageOfAShownTab(a)) return false;
    return true;
}

} // namespace

void CaptionCheck::operator()(QWidget* root) const {
    static const QHash<QString, QString> none;
    const QHash<QString, QString>& drawn = design ? *design : none;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    QList<QLabel*> labels;
    for (QWidget* w : all)
        if (auto* l = qobject_cast<QLabel*>(w); l && ShownIn(l, root)) labels << l;
    if (root->isWindow()) {
        const QString title = CutTitle(root);
        EXPECT_TRUE(title.isEmpty()) << root->objectName().toStdString() << " " << title.toStdString();
    }
    for (QWidget* w : all) {
        if (!ShownIn(w, root)) continue;
        const std::string name = w->objectName().toStdString();
        QString why = CutCaption(w);
        if (auto* c = qobject_cast<QComboBox*>(w); why.isEmpty() && c) why = CutItem(c);
        const QRect g = w->geometry();
        EXPECT_TRUE(why.isEmpty()) << name << " cut (" << why.toStdString()
                                   << "): " << ControlApplier::captionOf(w).toStdString() << " at " << g.x()
                                   << "," << g.y() << " " << g.width() << "x" << g.height();
        QString place = Misplaced(w);
        if (place.isEmpty()) place = ShortScrollArea(w);
        EXPECT_TRUE(place.isEmpty()) << name << " " << place.toStdString();
        const QString unnamed = Unnamed(w, labels);
        EXPECT_TRUE(unnamed.isEmpty()) << name << " " << unnamed.toStdString();
        if (id == "1033" || !ownTexts) continue;
        // A choice's item of the English file where the language has its own word.
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) {
                const QString item = c->itemText(i).trimmed();
                if (HasWords(item) && !texts.contains(item) && english.contains(item))
                    ADD_FAILURE() << name << " still offers the English item " << item.toStdString();
            }
        const QString caption = QString(ControlApplier::captionOf(w)).remove('&').trimmed();
        if (HasWords(caption) && !texts.contains(caption) &&
            ((drawn.contains(w->objectName()) && caption == drawn.value(w->objectName())) ||
             english.contains(caption)))
            ADD_FAILURE() << name << " still shows the English caption " << caption.toStdString();
        // Tabs are captions of their pages.
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) {
                const QString page = tabs->widget(i)->objectName();
                const QString tab = tabs->tabText(i).trimmed();
                if (tabs->isTabVisible(i) && !texts.contains(tab) &&
                    (tab == drawn.value(page) || english.contains(tab)))
                    ADD_FAILURE() << page.toStdString() << " still shows the English caption "
                                  << tab.toStdString();
            }
    }
}
