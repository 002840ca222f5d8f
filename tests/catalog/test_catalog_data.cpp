// Checks the catalogue data against the figures its shape is fixed by.
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

// The one shared catalogue, handed out as const so that a test cannot alter what the next one
// reads. FaultyDataIsReported leaves it alone and builds catalogues of its own from text.
const ModelCatalog& cat() {
    return ModelCatalog::instance();
}

// One row of kLists. EveryListSizeAndEqualContentGroup walks the rows for size and equality within
// a group, then in pairs for the difference between groups. A list added to the catalogue needs a
// row here, and new totals in the tests that count lists.
struct ListFigure {
    const char* id;
    // The length of what ListModels returns. The gaps around a lone comma are not models, so a
    // list whose text is "," has 0 here.
    int models;
    const char* group; // lists of one group hold the same models; "-": a content of its own
};

// Every list: its size, and the group of lists with equal contents.
// Four pairs are equal by choice (M118, M55, M44, M53) so that 75 contents hold.
const ListFigure kLists[] = {
    {"FTNNo_HLCD", 13, "-"},
    {"FTNNo_IsScreenFile", 90, "-"},
    {"FTNNo_IsRibbon", 122, "-"},
    {"FTNNo_IntelligentVar_Tab", 35, "-"},
    {"FTNNo_AdvancedSettings_0", 9, "nine"},
    {"FTNNo_btnMore_0", 0, "empty"},
    {"FTNNo_mitemDownPaperRollKey", 2, "pair2"},
    {"FTNNo_RfidTest_SupportStyle__01_IsY", 2, "-"},
    {"FTNNo_TearOff_NotVisible", 2, "pair2"},
    {"FTNNo_HeatAdj_SupportStyle__02_IsN", 169, "-"},
    {"FTNNo_Wmqyl", 176, "W176"},
    {"FTNNo_Wmqyl_Set", 176, "W176"},
    {"FTNNo_CutTimes", 175, "-"},
    {"FTNNo_tabComSet2_0", 0, "empty"},
    {"FTNNo_tabDPL_0__N", 7, "-"},
    {"FTNNo_IsRibbon_Cmb1", 2, "pair2"},
    {"FTNNo_PaperSensor_Cmb1", 2, "pair2"},
    {"FTNNo_PaperSensor_Cmb2", 0, "empty"},
    {"FTNNo_PaperSensor_Cmb3", 2, "pair1"},
    {"FTNNo_SensorSelect_Type1", 2, "pair2"},
    {"FTNNo_BlType1", 154, "-"},
    {"FTNNo_BlType2", 11, "-"},
    {"FTNNo_BlType3", 8, "-"},
    {"FTNNo_BlType4", 4, "Bl4"},
    {"FTNNo_BlType__ContainsCutter_Roll", 137, "-"},
    {"FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN", 1, "One1"},
    {"FTNNo_ZHeadClose_PaperS_1", 2, "pair2"},
    {"FTNNo_ZMediaPowerUp_PaperS_1", 2, "pair2"},
    {"FTNNo_SensorSelect_PaperS_1", 4, "-"},
    {"FTNNo_ZHeadClose_PaperS_2_continuous_1", 0, "empty"},
    {"FTNNo_ZMediaPowerUp_PaperS_2_continuous_1", 0, "empty"},
    {"FTNNo_PaperSensor_Check1", 9, "nine"},
    {"FTNNo_ZdzccdType1", 9, "nine"},
    {"FTNNo_ZdzccdfwType1", 9, "nine"},
    {"FTNNo_PaperWidth_1", 0, "empty"},
    {"FTNNo_ZHeadClose", 98, "-"},
    {"FTNNo_PaperSensor_ZHeadClose_Type1", 2, "pair2"},
    {"FTNNo_PaperSensor_ZMediaPowerUp_Type1", 2, "pair2"},
    {"FTNNo_SSensorSelect_Cmb1", 2, "pair2"},
    {"FTNNo_SensorSelect_PaperS_2_label_1", 2, "pair1"},
    {"FTNNo_cmbZMediaPowerUp2_ZHeadClose_SupportStyle__02_IsN", 2, "pair1"},
    {"FTNNo_cmbZMediaPowerUp2_ZHeadClose_SupportStyle__04_IsY", 53, "M53"},
    {"FTNNo_ZljType1", 9, "nine"},
    {"FTNNo_ZljType2", 2, "pair2"},
    {"FTNNo_ZljType_UseDefTypeIsN", 2, "pair1"},
    {"FTNNo_Zlj_Auto_GetAndSetIsY", 2, "pair1"},
    {"FTNNo_Zlj_Tspl_GetAndSetIsY", 157, "-"},
    {"FTNNo_Zlj_Epl_GetAndSetIsY", 0, "empty"},
    {"FTNNo_Zlj_Zpl_GetAndSetIsY", 2, "pair1"},
    {"FTNNo_Zlj_Dpl_GetAndSetIsY", 0, "empty"},
    {"FTNNo_ProtocolType_Auto_Support__01_IsY", 155, "-"},
    {"FTNNo_Zlj_Show2Print_UseIsN", 53, "M53"},
    {"FTNNo_SpeedType1", 0, "empty"},
    {"FTNNo_SpeedType2", 1, "-"},
    {"FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012", 1, "-"},
    {"FTNNo_SetSuccTipType1", 101, "-"},
    {"FTNNo_ReprintAfterError_SupportStyle__01_IsY", 144, "-"},
    {"FTNNo_ReprintAfterError_SupportStyle__02_IsN", 2, "pair1"},
    {"FTNNo_GetParaDpl_SupportStyle__02_IsN", 21, "-"},
    {"FTNNo_GetPara_Comm_SupportStyle__02_IsN", 2, "pair1"},
    {"FTNNo_DO_unlock_para__01_IsY", 2, "pair1"},
    {"FTNNo_DO_DO_save_param_zone__01_IsY", 11, "S11"},
    {"FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY", 2, "pair1"},
    {"FTNNo_GetSpace_SupportStyle__02_IsN", 0, "empty"},
    {"FTNNo_GetParaOfZpl_SupportStyle__02_IsN", 4, "-"},
    {"FTNNo_PortType1", 1, "T5only"},
    {"FTNNo_Port_ComType1__N", 5, "-"},
    {"FTNNo_DataBits", 167, "-"},
    {"FTNNo_FlowControl_ValuesType1", 44, "M44"},
    {"FTNNo_Port_ETHType1__N", 1, "T5only"},
    {"FTNNo_Port_WifiType1__N", 21, "-"},
    {"FTNNo_eth_Switch_1", 20, "Sw20"},
    {"FTNNo_wlan_Switch_1", 20, "Sw20"},
    {"FTNNo_eth_Switch_CmdType2", 9, "nine"},
    {"FTNNo_NetOrWifiSwitchOn__Type1", 9, "nine"},
    {"FTNNo_wlan_key_require_1", 11, "-"},
    {"FTNNo_wlan_WifiNameCode_1", 142, "-"},
    {"FTNNo_wlan_WifiNameCode_2", 72, "-"},
    {"FTNNo_WifiMacAddr_SupportStyle__02_IsN", 1, "One1"},
    {"FTNNo_eth_Switch_CmdType1", 9, "nine"},
    {"FTNNo_WifiMod_ReadOrder_Pos__01_Old_IsN", 2, "pair1"},
    {"FTNNo_Bluetooth_0_tabBT", 159, "-"},
    {"FTNNo_Bluetooth_0_Switch_1", 55, "-"},
    {"FTNNo_Bluetooth_0_Name", 167, "BT167"},
    {"FTNNo_Bluetooth_0_Pwd", 167, "BT167"},
    {"FTNNo_Bluetooth_0_Mac", 167, "BT167"},
    {"FTNNo_BtSimplePairing_SupportStyle__01_IsY", 46, "-"},
    {"FTNNo_Bluetooth_0_SimplePairing", 9, "nine"},
    {"FTNNo_Bluetooth_0_MultiConn", 9, "nine"},
    {"FTNNo_Bluetooth_0_Randomaddr", 9, "nine"},
    {"FTNNo_Bluetooth_0_Svcmask", 9, "nine"},
    {"FTNNo_Bluetooth_0_Version", 9, "nine"},
    {"FTNNo_Bluetooth_0_EnterOta", 9, "nine"},
    {"FTNNo_Bluetooth_0_ParaReset", 9, "nine"},
    {"FTNNo_Bluetooth_0_SetBTFun", 9, "nine"},
    {"FTNNo_Bluetooth_0_NameCode1", 0, "empty"},
    {"FTNNo_Bluetooth_0_NameCode2", 63, "-"},
    {"FTNNo_CutTest", 152, "-"},
    {"FTNNo_BuzzerTest", 169, "-"},
    {"FTNNo_N_PrintTestPage", 10, "N10"},
    {"FTNNo_N_BlackStudy", 10, "N10"},
    {"FTNNo_N_LabelStudy", 10, "N10"},
    {"FTNNo_Y_BlackStudy", 87, "Y87"},
    {"FTNNo_Y_LabelStudy", 87, "Y87"},
    {"FTNNo_HavePaperAutoLearn_SupportStyle__01_IsY", 87, "Y87"},
    {"FTNNo_btnDisplayLang", 22, "-"},
    {"FTNNo_Rtc_SetIsY", 84, "-"},
    {"FTNNo_PrtModel_0", 165, "-"},
    {"FTNNo_PrtModelB_0_SupportStyle__01_IsN", 2, "pair1"},
    {"FTNNo_SW_Eth_SupportStyle__01_IsN", 4, "SW4"},
    {"FTNNo_SW_Com_SupportStyle__01_IsN", 4, "SW4"},
    {"FTNNo_NoPaperAutoLearn_SupportStyle__01_IsY", 88, "-"},
    {"FTNNo_PrinterStatus", 11, "-"},
    {"FTNNo_PrtName1_PosOfSet_1", 55, "M55"},
    {"FTNNo_PrtNameType1", 55, "M55"},
    {"FTNNo_DownloadFonts_0_RE1", 11, "S11"},
    {"FTNNo_DownloadFonts_0_PrtTestTxt1", 0, "empty"},
    {"FTNNo_DownloadFonts_0_PrtTestTxt2", 118, "M118"},
    {"FTNNo_DownloadFonts_0_PrtTestTxtCi1", 118, "M118"},
    {"FTNNo_DownloadDFUType1", 11, "S11"},
    {"FTNNo_DownloadDFU_Ota", 11, "O11"},
    {"FTNNo_DownloadFontLib_0", 68, "-"},
    {"FTNNo_DownloadFontLib_0_Type1", 9, "nine"},
    {"FTNNo_DownloadFontLib_0_Type2", 59, "-"},
    {"FTNNo_DownloadFontLib_0_Filter1", 9, "nine"},
    {"FTNNo_DownloadFontLib_0_Filter2", 11, "O11"},
    {"FTNNo_DownFontLib__PacketData_Write_After_SleepTime__Time15", 2, "pair2"},
    {"FTNNo_DownloadEnvVar_0", 9, "nine"},
    {"FTNNo_Down_LcdResources_Wait01_Type01", 53, "-"},
    {"FTNNo_Down_LcdResources__AfterStage01FinishCmd__Type01", 9, "nine"},
    {"FTNNo_Down_LcdFirmware__AfterStage01FinishCmd__Type01", 9, "nine"},
    {"FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY", 39, "-"},
    {"FTNNo_Tmp_FileNameWithPPLStyle__01_IsN", 2, "pair1"},
    {"FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN", 2, "pair1"},
    {"FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN", 2, "pair1"},
    {"FTNNo_AutoTemp_Filter1", 1, "auto"},
    {"FTNNo_AutoTemp_Switch1", 1, "auto"},
    {"FTNNo_AutoTemp_FileNType1", 1, "auto"},
    {"FTNNo_AutoTemp_NoRepeat1", 1, "auto"},
    {"FTNNo_AutoTemp_DownRetOk1", 1, "auto"},
    {"FTNNo_AutoTemp_DownOkSearch1", 1, "auto"},
    {"FTNNo_AutoTemp_GetType1", 1, "auto"},
    {"FTNNo_AutoTemp_SwitchType1", 1, "auto"},
    {"FTNNo_AutoTemp_SwitchCloseType1", 1, "auto"},
    {"FTNNo_AutoTemp_CloseSwitchType1", 1, "auto"},
    {"FTNNo_AutoTemp_DelRetType1", 1, "auto"},
    {"FTNNo_do__download__lcd_resources__01__Wait01", 44, "M44"},
    {"FTNNo_Tmp_DelCur_PrtResStyle__01_IsN", 10, "-"},
    {"FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY", 2, "pair1"},
    {"FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi", 2, "pair1"},
    {"FTNNo_Tmp_AutoTmp_Find_FileNameWithPPLStyle__01_IsN", 2, "pair1"},
    {"FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN", 2, "pair1"},
    {"FTNNo_DplControlCodes_ValueSome__01_custom_IsY", 147, "dpl"},
    {"FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY", 147, "dpl"},
    {"FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY", 147, "dpl"},
    {"FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY", 147, "dpl"},
    {"FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY", 147, "dpl"},
    {"PrintSpeedModelsA", 17, "-"},
    {"PrintSpeedModelsB", 13, "-"},
    {"PrintSpeedModelsC", 1, "-"},
    {"PrintSpeedModelsD", 53, "-"},
    {"PrintSpeedModelsE", 0, "empty"},
    {"PrintSpeedModelsF", 5, "F5"},
    {"PrintSpeedModelsG", 34, "-"},
    {"PrintSpeedModelsH", 27, "-"},
    {"PrintSpeedModelsI", 61, "-"},
    {"PrintSpeedModelsJ", 0, "empty"},
    {"PrintSpeedModelsK", 39, "-"},
    {"PrintSpeedModelsL", 5, "F5"},
    {"PrintSpeedModelsM", 4, "Bl4"},
    {"PrintSpeedModelsN", 4, "Bl4"},
    {"HideTabOtherAModels", 8, "-"},
};

