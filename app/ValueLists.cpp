/*
 * Builds the rows behind the settings combo boxes, each a "value=caption" string, from the model,
 * generation, edition and language in the context. Combo boxes receive the captions alone, so the
 * same list has to be kept to turn a chosen caption back into its value, or a value into its
 * caption. Where a setting has both a numeric and a word form, pick() chooses through NumericRule.
 * A few fills also leave row positions in program-wide variables, which describe the latest fill
 * only.
 */
#include "app/ValueLists.h"

#include "app/CodePageLists.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"

#include <QComboBox>

// Positions in the list filled last, or -1 when that fill had no such row. They are shared by the
// whole program, so filling a second list of the same kind overwrites them; a fill with a null
// list leaves them as they were.
int gPaperSensorGapIdx = -1;
int gPaperSensorContinuousIdx = -1;
int gSensorSelectTransmissiveIdx = -1;
int gSensorSelectReflectiveIdx = -1;
int gDhcpOffIdx = -1;

bool CatalogueListTest(const QString& name, const QString& role) {
    return ModelInList(name, LocalModelList(role));
}

namespace ValueLists {

namespace {

// The first equals sign separates the two parts when a row is read back. A caption may therefore
// contain one, but a value may not: "a=b" with caption "c" would be read as value "a" and caption
// "b=c".
QString line(const QString& value, const QString& caption) {
    return value + QLatin1Char('=') + caption;
}

// Adds a row and answers its position.
int add(QStringList& l, const QString& value, const QString& caption) {
    l << line(value, caption);
    return int(l.size()) - 1;
}

// The choice is made anew at each call from the context alone, so a fill and a later getter agree
// as long as they see the same context. For "1" and "on", a generation 1 context gives "1".
QString pick(const ValueListContext& c, const char* numeric, const char* word) {
    return QString::fromLatin1(NumericRule(c) ? numeric : word);
}

// "1=ON", "0=OFF" rows.
void fillOnOffFixed(QStringList* list) {
    if (!list) return;
    list->clear();
    *list << QStringLiteral("1=ON") << QStringLiteral("0=OFF");
}

// Two rows with fixed values and keyed captions.
void fillPair(const ValueListContext& c, QStringList* list, const char* v1, const char* k1, const char* v2,
              const char* k2) {
    if (!list) return;
    list->clear();
    // The rows land at positions 0 and 1 in argument order; fills with three rows append the last
    // one after this call.
    add(*list, v1, c.tr(k1));
    add(*list, v2, c.tr(k2));
}

// The literals are read as UTF-8 because the rotation rows contain a degree sign, which a Latin-1
// reading would turn into two characters.
void fillFixed(QStringList* list, std::initializer_list<const char*> lines) {
    if (!list) return;
    list->clear();
    for (const char* l : lines)
        *list << QString::fromUtf8(l);
}

} // namespace

// One condition is enough. A generation 2 model that is in neither list still gets numbers when
// numericSwitch is 1.
bool NumericRule(const ValueListContext& c) {
    return c.generation == 1 || c.modelIn(VlRole::NumericValue) || c.modelIn(VlRole::NumericValueSingle) ||
           c.numericSwitch == 1;
}

// GetOnToken, GetOnValue and GetOnToken2 give the same result, as do their off counterparts. They
// differ in who uses them: the DHCP list takes the first, the Bluetooth, network and Wi-Fi
// switches the second, and the Wi-Fi DHCP list the third.
QString GetOnToken(const ValueListContext& c) {
    return pick(c, "1", "on");
}
QString GetOffToken(const ValueListContext& c) {
    return pick(c, "0", "off");
}
QString GetOnValue(const ValueListContext& c) {
    return pick(c, "1", "on");
}
QString GetOffValue(const ValueListContext& c) {
    return pick(c, "0", "off");
}
QString GetOnToken2(const ValueListContext& c) {
    return pick(c, "1", "on");
}
QString GetOffToken2(const ValueListContext& c) {
    return pick(c, "0", "off");
}
// The numeric pair is 1 and 2, not 1 and 0 as for the switches. FillWifiModeList builds its rows
// from these two getters, so a comparison with a row's value holds in both forms.
QString GetWifiModeApValue(const ValueListContext& c) {
    return pick(c, "1", "AP");
}
QString GetWifiModeStaValue(const ValueListContext& c) {
    return pick(c, "2", "STA");
}

// ---------------------------------------------------------------- media, print mode, head

void FillPaperSensorList(const ValueListContext& c, QStringList* list, int mode) {
    if (!list) return;
    const QString gap = pick(c, "2", "gap"), black = pick(c, "1", "black_mark"),
                  continuous = pick(c, "0", "continuous"), fourth = pick(c, "2", "");
    const QString gapCap = c.tr("cmbPaperSensor2"), blackCap = c.tr("cmbPaperSensor3"),
                  contCap = c.tr("cmbPaperSensor4"), fourthCap = c.tr("Lang_All_00210094_12");
    // Positions come from the rows actually added, so they always point into the list.
    int gapIdx = -1, contIdx = -1;
    list->clear();
    bool done = false;
    // This group has a single gap row whatever the mode, which puts the gap position at 0 and
    // leaves the continuous one at -1.
    if (c.modelIn(VlRole::GapOnlyGroup)) {
        gapIdx = add(*list, gap, gapCap);
        done = true;
    } else if (mode == 2) {
        // The three tests in this branch are not exclusive. Each match clears the list and starts
        // again, so the last match wins: with Cmb1 and Cmb2 both supported, the list ends as gap,
        // continuous and the fourth row.
        if (c.ftn(FTNNo_PaperSensor_Cmb1)) {
            list->clear();
            gapIdx = add(*list, gap, gapCap);
            contIdx = add(*list, continuous, contCap);
            done = true;
        }
        if (c.ftn(FTNNo_PaperSensor_Cmb2)) {
            list->clear();
            gapIdx = add(*list, gap, gapCap);
            contIdx = add(*list, continuous, contCap);
            add(*list, fourth, fourthCap);
            done = true;
        }
        if (c.ftn(FTNNo_PaperSensor_Cmb3) || c.modelIn(VlRole::NumericValue)) {
            list->clear();
            // An earlier match may have set this to 0, but row 0 is now the black-mark row.
            // Without the reset the gap position would point at the wrong entry.
            gapIdx = -1;
            add(*list, black, blackCap);
            contIdx = add(*list, continuous, contCap);
            add(*list, fourth, fourthCap);
            done = true;
        }
    }
    // Reached in any mode other than 2 and in mode 2 without a match. The order differs from the
    // sets above: continuous is at 0, black mark at 1 and gap at 2.
    if (!done) {
        list->clear();
        contIdx = add(*list, continuous, contCap);
        add(*list, black, blackCap);
        gapIdx = add(*list, gap, gapCap);
    }
    gPaperSensorGapIdx = gapIdx;
    gPaperSensorContinuousIdx = contIdx;
}

void FillSensorSelectList(const ValueListContext& c, QStringList* list, int mode) {
    if (!list) return;
    const QString autoV = pick(c, "0", "auto"), trans = pick(c, "1", "transmissive"),
                  refl = pick(c, "2", "reflective");
    int transIdx = -1, reflIdx = -1;
    list->clear();
    // The short list has the transmissive row at 0 and no reflective row, so that position stays
    // -1. The full list starts with the automatic row, which moves transmissive to 1 and
    // reflective to 2.
    if (c.modelIn(VlRole::GapOnlyGroup) || (mode == 2 && c.ftn(FTNNo_SensorSelect_Type1))) {
        transIdx = add(*list, trans, c.tr("cmbSensorSelect3"));
    } else {
        add(*list, autoV, c.tr("cmbSensorSelect2"));
        transIdx = add(*list, trans, c.tr("cmbSensorSelect3"));
        reflIdx = add(*list, refl, c.tr("cmbSensorSelect4"));
    }
    gSensorSelectTransmissiveIdx = transIdx;
    gSensorSelectReflectiveIdx = reflIdx;
}

// Language id 1028 has a fixed caption in place of the language text. Both print-mode builders
// take the caption from here, so the same mode reads alike in the two.
QString RotaryCaption(const ValueListContext& c) {
    if (c.langId == QLatin1String("1028")) return QStringLiteral("旋刀裁切");
    return c.tr("cmbAction6");
}

void FillZPrintModeList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    QStringList& l = *list;
    l.clear();
    add(l, "1", c.tr("cmbAction4"));
    const QString rotary = RotaryCaption(c);
    // The first matching group decides the middle rows. Group A gives the values 1, 5, 10, 2, 3
    // and group B gives 1, 10, 5, 2, 3; a model outside all these groups gets 1, 2, 3.
    if (c.modelIn(VlRole::PrintModeGroupA)) {
        add(l, "5", rotary);
        add(l, "10", c.tr("cmbAction7"));
    } else if (c.modelIn(VlRole::PrintModeGroupB)) {
        add(l, "10", c.tr("cmbAction7"));
        add(l, "5", rotary);
    } else if (c.modelIn(VlRole::PrintModeGroupC) || c.modelIn(VlRole::LargeGroup) ||
               c.modelIn(VlRole::NumericValue)) {
        add(l, "5", rotary);
    }
    add(l, "2", c.tr("cmbAction2"));
    add(l, "3", c.tr("cmbAction3"));
    // Tested apart from the chain above, so a model that is in both group A and group C gets the
    // extra rows of group A and this one as well.
    if (c.modelIn(VlRole::PrintModeGroupC)) add(l, "6", c.tr("cmbAction5"));
    // The last two tests replace whatever was built before them, so they must stay at the end.
    // When both hold, the second one wins and the list is 2, 3.
    if (c.modelIn(VlRole::DeskAndZplOnly)) {
        l.clear();
        add(l, "2", c.tr("cmbAction2"));
    }
    if (c.modelIn(VlRole::PeelOnlyModel)) {
        l.clear();
        add(l, "2", c.tr("cmbAction2"));
        add(l, "3", c.tr("cmbAction3"));
    }
}

