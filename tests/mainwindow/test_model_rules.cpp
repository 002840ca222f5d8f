// The model-dependent control rules as a pure function of the model's facts.
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "mainwindow/ModelControlRules.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A model with chosen features and list memberships; everything else absent.
struct FactsBuilder {
    // build() turns this set into the has() answer, so a key that was not added reads as a feature
    // the model lacks.
    QSet<QString> features;
    QHash<QString, QString> lists; // role -> list text
    // Tests write plain fields such as generation or oemCo here directly; the three function
    // members has, list and text are filled in by build().
    ModelFacts f;

    // The defaults describe a generation 2 model in no list and with no feature, so a test states
    // just what differs from that. Display name and model name start out equal.
    FactsBuilder() {
        f.model = "M1";
        f.displayName = "M1";
        f.generation = 2;
        f.langId = "1033";
        f.fontIdTexts = {"RAM", "Flash"}; // as the window gives them
    }
    FactsBuilder& feature(const char* key) {
        features << QString::fromLatin1(key);
        return *this;
    }
    FactsBuilder& inList(const char* role, const QString& name = QString()) {
        // The name is set between commas so that entries stay delimited when one role receives
        // several: M1 and then X give ",M1,,X,". Without a name the entry is f.model as it stands
        // at this call, so a test that changes the model has to do so first.
        lists[QString::fromLatin1(role)] += "," + (name.isEmpty() ? f.model : name) + ",";
        return *this;
    }
    // Gives a snapshot: features or memberships added to the builder afterwards do not reach facts
    // already built. A test that changes the builder halfway therefore has to call build() again.
    ModelFacts build() const {
        ModelFacts out = f;
        // Local copies are captured by value below. Capturing the members would capture the
        // builder's this pointer and leave the facts dependent on the builder's lifetime.
        const QSet<QString> feats = features;
        const QHash<QString, QString> l = lists;
        out.has = [feats](const QString& k) { return feats.contains(k); };
        // A role that was not added yields an empty text, which stands for a list with no models.
        out.list = [l](const QString& r) { return l.value(r); };
        // Texts come back as their own key in angle brackets, so an expected caption such as
        // "<rdoMM>(-60~60) " shows which language key the rule asked for, without loading a
        // language.
        out.text = [](const QString& k) { return "<" + k + ">"; };
        return out;
    }
};

// The state a control ends up in after all changes: -1 untouched.
int FinalVisible(const ControlChanges& changes, const char* name) {
    // Several rules may change the same control; the last change is what counts, since it is the
    // one left standing once the changes are applied in order.
    const ControlChange* c = LastChange(changes, QString::fromLatin1(name), ControlChange::Visible);
    // The three results stay distinct: -1 when no rule spoke of the control, 0 when it was hidden,
    // 1 when it was shown.
    return c ? int(c->flag) : -1;
}
int FinalEnabled(const ControlChanges& changes, const char* name) {
    const ControlChange* c = LastChange(changes, QString::fromLatin1(name), ControlChange::Enabled);
    return c ? int(c->flag) : -1;
}
QString FinalCaption(const ControlChanges& changes, const char* name) {
    const ControlChange* c = LastChange(changes, QString::fromLatin1(name), ControlChange::Caption);
    // The placeholder separates a caption that no rule touched from one that a rule set to an
    // empty text.
    return c ? c->text : QStringLiteral("(unchanged)");
}

} // namespace

