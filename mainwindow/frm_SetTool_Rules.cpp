// The model-dependent control rules carried out on the main window.
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "mainwindow/ModelApplySteps.h"
#include "mainwindow/ModelControlRules.h"
#include "mainwindow/ShellHooks.h"
#include "mainwindow/TIPInputHelper.h"
#include "mainwindow/frm_SetTool.h"
#include "settings/SettingsPages.h"
#include "tools/FirmwareCheckGroup.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/TfraDownFontLib.h"

#include "ui_frm_SetTool.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {

// Carries the model-apply steps over to the main window through the global frmSetTool. Each use
// tests that pointer first, so a step run while there is no window does nothing. The class keeps
// no state of its own, which lets one shared instance serve every caller.
class WindowRuleSteps : public TModelApplySteps {
public:
    void ControlRules(int first, int last) override {
        // The list that ApplyModelControls returns is dropped here; a caller that needs it has to
        // call the window directly.
        if (frmSetTool) frmSetTool->ApplyModelControls(first, last);
    }
    void Run(const QString& step) override {
        // The serial fields are ruled once their value lists are filled.
        if (step == QLatin1String("SerialFieldsAndValueLists")) ControlRules(22, 22);
        if (step == QLatin1String("CreateIpInputHelpers") && frmSetTool) frmSetTool->CreateIpInputHelpers();
        // The firmware page's version check, by the command library's grant.
        FirmwareCheckGroup* check = frmSetTool ? frmSetTool->firmwareCheck : nullptr;
        // Null both without a window and without the check group, so this one test guards the
        // three steps below. A step name that matches none of them passes through with no effect.
        if (!check) return;
        if (step == QLatin1String("FirmwareCheckPermitted"))
            check->OfferLookup(true);
        else if (step == QLatin1String("FirmwareCheckRefused"))
            check->OfferLookup(false);
        else if (step == QLatin1String("HideFirmwareCheck"))
            check->HideLookup();
    }
    void SetFirmwareHint(const QString& text) override {
        if (frmSetTool && frmSetTool->firmwareCheck) frmSetTool->firmwareCheck->SetLatestText(text);
    }
    void AppendFirmwareHint(const QString& text) override {
        if (frmSetTool && frmSetTool->firmwareCheck) frmSetTool->firmwareCheck->AppendLatestText(text);
    }
};

} // namespace

TModelApplySteps& DefaultModelApplySteps() {
    // Built on the first call and kept until the program ends; callers get a reference and must
    // not delete it.
    static WindowRuleSteps steps;
    return steps;
}

void TShellHooks::ApplyLanguage() {
    w.ApplyLanguage();
}
void TShellHooks::Di0() {
    w.Di0();
}

// Names the frames, gathers the facts, then has the applier carry out the rules from first to
// last. The names must be set before apply runs, and the facts are a snapshot: a change made by
// one rule does not alter the facts the others were worked out from.
QStringList TfrmSetTool::ApplyModelControls(int first, int last) {
    // The rules name the frames by the window's field names.
    if (fontLibFrame) fontLibFrame->setObjectName(QStringLiteral("fontLibFrame"));
    if (firmwareFrame) firmwareFrame->setObjectName(QStringLiteral("firmwareFrame"));
    ModelFacts facts = CurrentModelFacts();
    facts.secondListModel = gSecondListModel.load() != 0;
    facts.fontIdTexts = {fontIdTexts[0], fontIdTexts[1]};
    if (settingsPages) facts.secondPageRows = settingsPages->BasicSettings2Rows();
    ControlApplier applier(this);
    // Set before apply, which is what gives it the changes that call for the window's own work. It
    // captures this, and the applier is local, so it does not outlive the call.
    applier.onWindowChange = [this](const ControlChange& c) {
        if (c.name == QLatin1String(McCall::SelectCurrentFontId)) {
            hooks().SelectCurrentFontId();
        } else if (c.name == QLatin1String(McCall::RefreshFirmwareFileLabel)) {
            if (firmwareFrame) firmwareFrame->RefreshFileLabel();
        } else if (c.name == QLatin1String(McCall::CodePageReadWrite)) {
            // One flag drives both directions, so reading and writing the code page are switched
            // together.
            codePageRead = codePageWrite = c.flag;
        } else if (c.name == QLatin1String(McCall::BluetoothMultiConnectionList) && gQarnVar) {
            // The shared list is replaced first and the combo filled from it, so the list is up to
            // date even when the combo is not found.
            QStringList* list = gQarnVar->Values.List(TValueLists::BluetoothMultiConnection);
            *list = c.items;
            if (auto* combo = findChild<QComboBox*>(QStringLiteral("cmbBluetoothMultiCnnection")))
                TValueLists::FillComboFromList(combo, list);
        } else if (c.name == QLatin1String(McCall::FillPairingAndMileageCombos) && gQarnVar) {
            TValueLists& v = gQarnVar->Values;
            // Both lists in the language shown now: the combos offer them, and a
            // read or a Set turns the printer's value into its caption and back.
            v.FillBtSimplePairingList(v.List(TValueLists::BtSimplePairing));
            v.FillMileageSwitchList(v.List(TValueLists::MileageSwitch));
            if (auto* combo = findChild<QComboBox*>(QStringLiteral("cmbBtSimplePairing")))
                TValueLists::FillComboFromList(combo, v.List(TValueLists::BtSimplePairing));
            if (auto* combo = findChild<QComboBox*>(QStringLiteral("cmbMilleageSwitch")))
                TValueLists::FillComboFromList(combo, v.List(TValueLists::MileageSwitch));
        }
    };
    return applier.apply(ModelControlRules(facts, first, last));
}

void TfrmSetTool::CreateIpInputHelpers() {
    if (oneShotTimer) oneShotTimer->stop();
    // Each prefix gets the digits 1 to 4: txtIP gives txtIP1, txtIP2, txtIP3 and txtIP4, one box
    // per part of the address.
    for (const char* group : {"txtIP", "txtSN", "txtGate", "txtWIP", "txtWSN", "txtWGate"}) {
        QLineEdit* e[4] = {};
        for (int i = 0; i < 4; ++i)
            e[i] = findChild<QLineEdit*>(QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i + 1));
        if (!e[0]) continue;
        // Every model change arms the step again; a second helper would move the focus twice.
        if (e[0]->findChild<TIPInputHelper*>(QString(), Qt::FindDirectChildrenOnly)) continue;
        // The test above finds a helper only as a direct child of the first box, so the helper
        // must keep that parent for repeated calls to add no second one.
        auto* helper = new TIPInputHelper(e[0], e[1], e[2], e[3]);
        helper->HookEdits();
    }
}

// Runs the same handler as a user's pick in Combobox5. The activated signal it is connected to is
// not sent when code changes the index, so such a change needs this call.
void TfrmSetTool::ModelChanged() {
    Combobox5Change();
}