// Reduces a list to its membership. Order and repeated entries drop out, so ",a,b," and ",b,a,"
// compare equal, which is what "equal contents" means in these tests.
QSet<QString> modelSet(const QString& list) {
    // Held in a variable because begin() and end() must belong to the same list. Calling
    // ListModels once for each would give iterators into two separate temporaries.
    const QStringList m = ListModels(list);
    return QSet<QString>(m.begin(), m.end());
}

// The union of the names in constants and in lists, since a name may stand in just one of the two
// places. The set folds repeats, so the size is a count of distinct spellings.
QSet<QString> allModelNames() {
    QSet<QString> names;
    for (const auto& k : cat().constants())
        names << k.editionName << k.catalogueName;
    for (const auto& l : cat().lists())
        names |= modelSet(l.text);
    return names;
}

// The constants a composed list inserts, by their short names, in order.
QStringList insertedConstants(const ModelCatalog::List& l) {
    // The keys carry the '@' with which a part refers to a constant. A new constant used in a
    // composed list needs a short name here before a row in CompositionRows can name it.
    static const std::map<QString, QString> shortName = {
        {"@TypedAutoTemp", "A"}, {"@MemberT1", "T1"}, {"@MemberT2", "T2"}, {"@MemberT3", "T3"},
        {"@MemberT4", "T4"},     {"@MemberT5", "T5"}, {"@MemberT6", "T6"}, {"@MemberNoDpi", "P"}};
    QStringList out;
    // Parts without '@' are literal text and are skipped. A constant missing from the map keeps
    // its full '@' name, so it fails the comparison in CompositionRows visibly instead of
    // vanishing. A constant inserted twice is listed twice.
    for (const QString& p : l.parts)
        if (p.startsWith('@')) out << (shortName.count(p) ? shortName.at(p) : p);
    return out;
}

} // namespace

