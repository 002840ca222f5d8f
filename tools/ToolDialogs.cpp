/*
 * Ties five dialog classes to the dialog factory and holds helpers for small dialogs. The
 * constructor registers a maker under each class name, and the destructor sets each back to
 * nullptr by walking ClassNames(). The helpers parse a number, show a message and run one device
 * write on a worker.
 */
#include "tools/ToolDialogs.h"

#include "app/mdlGlobalVar.h"
#include "core/DialogFactory.h"
#include "tools/FormAbout.h"
#include "tools/FormDispConfigurationInfo.h"
#include "tools/FormDisplayLang.h"
#include "tools/FormDownloadRFIDFile.h"
#include "tools/FormRTC.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

ToolDialogs::ToolDialogs(QObject* owner) : QObject(owner) {
    RegisterDialog(QStringLiteral("Tfrm_RTC"), [] { return new Tfrm_RTC; });
    RegisterDialog(QStringLiteral("TfrmDisplayLang"), [] { return new TfrmDisplayLang; });
    RegisterDialog(QStringLiteral("TForm33"), [] { return new TForm33; });
    RegisterDialog(QStringLiteral("TForm26"), [] { return new TForm26; });
    RegisterDialog(QStringLiteral("TfrmAbout"), [] { return new TfrmAbout; });
}

ToolDialogs::~ToolDialogs() {
    // A name registered in the constructor but absent from ClassNames() would keep its maker after
    // this object is gone.
    for (const QString& name : ClassNames())
        RegisterDialog(name, nullptr);
}

const QStringList& ToolDialogs::ClassNames() {
    static const QStringList names = {"Tfrm_RTC", "TfrmDisplayLang", "TForm33", "TForm26", "TfrmAbout"};
    return names;
}

bool WholeNumber(const QString& text, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // value changes only on success: " 12 " gives 12, while "12a" or an empty text returns false
    // and leaves the caller's number alone.
    if (ok) value = v;
    return ok;
}

void ShowToolMessageForm(const QString& text) {
    if (gGlobalVar)
        gGlobalVar->ShowMessageForm(text, 113, 396);
    else
        ShowToolInfo(text);
}

void WriteOnDevicePort(QObject* owner, std::function<int()> write) {
    RunToolWork(owner, [write = std::move(write)](const PortStage&) {
        ToolSession port(ToolSession::Kind::Device);
        if (!port.ok()) return;
        const int r = write();
        // Closed before either box, so the port is not left open while a message is up.
        port.close();
        if (r != 0)
            ShowWriteFailed();
        else
            ShowToolInfo(SuccessText());
    });
}
