/*
 * Decides which language text goes on which control of the main window. Rows of key and control
 * names are flattened once into a single table, in which each entry also carries its text source
 * and any prefix, suffix, second key or page number. CaptionTableChanges walks that table, asks
 * the caller's CaptionTexts for each text and returns a list of changes; no control is touched
 * here. LanguageApplicationKeys and CaptionTableControls walk the same tables to list the keys and
 * the control names involved, so a row added to a table reaches all three. The tables hold keys
 * and not texts, so they stay valid when the language changes.
 */
#include "mainwindow/CaptionTable.h"

#include "catalog/mdlConst_PrtName.h"

namespace {

using S = CaptionEntry::Source;

// An empty control list is stored as it is and stands for one control named like the key;
// CaptionTableChanges and CaptionTableControls fill that name in. Without a source the text is
// looked up through the File function. The key is converted as Latin-1, so keys must stay within
// that character set.
CaptionEntry E(const char* key, QStringList controls = {}, S source = S::File) {
    CaptionEntry e;
    e.key = QString::fromLatin1(key);
    e.controls = std::move(controls);
    e.source = source;
    return e;
}

// Goes through E without a source, so the text in the middle is a File text. The prefix and suffix
// are fixed strings and stay the same in every language.
CaptionEntry Affix(const char* key, QStringList controls, const QString& prefix, const QString& suffix) {
    CaptionEntry e = E(key, std::move(controls));
    e.prefix = prefix;
    e.suffix = suffix;
    return e;
}

// One row of the tables below. A row doesn't say where its text comes from: that follows from the
// loop in BuildTable that reads its array, so moving a row to another array changes its text
// source. The default for the controls lets a row consist of the key alone.
struct Plain {
    const char* key;
    QStringList controls = {};
};

// The language files' caption keys of the window's pages, with the controls
// that show them.
const Plain kPlain[] = {
    // Keys applied to the control of the same name.
    {"lblLanguage"},
    {"rdoInch"},
    {"rdoMM"},
    {"grpPort"},
    {"btnPortSet"},
    {"btnCalibrateSensor"},
    {"btnConfigPage"},
    {"btnFactoryDefault"},
    {"btnPrintTestPage"},
    {"btnPrintTestWaveData"},
    {"btnResetPrinter"},
    {"btnSetLhFilter"},
    {"btnSetLhReset"},
    {"btnPrintModel"},
    {"btnArmMode"},
    {"btnMesTest"},
    {"btnGetPrinterInfo"},
    {"btnGet"},
    {"btnLoad"},
    {"btnSave"},
    {"btnSet"},
    {"btnRTC"},
    {"btnScreen"},
    {"btnDispConfiguration"},
    {"btnPrintLast"},
    {"grbPrinterInfo"},
    {"lblVersion"},
    {"lblCutTimes"},
    {"lblRibbon"},
    {"lblZPrintMode"},
    {"lblConnectType"},
    {"lblQRCodeYOffset"},
    {"lblBlackMarkDetectDepth"},
    {"lblLabelDetectDepth"},
    {"lblQRCodeVersion"},
    {"lbl_sensor_gear"},
    {"lbl_learn_threshold_level"},
    {"lblCutterRetreat"},
    {"lbl2PrintHeight"},
    {"lblDetectNumber"},
    {"lblRFIDMilleage"},
    {"lblCustomerCode"},
    {"lblRepeatLastLabel"},
    {"lblLabelSwitch"},
    {"lblPositioningMode"},
    {"lblIPv6"},
    {"lbV6SubnetLen"},
    {"lblZTearOff"},
    {"lblZMediaPowerUp"},
    {"lblZHeadClose"},
    {"lblPaperSensor"},
    {"lblSensorSelect"},
    {"lblProtocol"},
    {"lblSpeed"},
    {"lblDensity"},
    {"lblZPrintWidth"},
    {"lblZControlPrefix"},
    {"lblZFormatPrefix"},
    {"lblZDelimiterChar"},
    {"lblZLabelTop"},
    {"lblZLeftPosition"},
    {"lblDLabelWidth"},
    {"lblDControlCodes"},
    {"lblDColumnOffse"},
    {"lblDRowOffset"},
    {"lblDataBits"},
    {"lblBaudRate"},
    {"lblParity"},
    {"lblFlowControl"},
    {"lblBTName"},
    {"lblBTNameLen"},
    {"lblBTPWD"},
    {"lblBTPWDLen"},
    {"lblMAC"},
    {"lblBluetoothMultiCnnection"},
    {"lblDHCP"},
    {"lblDNS"},
    {"lblIP"},
    {"lblSub"},
    {"lblGate"},
    {"lblWName"},
    {"lblWNameLen"},
    {"btnDownloadRfid"},
    {"lblRibbonLength"},
    {"lblPortLimit"},
    {"lblWPWDLen"},
    {"lblWDHCP"},
    {"grbPrinterState"},
    {"btnGetState"},
    {"btnAbout"},
    {"btnHelp"},
    {"lblSelectFile"},
    {"lblSelectFont"},
    {"lblTestTextF"},
    {"btnDeleteCurFont"},
    {"btnDeleteAllFont"},
    {"btnTestFont"},
    {"gpbDLFiles"},
    {"lblImageTimes"},
    {"lblPPL_File"},
    {"btnGetPDF"},
    {"btnDelPDF"},
    {"btnDelAllPDF"},
    {"btnT_DownPDF"},
    {"btnGetAllImage"},
    {"btnPrintImage"},
    {"btnDelCurImage"},
    {"btnDelAllImage"},
    {"btnGetAllTmp"},
    {"btnPrintTmp"},
    {"btnDelCurTmp"},
    {"btnDelAllTmp"},
    {"btnGetAutoTmp"},
    {"btnPrintAutoTmp"},
    {"btnDeleteAutoTmp"},
    {"btnSwitchAutoform"},
    {"lblDFUType"},
    {"lblMilleageSwitch"},
    // Keys applied to controls of another name.
    {"gpbUnit", {"lblUnit"}},
    {"Lang_Word_Set", {"Button11"}},
    {"btnPalletControl", {"Button10"}},
    {"btnSlashHeight", {"Button19", "Button20", "Button50"}},
    {"btnReadCurrenetPage",
     {"Button22", "Button24", "Button26", "Button28", "Button30", "Button32", "Button34", "Button36",
      "Button38", "Button40"}},
    {"btnSetCurrenetPage",
     {"Button23", "Button25", "Button27", "Button29", "Button31", "Button33", "Button35", "Button37",
      "Button39", "Button41"}},
    {"lblFileSet", {"Label35"}},
    {"lblFileSet1", {"Label36"}},
    {"btnCCT", {"Button6"}},
    {"btnBFT", {"Button8"}},
    {"btnAC", {"Button12"}},
    {"btnAutoLearnWithPaper", {"BtnHavePaperAutoLearn"}},
    {"btnAutoLearnWithoutPaper", {"BtnNoPaperAutoLearn"}},
    {"btnAutoLearnWithLabel", {"Button15"}},
    {"btnAutoLearnWithBlackmark", {"Button16"}},
    {"lblPressureCalibration", {"btnPressureCalibration"}},
    {"lblLightPrintMode", {"btnLightprint"}},
    {"btnRTC", {"Button3"}},
    {"lblNo", {"lblNO", "lblSN"}},
    {"lblEthnet", {"tabNet"}},
    {"Lang_Word_Bt", {"tabBT"}},
    {"stbSS_tabComSet", {"tabComSet", "tabComSet2"}},
    {"lblZPrintMode", {"lblPrintMode"}},
    {"lblRibbonParameters", {"lblRiband"}},
    {"lblDensity", {"lbl2Density"}},
    {"lblPrintDirection", {"lblRotation"}},
    {"lblXAxisOffset", {"lbl2HorizontalOffset"}},
    {"lblYAxisOffset", {"lbl2VerticalOffset"}},
    {"lblBuzzerVolume", {"lbl2BuzzerVolume", "Label14"}},
    {"lblConsumableDetectionSwitch", {"lblDetectionSwitch"}},
    {"btnSet", {"page2BtnHeight"}},
    {"FormETH_lblPort", {"lblPort", "lblPortType"}},
    {"lblGate", {"lblV6Gateway", "lblWGate"}},
    {"lblMaximumlen", {"lblMaximumLen"}},
    {"lblDLabelWidth", {"lbl2PageWidth"}},
    {"rdoMM", {"Label17"}},
    {"lblMAC", {"lblIPMAC", "lblWMAC"}},
    {"lblType", {"lblSecretType"}},
    {"lblCertificateDownload", {"btnDownloadSecret"}},
    {"lblPrintCodepage", {"edtlbl_Codepage"}},
    {"lblDPI", {"edtLbl_Dpi"}},
    {"lblBTPWD", {"lblWPWD"}},
    {"lblIP", {"lblWIP"}},
    {"lblSub", {"lblWSN"}},
    {"lblDHCP", {"Label10"}},
    {"FormCommandTest_btnLoadFilee", {"btnLoadFile"}},
    {"FormCommandTest_lblReadData", {"lblReadData"}},
    {"FormCommandTest_btnReadData", {"btnReadData"}},
    {"FormCommandTest_gpbDataType", {"Label18"}},
    {"FormCommandTest_rdoChar", {"rb11"}},
    {"FormCommandTest_rdoHex", {"rb12"}},
    {"FormCommandTest_chkRecycle", {"chkRecycle"}},
    {"FormCommandTest_lblRecycleTimes", {"lblCount"}},
    {"repeatConnect", {"chkReconnectAfterDct"}},
    {"FormCommandTest_lblRecycleTerTime", {"lblRecycleTerTime"}},
    {"lblMillisecondUnit", {"Label4"}},
    {"FormCommandTest_chkSendAndRead", {"lblSendAndRead"}},
    {"FormCommandTest_lblReadDataLen", {"lblReadDataLen"}},
    {"FormCommandTest_btnClearCurTab", {"btnClearCurTab"}},
    {"FormCommandTest_btnClearAllTab", {"btnClearAllTab"}},
    {"lblCarPosi", {"lblFontID"}},
    {"lblFontId", {"fontID"}},
    {"Label44"},
    {"lblDFUType", {"lblFT_File"}},
    {"lblSelectFile", {"lblFN_File", "Label54", "Label47", "Label51", "Label3"}},
    {"lblSelectFont", {"Label45"}},
    {"btnGetPDF", {"btnGetCSV"}},
    {"btnDelPDF", {"btnDeleteCSV"}},
    {"btnDelAllPDF", {"btnDeleteAllCSV"}},
    {"cmbFileType_1", {"lblImage_File"}},
    {"cmbFileType_2", {"lblTemplate_File"}},
    {"cmbFileType_3", {"lblAutoTmp_File"}},
    {"FormScreen_btnDel", {"Button5"}},
    {"FormScreen_lLID", {"lLID"}},
    {"FormScreen_Label1", {"Label8"}},
    {"grbDFU", {"grpDownDFU", "grpCheckPrtFwVer", "btnChkPrtFwVer"}},
    {"cmbFileManager", {"grpDownScreenFile"}},
    {"lblTakenPaperUnit", {"Label1"}},
    {"lblPrintLengthUnit", {"Label2"}},
    {"lblSpeedUnit", {"Label13"}},
    {"lblPrinter", {"Label15", "lblModel"}},
    {"lblStopBits", {"Label16"}},
    {"lblReprintWhenError", {"lblReprintAfterError"}},
    {"lblAdjust", {"Label19", "lbl2HeatTime"}},
    {"lblPaperHeight", {"lbl2PaperHeight"}},
    {"Lang_grpDownloadEnvVar", {"grpDownloadEnvVar"}},
    {"Lang_btnEnvVar", {"btnEnvVar"}},
    {"Lang_lblEnvVar", {"lblEnvVar"}},
    {"Lang_GetAllFont", {"btnGetAllFont"}},
    {"Lang_Word_FactoryPS", {"Button9"}},
    {"Lang_Word_SwitchToTest", {"btnSwtToTstPgm"}},
    {"tabOther", {"tabOtherA"}},
    {"_Cancel", {"btnReadCancel"}},
    {"lblPrinterVersion", {"edtLbl_PFwCurrVer"}},
    // Controls that repeat the caption of another one.
    {"FormCommandTest_gpbDataType", {"Label20", "Label21", "Label22", "Label23"}},
    {"FormCommandTest_rdoChar", {"rb21", "rb31", "rb41", "rb51"}},
    {"FormCommandTest_rdoHex", {"rb22", "rb32", "rb42", "rb52"}},
    {"btnT_DownPDF", {"btnT2_DownPDF"}},
    {"FormCommandTest_lblRecycleTimes", {"lblRecycleTimes"}},
    {"FormCommandTest_btnSend1", {"btnSend"}},
    {"msgDFU", {"btnDownload"}},
    {"msgDL", {"btnDLFont", "btnDLRFID", "btnDLFile", "Button47", "btnDLPDF", "btnDowmloadCSV", "Button4"}},
    {"btnReadCurrenetPage", {"btnPPLRead"}},
    {"btnSetCurrenetPage", {"btnPPLSet"}},
    {"FormCOM_Caption", {"tabRS232"}},
    {"btnMore"},
    {"btnResetPrinter", {"mitemResetPrinter"}},
    {"tabZPL"},
    {"tabDPL"},
    {"tabV6"},
    // Bluetooth service-mask menu.
    {"Lang_Word_svcmask", {"mitembt_svcmask"}},
    {"Lang_BtParameters", {"mitembtParameters"}},
};

// Toolbar keys: main toolbar button, second-toolbar twin.
const Plain kToolbar[] = {
    {"btnT_Config", {"btnT_Config", "btnT2_Config"}},
    {"btnT_Fonts", {"btnT_Fonts", "btnT2_Fonts"}},
    {"btnT_Files", {"btnT_Files", "btnT2_Files"}},
    {"btnT_Test", {"btnT_Test", "btnT2_Test"}},
    {"btnT_CT", {"btnT_CT", "btnT2_CT"}},
    {"btnT_DFU", {"btnT_DFU", "btnT2_DFU"}},
    {"btnT_System", {"btnT_System", "btnT2_System"}},
    {"btnT_DownFontLib", {"btnT_DownFontLib", "btnT2_DownFontLib"}},
    {"btnT_DownTemplate", {"btnT_DownloadCSV", "btnT2_DownloadCSV"}},
    {"btnT_DownloadRFID", {"btnT_DownloadRFID", "btnT2_DownRFID"}},
};

// Captions from the language object's text table.
const Plain kTableCaptions[] = {
    {"Lang_Word_AdvancedSettings", {"btnAdvancedSettings"}},
    {"Lang_Word_WaitReadPrtBasicInfo", {"pnlWaiting"}},
    {"Lang_Zelto_00010006_11", {"lblBtSwitch"}},
    {"Lang_Word_simple_pairing", {"lblBtSimplePairing"}},
    {"Lang_Word_SendSucc", {"lblSendTip"}},
    {"Lang_Word_NetSwitch2", {"lblNetSwitch"}},
    {"Lang_Word_WifiSwitch2", {"lblWSwitch"}},
    {"Lang_Word_MustPwd2", {"lblWifiAP_PwdNeeded"}},
    {"Lang_Word_IntelligentVar_11", {"tabIntelligentVar"}},
    {"btnT_Fonts", {"mitemDownFonts", "mitemDownFonts_2"}},
    {"Lang_Zelto_00010001_11", {"mitemDownPaperRollKey", "mitemDownPaperRollKey_2"}},
    {"Lang_Zelto_00010003_11", {"mitemDownCarbonBeltKey", "mitemDownCarbonBeltKey_2"}},
    {"Lang_Zelto_00010007_11", {"btnDisplayLang"}},
    {"Lang_All_00210121_11", {"btnRfidTest"}},
    {"Lang_All_00210067_12", {"btnCheckPrtFwVer"}},
    {"Lang_All_00210086_11", {"btnUnlockIFace"}},
};

// Menu items of the Bluetooth module, through the application-state object.
const Plain kWordCaptions[] = {
    {"Lang_bt_get_version", {"mitemBt_get_version"}},
    {"Lang_IntoUpdate", {"mitemBt_enter_ota"}},
    {"Lang_bt_para_reset", {"mitemBt_para_reset"}},
    {"Lang_DownFontLib", {"mitemDownFontLib"}},
};

// Joins the row arrays and the special cases into one list; its order is the order of the changes
// that CaptionTableChanges returns. The arrays contain string lists and are filled at program
// start-up, so this must not run from the initialiser of a global object in another source file,
// which could come before them.
QVector<CaptionEntry> BuildTable() {
    QVector<CaptionEntry> t;
    for (const Plain& p : kPlain)
        t << E(p.key, p.controls);
    // Each toolbar row becomes two entries because the two buttons clean the same text
    // differently. Both positions are read without a check, so every row of that array needs two
    // control names, main toolbar first.
    for (const Plain& p : kToolbar) {
        t << E(p.key, {p.controls.at(0)}, S::NoOnes);
        t << E(p.key, {p.controls.at(1)}, S::NoOnesTrim);
    }
    // The reading panel shows its text on its progress bar.
    t << E("pnlReading", {"pgbReading"});
    t << E("btnT_System", {"mitemTSystem"}, S::NoOnesTrim);
    // Uses the same key as the menu item above but keeps blanks at the ends, as the main toolbar
    // button does.
    t << E("btnT_System", {"btnSysPara"}, S::NoOnes);
    // The pages that later work fills name themselves like their page buttons.
    t << E("btnT_DownPDF", {"lblPDF"}, S::NoOnesTrim);
    t << E("btnT_DownTemplate", {"lblTemplate"}, S::NoOnesTrim);
    t << E("btnT_DownloadRFID", {"lblRFID"}, S::NoOnesTrim);
    // The five command pages of the console.
    for (int n = 1; n <= 5; ++n) {
        // Makes entries for the controls P1 to P5, which share one key. The number is kept apart
        // from the text because the text is only known when the changes are built; it is put in
        // there.
        CaptionEntry page = E("Lang_CommandPage", {QStringLiteral("P%1").arg(n)});
        page.number = n;
        t << page;
    }
    // Shares its key with the btnPrintModel row and differs only by the suffix: a text "Print"
    // would show as "Print" there and as "Print2" here.
    t << Affix("btnPrintModel", {"Button13"}, QString(), QStringLiteral("2"));
    // The line break in the prefix puts the size on the first line of the button and the
    // translated text below it.
    t << Affix("btnLabelTest1", {"btnLabelTest1"}, QStringLiteral("L100mm x 80mm\n"), QString());
    t << Affix("btnLabelTest2", {"btnLabelTest2"}, QStringLiteral("L105mm x 100mm\n"), QString());
    // The three template print tests are keyed by the stored templates' models.
    const char* templateButtons[] = {"Button14", "Button17", "Button18"};
    // The model is asked for with n from 1 while the button names are indexed from 0, hence n - 1.
    // The loop's upper limit must match the number of names in templateButtons.
    for (int n = 1; n <= 3; ++n) {
        CaptionEntry e;
        // A model "X" gives the key "btnXPrintTest". The name is fixed when the table is built, so
        // a different answer from TestTemplateModel later in the run would not be seen.
        e.key = "btn" + TestTemplateModel(n) + "PrintTest";
        e.controls = {QString::fromLatin1(templateButtons[n - 1])};
        t << e;
    }
    // The only entry with a second key. Both texts come from the same source and are joined
    // without a blank, so "Set " and "mask" give "Set mask" only because the first text brings the
    // blank itself.
    CaptionEntry svc = E("Lang_Word_Set", {"mitemSet_bt_svcmask"});
    svc.key2 = QStringLiteral("Lang_Word_svcmask");
    t << svc;
    // These rows and the next loop's differ from the plain ones only in their source: the keys are
    // looked up through the Table and Word functions instead of File.
    for (const Plain& p : kTableCaptions)
        t << E(p.key, p.controls, S::Table);
    for (const Plain& p : kWordCaptions)
        t << E(p.key, p.controls, S::Word);
    return t;
}

} // namespace

