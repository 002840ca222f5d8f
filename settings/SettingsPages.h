#pragma once
// The settings pages' controller: the main window creates it with its context
// and calls it through TSettingsHooks and the model application's steps. The
// methods keep the names the main window's settings operations have.
#include "app/MainWindowContext.h"
#include "settings/PageRegistry.h"
#include "settings/ParamFiles.h"
#include "settings/RwFlags.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsHooks.h"
#include "settings/ValueChecks.h"
#include "settings/WirePlan.h"
#include "settings/mdlDevData.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class WriteTally;
class QComboBox;
class QLineEdit;
struct MainWindowContext;

class SettingsPages : public QObject, public TSettingsHooks {
    Q_OBJECT
public:
    // rwFlags: the window's flag list (created and freed by the window).
    SettingsPages(MainWindowContext& context, RwFlagList& rwFlags, std::unique_ptr<TDevData>& devData);
    ~SettingsPages() override;

    // The model application's steps that belong to the pages; false for any other step.
    bool RunStep(const QString& step);
    // The pages' view of the program now (user-interface thread).
    SettingsContext Context() const;

    // TSettingsHooks
    void InitKeyFilters() override;
    void BuildRwFlagList() override;
    void HideRwFlags() override;
    void ShowRwFlags() override;
    void CheckAllRwFlags() override;
    void FreeRwFlagList() override;
    void SetEthMacEditable(bool editable) override;

    // Read/write flags.
    void AddRwFlag(QCheckBox* box);
    void UncheckAllRwFlags();
    void mitemRwFlagSelAllToYClick();
    void mitemRwFlagSelAllToNClick();
    void chkRwFlag_BtMacAddrClick();
    void chkRwFlag_EthMacAddrClick(QObject* sender);
    void SetBtMacEditable(bool editable);

    // Main page choices.
    void FillPrintSpeedList();
    // Any thread: the list is computed on the caller's thread, the refill is queued to the window.
    void FillPrintSpeedList(const SettingsContext& c);
    void FillReprintAfterErrorCombo();
    void FillMediaPowerUpCombo();
    void FillHeadCloseCombo();
    void FillPaperSensorCombo(int mode);
    void FillSensorSelectCombo(int mode);
    void cmbZPrintModeChange();
    void cmbPaperSensorChange();
    void cmbCutterTypeChange();
    void DisableSetButton();

    void ApplyMainPageValues(const struct MainPageValues& values);
    WirePlan MainPagePlan() const;
    struct MainPageForm MainPageFormNow() const;
    void GetReprintAfterErrorStyle(bool& supported, bool& writable) const;

    // Printer language and code page.
    void UpdateProtocolRangeLabel();
    void cmbProtocolChange() { UpdateProtocolRangeLabel(); }
    void FillRibbonAndProtocolLists();
    // On the port the caller holds open.
    void ReadEmulation();
    // The same read for a job's worker: the settings are copied in now; it
    // touches no control. ApplyEmulation takes its result over.
    std::function<std::optional<QString>()> EmulationReader() const;
    // Takes a language read elsewhere over (nullopt: none was read).
    void ApplyEmulation(const std::optional<QString>& language);
    void btnPPLReadClick();
    void btnPPLSetClick();
    // A job of its own (port, worker, panel); combo: the combo box whose text is the language.
    void WriteEmulation(QComboBox* combo);
    void SetPrinterLanguageByCode(int code);
    QString PrinterToUiLanguageName(const QString& name) const;
    QString UiToPrinterLanguageName(const QString& name) const;
    void FillCodePageList();
    void ApplyCodePageValues(const struct CodePageValues& values);
    WirePlan CodePagePlan() const;

    // Model layout of the pages and the DPL page's rows.
    void ApplyModelLayout();
    void ShowOtherSettingsTab();
    void FillControlCodesCombo();
    void LayoutDplDynamicRows();
    void BuildDplControlCodeParams();
    void cmbDControlCodesSelect() { BuildDplControlCodeParams(); }
    void OnDplRowsTimer() override;
    class TObj_Ult_DynamicParaManage& dynamicParaRows();

