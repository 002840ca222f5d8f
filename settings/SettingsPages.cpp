/*
 * Connects the settings window's controls to their handlers and moves values between the controls
 * and the plain forms, plans and results that the rule functions work with. A handler or fill step
 * typically takes a SettingsContext on the window's thread, lets a free function decide and puts
 * the outcome into the controls. Values read from the printer come back as optionals for the Apply
 * methods, while writes are first built as a WirePlan. The printer-language buttons do their port
 * work in a job whose two closures share one result. The checks before a Set gather the pages'
 * values in a PreSetForm and send nothing.
 */
#include "settings/SettingsPages.h"

#include "app/DplControlCodes.h"
#include "app/MainWindowContext.h"
#include "app/PortGate.h"
#include "app/ProtocolGeneration.h"
#include "app/ValueLists.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "settings/Emulation.h"
#include "settings/InterfacePages.h"
#include "settings/MainPage.h"
#include "settings/MainPageChoices.h"
#include "settings/PageContract.h"
#include "settings/ReadAllJob.h"
#include "settings/SpeedRules.h"
#include "settings/WifiPage.h"
#include "settings/ZplDplPage.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

namespace {

// Gives null while the main variables do not exist; the fill methods below then return and leave
// their combos as they are.
TValueLists* values() {
    return gQarnVar ? &gQarnVar->Values : nullptr;
}

bool tearOffInUnits() {
    return gQarnVar && ModelInList(gQarnVar->GetPrtModelName(), LocalModelList(SpRole::TearOffInUnits));
}

// Runs f on the window's thread, at once when already there.
void onWindowThread(QObject* receiver, std::function<void()> f) {
    // From another thread the call is only queued, so its effect is not there yet when this
    // returns, and f must own what it uses. Qt drops the queued call if the receiver is destroyed
    // first.
    if (QThread::currentThread() == receiver->thread())
        f();
    else
        QMetaObject::invokeMethod(receiver, std::move(f), Qt::QueuedConnection);
}

} // namespace

SettingsPages::SettingsPages(MainWindowContext& context, RwFlagList& rwFlags,
                             std::unique_ptr<TDevData>& devData)
    : m_w(context), m_rwFlags(rwFlags), m_files(context), m_devData(devData) {
    connectControls();
    connectWifiControls();
    installPages();
}

// Closures of a pass refer to this object, so the passes have to end before its members are
// destroyed.
SettingsPages::~SettingsPages() {
    StopPasses();
}

QString SettingsPages::text(const QString& key) const {
    return SettingsText(m_w, key);
}

void SettingsPages::showInfo(const QString& text) const {
    if (gGlobalVar)
        gGlobalVar->ShowInfo(text);
    else
        ShowBox(MsgIcon::Information, gMsgTitle, text);
}

// Each call takes a new snapshot, on the window's thread. A method that needs several answers to
// agree should keep one copy, and one that changes a setting must call again to see the change.
SettingsContext SettingsPages::Context() const {
    return CaptureSettingsContext(m_w);
}

void SettingsPages::connectControls() {
    // The wrapped handler takes no arguments, so one wrapper fits activated, clicked and toggled
    // alike; Qt drops the signal's arguments. The tag names the slot to SlotGuard.
    auto guard = [](const char* tag, std::function<void()> f) {
        return [tag, f = std::move(f)] { SlotGuard(QString::fromLatin1(tag), f); };
    };
    connect(c<QComboBox>("cmbZPrintMode"), &QComboBox::activated, this,
            guard("20240701_160101", [this] { cmbZPrintModeChange(); }));
    connect(c<QComboBox>("cmbPaperSensor"), &QComboBox::activated, this,
            guard("20240701_160102", [this] { cmbPaperSensorChange(); }));
    connect(c<QComboBox>("cmbProtocol"), &QComboBox::activated, this,
            guard("20240701_160112", [this] { cmbProtocolChange(); }));
    connect(c<QPushButton>("btnPPLRead"), &QPushButton::clicked, this,
            guard("20240701_160113", [this] { btnPPLReadClick(); }));
    connect(c<QPushButton>("btnPPLSet"), &QPushButton::clicked, this,
            guard("20240701_160114", [this] { btnPPLSetClick(); }));
    connect(c<QComboBox>("cmbDControlCodes"), &QComboBox::activated, this,
            guard("20240701_160115", [this] { cmbDControlCodesSelect(); }));
    connect(c<QComboBox>("cmbCutterType"), &QComboBox::activated, this,
            guard("20240701_160103", [this] { cmbCutterTypeChange(); }));
    // A click on the unit already chosen changes nothing.
    connect(c<QRadioButton>("rdoInch"), &QRadioButton::toggled, this, [this](bool on) {
        // Switching the unit makes both radio buttons emit toggled, one going on and one going
        // off. Acting only on the one going on converts the edits once per switch.
        if (on) SlotGuard(QStringLiteral("20240701_160104"), [this] { rdoInchClick(); });
    });
    connect(c<QRadioButton>("rdoMM"), &QRadioButton::toggled, this, [this](bool on) {
        if (on) SlotGuard(QStringLiteral("20240701_160105"), [this] { rdoMMClick(); });
    });

    connectInterfaceControls();

    connect(c<QPushButton>("btnSave"), &QPushButton::clicked, this,
            guard("20240705_090101", [this] { btnSaveClick(); }));
    connect(c<QPushButton>("btnLoad"), &QPushButton::clicked, this,
            guard("20240705_090102", [this] { btnLoadClick(); }));

    // The two debug items that close the window's test menu.
    if (auto* all = m_w.find<QAction>(QStringLiteral("mitemRwFlagSelAllToY")))
        connect(all, &QAction::triggered, this,
                guard("20240701_160106", [this] { mitemRwFlagSelAllToYClick(); }));
    if (auto* none = m_w.find<QAction>(QStringLiteral("mitemRwFlagSelAllToN")))
        connect(none, &QAction::triggered, this,
                guard("20240701_160107", [this] { mitemRwFlagSelAllToNClick(); }));

    // Flags start unchecked; a handler runs on every change of state.
    for (const QString& name : RwFlagNames()) {
        QCheckBox* box = m_w.control<QCheckBox>(name);
        // Unchecked before the connection is made, so that this start state does not run a
        // handler.
        box->setChecked(false);
        if (name == QLatin1String("chkRwFlag_BtMacAddr"))
            connect(box, &QCheckBox::toggled, this,
                    guard("20240701_160108", [this] { chkRwFlag_BtMacAddrClick(); }));
        else if (!RwFlagsWithoutMacHandler().contains(name))
            connect(box, &QCheckBox::toggled, this,
                    guard("20240701_160109", [this, box] { chkRwFlag_EthMacAddrClick(box); }));
    }
    if (auto* rfid = m_w.find<QCheckBox>(QStringLiteral("chkRFIDMilleage")))
        connect(rfid, &QCheckBox::toggled, this,
                guard("20240701_160109", [this, rfid] { chkRwFlag_EthMacAddrClick(rfid); }));
    // Hidden but kept: the second page's rules still read whether these boxes are checked.
    for (const QString& name : SecondPageRwFlagNames())
        m_w.control<QCheckBox>(name)->hide();
    c<QCheckBox>("chkRwFlag_BtSimplePairing")->hide();

    QComboBox* heat = c<QComboBox>("cmbHeatAdj");
    heat->clear();
    // Gives 21 entries, from -50 to 50 in steps of 5. A value read from the printer is matched
    // against these texts in ApplyMainPageValues.
    for (int v = -50; v <= 50; v += 5)
        heat->addItem(QString::number(v));
    // A label has no signal for the mouse entering it, so the event is caught in eventFilter.
    c<QLabel>("tipPositioningMode")->installEventFilter(this);
    connectPage2();
}