// Looks up one key through the function that belongs to the source and cleans the result where the
// source asks for it. The prefix, suffix, second key and number are added later, by
// CaptionTableChanges.
QString CaptionTexts::text(CaptionEntry::Source source, const QString& key) const {
    // Calling an empty std::function would throw, so a source whose function was not set gives an
    // empty text instead. An entry with a prefix then still shows that prefix.
    auto get = [&](const std::function<QString(const QString&)>& fn) { return fn ? fn(key) : QString(); };
    switch (source) {
    case S::File:
        return get(file);
    case S::NoOnes:
        // Removes every digit 1 in the text, not just one at the end: "Fonts1" becomes "Fonts",
        // but "10 files" would become "0 files".
        return get(file).remove(QLatin1Char('1'));
    case S::NoOnesTrim:
        // Trimming comes after the removal, because a blank in front of the digit only reaches the
        // end once the digit is gone: "Fonts 1" becomes "Fonts " and then "Fonts".
        return get(file).remove(QLatin1Char('1')).trimmed();
    case S::Table:
        return get(table);
    case S::Word:
        return get(word);
    }
    // Reached only by a value outside the cases above; it also gives the function a result on
    // every path.
    return QString();
}

// Built on the first call and kept until the program ends, so the reference may be held. A change
// of language needs no rebuild, only another call of CaptionTableChanges.
const QVector<CaptionEntry>& MainCaptionTable() {
    static const QVector<CaptionEntry> table = BuildTable();
    return table;
}

