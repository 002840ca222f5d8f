/*
 * Shows message boxes and runs modal dialogs through one replaceable notifier, with a Qt
 * implementation as the default. ShowBox first offers its request to the calling thread's
 * innermost BoxDeferral; if that does not take it, the request goes on to showRequest, which picks
 * the thread and calls the current notifier. The Ask functions and ShowRequestNow go straight to
 * showRequest. The notifier pointer is shared by all threads, while the chain of deferrals is kept
 * per thread.
 */
#include "core/Notifier.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QMessageBox>
#include <QThread>

namespace {

class QtNotifier : public Notifier {
public:
    MsgAnswer show(const MsgRequest& r) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(r.title);
        box.setText(r.text);
        switch (r.icon) {
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        }
        QMessageBox::StandardButtons buttons;
        switch (r.buttons) {
        case MsgButtons::Ok:
            buttons = QMessageBox::Ok;
            break;
        case MsgButtons::OkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case MsgButtons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case MsgButtons::YesNoCancel:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case MsgButtons::RetryCancel:
            buttons = QMessageBox::Retry | QMessageBox::Cancel;
            break;
        }
        box.setStandardButtons(buttons);
        box.setDefaultButton(toQt(r.defaultButton));
        // Set before exec(), since changing a window flag hides a window that is already visible.
        if (r.topMost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        switch (box.exec()) {
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Retry:
            return MsgAnswer::Retry;
        default:
            // Cancel ends here too. A Yes/No box has no Cancel button, so any result other than
            // Yes counts as No.
            return r.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
        }
    }
    int execDialog(QDialog& dialog) override {
        const int result = dialog.exec();
        // A completer's list is a window of its own and may still be open when the modal loop
        // ends; it is looked up while the dialog still exists.
        CloseDialogPopups(dialog);
        return result;
    }

private:
    static QMessageBox::StandardButton toQt(MsgAnswer a) {
        switch (a) {
        case MsgAnswer::Ok:
            return QMessageBox::Ok;
        case MsgAnswer::Cancel:
            return QMessageBox::Cancel;
        case MsgAnswer::Yes:
            return QMessageBox::Yes;
        case MsgAnswer::No:
            return QMessageBox::No;
        case MsgAnswer::Retry:
            return QMessageBox::Retry;
        }
        return QMessageBox::Ok;
    }
};

QtNotifier gDefaultNotifier;
thread_local BoxDeferral* tDeferral = nullptr;
// Never null: setNotifier puts the default back when given nullptr.
Notifier* gNotifier = &gDefaultNotifier;

// A box asked for on a worker thread is shown on the user-interface thread
// later; the worker gets the default answer and never waits for the window
// (the window may be waiting for the worker).
MsgAnswer showRequest(const MsgRequest& r) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The request is copied because the caller's may be gone when the call runs. The notifier
        // is looked up only then, and its answer is dropped.
        QMetaObject::invokeMethod(
            app, [r] { notifier().show(r); }, Qt::QueuedConnection);
        return r.defaultButton;
    }
    return notifier().show(r);
}

} // namespace

void CloseDialogPopups(QDialog& dialog) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    // Only a list owned by a completer inside this dialog is hidden; another active popup, such as
    // a menu, stays open.
    for (QCompleter* c : dialog.findChildren<QCompleter*>())
        if (static_cast<QWidget*>(c->popup()) == popup) popup->hide();
}

Notifier& notifier() {
    return *gNotifier;
}

Notifier* setNotifier(Notifier* n) {
    Notifier* old = gNotifier;
    gNotifier = n ? n : &gDefaultNotifier;
    // The default is reported as nullptr, so the result can be handed back to setNotifier to
    // restore the earlier state.
    return old == &gDefaultNotifier ? nullptr : old;
}

BoxDeferral::BoxDeferral(std::function<bool(const MsgRequest&)> defer)
    : m_defer(std::move(defer)), m_outer(tDeferral) {
    // Deferrals nest: with B created inside A, B is asked, and its end makes A current again. They
    // must therefore end in reverse order, on the thread that created them.
    tDeferral = this;
}

BoxDeferral::~BoxDeferral() {
    tDeferral = m_outer;
}

void ShowRequestNow(const MsgRequest& request) {
    showRequest(request);
}

void ShowBox(MsgIcon icon, const QString& title, const QString& text) {
    MsgRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    // True from the callback means it took the request; false shows the box as usual. An outer
    // deferral is not asked.
    if (tDeferral && tDeferral->m_defer && tDeferral->m_defer(r)) return;
    showRequest(r);
}

bool AskOkCancelBox(const QString& title, const QString& text, bool cancelDefault, bool topMost) {
    MsgRequest r;
    r.icon = MsgIcon::Question;
    r.title = title;
    r.text = text;
    r.buttons = MsgButtons::OkCancel;
    r.defaultButton = cancelDefault ? MsgAnswer::Cancel : MsgAnswer::Ok;
    r.topMost = topMost;
    // On a worker thread this is the default at once: false with cancelDefault, true without,
    // whatever the user clicks later.
    return showRequest(r) == MsgAnswer::Ok;
}

MsgAnswer AskBox(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                 MsgAnswer defaultButton) {
    MsgRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return showRequest(r);
}
