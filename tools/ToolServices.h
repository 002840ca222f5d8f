#pragma once
// Services every printer tool uses: a port session that always closes, the
// one place for the tools' fixed pauses, the busy state of the program's one
// port holder, and the tools' message texts. The tools' printer work runs on
// workers that hold the port (tools/ToolJob.h).
#include "printer/PortHolder.h"

#include <QString>
#include <QStringList>
#include <functional>

// The text of a language key in the current language; empty when missing.
QString ToolText(const QString& key);

// Opens the port for one tool action and closes it on every way out.
class ToolSession {
public:
    enum class Kind {
        CurrentPort, // the command layer's current port (OpenCurrentPortChecked / ClosePort)
        Device,      // the device object's own port (OpenPort / ClosePort)
    };
    // Opens with the open-failed box.
    explicit ToolSession(Kind kind = Kind::CurrentPort);
    // Opens without a box (worker threads); the failure text goes to errorText.
    ToolSession(Kind kind, QString& errorText);
    ~ToolSession();
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    bool ok() const { return m_open; }
    // The device object's close shows its box on failure when asked.
    void close(bool showBox = false);

private:
    bool open(bool showBox, QString* errorText);
    Kind m_kind;
    bool m_open = false;
};

// A fixed pause of a tool (10 to 6000 ms) inside a job's work: it sleeps, and
// ends early at the job's stop. On the window thread it sleeps as well and
// runs no events meanwhile, so no other handler gets into an action on a held
// port; only pauses of a few milliseconds are left there, longer ones run on a
// worker or go through ToolPauseThen.
void ToolPause(int ms);
// A pause the window waits out without stopping: `then` runs on the window
// thread after ms (a single-shot timer on context; dropped when context goes).
// With a test hook installed, the hook sees the pause and `then` runs at the
// next turn of the event loop.
class QObject;
void ToolPauseThen(QObject* context, int ms, std::function<void()> then);
// Tests install a recorder that returns at once; nullptr restores the default.
// Returns the previous hook.
using ToolPauseHook = std::function<void(int ms)>;
ToolPauseHook SetToolPauseHook(ToolPauseHook hook);

// Fills the placeholders of a language text with the values in order: "{i}"
// (first occurrence) for value i when the text has it, otherwise the next
// "%s", "%d" or "%u". Nothing else of the text is interpreted: a language text
// is never a format string.
QString FillFirst(const QString& text, const QStringList& values);
inline QString FillFirst(const QString& text, const QString& value) {
    return FillFirst(text, QStringList{value});
}

// "Set" "Success" "!" of the small dialogs' success box.
QString SuccessText();
// "Failure:" blank, the message and the place tag in parentheses.
QString BreakDownText(const QString& message, const QString& tag);
// Runs a dialog's handler; whatever it throws is shown as BreakDownText with
// the place tag, in an error box (or an information box when asked).
void ToolGuard(const QString& tag, const std::function<void()>& handler, bool informationBox = false);

// The tools' open dialog (through the notifier, so tests can answer it);
// empty when cancelled.
class QWidget;
QString ToolOpenFileName(QWidget* parent, const QString& filter);

// The end of a write that the printer takes at its restart: do "reset_printer",
// 10 ms, the port closed, then "msgSSC" CR LF "msgSRP" when every write went
// out (failed false and the reset sent), else "_Err_WriteData".
void RestartPrinterAndConfirm(ToolSession& port, bool failed);

// The one check of a text for the printer, made before the port is taken:
// true when the code page (0: the language's) holds the whole text; else the
// error box names the field, and false. A letter the code page lacks would
// reach the printer as "?".
bool TextFitsCodePage(const QString& text, const QString& field, int codePage = 0);

// The common boxes of the tools.
void ShowToolInfo(const QString& text);
void ShowToolError(const QString& text);
void ShowWriteFailed(); // "_Err_WriteData"