// The keys stand in the order of the items in the control, so reordering them moves the texts to
// other positions. cmbWifiMode has no keys and therefore yields an empty item list, not a missing
// entry.
const QVector<ItemEntry>& MainItemTable() {
    static const QVector<ItemEntry> items = {
        {"cmbCutterType", {"lblCutter_Full", "lblCutter_Half"}},
        {"cmbBuzzerVolume", {"cmbBuzzerVolume1", "cmbBuzzerVolume2", "cmbBuzzerVolume3", "cmbBuzzerVolume4"}},
        {"cmbBluetoothMultiCnnection", {"Lang_Word_Close", "Lang_Word_Open"}},
        {"cmbFontID", {"cmbLakeBoart1", "cmbLakeBoart2"}},
        {"cmbWifiMode", {}},
        {"lvFonts", {"lvFontsItem1", "lvFontsItem2"}},
    };
    return items;
}

// These keys belong to no control here: CaptionTableChanges doesn't use them, they only go into
// LanguageApplicationKeys. Some, such as btnPortSet, are caption keys as well; the repeats are
// dropped there.
const QStringList& MessageSlotKeys() {
    static const QStringList keys = {
        "Lang_AutoUSB",
        "btnPortSet",
        "lblPositioningMode_Tip1",
        "lblPositioningMode_Tip2",
        "PrintCfgSame",
        "Lang_MaxiMumLen_IsNotNum",
        "Lang_Density_Range",
        "Lang_PaperGap_SensorSTransmissive",
        "Lang_PaperBlackOrContinuous_SensorSReflective",
        "_Err_Select_PPL",
        "_Err_Version_Unkonwn",
        "_Err_Version_Worn",
        "btnSwitchAutoform1",
        "btnSwitchAutoform2",
        "UInfo",
        "UInfo1",
        "_E_PTW",
        "_E_PTH",
        "Lang_EnvVarIsEmpty",
        "Lang_EnvVarFileNotExists",
        "cmbLakeBoart1",
        "cmbLakeBoart2",
        "Lang_Word_bt_version",
        "Lang_DownFontLib",
    };
    return keys;
}

