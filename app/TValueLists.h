#pragma once
// The value lists that the application-state object owns: one list per
// settings control, the print-mode word and caption arrays, and the fill and
// look-up operations under the names the pages call them by. The context of
// every fill (model, generation, edition, language) comes from the owner.
#include "app/ValueLists.h"

#include <array>
#include <functional>

class TValueLists {
public:
    // One list per settings control, in the owner's order; two stay empty.
    enum Id {
        Ribbon,                   // cmbRibbon
        ZMediaPowerUp,            // cmbZMediaPowerUp
        ZHeadClose,               // cmbZHeadClose
        PaperSensor,              // cmbPaperSensor
        ReprintAfterError,        // cmbReprintAfterError
        Protocol,                 // cmbProtocol
        ZPrintMode,               // cmbZPrintMode
        SensorSelect,             // cmbSensorSelect
        Parity,                   // cbbParity
        Dhcp,                     // cmbDHCP
        BtSimplePairing,          // cmbBtSimplePairing
        MileageSwitch,            // cmbMilleageSwitch
        WifiMode,                 // cmbWifiMode
        AcrossNet,                // cmbAcrossNet
        WifiDhcp,                 // cmbWifiDhcp
        SecretType,               // cmbSecretType
        Unused1,                  // not filled
        DControlCodes,            // cmbDControlCodes
        BluetoothMultiConnection, // cmbBluetoothMultiCnnection (filled by the main window)
        FlowControl,              // cmbFlowControl
        RepeatLastLabel,          // cmblRepeatLastLabel
        StopBits,                 // cbbStopBits
        CustomerCode,             // cmbCustomerCode (filled by the main window)
        PrintMode,                // cmbPrintMode
        ScreenType,               // screen type of the factory identity dialog
        Riband,                   // cmbRiband
        PositioningMode,          // cmbPositioningMode
        DetectionSwitch,          // cmbDetectionSwitch
        Rotation,                 // cmbRotation
        ConnectType,              // cmbConnectType
        CutterRetreat,            // cmbCutterRetreat
        LabelSwitch,              // cmbLabelSwitch
        HeadType,                 // print-head type of the factory identity dialog
        DisplayLang,              // cmbDisplayLang of the display-language dialog
        SensorGear,               // cmb_sensor_gear
        Unused2,                  // not filled
        Count
    };
    static_assert(Count == 36);

    using ContextSource = std::function<ValueListContext()>;
    // Without a source the program-wide state is used with no current model.
    explicit TValueLists(ContextSource source = {});

    // The context a fill sees now: taken fresh at every fill.
    ValueListContext Context() const;
    // Program-wide parts: catalogue lists, feature table, language texts,
    // current language id and numeric switch.
    static ValueListContext ProgramContext();

    QStringList* List(Id id) { return &m_lists[size_t(id)]; }
    const QStringList* List(Id id) const { return &m_lists[size_t(id)]; }

    // Parallel arrays of print-mode words and captions (one empty entry until built).
    QStringList PrintModeWords{QString()};
    QStringList PrintModeCaptions{QString()};