// The two arrays are filled in step, so that LookupParallel can go from a word to its caption by
// position and LookupParallelReverse back again.
void BuildBlTypeLists(const ValueListContext& c, QStringList& words, QStringList& captions) {
    words.clear();
    captions.clear();
    const QString tear = c.tr("cmbAction2"), peel = c.tr("cmbAction3"), cutter = c.tr("cmbAction4"),
                  recycle = c.tr("cmbAction5"), none = c.tr("cmbAction1"), rotary = RotaryCaption(c);
    // Rows must be added through this helper alone: a word without its caption would shift every
    // later pair.
    auto put = [&](const char* w, const QString& cap) {
        words << QString::fromLatin1(w);
        captions << cap;
    };
    // The first match ends the search, so the order of the branches is a priority. A model in
    // PeelOnlyModel that also supports BlType2 gets tear and cutter, not peel alone.
    if (c.modelIn(VlRole::GapOnlyGroup)) {
        put("tear", tear);
    } else if (c.ftn(FTNNo_BlType1)) {
        put("tear", tear);
        put("peel", peel);
        put("cutter", cutter);
        // These two rows extend the first type independently, so it can have three, four or five
        // entries.
        if (c.ftn(FTNNo_BlType__ContainsCutter_Roll)) put("roll_cutter", rotary);
        if (c.modelIn(VlRole::RecycleGroup)) put("recycle", recycle);
    } else if (c.ftn(FTNNo_BlType2)) {
        put("tear", tear);
        put("cutter", cutter);
    } else if (c.modelIn(VlRole::PeelOnlyModel)) {
        put("peel", peel);
    } else if (c.modelIn(VlRole::FourModeModel)) {
        put("tear", tear);
        put("peel", peel);
        put("cutter", cutter);
        put("roll_cutter", rotary);
    } else if (c.ftn(FTNNo_BlType3)) {
        put("tear", tear);
        put("peel", peel);
        put("cutter", cutter);
        put("roll_cutter", rotary);
        put("none", none);
    } else if (c.ftn(FTNNo_BlType4)) {
        put("tear", tear);
        put("peel", peel);
        put("roll_cutter", rotary);
    } else {
        put("tear", tear);
        put("peel", peel);
        put("cutter", cutter);
    }
}

