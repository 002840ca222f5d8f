#include "mainwindow/CaptionFit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

const char kFrom[] = "captionFitFrom"; // geometry before the pass
const char kTo[] = "captionFitTo";     // geometry the pass gave
const char kWrapped[] = "captionFitWrapped";
constexpr int kGap = 4;            // between two controls of a row
constexpr int kFieldMinimum = 56;  // a field keeps at least this much when it gives way
constexpr int kTitleBarRoom = 100; // a title bar's icon and buttons beside the title

int textWidth(const QWidget* w, const QString& text) {
    return w->fontMetrics().boundingRect(QRect(), Qt::TextShowMnemonic, text).width();
}

// The read-only boxes the forms use as captions ("edtLbl_...").
bool isCaptionEdit(const QLineEdit* e) {
    return e->isReadOnly() && !e->text().isEmpty() &&
           e->objectName().startsWith(QLatin1String("edtlbl"), Qt::CaseInsensitive);
}

bool isField(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w); e && isCaptionEdit(e)) return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// What a field keeps when the caption beside it takes room: a choice box its
// widest item.
int fieldLeast(const QWidget* field) {
    return std::max(kFieldMinimum, CaptionNeed(field));
}

// Remembers the geometry before the first change of this pass.
void setGeometryKept(QWidget* w, const QRect& r) {
    if (!w->property(kFrom).isValid()) w->setProperty(kFrom, w->geometry());
    w->setGeometry(r);
    w->setProperty(kTo, r);
}

