#!/usr/bin/env python3
"""Writes catalog/ModelCatalog.dat and catalog/FtnKeys.inc.

Run by hand from the repo root after changing this script:
    python3 catalog/gen/gen_catalog.py
The output is deterministic (fixed seed); both files are committed.

Data file lines are tab-separated:
    typed   <id> <edition name> <catalogue name>
    const   <id> <role> <name>          role: aliasEdition aliasCatalogue edition member
    alias   <id>                        typed constant as an alias entry
    alias   <edition id> <catalogue id>
    list    <list id> <text>            literal list
    compose <list id> <part>...         part: ",...," fragment or @constant (typed: kind 1)
    local   <role> <text>               model list kept by one operation
    template <n> <name>                 model whose test template the printer stores
    edition <class> <what> <part>...    what: own second debugextra realextra;
                                        part: %list, @constant (typed: kind 0), =name
"""
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
rng = random.Random(47113)

# ---------------------------------------------------------------- names
STEMS = ["Vornak", "Tessil", "Brimor", "Quonta", "Pellin", "Marrot", "Cindel",
         "Hennik", "Jorvast", "Lutmar", "Nivvel", "Wexlan", "Tolmir", "Sarkon"]
ALIAS_STEMS = ["Ombrel", "Kestra", "Luvio", "Farnet", "Idrel"]
SUFFIXES = ["A", "B", "T", "W", "II", "Plus", "Mini", "BT", "S"]


def make_name(stems, used):
    while True:
        stem = rng.choice(stems)
        num = rng.randrange(20, 990)
        form = rng.randrange(5)
        if form == 0:
            n = f"{stem} {num}"
        elif form == 1:
            n = f"{stem}-{num}{rng.choice('ABTWS')}"
        elif form == 2:
            n = f"{stem}_{num}"
        elif form == 3:
            n = f"{stem} {num} ({rng.choice(SUFFIXES)})"
        else:
            n = f"{stem[:3].upper()}-{num} {rng.choice(SUFFIXES)}"
        if n not in used:
            used.add(n)
            return n


def tag():
    return "".join(rng.choice("0123456789ABCDEF") for _ in range(32))


used = {"Quelmo"}
POOL_SIZE = 176
pool = ["Quelmo"] + [make_name(STEMS, used) for _ in range(POOL_SIZE - 1)]
auto_model = make_name(["Atemplo"], used)
plain_t = {i: make_name(STEMS, used) for i in (1, 3, 4, 5, 6)}
plain_t[2] = pool[1]  # a widely listed catalogue name
tagged = {}
for i in (1, 2, 3, 4):
    tagged[i] = tag() + "_" + plain_t[i]
for i in (5, 6):
    tagged[i] = plain_t[i] + "(" + tag() + ")"
for t in tagged.values():
    used.add(t)
nodpi_model = make_name(STEMS, used)
alias_ed_names = [make_name(ALIAS_STEMS, used) for _ in range(23)]
extra_edition_names = [make_name(STEMS, used) for _ in range(10)]

literal_pool = pool[:]  # the only names literal fragments hold
family_base = "Quelmo"

# ---------------------------------------------------------------- constants
consts = []  # (id, role, name)
typed = []   # (id, edition name, catalogue name)
alias_cat_names = pool[2:12]  # the ten catalogue names behind the alias table
alias_counts = [4, 3, 3, 2, 2, 2, 2, 2, 2, 1]
alias_targets = [alias_cat_names[i] for i, c in enumerate(alias_counts) for _ in range(c)]
typed.append(("TypedAutoTemp", auto_model, auto_model))
for i in range(3):
    typed.append((f"TypedAlias{i + 1}", alias_ed_names[i], alias_targets[i]))
alias_entries = [(t[0],) for t in typed[1:]]
for i in range(20):
    ed, cat = f"AliasEd{i + 1:02d}", f"AliasCat{i + 1:02d}"
    consts.append((ed, "aliasEdition", alias_ed_names[3 + i]))
    consts.append((cat, "aliasCatalogue", alias_targets[3 + i]))
    alias_entries.append((ed, cat))

edition_consts = [("EdT3Tagged", tagged[3]), ("EdNoDpi", nodpi_model)]
edition_consts += [(f"EdT{i}Plain", plain_t[i]) for i in (1, 3, 4, 5, 6)]
pool_for_editions = rng.sample(pool[12:], 13)
others = extra_edition_names + pool_for_editions
for i, n in enumerate(others):
    edition_consts.append((f"EdModel{i + 1:02d}", n))
assert len(edition_consts) == 30
for cid, n in edition_consts:
    consts.append((cid, "edition", n))
members = [(f"MemberT{i}", tagged[i]) for i in range(1, 7)] + [("MemberNoDpi", nodpi_model)]
for cid, n in members:
    consts.append((cid, "member", n))
assert len(consts) + len(typed) == 81

CONST_NAME = {c[0]: c[2] for c in consts}
CONST_NAME["A"] = auto_model
for i in range(1, 7):
    CONST_NAME[f"T{i}"] = tagged[i]
CONST_NAME["P"] = nodpi_model
CONST_REF = {"A": "TypedAutoTemp", "P": "MemberNoDpi"}
for i in range(1, 7):
    CONST_REF[f"T{i}"] = f"MemberT{i}"