void FillRibbonList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    // Tested before the feature and the language, so numeric models get the fixed ON and OFF
    // captions in every language.
    if (NumericRule(c)) return fillOnOffFixed(list);
    list->clear();
    // With this feature there is no off row, and looking up the value "off" in the list finds
    // nothing.
    if (c.ftn(FTNNo_IsRibbon_Cmb1)) {
        add(*list, "on", c.tr("Lang_Word_Open3"));
    } else if (c.langId == QLatin1String("1046")) {
        add(*list, "on", c.tr("lblC_Value_Ribbon_On"));
        add(*list, "off", c.tr("lblC_Value_Ribbon_Off"));
    } else {
        add(*list, "on", c.tr("Lang_Word_Open3"));
        add(*list, "off", c.tr("Lang_Word_Close3"));
    }
}

static void fillPowerUpRows(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    add(*list, pick(c, "1", "feed"), c.tr("cmbZMediaPowerUp1"));
    // The feature flag is a negative one: when it is set the calibration row is left out. The last
    // row then moves from position 2 to position 1, so code that needs it should search by value.
    if (!c.ftn(FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN))
        add(*list, pick(c, "2", "calibration"), c.tr("cmbZMediaPowerUp2"));
    add(*list, pick(c, "0", "none"), c.tr("cmbZMediaPowerUp4"));
}