bool overlapsVertically(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The shown siblings on the same row, right of the control, left to right.
std::vector<QWidget*> rightNeighbours(QWidget* w) {
    std::vector<QWidget*> out;
    QWidget* parent = w->parentWidget();
    if (!parent) return out;
    for (QObject* o : parent->children()) {
        auto* s = qobject_cast<QWidget*>(o);
        if (!s || s == w || s->isHidden() || s->isWindow()) continue;
        if (overlapsVertically(s->geometry(), w->geometry()) && s->x() >= w->geometry().right())
            out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return out;
}

// The shown siblings on the same row, left of the control, nearest first.
std::vector<QWidget*> leftNeighbours(QWidget* w) {
    std::vector<QWidget*> out;
    for (QObject* o : w->parentWidget()->children()) {
        auto* s = qobject_cast<QWidget*>(o);
        if (!s || s == w || s->isHidden() || s->isWindow()) continue;
        if (overlapsVertically(s->geometry(), w->geometry()) && s->geometry().right() < w->x())
            out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() > b->x(); });
    return out;
}

// Room a control can give up and still show itself whole: a field down to its
// least, a label down to its caption.
int spareWidth(QWidget* c) {
    if (isField(c)) return c->width() - fieldLeast(c);
    if (auto* l = qobject_cast<QLabel*>(c); l && !l->wordWrap() && !l->text().isEmpty())
        return c->width() - CaptionNeed(c);
    return 0;
}

int usableRight(QWidget* w) {
    return w->parentWidget()->contentsRect().right() - kGap;
}

// The top of the first shown sibling below the control that it would run into.
int roomBelow(QWidget* w) {
    const QRect g = w->geometry();
    int limit = w->parentWidget()->contentsRect().bottom();
    for (QObject* o : w->parentWidget()->children()) {
        auto* s = qobject_cast<QWidget*>(o);
        if (!s || s == w || s->isHidden() || s->isWindow()) continue;
        const QRect r = s->geometry();
        if (r.top() > g.top() && r.left() <= g.right() && g.left() <= r.right())
            limit = std::min(limit, r.top() - 1);
    }
    return limit - g.bottom();
}

void fitOne(QWidget* w) {
    // A label drawn to wrap takes the lines its text needs, downwards.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && !l->property(kWrapped).isValid()) {
        const QRect g = l->geometry();
        const int more = l->heightForWidth(g.width()) - g.height();
        if (more > 0 && !l->text().isEmpty())
            setGeometryKept(l,
                            QRect(g.x(), g.y(), g.width(), g.height() + std::clamp(roomBelow(l), 0, more)));
        return;
    }
    const int need = CaptionNeed(w);
    if (need <= w->width() || !w->parentWidget()) return;
    const int delta = need - w->width();
    const QRect g = w->geometry();
    const std::vector<QWidget*> right = rightNeighbours(w);
    const int limit = right.empty() ? usableRight(w) : right.front()->x() - kGap;
    const int room = limit - g.right();
    if (room >= delta) {
        setGeometryKept(w, QRect(g.x(), g.y(), need, g.height()));
        return;
    }
    const int shortfall = delta - std::max(room, 0);
    if (!right.empty()) {
        // A field beside it gives way from its left edge.
        QWidget* next = right.front();
        if (isField(next) && next->width() - shortfall >= fieldLeast(next)) {
            const QRect n = next->geometry();
            setGeometryKept(next, QRect(n.x() + shortfall, n.y(), n.width() - shortfall, n.height()));
            setGeometryKept(w, QRect(g.x(), g.y(), need, g.height()));
            return;
        }
        // The rest of the row moves over when it has room.
        if (right.back()->geometry().right() + shortfall <= usableRight(w)) {
            for (QWidget* s : right)
                setGeometryKept(s, s->geometry().translated(shortfall, 0));
            setGeometryKept(w, QRect(g.x(), g.y(), need, g.height()));
            return;
        }
    }
    const std::vector<QWidget*> left = leftNeighbours(w);
    if (left.empty() && right.empty() && g.x() - shortfall >= kGap) {
        // Alone on its row: it grows to the left.
        setGeometryKept(w, QRect(g.x() - shortfall, g.y(), need, g.height()));
        return;
    }
    for (size_t i = 0; i < left.size(); ++i) {
        // A field or a label on its left that has room to spare gives way from
        // its right edge; what lies between moves along.
        if (spareWidth(left[i]) < shortfall) continue;
        const QRect n = left[i]->geometry();
        setGeometryKept(left[i], QRect(n.x(), n.y(), n.width() - shortfall, n.height()));
        for (size_t j = 0; j < i; ++j)
            setGeometryKept(left[j], left[j]->geometry().translated(-shortfall, 0));
        setGeometryKept(w, QRect(g.x() - shortfall, g.y(), need, g.height()));
        return;
    }
    // No room on the row: the caption goes onto more lines, in all the width
    // the row can spare (a field beside it down to its least).
    if (auto* label = qobject_cast<QLabel*>(w)) {
        int width = g.width() + std::max(room, 0);
        if (!right.empty() && isField(right.front())) {
            QWidget* field = right.front();
            const int spare = std::min(std::max(0, field->width() - fieldLeast(field)), need - width);
            if (spare > 0) {
                const QRect n = field->geometry();
                setGeometryKept(field, QRect(n.x() + spare, n.y(), n.width() - spare, n.height()));
                width += spare;
            }
        }
        label->setWordWrap(true);
        label->setProperty(kWrapped, true);
        const int height = std::max(g.height(), label->heightForWidth(width));
        setGeometryKept(w, QRect(g.x(), g.y() - (height - g.height()) / 2, width, height));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (!WrapButtonCaption(button)) return;
        const int width = std::max(g.width(), CaptionNeed(button));
        const int height = std::max(g.height(), button->sizeHint().height());
        setGeometryKept(w, QRect(g.x(), g.y(), std::min(width, std::max(limit - g.x(), g.width())), height));
    }
}

// The geometry the form gave the control, before this pass moved it.
QRect formGeometry(const QWidget* w) {
    const QVariant from = w->property(kFrom);
    return from.isValid() ? from.toRect() : w->geometry();
}

