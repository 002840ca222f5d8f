/*
 * Supplies the data the test station shares: file paths, limit keys with defaults, and texts.
 * Paths and texts start empty, so the window calls InitMesPaths and LoadMesTexts while it is
 * created, both before it loads its limits. The key table then drives loading, checking and saving
 * of those limits. A run works on a copy of the texts taken at its start, so the worker does not
 * read the global hash.
 */
#include "tools/glo_MesGlobal.h"

#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"
#include "tools/ToolServices.h"

#include <QDir>

TMesPaths gMesPaths;
QHash<QString, QString> gMesTexts;

// The window finds the edit of a key by the name "edt_" plus the key and uses it directly, so a
// new key needs its edit too. A missing key's default passes the same check as a stored text:
// except for Mes_DeviceId it must be digits up to 4294967295, or the file is refused.
const std::array<MesLimitKey, 28> kMesLimitKeys = {{
    {"Mes_Vol_Min", "0"},       {"Mes_Vol_Max", "10000"},       {"Mes_LEDH_Min", "0"},
    {"Mes_LEDH_Max", "10000"},  {"Mes_LEDL_Min", "0"},          {"Mes_LEDL_Max", "10000"},
    {"Mes_LED_Diff_Min", "0"},  {"Mes_LED_Diff_Max", "10000"},  {"Mes_REGH1_Min", "0"},
    {"Mes_REGH1_Max", "10000"}, {"Mes_REGL1_Min", "0"},         {"Mes_REGL1_Max", "10000"},
    {"Mes_REG1_Diff_Min", "0"}, {"Mes_REG1_Diff_Max", "10000"}, {"Mes_REGH2_Min", "0"},
    {"Mes_REGH2_Max", "10000"}, {"Mes_REGL2_Min", "0"},         {"Mes_REGL2_Max", "10000"},
    {"Mes_REG2_Diff_Min", "0"}, {"Mes_REG2_Diff_Max", "10000"}, {"Mes_Temp_Min", "0"},
    {"Mes_Temp_Max", "10000"},  {"Mes_firmware_crc", "0"},      {"Mes_bootloader_crc", "0"},
    {"Mes_DeviceId", ""},       {"Mes_Font_Crc", "0"},          {"Mes_Font_Start_Addr", "0"},
    {"Mes_Font_Length", "0"},
}};

const QStringList& MesMessageKeys() {
    static const QStringList keys = {
        "Msg_Mes_Item_Pass",
        "Msg_Mes_Item_Ng",
        "Msg_Mes_Curt_Item_Read_Int",
        "Msg_Mes_Curt_Item_Read_Str",
        "Msg_Mes_Param_Read_Error",
        "Msg_Mes_ReTry_Or_Not",
        "Msg_Mes_Curt_Test_Item",
        "Msg_Mes_Item_Param_Not_Null",
        "Msg_Mes_Finish_And_Next",
        "Msg_Mes_Machine_Code_Write",
        "Msg_Mes_Sram_Test",
        "Msg_Mes_Voltage_Test",
        "Msg_Mes_Temperature_Test",
        "Msg_Mes_Usb_Host_Test",
        "Msg_Mes_Ethernet_Ip_Check",
        "Msg_Mes_Serial_Port_Test",
        "Msg_Mes_Read_Sensor_LEDH",
        "Msg_Mes_Read_Sensor_LEDL",
        "Msg_Mes_Read_Sensor_Diff_PAPER",
        "Msg_Mes_Read_Sensor_REGH1",
        "Msg_Mes_Read_Sensor_REGL1",
        "Msg_Mes_Read_Sensor_Diff_Label",
        "Msg_Mes_Read_Sensor_REGH2",
        "Msg_Mes_Read_Sensor_REGL2",
        "Msg_Mes_Read_Sensor_Diff_BLACK_T1",
        "Msg_Mes_Firmware_Crc_Value",
        "Msg_Mes_Bootloader_Crc",
        "Msg_Mes_Font_Crc_Test",
        "Msg_Mes_Feed_Button_Press",
        "Msg_Mes_Feed_Button_Release",
        "Msg_Mes_Pause_Button_Press",
        "Msg_Mes_Pause_Button_Release",
        "Msg_Mes_Calibration_Button_Press",
        "Msg_Mes_Calibration_Button_Release",
        "Msg_Mes_Ribbon_Movement_Reflection",
        "Msg_Mes_Ribbon_Movement_No_Reflection",
        "Msg_Mes_Cover_Open_Test",
        "Msg_Mes_Cover_Close_Test",
        "Msg_Mes_Buzzer_Test",
        "Msg_Mes_Led_Test",
        "Msg_Mes_Print_Test",
    };
    return keys;
}

void LoadMesTexts() {
    gMesTexts.clear();
    for (const QString& key : MesMessageKeys())
        gMesTexts.insert(key, ToolText(key));
    // Added by hand because MesMessageKeys does not list it.
    gMesTexts.insert(QStringLiteral("Lang_Mes_Cancelled"), ToolText(QStringLiteral("Lang_Mes_Cancelled")));
}

namespace {
// An empty folder stays empty, which keeps the paths built on it relative; a lone separator would
// move them to the root.
QString withSeparator(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(kPathDelim)) folder += kPathDelim;
    return folder;
}
} // namespace

// With data folder "D:/u", ParamFile becomes "D:/u/Config/MesFiles/MesParamConfig.ini"; the
// shipped file has the same tail below programFolder.
bool InitMesPaths(const QString& dataFolder, const QString& programFolder) {
    TMesPaths p;
    p.AppPath = withSeparator(dataFolder);
    p.ConfigPath = p.AppPath + "Config" + kPathDelim;
    p.MesFilesPath = p.ConfigPath + "MesFiles" + kPathDelim;
    p.ParamFile = p.MesFilesPath + "MesParamConfig.ini";
    p.ShippedParamFile =
        withSeparator(programFolder) + "Config" + kPathDelim + "MesFiles" + kPathDelim + "MesParamConfig.ini";
    // Set before the folders are made, so that after a failure the shipped limits can still be
    // found.
    gMesPaths = p;
    // Creates missing parents as well, and succeeds when the folder already exists.
    const bool made = QDir().mkpath(p.MesFilesPath);
    if (!made) WriteDebugLog("Test station folder " + p.MesFilesPath + " cannot be created");
    return made;
}

bool InitMesPaths() {
    const QString program = gAppDir.isEmpty() ? GetAppFolder() : gAppDir;
    // Files written at run time live in the per-user folder; the program folder may be read-only.
    const QString user = gGlobalVar ? gGlobalVar->UserFolder : QString();
    return InitMesPaths(user.isEmpty() ? program : user, program);
}
