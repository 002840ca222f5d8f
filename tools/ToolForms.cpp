/*
 * Owns the two debug windows through global pointers and gives them shared helpers. The Ensure
 * functions create a window on first need and the Free functions end it; TestMainLog() brings log
 * lines from other threads over to the window's thread. The DebugWindows helpers check words and
 * values before they go into a frame, mask key answers, and wrap a port session, a message window
 * and an input box.
 */
#include "tools/ToolForms.h"

#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlGlobal.h"
#include "printer/FrameValue.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormCommands.h"
#include "tools/FormTestMain.h"
#include "tools/ToolServices.h"

#include <QApplication>
#include <QInputDialog>
#include <QMetaObject>
#include <QThread>

TfrmTestMain* gTestMainForm = nullptr;
TfrmFormCommands* gCommandsForm = nullptr;

void EnsureTestMainForm() {
    if (!gTestMainForm) gTestMainForm = new TfrmTestMain;
}

void EnsureCommandsForm() {
    if (!gCommandsForm) gCommandsForm = new TfrmFormCommands;
}

void FreeCommandsForm() {
    TfrmFormCommands* w = gCommandsForm;
    gCommandsForm = nullptr;
    delete w;
}

void FreeTestMainForm() {
    // The global is cleared before the delete, so code that runs during the window's destructor
    // and looks at gTestMainForm finds null, not a half-destroyed window.
    TfrmTestMain* w = gTestMainForm;
    gTestMainForm = nullptr;
    delete w;
}

void TestMainLog(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    // The queued lambda holds its own copy of the text and enters this function again on the
    // application's thread. The pointer is tested only there, so a line that arrives after the
    // window was freed is dropped.
    if (app && QThread::currentThread() != app->thread()) {
        // The window belongs to the user-interface thread.
        QMetaObject::invokeMethod(
            app, [text] { TestMainLog(text); }, Qt::QueuedConnection);
        return;
    }
    if (gTestMainForm) gTestMainForm->AddLog(text);
}

namespace DebugWindows {

namespace {
bool breaksFrame(const QString& text) {
    return !IsFrameValue(text);
}
void refuse() {
    ShowBox(MsgIcon::Warning, gWarnTitle, ToolText(QStringLiteral("Lang_Tool_BadFrameText")));
}
QString bareWord(const QString& word) {
    QString w = word.trimmed();
    // A lone quote both starts and ends the word; without the size test it would be cut to an
    // empty word.
    if (w.size() >= 2 && w.startsWith('"') && w.endsWith('"')) w = w.mid(1, w.size() - 2);
    return w;
}
} // namespace

bool CheckFrameWord(const QString& word) {
    // bareWord() trims, so a CR or LF at either end would be gone before the frame check; the
    // untrimmed word is searched for them as well.
    if (!breaksFrame(bareWord(word)) && !word.contains('\r') && !word.contains('\n')) return true;
    refuse();
    return false;
}

bool CheckFrameValue(const QString& value) {
    // Unlike a word, a value is tested as it stands: nothing is trimmed and no pair of quotes is
    // taken off.
    if (!breaksFrame(value)) return true;
    refuse();
    return false;
}

namespace {
bool isKeyWord(const QString& word) {
    return IsSecretWord(bareWord(word));
}
} // namespace

void NoteSecret(const QString& word, const QString& value) {
    if (isKeyWord(word)) RegisterSecret(value);
}

QString ShownAnswer(const QString& word, const QString& answer) {
    if (!isKeyWord(word)) return answer;
    RegisterSecret(answer);
    // The mask keeps the length: an answer of 8 characters is shown as 8 asterisks.
    return QString(answer.size(), QChar('*'));
}

ActionPort::ActionPort() : ok(OpenCurrentPort()) {}

ActionPort::~ActionPort() {
    if (ok) ClosePortDelayed();
}

void ShowMessageForm(const QString& text, int height, int width) {
    RunMessageForm(0, text, height, width);
}

bool AskText(const QString& caption, const QString& prompt, const QString& def, QString& text) {
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(def);
    if (notifier().execDialog(dlg) != QDialog::Accepted) return false;
    text = dlg.textValue();
    return true;
}

} // namespace DebugWindows