    // Second page: rows laid out for the model; reader on the open port, writer on the window's thread.
    void BuildBasicSettings2Page();
    // Rows the last BuildBasicSettings2Page laid out; -1 before the first.
    int BasicSettings2Rows() const { return m_page2Rows; }
    void LayoutParamRow(const QList<QWidget*>& row);
    void FillCustomerCodeCombo();
    void ApplyPage2Values(const struct Page2Values& values);
    void WritePage2();
    void WritePage2(WriteTally& tally);
    WirePlan Page2Plan() const;
    // A job of its own (port, worker, panel).
    void page2HeightSet();

    WirePlan ZplPagePlan() const;
    WirePlan DplPagePlan() const;

    WirePlan Rs232PagePlan() const;
    WirePlan BluetoothPagePlan() const;
    WirePlan EthernetPagePlan() const;
    WirePlan Ipv6PagePlan() const;
    void cmbBtSwitchChange();
    void cmbDHCPChange();
    void FillParityCombo();
    void SerialFieldsAndValueLists();
    void FillDhcpCombo();
    WirePlan WifiPagePlan() const;
    void cmbWifiModeChange();
    void cmbWifiDhcpChange();
    void cmbSecretTypeClick();
    void btnDownloadSecretClick();
    // The page was filled (read, loaded, model changed): an empty key counts as untouched again.
    void WifiPageFilled();

    // Value checks and input.
    bool ValidateParamsBeforeSet();
    bool CheckWifiApPassword(QString& text);
    void SetParamKeyFilters();
    void tipPositioningModeMouseEnter();
    void rdoInchClick();
    void rdoMMClick();
    bool BbB(const QString& text, QString& dots) const;
    bool CcC(const QString& dots, QString& text) const;

    // Read-all pass (its reading runs on a thread of its own).
    void btnGetClick();
    void btnReadCancelClick();
    bool ReadPassRunning() const override;
    // A write, a group's Read or Set or a page button's job holds the port.
    bool PageJobRunning() const;
    void StopPasses() override;
    int ParamReadDone = -1; // 0 from Get until the pass has ended
    PageRegistry& pages() { return m_pages; }

    // Write-all pass and the groups' Read and Set: checks on the window's
    // thread, then a job on the port with the panel and, while it waits for
    // answers, Cancel.
    void btnSetClick() { WriteAllPages(); }
    void WriteAllPages();
    void readParam(int group);
    void SetParam(int group);
    WirePlan SerialNoPlan() const;

    // Parameter files and default settings.
    void btnSaveClick();
    void btnLoadClick();
    // Stores the page values under the display name (the write pass in factory mode); false when not stored.
    bool SaveDefaultSettings(const QString& displayName);
    // Puts the display name's stored values back on the pages (model choice in factory mode).
    void LoadDefaultSettings(const QString& displayName);
    ParamFiles& paramFiles() { return m_files; }

    // What the pages' combos and edits show, to show again after they were
    // refilled (a change of the program's language), and whether Set was possible.
    struct KeptCombo {
        QString name;
        int index = -1, count = 0;
        QString text;
        std::optional<QString> value; // where a value list fills the combo
    };
    struct KeptPage : std::vector<KeptCombo> {
        QHash<QString, QString> edits; // texts of the pages' edits, by name
        bool setEnabled = false;
    };
    KeptPage KeepPageValues() const;
    // False when a combo could not show its value again (Set then waits for a Get).
    bool RestorePageValues(const KeptPage& kept);