// Buttons drawn as a column (one left edge, one width, one above the other)
// stay a column when the pass moved or widened one of them: each takes the
// column's new left and right edge, where its row has the room.
void keepColumns(const std::vector<QWidget*>& controls) {
    QHash<QString, std::vector<QWidget*>> columns;
    for (QWidget* w : controls)
        if (qobject_cast<QPushButton*>(w)) {
            const QRect f = formGeometry(w);
            columns[QStringLiteral("%1/%2/%3").arg(quintptr(w->parentWidget())).arg(f.x()).arg(f.width())]
                .push_back(w);
        }
    for (const std::vector<QWidget*>& column : columns) {
        if (column.size() < 2) continue;
        int minLeft = column.front()->x(), maxLeft = minLeft, right = 0, width = 0;
        for (QWidget* b : column) {
            minLeft = std::min(minLeft, b->x());
            maxLeft = std::max(maxLeft, b->x());
            right = std::max(right, b->geometry().right());
            width = std::max(width, b->width());
        }
        // Hidden controls of the row count too: a model may show them later.
        auto room = [&](int left, int last) {
            return std::all_of(column.begin(), column.end(), [&](QWidget* b) {
                if (last > usableRight(b)) return false;
                // The column's place with a gap's room on either side, as the pass leaves it.
                const QRect wanted(QPoint(left - kGap + 1, b->y()),
                                   QPoint(last + kGap - 1, b->geometry().bottom()));
                for (QObject* o : b->parentWidget()->children()) {
                    auto* s = qobject_cast<QWidget*>(o);
                    if (s && s != b && !s->isWindow() && !s->objectName().startsWith(QLatin1String("qt_")) &&
                        std::find(column.begin(), column.end(), s) == column.end() &&
                        s->geometry().intersects(wanted))
                        return false;
                }
                return true;
            });
        };
        // The column spans what its buttons took; else it moves with the one moved furthest.
        int left = minLeft, last = right;
        if (!room(left, last)) {
            left = maxLeft;
            last = maxLeft + width - 1;
            if (!room(left, last)) continue;
        }
        for (QWidget* b : column)
            if (b->x() != left || b->geometry().right() != last)
                setGeometryKept(b, QRect(left, b->y(), last - left + 1, b->height()));
    }
}

// A control the user reaches that shows no caption of its own: an edit, a
// choice, a text box, a slider, or a button without text.
bool needsAName(const QWidget* w) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w); e && isCaptionEdit(e)) return false;
    for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget())
        if (qobject_cast<const QComboBox*>(a) || qobject_cast<const QAbstractSpinBox*>(a) ||
            qobject_cast<const QTabBar*>(a))
            return false; // parts of a compound control
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return QString(b->text()).remove('&').trimmed().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !w->inherits("QScrollBar"));
}

// A caption as a name: without mnemonic marks and the colon that ends it.
QString asName(QString caption) {
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
        caption.chop(1);
    return caption.trimmed();
}

// The label that captions a control, as the forms draw them: on its row to its
// left (a box without text: to its right first), else just above it.
QLabel* captionLabel(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent) return nullptr;
    const QRect g = w->geometry();
    const bool box = qobject_cast<QAbstractButton*>(w) != nullptr;
    QLabel *left = nullptr, *right = nullptr, *above = nullptr;
    for (QObject* o : parent->children()) {
        auto* l = qobject_cast<QLabel*>(o);
        if (!l || l->isHidden() || l->isWindow() || asName(l->text()).isEmpty() || !l->pixmap().isNull())
            continue;
        const QRect r = l->geometry();
        const bool sameRow = r.top() <= g.center().y() && g.center().y() <= r.bottom();
        if (sameRow && r.right() < g.x()) {
            if (!left || r.right() > left->geometry().right()) left = l;
        } else if (sameRow && r.x() > g.right()) {
            if (!right || r.x() < right->x()) right = l;
        } else if (r.bottom() <= g.top() && g.top() - r.bottom() <= 30 && r.left() <= g.right() &&
                   g.left() <= r.right()) {
            if (!above || r.bottom() > above->geometry().bottom()) above = l;
        }
    }
    if (box && right) return right;
    return left ? left : above;
}

// Where no label captions it, what holds it does: its tab, its group, its window.
QString holderCaption(QWidget* w) {
    for (QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        QWidget* stack = a->parentWidget();
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
            tabs && tabs->indexOf(a) >= 0) {
            const QString t = asName(tabs->tabText(tabs->indexOf(a)));
            if (!t.isEmpty()) return t;
        }
        if (auto* g = qobject_cast<QGroupBox*>(a); g && !asName(g->title()).isEmpty())
            return asName(g->title());
        if (a->isWindow()) return asName(a->windowTitle());
    }
    return {};
}

const char kNamed[] = "captionFitNamed"; // the name this pass gave

// Every control without a caption of its own is named for assistive tools by
// the caption the user reads beside it, in the language shown; a name the form
// or the program gave stays.
void nameControls(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!needsAName(w)) continue;
        const QVariant given = w->property(kNamed);
        if (!w->accessibleName().isEmpty() && (!given.isValid() || given.toString() != w->accessibleName()))
            continue;
        QLabel* label = captionLabel(w);
        const QString name = label ? asName(label->text()) : holderCaption(w);
        if (label && !label->buddy()) label->setBuddy(w);
        w->setAccessibleName(name);
        w->setProperty(kNamed, name);
    }
}