// When the data is at fault, the other tests may fail in many places as a consequence. This one
// prints the reader's own messages, so read its output first.
TEST(CatalogData, LoadsWithoutFaults) {
    ASSERT_TRUE(cat().ok()) << cat().errors().join("\n").toStdString();
}

// Counts the constants by role, then checks that a typed constant answers with the right one of
// its two names for each kind.
TEST(CatalogData, ConstantsByRole) {
    std::map<QString, int> roles;
    for (const auto& k : cat().constants())
        ++roles[k.role];
    // The five role counts below add up to this total, 4 + 20 + 20 + 30 + 7 = 81, so a constant
    // with a role not named here cannot slip in unnoticed.
    EXPECT_EQ(cat().constants().size(), 81);
    EXPECT_EQ(roles["typed"], 4);
    EXPECT_EQ(roles["aliasEdition"], 20);
    EXPECT_EQ(roles["aliasCatalogue"], 20);
    EXPECT_EQ(roles["edition"], 30);
    EXPECT_EQ(roles["member"], 7);
    // Typed constants: kind 0 the edition name, kind 1 the catalogue name.
    int differing = 0;
    for (const auto& k : cat().constants())
        if (k.role == "typed") {
            EXPECT_EQ(cat().constant(k.id, 0), k.editionName);
            EXPECT_EQ(cat().constant(k.id, 1), k.catalogueName);
            // The comparison adds 1 when the two names differ and 0 when they are the same.
            differing += k.editionName != k.catalogueName;
        }
    // Three of the four typed constants have two different names. The fourth is TypedAutoTemp,
    // whose two kinds are compared next.
    EXPECT_EQ(differing, 3);
    EXPECT_EQ(cat().constant("TypedAutoTemp", 0), cat().constant("TypedAutoTemp", 1));
    // Equality alone would also hold for two empty strings, so the name must be shown to exist.
    EXPECT_FALSE(cat().constant("TypedAutoTemp", 1).isEmpty());
}