// Maps a step name to its method, so the caller can keep its sequence as plain texts. A suffix of
// :1 picks mode 1 of the two sensor lists, and the bare name picks mode 2. An unknown name runs
// nothing and returns false.
bool SettingsPages::RunStep(const QString& step) {
    if (step == QLatin1String("FillPrintSpeedList"))
        FillPrintSpeedList();
    else if (step == QLatin1String("FillReprintAfterErrorCombo"))
        FillReprintAfterErrorCombo();
    else if (step == QLatin1String("FillMediaPowerUpCombo"))
        FillMediaPowerUpCombo();
    else if (step == QLatin1String("FillHeadCloseCombo"))
        FillHeadCloseCombo();
    else if (step == QLatin1String("FillPaperSensorCombo"))
        FillPaperSensorCombo(2);
    else if (step == QLatin1String("FillPaperSensorCombo:1"))
        FillPaperSensorCombo(1);
    else if (step == QLatin1String("FillSensorSelectCombo"))
        FillSensorSelectCombo(2);
    else if (step == QLatin1String("FillSensorSelectCombo:1"))
        FillSensorSelectCombo(1);
    else if (step == QLatin1String("FillCodePageList"))
        FillCodePageList();
    else if (step == QLatin1String("FillRibbonAndProtocolLists"))
        FillRibbonAndProtocolLists();
    else if (step == QLatin1String("ApplyModelLayout"))
        ApplyModelLayout();
    else if (step == QLatin1String("ShowOtherSettingsTab"))
        ShowOtherSettingsTab();
    else if (step == QLatin1String("FillControlCodesCombo"))
        FillControlCodesCombo();
    else if (step == QLatin1String("FillParityCombo"))
        FillParityCombo();
    else if (step == QLatin1String("SerialFieldsAndValueLists"))
        SerialFieldsAndValueLists();
    else if (step == QLatin1String("FillDhcpCombo"))
        FillDhcpCombo();
    else if (step == QLatin1String("BuildBasicSettings2Page"))
        BuildBasicSettings2Page();
    else if (step == QLatin1String("FillCustomerCodeCombo"))
        FillCustomerCodeCombo();
    else if (step == QLatin1String("DisableSetButton"))
        DisableSetButton();
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- read/write flags

void SettingsPages::AddRwFlag(QCheckBox* box) {
    // Without a list nothing is added, so building before the list exists has no effect.
    if (m_rwFlags) m_rwFlags->push_back(std::make_unique<TTyp_RwFlag>(box));
}

// Appends without clearing, so a second build needs FreeRwFlagList before it or each flag stands
// in the list twice.
void SettingsPages::BuildRwFlagList() {
    for (const QString& name : RwFlagNames())
        AddRwFlag(m_w.control<QCheckBox>(name));
}

void SettingsPages::HideRwFlags() {
    if (!m_rwFlags) return;
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->hide();
}

void SettingsPages::ShowRwFlags() {
    if (!m_rwFlags) return;
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->show();
}

void SettingsPages::CheckAllRwFlags() {
    if (!m_rwFlags) return;
    // setChecked emits toggled for each box whose state changes, so the handlers from
    // connectControls run as well, such as the one that opens the Bluetooth MAC edits.
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->setChecked(true);
}

void SettingsPages::UncheckAllRwFlags() {
    if (!m_rwFlags) return;
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->setChecked(false);
}

// Destroys the entries from the last to the first and keeps the list object itself, so that it can
// be built again.
void SettingsPages::FreeRwFlagList() {
    if (!m_rwFlags) return;
    while (!m_rwFlags->empty())
        m_rwFlags->pop_back();
}

void SettingsPages::mitemRwFlagSelAllToYClick() {
    CheckAllRwFlags();
}

void SettingsPages::mitemRwFlagSelAllToNClick() {
    UncheckAllRwFlags();
}

void SettingsPages::chkRwFlag_BtMacAddrClick() {
    SetBtMacEditable(c<QCheckBox>("chkRwFlag_BtMacAddr")->isChecked());
}

void SettingsPages::chkRwFlag_EthMacAddrClick(QObject* sender) {
    auto* box = qobject_cast<QCheckBox*>(sender);
    // Many flags share this handler, and the object name decides: for any other box the click has
    // no effect here.
    if (!box || box->objectName() != QLatin1String("chkRwFlag_EthMacAddr")) return;
    SetEthMacEditable(box->isChecked());
}

namespace {

// Works on six edits named by the prefix and a number, such as txtBT_MAC1 to txtBT_MAC6. Enabled
// state, read-only state and background change together, so an address that cannot be edited also
// looks that way.
void setMacEditable(const MainWindowContext& w, const char* prefix, bool editable) {
    const QColor colour =
        gQarnVar ? (editable ? gQarnVar->EditableColor : gQarnVar->ReadOnlyColor) : QColor();
    for (int i = 1; i <= 6; ++i) {
        auto* e = w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
        e->setEnabled(editable);
        e->setReadOnly(!editable);
        // Without the main variables the colour is invalid, and the edits keep their palette.
        if (colour.isValid()) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, colour);
            e->setPalette(p);
        }
    }
}

} // namespace