// Shown once its page is: hidden only by a page of a stack (tabs), or not at all.
bool shownWithin(const QWidget* w, const QWidget* root) {
    if (w->isHidden()) return false;
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
    return true;
}

// Puts back what the last pass changed, unless someone has moved the control since.
void undoEarlierPass(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->property(kWrapped).isValid()) {
            if (auto* label = qobject_cast<QLabel*>(w)) label->setWordWrap(false);
            if (auto* button = qobject_cast<QAbstractButton*>(w)) UnwrapButtonCaption(button);
            w->setProperty(kWrapped, QVariant());
        }
        const QVariant to = w->property(kTo);
        if (!to.isValid()) continue;
        if (w->geometry() == to.toRect()) w->setGeometry(w->property(kFrom).toRect());
        w->setProperty(kFrom, QVariant());
        w->setProperty(kTo, QVariant());
    }
}

// The shown controls placed by hand, which the pass fits.
std::vector<QWidget*> fittedControls(QWidget* root) {
    std::vector<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || !shownWithin(w, root)) continue;
        // A layout places its own controls.
        if (w->parentWidget() && w->parentWidget()->layout()) continue;
        // The page bars and the tab bars have their own layout.
        if (qobject_cast<QToolButton*>(w)) continue;
        controls.push_back(w);
    }
    return controls;
}

// The room a tab control gives its pages. A hidden one lays out its pages
// only once it is shown again, so the room is worked out as it will.
QRect tabContents(const QTabWidget* tabs) {
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(tabs);
    opt.lineWidth =
        tabs->documentMode() ? 0 : tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    opt.shape = tabs->tabBar()->shape();
    opt.tabBarSize = tabs->tabBar()->isVisibleTo(tabs) ? tabs->tabBar()->sizeHint() : QSize();
    opt.tabBarRect = tabs->tabBar()->geometry();
    return tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &opt, tabs);
}

// A stack sizes only the page in front; every page is fitted in the size it
// will have when it comes to the front.
void givePagesTheirSize(QWidget* root) {
    for (QStackedWidget* stack : root->findChildren<QStackedWidget*>()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && !tabs->isVisible())
            stack->setGeometry(tabContents(tabs));
        const QRect room = stack->contentsRect();
        for (int i = 0; i < stack->count(); ++i)
            stack->widget(i)->setGeometry(room);
    }
    // A hidden page's layout places its controls only once the page is shown;
    // they are placed now, in that size, outer layouts first.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (QLayout* l = w->layout(); l && !w->isVisible()) {
            l->activate();
            l->setGeometry(w->contentsRect());
        }
}

} // namespace

int CaptionNeed(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) return 0;
        return l->sizeHint().width();
    }
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty()) return 0;
        const QStyle* s = b->style();
        int width = textWidth(b, b->text()) + 2 * s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                    2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        if (!b->icon().isNull()) width += b->iconSize().width() + 4;
        return width;
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) // tool, check and radio buttons
        return b->text().isEmpty() ? 0 : b->sizeHint().width();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title().isEmpty() ? 0 : textWidth(g, g->title()) + 16;
    if (auto* c = qobject_cast<const QComboBox*>(w); c && !c->isEditable()) {
        // A choice box shows each of its items whole when chosen.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.frame = c->hasFrame();
        int widest = 0;
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, c->fontMetrics().horizontalAdvance(c->itemText(i)));
        if (widest == 0) return 0;
        return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest, c->height()), c).width();
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w); e && isCaptionEdit(e)) {
        // A read-only box that stands for a label shows its whole text, margins and frame included.
        const QMargins m = e->textMargins();
        const int frame =
            e->hasFrame() ? 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        return e->fontMetrics().horizontalAdvance(e->text()) + m.left() + m.right() + frame + 8;
    }
    return 0;
}

int TitleNeed(const QWidget* window) {
    const QString title = window->windowTitle().trimmed();
    return title.isEmpty() ? 0 : window->fontMetrics().horizontalAdvance(title) + kTitleBarRoom;
}

