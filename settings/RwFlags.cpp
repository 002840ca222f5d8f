/*
 * Supplies the object names of the read/write flag check boxes as three fixed string lists.
 * RwFlagNames holds the full list, and SecondPageRwFlagNames cuts its part out of it by position,
 * so the order of the full list is part of the contract. RwFlagsWithoutMacHandler is written out
 * by hand and has to be kept in step with the full list. Each list is built on its first call and
 * then handed out by reference.
 */
#include "settings/RwFlags.h"

// A name added to or taken from the main page group moves the start of the second page's group, so
// the position used in SecondPageRwFlagNames has to move with it.
const QStringList& RwFlagNames() {
    static const QStringList names = {
        // main page
        "chkRwFlag_Ribbon",
        "chkRwFlag_ZPrintMode",
        "chkRwFlag_ZMediaPowerUp",
        "chkRwFlag_ZHeadClose",
        "chkRwFlag_Protocol",
        "chkRwFlag_PaperSensor",
        "chkRwFlag_SensorSelect",
        "chkRwFlag_BuzzerVolume",
        "chkRwFlag_MaxiMumLen",
        "chkRwFlag_TearOff",
        "chkRwFlag_Speed",
        "chkRwFlag_Density",
        "chkRwFlag_ReprintAfterError",
        "chkRwFlag_HeatAdj",
        // second page
        "chkPrintMode",
        "chkRiband",
        "CheckBox1",
        "CheckBox2",
        "CheckBox3",
        "CheckBox4",
        "CheckBox5",
        "CheckBox10",
        "CheckBox11",
        "CheckBox12",
        "CheckBox13",
        "CheckBox14",
        // ZPL
        "chkRwFlag_ZplZPrintWidth",
        "chkRwFlag_ZplZControlPrefix",
        "chkRwFlag_ZplZFormatPrefix",
        "chkRwFlag_ZplZDelimiterChar",
        "chkRwFlag_ZplZLabelTop",
        "chkRwFlag_ZplZLeftPosition",
        // DPL
        "chkRwFlag_DplDControlCodes",
        "chkRwFlag_DplDLabelWidth",
        "chkRwFlag_DplDColumnOffset",
        "chkRwFlag_DplDRowOffset",
        // serial
        "chkRwFlag_CommBaudRate",
        "chkRwFlag_CommDataBits",
        "chkRwFlag_CommParity",
        "chkRwFlag_CommFlowControl",
        "chkRwFlag_CommStopBits",
        // Bluetooth
        "chkRwFlag_BtName",
        "chkRwFlag_BtPwd",
        "chkRwFlag_BtMacAddr",
        "chkRwFlag_BtSwitch",
        "chkRwFlag_BtSimplePairing",
        // Ethernet
        "chkRwFlag_EthDhcp",
        "chkRwFlag_EthIp",
        "chkRwFlag_EthSubNetmask",
        "chkRwFlag_EthGateway",
        "chkRwFlag_EthMacAddr",
        "chkRwFlag_EthSwitch",
        // IPv6
        "CheckBox7",
        "CheckBox8",
        "CheckBox9",
        // Wi-Fi
        "chkRwFlag_WifiName",
        "chkRwFlag_WifiPwd",
        "chkRwFlag_WifiMode",
        "chkRwFlag_WifiDhcp",
        "chkRwFlag_WifiIp",
        "chkRwFlag_WifiSubNetmask",
        "chkRwFlag_WifiGateway",
        "chkRwFlag_WifiMacAddr",
        "chkRwFlag_WifiPwdNeeded",
        "chkRwFlag_WifiSwitch",
    };
    return names;
}

// Takes twelve names from index 14, just past the fourteen main page names: chkPrintMode (index
// 14) through CheckBox14 (index 25). A wrong start would take in names of a neighbouring group
// without an error.
const QStringList& SecondPageRwFlagNames() {
    static const QStringList names = RwFlagNames().mid(14, 12);
    return names;
}

// chkRwFlag_BtMacAddr is in this list, while chkRwFlag_EthMacAddr and chkRwFlag_WifiMacAddr are
// not.
const QStringList& RwFlagsWithoutMacHandler() {
    static const QStringList names = {
        "chkRwFlag_Ribbon",
        "chkRwFlag_ZPrintMode",
        "chkRwFlag_ZMediaPowerUp",
        "chkPrintMode",
        "chkRiband",
        "CheckBox3",
        "CheckBox4",
        "CheckBox5",
        "CheckBox10",
        "CheckBox11",
        "chkRwFlag_DplDControlCodes",
        "chkRwFlag_DplDLabelWidth",
        "chkRwFlag_DplDColumnOffset",
        "chkRwFlag_DplDRowOffset",
        "chkRwFlag_BtMacAddr",
        "CheckBox7",
        "CheckBox8",
        "CheckBox9",
    };
    return names;
}
