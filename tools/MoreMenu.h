#pragma once
// The More menu of the settings panel: the printer restart, the factory key
// downloads, the (never offered) Bluetooth items and the debug Test submenu's
// probes and shortcuts. The shell builds the menu tree; this controller
// connects the items it serves by their names. Items whose window this build
// does not have are disabled, so they light up once that window registers.
#include <QObject>
#include <QString>
#include <functional>

struct MainWindowContext;
class QAction;
class ToolBusyPanel;
class PortStage;

class MoreMenu : public QObject {
public:
    MoreMenu(MainWindowContext& w, QObject* parent);

    // Enables each dialog item by whether its window is registered.
    void UpdateDialogItems();

    void mitemResetPrinterClick();
    // The key and font download dialog in mode 1 (fonts), 2 (paper-roll key) or 3 (ribbon key).
    void OpenKeyDownloadForm(int mode);
    void mitemDownPaperRollKeyClick() { OpenKeyDownloadForm(2); }
    void mitemDownPaperRollKey_2Click() { OpenKeyDownloadForm(2); }
    void mitemDownCarbonBeltKeyClick() { OpenKeyDownloadForm(3); }
    void mitemDownCarbonBeltKey_2Click() { OpenKeyDownloadForm(3); }
    void mitemDownFonts_2Click() { OpenKeyDownloadForm(1); }
    void mitemDownFontsClick();

    // Bluetooth submenu.
    void mitemBt_enter_otaClick();
    void mitemBt_get_versionClick();
    void mitemBt_para_resetClick();
    void mitembt_svcmaskClick();
    void mitemSet_bt_svcmaskClick();

    // Test submenu.
    void mitemFrmTestMainClick();
    void mitemGetPrtBasNameClick();
    void mitemSetDefPrtClick();
    void mitemFrmByte2StrClick();
    void mitemFs_fatfs_format_diskClick();
    void mitemMFWidthClick();
    void mitemTestInputDataClick();
    void mitemClearReadBuffer_1Click();
    void mitemPaperWidthClick();
    void mitemNetSwitchGetClick();
    void mitemNetSwitchSetOnClick() { SetNetSwitch(true); }
    void mitemNetSwitchSetOffClick() { SetNetSwitch(false); }
    void mitemWSwitchGetClick();
    void mitemWKeyRequireGetClick();

    // Runs an item's printer work on the menu's worker behind the busy panel
    // with Cancel; false (busy box) when another job holds the port.
    bool run(std::function<void(const PortStage&)> work);

private:
    void SetNetSwitch(bool on);
    void connectItem(const char* name, void (MoreMenu::*handler)());
    MainWindowContext& w;
    ToolBusyPanel* m_busy;
    int m_itemCount = 0; // numbers the items' place tags
};

// The dialogs the menu opens by name.
inline constexpr char kKeyDownloadDialog[] = "TfrmDownPaperRollKey";
inline constexpr char kFontDownloadDialog[] = "TfrmDownFonts";