# ---------------------------------------------------------------- lists
# (list id, content class). Keyed lists are named after their key.
KEYED = """
FTNNo_HLCD HLCD
FTNNo_IsScreenFile ScreenFile
FTNNo_IsRibbon Ribbon
FTNNo_IntelligentVar_Tab u35
FTNNo_AdvancedSettings_0 nine
FTNNo_btnMore_0 empty
FTNNo_mitemDownPaperRollKey pair2
FTNNo_RfidTest_SupportStyle__01_IsY u2
FTNNo_TearOff_NotVisible pair2
FTNNo_HeatAdj_SupportStyle__02_IsN u169
FTNNo_Wmqyl W176
FTNNo_Wmqyl_Set W176
FTNNo_CutTimes CutTimes
FTNNo_tabComSet2_0 empty
FTNNo_tabDPL_0__N u7
FTNNo_IsRibbon_Cmb1 pair2
FTNNo_PaperSensor_Cmb1 pair2
FTNNo_PaperSensor_Cmb2 empty
FTNNo_PaperSensor_Cmb3 pair1
FTNNo_SensorSelect_Type1 pair2
FTNNo_BlType1 BlType1
FTNNo_BlType2 u11
FTNNo_BlType3 u8
FTNNo_BlType4 Bl4
FTNNo_BlType__ContainsCutter_Roll u137
FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN One1
FTNNo_ZHeadClose_PaperS_1 pair2
FTNNo_ZMediaPowerUp_PaperS_1 pair2
FTNNo_SensorSelect_PaperS_1 u4
FTNNo_ZHeadClose_PaperS_2_continuous_1 empty
FTNNo_ZMediaPowerUp_PaperS_2_continuous_1 empty
FTNNo_PaperSensor_Check1 nine
FTNNo_ZdzccdType1 nine
FTNNo_ZdzccdfwType1 nine
FTNNo_PaperWidth_1 empty
FTNNo_ZHeadClose ZHeadClose
FTNNo_PaperSensor_ZHeadClose_Type1 pair2
FTNNo_PaperSensor_ZMediaPowerUp_Type1 pair2
FTNNo_SSensorSelect_Cmb1 pair2
FTNNo_SensorSelect_PaperS_2_label_1 pair1
FTNNo_cmbZMediaPowerUp2_ZHeadClose_SupportStyle__02_IsN pair1
FTNNo_cmbZMediaPowerUp2_ZHeadClose_SupportStyle__04_IsY M53
FTNNo_ZljType1 nine
FTNNo_ZljType2 pair2
FTNNo_ZljType_UseDefTypeIsN pair1
FTNNo_Zlj_Auto_GetAndSetIsY pair1
FTNNo_Zlj_Tspl_GetAndSetIsY u157
FTNNo_Zlj_Epl_GetAndSetIsY empty
FTNNo_Zlj_Zpl_GetAndSetIsY pair1
FTNNo_Zlj_Dpl_GetAndSetIsY empty
FTNNo_ProtocolType_Auto_Support__01_IsY ProtoAuto
FTNNo_Zlj_Show2Print_UseIsN M53
FTNNo_SpeedType1 empty
FTNNo_SpeedType2 SpeedType2
FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012 NoDpi
FTNNo_SetSuccTipType1 SetSucc
FTNNo_ReprintAfterError_SupportStyle__01_IsY u144
FTNNo_ReprintAfterError_SupportStyle__02_IsN pair1
FTNNo_GetParaDpl_SupportStyle__02_IsN u21
FTNNo_GetPara_Comm_SupportStyle__02_IsN pair1
FTNNo_DO_unlock_para__01_IsY pair1
FTNNo_DO_DO_save_param_zone__01_IsY S11
FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY pair1
FTNNo_GetSpace_SupportStyle__02_IsN empty
FTNNo_GetParaOfZpl_SupportStyle__02_IsN u4b
FTNNo_PortType1 T5only
FTNNo_Port_ComType1__N PortCom
FTNNo_DataBits DataBits
FTNNo_FlowControl_ValuesType1 M44
FTNNo_Port_ETHType1__N T5only
FTNNo_Port_WifiType1__N PortWifi
FTNNo_eth_Switch_1 Sw20
FTNNo_wlan_Switch_1 Sw20
FTNNo_eth_Switch_CmdType2 nine
FTNNo_NetOrWifiSwitchOn__Type1 nine
FTNNo_wlan_key_require_1 u11b
FTNNo_wlan_WifiNameCode_1 u142
FTNNo_wlan_WifiNameCode_2 WifiCode2
FTNNo_WifiMacAddr_SupportStyle__02_IsN One1
FTNNo_eth_Switch_CmdType1 nine
FTNNo_WifiMod_ReadOrder_Pos__01_Old_IsN pair1
FTNNo_Bluetooth_0_tabBT TabBT
FTNNo_Bluetooth_0_Switch_1 u55
FTNNo_Bluetooth_0_Name BT167
FTNNo_Bluetooth_0_Pwd BT167
FTNNo_Bluetooth_0_Mac BT167
FTNNo_BtSimplePairing_SupportStyle__01_IsY u46
FTNNo_Bluetooth_0_SimplePairing nine
FTNNo_Bluetooth_0_MultiConn nine
FTNNo_Bluetooth_0_Randomaddr nine
FTNNo_Bluetooth_0_Svcmask nine
FTNNo_Bluetooth_0_Version nine
FTNNo_Bluetooth_0_EnterOta nine
FTNNo_Bluetooth_0_ParaReset nine
FTNNo_Bluetooth_0_SetBTFun nine
FTNNo_Bluetooth_0_NameCode1 empty
FTNNo_Bluetooth_0_NameCode2 NameCode2
FTNNo_CutTest CutTest
FTNNo_BuzzerTest BuzzerTest
FTNNo_N_PrintTestPage N10
FTNNo_N_BlackStudy N10
FTNNo_N_LabelStudy N10
FTNNo_Y_BlackStudy Y87
FTNNo_Y_LabelStudy Y87
FTNNo_HavePaperAutoLearn_SupportStyle__01_IsY Y87
FTNNo_btnDisplayLang u22
FTNNo_Rtc_SetIsY u84
FTNNo_PrtModel_0 PrtModel
FTNNo_PrtModelB_0_SupportStyle__01_IsN pair1
FTNNo_SW_Eth_SupportStyle__01_IsN SW4
FTNNo_SW_Com_SupportStyle__01_IsN SW4
FTNNo_NoPaperAutoLearn_SupportStyle__01_IsY u88
FTNNo_PrinterStatus u11c
FTNNo_PrtName1_PosOfSet_1 M55
FTNNo_PrtNameType1 M55
FTNNo_DownloadFonts_0_RE1 S11
FTNNo_DownloadFonts_0_PrtTestTxt1 empty
FTNNo_DownloadFonts_0_PrtTestTxt2 M118
FTNNo_DownloadFonts_0_PrtTestTxtCi1 M118
FTNNo_DownloadDFUType1 S11
FTNNo_DownloadDFU_Ota O11
FTNNo_DownloadFontLib_0 u68
FTNNo_DownloadFontLib_0_Type1 nine
FTNNo_DownloadFontLib_0_Type2 u59
FTNNo_DownloadFontLib_0_Filter1 nine
FTNNo_DownloadFontLib_0_Filter2 O11
FTNNo_DownFontLib__PacketData_Write_After_SleepTime__Time15 pair2
FTNNo_DownloadEnvVar_0 nine
FTNNo_Down_LcdResources_Wait01_Type01 u53
FTNNo_Down_LcdResources__AfterStage01FinishCmd__Type01 nine
FTNNo_Down_LcdFirmware__AfterStage01FinishCmd__Type01 nine
FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY u39
FTNNo_Tmp_FileNameWithPPLStyle__01_IsN pair1
FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN pair1
FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN pair1
FTNNo_AutoTemp_Filter1 auto
FTNNo_AutoTemp_Switch1 auto
FTNNo_AutoTemp_FileNType1 auto
FTNNo_AutoTemp_NoRepeat1 auto
FTNNo_AutoTemp_DownRetOk1 auto
FTNNo_AutoTemp_DownOkSearch1 auto
FTNNo_AutoTemp_GetType1 auto
FTNNo_AutoTemp_SwitchType1 auto
FTNNo_AutoTemp_SwitchCloseType1 auto
FTNNo_AutoTemp_CloseSwitchType1 auto
FTNNo_AutoTemp_DelRetType1 auto
FTNNo_do__download__lcd_resources__01__Wait01 M44
FTNNo_Tmp_DelCur_PrtResStyle__01_IsN u10
FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY pair1
FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi pair1
FTNNo_Tmp_AutoTmp_Find_FileNameWithPPLStyle__01_IsN pair1
FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN pair1
FTNNo_DplControlCodes_ValueSome__01_custom_IsY dpl
FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY dpl
FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY dpl
FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY dpl
FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY dpl
"""
UNKEYED = """
PrintSpeedModelsA SpeedA
PrintSpeedModelsB u13
PrintSpeedModelsC u1
PrintSpeedModelsD SpeedD
PrintSpeedModelsE empty
PrintSpeedModelsF F5
PrintSpeedModelsG u34
PrintSpeedModelsH u27
PrintSpeedModelsI SpeedI
PrintSpeedModelsJ empty
PrintSpeedModelsK u39b
PrintSpeedModelsL F5
PrintSpeedModelsM Bl4
PrintSpeedModelsN Bl4
HideTabOtherAModels u8b
"""
ALLT = ["A", "T1", "T2", "T3", "T4", "T5", "T6"]
# content class -> (models, constants inserted in order)
CLASSES = {
    "nine": (9, []), "pair1": (2, []), "pair2": (2, []), "empty": (0, []),
    "auto": (1, ["A"]), "dpl": (147, []),
    "HLCD": (13, ["T1", "T4", "T5", "T6"]), "ScreenFile": (90, ["A", "T2"]),
    "Ribbon": (122, ["A", "T1", "T2", "T3", "T5", "T6"]),
    "W176": (176, ALLT), "CutTimes": (175, ALLT), "BlType1": (154, ALLT),
    "Bl4": (4, []), "One1": (1, []), "ZHeadClose": (98, ["A", "T1", "T2", "T3", "T6"]),
    "M53": (53, []), "ProtoAuto": (155, ["T6"]), "SpeedType2": (1, ["T4"]),
    "NoDpi": (1, ["P"]), "SetSucc": (101, ["T1", "T2", "T3", "T4"]), "S11": (11, []),
    "T5only": (1, ["T5"]), "PortCom": (5, ["T5"]), "DataBits": (167, ALLT), "M44": (44, []),
    "PortWifi": (21, ["T5"]), "Sw20": (20, []), "WifiCode2": (72, ["A", "T1", "T2"]),
    "TabBT": (159, ALLT), "BT167": (167, ALLT), "NameCode2": (63, ["A", "T1", "T2"]),
    "CutTest": (152, ALLT), "BuzzerTest": (169, ALLT), "N10": (10, []), "Y87": (87, []),
    "PrtModel": (165, ALLT), "SW4": (4, []), "M55": (55, []), "M118": (118, []),
    "O11": (11, []), "SpeedA": (17, ["T2", "T5"]), "SpeedD": (53, ["A", "T1", "T3", "T6", "T1"]),
    "SpeedI": (61, ["A"]), "F5": (5, []),
}
for row in (KEYED + UNKEYED).split():
    if row.startswith("u") and row not in CLASSES and row[1:2].isdigit():
        CLASSES[row] = (int("".join(ch for ch in row[1:] if ch.isdigit())), [])