void FillZMediaPowerUpList(const ValueListContext& c, QStringList* list) {
    fillPowerUpRows(c, list);
}
void FillZHeadCloseList(const ValueListContext& c, QStringList* list) {
    fillPowerUpRows(c, list);
}

// The caller's variant alone decides between 1/0 and on/off. NumericRule is not consulted, so a
// numeric model gets numbers only when the caller passes 2.
void FillReprintAfterErrorList(const ValueListContext& c, QStringList* list, int variant) {
    if (variant == 2)
        fillPair(c, list, "1", "_Open", "0", "_Close");
    else
        fillPair(c, list, "on", "_Open", "off", "_Close");
}

void FillPrintModeList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    add(*list, "1", c.tr("cmbThermalTransfer"));
}

// The context is ignored in this fill and the next two, so their captions do not change with the
// language.
void FillRibandList(const ValueListContext&, QStringList* list) {
    fillOnOffFixed(list);
}
void FillCutterRetreatList(const ValueListContext&, QStringList* list) {
    fillOnOffFixed(list);
}
void FillDetectionSwitchList(const ValueListContext&, QStringList* list) {
    fillOnOffFixed(list);
}

// The values are the words on and off even where NumericRule holds. The same is true of the next
// list.
void FillLabelSwitchList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "on", "Lang_Word_Open3", "off", "Lang_Word_Close3");
}
void FillRepeatLastLabelList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "on", "Lang_Word_Open3", "off", "Lang_Word_Close3");
}

void FillPositioningModeList(const ValueListContext& c, QStringList* list) {
    // fillPair has its own null test, but the row appended after it goes through the pointer
    // directly and needs this one.
    if (!list) return;
    // The item numbers in the keys do not follow the values: value 0 takes Item3, value 1 takes
    // Item1 and value 2 takes Item2.
    fillPair(c, list, "0", "lblPositioningMode_Item3", "1", "lblPositioningMode_Item1");
    add(*list, "2", c.tr("lblPositioningMode_Item2"));
}

void FillSensorGearList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "0", "lbl_sensor_gear_Item1", "1", "lbl_sensor_gear_Item2");
}
void FillConnectTypeList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "0", "lblConnectType_Item1", "1", "lblConnectType_Item2");
}
// The off row comes first, so a row's position equals its value; the on/off switch lists put the
// on row first.
void FillMileageSwitchList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "0", "Lang_Word_Close2", "1", "Lang_Word_Open2");
}
void FillScreenTypeList(const ValueListContext&, QStringList* list) {
    fillFixed(list, {"0=ILVANE", "1=RTP"});
}
void FillHeadTypeList(const ValueListContext&, QStringList* list) {
    fillFixed(list, {"3=ROHM_203", "4=XC", "15=ROHM_300_15", "21=ROHM_300_21"});
}

// The numeric group is tested first and wins for a model in both. A quarter turn is "1" there and
// "82" in the other set. A model in neither gets an empty list.
void FillRotationList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    if (c.modelIn(VlRole::NumericRotationGroup))
        fillFixed(list, {"0=0°", "1=90°", "2=180°", "3=270°"});
    else if (c.modelIn(VlRole::NumericValue))
        fillFixed(list, {"78=0°", "82=90°", "84=180°", "76=270°"}); // N, R, T, L
}

// ---------------------------------------------------------------- interface pages

void FillParityList(const ValueListContext& c, QStringList* list) {
    // Needed for the third row, which is added without the null test that fillPair makes.
    if (!list) return;
    fillPair(c, list, "0", "cbbParityItem1", "1", "cbbParityItem2");
    add(*list, "2", c.tr("cbbParityItem3"));
}

void FillStopBitsList(const ValueListContext&, QStringList* list) {
    fillFixed(list, {"1=1", "2=2"});
}

void FillFlowControlList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    // The extra row goes in front, so RTS/CTS stands at position 1 for this group and at 0
    // otherwise.
    if (c.modelIn(VlRole::NoFlowControlGroup)) *list << QStringLiteral("0=NONE");
    *list << QStringLiteral("4=RTS/CTS") << QStringLiteral("1=XON/XOFF");
}