    // Fills: a nil list is left alone.
    void FillPaperSensorList(QStringList* l, int mode) {
        ValueLists::FillPaperSensorList(Context(), l, mode);
    }
    void FillSensorSelectList(QStringList* l, int mode) {
        ValueLists::FillSensorSelectList(Context(), l, mode);
    }
    void FillZPrintModeList(QStringList* l) { ValueLists::FillZPrintModeList(Context(), l); }
    void BuildBlTypeLists() { ValueLists::BuildBlTypeLists(Context(), PrintModeWords, PrintModeCaptions); }
    void FillRibbonList(QStringList* l) { ValueLists::FillRibbonList(Context(), l); }
    void FillZMediaPowerUpList(QStringList* l) { ValueLists::FillZMediaPowerUpList(Context(), l); }
    void FillZHeadCloseList(QStringList* l) { ValueLists::FillZHeadCloseList(Context(), l); }
    void FillReprintAfterErrorList(QStringList* l, int variant) {
        ValueLists::FillReprintAfterErrorList(Context(), l, variant);
    }
    void FillPrintModeList(QStringList* l) { ValueLists::FillPrintModeList(Context(), l); }
    void FillRibandList(QStringList* l) { ValueLists::FillRibandList(Context(), l); }
    void FillCutterRetreatList(QStringList* l) { ValueLists::FillCutterRetreatList(Context(), l); }
    void FillDetectionSwitchList(QStringList* l) { ValueLists::FillDetectionSwitchList(Context(), l); }
    void FillLabelSwitchList(QStringList* l) { ValueLists::FillLabelSwitchList(Context(), l); }
    void FillRepeatLastLabelList(QStringList* l) { ValueLists::FillRepeatLastLabelList(Context(), l); }
    void FillPositioningModeList(QStringList* l) { ValueLists::FillPositioningModeList(Context(), l); }
    void FillSensorGearList(QStringList* l) { ValueLists::FillSensorGearList(Context(), l); }
    void FillConnectTypeList(QStringList* l) { ValueLists::FillConnectTypeList(Context(), l); }
    void FillMileageSwitchList(QStringList* l) { ValueLists::FillMileageSwitchList(Context(), l); }
    void FillScreenTypeList(QStringList* l) { ValueLists::FillScreenTypeList(Context(), l); }
    void FillHeadTypeList(QStringList* l) { ValueLists::FillHeadTypeList(Context(), l); }
    void FillRotationList(QStringList* l) { ValueLists::FillRotationList(Context(), l); }
    void FillParityList(QStringList* l) { ValueLists::FillParityList(Context(), l); }
    void FillStopBitsList(QStringList* l) { ValueLists::FillStopBitsList(Context(), l); }
    void FillFlowControlList(QStringList* l) { ValueLists::FillFlowControlList(Context(), l); }
    void FillBtSwitchList(QStringList* l) { ValueLists::FillBtSwitchList(Context(), l); }
    void FillBtSimplePairingList(QStringList* l) { ValueLists::FillBtSimplePairingList(Context(), l); }
    void FillNetSwitchList(QStringList* l) { ValueLists::FillNetSwitchList(Context(), l); }
    void FillDhcpList(QStringList* l) { ValueLists::FillDhcpList(Context(), l); }
    void FillWifiSwitchList(QStringList* l) { ValueLists::FillWifiSwitchList(Context(), l); }
    void FillWifiDhcpList(QStringList* l) { ValueLists::FillWifiDhcpList(Context(), l); }
    void FillAcrossNetList(QStringList* l) { ValueLists::FillAcrossNetList(Context(), l); }
    void FillWifiApPwdNeededList(QStringList* l) { ValueLists::FillWifiApPwdNeededList(Context(), l); }
    void FillWifiModeList(QStringList* l) { ValueLists::FillWifiModeList(Context(), l); }
    void FillSecretTypeList(QStringList* l) { ValueLists::FillSecretTypeList(Context(), l); }
    void FillProtocolList(QStringList* l) { ValueLists::FillProtocolList(Context(), l); }
    void FillProtocolAutoSupportList(QStringList* l) {
        ValueLists::FillProtocolAutoSupportList(Context(), l);
    }
    void FillCodePageList(QStringList* l) { ValueLists::FillCodePageList(Context(), l); }
    bool FillCountryCodePageList(QStringList* l) { return ValueLists::FillCountryCodePageList(Context(), l); }
    void FillCharSetList(QStringList* l) { ValueLists::FillCharSetList(Context(), l); }
    void FillFileLoadMethodList(QStringList* l) { ValueLists::FillFileLoadMethodList(Context(), l); }
    void FillDisplayLangList(QStringList* l) { ValueLists::FillDisplayLangList(Context(), l); }
    void FillDControlCodesList(QStringList* l) { ValueLists::FillDControlCodesList(Context(), l); }
    void FillCheckFwVerWhenRunList(QStringList* l) { ValueLists::FillCheckFwVerWhenRunList(Context(), l); }
    void FillCheckFwVerWhenSelPrtList(QStringList* l) {
        ValueLists::FillCheckFwVerWhenSelPrtList(Context(), l);
    }
    void FillDplModuleSwitchList(QStringList* l) { ValueLists::FillDplModuleSwitchList(Context(), l); }
    void FillDplModuleStyleList(QStringList* l) { ValueLists::FillDplModuleStyleList(Context(), l); }

    // Offer tests of the Bluetooth, network and Wi-Fi switches.
    bool ShowBtSwitch() const { return ValueLists::ShowBtSwitch(Context()); }
    bool ShowNetSwitch() const { return ValueLists::ShowNetSwitch(Context()); }
    bool ShowWifiSwitch() const { return ValueLists::ShowWifiSwitch(Context()); }

    // Single values and captions.
    void GetOnToken(QString& v) const { v = ValueLists::GetOnToken(Context()); }
    void GetOffToken(QString& v) const { v = ValueLists::GetOffToken(Context()); }
    void GetOnValue(QString& v) const { v = ValueLists::GetOnValue(Context()); }
    void GetOffValue(QString& v) const { v = ValueLists::GetOffValue(Context()); }
    void GetOnToken2(QString& v) const { v = ValueLists::GetOnToken2(Context()); }
    void GetOffToken2(QString& v) const { v = ValueLists::GetOffToken2(Context()); }
    void GetWifiModeApValue(QString& v) const { v = ValueLists::GetWifiModeApValue(Context()); }
    void GetWifiModeStaValue(QString& v) const { v = ValueLists::GetWifiModeStaValue(Context()); }
    void GetNetOpenCaption(QString& v) const { v = Context().tr("Lang_Word_Open2"); }
    void GetWorkModeCaption1(QString& v) const { v = Context().tr("cmbWorkMode1"); }
    void GetDoubleByteCaption(QString& v) const { v = ValueLists::GetDoubleByteCaption(Context()); }
    void GetUtf8Caption(QString& v) const { v = ValueLists::GetUtf8Caption(Context()); }

    // Look-ups.
    static void FillComboFromList(QComboBox* combo, const QStringList* list) {
        ValueLists::FillComboFromList(combo, list);
    }
    static void FillComboFromArray(QComboBox* combo, const QStringList& texts) {
        ValueLists::FillComboFromArray(combo, texts);
    }
    static bool SelectComboText(QComboBox* combo, const QString& text) {
        return ValueLists::SelectComboText(combo, text);
    }
    static void ValueOfCaption(const QString& caption, const QStringList* list, QString& value, int& found) {
        ValueLists::ValueOfCaption(caption, list, value, found);
    }
    static void CaptionOfValue(const QString& value, const QStringList* list, QString& caption, int mode,
                               int& found) {
        ValueLists::CaptionOfValue(value, list, caption, mode, found);
    }
    static void LookupParallel(const QString& text, const QStringList& a, const QStringList& b,
                               QString& result) {
        ValueLists::LookupParallel(text, a, b, result);
    }
    static void LookupParallelReverse(const QString& text, const QStringList& a, const QStringList& b,
                                      QString& result) {
        ValueLists::LookupParallelReverse(text, a, b, result);
    }

private:
    ContextSource m_source;
    std::array<QStringList, Count> m_lists;
};