def parse(text):
    return [tuple(l.split()) for l in text.strip().splitlines()]


keyed = parse(KEYED)
unkeyed = parse(UNKEYED)
assert len(keyed) == 157 and len(unkeyed) == 15
all_lists = keyed + unkeyed
no_empty_entry = {"FTNNo_RfidTest_SupportStyle__01_IsY"}

# Choose the literal members of every content class, all classes different.
widely = plain_t[2]
forced_cover = None
contents = {}
seen = set()
for cls in sorted(CLASSES, key=lambda c: -CLASSES[c][0]):
    size, cs = CLASSES[cls]
    nlit = size - len(set(cs))
    while True:
        avoid = {family_base} if cls in ("Ribbon", "ScreenFile") else set()
        cand = [n for n in literal_pool if n not in avoid]
        if cls == "CutTimes":
            # every catalogue name stands in some list
            missing = [n for n in literal_pool if n not in contents["W176"]]
            rest = [n for n in cand if n not in missing]
            lit = missing + rng.sample(rest, nlit - len(missing))
        elif nlit >= 50 and widely in cand:
            lit = [widely] + rng.sample([n for n in cand if n != widely], nlit - 1)
        else:
            lit = rng.sample(cand, nlit)
        key = frozenset(lit) | frozenset(CONST_NAME[c] for c in cs)
        if key not in seen:
            break
    seen.add(key)
    contents[cls] = lit


