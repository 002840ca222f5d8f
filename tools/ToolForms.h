#pragma once
// The debug windows of the tools: the Test window with its log and printer
// probes, and the key get/set window. Each is one instance that lives from
// its first creation to shut-down; closing it only hides it.
#include <QString>

class TfrmTestMain;
class TfrmFormCommands;

extern TfrmTestMain* gTestMainForm;
extern TfrmFormCommands* gCommandsForm;

// Creates the window when there is none.
void EnsureTestMainForm();
void EnsureCommandsForm();
// Each clears its reference, then frees the window; nothing when it never existed.
void FreeCommandsForm();
void FreeTestMainForm();
// A line for the Test window's log; nothing while there is no Test window.
void TestMainLog(const QString& text);

// What the debug windows share.
namespace DebugWindows {
// A word or value that goes inside a text frame. A double quote (other than
// one pair around a word), CR, LF or NUL would end the frame or start another
// command: refused with a message.
bool CheckFrameWord(const QString& word);
bool CheckFrameValue(const QString& value);
// The answer as shown: the Wi-Fi key masked, everything else as it came.
QString ShownAnswer(const QString& word, const QString& answer);
// A Wi-Fi key read or typed never reaches a log afterwards.
void NoteSecret(const QString& word, const QString& value);
// The port of one action: opened with the command layer's box, closed (after
// the network pause) however the action ends.
struct ActionPort {
    ActionPort();
    ~ActionPort();
    ActionPort(const ActionPort&) = delete;
    ActionPort& operator=(const ActionPort&) = delete;
    bool ok = false;
};
// The resizable message window, 113 by 396 unless told.
void ShowMessageForm(const QString& text, int height = 113, int width = 396);
// An input box; false when cancelled.
bool AskText(const QString& caption, const QString& prompt, const QString& def, QString& text);
} // namespace DebugWindows
