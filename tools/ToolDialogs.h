#pragma once
// The single-function dialogs of the tools (printer clock, display language,
// public-key download, configuration text): registered by class name with the
// dialog factory for as long as this object lives, so the window's and the
// test page's openers find them. Also the small helpers those dialogs share.
#include "core/mdlFunction.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;

class ToolDialogs : public QObject {
    Q_OBJECT
public:
    explicit ToolDialogs(QObject* owner = nullptr);
    ~ToolDialogs() override;
    static const QStringList& ClassNames();
};

// A trimmed decimal integer; false for anything else.
bool WholeNumber(const QString& text, int& value);
// The message form of the small dialogs (113 by 396); an information box
// where the program-wide state object is missing.
void ShowToolMessageForm(const QString& text);
// One write of a frame or row on the device object's port, on owner's worker
// (RunToolWork): the port opened (its box on failure), `write` (0 = written;
// it runs on the worker, so it takes values, never controls), the port
// closed, then the success box, or "_Err_WriteData" when the write failed.
class QObject;
void WriteOnDevicePort(QObject* owner, std::function<int()> write);