// Two independent causes hide the serial tab, the list membership and the port feature. The other
// two port features hide just their own tab, which is why each row checks the three tabs together.
TEST(ModelControlRules, CommunicationTabsFollowPortFeaturesAndSerialLessList) {
    struct Case {
        const char* feature; // nullptr: none
        bool serialLess;
        int rs232, net, wifi;
    } cases[] = {
        {nullptr, false, 1, 1, 1},
        {nullptr, true, 0, 1, 1},
        {FTNNo_Port_ComType1__N, false, 0, 1, 1},
        {FTNNo_Port_ETHType1__N, false, 1, 0, 1},
        {FTNNo_Port_WifiType1__N, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        FactsBuilder b;
        // A row without a feature leaves the set empty instead of adding a null key.
        if (c.feature) b.feature(c.feature);
        if (c.serialLess) b.inList(McRole::SerialLess);
        const ControlChanges ch = AllModelControlRules(b.build());
        SCOPED_TRACE(c.feature ? c.feature : "no feature");
        EXPECT_EQ(FinalVisible(ch, "tabRS232"), c.rs232);
        EXPECT_EQ(FinalVisible(ch, "tabNet"), c.net);
        EXPECT_EQ(FinalVisible(ch, "tabWifi"), c.wifi);
    }
}

// Below generation 2 the fields are hidden even for a model in neither list; at generation 2
// membership in one of the two lists is enough to hide them. The labels and their inputs must
// change together, so the six are checked with one expected value.
TEST(ModelControlRules, WidthFieldsHiddenUnderGenerationOneAndForNoWidthModels) {
    const char* fields[] = {"lblZPrintWidth", "txtZPrintWidth", "lblmm5",
                            "lblDLabelWidth", "txtDLabelWidth", "lblmm2"};
    struct Case {
        int generation;
        const char* noWidthRole;
        int visible;
    } cases[] = {
        {0, nullptr, 0}, {1, nullptr, 0}, {2, nullptr, 1}, {2, McRole::NoWidth1, 0}, {2, McRole::NoWidth2, 0},
    };
    for (const Case& c : cases) {
        FactsBuilder b;
        b.f.generation = c.generation;
        if (c.noWidthRole) b.inList(c.noWidthRole);
        const ControlChanges ch = AllModelControlRules(b.build());
        for (const char* field : fields)
            EXPECT_EQ(FinalVisible(ch, field), c.visible) << field << " gen " << c.generation;
    }
}

// Runs the 12 combinations of feature, list and generation. The feature or the list alone is
// enough to enable the control, and the generation makes no difference: feature off, list on and
// generation 0 still give enabled 1.
TEST(ModelControlRules, BuzzerVolumeIsNeverHiddenOnlyDisabled) {
    for (bool feature : {false, true})
        for (bool extra : {false, true})
            for (int gen : {0, 1, 2}) {
                FactsBuilder b;
                b.f.generation = gen;
                if (feature) b.feature(FTNNo_Wmqyl_Set);
                if (extra) b.inList(McRole::ExtraFeature);
                const ControlChanges ch = AllModelControlRules(b.build());
                // -1 is stricter than "not hidden": it demands that no rule issues a visibility
                // change for this control, not even one that shows it.
                EXPECT_EQ(FinalVisible(ch, "cmbBuzzerVolume"), -1);
                EXPECT_EQ(FinalEnabled(ch, "cmbBuzzerVolume"), int(feature || extra));
            }
}

// Two rules write the visibility of the stop bits, so the outcome depends on their order. With
// second true and dataBits false, rule 13 shows the box and the full run hides it again.
TEST(ModelControlRules, SerialFieldsAndStopBitsFollowDataBitsWhateverTheSecondList) {
    const char* fields[] = {"cbbDataBits",    "lblDataBits",    "cbbParity",   "lblParity",
                            "cmbFlowControl", "lblFlowControl", "cbbStopBits", "Label16"};
    for (bool second : {false, true})
        for (bool dataBits : {false, true}) {
            FactsBuilder b;
            b.f.secondListModel = second;
            if (dataBits) b.feature(FTNNo_DataBits);
            // One set of facts serves both calls, so the differing results come from the range of
            // rules alone.
            const ModelFacts f = b.build();
            // Rule 13 alone follows the second list ...
            EXPECT_EQ(FinalVisible(ModelControlRules(f, 13, 13), "cbbStopBits"), int(second));
            // ... but after rule 22 the data-bits feature decides.
            const ControlChanges ch = AllModelControlRules(f);
            for (const char* field : fields)
                EXPECT_EQ(FinalVisible(ch, field), int(dataBits)) << field;
        }
}

// Membership of the second model list hides both tabs at once. The two tab lists act on their own
// tab alone, and the feature set in the last row takes away the DPL tab while ZPL stays.
TEST(ModelControlRules, ZplAndDplTabs) {
    struct Case {
        bool second, noZpl, noDpl, dplFeatureN;
        int zpl, dpl;
    } cases[] = {
        {false, false, false, false, 1, 1}, {true, false, false, false, 0, 0},
        {false, true, false, false, 0, 1},  {false, false, true, false, 1, 0},
        {false, false, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        FactsBuilder b;
        b.f.secondListModel = c.second;
        if (c.noZpl) b.inList(McRole::NoZplTab);
        if (c.noDpl) b.inList(McRole::NoDplTab);
        if (c.dplFeatureN) b.feature(FTNNo_GetParaDpl_SupportStyle__02_IsN);
        const ControlChanges ch = AllModelControlRules(b.build());
        EXPECT_EQ(FinalVisible(ch, "tabZPL"), c.zpl);
        EXPECT_EQ(FinalVisible(ch, "tabDPL"), c.dpl);
    }
}

// The rows follow a choice among lists, edition, language and generation. The wide list gives
// -400~400 at generation 1 but -120~120 at generation 2. The named edition words the same 120
// range differently for 1049 and 1033, and for 2052 leaves the caption untouched. Without a list
// or an edition the text is the 120 range with the dot unit.
TEST(ModelControlRules, DotOffsetRangeText) {
    struct Case {
        int gen;
        const char* role;
        const char* oem;
        const char* lang;
        const char* expected;
    } cases[] = {
        {1, McRole::WideOffset, "", "1033", "<lblDotUnit>(-400~400) "},
        {2, McRole::WideOffset, "", "1033", "<lblDotUnit>(-120~120) "},
        {2, nullptr, "Zelto_XARVO", "1049", "-120 <lbl_to> 120 <lblDotUnit>"},
        {2, nullptr, "Zelto_XARVO", "1033", "<lblDotUnit>-120 ~ +120 "},
        {2, nullptr, "Zelto_XARVO", "2052", "(unchanged)"},
        {2, McRole::MillimetreOffset, "", "2052", "<rdoMM>(-60~60) "},
        {2, McRole::LongOffset, "", "2052", "<lblDotUnit>(-80~500) "},
        {2, nullptr, "", "2052", "<lblDotUnit>(-120~120) "},
    };
    for (const Case& c : cases) {
        FactsBuilder b;
        b.f.generation = c.gen;
        b.f.oemCo = c.oem;
        b.f.langId = c.lang;
        if (c.role) b.inList(c.role);
        // Rule 12 runs alone, so no later rule can replace the caption. The trailing space in most
        // of the expected texts is part of the comparison.
        EXPECT_EQ(FinalCaption(ModelControlRules(b.build(), 12, 12), "Label1"), QString::fromUtf8(c.expected))
            << c.oem << " " << c.lang;
    }
}

// Factory mode acts in opposite ways here. On a blue toolbar model it brings back the serial
// number tab and the font library button, while the More button stays hidden; on other models it
// brings the More button and leaves that tab hidden. The font library button also needs its
// feature, as the last row shows.
TEST(ModelControlRules, BlueToolbarModelAndFactoryMode) {
    struct Case {
        bool blue, factory, fontLib;
        int tabSN, fontLibButton, more;
    } cases[] = {
        {true, false, true, 0, 0, 0},  {true, true, true, 1, 1, 0},   {false, true, true, 0, 1, 1},
        {false, false, true, 0, 1, 0}, {false, true, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        FactsBuilder b;
        b.f.factory = c.factory;
        if (c.blue) b.inList(McRole::BlueToolbarModel);
        if (c.fontLib) b.feature(FTNNo_DownloadFontLib_0);
        // Without these items the More button would be hidden in factory mode outside debug mode,
        // and the third and fifth rows could not expect 1.
        b.feature(FTNNo_mitemDownPaperRollKey); // the factory menu has its items
        const ControlChanges ch = AllModelControlRules(b.build());
        EXPECT_EQ(FinalVisible(ch, "TabSN"), c.tabSN);
        EXPECT_EQ(FinalVisible(ch, "btnT_DownFontLib"), c.fontLibButton);
        // The frame has to follow its button, or an empty frame would remain on the page.
        EXPECT_EQ(FinalVisible(ch, "fontLibFrame"), c.fontLibButton);
        EXPECT_EQ(FinalVisible(ch, "btnMore"), c.more);
        // Depends on the blue list alone; factory mode and the font library feature have no
        // influence on it.
        EXPECT_EQ(FinalVisible(ch, "Button41"), int(!c.blue)) << "group buttons follow Button22";
    }
}

// In factory mode the button needs either debug mode or the key downloads. Outside it, it needs
// the More feature and debug mode together. The factory sub-menu needs factory mode and the key
// downloads, so factory with debug but without keys gives the button without the sub-menu.
TEST(ModelControlRules, MoreButtonAndFactoryMenuOnlyWhereTheyOfferAnItem) {
    struct Case {
        bool factory, debug, keys, moreFeature;
        int more, factoryMenu;
    } cases[] = {
        // factory mode: the key downloads are the menu's only items outside debug mode
        {true, false, true, false, 1, 1},
        {true, false, false, false, 0, 0},
        {true, true, false, false, 1, 0},
        // outside factory mode: the feature offers the button, debug mode the items
        {false, false, true, true, 0, 0},
        {false, true, false, true, 1, 0},
        {false, true, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "factory " << c.factory << " debug " << c.debug << " keys "
                                          << c.keys << " feature " << c.moreFeature);
        FactsBuilder b;
        b.f.factory = c.factory;
        b.f.debug = c.debug;
        if (c.keys) b.feature(FTNNo_mitemDownPaperRollKey);
        if (c.moreFeature) b.feature(FTNNo_btnMore_0);
        const ControlChanges ch = AllModelControlRules(b.build());
        EXPECT_EQ(FinalVisible(ch, "btnMore"), c.more);
        EXPECT_EQ(FinalVisible(ch, "mitemFactory"), c.factoryMenu);
        // The item's own state follows the feature even where the menu above it is hidden: in the
        // fourth row the item is 1 while both the button and the factory menu are 0.
        EXPECT_EQ(FinalVisible(ch, "mitemDownPaperRollKey"), int(c.keys));
    }
}

// Goes through both states with one builder. Without the feature the combo box is hidden, disabled
// and put on index 0, so that no earlier choice remains in it.
TEST(ModelControlRules, SimplePairingWithoutFeatureIsDisabledAtFirstItem) {
    FactsBuilder b;
    ControlChanges ch = AllModelControlRules(b.build());
    EXPECT_EQ(FinalVisible(ch, "cmbBtSimplePairing"), 0);
    EXPECT_EQ(FinalEnabled(ch, "cmbBtSimplePairing"), 0);
    const ControlChange* sel = LastChange(ch, "cmbBtSimplePairing", ControlChange::Select);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->number, 0);
    EXPECT_EQ(FinalCaption(ch, "txtSupport_BtSimplePairing"), "<cmbAction3>");

    b.f.debug = true;
    // The builder is extended here, so the facts are built again below; the earlier ones would not
    // see the feature.
    b.feature(FTNNo_BtSimplePairing_SupportStyle__01_IsY);
    ch = AllModelControlRules(b.build());
    EXPECT_EQ(FinalVisible(ch, "txtSupport_BtSimplePairing"), 1);
    EXPECT_EQ(FinalEnabled(ch, "cmbBtSimplePairing"), 1);
    // With the feature no selection is issued at all, which leaves the choice to whatever else
    // fills the box.
    EXPECT_EQ(LastChange(ch, "cmbBtSimplePairing", ControlChange::Select), nullptr);
}

// The first half expects the font items unchanged from the facts. The second sets both the feature
// and generation 2, and "RAM" drops out of the list.
TEST(ModelControlRules, FontIdItemsAndBluetoothMultiConnectionList) {
    FactsBuilder b;
    b.f.generation = 1;
    b.inList(McRole::MultiConnection);
    ControlChanges ch = AllModelControlRules(b.build());
    EXPECT_EQ(LastChange(ch, "cmbFontID", ControlChange::Items)->items, (QStringList{"RAM", "Flash"}));
    const ControlChange* list = LastChange(ch, McCall::BluetoothMultiConnectionList, ControlChange::Call);
    ASSERT_NE(list, nullptr);
    // The entries are pairs of a stored value and a shown text, joined by an equals sign; the
    // bracketed part is the language key used for the text.
    EXPECT_EQ(list->items, (QStringList{"disable=<FormRTC_btnClose>", "enable=<Lang_Word_Open>"}));

    b.feature(FTNNo_DownloadFonts_0_RE1);
    b.f.generation = 2;
    ch = AllModelControlRules(b.build());
    EXPECT_EQ(LastChange(ch, "cmbFontID", ControlChange::Items)->items, QStringList{"Flash"});
    // The model is still in the multi connection list, since the builder keeps its memberships.
    // The call is gone because of the feature and generation set in between, and the general
    // filling call is expected in this state.
    EXPECT_EQ(LastChange(ch, McCall::BluetoothMultiConnectionList, ControlChange::Call), nullptr);
    EXPECT_NE(LastChange(ch, McCall::FillPairingAndMileageCombos, ControlChange::Call), nullptr);
}

// About and Help are visible for the first edition alone. A -1 in the gpbCI and image columns
// means that rules 63 to 66 leave that control's visibility alone; in the geometry columns it is
// the value the change itself carries, as in the rows that give just a width of 210.
TEST(ModelControlRules, AboutPanelByEdition) {
    struct Case {
        const char* oem;
        int about, gpbCI, image;
        int left, top, width, height;
    } cases[] = {
        {"Zelto_Zelto", 1, -1, -1, -1, -1, 210, -1},  {"Zelto_SORVIK", 0, -1, -1, -1, -1, 361, 260},
        {"Zelto_QUESSOR", 0, -1, -1, 0, 0, 403, 376}, {"Zelto_ORVANES", 0, -1, -1, 30, 10, 340, 130},
        {"Zelto_GORSEL", 0, 0, -1, -1, -1, 210, -1},  {"Zelto_ISKARA", 0, 0, 0, -1, -1, 210, -1},
        {"Zelto_AMBREL", 0, -1, -1, 20, 40, 360, 70},
    };
    for (const Case& c : cases) {
        FactsBuilder b;
        b.f.oemCo = c.oem;
        const ControlChanges ch = ModelControlRules(b.build(), 63, 66);
        SCOPED_TRACE(c.oem);
        EXPECT_EQ(FinalVisible(ch, "btnAbout"), c.about);
        EXPECT_EQ(FinalVisible(ch, "btnHelp"), c.about);
        EXPECT_EQ(FinalVisible(ch, "gpbCI"), c.gpbCI);
        EXPECT_EQ(FinalVisible(ch, "Image1"), c.image);
        const ControlChange* g = LastChange(ch, "Image1", ControlChange::Geometry);
        ASSERT_NE(g, nullptr);
        // Comparing the four numbers as lists lets one failure print the whole rectangle instead
        // of a single side.
        EXPECT_EQ(QList<int>({g->left, g->top, g->width, g->height}),
                  QList<int>({c.left, c.top, c.width, c.height}));
    }
    // Rule 63 alone sets the firm label. One edition takes its text from EditionFirmText with font
    // size 12; the other gets the language text with leading spaces, which count in the
    // comparison.
    FactsBuilder b;
    b.f.oemCo = "Zelto_MARVIK";
    ControlChanges ch = ModelControlRules(b.build(), 63, 63);
    EXPECT_EQ(FinalCaption(ch, "lblCI"), EditionFirmText("Zelto_MARVIK"));
    EXPECT_EQ(LastChange(ch, "lblCI", ControlChange::FontSize)->number, 12);
    b.f.oemCo = "Zelto_Zelto";
    EXPECT_EQ(FinalCaption(ModelControlRules(b.build(), 63, 63), "lblCI"), "        <lblCI>");
}

// List membership is not enough: without agent mode the switch is hidden. With both it is shown
// and also given a place, so visibility and geometry have to arrive in the same run.
TEST(ModelControlRules, AgentMileageSwitchIsPlaced) {
    FactsBuilder b;
    b.inList(McRole::AgentModel);
    EXPECT_EQ(FinalVisible(AllModelControlRules(b.build()), "cmbMilleageSwitch"), 0)
        << "agent model, no agent mode";
    b.f.agent = true;
    const ControlChanges ch = AllModelControlRules(b.build());
    EXPECT_EQ(FinalVisible(ch, "cmbMilleageSwitch"), 1);
    const ControlChange* g = LastChange(ch, "cmbMilleageSwitch", ControlChange::Geometry);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->left, 206);
    EXPECT_EQ(g->top, 319);
}

// The window may apply the rules piecewise, so a rule must give the same changes whether it is run
// in a short range or in the full one.
TEST(ModelControlRules, RangesConcatenateToTheWholeInRuleOrder) {
    FactsBuilder b;
    b.f.generation = 1;
    b.f.factory = true;
    b.inList(McRole::SecondPage).inList(McRole::ConnectType).feature(FTNNo_Bluetooth_0_tabBT);
    const ModelFacts f = b.build();
    const ControlChanges all = AllModelControlRules(f);
    ControlChanges pieces;
    // Bounds are inclusive and each range starts one above the end of the one before, so rules 1
    // to 66 run exactly once. A gap or an overlap here would lose or double changes and break the
    // comparison below.
    for (auto [first, last] : {std::pair{1, 2},
                               {3, 12},
                               {13, 18},
                               {19, 21},
                               {22, 22},
                               {23, 38},
                               {39, 56},
                               {57, 57},
                               {58, 62},
                               {63, 66}})
        pieces += ModelControlRules(f, first, last);
    EXPECT_EQ(pieces, all);
    int last = 0;
    for (const ControlChange& c : all) {
        // Equal numbers are allowed because one rule can issue several changes; a falling number
        // would mean that rules ran out of order.
        EXPECT_GE(c.rule, last);
        last = c.rule;
    }
    // Together with the order check this shows that the last rule issued a change for these facts,
    // so the full run really reaches the end of the last range.
    EXPECT_EQ(last, 66);
    EXPECT_EQ(FinalCaption(all, "tabComSet2"), "<stbSS_tabComSet> 2/2");
    EXPECT_EQ(FinalEnabled(all, "txtBT_MAC6"), 0);
}

// An empty list would make its rule silently match no model, which the tests above cannot notice
// because they supply their own lists.
TEST(ModelControlRules, CatalogueHoldsEveryRoleTheRulesAsk) {
    for (const QString& role : ModelControlRoles()) {
        // One role gets its text from a function of its own; the others are looked up by role
        // name.
        const QString list =
            role == QLatin1String(McRole::HideTabOtherA) ? HideTabOtherAModels() : LocalModelList(role);
        EXPECT_GT(int(ListModels(list).size()), 0) << role.toStdString();
    }
    // The facts of the running program reach the catalogue through the same roles.
    ModelFacts f = CurrentModelFacts();
    // value(0) yields an empty name for an empty list, and the assertion after it stops the test
    // before an empty model is asked for.
    f.model = ListModels(LocalModelList(McRole::SerialLess)).value(0);
    ASSERT_FALSE(f.model.isEmpty());
    EXPECT_TRUE(f.modelIn(McRole::SerialLess));
}