// Guards the spelling of the names across constants and lists together. A model mistyped in one
// list usually adds a new spelling, which would make the count 223.
TEST(CatalogData, DistinctModelNamesAndTheirForm) {
    const QSet<QString> names = allModelNames();
    EXPECT_EQ(names.size(), 222);
    // At least one character is required, so an empty constant name fails. Comma, tab, '@' and '%'
    // are left out: they separate entries or fields, or mark references in the data. The hyphen
    // stands last in the brackets to be taken literally.
    static const QRegularExpression form("^[A-Za-z0-9 _()-]+$");
    for (const QString& n : names) {
        EXPECT_TRUE(form.match(n).hasMatch()) << n.toStdString();
        // The form allows blanks inside a name, so blanks at its ends need this check of their
        // own.
        EXPECT_EQ(n, n.trimmed()) << n.toStdString();
    }
}

// Six constants carry a 32-digit upper-case hexadecimal tag, in front of the name or behind it in
// brackets. The test fixes which form each one has, and how widely its plain name is used.
TEST(CatalogData, TaggedNames) {
    // In both patterns the first capture is the plain name, which lets plainOf read captured(1)
    // whichever one matched. In the second pattern the tag is capture 2.
    static const QRegularExpression first("^[0-9A-F]{32}_(.+)$");
    static const QRegularExpression second("^(.+)\\(([0-9A-F]{32})\\)$");
    QStringList tagged;
    // The ids count from 1 and the list from 0, so MemberT1 is tagged[0]. Indexes 0 to 3 are T1 to
    // T4 with the tag in front, 4 and 5 are T5 and T6 with the tag behind.
    for (int i = 1; i <= 6; ++i)
        tagged << cat().constant(QString("MemberT%1").arg(i));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(first.match(tagged[i]).hasMatch()) << tagged[i].toStdString();
    for (int i = 4; i < 6; ++i)
        EXPECT_TRUE(second.match(tagged[i]).hasMatch()) << tagged[i].toStdString();
    int taggedNames = 0;
    // The two matches are joined with || so that a name adds at most 1.
    for (const QString& n : allModelNames())
        taggedNames += first.match(n).hasMatch() || second.match(n).hasMatch();
    // No tagged name may exist beyond the six constants, neither in a list nor under another
    // constant with a different text.
    EXPECT_EQ(taggedNames, 6);
    // Two ids hold this same text. Changing one without the other fails here.
    EXPECT_EQ(cat().constant("EdT3Tagged"), tagged[2]);

    // Takes the number in the constant's id, 1 to 6, not the index into tagged. The border at 4 is
    // where the form of the tag changes.
    auto plainOf = [&](int i) {
        auto m = i <= 4 ? first.match(tagged[i - 1]) : second.match(tagged[i - 1]);
        return m.captured(1);
    };
    // Counts lists, not entries: a list that names the model twice still adds 1.
    auto listsHolding = [](const QString& model) {
        int n = 0;
        for (const auto& l : cat().lists())
            n += ModelInList(model, l.text);
        return n;
    };
    // T1, T3..T6: offered under the plain name (an edition constant) that stands in at most one list.
    QSet<QString> editionNames;
    for (const auto& k : cat().constants())
        if (k.role == "edition") editionNames << k.editionName;
    // 2 is missing on purpose, as its plain name follows the opposite rule, checked after the
    // loop.
    for (int i : {1, 3, 4, 5, 6}) {
        EXPECT_TRUE(editionNames.contains(plainOf(i))) << i;
        EXPECT_LE(listsHolding(plainOf(i)), 1) << i;
    }
    // T2 tags a variant of a widely listed model.
    EXPECT_GE(listsHolding(plainOf(2)), 40);
}