// Unlike fillPair, this takes values worked out at run time, so the caller can pass what pick()
// returned for the current model.
static void fillSwitch(const ValueListContext& c, QStringList* list, const QString& on, const QString& off,
                       const char* onKey, const char* offKey) {
    if (!list) return;
    list->clear();
    add(*list, on, c.tr(onKey));
    add(*list, off, c.tr(offKey));
}

void FillBtSwitchList(const ValueListContext& c, QStringList* list) {
    fillSwitch(c, list, GetOnValue(c), GetOffValue(c), "Lang_Word_Open2", "Lang_Word_Close2");
}
void FillBtSimplePairingList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "0", "Lang_Word_Open2", "1", "Lang_Word_Close2");
}
void FillNetSwitchList(const ValueListContext& c, QStringList* list) {
    fillSwitch(c, list, GetOnValue(c), GetOffValue(c), "Lang_Word_Open3", "Lang_Word_Close3");
}

void FillDhcpList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    // Both the edition and the language id must match for the fixed captions; either one alone
    // leaves the language texts in use.
    const bool fixedPt = c.editionKey == QLatin1String("Zelto_XARVO") && c.langId == QLatin1String("1046");
    add(*list, GetOnToken(c), fixedPt ? QStringLiteral("Dinâmico") : c.tr("Lang_Word_Open3"));
    // The off row is always the second, so the position is 1 after each fill with a list.
    gDhcpOffIdx = add(*list, GetOffToken(c), fixedPt ? QStringLiteral("Estático") : c.tr("Lang_Word_Close3"));
}

void FillWifiSwitchList(const ValueListContext& c, QStringList* list) {
    fillSwitch(c, list, GetOnValue(c), GetOffValue(c), "Lang_Word_Open3", "Lang_Word_Close3");
}
void FillWifiDhcpList(const ValueListContext& c, QStringList* list) {
    fillSwitch(c, list, GetOnToken2(c), GetOffToken2(c), "Lang_Word_Open3", "Lang_Word_Close3");
}
void FillAcrossNetList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "1", "Lang_Word_Open3", "0", "Lang_Word_Close3");
}
void FillWifiApPwdNeededList(const ValueListContext& c, QStringList* list) {
    fillSwitch(c, list, pick(c, "1", "YES"), pick(c, "0", "NO"), "Lang_Word_NeededY", "Lang_Word_NeededN");
}
void FillWifiModeList(const ValueListContext& c, QStringList* list) {
    fillSwitch(c, list, GetWifiModeApValue(c), GetWifiModeStaValue(c), "cmbWorkMode1", "cmbWorkMode2");
}

// Generation alone decides here, not NumericRule. A model that is numeric through a list or the
// switch still gets off, tls and peap unless its generation is 1.
void FillSecretTypeList(const ValueListContext& c, QStringList* list) {
    if (c.generation == 1)
        fillFixed(list, {"0=Personal", "1=EAP-TLS", "2=EAP-PEAP"});
    else
        fillFixed(list, {"off=Personal", "tls=EAP-TLS", "peap=EAP-PEAP"});
}

// Outside factory mode the Bluetooth switch depends on the model group alone, with no look at the
// feature table. The network and Wi-Fi switches are not offered there at all.
bool ShowBtSwitch(const ValueListContext& c) {
    if (c.factory) return c.ftn(FTNNo_Bluetooth_0_Switch_1) || c.modelIn(VlRole::BluetoothOffer);
    return c.modelIn(VlRole::DeskGroup);
}
bool ShowNetSwitch(const ValueListContext& c) {
    return c.factory && (c.ftn(FTNNo_eth_Switch_1) || c.modelIn(VlRole::NetworkSwitch));
}
bool ShowWifiSwitch(const ValueListContext& c) {
    return c.factory && (c.ftn(FTNNo_wlan_Switch_1) || c.modelIn(VlRole::NetworkSwitch));
}

// ---------------------------------------------------------------- printer languages