void SettingsPages::SetBtMacEditable(bool editable) {
    setMacEditable(m_w, "txtBT_MAC", editable);
}

void SettingsPages::SetEthMacEditable(bool editable) {
    setMacEditable(m_w, "txtIP_MAC", editable);
}

// ---------------------------------------------------------------- main page choices

void SettingsPages::FillPrintSpeedList() {
    FillPrintSpeedList(Context());
}

// May be called away from the window's thread, since it takes its context as an argument and
// leaves the combo to onWindowThread.
void SettingsPages::FillPrintSpeedList(const SettingsContext& ctx) {
    // Worked out before the hand-over, so the closure carries a finished list and no reference to
    // the caller's context.
    const QStringList speeds = speedsFor(ctx);
    onWindowThread(this, [this, speeds] {
        QComboBox* combo = c<QComboBox>("cmbPrintSpeed");
        combo->clear();
        combo->addItems(speeds);
        // Nothing is selected after a refill, because the first speed of the list says nothing
        // about the printer's own setting.
        combo->setCurrentIndex(-1);
    });
}

void SettingsPages::FillReprintAfterErrorCombo() {
    TValueLists* v = values();
    if (!v) return;
    // The shared list is filled, not a local one: later snapshots copy it, and captions are turned
    // back into values with it. Combo and list must therefore hold the same entries. The fill
    // methods below work the same way.
    QStringList* list = v->List(TValueLists::ReprintAfterError);
    // The list comes in two styles, 2 at generation 1 and 1 at the others, so it has to be
    // refilled when the generation changes.
    v->FillReprintAfterErrorList(list, ProtocolGen == 1 ? 2 : 1);
    TValueLists::FillComboFromList(c<QComboBox>("cmbReprintAfterError"), list);
}

void SettingsPages::FillMediaPowerUpCombo() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::ZMediaPowerUp);
    v->FillZMediaPowerUpList(list);
    TValueLists::FillComboFromList(c<QComboBox>("cmbZMediaPowerUp"), list);
}

void SettingsPages::FillHeadCloseCombo() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::ZHeadClose);
    v->FillZHeadCloseList(list);
    TValueLists::FillComboFromList(c<QComboBox>("cmbZHeadClose"), list);
}

void SettingsPages::FillPaperSensorCombo(int mode) {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::PaperSensor);
    v->FillPaperSensorList(list, mode);
    TValueLists::FillComboFromList(c<QComboBox>("cmbPaperSensor"), list);
}

void SettingsPages::FillSensorSelectCombo(int mode) {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::SensorSelect);
    v->FillSensorSelectList(list, mode);
    TValueLists::FillComboFromList(c<QComboBox>("cmbSensorSelect"), list);
}

// Runs on a choice by the user and again from ApplyMainPageValues. The caption is looked up in the
// value list, PrintModeChangeEffect decides from both, and the rest only carries that out on the
// cutter controls.
void SettingsPages::cmbZPrintModeChange() {
    QComboBox* mode = c<QComboBox>("cmbZPrintMode");
    QComboBox* cutter = c<QComboBox>("cmbCutterType");
    QString value;
    int found = 0;
    if (TValueLists* v = values())
        TValueLists::ValueOfCaption(mode->currentText(), v->List(TValueLists::ZPrintMode), value, found);
    const PrintModeEffect e = PrintModeChangeEffect(Context(), mode->currentText(), value);
    using C = PrintModeEffect::Cutter;
    switch (e.cutter) {
    case C::FirstItemLocked:
        // An empty combo has no entry 0, so the selection is cleared instead.
        cutter->setCurrentIndex(cutter->count() > 0 ? 0 : -1);
        cutter->setVisible(true);
        cutter->setEnabled(false);
        break;
    case C::Show:
        cutter->setVisible(true);
        cutter->setEnabled(true);
        break;
    case C::Hide:
        // Hiding this way also drops the selection, so no cutter type is left over; the Invisible
        // case below keeps it.
        cutter->setCurrentIndex(-1);
        cutter->setVisible(false);
        cutter->setEnabled(false);
        break;
    case C::Invisible:
        cutter->setVisible(false);
        break;
    }
    QComboBox* retreat = c<QComboBox>("cmbCutterRetreat");
    if (e.retreatToFirst) retreat->setCurrentIndex(retreat->count() > 0 ? 0 : -1);
    // Comes last because it sets the retreat combo to its first entry too, whatever the step
    // before left there.
    if (e.runCutterTypeChange) cmbCutterTypeChange();
}

void SettingsPages::cmbPaperSensorChange() {
    // The positions of the special entries are passed along because they are kept in globals and
    // not in the context; the rule itself then needs no control.
    PaperSensorInput in;
    in.selected = c<QComboBox>("cmbPaperSensor")->currentIndex();
    in.gapIdx = gPaperSensorGapIdx;
    in.continuousIdx = gPaperSensorContinuousIdx;
    in.transmissiveIdx = gSensorSelectTransmissiveIdx;
    in.reflectiveIdx = gSensorSelectReflectiveIdx;
    in.autoPick = paperSensorAutoPick();
    const PaperSensorEffect e = PaperSensorChangeEffect(Context(), in);
    c<QComboBox>("cmbZHeadClose")->setEnabled(e.headCloseEnabled);
    c<QComboBox>("cmbZMediaPowerUp")->setEnabled(e.powerUpEnabled);
    // -2 means leave the sensor choice alone. It cannot be -1, as that is a real value which
    // clears the selection.
    if (e.sensorSelect != -2) c<QComboBox>("cmbSensorSelect")->setCurrentIndex(e.sensorSelect);
}

void SettingsPages::cmbCutterTypeChange() {
    QComboBox* retreat = c<QComboBox>("cmbCutterRetreat");
    retreat->setCurrentIndex(retreat->count() > 0 ? 0 : -1);
}

void SettingsPages::DisableSetButton() {
    c<QPushButton>("btnSet")->setEnabled(false);
}

bool SettingsPages::paperSensorAutoPick() const {
    // Without a switch in the window's context the automatic choice counts as on, and
    // setPaperSensorAutoPick does nothing.
    return !m_w.paperSensorAutoPick || *m_w.paperSensorAutoPick;
}

void SettingsPages::setPaperSensorAutoPick(bool on) {
    if (m_w.paperSensorAutoPick) *m_w.paperSensorAutoPick = on;
}

// ---------------------------------------------------------------- main page