// Like the message slots, these keys are only collected by LanguageApplicationKeys and produce no
// change to a control.
const QStringList& ProgramWideTextKeys() {
    static const QStringList keys = {
        "msgDFU",
        "msgDL",
        "msgCC",
        "msgPNR",
        "msgUS",
        "msgUF",
        "msgRP",
        "msgSRP",
        "msgARP",
        "msgSF",
        "msgSI",
        "msgSM",
        "msgDS",
        "mNoSP",
        "msgSSC",
        "_E_MRS",
        "mDS",
        "mNID",
        "FormDownloadFont_btnDownload",
        "FormDownloadFont_btnDownloadCancel",
        "FormDownloadFont_ErrIO",
        "_Err_FileNotExist",
        "ProgressInfo",
        "SpaceInfo",
        "VersionInfo",
        "_DownloadSuccess",
        "lbl_to",
        "defaultTip",
        "readDataErrorTip",
        "FormCommandTest_lblRecycleTimes",
        "FormCommandTest_btnSend1",
        "FormCommandTest_btnSend2",
    };
    return keys;
}

// Returns the caption changes in table order, one for each control of an entry, followed by the
// item lists. An entry whose text comes back empty is not skipped: its controls get a change with
// whatever is left, possibly an empty caption.
ControlChanges CaptionTableChanges(const CaptionTexts& texts) {
    ControlChanges out;
    for (const CaptionEntry& e : MainCaptionTable()) {
        QString t = e.prefix + texts.text(e.source, e.key) + e.suffix;
        // The second text goes behind the suffix and before the number is filled in, so a place
        // marker in either text can take the number.
        if (!e.key2.isEmpty()) t += texts.text(e.source, e.key2);
        // Replaces the place marker in the finished text: "Page %1" with number 3 becomes "Page
        // 3". Entries without a number skip this, so a %1 in their text stays as it is.
        if (e.number > 0) t = t.arg(e.number);
        // An entry without controls applies to the control named like its key: the row lblLanguage
        // sets the caption of lblLanguage. CaptionTableControls must use the same rule, or its
        // list would no longer match these changes.
        const QStringList controls = e.controls.isEmpty() ? QStringList{e.key} : e.controls;
        for (const QString& c : controls)
            out << ControlChange::caption(c, t);
    }
    // Item texts are read straight from File, with no digits removed and nothing added.
    for (const ItemEntry& i : MainItemTable()) {
        QStringList items;
        for (const QString& k : i.keys)
            items << texts.text(S::File, k);
        out << ControlChange::itemList(i.control, items);
    }
    return out;
}