// Checks the pairs of edition name and catalogue name: their number, the place of the typed ones,
// and which edition class offers each edition name.
TEST(CatalogData, AliasTable) {
    const auto& alias = cat().aliasTable();
    // An ASSERT, because alias[0] to alias[2] are read below and must exist.
    ASSERT_EQ(alias.size(), 23);
    QSet<QString> editions, catalogues;
    for (const auto& [e, c] : alias) {
        editions << e;
        catalogues << c;
    }
    // As many distinct edition names as pairs, so an edition name leads to one catalogue name
    // only. The reverse does not hold: 23 edition names share 10 catalogue names.
    EXPECT_EQ(editions.size(), 23);
    EXPECT_EQ(catalogues.size(), 10);
    // The first three entries are the typed constants.
    for (int i = 0; i < 3; ++i) {
        // The position counts: TypedAlias1 must be entry 0, TypedAlias2 entry 1 and TypedAlias3
        // entry 2, with kind 0 on the left and kind 1 on the right.
        EXPECT_EQ(alias[i].first, cat().constant(QString("TypedAlias%1").arg(i + 1), 0));
        EXPECT_EQ(alias[i].second, cat().constant(QString("TypedAlias%1").arg(i + 1), 1));
    }
    // Offered: 15 by TZeltoFalkor, one by TZeltoZelto, seven by no edition.
    auto offered = [&](const QString& cls) {
        QSet<QString> s;
        for (const QString& m : cat().editionModels(cls, "own").split(','))
            s << m;
        return s;
    };
    const QSet<QString> falkor = offered("TZeltoFalkor"), zelto = offered("TZeltoZelto");
    int byFalkor = 0, byZelto = 0, byNone = 0;
    for (const QString& e : editions) {
        byFalkor += falkor.contains(e);
        byZelto += zelto.contains(e);
        byNone += !falkor.contains(e) && !zelto.contains(e);
    }
    // 15 + 1 + 7 gives the full 23, so no edition name is offered by both classes; one that was
    // would be counted twice and push the sum above 23.
    EXPECT_EQ(byFalkor, 15);
    EXPECT_EQ(byZelto, 1);
    EXPECT_EQ(byNone, 7);
}