QString TwoLineCaption(const QString& text) {
    if (text.contains(QLatin1Char('\n'))) return text;
    const QString t = text.trimmed();
    int best = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i) == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - t.size() / 2) < std::abs(best - t.size() / 2)))
            best = i;
    if (best < 0) return text;
    return t.left(best) + QLatin1Char('\n') + t.mid(best + 1);
}

bool WrapButtonCaption(QAbstractButton* button) {
    const QString two = TwoLineCaption(button->text());
    if (two == button->text()) return false;
    button->setProperty(kWrapped, button->text());
    button->setText(two);
    return true;
}

void UnwrapButtonCaption(QAbstractButton* button) {
    const QVariant kept = button->property(kWrapped);
    if (kept.typeId() == QMetaType::QString && button->text() == TwoLineCaption(kept.toString()))
        button->setText(kept.toString());
    button->setProperty(kWrapped, QVariant());
}

void FitCaptions(QWidget* root) {
    undoEarlierPass(root);
    givePagesTheirSize(root);
    std::vector<QWidget*> controls = fittedControls(root);
    // Row by row, left to right, so that a move is seen by the controls after it.
    std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
        if (a->parentWidget() != b->parentWidget()) return a->parentWidget() < b->parentWidget();
        if (a->y() != b->y()) return a->y() < b->y();
        return a->x() < b->x();
    });
    for (QWidget* w : controls)
        fitOne(w);
    keepColumns(controls);
    nameControls(root);
}

namespace {

const char kOwnFit[] = "captionFitByOwner";
const char kGrown[] = "captionFitGrownFrom"; // geometry, least and most size before a window grew
const char kGrownTo[] = "captionFitGrownTo"; // geometry the growth gave

bool FitsOnShow(const QWidget* w) {
    if (!w->isWindow() || w->property(kOwnFit).toBool()) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false; // menus, pop-ups, tips
    // Message boxes, file and input dialogs of Qt itself.
    const QMetaObject* m = w->metaObject();
    const bool qtOwn =
        m->className()[0] == 'Q' && m != &QDialog::staticMetaObject && m != &QWidget::staticMetaObject;
    return !qtOwn;
}

void keepBeforeGrowing(QWidget* w) {
    if (!w->property(kGrown).isValid())
        w->setProperty(kGrown, QVariantList{w->geometry(), w->minimumSize(), w->maximumSize()});
}

QList<QWidget*> withGrowth(QWidget* window) {
    QList<QWidget*> out;
    if (window->property(kGrown).isValid()) out << window;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property(kGrown).isValid()) out << w;
    return out;
}

// Back to the sizes the window had before it last grew for its captions;
// what its owner has placed anew since (the window centred, sized to its
// texts) stays.
void undoGrowth(QWidget* window) {
    for (QWidget* w : withGrowth(window)) {
        const QVariantList kept = w->property(kGrown).toList();
        const QRect grown = w->property(kGrownTo).toRect();
        w->setMinimumSize(kept[1].toSize());
        w->setMaximumSize(kept[2].toSize());
        if (w->isWindow() ? w->size() == grown.size() : w->geometry() == grown) {
            if (w->isWindow())
                w->resize(kept[0].toRect().size());
            else
                w->setGeometry(kept[0].toRect());
        }
        w->setProperty(kGrown, QVariant());
        w->setProperty(kGrownTo, QVariant());
    }
}

// The layouts, innermost first, place their controls for the texts just set.
void settleLayouts(QWidget* window) {
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->layout()) (*it)->layout()->activate();
}

// A window at least as large as its layout needs, also when it was made fixed.
void growToLayout(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout) return;
    QSize need = layout->totalMinimumSize().expandedTo(window->size());
    // Tall enough for the lines its wrapping captions take at that width.
    if (layout->hasHeightForWidth())
        need.setHeight(std::max(need.height(), layout->totalHeightForWidth(need.width())));
    if (need == window->size()) return;
    keepBeforeGrowing(window);
    window->setMaximumSize(window->maximumSize().expandedTo(need));
    window->resize(need);
}

