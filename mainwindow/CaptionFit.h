#pragma once
// Captions are never cut: the width a caption needs, and one pass over a
// window that widens or wraps every control whose caption does not fit.
#include <QString>

class QWidget;

// Width the control needs to show its whole caption (0: no caption or it wraps).
int CaptionNeed(const QWidget* control);
// Width a window needs for its whole title beside the title bar's icon and buttons.
int TitleNeed(const QWidget* window);

// The caption on two lines, broken at the blank nearest its middle; unchanged
// without a blank.
QString TwoLineCaption(const QString& text);

class QAbstractButton;
// Puts a button's caption on two lines (false when it has no blank to break
// at), and back as it was; a caption set anew in the meantime stays.
bool WrapButtonCaption(QAbstractButton* button);
void UnwrapButtonCaption(QAbstractButton* button);

// Gives every shown control under the root the room its caption needs: it is
// widened into free room, the controls beside it move or the field beside it
// gives way, and a label that still does not fit wraps. What an earlier pass
// changed is put back first, so a change of language starts from the forms.
void FitCaptions(QWidget* root);
// The same for a page: at once when it is not hidden, otherwise the next time
// it is shown, so hidden pages cost nothing at start-up or on a change of language.
void FitCaptionsWhenShown(QWidget* page);

// From now on every window the program opens (dialogs, tool windows, the
// message and waiting forms) is fitted each time it is shown, once its own
// show handler has put in the texts of the language. Qt's own dialogs lay out
// themselves; a window marked with FitsOwnCaptions is left to its owner.
void FitCaptionsOfEveryShownWindow();
void FitsOwnCaptions(QWidget* window);
