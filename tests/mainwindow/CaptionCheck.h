#pragma once
// What a language shows on a window, a page or a dialog: whole captions and
// choice items, each control inside its parent and clear of the others, and no
// English caption where the language file has its own. Shared by the walks
// over the main window's pages and over the dialogs.
#include <QHash>
#include <QSet>
#include <QString>

class QComboBox;
class QWidget;

// What a title bar takes beside its text: the icon and the window's buttons.
inline constexpr int kTitleBarRoom = 96;

inline constexpr const char* kTenLanguages[] = {"1033", "2052", "1028", "1036", "1034",
                                                "1049", "1041", "1046", "1042", "1045"};

// Every text of a language file, also as a caption may show it (ones removed,
// numbers put in).
QSet<QString> LanguageTexts(const QString& id);
// Why a shown control's caption is cut; empty when it is whole.
QString CutCaption(QWidget* w);
// A choice box too narrow for one of its items: the item; else empty.
QString CutItem(const QComboBox* c);
// Why a control placed by hand lies outside its parent or over another; empty
// when it is in its place.
QString Misplaced(QWidget* w);

// Why a control the user can reach has no name for assistive tools (a name of
// its own, its caption, or a label whose buddy it is); empty when it has one.
QString Unnamed(QWidget* w, const QList<class QLabel*>& labels);
// A scroll area whose contents need scrolling while the room of its page
// below it stays empty; empty when it fills its page.
QString ShortScrollArea(QWidget* w);
// A window narrower than its title; empty when the title is whole.
QString CutTitle(QWidget* window);
// A shown menu or sub-menu of the menu that offers nothing: its name; empty
// when every one offers an item.
QString EmptyMenu(const class QMenu* menu);

// Checks the root and every control shown in it (gtest failures, named).
struct CaptionCheck {
    QString id;
    QSet<QString> texts;   // of the language
    QSet<QString> english; // of the English file
    // The captions the forms were drawn with, by control name: still shown in
    // another language, they are English left over.
    const QHash<QString, QString>* design = nullptr;
    // False for a window whose texts are fixed in every language (the debug
    // windows): only whole captions and places are checked.
    bool ownTexts = true;

    void operator()(QWidget* root) const;
};