// Totals over all lists. They catch a list that was added, lost or turned from literal to
// composed, even where its models stay the same.
TEST(CatalogData, ListCountsAndForms) {
    const auto& lists = cat().lists();
    ASSERT_EQ(lists.size(), 172);
    int keyed = 0, composed = 0, empty = 0, withEmptyEntry = 0;
    QSet<QSet<QString>> contents;
    for (const auto& l : lists) {
        keyed += l.id.startsWith("FTNNo_");
        composed += l.composed;
        // A list without models is a single comma, which serves as both the opening and the
        // closing frame. It therefore passes the frame check below and holds no ",,".
        empty += l.text == ",";
        withEmptyEntry += l.text.contains(",,");
        // A set of sets: lists with the same models fall together whatever their order or repeats.
        contents.insert(modelSet(l.text));
        EXPECT_TRUE(l.text.startsWith(',') && l.text.endsWith(',')) << l.id.toStdString();
        // The split also yields empty strings, at the frame and between double commas. They equal
        // their trimmed form, so only a blank beside a comma fails.
        for (const QString& e : l.text.split(','))
            EXPECT_EQ(e, e.trimmed()) << l.id.toStdString();
    }
    // The other 15 are the lists PrintSpeedModelsA to PrintSpeedModelsN, 14 of them, and
    // HideTabOtherAModels.
    EXPECT_EQ(keyed, 157);
    EXPECT_EQ(composed, 40);
    EXPECT_EQ(int(lists.size()) - composed, 132);
    EXPECT_EQ(empty, 14);
    // Double commas, as in ",a,,b,", are kept as part of the data, and tidying them away fails
    // here. With the 14 empty lists set aside, 16 lists have models and no empty entry.
    EXPECT_EQ(withEmptyEntry, 142);
    // In kLists these are 22 named groups and 53 lists marked "-": 22 + 53 = 75.
    EXPECT_EQ(contents.size(), 75);
    // Every key of the feature table has its list, named after it.
    EXPECT_EQ(FtnKeys().size(), 157);
    for (const QString& k : FtnKeys())
        EXPECT_TRUE(cat().hasList(k)) << k.toStdString();
}

// Compares the catalogue with kLists row by row, then checks the sizes of the larger groups and
// that different groups have different contents.
TEST(CatalogData, EveryListSizeAndEqualContentGroup) {
    std::map<QString, QSet<QString>> groupContent;
    std::map<QString, QStringList> groupLists;
    QSet<QString> seen;
    for (const ListFigure& f : kLists) {
        const QString id = QString::fromLatin1(f.id);
        seen << id;
        // Stops the test at an unknown id, since the size and group checks for that row would have
        // nothing to work on.
        ASSERT_TRUE(cat().hasList(id)) << f.id;
        const QString text = cat().list(id);
        EXPECT_EQ(int(ListModels(text).size()), f.models) << f.id;
        const QString group = QString::fromLatin1(f.group);
        if (group != "-") {
            groupLists[group] << id;
            // The first list of a group in table order becomes the reference for the rest. If that
            // one is wrong, the failures are reported on the other members.
            if (!groupContent.count(group)) groupContent[group] = modelSet(text);
            EXPECT_EQ(modelSet(text), groupContent[group]) << f.id << " differs from its group " << f.group;
        }
    }
    // Each id was found in the catalogue, which has 172 lists, so 172 different ids leave no list
    // without a row.
    EXPECT_EQ(seen.size(), 172);
    // The named groups of the feature table (the nine-model group has 21 keys).
    EXPECT_EQ(groupLists["nine"].size(), 21);
    // pair1 and pair2 both have two models per list but not the same two, so the size alone could
    // not tell them apart.
    EXPECT_EQ(groupLists["pair1"].size(), 19);
    EXPECT_EQ(groupLists["pair2"].size(), 12);
    EXPECT_EQ(groupLists["empty"].size(), 14); // 12 keys and PrintSpeedModelsE, J
    EXPECT_EQ(groupLists["auto"].size(), 11);
    EXPECT_EQ(groupLists["dpl"].size(), 5);
    // Lists of different groups differ.
    for (const ListFigure& a : kLists)
        for (const ListFigure& b : kLists)
            if (QString(a.group) != "-" && QString(a.group) != QString(b.group) &&
                QString(a.id) < QString(b.id)) {
                // The order of the ids keeps a list from meeting itself and a pair from being
                // compared twice. A list marked "-" appears here only as the second of a pair; the
                // count of 75 contents covers the lists as a whole.
                EXPECT_NE(modelSet(cat().list(a.id)), modelSet(cat().list(b.id))) << a.id << " " << b.id;
            }
}