def literal_text(names, empty_entry, dup):
    entries = list(names)
    rng.shuffle(entries)
    if dup and entries:
        entries.insert(rng.randrange(len(entries) + 1), rng.choice(entries))
    if empty_entry:
        entries.insert(rng.randrange(len(entries) + 1), "")
    return "," + ",".join(entries) + ","


out = []
for lid, cls in all_lists:
    size, cs = CLASSES[cls]
    lit = contents[cls][:]
    rng.shuffle(lit)
    if not cs:
        if size == 0:
            out.append(("list", lid, ","))
        else:
            dup = lid in ("FTNNo_HeatAdj_SupportStyle__02_IsN", "PrintSpeedModelsG")
            out.append(("list", lid, literal_text(lit, lid not in no_empty_entry, dup)))
        continue
    # Composed: fragments between the constants; two fragments that meet
    # leave one empty entry.
    if not lit:
        parts = [","]
        for c in cs:
            parts += ["@" + CONST_REF[c], ","]
        out.append(("compose", lid, *parts))
        continue
    cuts = sorted(rng.sample(range(len(lit) + 1), len(cs)))
    chunks, prev = [], 0
    for c in cuts:
        chunks.append(lit[prev:c])
        prev = c
    chunks.append(lit[prev:])
    parts = []
    for i, chunk in enumerate(chunks):
        if i == 0 and len(chunk) >= 2:
            h = len(chunk) // 2
            parts += ["," + ",".join(chunk[:h]) + ",", "," + ",".join(chunk[h:]) + ","]
        else:
            parts.append("," + ",".join(chunk) + "," if chunk else ",")
        if i < len(cs):
            parts.append("@" + CONST_REF[cs[i]])
    if not any(len(ch) >= 2 for ch in chunks[:1]):
        parts.insert(0, ",")  # "," + ",..." still leaves the empty entry
    out.append(("compose", lid, *parts))

# ---------------------------------------------------------------- local lists
LOCAL = [
    # value lists
    ("NumericValue", 3), ("NumericValueSingle", 1), ("DeskGroup", 16), ("ZplOnlyModel", 1),
    ("TsplModel", 1), ("GapOnlyGroup", 5), ("NoFlowControlGroup", 8), ("NoAutomaticGroup", 3),
    ("FourModeModel", 1), ("PeelOnlyModel", 1), ("NumericRotationGroup", 9), ("CpclGroup", 3),
    ("PrintModeGroupA", 65), ("PrintModeGroupB", 34), ("PrintModeGroupC", 7), ("LargeGroup", 43),
    ("Gen1AutomaticGroup", 111), ("CountryCodePageExclusion", 117), ("DosCodePageGroup", 9),
    ("RecycleGroup", 2), ("AutomaticByDefaultDisplayNames", 4),
    # settings pages
    ("LongRead", 9), ("ReducedSettings", 8), ("SecondPage", 162), ("NoDplRead", 20),
    ("ParameterUnlock", 3), ("NoSerialPage", 46), ("IPv6", 41), ("SerialNumber", 1),
    ("KeyOnly", 1), ("MultiConnection", 56), ("BtMacKeyGen1", 49), ("BtMacKeyAll", 47),
    ("BtSwitchDependency", 16), ("DirectByteOrderAddress", 44), ("Dns", 56), ("PortModels", 17),
    ("WifiKeyAddress", 109), ("WifiDirectByteOrderIp", 45), ("WifiDirectByteOrderMask", 44),
    ("WifiMacText", 27), ("SecurityKey", 56), ("Eap", 12), ("Roaming", 1),
    ("TearOffExempt", 2), ("WideTearOff", 48), ("NarrowTearOff", 5), ("LongTearOff", 15),
    ("OffsetO1", 41), ("OffsetO2", 57), ("OffsetO3", 27), ("OffsetO4", 16), ("OffsetO5", 9),
    ("BlueToolbarModel", 1),
]
local = {}
for role, size in LOCAL:
    local[role] = rng.sample(literal_pool, size)