void SettingsPages::ApplyMainPageValues(const MainPageValues& v) {
    // A field that was not read has no value, and its control keeps what it shows. That holds for
    // the whole method: each step first asks whether its value is there.
    auto select = [](QComboBox* combo, const std::optional<QString>& caption) {
        if (caption) TValueLists::SelectComboText(combo, *caption);
    };
    if (v.ribbonIndex) c<QComboBox>("cmbRibbon")->setCurrentIndex(*v.ribbonIndex);
    if (v.cutterTypeIndex) c<QComboBox>("cmbCutterType")->setCurrentIndex(*v.cutterTypeIndex);
    if (v.retreatToFirst) {
        QComboBox* retreat = c<QComboBox>("cmbCutterRetreat");
        retreat->setCurrentIndex(retreat->count() > 0 ? 0 : -1);
    }
    select(c<QComboBox>("cmbZPrintMode"), v.printModeCaption);
    // Selecting an entry from code does not emit activated, so the handler has to be called by
    // hand to bring the cutter controls in line.
    if (v.printModeByKey) cmbZPrintModeChange();
    if (v.maxLen) c<QLineEdit>("txtMaxiMumLen")->setText(*v.maxLen);
    if (v.tearOff) c<QLineEdit>("txtTearOff")->setText(*v.tearOff);
    select(c<QComboBox>("cmbSensorSelect"), v.sensorSelectCaption);
    select(c<QComboBox>("cmbZMediaPowerUp"), v.powerUpCaption);
    select(c<QComboBox>("cmbZHeadClose"), v.headCloseCaption);
    select(c<QComboBox>("cmbProtocol"), v.protocolCaption);
    // Runs after the protocol has been selected, since the label and the density range are derived
    // from the combo's text.
    if (v.protocolRead) UpdateProtocolRangeLabel();
    if (v.buzzerIndex) c<QComboBox>("cmbBuzzerVolume")->setCurrentIndex(*v.buzzerIndex);
    if (v.speed) {
        QComboBox* speed = c<QComboBox>("cmbPrintSpeed");
        const int i = speed->findText(*v.speed);
        // A speed that is not offered falls back to the first entry, or to no selection when the
        // list is empty.
        speed->setCurrentIndex(i >= 0 ? i : (speed->count() > 0 ? 0 : -1));
    }
    if (v.density) c<QLineEdit>("txtDensity")->setText(*v.density);
    if (v.paperSensorRead) {
        // The sensor choice read from the printer stays.
        setPaperSensorAutoPick(false);
        select(c<QComboBox>("cmbPaperSensor"), v.paperSensorCaption);
        cmbPaperSensorChange();
        // Switched on again so that the user's next choice of a paper sensor picks the matching
        // sensor. While it was off, the sensor selected further up was not replaced.
        setPaperSensorAutoPick(true);
    }
    select(c<QComboBox>("cmbReprintAfterError"), v.reprintCaption);
    select(c<QComboBox>("cmbMilleageSwitch"), v.mileageCaption);
    if (v.heatAdj) {
        const bool found = TrySelectComboItemText(c<QComboBox>("cmbHeatAdj"), *v.heatAdj);
        WriteDebugLog(QString::fromUtf8("加热表微调,SetComboxItemByText:") + (found ? "1" : "0"));
        // The test box of the debug mode comes once the pass has given the port back.
        if (!found && gGlobalVar && gGlobalVar->DebugMode)
            WhenPortFree(this, [text = QString::fromUtf8("加热表微调值不合法,值为:") + *v.heatAdj] {
                // Asked again because this runs later, when the object may already be gone. The
                // text was put together beforehand for the same reason.
                if (gGlobalVar) gGlobalVar->ShowTestError(text);
            });
    }
}

// Copies the controls into a plain form, so that MainPageWritePlan works without the window. Some
// combos give both text and index, because the rules ask for either.
MainPageForm SettingsPages::MainPageFormNow() const {
    MainPageForm f;
    f.ribbon = c<QComboBox>("cmbRibbon")->currentText();
    f.printMode = c<QComboBox>("cmbZPrintMode")->currentText();
    f.cutterTypeIndex = c<QComboBox>("cmbCutterType")->currentIndex();
    f.maxLen = c<QLineEdit>("txtMaxiMumLen")->text();
    f.tearOff = c<QLineEdit>("txtTearOff")->text();
    f.sensorSelect = c<QComboBox>("cmbSensorSelect")->currentText();
    QComboBox* powerUp = c<QComboBox>("cmbZMediaPowerUp");
    f.powerUp = powerUp->currentText();
    f.powerUpIndex = powerUp->currentIndex();
    f.headClose = c<QComboBox>("cmbZHeadClose")->currentText();
    f.protocol = c<QComboBox>("cmbProtocol")->currentText();
    QComboBox* speed = c<QComboBox>("cmbPrintSpeed");
    f.speed = speed->currentText();
    f.speedIndex = speed->currentIndex();
    f.density = c<QLineEdit>("txtDensity")->text();
    QComboBox* paper = c<QComboBox>("cmbPaperSensor");
    f.paperSensor = paper->currentText();
    f.paperSensorIndex = paper->currentIndex();
    f.reprint = c<QComboBox>("cmbReprintAfterError")->currentText();
    f.mileage = c<QComboBox>("cmbMilleageSwitch")->currentText();
    f.heatAdj = c<QComboBox>("cmbHeatAdj")->currentText();
    f.buzzerIndex = c<QComboBox>("cmbBuzzerVolume")->currentIndex();
    // The main page's flags are the first 14 names of RwFlagNames. A name inserted near the front
    // of that list would push one of them out of the form.
    for (const QString& name : RwFlagNames().mid(0, 14))
        f.flags.insert(name, m_w.control<QCheckBox>(name)->isChecked());
    return f;
}

WirePlan SettingsPages::MainPagePlan() const {
    return MainPageWritePlan(MainPageFormNow(), Context());
}

void SettingsPages::GetReprintAfterErrorStyle(bool& supported, bool& writable) const {
    ::GetReprintAfterErrorStyle(Context(), supported, writable);
}

// ---------------------------------------------------------------- printer language and code page

void SettingsPages::UpdateProtocolRangeLabel() {
    // Has to follow each change of the protocol combo. Besides setting the label it stores the
    // density limits in the main variables, from which later snapshots take densityMin and
    // densityMax.
    const ProtocolRange r = ProtocolRangeFor(Context(), c<QComboBox>("cmbProtocol")->currentText());
    if (r.setRange && gQarnVar) {
        gQarnVar->RangeAMax = r.max;
        gQarnVar->RangeAMin = 0;
    }
    c<QLabel>("Label7")->setText(r.label);
}

