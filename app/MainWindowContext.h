#pragma once
// What a page controller (settings, transfers, tools) gets from the main
// window that creates it: the controls of the window's forms by name, the
// window's shared fields and the shell operations a page calls back. The
// window fills it in before it creates the controllers; a controller never
// includes the window.
#include "core/ControlIndex.h"
#include "core/SlotGuard.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class PortJob;

struct MainWindowContext {
    QWidget* window = nullptr;

    // A control of the window's forms; throws when the forms have none of that name and kind.
    template <class T> T* control(const QString& name) const {
        T* c = find<T>(name);
        if (!c) throw LablynError(QStringLiteral("The window has no control \"%1\".").arg(name));
        return c;
    }
    template <class T> T* find(const QString& name) const { return FindControl<T>(window, name); }

    // Shared fields of the window (owned by it, alive as long as it is).
    QHash<QString, QString>* messageTexts = nullptr; // message-text slots by language key
    bool* paperSensorAutoPick = nullptr;
    QStringList* codePageList = nullptr;
    QStringList* charSetList = nullptr;        // the file page's character sets
    QStringList* fileLoadMethodList = nullptr; // the file page's load methods
    bool* codePageRead = nullptr;
    bool* codePageWrite = nullptr;
    std::array<QString, 3>* uiLanguageNames = nullptr;
    std::array<QString, 3>* printerLanguageNames = nullptr;

    // Shell operations and values the window keeps.
    std::function<QString()> dpiText;                      // print resolution as last read ("203" at first)
    std::function<bool()> secondListModel;                 // the model belongs to the second printer list
    std::function<void(QString&, QString&)> curModelNames; // display name and catalogue name of Combobox5
    std::function<void(const QString&)> showDpiText;       // takes a resolution read elsewhere over
    std::function<int()> detectProtocolGen;                // on the open port, any thread
    // On the port the calling job's worker holds open: drain, generation,
    // resolution into dpiText; touches no control. False when the printer did
    // not answer the resolution query. The caller shows dpiText (showDpiText).
    std::function<bool(QString& dpiText)> refreshProtocolGenAndDpi;
    // Applies the model chosen in Combobox5; done runs on the window's thread
    // once it has, at once when the application needs no printer. Its printer
    // query is a stage of the job `within` (which holds the port and runs no
    // stage), or a job of its own when that is nullptr.
    std::function<void(PortJob* within, std::function<void()> done)> applySelectedModel;
    std::function<void()> refreshConnectionInfo;
    std::function<void(const QString&)> showDebugError;
    // The settings pages' printer language: read on the open port, and written
    // from a combo box (opens and closes the port itself).
    std::function<void()> readEmulation;
    std::function<void(QComboBox*)> writeEmulation;
    // The same read for a job: the reader, made on the window's thread with
    // the settings copied in, runs on the port the job's worker holds open and
    // touches no control; applyEmulation takes what it read over on the window.
    std::function<std::function<std::optional<QString>()>()> emulationReader;
    std::function<void(const std::optional<QString>&)> applyEmulation;
};