# Lists defined through others.
local["BluetoothOffer"] = local["DeskGroup"] + local["ZplOnlyModel"] + local["NumericValue"][:2]
local["DeskAndZplOnly"] = local["DeskGroup"] + local["ZplOnlyModel"]
local["FixedLanguage"] = local["NumericValue"][:2]
local["NetworkSwitch"] = local["NoFlowControlGroup"] + local["NumericValue"][:2]
nozpl = [n for n in rng.sample(literal_pool, 40) if n not in local["ReducedSettings"]][:12]
local["NoZplRead"] = local["ReducedSettings"] + nozpl
o2 = local["OffsetO2"]
swap = [n for n in literal_pool if n not in o2][:2]
local["OffsetO2Vertical"] = o2[:-2] + swap
# Lists of the model-dependent main-window controls; a stream of their own,
# so adding them left every list above as it was.
rng_mw = random.Random(90210)
MAIN_WINDOW_LOCAL = [
    ("NoWidth1", 12), ("NoWidth2", 6), ("NoOffset1", 10), ("NoOffset2", 5), ("NoOffset3", 4),
    ("ExtraFeature", 3), ("SmallPrinter", 9), ("NoZplTab", 14), ("NoDplTab", 18),
    ("FixedResolution", 11), ("WideOffset", 7), ("MillimetreOffset", 4), ("LongOffset", 5),
    ("NoRtc", 15), ("RibbonModels", 20), ("NoTestButton", 6), ("CsvDownload", 13),
    ("PdfDownload", 8), ("NoMoreButton", 5), ("SerialLess", 30), ("NoCodepage", 9),
    ("ConnectType", 25), ("WifiSwitchTab", 10), ("TcpPort", 12), ("FixedPort", 8),
    ("NoTearLabel", 6), ("IntelligentVarNames", 7), ("RfidTest", 9), ("NoOtherTab", 6),
    ("NoOtherTabName", 1), ("RibbonLength", 10), ("RaisedAbout", 4), ("LogoLessModel", 1),
    ("AgentModel", 1), ("NoReprintModel", 1),
]
for role, size in MAIN_WINDOW_LOCAL:
    assert role not in local, role
    local[role] = rng_mw.sample(literal_pool, size)
for role in local:
    assert len(set(local[role])) == len(local[role]), role

templates = rng.sample(literal_pool[1:], 3)

# ---------------------------------------------------------------- editions
EDITIONS = [  # class, own: ("fixed", n) / ("cat", parts) / None
    ("TZeltoZelto", "cat"), ("TZeltoElkora", 5), ("TZeltoRavell", 1),
    ("TZeltoFactoryIsNZelto", "cat"), ("TZeltoHestor", "cat"), ("TZeltoGrevil", "cat"),
    ("TZeltoUlvara", 1), ("TZeltoKastor", 10), ("TZeltoQarn", 12), ("TZeltoQarn_Esmir", 0),
    ("TZeltoLorvan", "cat"), ("TZeltoProject01", "cat"), ("TZeltoMirvel", 1),
    ("TZeltoKelvor", "cat"), ("TZeltoJastin", 1), ("TZeltoIlvane", "cat"),
    ("TZeltoFalkor", "cat"), ("TZeltoPavrin", "cat"), ("TZeltoDelvarNeutral", "cat"),
    ("TZeltoCorsan", "cat"), ("TZeltoJorvel", 4), ("TZeltoIskara", 1), ("TZeltoHalvik", 1),
    ("TZeltoGorsel", 1), ("TZeltoQuessor", 2), ("TZeltoBostiq", 2),
    ("TZeltoNeutralPrinter", "cat"), ("TZeltoBelvar", 1), ("TZeltoAlbrin", 2),
    ("TZeltoZorava", 1), ("TZeltoYselin", 1), ("TZeltoXarvo", 1), ("TZeltoWendal", 1),
    ("TZeltoCarvel", 1), ("TZeltoCarvelS", 1), ("TZeltoCommon", 1), ("TZeltoOrvane", 2),
    ("TZeltoOrvaneS", 2), ("TZeltoNolsen", 1), ("TZeltoLumira", 4), ("TZeltoMarvik", 2),
    ("TZeltoPelkor", 2), ("TZeltoQuorin", 5), ("TZeltoWendalS", 1), ("TZeltoTarnel", 1),
    ("TZeltoSorvik", 2), ("TZeltoDunmar", 1), ("TZeltoAmbrel", 6), ("TZeltoFenwyn", 4),
    ("TZeltoVestin", 1),
]
assert len(EDITIONS) == 50
literal_only_lists = ["PrintSpeedModelsB", "PrintSpeedModelsG", "PrintSpeedModelsH",
                      "PrintSpeedModelsK", "HideTabOtherAModels", "FTNNo_IntelligentVar_Tab",
                      "FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY", "FTNNo_btnDisplayLang"]