    // The reader's side of the paper-sensor change runs with the automatic sensor choice off.
    bool paperSensorAutoPick() const;
    void setPaperSensorAutoPick(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T> T* c(const char* name) const { return m_w.control<T>(QString::fromLatin1(name)); }
    QString text(const QString& key) const;
    void showInfo(const QString& text) const;
    PreSetForm preSetForm() const;
    struct ZplForm zplForm() const;
    // The model's user codes with the texts of their rows.
    std::vector<std::pair<const struct TDplUserCode*, QString>>
    dplUserCodeTexts(const SettingsContext& sc) const;
    // The custom control-code set is chosen: the user-code rows are shown.
    bool dplCustomCodes(const SettingsContext& sc) const;
    // The checks of the ZPL and DPL pages, left out for a page the write does not reach.
    unsigned withoutUnwrittenPages(unsigned checks, bool group) const;
    void connectControls();
    void installPages();
    // The page readers as the read pass runs them (no control touched until apply).
    PageRead readZpl(const SettingsContext& c, ReadTally& tally);
    PageRead readDpl(const SettingsContext& c, ReadTally& tally);
    PageRead readRs232(const SettingsContext& c, ReadTally& tally);
    PageRead readBluetooth(const SettingsContext& c, ReadTally& tally);
    PageRead readEthernet(const SettingsContext& c, ReadTally& tally);
    PageRead readIpv6(const SettingsContext& c, ReadTally& tally);
    void installInterfacePages();
    void connectInterfaceControls();
    PageRead readPage2(const SettingsContext& c, ReadTally& tally);
    struct Page2Form page2Form() const;
    void connectPage2();
    PageRead readWifi(const SettingsContext& c, ReadTally& tally);
    void connectWifiControls();
    struct WifiForm wifiFormNow() const;
    struct EthernetForm ethernetFormNow() const;
    struct BluetoothForm bluetoothFormNow() const;
    // Edits with a range whose values the pages' writers send now.
    void addRangedEdits(struct PreSetForm& f) const;
    void setPassButtons(bool enabled);
    bool validate(unsigned checks);
    // A write (0: the whole pass, else one group) refused by name before the
    // port is asked for when a text it carries is outside the code page.
    bool textsFitCodePage(int group) const;
    void startReadPass();
    void showPassPanel();
    // The pass's panel goes and the buttons come back, once no box of the pass is open.
    void endPassPanel();
    // The jobs of the write pass (group 0) and the groups: the port and the
    // generation on the worker, the pages' plans on the window, the writes on
    // the worker, the report on the window.
    struct WriteRun;
    void startWrite(int group);
    void writePages(const std::shared_ptr<WriteRun>& run);
    void finishWrite(const WriteRun& run);
    // The box text of a write that did not go out whole: each refused field,
    // and where the link was lost (the rest was not sent) with the port's reason.
    QString writeReport(const WriteTally& tally) const;
    struct GroupRead;
    void readGroupPage(const std::shared_ptr<GroupRead>& run, const SettingsPage* page, int group);
    // The panel of a page job (busy bar; Cancel only where it stops something), and its end.
    void showJobPanel(bool cancellable);
    void endPageJob();
    // Ends the page job and tells a port that did not open or an exception that
    // broke the work off; true when one was told (nothing is to be applied then).
    bool endPageJobFailed(const QString& error, const QString& breakDown);
    QString tabCaption(const QString& tab) const;

    MainWindowContext& m_w;
    RwFlagList& m_rwFlags;
    ParamFiles m_files;
    std::unique_ptr<TDevData>& m_devData;
    PageRegistry m_pages;
    class ReadAllJob* m_job = nullptr;
    class PortJob* m_portJob = nullptr; // writes, group reads and the page buttons
    class PortGate* m_gate = nullptr;
    class QTimer* m_progress = nullptr;
    std::unique_ptr<class TObj_Ult_DynamicParaManage> m_dynamicParaRows;
    std::unique_ptr<class TObj_Ult_PrtParaManage> m_dplCodeRows;
    // The DNS server and TCP port have no flag: they are written only once read or typed.
    bool m_dnsKnown = false, m_portKnown = false;
    // An empty Wi-Fi name is written only once read from the printer or typed.
    bool m_wifiNameKnown = false;
    int m_page2Row = 0;         // rows of the second page laid out so far
    int m_page2Rows = -1;       // rows of the last layout of the second page
    QSet<QString> m_page2Known; // its controls read well or changed since it was laid out
};