void FillProtocolList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    QStringList& l = *list;
    l.clear();
    const bool numeric = NumericRule(c);
    const bool nv = c.modelIn(VlRole::NumericValue);
    // There are two numberings, so a number means nothing without the model: "1" is TSPL for a
    // model in NumericValue but ZPL for the other numeric models. Models outside NumericRule use
    // the words.
    auto value = [&](const char* word, const char* nvNum, const char* otherNum) {
        return QString::fromLatin1(!numeric ? word : (nv ? nvNum : otherNum));
    };
    const QString autoV = value("AUTO", "0", "0"), tspl = value("TSPL", "1", "4"),
                  zpl = value("ZPL", "2", "1"), epl = value("EPL", "3", "2"), dpl = value("DPL", "4", "3");

    QString setting = c.autoSupportSetting ? c.autoSupportSetting() : QString();
    // The display-name default applies only while no setting is stored. A stored value other than
    // "1" therefore still turns the automatic row off when detection is a per-model setting.
    if (setting.isEmpty() && c.displayIn(VlRole::AutomaticByDefaultDisplayNames))
        setting = QStringLiteral("1");

    // The automatic row: offered unmarked, unless automatic detection is a
    // per-model setting; then offered marked only when the setting is on.
    bool autoOffered = true;
    QString autoCaption = QStringLiteral("AUTO");
    if (c.ftn(FTNNo_ProtocolType_Auto_Support__01_IsY)) {
        autoOffered = setting == QLatin1String("1");
        autoCaption += QLatin1Char('*');
    }

    bool fixedSet = false;
    // Either type replaces the default set, but the feature additions further down still apply to
    // it. The first type wins if both are supported.
    if (c.ftn(FTNNo_ZljType1)) {
        l.clear();
        add(l, tspl, "TSPL");
        add(l, epl, "EPL");
        add(l, zpl, "ZPL");
        fixedSet = true;
    } else if (c.ftn(FTNNo_ZljType2)) {
        l.clear();
        add(l, zpl, "ZPL");
        fixedSet = true;
    }
    // The early return keeps this list at one row; otherwise the feature additions below could add
    // further languages.
    if (c.modelIn(VlRole::ZplOnlyModel)) {
        l.clear();
        add(l, zpl, "ZPL");
        return;
    }
    if (!fixedSet) {
        l.clear();
        // A model in FixedLanguage gets no default rows. Its list stays empty here and receives
        // TSPL and ZPL from the additions below.
        if (!c.ftn(FTNNo_ZljType_UseDefTypeIsN) && !c.modelIn(VlRole::FixedLanguage)) {
            if (autoOffered && !(c.generation == 1 && c.modelIn(VlRole::NoAutomaticGroup)))
                add(l, autoV, autoCaption);
            // This row is always unmarked and does not depend on the setting. A generation 1 model
            // that is in both groups is refused the row above and gets its automatic entry here.
            if (c.generation == 1 && c.modelIn(VlRole::Gen1AutomaticGroup)) add(l, autoV, "AUTO");
            if (c.modelIn(VlRole::CpclGroup)) l << QStringLiteral("5=CPCL");
            add(l, zpl, "ZPL");
            add(l, dpl, "DPL");
            if (!c.modelIn(VlRole::LargeGroup)) add(l, epl, "EPL");
            if (c.modelIn(VlRole::TsplModel)) add(l, tspl, "TSPL");
        }
    }
    // Feature additions: a language the list already shows is not offered twice.
    auto addOnce = [&](const QString& v, const QString& cap) {
        // The caption is compared, not the value, because ValueOfCaption stops at the first row
        // with the caption and could not reach a second one. "AUTO" and "AUTO*" count as
        // different.
        for (const QString& existing : l)
            if (LineCaption(existing) == cap) return;
        add(l, v, cap);
    };
    if (c.ftn(FTNNo_Zlj_Auto_GetAndSetIsY) && autoOffered) addOnce(autoV, autoCaption);
    if (c.ftn(FTNNo_Zlj_Tspl_GetAndSetIsY) || c.modelIn(VlRole::FixedLanguage)) addOnce(tspl, "TSPL");
    if (c.ftn(FTNNo_Zlj_Epl_GetAndSetIsY)) addOnce("EPL", "EPL");
    if (c.ftn(FTNNo_Zlj_Zpl_GetAndSetIsY) || c.modelIn(VlRole::FixedLanguage)) addOnce(zpl, "ZPL");
    if (c.ftn(FTNNo_Zlj_Dpl_GetAndSetIsY)) addOnce("DPL", "DPL");
    // Without a current model the list always ends up with an AUTO entry, whatever the tests above
    // left in it.
    if (c.model.isEmpty()) addOnce("AUTO", "AUTO");
}