falkor_alias = ["@TypedAlias1", "@TypedAlias2", "@TypedAlias3"] + [f"@AliasEd{i:02d}" for i in range(1, 13)]
ed_const_queue = ["@" + c for c, _ in edition_consts]
cat_parts = {
    "TZeltoZelto": ["%PrintSpeedModelsK", "@TypedAutoTemp", "@AliasEd13", "@EdT1Plain", "@EdT4Plain"],
    "TZeltoFalkor": ["%PrintSpeedModelsH"] + falkor_alias + ["@EdT5Plain"],
    "TZeltoKelvor": ["%FTNNo_btnDisplayLang", "@EdT3Tagged", "@EdT6Plain"],
    "TZeltoProject01": ["%PrintSpeedModelsG", "@EdNoDpi", "@EdT3Plain"],
}
used_consts = {p for ps in cat_parts.values() for p in ps if p.startswith("@Ed")}
ed_const_queue = [c for c in ed_const_queue if c not in used_consts]
edition_lines = []
second_family = rng.sample(literal_pool[12:], 8)
with_second = [c for c, _ in EDITIONS][::2][:20]
for i, (cls, own) in enumerate(EDITIONS):
    if own == "cat":
        parts = cat_parts.get(cls)
        if parts is None:
            lst = literal_only_lists[i % len(literal_only_lists)]
            parts = ["%" + lst] + ([ed_const_queue.pop(0)] if ed_const_queue else [])
        edition_lines.append(("edition", cls, "own", *parts))
    elif own:
        parts = []
        while ed_const_queue and len(parts) < min(own, 2):
            parts.append(ed_const_queue.pop(0))
        names = {CONST_NAME[p[1:]] for p in parts}
        while len(parts) < own:
            n = rng.choice(literal_pool)
            if n not in names:
                names.add(n)
                parts.append("=" + n)
        edition_lines.append(("edition", cls, "own", *parts))
    if cls in with_second:
        edition_lines.append(("edition", cls, "second", *["=" + n for n in rng.sample(second_family, 4)]))
assert not ed_const_queue, ed_const_queue
edition_lines.append(("edition", "TZeltoKelvor", "debugextra", "=" + rng.choice(literal_pool[12:])))
for cls in ("TZeltoGrevil", "TZeltoHestor"):
    edition_lines.append(("edition", cls, "realextra", "=--test--",
                          *["=" + n for n in rng.sample(literal_pool[12:], 3)]))

# Model lists of the model application and the protocol generation; drawn
# from a stream of their own, so every list above stays as it was.
crng = random.Random(20240611)
gen_pool = crng.sample(literal_pool[1:], 60)
CONNECTION_LOCAL = {
    "BinaryParameter": gen_pool[:36],   # generation 1 without asking
    "VersionQuery": gen_pool[36:48],    # generation learnt from "printer_version"
    "BinaryResolution": gen_pool[:12],  # resolution read by key in generation 1
    "ThreeModel": gen_pool[48:51],
}
for role, size in [("ThreePort", 12), ("NoMapping", 3), ("SecondFamily", 8), ("ExtendedSerial", 14),
                   ("Positioning", 10), ("SecondPositioning", 4), ("RotationA", 7), ("RotationB", 5),
                   ("ScreenLogo", 8), ("VersionCheckLess", 10), ("PrinterLanguageQuery", 15),
                   ("UnmappedModel", 1)]:
    CONNECTION_LOCAL[role] = crng.sample(literal_pool[1:], size)
for role, names in CONNECTION_LOCAL.items():
    assert role not in local, role
    assert len(set(names)) == len(names), role
    local[role] = names

# Model lists of the settings pages' choices and fields; a stream of their
# own, so every list above keeps its members.
srng = random.Random(31337)
SETTINGS_LOCAL = [
    # print-speed rules beyond the catalogue's A to N
    ("PrintSpeedModelsO", 5), ("PrintSpeedModelsP", 3), ("PrintSpeedModelsQ", 3), ("PrintSpeedModelsR", 1),
    ("PrintSpeedModelsS", 6), ("PrintSpeedModelsT", 5), ("PrintSpeedModelsU", 4), ("PrintSpeedModelsV", 1),
    ("PrintSpeedModelsW", 1),
    # print mode, cutter and sensor choices of the main page
    ("FirstCutterTypeKey", 6), ("SecondCutterTypeKey", 3), ("TextCutterType", 6), ("CutterChoice", 8),
    ("GapFollows", 3),
    # tear-off of the main page
    ("TearOffInUnits", 6), ("NoTearOffWrite", 4),
    # printer language and code page
    ("TsplWord", 3), ("OneModelRange", 1), ("NarrowAutoRange", 5), ("NoResolutionRead", 6),
    ("CodePageKey", 12), ("ColonCaptionCodePage", 5),
]
for role, size in SETTINGS_LOCAL:
    assert role not in local, role
    local[role] = srng.sample(literal_pool[1:], size)

# ---------------------------------------------------------------- write
lines = ["# Model catalogue. Written by catalog/gen/gen_catalog.py; do not edit by hand."]
for t in typed:
    lines.append("\t".join(("typed",) + t))
for c in consts:
    lines.append("\t".join(("const",) + c))
for a in alias_entries:
    lines.append("\t".join(("alias",) + a))
for o in out:
    lines.append("\t".join(o))
# Added later with a generator of its own, so the lists above keep their members.
local["SecondKeyLayout"] = random.Random(47114).sample(literal_pool, 3)
# Lists of the printer status and information reads and of the DPL control-code
# read; a stream of their own.
trng = random.Random(30030)
gen_both = set(local["BinaryParameter"]) | set(local["VersionQuery"])
TOOLS_INFO_LOCAL = {
    "LegacyText": trng.sample(literal_pool[1:], 3),
    # The model whose labels show the counter pair (blue toolbar) reads that pair.
    "AlternativeCounter": list(local["BlueToolbarModel"]),
    "CustomerVersion": trng.sample(local["BinaryParameter"], 1),
    "ExtraBinary": trng.sample([n for n in literal_pool[1:] if n not in gen_both], 1),
    "StatusBit20": trng.sample(local["BinaryParameter"], 2),
    # Read even without the feature key: the models that show the cutter count anyway.
    "Cutter": trng.sample(local["ExtraFeature"], 2),
    "DplControlCodeText": trng.sample(literal_pool[1:], 12),
}
for role, names in TOOLS_INFO_LOCAL.items():
    assert role not in local, role
    assert len(set(names)) == len(names), role
    local[role] = names