QString SettingsPages::PrinterToUiLanguageName(const QString& name) const {
    return ::PrinterToUiLanguageName(Context(), name);
}

QString SettingsPages::UiToPrinterLanguageName(const QString& name) const {
    return ::UiToPrinterLanguageName(Context(), name);
}

void SettingsPages::SetPrinterLanguageByCode(int code) {
    gPrinterLanguage = LanguageOfCode(Context(), code, gPrinterLanguage);
}

void SettingsPages::ReadEmulation() {
    // Asks the printer at once on the calling thread and shows the answer. Use EmulationReader
    // when the reading is to happen elsewhere.
    ApplyEmulation(ReadPrinterLanguage(Context(), gPrinterLanguage));
}

std::function<std::optional<QString>()> SettingsPages::EmulationReader() const {
    // Context and current language are taken now, while the caller is on the window's thread. The
    // returned function then reads without touching the window or the global language.
    return [ctx = Context(), current = gPrinterLanguage] { return ReadPrinterLanguage(ctx, current); };
}

void SettingsPages::ApplyEmulation(const std::optional<QString>& language) {
    // Without an answer the language and the combo stay as they were; only the image width goes
    // back to 0.
    if (!language) {
        gMaxImageWidthDots = 0;
        return;
    }
    gPrinterLanguage = *language;
    // The combo is matched in upper case, while the global keeps the name as it was read.
    TValueLists::SelectComboText(c<QComboBox>("cmbProtocol"), gPrinterLanguage.toUpper());
    UpdateProtocolRangeLabel();
    // The resolution text is turned into dots per millimetre and the widest image, which are kept
    // in globals for use outside this method.
    const ResolutionFigures r = ResolutionFiguresFor(Context().dpiText);
    gDotsPerMm = r.dotsPerMm;
    gMaxImageWidthDots = r.maxImageWidthDots;
}

namespace {

// What a page button's printer-language job carries back to the window.
struct LanguageRun {
    QString error;     // the port did not open
    QString breakDown; // an exception ended the work
    bool done = false;
    std::optional<QString> language;
    TDplControlCodes codes;
    WriteTally tally;
};

// Called while the job's closure is being built, so the model is fixed on the window's thread
// before the port work starts.
QString modelNow() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : QString();
}

} // namespace

void SettingsPages::btnPPLReadClick() {
    TDevPrt* dev = gQarnVar ? gQarnVar->DevPrt : nullptr;
    // begin comes after the device test, so that a missing device does not leave a begun job
    // behind.
    if (!dev || !m_portJob->begin()) return;
    showJobPanel(true);
    auto run = std::make_shared<LanguageRun>();
    // The work goes on in a copy. The shared control codes are replaced only in the closing
    // closure, so a cancelled or failed read leaves them untouched.
    run->codes = DplControlCodes();
    m_portJob->run(
        QStringLiteral("20240801_460205"),
        [run, dev, ctx = Context(), current = gPrinterLanguage, model = modelNow()](const PortStage& stage) {
            try {
                // When the port does not open, the reason is left in run->error and the closing
                // closure reports it; done stays false.
                if (!dev->OpenPortEx(run->error, false)) return;
                run->language = ReadPrinterLanguage(ctx, current);
                // The control-code set of the language just read (cmbPPLChange).
                if (!stage.cancelled())
                    ReadDplControlCodeSet(run->codes, run->language.value_or(current), model);
                dev->ClosePort(false);
                // A cancel during the reading leaves this false, and the closing closure then
                // drops the partial result.
                run->done = !stage.cancelled();
            } catch (...) {
                run->breakDown = CurrentExceptionText(std::current_exception());
            }
        },
        [this, run] {
            if (endPageJobFailed(run->error, run->breakDown)) return;
            if (!run->done) return; // cancelled: nothing taken over
            ApplyEmulation(run->language);
            DplControlCodes() = run->codes;
            // Comes after the codes have been replaced, because the buttons are to match the new
            // set.
            UpdateDplConsoleButtons();
        });
}

void SettingsPages::btnPPLSetClick() {
    WriteEmulation(c<QComboBox>("cmbProtocol"));
}