// Makes a control wider by `more`, moving what lies right of it on its rows;
// its parent grows in turn when they no longer fit.
void widen(QWidget* w, int more) {
    keepBeforeGrowing(w);
    // A control made fixed in width stays so, at its new width.
    const int width = w->width() + more;
    if (w->minimumWidth() == w->maximumWidth())
        w->setFixedWidth(width);
    else
        w->setMaximumWidth(std::max(w->maximumWidth(), width));
    if (w->isWindow()) {
        w->resize(width, w->height());
        return;
    }
    QWidget* parent = w->parentWidget();
    if (parent->layout()) {
        w->setMinimumWidth(width);
        settleLayouts(w->window());
        growToLayout(w->window());
        return;
    }
    for (QWidget* s : rightNeighbours(w)) {
        keepBeforeGrowing(s);
        s->move(s->x() + more, s->y());
    }
    w->resize(width, w->height());
    int right = 0;
    for (QObject* o : parent->children())
        if (auto* s = qobject_cast<QWidget*>(o); s && !s->isHidden() && !s->isWindow())
            right = std::max(right, s->geometry().right());
    const int over = right + kGap - parent->contentsRect().right();
    if (over > 0) widen(parent, over);
}

// The controls whose captions still do not fit, with the room each lacks,
// by the parent that has to give it.
QHash<QWidget*, int> lackingRoom(QWidget* window) {
    QHash<QWidget*, int> out;
    for (QWidget* w : fittedControls(window)) {
        const int lack = CaptionNeed(w) - w->width();
        if (lack > 0) out[w->parentWidget()] = std::max(out.value(w->parentWidget()), lack);
    }
    // A control a layout places (a choice whose items came with the language)
    // asks its layout for the room itself.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (!parent || !parent->layout() || w->isWindow() || !shownWithin(w, window) ||
            !qobject_cast<QComboBox*>(w))
            continue;
        const int lack = CaptionNeed(w) - w->width();
        if (lack > 0) out[w] = std::max(out.value(w), lack);
    }
    return out;
}

// A window the program opens gets what a page gets, and may grow besides: when
// a caption finds no room among the controls, the window makes it.
void fitWindow(QWidget* window) {
    undoGrowth(window);
    settleLayouts(window);
    growToLayout(window);
    // The title bar shows the whole title beside its icon and buttons.
    const int titleLack = TitleNeed(window) - window->width();
    if (titleLack > 0) widen(window, titleLack);
    FitCaptions(window);
    for (int round = 0; round < 4; ++round) {
        const QHash<QWidget*, int> lacking = lackingRoom(window);
        if (lacking.isEmpty()) break;
        for (auto it = lacking.begin(); it != lacking.end(); ++it)
            widen(it.key(), it.value());
        FitCaptions(window);
    }
    for (QWidget* w : withGrowth(window))
        w->setProperty(kGrownTo, w->geometry());
}

// Sees a window after its show handler: Qt tells a widget it was shown to its
// parent only once showEvent has run.
class ShownWindowFit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::ShowToParent || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow()) {
            if (FitsOnShow(w)) fitWindow(w);
        } else if (shownLater(w)) {
            fitOne(w);
        }
        return false;
    }

private:
    // A control that a reading or a choice shows in a window already on the
    // screen, after the window's pass: it is fitted then, in its place.
    static bool shownLater(QWidget* w) {
        QWidget* parent = w->parentWidget();
        if (!parent || parent->layout() || qobject_cast<QToolButton*>(w)) return false;
        QWidget* window = w->window();
        return window->isVisible() && (window->property(kOwnFit).toBool() || FitsOnShow(window));
    }
};

} // namespace

namespace {

const char kFitPending[] = "captionFitPending";

class PendingPageFit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->property(kFitPending).toBool()) {
            o->setProperty(kFitPending, false);
            FitCaptions(static_cast<QWidget*>(o));
        }
        return false;
    }
};

} // namespace

void FitCaptionsWhenShown(QWidget* page) {
    if (!page->isHidden()) {
        page->setProperty(kFitPending, false);
        FitCaptions(page);
        return;
    }
    static QPointer<PendingPageFit> filter;
    if (!filter) filter = new PendingPageFit(qApp);
    page->setProperty(kFitPending, true);
    page->installEventFilter(filter); // once per page: a second install only moves it to the front
}

void FitCaptionsOfEveryShownWindow() {
    static QPointer<ShownWindowFit> filter;
    if (filter || !qApp) return;
    filter = new ShownWindowFit(qApp);
    qApp->installEventFilter(filter);
}

void FitsOwnCaptions(QWidget* window) {
    window->setProperty(kOwnFit, true);
}