# Lists of the function-test page; a stream of their own.
frng = random.Random(31031)
tray = frng.sample(literal_pool[1:], 8)
rest = [n for n in literal_pool[1:] if n not in tray]
TEST_PAGE_LOCAL = {
    "TrayFamily": tray,
    "AdvancedCalibrationExclusion": tray + frng.sample(rest, 2),
    "TrayPlusOne": tray + frng.sample(rest, 1),
    "PaperlessLearning": frng.sample(literal_pool[1:], 58),
    "RfidKeyFamily": frng.sample(literal_pool[1:], 9),
    "ConfigReadBack": frng.sample(literal_pool[1:], 81),
    "ArmFamily": frng.sample(rest, 5),
    "StationModel": frng.sample(rest, 1),
    "LabelHomeFamily": frng.sample(literal_pool[1:], 3),
    "OffsetTForm12": frng.sample(literal_pool[1:], 1),
    "OffsetTForm22": frng.sample(literal_pool[1:], 2),
    "OffsetTForm17": frng.sample(literal_pool[1:], 1),
}
for role, names in TEST_PAGE_LOCAL.items():
    assert role not in local, role
    assert len(set(names)) == len(names), role
    local[role] = names
# The six packet-size groups of the numbered-block downloads, tested in order A to F;
# their union is the version-read list. A stream of their own, like the ones above.
packet_pool = random.Random(64512).sample(literal_pool[1:], 22)
for role, (lo, hi) in {"PacketSizeA": (0, 6), "PacketSizeB": (6, 7), "PacketSizeC": (7, 11),
                       "PacketSizeD": (11, 15), "PacketSizeE": (15, 19), "PacketSizeF": (19, 22)}.items():
    assert role not in local, role
    local[role] = packet_pool[lo:hi]
# Lists of the about box, the firmware check and the Test menu: the models with
# their brand's own about texts, the model whose about picture is emptied, the
# five firmware families (each looked up under its first member) and the model
# the Test menu offers by default. A stream of their own.
xrng = random.Random(38038)
for role, size in [("AboutBrand", 2), ("AboutNoLogo", 1), ("FirmwareFamilyA", 4), ("FirmwareFamilyB", 3),
                   ("FirmwareFamilyC", 3), ("FirmwareFamilyD", 2), ("FirmwareFamilyE", 2),
                   ("TestMenuDefaultModel", 1)]:
    assert role not in local, role
    local[role] = xrng.sample(literal_pool[1:], size)
# Models that carry the Wi-Fi enterprise identity, user name and key by text
# words (the others by key); some of the EAP models. A stream of its own.
assert "WifiEnterpriseText" not in local
local["WifiEnterpriseText"] = random.Random(37037).sample(local["Eap"], 6)
# Lists of the Files, Font and CSV pages: file types, printer language, stored
# pictures, fonts and templates. A stream of their own; the members are drawn
# so that every branch of the pages' rules has a model.
prng = random.Random(25025)
no_auto_tmp = set(contents["pair1"]) | set(local["ThreeModel"])  # automatic templates off anyway
open_pool = [n for n in literal_pool[1:] if n not in no_auto_tmp]
FILES_LOCAL = {}
FILES_LOCAL["TemplateOnly"] = prng.sample(open_pool, 3)
FILES_LOCAL["PictureOnly"] = prng.sample([n for n in open_pool if n not in FILES_LOCAL["TemplateOnly"]], 3)
FILES_LOCAL["PictureLanguage"] = prng.sample(literal_pool[1:], 10)
FILES_LOCAL["TemplateLanguage"] = prng.sample(literal_pool[1:], 8)
FILES_LOCAL["DplFont"] = prng.sample(literal_pool[1:], 4)
zpl = prng.sample(literal_pool[1:], 12)
FILES_LOCAL["ImageZplModels"] = zpl
FILES_LOCAL["ImageZplAllFilesModels"] = zpl[:3]
rest = [n for n in literal_pool[1:] if n not in zpl]
FILES_LOCAL["ImageEplModels"] = zpl[3:5] + prng.sample(rest, 4)  # two also in the ZPL list
rest = [n for n in rest if n not in FILES_LOCAL["ImageEplModels"]]
FILES_LOCAL["ImageDplModels"] = prng.sample(rest, 6)
rest = [n for n in rest if n not in FILES_LOCAL["ImageDplModels"]]
tspl = prng.sample(rest, 8)
FILES_LOCAL["ImageTsplModels"] = tspl[:6]
FILES_LOCAL["ImageTsplGen1Models"] = tspl[4:8]  # two only in the generation-1 list
FILES_LOCAL["FontDplModels"] = FILES_LOCAL["ImageDplModels"][:3] + prng.sample(rest, 2)
mapped = [n for n in literal_pool[1:] if n not in contents["pair1"]]  # names are mapped for these
FILES_LOCAL["TemplateNoZplSuffixGen1Models"] = prng.sample(mapped, 5)
suffix = prng.sample(mapped, 8)
FILES_LOCAL["TemplateZplSuffixGen2Models"] = suffix[:5]
FILES_LOCAL["TemplateUnderscoreZplGen2Models"] = suffix[3:8]  # two carry both parts
for role, names in FILES_LOCAL.items():
    assert role not in local, role
    assert len(set(names)) == len(names), role
    local[role] = names