// Builds two plans on the window's thread, one that sets and saves the language and one that
// resets the printer, and sends them in one job. Between the two the control codes of the new
// language are read.
void SettingsPages::WriteEmulation(QComboBox* combo) {
    if (!combo || !m_portJob->begin()) return;
    // The frames and the language they set, decided on the window's thread.
    WirePlan plan, reset;
    try {
        const SettingsContext ctx = Context();
        const QString chosen = combo->currentText();
        const QString label = ctx.caption(QStringLiteral("lblProtocol"));
        // Newer protocols outside the SecondKeyLayout models take the language as a word under
        // ppl; generation 1 and those models take it as a numbered key parameter.
        if (ctx.generation != 1 && !ctx.in(SpRole::SecondKeyLayout)) {
            // The global is kept in lower case, so TSPL becomes tspl. It is set before the job is
            // made, because the closure below takes it as the language whose codes are read.
            gPrinterLanguage = chosen.toLower();
            PlanSetVal(plan, label, "ppl", PrinterLanguageWord(ctx, chosen));
            if (ctx.has(QString::fromLatin1(FTNNo_DO_DO_save_param_zone__01_IsY)))
                PlanDo(plan, KeyCmdParts().SaveParamZone, label);
        } else {
            // With access byte 0 the unlocking frame has to stand before the key that it unlocks,
            // as frames are sent in plan order.
            if (ctx.access == 0) PlanDo(plan, KeyCmdParts().UnlockPara, label);
            QString value;
            int found = 0;
            TValueLists::ValueOfCaption(chosen, ctx.valueList(TValueLists::Protocol), value, found);
            if (found) {
                const WireField field{1, false, &PrinterLanguageCodes(ctx.in(SpRole::SecondKeyLayout))};
                PlanSetKey(plan, label, ParamIds::PrinterLanguage, field, value, ctx.access);
                // The same conversion that the frame goes through gives the code number, from
                // which the language's name is looked up. If the value does not convert, the
                // current language stays.
                const WireValue code = ToWireValue(field, Wire::Key, value);
                if (code.ok) SetPrinterLanguageByCode(int(code.number));
            }
            PlanDo(plan, KeyCmdParts().SaveParamZone, label);
        }
        // The printer's answer to the language comes before the reset.
        PlanDo(reset, CmdWord("reset_printer"), label);
    } catch (...) {
        // The job was begun but will not be run, so it must be ended here; otherwise the port
        // would stay held for later jobs.
        m_portJob->end();
        showInfo(text(QStringLiteral("Lang_Word_BreakDown")) + " " +
                 CurrentExceptionText(std::current_exception()) + " (ERRNO:20200303_100101)");
        return;
    }
    showJobPanel(false); // a write is not broken off half way
    auto run = std::make_shared<LanguageRun>();
    run->codes = DplControlCodes();
    // The language and the model are captured at this point, after the branch above may have
    // changed the language.
    m_portJob->run(
        QStringLiteral("20240801_460206"),
        [run, plan, reset, language = gPrinterLanguage, model = modelNow()](const PortStage&) {
            try {
                if (!OpenCurrentPortEx(run->error, false)) return;
                SendWirePlan(plan, run->tally);
                if (!run->tally.linkLost()) {
                    // Input still waiting from the language frames is cleared first, so that it is
                    // not taken for the answer to the control-code query that follows.
                    DrainInput();
                    // The control-code set of the language just set (cmbPPLChange).
                    ReadDplControlCodeSet(run->codes, language, model);
                    SendWirePlan(reset, run->tally);
                }
                QThread::msleep(10);
                ClosePort();
                run->done = true;
            } catch (...) {
                // An exception skips the close above, so the port is given back here before the
                // text is stored for the window.
                ClosePort();
                run->breakDown = CurrentExceptionText(std::current_exception());
            }
        },
        [this, run] {
            if (endPageJobFailed(run->error, run->breakDown)) return;
            // With the link lost the codes were not read, so the shared set stays. With the link
            // intact they are taken over even when a frame failed, and that failure is reported
            // next.
            if (!run->tally.linkLost()) {
                DplControlCodes() = run->codes;
                UpdateDplConsoleButtons();
            }
            // The message about saving and restarting follows only when no frame failed.
            if (!run->tally.clean()) return ShowBox(MsgIcon::Error, gErrTitle, writeReport(run->tally));
            if (gGlobalVar)
                gGlobalVar->ShowMessageForm(text(QStringLiteral("msgSSC")) + QStringLiteral("\r\n") +
                                                text(QStringLiteral("msgSRP")),
                                            113, 396);
        });
}

void SettingsPages::FillCodePageList() {
    const QStringList list = CodePageListFor(Context());
    // The list is also kept in the window's context, because CodePagePlan needs the entries that
    // belong to the chosen caption.
    if (m_w.codePageList) *m_w.codePageList = list;
    TValueLists::FillComboFromList(c<QComboBox>("cmbCodepage"), &list);
}

void SettingsPages::ApplyCodePageValues(const CodePageValues& v) {
    if (v.dpiText && m_w.showDpiText) m_w.showDpiText(*v.dpiText);
    if (v.ribbonLength) c<QLineEdit>("txtRibbonLength")->setText(*v.ribbonLength);
    QComboBox* combo = c<QComboBox>("cmbCodepage");
    // The refill has to come before the two selections, since it replaces the entries they search.
    if (v.refill) {
        if (m_w.codePageList) *m_w.codePageList = v.codePageList;
        TValueLists::FillComboFromList(combo, &v.codePageList);
    }
    if (v.caption) TValueLists::SelectComboText(combo, *v.caption);
    if (v.afterColon) SelectComboItemAfterColon(combo, *v.afterColon);
}

WirePlan SettingsPages::CodePagePlan() const {
    // An empty plan is returned when the model has no code page to write. A missing switch counts
    // as permission, just as in the snapshot's default.
    if (m_w.codePageWrite && !*m_w.codePageWrite) return {};
    const QString caption = c<QComboBox>("cmbCodepage")->currentText();
    const QStringList list = m_w.codePageList ? *m_w.codePageList : QStringList();
    const SettingsContext ctx = Context();
    return CodePageWritePlan(ctx, list, caption, ctx.caption(QStringLiteral("edtlbl_Codepage")));
}

void SettingsPages::FillRibbonAndProtocolLists() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* ribbon = v->List(TValueLists::Ribbon);
    v->FillRibbonList(ribbon);
    TValueLists::FillComboFromList(c<QComboBox>("cmbRibbon"), ribbon);
    QStringList* protocol = v->List(TValueLists::Protocol);
    v->FillProtocolList(protocol);
    QComboBox* combo = c<QComboBox>("cmbProtocol");
    TValueLists::FillComboFromList(combo, protocol);
    // A selection made from code does not emit activated, so the protocol handler is called
    // directly afterwards to bring the dependent parts up to date.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    cmbProtocolChange();
}

// ---------------------------------------------------------------- value checks and input

