#pragma once
// Every message box and modal dialog of the program goes through one notifier,
// so tests can replace it with a recorder that answers questions.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

struct MsgRequest {
    MsgIcon icon = MsgIcon::Information;
    QString title;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultButton = MsgAnswer::Ok;
    bool topMost = false;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows a box and returns the button chosen (closing the box counts as Cancel/No).
    virtual MsgAnswer show(const MsgRequest& request) = 0;
    // Runs a modal dialog and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;
};

// A completer's list still open when its dialog closed (Enter pressed on a
// completion) outlives the dialog and would swallow the next click anywhere
// in the program: it is closed when the dialog ends.
void CloseDialogPopups(QDialog& dialog);

// The notifier in use. Setting one returns the previous (nullptr restores the default).
Notifier& notifier();
Notifier* setNotifier(Notifier* n);

// While one lives on a thread, a plain box (ShowBox) asked for on that thread
// goes to `defer` when it takes it (returns true) instead of showing now: a
// printer job's boxes wait until the job has given the port back. The
// innermost one counts. Questions are never deferred: they need their answer.
class BoxDeferral {
public:
    explicit BoxDeferral(std::function<bool(const MsgRequest&)> defer);
    ~BoxDeferral();
    BoxDeferral(const BoxDeferral&) = delete;
    BoxDeferral& operator=(const BoxDeferral&) = delete;

private:
    friend void ShowBox(MsgIcon icon, const QString& title, const QString& text);
    std::function<bool(const MsgRequest&)> m_defer;
    BoxDeferral* m_outer;
};

// Shows the box as ShowBox does, past any deferral.
void ShowRequestNow(const MsgRequest& request);

// Short forms used all over the program.
void ShowBox(MsgIcon icon, const QString& title, const QString& text);
bool AskOkCancelBox(const QString& title, const QString& text, bool cancelDefault = true,
                    bool topMost = false);
MsgAnswer AskBox(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                 MsgAnswer defaultButton);