// Fixes which constants each composed list draws in. A wrong constant could leave the size of a
// list unchanged, so the sizes in kLists do not replace this table.
TEST(CatalogData, CompositionRows) {
    const QStringList allT = {"A", "T1", "T2", "T3", "T4", "T5", "T6"};
    const std::map<QString, QStringList> rows = {{"FTNNo_BlType1", allT},
                                                 {"FTNNo_Wmqyl", allT},
                                                 {"FTNNo_Wmqyl_Set", allT},
                                                 {"FTNNo_DataBits", allT},
                                                 {"FTNNo_Bluetooth_0_tabBT", allT},
                                                 {"FTNNo_Bluetooth_0_Name", allT},
                                                 {"FTNNo_Bluetooth_0_Pwd", allT},
                                                 {"FTNNo_Bluetooth_0_Mac", allT},
                                                 {"FTNNo_CutTimes", allT},
                                                 {"FTNNo_CutTest", allT},
                                                 {"FTNNo_BuzzerTest", allT},
                                                 {"FTNNo_PrtModel_0", allT},
                                                 {"FTNNo_IsRibbon", {"A", "T1", "T2", "T3", "T5", "T6"}},
                                                 {"FTNNo_ZHeadClose", {"A", "T1", "T2", "T3", "T6"}},
                                                 {"PrintSpeedModelsD", {"A", "T1", "T3", "T6", "T1"}},
                                                 {"FTNNo_Bluetooth_0_NameCode2", {"A", "T1", "T2"}},
                                                 {"FTNNo_wlan_WifiNameCode_2", {"A", "T1", "T2"}},
                                                 {"FTNNo_IsScreenFile", {"A", "T2"}},
                                                 {"PrintSpeedModelsI", {"A"}},
                                                 {"FTNNo_AutoTemp_Filter1", {"A"}},
                                                 {"FTNNo_AutoTemp_Switch1", {"A"}},
                                                 {"FTNNo_AutoTemp_FileNType1", {"A"}},
                                                 {"FTNNo_AutoTemp_NoRepeat1", {"A"}},
                                                 {"FTNNo_AutoTemp_DownRetOk1", {"A"}},
                                                 {"FTNNo_AutoTemp_DownOkSearch1", {"A"}},
                                                 {"FTNNo_AutoTemp_GetType1", {"A"}},
                                                 {"FTNNo_AutoTemp_SwitchType1", {"A"}},
                                                 {"FTNNo_AutoTemp_SwitchCloseType1", {"A"}},
                                                 {"FTNNo_AutoTemp_CloseSwitchType1", {"A"}},
                                                 {"FTNNo_AutoTemp_DelRetType1", {"A"}},
                                                 {"FTNNo_SetSuccTipType1", {"T1", "T2", "T3", "T4"}},
                                                 {"FTNNo_HLCD", {"T1", "T4", "T5", "T6"}},
                                                 {"PrintSpeedModelsA", {"T2", "T5"}},
                                                 {"FTNNo_SpeedType2", {"T4"}},
                                                 {"FTNNo_PortType1", {"T5"}},
                                                 {"FTNNo_Port_ETHType1__N", {"T5"}},
                                                 {"FTNNo_Port_ComType1__N", {"T5"}},
                                                 {"FTNNo_Port_WifiType1__N", {"T5"}},
                                                 {"FTNNo_ProtocolType_Auto_Support__01_IsY", {"T6"}},
                                                 {"FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012", {"P"}}};
    // A key written twice would be dropped silently by the map and show up as 39.
    EXPECT_EQ(rows.size(), 40u);
    int withA = 0;
    for (const auto& l : cat().lists()) {
        if (!l.composed) continue;
        // Stops at a composed list without a row, as rows.at would throw for it. With 40 composed
        // lists and 40 rows, no row is left unused either.
        ASSERT_TRUE(rows.count(l.id)) << l.id.toStdString();
        QStringList got = insertedConstants(l), want = rows.at(l.id);
        // This list is compared in its exact order, where T1 stands second and again last. For the
        // others the order is free, but sorting keeps repeats, so an extra insertion still fails.
        if (l.id != "PrintSpeedModelsD") {
            got.sort();
            want.sort();
        }
        EXPECT_EQ(got, want) << l.id.toStdString();
        withA += got.contains("A");
    }
    // The 11 FTNNo_AutoTemp_ lists, and 19 more: the 12 rows with allT and 7 others that name A,
    // from FTNNo_IsRibbon to PrintSpeedModelsI. The remaining 10 composed lists do without it.
    EXPECT_EQ(withA, 11 + 19);
    // Single-constant lists are ",name,".
    EXPECT_EQ(cat().list("FTNNo_SpeedType2"), "," + cat().constant("MemberT4") + ",");
    EXPECT_EQ(cat().list("FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012"),
              "," + cat().constant("MemberNoDpi") + ",");
    // The no-resolution speed model is also an edition model constant.
    bool sameAsEdition = false;
    for (const auto& k : cat().constants())
        sameAsEdition |= k.role == "edition" && k.editionName == cat().constant("MemberNoDpi");
    EXPECT_TRUE(sameAsEdition);
    // The automatic-template model is in no literal list.
    for (const auto& l : cat().lists())
        if (!l.composed) {
            // Such a list would go on naming the old model if the constant were changed. Kind 1 is
            // as good as kind 0 here, since ConstantsByRole holds the two equal.
            EXPECT_FALSE(ModelInList(cat().constant("TypedAutoTemp", 1), l.text)) << l.id.toStdString();
        }
}