PreSetForm SettingsPages::preSetForm() const {
    // Gathers in one form what CheckParamsBeforeSet looks at, so that the checks run without the
    // window. Building it changes no control; corrected values are written back by validate.
    PreSetForm f;
    f.maxLen = c<QLineEdit>("txtMaxiMumLen")->text();
    f.density = c<QLineEdit>("txtDensity")->text();
    f.tearOff = c<QLineEdit>("txtTearOff")->text();
    f.paperSensor = c<QComboBox>("cmbPaperSensor")->currentIndex();
    f.sensorSelect = c<QComboBox>("cmbSensorSelect")->currentIndex();
    f.gapIdx = gPaperSensorGapIdx;
    f.transmissiveIdx = gSensorSelectTransmissiveIdx;
    f.reflectiveIdx = gSensorSelectReflectiveIdx;
    f.btPwd = c<QLineEdit>("txtBTPWD")->text();
    QComboBox* net = c<QComboBox>("cmbNetSwitch");
    QComboBox* wifi = c<QComboBox>("cmbWSwitch");
    // isHidden asks about the control itself, while isVisible would also be false for a control on
    // a tab that is not in front. With the latter the outcome would depend on the open tab.
    f.netSwitchVisible = !net->isHidden();
    f.wifiSwitchVisible = !wifi->isHidden();
    f.netSwitch = net->currentText();
    f.wifiSwitch = wifi->currentText();
    if (TValueLists* v = values()) {
        // The switch texts are compared as shown, so the captions for the open state and the
        // access-point mode are taken from the same value lists as the combos.
        v->GetNetOpenCaption(f.openCaption);
        v->GetWorkModeCaption1(f.apModeCaption);
    }
    f.wifiKey = c<QLineEdit>("txtWPWD")->text();
    f.wifiMode = c<QComboBox>("cmbWifiMode")->currentText();
    f.apPwdNeeded = c<QComboBox>("cmbWifiAP_PwdNeeded")->currentIndex();
    f.wifiName = c<QLineEdit>("txtWName")->text();
    f.wifiNameFlag = c<QCheckBox>("chkRwFlag_WifiName")->isChecked();
    f.maxLenFlag = c<QCheckBox>("chkRwFlag_MaxiMumLen")->isChecked();
    f.tearOffFlag = c<QCheckBox>("chkRwFlag_TearOff")->isChecked();
    f.densityFlag = c<QCheckBox>("chkRwFlag_Density")->isChecked();
    f.maxLenCaption = c<QLabel>("lblMaximumLen")->text();
    f.tearOffCaption = c<QLabel>("lblZTearOff")->text();
    f.densityCaption = c<QLabel>("lblDensity")->text();
    {
        const SettingsContext ctx = Context();
        const UnitRule unit = UnitRule::of(ctx);
        const QString unitText = c<QLabel>("lblmm1")->text();
        // The limits are those of a signed 16-bit number of dots, -32768 to 32767, converted to
        // the chosen unit for the message.
        const auto [low, high] = UnitRangeOfDots(-32768, 32767, unit);
        f.maxLenRangeLow = low;
        // The unit is named only when dots were converted; an unchanged range is shown as bare
        // numbers.
        f.maxLenRangeHigh = unit.unchanged ? high : high + QLatin1Char(' ') + unitText;
        if (tearOffInUnits() && !unit.unchanged) f.tearOffUnit = unitText;
    }
    // The Bluetooth page's name and PIN as its writer would send them.
    f.btRefused = BluetoothRefusal(bluetoothFormNow(), Context());
    // The Wi-Fi key and, by key, the name go to the working mode shown.
    {
        const SettingsContext ctx = Context();
        const QString key = f.wifiKey.trimmed();
        f.wifiModeShown =
            ctx.has(QString::fromLatin1(FTNNo_Port_WifiType1__N)) ||
            WifiModeOfCaption(f.wifiMode, ctx.valueList(TValueLists::WifiMode)) != WifiMode::None;
        f.wifiKeyFlag = c<QCheckBox>("chkRwFlag_WifiPwd")->isChecked();
        // An empty key is sent only when the user emptied the field: empty and untouched gives
        // false, empty and modified gives true. A key that was simply not read is therefore not
        // checked as if it were to be sent.
        f.wifiKeyGoes = !key.isEmpty() || c<QLineEdit>("txtWPWD")->isModified();
        f.wifiNameByKey = WifiNameByKey(ctx);
        // Follows the same idea for the name, where m_wifiNameKnown tells an empty name that
        // counts from one that was not read.
        f.wifiNameGoes = !f.wifiName.isEmpty() || m_wifiNameKnown;
        f.wifiModeCaption = ctx.caption(QStringLiteral("lblWDHCP"));
        f.wifiKeyCaption = ctx.caption(QStringLiteral("lblWPWD"));
        f.wifiNameCaption = ctx.caption(QStringLiteral("lblWName"));
    }
    addRangedEdits(f);
    // Only what the Ethernet writer would send: a stale value it leaves alone stops no Set.
    const EthernetForm eth = ethernetFormNow();
    const SettingsContext ctx = Context();
    f.addresses = EthernetAddressesWritten(eth, ctx);
    // The port is left unset when the Ethernet writer would not send it, so the check has nothing
    // to refuse.
    if (EthernetPortWritten(eth, ctx)) f.port = eth.port;
    f.portCaption = c<QLabel>("lblPort")->text();
    const SettingsContext sc = Context();
    f.zplRefused = ZplRefusedPrefix(zplForm(), sc);
    f.dplRefused = DplRefusedUserCode(dplUserCodeTexts(sc), sc, dplCustomCodes(sc));
    // Generation 1 takes the DPL user codes as decimal numbers, which changes the wording of a
    // refusal.
    f.dplDecimal = sc.generation == 1;
    return f;
}

void SettingsPages::addRangedEdits(PreSetForm& f) const {
    const SettingsContext ctx = Context();
    // The second page's edits its writer sends: laid out for the model, their
    // flag checked where they have one, else read or typed.
    const struct {
        const char *edit, *label, *flag;
    } page2[] = {
        {"txtl2Density", "lbl2Density", "CheckBox1"},
        {"txt2BuzzerVolume", "lbl2BuzzerVolume", "CheckBox2"},
        {"txt2HorizontalOffset", "lbl2HorizontalOffset", "CheckBox3"},
        {"txt2VerticalOffset", "lbl2VerticalOffset", "CheckBox4"},
        {"txt2HeatTime", "lbl2HeatTime", "CheckBox13"},
        {"txtQRCodeYOffset", "lblQRCodeYOffset", nullptr},
        {"txtBlackMarkDetectDepth", "lblBlackMarkDetectDepth", nullptr},
        {"txtLabelDetectDepth", "lblLabelDetectDepth", nullptr},
    };
    for (const auto& e : page2) {
        QLineEdit* edit = c<QLineEdit>(e.edit);
        // The page layout hides each control it does not place, so this leaves out the edits that
        // the model does not have.
        if (edit->isHidden()) continue;
        // Either the flag or the known set decides. txt2HeatTime goes by CheckBox13, while
        // txtQRCodeYOffset has no flag and counts only once it was read or typed.
        if (e.flag ? !c<QCheckBox>(e.flag)->isChecked() : !m_page2Known.contains(QString::fromLatin1(e.edit)))
            continue;
        const std::optional<ClampRange> range = ClampRangeFor(QString::fromLatin1(e.edit), ctx);
        // Without a range, or with one that is not to be enforced, the value is not checked here.
        if (!range || !range->clamp) continue;
        f.ranged.append(
            {ctx.caption(QString::fromLatin1(e.label)), edit->text(), *range, QString(), Page2Checks});
    }
}

bool SettingsPages::ValidateParamsBeforeSet() {
    // The code-page check runs only when the value checks pass, so the user gets at most one
    // message.
    return validate(withoutUnwrittenPages(AllPreSetChecks, false)) && textsFitCodePage(0);
}