// The bare "=" row has an empty value and an empty caption, so an unset value finds a row in
// CaptionOfValue. The way back differs: ValueOfCaption turns away an empty caption, giving an
// empty value with found at 0.
void FillProtocolAutoSupportList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    *list << QStringLiteral("=");
    add(*list, "1", c.tr("Lang_All_00010004_11"));
    add(*list, "2", c.tr("Lang_All_00010005_11"));
}

// ---------------------------------------------------------------- code pages

template <std::size_t N> static void fillFrom(QStringList& l, const std::array<const char*, N>& rows) {
    l.clear();
    l.reserve(int(N));
    for (const char* r : rows)
        l << QString::fromUtf8(r);
}

void FillCodePageList(const ValueListContext&, QStringList* list) {
    if (list) fillFrom(*list, kCodePageList);
}

// The result tells whether the list now holds pages for this model. On false it is either null or
// empty, so the caller has nothing to select from.
bool FillCountryCodePageList(const ValueListContext& c, QStringList* list) {
    if (!list) return false;
    // Models outside the exclusion list are settled by group and do not need the generation. Only
    // the excluded ones depend on it, which is why they alone can end without pages.
    if (!c.modelIn(VlRole::CountryCodePageExclusion)) {
        if (c.modelIn(VlRole::DosCodePageGroup))
            fillFrom(*list, kCountryCodePageB);
        else
            fillFrom(*list, kCountryCodePageA);
        return true;
    }
    if (c.generation == 2) {
        fillFrom(*list, kCountryCodePageC);
        return true;
    }
    if (c.generation == 1) {
        fillFrom(*list, kCountryCodePageD);
        return true;
    }
    // Generation not known yet: the previous model's pages would be wrong here.
    list->clear();
    return false;
}

// ---------------------------------------------------------------- character sets, encodings

static QString charSetCaption(const ValueListContext& c, const char* ptKey, const char* plainKey,
                              const char* editionKey) {
    // The edition key is used only together with language id 1041. In every other case the id
    // decides, with 1046 taking its own key and all others the plain one.
    if (c.editionKey == QLatin1String("Zelto_YSELIN") && c.langId == QLatin1String("1041"))
        return c.tr(editionKey);
    return c.tr(c.langId == QLatin1String("1046") ? ptKey : plainKey);
}

QString GetDoubleByteCaption(const ValueListContext& c) {
    return charSetCaption(c, "btnCharSet_DoubleByte", "DoubleByte_Encoding", "DoubleByte");
}
QString GetUtf8Caption(const ValueListContext& c) {
    return charSetCaption(c, "btnCharSet_UTF8_Encoding", "UTF8_Encoding", "Unicode");
}

// The captions come from the same two getters that callers can use on their own, so a caption
// obtained there matches a row here exactly.
void FillCharSetList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    add(*list, "0", GetDoubleByteCaption(c));
    add(*list, "1", GetUtf8Caption(c));
}

// The replacement works on a local copy of the text. If the text were "Mode {[0]}", number "2"
// would give "Mode 2", and the caller's suffix would make it "Mode 2:UTF-8".
static QString fileLoadTemplate(const ValueListContext& c, const char* number) {
    QString t = c.tr("Lang_All_00210275_51");
    return t.replace(QStringLiteral("{[0]}"), QString::fromLatin1(number));
}

// The number shown is not the value stored: value 1 is shown as number 2. The values also skip 2,
// so neither the position nor the shown number can stand in for the value.
void FillFileLoadMethodList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    static const struct {
        const char *value, *number, *suffix;
    } rows[] = {{"0", "1", ":ANSI"},  {"1", "2", ":UTF-8"},        {"3", "3", ":CP866"},
                {"4", "4", ":CP855"}, {"5", "5", ":Windows-1251"}, {"6", "6", ":Shift-JIS"}};
    for (const auto& r : rows)
        add(*list, r.value, fileLoadTemplate(c, r.number) + QLatin1String(r.suffix));
}

void FillDisplayLangList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    // Names come from their own callback rather than from tr(). If it is not set the captions are
    // empty, but the three rows and their values remain.
    auto name = [&](const char* key) { return c.langName ? c.langName(key) : QString(); };
    add(*list, "0", name("Lang_Word_EN"));
    add(*list, "7", name("Lang_Word_CN"));
    add(*list, "3", name("Lang_Word_Fy"));
}