// Ties the names used outside the main lists to the catalogue, so that renaming a model in one
// place only is noticed.
TEST(CatalogData, ModelsOfOtherParts) {
    const QSet<QString> names = allModelNames();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(names.contains(TestTemplateModel(n))) << n;
    // Past the last number the answer is an empty string, not a repeat of an earlier model.
    EXPECT_TRUE(TestTemplateModel(4).isEmpty());
    // Operation-local lists hold catalogue names only, framed by commas.
    EXPECT_GE(cat().localRoles().size(), 50);
    for (const QString& role : cat().localRoles())
        for (const QString& m : ListModels(LocalModelList(role)))
            EXPECT_TRUE(names.contains(m)) << role.toStdString() << ": " << m.toStdString();
    EXPECT_EQ(int(ListModels(LocalModelList("NoZplRead")).size()), 20);
    // ReducedSettings must stay a subset of NoZplRead: a model added to the first has to be added
    // to the second, which also changes the 20 above.
    for (const QString& m : ListModels(LocalModelList("ReducedSettings")))
        EXPECT_TRUE(ModelInList(m, LocalModelList("NoZplRead")));
    EXPECT_EQ(int(ListModels(LocalModelList("BluetoothOffer")).size()), 19);
    // An unknown role gives an empty text, so a mistyped role acts like a list without models
    // instead of raising an error.
    EXPECT_TRUE(LocalModelList("NoSuchRole").isEmpty());
}

TEST(CatalogData, FaultyDataIsReported) {
    // A broken data file is caught when it is read, not at the first lookup.
    struct Case {
        // Fields are separated by tabs and records by line ends. Each text breaks one rule: in the
        // fifth, K stands for "m", so the parts @K and "," join to "m,", which lacks the opening
        // comma.
        const char* text;
        // A fragment of the expected message, so the reader may reword or extend the rest.
        // Changing these words in the reader means changing them here.
        const char* fault;
    } cases[] = {
        {"", "no catalogue data"},
        {"list\tX\t,a,\nlist\tX\t,b,\n", "list defined twice"},
        {"list\tX\ta,b\n", "not framed"},
        {"compose\tX\t,a,\t@Nope\t,\n", "unknown constant"},
        {"const\tK\tmember\tm\ncompose\tX\t@K\t,\n", "not between commas"},
        {"bogus line\n", "unreadable"},
        {"edition\tTX\town\t%Missing\n", "unknown list"},
    };
    for (const Case& c : cases) {
        // A separate catalogue for each case, so faults do not carry over from one case to the
        // next or into the shared instance.
        ModelCatalog m = ModelCatalog::fromText(QString::fromLatin1(c.text));
        EXPECT_FALSE(m.ok()) << c.text;
        // The messages are joined first because one broken text may lead to several, and the
        // expected one need not come first.
        EXPECT_TRUE(m.errors().join(' ').contains(QLatin1String(c.fault)))
            << m.errors().join(' ').toStdString();
    }
}