// Runs the selected checks and puts the corrected PIN and Wi-Fi key back into their edits, also
// when a check fails. The message is shown here, so callers only need the result.
bool SettingsPages::validate(unsigned checks) {
    const PreSetResult r = CheckParamsBeforeSet(preSetForm(), Context(), checks);
    QLineEdit* pin = c<QLineEdit>("txtBTPWD");
    // Set only when it differs, because setText clears the edit's modified mark and moves the
    // cursor.
    if (pin->text() != r.btPwd) pin->setText(r.btPwd);
    QLineEdit* key = c<QLineEdit>("txtWPWD");
    if (key->text() != r.wifiKey) {
        // Trimmed, the key is still the user's entry: blanks typed alone count as clearing it.
        const bool typed = key->isModified();
        key->setText(r.wifiKey);
        // setText has just cleared this mark, and preSetForm reads it to decide whether an empty
        // key is sent.
        key->setModified(typed);
    }
    // A failure without a text is passed on silently; the result is still false.
    if (!r.ok && !r.message.isEmpty()) showInfo(r.message);
    return r.ok;
}

// Group 0 stands for the pages of the whole write pass in their order, and another number for the
// page of that group. The plans are built only to look at their texts and nothing is sent.
bool SettingsPages::textsFitCodePage(int group) const {
    const SettingsContext ctx = Context();
    std::vector<const SettingsPage*> pages;
    if (group == 0) {
        for (const SettingsPage* page : m_pages.writeOrder())
            if (page->write && page->inWritePass(ctx)) pages.push_back(page);
    } else if (const SettingsPage* page = m_pages.group(group);
               page && page->write && page->groupWrites(ctx)) {
        pages.push_back(page);
    }
    for (const SettingsPage* page : pages) {
        const QString caption = FirstOutsideCodePage(page->write());
        // An empty caption means that the whole plan fits. The first field that does not fit ends
        // the search, so one name is shown at a time.
        if (caption.isEmpty()) continue;
        showInfo(FormatLangText(text(QStringLiteral("Lang_Word_NotInCodePage")), {caption}));
        return false;
    }
    return true;
}

bool SettingsPages::CheckWifiApPassword(QString& out) {
    return ::CheckWifiApPassword(preSetForm(), Context(), out);
}

void SettingsPages::InitKeyFilters() {
    SetParamKeyFilters();
}

void SettingsPages::SetParamKeyFilters() {
    for (const auto& [name, kind] : EditInputKinds()) {
        QLineEdit* e = m_w.find<QLineEdit>(name);
        if (!e) continue; // fields of pages the forms do not carry
        // Passed as a function and not as a fixed answer, because unit and model can change after
        // the filters are set. The field's name is copied into it, as the loop variable does not
        // last.
        std::function<bool()> point = [field = name] {
            return TakesDecimalPoint(field, gUnitText != QLatin1String("mm"), tearOffInUnits());
        };
        // The address octets keep their length in the edit: their helper moves on after three digits.
        const int limit = kind == InputKind::Octet ? 0 : TakeCharLimit(e);
        e->setValidator(new FieldValidator(kind, point, e, limit));
    }
    // Leaving an edit changes nothing: a value out of its range is refused by
    // name, with the range, when it would be sent.
}

bool SettingsPages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && watched->objectName() == QLatin1String("tipPositioningMode")) {
        SlotGuard(QStringLiteral("20240701_160111"), [this] { tipPositioningModeMouseEnter(); });
    }
    // The event is passed on after the tip, so the label still reacts to it as usual.
    return QObject::eventFilter(watched, event);
}

void SettingsPages::tipPositioningModeMouseEnter() {
    ShowBox(MsgIcon::None, gMsgTitle,
            text(QStringLiteral("lblPositioningMode_Tip1")) + QStringLiteral("\r\n\r\n") +
                text(QStringLiteral("lblPositioningMode_Tip2")));
}

namespace {
// These edits hold lengths in the chosen unit and are converted when it changes; txtTearOff is not
// among them.
const char* const kUnitEdits[] = {"txtMaxiMumLen", "txtZPrintWidth", "txtDLabelWidth", "txtDColumnOffse",
                                  "txtDRowOffset"};
}

// Relabels the five unit labels and converts the edits in place. It must run once per change of
// unit, since a second run would convert numbers that are already in inches.
void SettingsPages::rdoInchClick() {
    const QString caption = c<QRadioButton>("rdoInch")->text();
    for (int i = 1; i <= 5; ++i)
        m_w.control<QLabel>(QStringLiteral("lblmm%1").arg(i))->setText(caption);
    for (const char* name : kUnitEdits) {
        // An empty edit stays empty, so a field without a value does not turn into a number.
        QLineEdit* e = c<QLineEdit>(name);
        if (!e->text().isEmpty()) e->setText(MillimetresToInches(e->text()));
    }
    // From here on new snapshots answer inch() with true, and the key filters ask this text
    // whether a decimal point is allowed.
    gUnitText = QStringLiteral("Inch");
}

// The counterpart of rdoInchClick, over the same labels and edits. Digits lost to rounding on the
// way to inches do not come back here.
void SettingsPages::rdoMMClick() {
    const QString caption = c<QRadioButton>("rdoMM")->text();
    for (int i = 1; i <= 5; ++i)
        m_w.control<QLabel>(QStringLiteral("lblmm%1").arg(i))->setText(caption);
    for (const char* name : kUnitEdits) {
        QLineEdit* e = c<QLineEdit>(name);
        if (!e->text().isEmpty()) e->setText(InchesToMillimetres(e->text()));
    }
    // This exact text matters, because inch() and the key filters compare with it and treat
    // anything else as inches.
    gUnitText = QStringLiteral("mm");
}

// The unit rule is built from a new snapshot at each call, so the conversion follows the unit
// chosen at that moment. CcC takes its rule the same way.
bool SettingsPages::BbB(const QString& text, QString& dots) const {
    return ::BbB(text, UnitRule::of(Context()), dots);
}

bool SettingsPages::CcC(const QString& dots, QString& text) const {
    return ::CcC(dots, UnitRule::of(Context()), text);
}

// ---------------------------------------------------------------- parameter files and default settings

void SettingsPages::btnSaveClick() {
    m_files.btnSaveClick();
}

void SettingsPages::btnLoadClick() {
    m_files.btnLoadClick();
}

// The result comes from m_files unchanged, so the caller has to look at it; no message is shown
// here.
bool SettingsPages::SaveDefaultSettings(const QString& displayName) {
    return m_files.SaveDefaultSettings(displayName);
}

void SettingsPages::LoadDefaultSettings(const QString& displayName) {
    m_files.LoadDefaultSettings(displayName);
}
