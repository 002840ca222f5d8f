#pragma once
// What the main window's life cycle asks of the settings pages. The default
// does nothing visible; SettingsPages is the one the window installs.
class TSettingsHooks {
public:
    virtual ~TSettingsHooks() = default;

    virtual void InitKeyFilters() {}
    virtual void BuildRwFlagList() {}
    virtual void HideRwFlags() {}
    virtual void ShowRwFlags() {}
    virtual void CheckAllRwFlags() {}
    virtual void FreeRwFlagList() {}
    virtual void SetEthMacEditable(bool) {}
    virtual void OnDplRowsTimer() {}
    // A read-all pass is running (the window keeps in the background meanwhile).
    virtual bool ReadPassRunning() const { return false; }
    // The window is going: a running pass is stopped and waited for.
    virtual void StopPasses() {}
};