// Collects the keys from both tables, the two key lists above and the extra ones named below. The
// result doesn't tell File keys from Table or Word keys. A text that is read by a key outside the
// tables has to be named in one of the lists to appear here.
QStringList LanguageApplicationKeys() {
    QStringList keys;
    for (const CaptionEntry& e : MainCaptionTable()) {
        keys << e.key;
        if (!e.key2.isEmpty()) keys << e.key2;
    }
    for (const ItemEntry& i : MainItemTable())
        keys << i.keys;
    keys << MessageSlotKeys() << ProgramWideTextKeys();
    // Read by the language application itself and by the model rules.
    keys << QStringList{"Caption",
                        "Lang_CaptionPartComp",
                        "Lang_All_00210171_12",
                        "cbbLanguageList",
                        "LanguageIDList",
                        "_FontName",
                        "_FontSize",
                        "_FontCharset",
                        "currentVersion",
                        "checkFw",
                        "repeatConnect",
                        "lblDotUnit",
                        "lblByCutTimes",
                        "lblPrtL",
                        "lblMilleage_Reset",
                        "stbSS_tabComSet",
                        "FormRTC_btnClose",
                        "cmbAction3",
                        "cmbAction4",
                        "lblCI",
                        "_MSG_Title_Error",
                        "_MSG_Title_Message",
                        "_MSG_Title_Warn",
                        "Lang_Word_PrtSetTool"};
    // Needed because keys repeat by design: btnT_System stands in four table entries, and
    // repeatConnect is both in the table and in the list just above. The first occurrence stays,
    // so the order is otherwise kept.
    keys.removeDuplicates();
    return keys;
}

// Gives the names of the controls that CaptionTableChanges addresses, for captions and item lists
// alike, without needing any texts. It includes controls whose caption or list may turn out empty,
// such as cmbWifiMode.
QStringList CaptionTableControls() {
    QStringList out;
    for (const CaptionEntry& e : MainCaptionTable())
        out << (e.controls.isEmpty() ? QStringList{e.key} : e.controls);
    for (const ItemEntry& i : MainItemTable())
        out << i.control;
    // Keeps each name once even if several rows address the same control.
    out.removeDuplicates();
    return out;
}