# Model lists of the second settings page, the ZPL and DPL pages and the model
# layout of the settings pages. A stream of their own.
prng = random.Random(42042)
for role, size in [("Gen1Offset", 8), ("SecondOffsetKey", 4), ("OffsetInUnits", 5), ("PrintHeight", 4),
                   ("RfidMileage", 3), ("QrCode", 3), ("CutterRetreatKey", 4), ("CutterRetreatText", 4),
                   ("Labeller", 3), ("PageWidthKey", 4), ("PageWidthText1", 3), ("PageWidthText2", 3),
                   ("HeatTime", 4), ("SensorGear", 3), ("NoPrintWidth", 5), ("NumberedControlCodes", 3),
                   ("ValueListPrintMode", 1), ("ThirdFirmwareType", 4)]:
    assert role not in local, role
    local[role] = prng.sample(literal_pool[1:], size)
# Lists of the factory identity dialog; a stream of their own. The head-model
# models lack the head maker; the swapped-name list holds those; the
# printer-word list is the printer-name-word and short-model lists together,
# apart from the swapped names.
irng = random.Random(36036)
ipool = literal_pool[1:]
no_head_maker = irng.sample(ipool, 44)
swapped = no_head_maker + irng.sample([n for n in ipool if n not in no_head_maker], 58)
word_pool = irng.sample([n for n in ipool if n not in swapped], 45)
IDENTITY_LOCAL = {
    "IdentityScreenType": irng.sample(ipool, 22),
    "IdentityNoHeadMaker": no_head_maker,
    "IdentityScreenNameText": irng.sample(ipool, 39),
    "IdentityScreenNameKey": irng.sample(ipool, 56),
    "IdentityHeadModel": irng.sample(no_head_maker, 27),
    "IdentitySwappedName": swapped,
    "IdentityPrinterWord": word_pool,
    "IdentityPrinterNameWord": word_pool[:36],
    "IdentityShortModel": word_pool[36:],
    "IdentityFixedModel": irng.sample(ipool, 3),
    "IdentityKeyIdentity": irng.sample(ipool, 1),
    "IdentityAsset": irng.sample(ipool, 1),
}
for role, names in IDENTITY_LOCAL.items():
    assert role not in local, role
    assert len(set(names)) == len(names), role
    local[role] = names
# The font library: three type-1 models that take the command library's download
# instead, and the inner-font list, which holds no model.
local["FontLibType2"] = ["Pellin_589", "Hennik 176", "Pellin 912"]
local["InnerFont"] = []
# Model lists of the firmware download: type-1 device update, version check
# before an update, OTA packets in generation 2 (and printers told to enter
# OTA first: none), and the printers whose packet answers are awaited longer
# (the OTA family and a few more). A stream of their own.
frng = random.Random(24101)
fw_pool = frng.sample(literal_pool[1:], 24)
FIRMWARE_LOCAL = {
    "DfuType1": fw_pool[:5],
    "VersionCheck": fw_pool[5:13],
    "OtaFamily": fw_pool[13:19],
    "EnterOta": [],
    "PatientAnswer": fw_pool[13:19] + fw_pool[19:24],
}
for role, names in FIRMWARE_LOCAL.items():
    assert role not in local, role
    local[role] = names
# Pictures in the printer's own language: ZPL models that keep the picture's
# own extension in generation 2 (no ".GRF"), and TSPL models that take the
# rows top first. A stream of their own.
drng = random.Random(26026)
DOWNLOAD_LOCAL = {
    "ImageGrfExemptModels": drng.sample(local["ImageZplModels"], 3),
    "ImageTsplTopDownModels": drng.sample(local["ImageTsplModels"] + local["ImageTsplGen1Models"][2:], 3),
}
for role, names in DOWNLOAD_LOCAL.items():
    assert role not in local, role
    local[role] = names
# Model lists of the screen files: logos started with the download word and
# their raw text, logos finished without the printer's reports, and printers
# given a long pause before the end command. A stream of their own.
srng2 = random.Random(27027)
screen_pool = srng2.sample(literal_pool[1:], 14)
SCREEN_LOCAL = {
    "ScreenLogoDownload": screen_pool[:6],
    "ScreenLogoFinish": screen_pool[4:9],
    "ScreenLongPause": screen_pool[9:14],
}
for role, names in SCREEN_LOCAL.items():
    assert role not in local, role
    local[role] = names
# Models of the font sample print: the TSPL single-line and multi-line forms
# (a model in both takes the single line). A stream of their own.
srng = random.Random(29029)
sample_pool = srng.sample(literal_pool[1:], 6)
for role, names in {"FontTsplModels": sample_pool[:3], "FontSampleTsplModels": sample_pool[2:6]}.items():
    assert role not in local, role
    local[role] = names
for role in sorted(local):
    text = "," + ",".join(local[role]) + "," if local[role] else ","
    lines.append("\t".join(("local", role, text)))
for i, n in enumerate(templates):
    lines.append(f"template\t{i + 1}\t{n}")
for e in edition_lines:
    lines.append("\t".join(e))
for l in lines:
    assert "\n" not in l
with open(os.path.join(ROOT, "catalog", "ModelCatalog.dat"), "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
with open(os.path.join(ROOT, "catalog", "FtnKeys.inc"), "w", encoding="utf-8", newline="\n") as f:
    f.write("// Feature keys, in table order. Written by catalog/gen/gen_catalog.py.\n")
    for k, _ in keyed:
        f.write(f"FTN_KEY({k})\n")

names = set(CONST_NAME.values()) | {t[1] for t in typed} | {t[2] for t in typed}
for o in out:
    if o[0] == "list":
        names |= {e for e in o[2].split(",") if e}
    else:
        for p in o[2:]:
            names |= {e for e in p.split(",") if e and not p.startswith("@")}
print("distinct model names:", len(names))
