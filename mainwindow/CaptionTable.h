#pragma once
// The captions of the main window by language key: one data table of key,
// controls and how the text is taken, turned into control changes by a pure
// function so that every key and every control name can be checked.
#include "core/ControlChange.h"

#include <functional>

struct CaptionEntry {
    enum Source {
        File,       // the language file's text of the key
        NoOnes,     // ... with every "1" removed (main toolbar)
        NoOnesTrim, // ... and trimmed (second toolbar, menu)
        Table,      // the language object's text table (falls back to the file)
        Word,       // the application-state object's language word
    };
    QString key;
    QStringList controls; // empty: the control named like the key
    Source source = File;
    QString prefix, suffix;
    QString key2;   // appended text of a second key (same source)
    int number = 0; // when not 0, it takes the place of "%1" in the text
};

// Sources of text the table is turned into captions with.
struct CaptionTexts {
    std::function<QString(const QString&)> file;  // current language file
    std::function<QString(const QString&)> table; // language object's table
    std::function<QString(const QString&)> word;  // TQarnVar::GetLangWord
    QString text(CaptionEntry::Source source, const QString& key) const;
};

// Every caption entry of the main window, in table order.
const QVector<CaptionEntry>& MainCaptionTable();
// Combo boxes and list views whose items come from keys, one key an item.
struct ItemEntry {
    QString control;
    QStringList keys;
};
const QVector<ItemEntry>& MainItemTable();

// The window's message-text slots and the program-wide message texts, by key.
const QStringList& MessageSlotKeys();
const QStringList& ProgramWideTextKeys();

// Caption and item changes of the whole table.
ControlChanges CaptionTableChanges(const CaptionTexts& texts);

// Language-file keys the table and the language application read (for the
// check that every language file holds them).
QStringList LanguageApplicationKeys();
// Every control the table names.
QStringList CaptionTableControls();
