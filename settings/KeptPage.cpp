// The settings pages across a refill of their controls (a change of the
// program's language). Each combo shows the same value again, found by its
// value where a value list fills the combo, else by its text where the items
// are no words (speeds, code pages), else by its place in a list of the same
// length (fixed lists such as the buzzer volume). An edit the refill emptied
// (the rows built at run time) gets its text back.
#include "settings/SettingsPages.h"

#include "app/MainWindowContext.h"
#include "app/ValueLists.h"
#include "app/mdlQarnVar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using Id = TValueLists::Id;

// The value lists that fill the pages' combos, by combo name.
const QHash<QString, Id>& listsOfCombos() {
    static const QHash<QString, Id> lists = {
        {"cmbRibbon", Id::Ribbon},
        {"cmbZMediaPowerUp", Id::ZMediaPowerUp},
        {"cmbZHeadClose", Id::ZHeadClose},
        {"cmbPaperSensor", Id::PaperSensor},
        {"cmbReprintAfterError", Id::ReprintAfterError},
        {"cmbProtocol", Id::Protocol},
        {"cmbZPrintMode", Id::ZPrintMode},
        {"cmbSensorSelect", Id::SensorSelect},
        {"cbbParity", Id::Parity},
        {"cmbDHCP", Id::Dhcp},
        {"cmbBtSimplePairing", Id::BtSimplePairing},
        {"cmbMilleageSwitch", Id::MileageSwitch},
        {"cmbWifiMode", Id::WifiMode},
        {"cmbAcrossNet", Id::AcrossNet},
        {"cmbWifiDhcp", Id::WifiDhcp},
        {"cmbSecretType", Id::SecretType},
        {"cmbDControlCodes", Id::DControlCodes},
        {"cmbBluetoothMultiCnnection", Id::BluetoothMultiConnection},
        {"cmbFlowControl", Id::FlowControl},
        {"cmblRepeatLastLabel", Id::RepeatLastLabel},
        {"cbbStopBits", Id::StopBits},
        {"cmbCustomerCode", Id::CustomerCode},
        {"cmbPrintMode", Id::PrintMode},
        {"cmbRiband", Id::Riband},
        {"cmbPositioningMode", Id::PositioningMode},
        {"cmbDetectionSwitch", Id::DetectionSwitch},
        {"cmbRotation", Id::Rotation},
        {"cmbConnectType", Id::ConnectType},
        {"cmbCutterRetreat", Id::CutterRetreat},
        {"cmbLabelSwitch", Id::LabelSwitch},
        {"cmb_sensor_gear", Id::SensorGear},
    };
    return lists;
}

// The value list behind a combo when its items are that list's captions, in order.
const QStringList* valueListOf(const QComboBox* combo) {
    const auto it = listsOfCombos().constFind(combo->objectName());
    if (it == listsOfCombos().constEnd() || !gQarnVar) return nullptr;
    const QStringList* list = gQarnVar->Values.List(*it);
    if (list->size() != combo->count()) return nullptr;
    for (int i = 0; i < combo->count(); ++i)
        if (ValueLists::LineCaption(list->at(i)) != combo->itemText(i)) return nullptr;
    return list;
}

} // namespace

SettingsPages::KeptPage SettingsPages::KeepPageValues() const {
    KeptPage kept;
    auto* tabs = m_w.find<QTabWidget>(QStringLiteral("stbSS"));
    if (!tabs) return kept;
    for (const QComboBox* combo : tabs->findChildren<QComboBox*>()) {
        if (combo->objectName().isEmpty() || combo->currentIndex() < 0) continue;
        KeptCombo k{
            combo->objectName(), combo->currentIndex(), int(combo->count()), combo->currentText(), {}};
        if (const QStringList* list = valueListOf(combo)) k.value = ValueLists::LineValue(list->at(k.index));
        kept.push_back(k);
    }
    for (const QLineEdit* edit : tabs->findChildren<QLineEdit*>())
        if (!edit->objectName().isEmpty() && !edit->isReadOnly() && !edit->text().isEmpty())
            kept.edits.insert(edit->objectName(), edit->text());
    kept.setEnabled = c<QPushButton>("btnSet")->isEnabled();
    return kept;
}

bool SettingsPages::RestorePageValues(const KeptPage& kept) {
    auto* tabs = m_w.find<QTabWidget>(QStringLiteral("stbSS"));
    if (!tabs) return kept.empty();
    auto place = [](QComboBox* combo, const KeptCombo& k) {
        if (k.value) {
            if (const QStringList* list = valueListOf(combo))
                for (int i = 0; i < list->size(); ++i)
                    if (ValueLists::LineValue(list->at(i)) == *k.value) return i;
        }
        if (const int i = combo->findText(k.text, Qt::MatchExactly | Qt::MatchCaseSensitive); i >= 0)
            return i;
        return combo->count() == k.count ? k.index : -1;
    };
    // The change handlers of some combos refill others: a second round puts those back.
    const bool autoPick = paperSensorAutoPick();
    setPaperSensorAutoPick(false); // the sensor chosen stays as it was
    bool all = true;
    for (int round = 0; round < 2; ++round) {
        all = true;
        for (const KeptCombo& k : kept) {
            auto* combo = tabs->findChild<QComboBox*>(k.name);
            const int i = combo ? place(combo, k) : -1;
            if (i < 0) {
                all = false;
                continue;
            }
            if (i != combo->currentIndex()) combo->setCurrentIndex(i);
        }
    }
    setPaperSensorAutoPick(autoPick);
    // Only what the refill emptied: a text the new language put in an edit stays.
    for (auto it = kept.edits.cbegin(); it != kept.edits.cend(); ++it)
        if (auto* edit = tabs->findChild<QLineEdit*>(it.key()); edit && edit->text().isEmpty())
            edit->setText(it.value());
    // The page shows what it showed: a Set that was possible stays possible.
    if (all && kept.setEnabled) c<QPushButton>("btnSet")->setEnabled(true);
    return all;
}
