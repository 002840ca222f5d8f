#pragma once
// What the shell calls in the subsystems that are built on their own (transfers, tools, language application,
// connection refresh) and what it needs of the application state. Every default does nothing visible; the
// subsystem that lands installs its own through SetShellHooksFactory.
#include <QString>
#include <functional>
#include <memory>

class TfrmSetTool;
class TfraDownFontLib;
class TfraDownFirmware;
class TfraRfidTest;
class TfraIntelligentVar;

class TShellHooks {
public:
    explicit TShellHooks(TfrmSetTool& window) : w(window) {}
    virtual ~TShellHooks() = default;

    // Application state.
    virtual bool FactoryMode() const;
    virtual QString CurrentModel() const;
    virtual void KeepEditionKey(const QString& oemCo);
    virtual void RegisterIoCallbacks();
    virtual int CreatePrinter(const QString& name); // result of the port library
    virtual void SetDeviceLibReady(bool ready);

    // Language application and start-up connection refresh.
    virtual void ApplyLanguage(); // the window's own language application
    virtual void Di0();
    virtual void OnStartupTimer();

    // Transfers.
    virtual TfraDownFontLib* NewFontLibFrame();
    virtual TfraDownFirmware* NewFirmwareFrame();
    virtual TfraRfidTest* NewRfidTestFrame();
    virtual TfraIntelligentVar* NewIntelligentVarFrame();
    // The file pages (transfer/FilesPage).
    virtual void GetPPl();
    virtual void InitFileTypeDefault(bool refresh);
    virtual void SelectCurrentFontId();
    virtual void ComboBox1Change(); // the firmware page's screen-file group
    virtual void mitemDownFontLibClick();

protected:
    TfrmSetTool& w;
};

using ShellHooksFactory = std::function<std::unique_ptr<TShellHooks>(TfrmSetTool&)>;
// nullptr restores the defaults.
void SetShellHooksFactory(ShellHooksFactory factory);
std::unique_ptr<TShellHooks> NewShellHooks(TfrmSetTool& window);

// Model lists of the shell that the catalogue does not carry yet (empty: no model).
QString ShellModelList(const QString& role);