void FillDControlCodesList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    list->clear();
    // Only the generation selects numbers here; the numeric switch and the numeric model lists
    // have no effect.
    const bool numbers = c.generation == 1;
    add(*list, numbers ? "0" : "standard", c.tr("cmbDControlCodes1"));
    add(*list, numbers ? "1" : "alternate", c.tr("cmbDControlCodes2"));
    add(*list, numbers ? "2" : "alternate-2", c.tr("cmbDControlCodes3"));
    // The optional row is always last, so the other positions do not move. Its number is 4, one
    // more than its position.
    if (c.ftn(FTNNo_DplControlCodes_ValueSome__01_custom_IsY))
        add(*list, numbers ? "4" : "custom", c.tr("cmbDControlCodes4"));
}

void FillCheckFwVerWhenRunList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "1", "Lang_All_00010004_11", "0", "Lang_All_00010005_11");
}
void FillCheckFwVerWhenSelPrtList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "1", "Lang_All_00010004_11", "0", "Lang_All_00010005_11");
}
// Here the key ending in 00010005_11 goes with value 2, as in FillProtocolAutoSupportList, while
// the two version-check lists above pair it with 0.
void FillDplModuleSwitchList(const ValueListContext& c, QStringList* list) {
    if (!list) return;
    fillPair(c, list, "0", "Lang_All_00210295_11", "1", "Lang_All_00010004_11");
    add(*list, "2", c.tr("Lang_All_00010005_11"));
}
void FillDplModuleStyleList(const ValueListContext& c, QStringList* list) {
    fillPair(c, list, "0", "Lang_All_00210295_11", "1", "Lang_All_00210352_12");
}

// ---------------------------------------------------------------- look-ups

QString LineValue(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString LineCaption(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// One item is added per row, in list order, so a combo index is also a list index. The stored row
// positions rely on this.
void FillComboFromList(QComboBox* combo, const QStringList* list) {
    if (!combo || !list) return;
    combo->clear();
    for (const QString& l : *list)
        combo->addItem(LineCaption(l));
    combo->setCurrentIndex(-1); // nothing chosen until the page selects the printer's value
}

void FillComboFromArray(QComboBox* combo, const QStringList& texts) {
    if (!combo) return;
    combo->clear();
    combo->addItems(texts);
    // Adding items to an empty combo box makes the first one current, so the selection has to be
    // taken back afterwards.
    combo->setCurrentIndex(-1);
}

// The match is exact, including case, and the first equal item is taken. When nothing matches, the
// current selection stays as it was and false is returned.
bool SelectComboText(QComboBox* combo, const QString& text) {
    if (!combo) return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// An empty value can be a real result, so callers must test found rather than the text. With equal
// captions the first row wins. The output is cleared before the search, so value and caption must
// not be the same object.
void ValueOfCaption(const QString& caption, const QStringList* list, QString& value, int& found) {
    value.clear();
    found = 0;
    if (!list || caption.isEmpty()) return;
    for (const QString& l : *list) {
        if (LineCaption(l) == caption) {
            value = LineValue(l);
            found = 1;
            return;
        }
    }
}

void CaptionOfValue(const QString& value, const QStringList* list, QString& caption, int mode, int& found) {
    caption.clear();
    found = 0;
    if (!list) return;
    // Any mode other than this constant compares exactly. When case is ignored both sides are
    // raised, so "ON" finds the row "on=Open" and returns "Open".
    const bool ignoreCase = mode == kCompareIgnoreCase;
    const QString want = ignoreCase ? value.toUpper() : value;
    for (const QString& l : *list) {
        const QString v = LineValue(l);
        if ((ignoreCase ? v.toUpper() : v) == want) {
            caption = LineCaption(l);
            found = 1;
            return;
        }
    }
}

// Gives the entry of b at the position of text in a. With words tear, peel and their captions,
// "peel" gives the second caption. No match and an empty entry look the same to the caller. The
// result is cleared first, so it must not be the object passed as text.
void LookupParallel(const QString& text, const QStringList& a, const QStringList& b, QString& result) {
    result.clear();
    const qsizetype i = a.indexOf(text);
    if (i >= 0 && i < b.size()) result = b.at(i);
}

void LookupParallelReverse(const QString& text, const QStringList& a, const QStringList& b, QString& result) {
    result.clear();
    const qsizetype i = b.indexOf(text);
    // The range test covers arrays of unequal length: a match beyond the end of the other array
    // leaves the result empty instead of reading outside it.
    if (i >= 0 && i < a.size()) result = a.at(i);
}

} // namespace ValueLists
